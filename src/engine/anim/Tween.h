#pragma once
// Tweens: a value moves from where it is to a target over some seconds along an easing curve.
//
//   Tweens::To(this, sprite->color, Color(1, 1, 1, 0), 0.4f, Ease::QuadOut).Delay(0.2f).OnComplete([this] { ... });
//   Tweens::Scale(transform(), {1.2f, 1.2f}, 0.15f, Ease::BackOut).Loops(2, LoopMode::Yoyo);
//   co_await Tweens::Move(transform(), target, 0.5f);      // inside a routine: waits for the end
//
// A tween belongs to an owner (a component, or an object for the transform tweens). It is killed, without
// its OnComplete, as soon as the owner is destroyed or stops being active and enabled, so the value it
// writes must live as long as its owner: a field of the owner, of its object or of a component there.
// The starting value is read when the tween begins, after its delay. Tweens step once a frame before
// Update, on game time unless Unscaled().
#include <cstdint>
#include <functional>

#include "engine/anim/Ease.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine {

enum class LoopMode : uint8_t { Restart, Yoyo };

/// A handle to a running tween, with a generation: a handle of a tween that ended is stale, and every
/// call on it is a harmless no-op. Setters answer the handle again, for chaining.
class Tween {
public:
    Tween Delay(float seconds) const;
    /// Plays `count` times in all (-1: for ever); Yoyo plays every second time backwards.
    Tween Loops(int count, LoopMode mode = LoopMode::Restart) const;
    Tween SetEase(Ease ease) const;
    /// On real time, going on while the game is paused.
    Tween Unscaled(bool unscaled = true) const;
    /// Called once, after the last loop has written its final value.
    Tween OnComplete(std::function<void()> fn) const;
    /// Called every time the tween writes, with the eased progress.
    Tween OnUpdate(std::function<void(float)> fn) const;

    /// Ends the tween now; with `complete`, it first writes its final value and calls OnComplete.
    void Kill(bool complete = false) const;
    bool active() const;
    explicit operator bool() const { return active(); }

    /// In a routine, `co_await tween` waits until it has ended (completed or killed).
    detail::WaitAwaiter operator co_await() const;

    uint32_t index = 0, generation = 0;
};

/// Waits in a routine until the tween has ended; the same as `co_await tween`.
detail::WaitAwaiter TweenRoutine(Tween t);

class Tweens {
public:
    static Tween To(Component* owner, float& value, float target, float seconds, Ease ease = Ease::QuadOut);
    static Tween To(Component* owner, Vec2& value, Vec2 target, float seconds, Ease ease = Ease::QuadOut);
    static Tween To(Component* owner, Vec3& value, Vec3 target, float seconds, Ease ease = Ease::QuadOut);
    static Tween To(Component* owner, Color& value, Color target, float seconds, Ease ease = Ease::QuadOut);
    /// A tween of nothing but its callback, called with the eased progress 0..1.
    static Tween Call(Component* owner, float seconds, Ease ease, std::function<void(float)> fn);

    // The transform's local values; the owner is its object.
    static Tween Move(Transform& t, Vec3 localTarget, float seconds, Ease ease = Ease::QuadOut);
    static Tween Move(Transform& t, Vec2 localTarget, float seconds, Ease ease = Ease::QuadOut);
    static Tween Scale(Transform& t, Vec2 localTarget, float seconds, Ease ease = Ease::QuadOut);
    static Tween Rotate(Transform& t, float localDegrees, float seconds, Ease ease = Ease::QuadOut);

    /// Kills every tween of that owner (a component, or an object's transform tweens with its object).
    static void KillAll(const Component* owner);
    static void KillAll(const GameObject* owner);
    /// Running tweens, including those waiting out their delay.
    static size_t Count();
    /// Advances every tween by one frame; the engine calls it before Update.
    static void Step();
    /// Drops every tween without calling anything (between tests, at shutdown).
    static void Clear();

private:
    /// A tween of `n` floats of the transform's own pose, which is told of each write.
    static Tween Pose(Transform& t, float* dst, int n, const float* target, float seconds, Ease ease);
};

}  // namespace engine
