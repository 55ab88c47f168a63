#pragma once
#include "engine/scene/Routine.h"

namespace engine {
class Component;
namespace detail {

/// The scheduler's record of one started routine and whatever it awaits.
struct RoutineState {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::coroutine_handle<RoutinePromise> top;
    std::coroutine_handle<> current;  ///< The innermost frame: the one to resume.
    Wait wait;
    uint64_t startFrame = 0;          ///< A wait for a frame set in this frame resumes in the next.
    bool done = false, failed = false, running = false, stopped = false;
    /// Its scene's note that some routine waits for the end of a frame: set whenever one starts to, and
    /// cleared by the pass at the end of the frame, which walks the routines only when it is set.
    bool* endOfFrameAsked = nullptr;
};

}  // namespace detail
}  // namespace engine
