#pragma once
// Named animations told in callbacks. Bosses and characters script their actions as "play this state,
// then hear when it starts, when it fires an event and when it completes": ClipAnimation gives the
// object's Animator exactly that, and ClipAnimationSounder plays sounds on given starts and events.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace redoubt {

/// Listeners called in the order they were added. Add answers a token that Remove takes back.
template <class... Args>
class CallbackList {
public:
    using Fn = std::function<void(Args...)>;
    int Add(Fn fn) {
        list_.emplace_back(++next_, std::move(fn));
        return next_;
    }
    bool Remove(int token) {
        return std::erase_if(list_, [&](auto& e) { return e.first == token; }) > 0;
    }
    void Invoke(const Args&... args) const {
        auto copy = list_;  // a listener may add or remove listeners
        for (auto& [token, fn] : copy)
            if (fn) fn(args...);
    }
    size_t size() const { return list_.size(); }
    void Clear() { list_.clear(); }

private:
    std::vector<std::pair<int, Fn>> list_;
    int next_ = 0;
};

/// An Animator told in callbacks. Every clip announces its start (also on each new pass of a loop) and
/// its completion (on each pass of a loop; a clip cut short by another state announces none); events
/// authored on the clips are told with the name of the clip playing.
class ClipAnimation : public engine::Component {
public:
    /// (animation name, event name).
    CallbackList<std::string, std::string> Event;
    /// (animation name).
    CallbackList<std::string> Complete;
    CallbackList<std::string> Start;
    engine::Animator* anim = nullptr;

    /// Plays the state from its beginning and answers its clip, whose length callers wait; null when no
    /// clip has that name. Frame animation has no blending, so `duration` only keeps the callers' form.
    const engine::AnimationClip* SetAnimation(std::string_view animationName, float duration = 0.2f);
    const engine::AnimationClip* GetClip(std::string_view animationName) const;
    bool IsAnimationCurrent(std::string_view animationName) const;
    /// The bool parameters scripts set for the states to read.
    void SetBool(std::string_view id, bool value);
    bool GetBool(std::string_view id) const;
    void SetSpeed(float value);

    void OnEvent(const std::string& eventName);
    void OnStart(const std::string& animationName) { Start.Invoke(animationName); }
    void OnComplete(const std::string& animationName) { Complete.Invoke(animationName); }
    /// Whether the clip has an authored event of that name.
    static bool HasEvent(const engine::AnimationClip& clip, std::string_view functionName);

    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<std::pair<std::string, bool>> bools_;
};

struct SoundStartState {
    std::string animationName;
    engine::SoundRef soundName;
    FIELDS(animationName, soundName)
};

struct SoundEventState {
    std::string animationName;
    std::string eventName;
    engine::SoundRef soundName;
    FIELDS(animationName, eventName, soundName)
};

/// Plays the sound of the first entry that matches an animation's start, or an event of an animation.
class ClipAnimationSounder : public engine::Component {
public:
    std::vector<SoundStartState> soundStartStates;
    std::vector<SoundEventState> soundEventStates;
    FIELDS(soundStartStates, soundEventStates)

    ClipAnimation* clipAnimation = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnStart(const std::string& animationName);
    engine::Ref<ClipAnimation> subscribed_;
    int startToken_ = 0, eventToken_ = 0;
    void OnEvent(const std::string& animationName, const std::string& eventName);
};

/// A tool for trying animations on the desktop: Space plays `animationName` on the first animator found
/// on its object or below.
class AnimationPlayer : public engine::Component {
public:
    std::string animationName;
    FIELDS(animationName)

    engine::Animator* anim = nullptr;
    void Awake() override;
    void Update() override;
};

}  // namespace redoubt
