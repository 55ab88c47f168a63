#pragma once
// Frame animation: named states, each a clip of atlas pictures shown at a fixed rate on a Sprite.
//
// The states come from an AnimationSet data asset (`set: anim/crawler`), from the component's own
// `states`, or both (an own state replaces the set's state of the same name):
//
//   # content/data/anim/crawler.yaml
//   type: AnimationSet
//   states:
//     - {name: walk, fps: 12, frames: [world/enemies/crawler_walk0, world/enemies/crawler_walk1],
//        events: [{frame: 1, name: step}]}
//     - {name: die, fps: 10, loop: false, frames: [world/enemies/crawler_wreck0, world/enemies/crawler_wreck1]}
//
//   Body: {Sprite: {image: world/enemies/crawler}, Animator: {set: anim/crawler, initial: walk}}
//
// Frame k of a clip shows from k / fps to (k + 1) / fps seconds after the state began (scaled by `speed`).
// Entering a frame fires its events, each once per pass of the clip; a clip that does not loop holds its
// last frame and completes once, when that frame's time is up.
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace engine {

struct AnimationEvent {
    int frame = 0;
    std::string name;
    FIELDS(frame, name)
};

struct AnimationClip {
    std::string name;
    std::vector<SpriteRef> frames;
    float fps = 12;
    bool loop = true;
    std::vector<AnimationEvent> events;
    FIELDS(name, frames, fps, loop, events)

    /// Seconds of one pass at speed 1.
    float Length() const { return fps > 0 ? float(frames.size()) / fps : 0.f; }
};

/// A library of clips, shared by every animator that names it.
class AnimationSet : public DataAsset {
public:
    std::vector<AnimationClip> states;
    FIELDS(states)

    const AnimationClip* Find(std::string_view name) const;
};

class Animator : public Component {
public:
    std::string set;                    ///< An AnimationSet data asset, e.g. "anim/crawler".
    std::vector<AnimationClip> states;  ///< Own states, added to the set's.
    std::string initial;                ///< Played when enabled; empty: the first state.
    float speed = 1;
    bool unscaledTime = false;
    std::string target;                 ///< A child path whose Sprite is driven; empty: this object's.
    bool playOnEnable = true;
    FIELDS(set, states, initial, speed, unscaledTime, target, playOnEnable)

    std::function<void(const std::string& state)> onStart, onComplete, onLoop;
    std::function<void(const std::string& state, const std::string& event)> onEvent;

    /// Plays a state from its first frame; when that state already plays, only with `restart`.
    /// False (and an error logged once per name) when there is no such state.
    bool Play(std::string_view state, bool restart = false);
    void Stop() { playing_ = false; }
    bool HasState(std::string_view state);
    /// The clip of a state (own states first, then the set's), or null.
    const AnimationClip* Clip(std::string_view state) { return FindClip(state); }

    const std::string& state() const { return state_; }
    bool playing() const { return playing_; }
    /// The frame of the clip shown now, 0-based.
    int frame() const { return frame_; }
    /// Seconds since the state began, at the animator's speed.
    double stateTime() const { return time_; }

    /// Advances by so many seconds (Update does this with the frame's delta).
    void Advance(double seconds);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Resolve();
    const AnimationClip* FindClip(std::string_view name);
    void Enter(int64_t absoluteFrame);
    void Show();

    std::vector<const AnimationClip*> clips_;
    std::vector<std::string> reported_;
    bool resolved_ = false;
    const AnimationClip* clip_ = nullptr;
    std::string state_;
    bool playing_ = false, completed_ = false;
    double time_ = 0;
    int64_t lastAbs_ = -1;  ///< Frames entered since the state began, counting every pass.
    int frame_ = 0;
    uint32_t serial_ = 0;  ///< Counts Play calls, so that a callback that plays is noticed.
    Ref<Sprite> sprite_;
};

}  // namespace engine
