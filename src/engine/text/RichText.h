#pragma once
// Rich text: a small markup inside a text.
//
//   <color=#ffcc00>gold</color>   also #rrggbbaa, or a colour the resolver knows by name (<color=amber>)
//   <size=20>big</size>           reference pixels; <size=150%> scales the surrounding size
//   <b>bold</b>                   the bold face
//   <sprite name=icon_coin>       an inline picture at the line height
//
// Tags nest. A tag that is not one of these, or is malformed, stays in the text as written.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// A stretch of text with one style, or one inline sprite (then `text` is empty).
struct TextSpan {
    std::string text;
    std::optional<Color> color;
    float size = 0;        ///< Reference pixels; 0: the text's own size.
    float sizeScale = 1;   ///< Applied on top of `size` (percentage tags).
    bool bold = false;
    std::string sprite;
    bool operator==(const TextSpan&) const = default;
};

using ColorResolver = std::function<bool(std::string_view name, Color& out)>;

std::vector<TextSpan> ParseRichText(std::string_view markup, const ColorResolver& named = {});
/// The text a reader sees: markup removed, sprites dropped.
std::string StripMarkup(std::string_view markup, const ColorResolver& named = {});

}  // namespace engine
