/*
 * Turns elapsed time into frame numbers of a named clip, reports the frames it enters through
 * callbacks, and puts the resulting picture on a Sprite. Clips are gathered once, on first need;
 * Play then picks one and enters frame 0, and Update feeds Advance, which enters the following
 * frames in order and ends with Show. A callback may call Play again, so code that goes on after
 * one first compares serial_ with the value it held before.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/scene/Time.h"

namespace engine {

REGISTER_DATA(AnimationSet)
REGISTER_COMPONENT(Animator)

const AnimationClip* AnimationSet::Find(std::string_view name) const {
    for (auto& c : states)
        if (c.name == name) return &c;
    return nullptr;
}

void Animator::Resolve() {
    if (resolved_) return;
    // Set before the lookups, so a missing set or target is logged once and not searched for
    // again.
    resolved_ = true;
    clips_.clear();
    // Own states go in first, so FindClip's first match prefers them and OnEnable falls back to
    // the first of them. The list holds addresses, so `states` must keep its elements in place
    // from here on.
    for (auto& c : states) clips_.push_back(&c);
    if (!set.empty()) {
        if (const auto* s = Content::Get().Data<AnimationSet>(set)) {
            for (auto& c : s->states)
                if (std::none_of(states.begin(), states.end(), [&](auto& own) { return own.name == c.name; }))
                    clips_.push_back(&c);
        } else {
            spdlog::error("Animator on '{}': no animation set named '{}'", gameObject().Path(), set);
        }
    }
    GameObject* o = target.empty() ? &gameObject() : gameObject().Find(target);
    if (!o) spdlog::error("Animator on '{}': no child '{}' to animate", gameObject().Path(), target);
    // Without a sprite Show does nothing, yet time, frames and events still run.
    sprite_ = o ? o->Get<Sprite>() : nullptr;
}

const AnimationClip* Animator::FindClip(std::string_view name) {
    Resolve();
    for (auto* c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

bool Animator::HasState(std::string_view name) { return FindClip(name) != nullptr; }

void Animator::Awake() { Resolve(); }

void Animator::OnEnable() {
    if (!playOnEnable) return;
    Resolve();
    if (!initial.empty()) Play(initial, true);
    else if (!clips_.empty()) Play(clips_.front()->name, true);
}

bool Animator::Play(std::string_view name, bool restart) {
    const AnimationClip* c = FindClip(name);
    if (!c) {
        if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
            reported_.emplace_back(name);
            spdlog::error("Animator on '{}': no state named '{}'", gameObject().Path(), name);
        }
        return false;
    }
    // A stopped or completed state fails the playing_ test, so it starts afresh even without
    // `restart`.
    if (c == clip_ && playing_ && !restart) return true;
    clip_ = c;
    uint32_t serial = ++serial_;
    state_ = c->name;
    playing_ = true;
    completed_ = false;
    time_ = 0;
    lastAbs_ = -1;
    frame_ = 0;
    if (onStart) onStart(state_);
    // The callback may have played another state.
    if (serial_ == serial) Enter(0);
    if (serial_ == serial) Show();
    return true;
}

void Animator::Enter(int64_t abs) {
    const AnimationClip* c = clip_;
    uint32_t serial = serial_;
    int n = int(c->frames.size());
    if (n == 0) return;
    lastAbs_ = abs;
    if (abs >= n && !c->loop) return;
    int f = int(abs % n);
    // With 4 frames, abs 4 and 8 both give f = 0, and the new pass is announced before that
    // frame's events.
    if (f == 0 && abs > 0 && onLoop) {
        onLoop(state_);
        if (serial_ != serial) return;
    }
    frame_ = f;
    for (auto& e : c->events)
        if (e.frame == f && onEvent) {
            onEvent(state_, e.name);
            if (serial_ != serial) return;  // the handler played a state
        }
}

void Animator::Advance(double seconds) {
    if (!playing_ || !clip_ || completed_) return;
    const AnimationClip* c = clip_;
    uint32_t serial = serial_;
    int n = int(c->frames.size());
    // time_ is not wrapped at the end of a pass: at 10 fps with 4 frames, 0.65 s gives abs 6,
    // which Enter turns into frame 2 of the second pass.
    time_ += seconds;
    if (n == 0 || c->fps <= 0) return;
    // A small allowance, so that 5 steps of 1/60 s reach frame 1 at 12 fps despite rounding.
    int64_t abs = int64_t(std::floor(time_ * c->fps + 1e-6));
    // Never more than two passes' worth of events in one step, however long the step.
    if (abs - lastAbs_ > 2 * n) lastAbs_ = abs - 2 * n;
    while (lastAbs_ < abs) {
        int64_t next = lastAbs_ + 1;
        if (!c->loop && next >= n) {
            // Settled before onComplete runs, so a state that the handler plays is not undone
            // here.
            completed_ = true;
            playing_ = false;
            frame_ = n - 1;
            Show();
            if (onComplete) onComplete(state_);
            return;
        }
        Enter(next);
        if (serial_ != serial) return;  // an event handler played a state
    }
    Show();
}

void Animator::Show() {
    if (!clip_ || clip_->frames.empty()) return;
    Sprite* s = sprite_.Get();
    if (!s) return;
    const std::string& name = clip_->frames[std::clamp(frame_, 0, int(clip_->frames.size()) - 1)].name;
    if (s->image.name != name) s->SetImage(name);
}

void Animator::Update() { Advance(double(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * speed); }

}  // namespace engine
