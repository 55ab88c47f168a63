/*
 * Joins coroutine frames to the scheduler's RoutineState. A wait function builds a Wait; awaiting
 * it stores that Wait and the suspended frame in the state, whose `current` the scheduler resumes
 * later. Awaiting another Routine gives it the same state and runs it at once, and its end passes
 * control straight back to the parent.
 */
#include "engine/scene/Routine.h"

#include <exception>
#include <spdlog/spdlog.h>

#include "engine/scene/RoutineState.h"
#include "engine/scene/Time.h"

namespace engine {
namespace detail {

Routine RoutinePromise::get_return_object() {
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
    auto& p = h.promise();
    // A routine that failed takes the routines awaiting it down with it: none goes on past the failure.
    if (p.parent && !(p.state && p.state->failed)) {
        p.state->current = p.parent;
        return p.parent;
    }
    // The top frame ended or the chain failed: the noop coroutine returns control to whoever
    // resumed the routine, which can then destroy the frames.
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

void RoutinePromise::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        spdlog::error("A routine failed: {}", e.what());
    } catch (...) {
        spdlog::error("A routine failed");
    }
    // FinalAwaiter runs next and reads this to decide against resuming the parent.
    if (state) state->failed = true;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
    RoutineState* s = h.promise().state;
    s->current = h;
    s->wait = std::move(wait);
    s->wait.frame = Time::frameCount;
    if (s->wait.kind == Wait::EndOfFrame && s->endOfFrameAsked) *s->endOfFrameAsked = true;
}

}  // namespace detail

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
    auto& child = h_.promise();
    // Must be set before the child runs, since its first wait stores into this state.
    child.state = awaiting.promise().state;
    child.parent = awaiting;
    child.state->current = h_;
    return h_;
}

detail::WaitAwaiter Seconds(double s) {
    Wait w;
    w.kind = Wait::GameSeconds;
    // The deadline is fixed at the call: with Time::time at 10, Seconds(2) gives 12.
    w.until = Time::time + s;
    return {std::move(w)};
}

detail::WaitAwaiter RealSeconds(double s) {
    Wait w;
    w.kind = Wait::RealSeconds;
    w.until = Time::unscaledTime + s;
    return {std::move(w)};
}

detail::WaitAwaiter Until(std::function<bool()> condition) {
    Wait w;
    w.kind = Wait::Condition;
    w.condition = std::move(condition);
    return {std::move(w)};
}

detail::WaitAwaiter While(std::function<bool()> condition) {
    return Until([c = std::move(condition)] { return !c(); });
}

detail::WaitAwaiter NextFrame() {
    Wait w;
    w.kind = Wait::Frame;
    return {std::move(w)};
}

detail::WaitAwaiter EndOfFrame() {
    Wait w;
    w.kind = Wait::EndOfFrame;
    return {std::move(w)};
}

}  // namespace engine
