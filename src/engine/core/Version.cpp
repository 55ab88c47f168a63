#include "engine/core/Version.h"

namespace engine {
std::string_view Version() { return REDOUBT_VERSION; }
}
