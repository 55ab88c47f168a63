/*
 * Places styled spans in a box in three steps. Spans first become atoms, each a character or
 * sprite with its measured advance; the atoms are then cut into line ranges; last, each range gets
 * its height, baseline and aligned position. Vertical alignment needs the total height, so glyphs
 * are placed only after all lines are measured. The ranges and the output lines run parallel, one
 * line for each range.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/Font.h"
#include "engine/text/Utf8.h"

namespace engine {
namespace {

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

/// Scripts written without spaces: a line may break before or after any of their characters.
bool BreaksAround(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// The unit that line breaking works on. `kern` is the adjustment towards the atom before it, so it
// is left out for the first atom of a line.
struct Atom {
    enum Kind : uint8_t { Glyph, Space, Newline, Sprite } kind = Glyph;
    char32_t c = 0;
    int face = -1;       // the face that draws it
    int lineFace = -1;   // the face asked for, whose metrics set the line
    int px = 0;
    float advance = 0, kern = 0;
    int span = 0;
    float spriteW = 0, spriteH = 0;
    // A line may end behind this atom. The atom that follows can set it too.
    bool breakAfter = false;
};

}  // namespace

TextLayout LayoutText(const std::vector<TextSpan>& spans, const TextLayoutStyle& style, const TextBox& box) {
    Fonts& fonts = Fonts::Get();
    std::vector<Atom> atoms;
    for (int si = 0; si < int(spans.size()); ++si) {
        const TextSpan& sp = spans[si];
        // A tag's size is in reference units and needs spanScale; the style's own size is already
        // in pixels. With spanScale 1.5, 150% inside <size=20> gives 20 * 1.5 * 1.5 = 45.
        float size = (sp.size > 0 ? sp.size * style.spanScale : style.size) * sp.sizeScale;
        int px = std::max(1, int(std::lround(size)));
        int face = sp.bold && style.boldFace >= 0 ? style.boldFace : style.face;
        if (!sp.sprite.empty()) {
            Atom a;
            a.kind = Atom::Sprite;
            a.lineFace = a.face = face;
            a.px = px;
            a.span = si;
            float aspect = style.spriteAspect ? style.spriteAspect(sp.sprite) : 1.f;
            // At 20 px a square sprite is 22 by 22 and advances by 22 + 2 = 24. The placement
            // below shifts it by 1, which leaves a pixel free on each side.
            a.spriteH = std::round(px * 1.1f);
            a.spriteW = std::round(a.spriteH * (aspect > 0 ? aspect : 1.f));
            a.advance = a.spriteW + std::round(px * 0.12f);
            atoms.push_back(a);
            continue;
        }
        for (size_t i = 0; i < sp.text.size();) {
            char32_t c = utf8::Next(sp.text, i);
            Atom a;
            a.c = c;
            a.lineFace = face;
            a.px = px;
            a.span = si;
            if (c == '\n') {
                a.kind = Atom::Newline;
                atoms.push_back(a);
                continue;
            }
            // Dropped, so "\r\n" makes a single line break.
            if (c == '\r') continue;
            if (c == '\t') a.c = c = ' ';
            GlyphMetrics g = fonts.Glyph(face, px, c);
            // When no face is reported for the glyph, the one asked for stands in.
            a.face = g.face >= 0 ? g.face : face;
            a.advance = g.advance;
            if (c == ' ' || c == 0x3000) {
                a.kind = Atom::Space;
                a.breakAfter = true;
            } else if (c == '-' || (c == '/' && !(atoms.size() && IsDigit(atoms.back().c)))) {
                a.breakAfter = true;  // but a count such as "0/3" stays whole
            }
            if (!atoms.empty()) {
                Atom& prev = atoms.back();
                // `prev` is the character before this one, as the new atom is not in the list yet.
                // The two tests cover a break before and a break after a character of such a
                // script.
                if (BreaksAround(c)) prev.breakAfter = true;
                if (BreaksAround(prev.c) && prev.kind == Atom::Glyph) prev.breakAfter = true;
                // A kerning pair has a meaning only within one face at one size.
                if (prev.kind != Atom::Sprite && prev.face == a.face && prev.px == a.px)
                    a.kern = fonts.Kerning(a.face, px, prev.c, c);
            }
            atoms.push_back(a);
        }
    }

    // Greedy breaking: a line ends at a newline, or before the atom that would cross the width, at the
    // last break opportunity (a word too long for a line breaks between two characters, and the text
    // overflows: no reader takes "Verkauf-en" for one word).
    struct Range {
        size_t begin, end;
    };
    std::vector<Range> ranges;
    bool wrap = box.wrap && box.width > 0;
    bool splitWord = false;
    size_t start = 0, i = 0;
    float x = 0;
    while (i < atoms.size()) {
        const Atom& a = atoms[i];
        if (a.kind == Atom::Newline) {
            ranges.push_back({start, i});
            start = ++i;
            x = 0;
            continue;
        }
        // Must match the sums for the line width and the pen below, which also skip the first
        // atom's kerning.
        float adv = a.advance + (i > start ? a.kern : 0);
        // Spaces never start a new line; they may run past the edge. `i > start` gives each line
        // at least one atom, so the loop advances even in a box narrower than a character. The
        // small tolerance absorbs rounding in the float sums.
        if (wrap && a.kind != Atom::Space && i > start && x + adv > box.width + 0.01f) {
            size_t cut = i;
            // Looks back for the last allowed break. With unit advances and width 9, "aaa bbb ccc"
            // overflows at atom 9; the space at 7 allows a break, so the line is atoms 0 to 7 and
            // the next starts at 8.
            for (size_t k = i; k-- > start;)
                if (atoms[k].breakAfter) {
                    cut = k + 1;
                    break;
                }
            // A cut at `i` is a split word only when the atom before it did not allow a break.
            if (cut == i && !atoms[i - 1].breakAfter && !box.breakWords) splitWord = true;
            ranges.push_back({start, cut});
            // Spaces at the start of a wrapped line are dropped; the next line is measured afresh.
            start = cut;
            while (start < atoms.size() && atoms[start].kind == Atom::Space) ++start;
            // Goes back to the cut, since the atoms between it and the overflow belong to the next
            // line.
            i = start;
            x = 0;
            continue;
        }
        x += adv;
        ++i;
    }
    // Added even when nothing is left, so empty text and text ending in a newline still have a
    // last line to hold the caret.
    ranges.push_back({start, atoms.size()});

    TextLayout out;
    FontMetrics base = fonts.Metrics(style.face, std::max(1, int(std::lround(style.size))));
    float y = 0;
    std::vector<float> widths;
    for (auto& r : ranges) {
        FontMetrics m{0, 0, 0};
        for (size_t k = r.begin; k < r.end; ++k) {
            // Uses the face asked for, not the fallback that draws the glyph, so one foreign
            // character does not change the line's height.
            FontMetrics am = fonts.Metrics(atoms[k].lineFace, atoms[k].px);
            m.ascent = std::max(m.ascent, am.ascent);
            m.descent = std::max(m.descent, am.descent);
            m.lineSkip = std::max(m.lineSkip, am.lineSkip);
        }
        // An empty line has no atoms to measure and takes the metrics of the style's own face and
        // size.
        if (m.lineSkip == 0) m = base;
        TextLine line;
        line.height = std::round(m.lineSkip * style.lineSpacing);
        line.y = y;
        // Centres the ascent and descent in the line: with height 30, ascent 18 and descent 6 the
        // baseline lies (30 - 24) / 2 + 18 = 21 below the top.
        line.baseline = y + std::round((line.height - (m.ascent + m.descent)) / 2 + m.ascent);
        // Trailing spaces do not count in the width and so do not shift aligned text. They are
        // still placed, and the caret moves past them.
        size_t last = r.end;
        while (last > r.begin && atoms[last - 1].kind == Atom::Space) --last;
        float w = 0;
        for (size_t k = r.begin; k < last; ++k) w += atoms[k].advance + (k > r.begin ? atoms[k].kern : 0);
        line.width = w;
        out.lines.push_back(line);
        y += line.height;
    }
    float total = y;
    // Text taller than the box gets a negative top: with Middle it sticks out at both ends, with
    // Bottom at the top.
    float top = box.height <= 0 || box.valign == TextVAlign::Top ? 0
                : box.valign == TextVAlign::Middle             ? std::round((box.height - total) / 2)
                                                               : box.height - total;
    float minX = 1e9f, maxX = -1e9f;
    for (size_t li = 0; li < out.lines.size(); ++li) {
        TextLine& line = out.lines[li];
        const Range& r = ranges[li];
        float bw = box.width > 0 ? box.width : 0;
        line.x = box.align == TextAlign::Left     ? 0
                 : box.align == TextAlign::Center ? std::round((bw - line.width) / 2)
                                                  : bw - line.width;
        line.y += top;
        line.baseline += top;
        minX = std::min(minX, line.x);
        maxX = std::max(maxX, line.x + line.width);
        float pen = line.x;
        for (size_t k = r.begin; k < r.end; ++k) {
            const Atom& a = atoms[k];
            if (k > r.begin) pen += a.kern;
            if (a.kind != Atom::Newline) {
                PlacedGlyph g;
                g.pen = {pen, line.baseline};
                g.c = a.c;
                g.face = a.face;
                g.px = a.px;
                g.span = a.span;
                if (a.kind == Atom::Sprite) {
                    g.sprite = true;
                    float gap = std::round(a.px * 0.06f);
                    // The rect is relative to the pen on the baseline: at 20 px the sprite reaches
                    // 17 above it and 5 below.
                    g.spriteRect = {gap, -std::round(a.px * 0.85f), a.spriteW, a.spriteH};
                }
                out.glyphs.push_back(g);
            }
            pen += a.advance;
        }
        if (li + 1 == out.lines.size()) {
            out.caret = {r.end > r.begin ? pen : line.x, line.y};
            out.caretHeight = line.height;
        }
    }
    out.bounds = {minX, top, std::max(0.f, maxX - minX), total};
    // A trailing line break opens an empty last line for the caret; nothing is drawn there, so it does not
    // make the text overflow.
    float drawn = total;
    if (out.lines.size() > 1 && out.lines.back().width <= 0) {
        const TextLine& last = out.lines[out.lines.size() - 2];
        // The line's y already includes `top`, which is taken off to get a plain height.
        drawn = last.y - top + last.height;
    }
    float slack = 0.5f;
    // The left side is tested too, because a centred or right-aligned line that is too wide begins
    // before x = 0.
    out.overflows = splitWord || (box.height > 0 && drawn > box.height + slack) ||
                    (box.width > 0 && (minX < -slack || maxX > box.width + slack));
    return out;
}

}  // namespace engine
