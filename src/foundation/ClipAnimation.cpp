/*
 * Turns an animator's callbacks into start, completion and event notifications, and plays sounds
 * on them. ClipAnimation takes over the callbacks in Awake; ClipAnimationSounder subscribes to it
 * in Start and looks up a sound by state and event name. Both detach when destroyed, because the
 * callbacks capture their object. AnimationPlayer is separate and drives an animator straight from
 * the keyboard.
 */
#include "foundation/ClipAnimation.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "foundation/AudioManager.h"

namespace redoubt {

REGISTER_COMPONENT(ClipAnimation)
REGISTER_COMPONENT(ClipAnimationSounder)
REGISTER_COMPONENT(AnimationPlayer)

// ---- ClipAnimation ------------------------------------------------------------------------------

void ClipAnimation::Awake() {
    anim = gameObject().Get<engine::Animator>();
    // Without an animator the component stays usable: playing and clip look-ups answer null, state
    // checks false, and setting the speed does nothing.
    if (!anim) {
        spdlog::error("ClipAnimation on '{}' has no Animator beside it", gameObject().Path());
        return;
    }
    // The animator reports the start of every clip, a new pass of a loop, the end of a clip that does not
    // loop and the authored events; a loop's pass ends where the next begins.
    anim->onStart = [this](const std::string& s) { OnStart(s); };
    // Completion is reported before the new start, so a listener sees each pass finished before
    // the next begins. A clip looping twice gives start, complete, start, complete, start.
    anim->onLoop = [this](const std::string& s) {
        OnComplete(s);
        OnStart(s);
    };
    anim->onComplete = [this](const std::string& s) { OnComplete(s); };
    anim->onEvent = [this](const std::string&, const std::string& e) { OnEvent(e); };
}

void ClipAnimation::OnDestroy() {
    // The callbacks hold this object's address, so they must be cleared while the animator lives
    // on; if it was destroyed first there is nothing to clear.
    if (anim && !anim->destroyed()) anim->onStart = anim->onLoop = anim->onComplete = nullptr, anim->onEvent = nullptr;
}

const engine::AnimationClip* ClipAnimation::SetAnimation(std::string_view animationName, float) {
    // The second parameter is unnamed and has no effect here.
    if (!anim) return nullptr;
    anim->Play(animationName, true);
    return GetClip(animationName);
}

const engine::AnimationClip* ClipAnimation::GetClip(std::string_view animationName) const {
    return anim ? anim->Clip(animationName) : nullptr;
}

bool ClipAnimation::IsAnimationCurrent(std::string_view animationName) const {
    return anim && anim->state() == animationName;
}

void ClipAnimation::SetBool(std::string_view id, bool value) {
    // A linear search keeps one entry per name: setting an existing name overwrites its value, a
    // new one is appended.
    for (auto& [k, v] : bools_)
        if (k == id) {
            v = value;
            return;
        }
    bools_.emplace_back(std::string(id), value);
}

bool ClipAnimation::GetBool(std::string_view id) const {
    for (auto& [k, v] : bools_)
        if (k == id) return v;
    // A name never set reads as false, the same as one set to false.
    return false;
}

void ClipAnimation::SetSpeed(float value) {
    if (anim) anim->speed = value;
}

// The event goes out with the state the animator is in at that moment, which is what listeners
// match against.
void ClipAnimation::OnEvent(const std::string& eventName) { Event.Invoke(anim ? anim->state() : std::string(), eventName); }

bool ClipAnimation::HasEvent(const engine::AnimationClip& clip, std::string_view functionName) {
    return std::any_of(clip.events.begin(), clip.events.end(), [&](auto& e) { return e.name == functionName; });
}

// ---- ClipAnimationSounder -----------------------------------------------------------------------

void ClipAnimationSounder::Awake() { clipAnimation = gameObject().GetInChildren<ClipAnimation>(true); }

void ClipAnimationSounder::Start() {
    if (!clipAnimation) return;
    // Remembers the object the tokens belong to, so that OnDestroy removes them from that one, and
    // only if it still exists.
    subscribed_ = clipAnimation;
    startToken_ = clipAnimation->Start.Add([this](const std::string& a) { OnStart(a); });
    eventToken_ = clipAnimation->Event.Add([this](const std::string& a, const std::string& e) { OnEvent(a, e); });
    // The state its animator began as it was switched on, before this sounder listened, has not run yet:
    // its start is heard now, as a clip's event at its very beginning would be.
    if (engine::Animator* a = clipAnimation->anim; a && a->playing() && a->stateTime() == 0) OnStart(a->state());
}

void ClipAnimationSounder::OnDestroy() {
    if (ClipAnimation* c = subscribed_.Get()) {
        c->Start.Remove(startToken_);
        c->Event.Remove(eventToken_);
    }
}

void ClipAnimationSounder::OnStart(const std::string& animationName) {
    // The first matching entry wins; a second entry for the same state is never heard.
    for (auto& s : soundStartStates)
        if (s.animationName == animationName) {
            AudioManager::PlaySoundStatic(s.soundName.name);
            return;
        }
}

void ClipAnimationSounder::OnEvent(const std::string& animationName, const std::string& eventName) {
    // Both names must match, so the same event name can have a different sound in each state.
    for (auto& s : soundEventStates)
        if (s.animationName == animationName && s.eventName == eventName) {
            AudioManager::PlaySoundStatic(s.soundName.name);
            return;
        }
}

// ---- AnimationPlayer ----------------------------------------------------------------------------

void AnimationPlayer::Awake() { anim = gameObject().GetInChildren<engine::Animator>(true); }

void AnimationPlayer::Update() {
    auto* input = engine::Services::input;
    // The name is read at each press, so changing it takes effect with the next one.
    if (anim && input && input->KeyDown("Space")) anim->Play(animationName, true);
}

}  // namespace redoubt
