/*
 * Turns an element's text into placed glyphs and inline pictures, then draws them as quads.
 * layout() does the work and caches it under the inputs gathered in its key; the size queries,
 * plainText and Draw call it first, because it also fills the spans and sizes they read. Layout
 * results are in screen pixels before any extra draw scale, which is applied when drawing or
 * measuring on screen.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Services.h"
#include "engine/text/Font.h"
#include "engine/ui/Theme.h"

namespace engine {

REGISTER_COMPONENT(Text)

namespace {

// Looks for the picture the theme gives for the tag, under "ui/" first and then by its bare name;
// null without a renderer or a match.
const SpriteFrame* InlineSprite(const std::string& tag) {
    if (!Services::renderer) return nullptr;
    std::string name = Theme::Get().SpriteName(tag);
    if (auto* f = Services::renderer->Sprite("ui/" + name)) return f;
    return Services::renderer->Sprite(name);
}

}  // namespace

const TextLayout& Text::layout() {
    EnsureStyle();
    RectTransform& rt = rectTransform();
    Canvas* canvas = rt.canvas();
    float s = canvas ? canvas->scale() : Canvas::ScreenSize().y / Canvas::kReferenceHeight;
    Key k{text, font, fontSize, minSize, lineSpacing, rt.rect().w, rt.rect().h, s, autoFit, wrap, richText, align, valign};
    if (valid_ && k == key_) return layout_;
    key_ = k;
    valid_ = true;

    Theme& theme = Theme::Get();
    Fonts& fonts = Fonts::Get();
    spans_.clear();
    if (richText)
        spans_ = ParseRichText(text, [&](std::string_view name, Color& c) { return theme.FindColor(name, c); });
    else if (!text.empty())
        spans_.push_back({text});
    TextLayoutStyle st;
    st.face = fonts.Face(theme.FontFile(font));
    if (st.face < 0) st.face = fonts.Face(theme.FontFile("regular"));
    std::string boldFile = theme.FontFile("bold");
    // Text already set in the bold file uses one face for both, compared by file because role
    // names may differ.
    st.boldFace = theme.FontFile(font) == boldFile ? st.face : fonts.Face(boldFile);
    st.lineSpacing = lineSpacing;
    st.spriteAspect = [](const std::string& name) {
        const SpriteFrame* f = InlineSprite(name);
        return f && f->size.y > 0 ? f->size.x / f->size.y : 1.f;
    };
    // The rectangle is in canvas units and the layout in screen pixels, hence the scale.
    TextBox box{rt.rect().w * s, rt.rect().h * s, wrap, align, valign, breakWords};

    // The floor holds on the screen: where the interface is drawn smaller than its reference, the floor in
    // reference pixels rises with it.
    float least = kMinSize / std::min(1.f, s);
    // At scale 0.5 the floor is 14 / 0.5 = 28, so a fontSize of 20 is raised to 28 and drawn at 14
    // pixels. Raising top also keeps the clamp below valid, as least can't exceed it.
    float top = std::max(least, fontSize);
    float bottom = autoFit ? std::clamp(minSize, least, top) : top;
    // Shrinks by one reference pixel a turn and tries the bottom size itself: from 20 to 17.5 it
    // goes 20, 19, 18, 17.5. Without autoFit bottom equals top, so it runs once. The last layout
    // stays even if it overflows.
    for (float size = top;; size = std::max(bottom, size - 1)) {
        st.size = size * s;
        st.spanScale = s * size / top;
        // No span is drawn under the floor either.
        std::vector<TextSpan> spans = spans_;
        float smallest = size;
        for (auto& sp : spans)
            if (sp.size > 0 || sp.sizeScale != 1) {
                float ref = (sp.size > 0 ? sp.size * size / top : size) * sp.sizeScale;
                // Divides out the shrink that spanScale applies: with a floor of 14, top 20 and
                // size 16, the span gets 17.5, and 17.5 * 16 / 20 = 14. The spans are copied each
                // turn so that this doesn't carry over to the next size.
                if (ref < least) sp.size = least * top / size, sp.sizeScale = 1, ref = least;
                smallest = std::min(smallest, ref);
            }
        layout_ = LayoutText(spans, st, box);
        shown_ = size;
        smallest_ = smallest;
        if (!layout_.overflows || size <= bottom) break;
    }
    return layout_;
}

float Text::shownSize() {
    layout();
    return shown_;
}

float Text::smallestOnScreen() {
    layout();
    RectTransform& rt = rectTransform();
    return smallest_ * rt.drawScale().y;
}

std::string Text::plainText() {
    layout();
    std::string out;
    for (auto& sp : spans_) out += sp.text;
    return out;
}

Rect Text::textRect() {
    const TextLayout& l = layout();
    RectTransform& rt = rectTransform();
    Rect r = rt.rect();
    float s = rt.canvas() ? rt.canvas()->scale() : 1.f;
    // The layout already includes the canvas scale, so it is divided out of drawScale to avoid
    // applying it twice.
    Vec2 k = rt.drawScale() / s;
    Vec2 o = rt.ToScreen({r.x, r.y});
    return {o.x + l.bounds.x * k.x, o.y + l.bounds.y * k.y, l.bounds.w * k.x, l.bounds.h * k.y};
}

void Text::Draw(UiBatch& batch) {
    const TextLayout& l = layout();
    RectTransform& rt = rectTransform();
    Renderer& r = batch.context().renderer();
    if (!r.attached()) return;
    float s = rt.canvas() ? rt.canvas()->scale() : 1.f;
    Vec2 k = rt.drawScale() / s;
    Vec2 origin = rt.ToScreen({rt.rect().x, rt.rect().y});
    // Whole pixels are used just where glyphs are drawn at the size they were rasterised.
    if (k == Vec2{1, 1}) origin = {std::round(origin.x), std::round(origin.y)};
    Color base = Final(color);
    int outline = outlineWidth > 0 ? std::max(1, int(std::lround(outlineWidth * s))) : 0;
    Fonts& fonts = Fonts::Get();

    auto glyphs = [&](int outlinePx, Vec2 shift, const Color* fixed) {
        for (const PlacedGlyph& g : l.glyphs) {
            if (g.sprite) continue;
            const AtlasGlyph* a = fonts.Raster(r, g.face, g.px, outlinePx, g.c);
            if (!a || a->texture < 0) continue;
            Color c = fixed ? *fixed : (spans_[g.span].color ? Final(*spans_[g.span].color) : base);
            Vec2 p = origin + (g.pen + a->offset) * k + shift;
            batch.Quad(a->texture, {p.x, p.y, a->size.x * k.x, a->size.y * k.y}, a->uv, c);
        }
    };
    // Shadow, outline and letters are drawn in that order, so each covers the one before. The
    // shadow uses the outline's width to match the outlined shape, and both fade with the text
    // through base.a.
    if (shadowColor.a > 0) {
        Color sc = Final(shadowColor);
        sc.a *= base.a;
        glyphs(outline, shadowOffset * s * k, &sc);
    }
    if (outline > 0 && outlineColor.a > 0) {
        Color oc = Final(outlineColor);
        oc.a *= base.a;
        glyphs(outline, {0, 0}, &oc);
    }
    glyphs(0, {0, 0}, nullptr);

    for (const PlacedGlyph& g : l.glyphs) {
        if (!g.sprite) continue;
        const SpriteFrame* f = InlineSprite(spans_[g.span].sprite);
        if (!f) continue;
        const SpriteFrame* pic = f;
        if (grey)
            if (auto* gf = r.Sprite(f->name + "#grey")) pic = gf;
        // The picture's source rectangle is in texture pixels; dividing by the texture size gives
        // the 0 to 1 coordinates Quad is given elsewhere.
        Vec2 ts = r.TextureSize(pic->texture);
        Vec2 p = origin + (g.pen + Vec2{g.spriteRect.x, g.spriteRect.y}) * k;
        Color c = Final(Color{1, 1, 1, 1});
        batch.Quad(pic->texture, {p.x, p.y, g.spriteRect.w * k.x, g.spriteRect.h * k.y},
                   {pic->src.x / ts.x, pic->src.y / ts.y, pic->src.w / ts.x, pic->src.h / ts.y}, c);
    }
    if (showCaret) {
        // The caret leaves out 12% of its height at the top and bottom: at 50 it starts 6 down and
        // is 38 tall.
        float w = std::max(2.f, std::round(2 * s));
        Vec2 p = origin + l.caret * k;
        batch.Quad(-1, {p.x, p.y + l.caretHeight * 0.12f * k.y, w * k.x, l.caretHeight * 0.76f * k.y}, {0, 0, 1, 1}, base);
    }
}

}  // namespace engine
