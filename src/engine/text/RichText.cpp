/*
 * Turns marked-up text into a flat list of styled spans in one left-to-right scan. Characters
 * gather in a pending buffer under the current style; a recognised tag flushes that buffer before
 * it changes the style, so text keeps the style it was written under. Opening tags stack the style
 * they replace, and closing tags restore from that stack. StripMarkup runs the same scan and joins
 * the text of the spans.
 */
#include "engine/text/RichText.h"

#include <cstdlib>

namespace engine {
namespace {

// Writes `out` on success only, so a caller may try another reading of the same string after a
// false.
bool ParseHexColor(std::string_view s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    uint32_t v = 0;
    for (char ch : s.substr(1)) {
        int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v * 16 + uint32_t(d);
    }
    // With eight digits the last two are alpha: #ffcc0080 gives the colour 0xffcc00 and an alpha
    // of 128/255, about 0.5.
    out = s.size() == 7 ? Color::Hex(v) : Color::Hex(v >> 8, (v & 255) / 255.f);
    return true;
}

std::string_view Unquote(std::string_view v) {
    // The size test keeps a lone quote character from counting as both its own opening and closing
    // quote.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

struct Style {
    std::optional<Color> color;
    float size = 0, sizeScale = 1;
    bool bold = false;
};

}  // namespace

std::vector<TextSpan> ParseRichText(std::string_view s, const ColorResolver& named) {
    std::vector<TextSpan> out;
    // Each open tag pushes the style it replaced; a closing tag pops back to the last of its kind.
    struct Open {
        char kind;  // 'c', 's', 'b'
        Style before;
    };
    std::vector<Open> open;
    Style cur;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        // Text joins the previous span when the style is the same, so "a<b></b>b" gives one span
        // "ab". A sprite span never takes text.
        if (!out.empty() && out.back().sprite.empty() && out.back().color == cur.color && out.back().size == cur.size &&
            out.back().sizeScale == cur.sizeScale && out.back().bold == cur.bold)
            out.back().text += pending;
        else
            out.push_back({pending, cur.color, cur.size, cur.sizeScale, cur.bold, {}});
        pending.clear();
    };
    auto close = [&](char kind) {
        for (size_t k = open.size(); k-- > 0;)
            if (open[k].kind == kind) {
                // The pending text was written inside the tag, so it goes out before the style is
                // restored.
                flush();
                cur = open[k].before;
                open.erase(open.begin() + long(k));
                return true;
            }
        return false;
    };
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            pending += s[i++];
            continue;
        }
        size_t end = s.find('>', i);
        if (end == std::string_view::npos) {
            pending += s.substr(i);
            break;
        }
        std::string_view tag = s.substr(i + 1, end - i - 1);
        bool ok = false;
        if (tag == "b") {
            flush();
            open.push_back({'b', cur});
            cur.bold = true;
            ok = true;
        } else if (tag == "/b") {
            ok = close('b');
        } else if (tag == "/color") {
            ok = close('c');
        } else if (tag == "/size") {
            ok = close('s');
        } else if (tag.starts_with("color=")) {
            std::string_view v = Unquote(tag.substr(6));
            Color c;
            // The hex form is tried first. The resolver is tested before the call because calling
            // an empty std::function throws.
            if (ParseHexColor(v, c) || (named && named(v, c))) {
                flush();
                open.push_back({'c', cur});
                cur.color = c;
                ok = true;
            }
        } else if (tag.starts_with("size=")) {
            std::string v(Unquote(tag.substr(5)));
            bool percent = !v.empty() && v.back() == '%';
            if (percent) v.pop_back();
            char* e = nullptr;
            float f = std::strtof(v.c_str(), &e);
            // The number must use up the whole value: "20px" stops at 'p' and the tag stays text,
            // as do zero and negative sizes.
            if (!v.empty() && e && !*e && f > 0) {
                flush();
                open.push_back({'s', cur});
                // Percentages multiply, so 150% inside 150% gives 2.25. A plain size drops the
                // surrounding scale.
                if (percent) cur.sizeScale *= f / 100.f;
                else cur.size = f, cur.sizeScale = 1;
                ok = true;
            }
        } else if (tag.starts_with("sprite ") || tag.starts_with("sprite=")) {
            // Both prefixes are seven characters long; tag[6] tells them apart below.
            std::string_view rest = tag.substr(7);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            if (tag[6] == ' ' && rest.starts_with("name=")) rest.remove_prefix(5);
            else if (tag[6] == ' ') rest = {};
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '/')) rest.remove_suffix(1);
            rest = Unquote(rest);
            if (!rest.empty() && rest.find(' ') == std::string_view::npos) {
                flush();
                out.push_back({{}, cur.color, cur.size, cur.sizeScale, cur.bold, std::string(rest)});
                ok = true;
            }
        }
        if (ok) {
            i = end + 1;
        } else {
            // Only the '<' becomes text and the scan goes on right behind it, so in "<<b>" the
            // second '<' still opens a bold tag.
            pending += '<';
            ++i;
        }
    }
    flush();
    return out;
}

// Pass the resolver used for display: without it a tag such as <color=amber> is not recognised and
// stays in the result.
std::string StripMarkup(std::string_view markup, const ColorResolver& named) {
    std::string out;
    for (auto& span : ParseRichText(markup, named)) out += span.text;
    return out;
}

}  // namespace engine
