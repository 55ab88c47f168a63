#pragma once
#include <string_view>

namespace engine {
/// The game's version as the build stamped it, e.g. "0.1.0".
std::string_view Version();
}
