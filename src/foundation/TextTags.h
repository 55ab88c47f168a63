#pragma once
// Rich-text tags for the descriptions of units, skills and benefits: a value in the colour of what it
// measures (damage orange, health green, speed cyan, range amber, time pink), and the number texts they use.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace redoubt::tags {

/// "<color=#RRGGBBAA>text</color>", the colour as eight upper-case hexadecimal digits.
std::string Colored(std::string_view text, engine::Color c);
std::string Damage(std::string_view text);  ///< FF6400FF
std::string Hp(std::string_view text);      ///< 00FF00FF
std::string Speed(std::string_view text);   ///< 00FFFFFF
std::string Range(std::string_view text);   ///< FFEB04FF
std::string Time(std::string_view text);    ///< FF99DCFF
/// "<size=N>text</size>".
std::string Sized(std::string_view text, float size);

/// A number as descriptions show it: whole numbers without a decimal point, others in the fewest digits
/// that read back as the same single-precision value (0.1 × 3 shows as 0.3, 1.3 - 1 as 0.29999995).
std::string Number(float v);
std::string Number(int v);

/// A language text with values in place of {0}, {1}, ...; a text that is no valid format stands as it is.
std::string FormatText(const std::string& text, const std::vector<std::string>& values);

inline constexpr engine::Color kRed{1, 0, 0, 1};
inline constexpr engine::Color kGold{1, 235 / 255.f, 4 / 255.f, 1};
inline constexpr engine::Color kCyan{0, 1, 1, 1};

}  // namespace redoubt::tags
