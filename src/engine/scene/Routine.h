#pragma once
// Timed routines: a component's lasting sequences, written as C++20 coroutines.
//
//   Routine IEPulse() {
//       while (true) {
//           co_await Seconds(interval);      // game time: stops while the time scale is 0
//           co_await Until([&] { return ready; });
//           co_await IEFire();               // runs another routine to its end
//       }
//   }
//
// A routine starts with Component::StartRoutine and runs until it returns, is stopped, or its component
// is disabled or destroyed. It resumes in the frame's routine phase, after every Update.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

/// What a suspended routine waits for.
struct Wait {
    enum Kind : uint8_t { None, Frame, EndOfFrame, GameSeconds, RealSeconds, Condition, Child };
    Kind kind = None;
    double until = 0;                    ///< For the two time kinds: the clock value to reach.
    std::function<bool()> condition;     ///< For Condition: resume once it answers true.
    uint64_t frame = 0;                  ///< The frame it began in; nothing resumes in that same frame.
};

class Routine;

namespace detail {
struct RoutineState;
struct RoutinePromise {
    RoutineState* state = nullptr;           ///< The top-level routine this frame belongs to.
    std::coroutine_handle<> parent;          ///< The frame that awaits this one, if any.
    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};
}  // namespace detail

/// A routine not yet started, or awaited by another. Owns its coroutine frame until started.
class [[nodiscard]] Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;
    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }
    Handle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return bool(h_); }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
    void await_resume() noexcept {}

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

/// Handle to a running routine, to stop it. A stale handle (the routine ended) is safe to stop.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

namespace detail {
/// An awaitable that stores its wait in the routine's state and suspends.
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
    void await_resume() noexcept {}
};
}  // namespace detail

/// Waits this many seconds of game time (scaled; nothing passes while the time scale is 0).
detail::WaitAwaiter Seconds(double s);
/// Waits this many seconds of real time, whatever the time scale.
detail::WaitAwaiter RealSeconds(double s);
/// Waits until the condition answers true; checked once a frame, first in the next frame.
detail::WaitAwaiter Until(std::function<bool()> condition);
/// Waits while the condition answers true.
detail::WaitAwaiter While(std::function<bool()> condition);
/// Waits one frame.
detail::WaitAwaiter NextFrame();
/// Waits until the end of this frame, after LateUpdate.
detail::WaitAwaiter EndOfFrame();

}  // namespace engine
