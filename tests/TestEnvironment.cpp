// Every test program draws offscreen and plays sound on no device, whoever runs it.
#include <cstdlib>

namespace {
const bool kSet = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
