/*
 * Builds rich-text fragments: the named colours go through Colored, Sized writes its size with
 * Number, and FormatText fills numbered placeholders.
 */
#include "foundation/TextTags.h"

#include <algorithm>
#include <cmath>
#include <fmt/args.h>
#include <fmt/format.h>

namespace redoubt::tags {

namespace {
// Clamps before scaling, so a channel outside 0 to 1 still gives two hex digits; 100 / 255 gives
// 100, printed as 64.
int Byte(float x) { return int(std::lround(std::clamp(x, 0.f, 1.f) * 255)); }
}  // namespace

std::string Colored(std::string_view text, engine::Color c) {
    return fmt::format("<color=#{:02X}{:02X}{:02X}{:02X}>{}</color>", Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a), text);
}
std::string Damage(std::string_view text) { return Colored(text, {1, 100 / 255.f, 0, 1}); }
std::string Hp(std::string_view text) { return Colored(text, {0, 1, 0, 1}); }
std::string Speed(std::string_view text) { return Colored(text, {0, 1, 1, 1}); }
std::string Range(std::string_view text) { return Colored(text, {1, 235 / 255.f, 4 / 255.f, 1}); }
std::string Time(std::string_view text) { return Colored(text, {1, 153 / 255.f, 220 / 255.f, 1}); }
std::string Sized(std::string_view text, float size) { return fmt::format("<size={}>{}</size>", Number(size), text); }

std::string Number(float v) {
    // Only whole values below 1e9 in size are cast, well inside int64_t: 5.0 prints as 5, and 0.5
    // takes the branch below.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e9f) return fmt::format("{}", int64_t(v));
    return fmt::format("{}", v);
}
std::string Number(int v) { return fmt::format("{}", v); }

std::string FormatText(const std::string& text, const std::vector<std::string>& values) {
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    for (auto& v : values) args.push_back(v);
    // An index without a value throws too: {1} with one value returns the whole text unfilled, {0}
    // included.
    try {
        return fmt::vformat(text, args);
    } catch (const fmt::format_error&) {
        return text;
    }
}

}  // namespace redoubt::tags
