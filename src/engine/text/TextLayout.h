#pragma once
// Lays rich text out in a box, in screen pixels: line breaking at spaces and between ideographs, forced
// breaks at '\n', alignment, and whether the text fits. It only measures (through the faces' metrics), so
// it works without a renderer; drawing then rasterises the glyphs it placed.
#include <functional>
#include <string>
#include <vector>

#include "engine/text/RichText.h"

namespace engine {

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

struct TextLayoutStyle {
    int face = -1, boldFace = -1;  ///< From Fonts::Face; bold spans use boldFace (or face when -1).
    float size = 20;               ///< Pixels of the text's own size.
    float spanScale = 1;           ///< Pixels per unit of a <size=N> tag.
    float lineSpacing = 1;         ///< Multiplies the faces' line distance.
    /// Width over height of an inline sprite by name; unknown sprites are square.
    std::function<float(const std::string&)> spriteAspect;
};

struct TextBox {
    float width = 0, height = 0;  ///< Pixels; 0: unbounded in that direction.
    bool wrap = true;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;
    /// Words may be split between two letters without the text counting as overflowing: for what players
    /// type and for codes, where a word of any length may come.
    bool breakWords = false;
};

/// One glyph (spaces too) or inline sprite, with its pen on the baseline relative to the box's top-left.
struct PlacedGlyph {
    Vec2 pen;
    char32_t c = 0;
    int face = -1;   ///< The face that draws it (a fallback when the asked one lacks it).
    int px = 0;
    int span = 0;    ///< Index of the span it came from (for its colour).
    bool sprite = false;
    Rect spriteRect;  ///< For sprites: relative to the pen.
};

struct TextLine {
    float x = 0, y = 0, width = 0, height = 0, baseline = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    Rect bounds;             ///< The lines' extent, relative to the box's top-left.
    bool overflows = false;  ///< The lines reach past the box (height, or width where no break helps), or a word is split.
    Vec2 caret;              ///< Where the next typed character would go: the top of the caret.
    float caretHeight = 0;
};

TextLayout LayoutText(const std::vector<TextSpan>& spans, const TextLayoutStyle& style, const TextBox& box);

}  // namespace engine
