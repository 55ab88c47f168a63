#pragma once
#include <filesystem>
#include <string_view>

namespace engine {
/// The game's version as the build stamped it, e.g. "0.1.0".
std::string_view Version();
/// The text content the game reads (the source tree's content folder).
const std::filesystem::path& BuiltContentDir();
/// What the build generated from the content: atlases, sounds, music, fonts.
const std::filesystem::path& BuiltGenDir();
}
