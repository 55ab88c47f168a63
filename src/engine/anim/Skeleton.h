#pragma once
// A small skeletal runtime. Bones are child objects (each may carry a Sprite), found by their path below
// the skeleton's object. A SkeletonClip keys, per bone, its rotation (degrees), position and scale over
// time; keys are relative to the bone's rest pose, the one its template gave it: rotation and position
// add to it, scale multiplies it. So one walk serves every hero whose legs hang where the walk expects.
//
//   # content/data/anim/hero_walk.yaml
//   type: SkeletonClip
//   length: 0.8
//   tracks:
//     - bone: Legs/Left
//       rotation: [{time: 0, value: -25}, {time: 0.4, value: 25}, {time: 0.8, value: -25}]
//     - bone: Body
//       position: [{time: 0, value: [0, 0]}, {time: 0.2, value: [0, 0.03]}, {time: 0.4, value: [0, 0]}]
//       interpolation: linear
//   events: [{time: 0.2, name: step}, {time: 0.6, name: step}]
//
//   Hero: {components: {SkeletonAnimator: {clips: [anim/hero_walk, anim/hero_shoot], initial: hero_walk}},
//          children: {Body: {...}, Legs: {children: {Left: {...}, Right: {...}}}}}
//
// Events fire as the clip's time passes them, once per pass; one at time 0 fires as each pass begins.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace engine {

enum class Interpolation : uint8_t { Linear, Stepped };

struct FloatKey {
    float time = 0;
    float value = 0;
    FIELDS(time, value)
};
struct Vec2Key {
    float time = 0;
    Vec2 value{0, 0};
    FIELDS(time, value)
};

struct BoneTrack {
    std::string bone;  ///< Path below the skeleton's object, e.g. "Legs/Left".
    Interpolation interpolation = Interpolation::Linear;
    std::vector<FloatKey> rotation;  ///< Degrees added to the rest rotation.
    std::vector<Vec2Key> position;   ///< Added to the rest position.
    std::vector<Vec2Key> scale;      ///< Multiplies the rest scale.
    FIELDS(bone, interpolation, rotation, position, scale)
};

struct SkeletonEvent {
    float time = 0;
    std::string name;
    FIELDS(time, name)
};

class SkeletonClip : public DataAsset {
public:
    float length = 0;  ///< Seconds of one pass; 0: the time of the last key.
    bool loop = true;
    std::vector<BoneTrack> tracks;
    std::vector<SkeletonEvent> events;
    FIELDS(length, loop, tracks, events)

    float Length() const;
    /// A channel's value at a time (keys in time order; before the first or after the last, that key).
    static float Sample(const std::vector<FloatKey>& keys, float t, Interpolation mode, float none = 0);
    static Vec2 Sample(const std::vector<Vec2Key>& keys, float t, Interpolation mode, Vec2 none);
    /// The name Play knows the clip by: the last part of its asset name ("anim/hero_walk" → "hero_walk").
    std::string ShortName() const;
};

/// The bones below this object and their rest pose.
class Skeleton : public Component {
public:
    struct Bone {
        ObjectId object;
        Vec3 restPosition{0, 0, 0};
        float restRotation = 0;
        Vec2 restScale{1, 1};
    };
    /// The bone at that path, with its rest pose taken when first asked; null when there is none.
    Bone* Find(const std::string& path);
    GameObject* Object(const Bone& b) const { return Scene::Get(b.object); }
    /// Puts every known bone back into its rest pose.
    void ResetPose();
    /// Poses the bones as the clip has them at that time.
    void Apply(const SkeletonClip& clip, float time);

private:
    std::unordered_map<std::string, Bone> bones_;
};

/// Plays skeleton clips by name on the Skeleton of its object (one is added when there is none).
class SkeletonAnimator : public Component {
public:
    std::vector<std::string> clips;  ///< SkeletonClip data assets, e.g. "anim/hero_walk".
    std::string initial;             ///< Played when enabled (full or short name); empty: none.
    float speed = 1;
    bool unscaledTime = false;
    FIELDS(clips, initial, speed, unscaledTime)

    std::function<void(const std::string& clip)> onStart, onComplete, onLoop;
    std::function<void(const std::string& clip, const std::string& event)> onEvent;

    /// Plays a listed clip by its asset name or short name; when it already plays, only with `restart`.
    bool Play(std::string_view clip, bool restart = false);
    /// Plays a clip that need not be listed (made in code, say); it must outlive its playing.
    void Play(const SkeletonClip* clip, std::string name);
    void Stop() { playing_ = false; }
    const std::string& current() const { return name_; }
    bool playing() const { return playing_; }
    float time() const { return float(time_); }

    void Advance(float seconds);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void FireEvents(float from, float to, bool inclusiveEnd, uint32_t serial);

    const SkeletonClip* clip_ = nullptr;
    std::string name_;
    double time_ = 0;  ///< Kept in double, so that whole passes end on the step they are due.
    bool playing_ = false;
    uint32_t serial_ = 0;
    std::vector<std::string> reported_;
};

}  // namespace engine

ENUM_NAMES(engine::Interpolation, linear, stepped)
