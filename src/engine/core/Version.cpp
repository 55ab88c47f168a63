#include "engine/core/Version.h"

// Only this file sees the build's stamp and folders, so every other object is the same in any checkout.
namespace engine {
std::string_view Version() { return REDOUBT_VERSION; }
const std::filesystem::path& BuiltContentDir() {
    static const std::filesystem::path dir = REDOUBT_CONTENT_DIR;
    return dir;
}
const std::filesystem::path& BuiltGenDir() {
    static const std::filesystem::path dir = REDOUBT_GEN_DIR;
    return dir;
}
}
