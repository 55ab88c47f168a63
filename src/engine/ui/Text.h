#pragma once
// Text on the interface: rich text laid out in the element's rectangle.
#include <string>

#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

ENUM_NAMES(engine::TextAlign, left, center, right)
ENUM_NAMES(engine::TextVAlign, top, middle, bottom)

namespace engine {

/// Draws `text` (rich text unless richText is off) in its rectangle with the face `font` names: a theme
/// role ("regular", "bold") or a font file. Sizes are reference pixels, and no letter is drawn under 14
/// pixels of the screen, however small the screen makes the interface. With autoFit it shrinks from
/// fontSize towards minSize until the text fits; `overflows()` tells whether it still does not. Outline and shadow draw behind the glyphs. Not a raycast target unless asked.
class Text final : public Graphic {
public:
    static constexpr float kMinSize = 14;

    std::string text;
    std::string font = "regular";
    float fontSize = 20;
    bool autoFit = false;
    float minSize = kMinSize;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Middle;
    bool wrap = true;
    bool breakWords = false;  ///< A word split between two letters is no overflow (players' own words).
    bool richText = true;
    float lineSpacing = 1;
    Color outlineColor{0, 0, 0, 0.8f};
    float outlineWidth = 0;  ///< Reference pixels; 0: no outline.
    Color shadowColor{0, 0, 0, 0};
    Vec2 shadowOffset{0, 2};
    FIELDS_EXTEND(Graphic, text, font, fontSize, autoFit, minSize, align, valign, wrap, breakWords, richText, lineSpacing,
                  outlineColor, outlineWidth, shadowColor, shadowOffset)

    bool showCaret = false;  ///< Not content: a text input's caret after the last character.

    Text() { raycastTarget = false; }

    /// The layout for the element's current rectangle, in screen pixels from its top-left; cached.
    const TextLayout& layout();
    bool overflows() { return layout().overflows; }
    /// The size drawn after auto-fit, in reference pixels.
    float shownSize();
    /// The size of its smallest letters as drawn, in screen pixels.
    float smallestOnScreen();
    /// The text as the reader sees it, without markup.
    std::string plainText();
    /// The lines' extent on screen, in pixels.
    Rect textRect();

    void Draw(UiBatch& batch) override;

private:
    struct Key {
        std::string text, font;
        float fontSize, minSize, lineSpacing, w, h, scale;
        bool autoFit, wrap, richText;
        TextAlign align;
        TextVAlign valign;
        bool operator==(const Key&) const = default;
    };
    Key key_{};
    bool valid_ = false;
    TextLayout layout_;
    std::vector<TextSpan> spans_;
    float shown_ = 0, smallest_ = 0;
};

}  // namespace engine
