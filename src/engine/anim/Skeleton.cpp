/*
 * Poses a hierarchy of bones from keyframe tracks and plays such clips over time. Tracks are
 * sampled at a given time and written to the bones as changes from a rest pose, which is
 * remembered when a bone is first looked up. The animator moves its clock, fires the events it
 * passed, then applies the clip at the new time. Callbacks may start another clip, so serial_ is
 * compared wherever work on the old clip would follow one.
 */
#include "engine/anim/Skeleton.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/scene/Time.h"

namespace engine {

REGISTER_DATA(SkeletonClip)
REGISTER_COMPONENT(Skeleton)
REGISTER_COMPONENT(SkeletonAnimator)

// ---- SkeletonClip -------------------------------------------------------------------------------

float SkeletonClip::Length() const {
    if (length > 0) return length;
    float end = 0;
    // The last key of a list is taken as its latest, so keys must be in ascending time order; the
    // binary search in Locate needs the same.
    for (auto& t : tracks) {
        if (!t.rotation.empty()) end = std::max(end, t.rotation.back().time);
        if (!t.position.empty()) end = std::max(end, t.position.back().time);
        if (!t.scale.empty()) end = std::max(end, t.scale.back().time);
    }
    return end;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
std::string SkeletonClip::ShortName() const { return assetName.substr(assetName.rfind('/') + 1); }

namespace {
/// The index of the last key at or before t (0 when t is before every key), and the share of the way to
/// the next key.
template <class K>
std::pair<size_t, float> Locate(const std::vector<K>& keys, float t) {
    // With keys at 0, 0.5 and 1, t = 0.75 finds the key at 1 and steps back to index 1, with a
    // share of 0.5. Of several keys at the same time the last one counts, which allows a sudden
    // jump.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const K& k) { return x < k.time; });
    if (it == keys.begin()) return {0, 0.f};
    size_t i = size_t(it - keys.begin()) - 1;
    if (i + 1 >= keys.size()) return {i, 0.f};
    float span = keys[i + 1].time - keys[i].time;
    return {i, span > 0 ? (t - keys[i].time) / span : 0.f};
}
}  // namespace

float SkeletonClip::Sample(const std::vector<FloatKey>& keys, float t, Interpolation mode, float none) {
    if (keys.empty()) return none;
    auto [i, f] = Locate(keys, t);
    // The share is 0 on the last key, so this return also keeps keys[i + 1] from being read past
    // the end.
    if (mode == Interpolation::Stepped || f <= 0) return keys[i].value;
    return Lerp(keys[i].value, keys[i + 1].value, f);
}

Vec2 SkeletonClip::Sample(const std::vector<Vec2Key>& keys, float t, Interpolation mode, Vec2 none) {
    if (keys.empty()) return none;
    auto [i, f] = Locate(keys, t);
    if (mode == Interpolation::Stepped || f <= 0) return keys[i].value;
    return keys[i].value + (keys[i + 1].value - keys[i].value) * f;
}

// ---- Skeleton -----------------------------------------------------------------------------------

Skeleton::Bone* Skeleton::Find(const std::string& path) {
    auto it = bones_.find(path);
    if (it != bones_.end() && Scene::IsAlive(it->second.object)) return &it->second;
    GameObject* o = path.empty() ? &gameObject() : gameObject().Find(path);
    if (!o) return nullptr;
    // Apply comes through here before it writes to a bone, so the pose stored is the one from
    // before this skeleton moved it.
    Bone b{o->id(), o->transform.localPosition(), o->transform.localRotation(), o->transform.localScale()};
    return &(bones_[path] = b);
}

void Skeleton::ResetPose() {
    for (auto& [path, b] : bones_)
        if (GameObject* o = Object(b)) {
            o->transform.SetLocalPosition(b.restPosition);
            o->transform.SetLocalRotation(b.restRotation);
            o->transform.SetLocalScale(b.restScale);
        }
}

void Skeleton::Apply(const SkeletonClip& clip, float time) {
    for (auto& track : clip.tracks) {
        Bone* b = Find(track.bone);
        GameObject* o = b ? Object(*b) : nullptr;
        if (!o) continue;
        Transform& t = o->transform;
        // Each channel is worked out from the rest pose, not the current one, so repeated calls do
        // not add up: a rest of 30 with a key of 15 gives 45 every time. A channel without keys is
        // left as it stands.
        if (!track.rotation.empty())
            t.SetLocalRotation(b->restRotation + SkeletonClip::Sample(track.rotation, time, track.interpolation));
        if (!track.position.empty()) {
            Vec2 d = SkeletonClip::Sample(track.position, time, track.interpolation, {0, 0});
            t.SetLocalPosition(b->restPosition + Vec3{d.x, d.y, 0});
        }
        if (!track.scale.empty())
            t.SetLocalScale(b->restScale * SkeletonClip::Sample(track.scale, time, track.interpolation, {1, 1}));
    }
}

// ---- SkeletonAnimator ---------------------------------------------------------------------------

void SkeletonAnimator::Awake() {
    if (!Get<Skeleton>()) gameObject().Add<Skeleton>();
}

void SkeletonAnimator::OnEnable() {
    if (!initial.empty()) Play(initial, true);
}

bool SkeletonAnimator::Play(std::string_view name, bool restart) {
    for (auto& c : clips) {
        std::string_view shortName = std::string_view(c).substr(c.rfind('/') + 1);
        if (c != name && shortName != name) continue;
        const auto* clip = Content::Get().Data<SkeletonClip>(c);
        // A match without data ends the search and is reported like an unknown name.
        if (!clip) break;
        if (clip == clip_ && playing_ && !restart) return true;
        Play(clip, std::string(shortName));
        return true;
    }
    if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
        reported_.emplace_back(name);
        spdlog::error("SkeletonAnimator on '{}': no clip named '{}'", gameObject().Path(), name);
    }
    return false;
}

void SkeletonAnimator::Play(const SkeletonClip* clip, std::string name) {
    if (!clip) return;
    Skeleton* s = Get<Skeleton>();
    if (s && clip_ != clip) s->ResetPose();  // bones the new clip leaves alone go back to rest
    clip_ = clip;
    name_ = std::move(name);
    time_ = 0;
    playing_ = true;
    uint32_t serial = ++serial_;
    if (onStart) onStart(name_);
    // Events at time 0 are not fired here; the first Advance covers them, as its range starts at 0
    // inclusive.
    if (serial == serial_ && s) s->Apply(*clip_, 0);
}

// The range is half-open, so an event at 0.5 is passed over by the step from 0.4 to 0.5 and fired
// by the one from 0.5 to 0.6. A clip that does not loop includes its end, as no later step would
// follow.
void SkeletonAnimator::FireEvents(float from, float to, bool inclusiveEnd, uint32_t serial) {
    if (!onEvent) return;
    for (auto& e : clip_->events)
        if (e.time >= from && (e.time < to || (inclusiveEnd && e.time <= to))) {
            onEvent(name_, e.name);
            if (serial != serial_) return;
        }
}

void SkeletonAnimator::Advance(float seconds) {
    if (!playing_ || !clip_) return;
    const SkeletonClip* c = clip_;
    uint32_t serial = serial_;
    double len = c->Length();
    constexpr double kSlack = 1e-6;  // sixty steps of 1/60 s make a second, despite rounding
    double prev = time_;
    time_ += seconds;
    if (len <= 0) {
        time_ = 0;
    } else if (c->loop) {
        // Never more than two passes' worth of events in one step.
        if (time_ - prev > 2 * len) prev = time_ - 2 * len;
        while (time_ + kSlack >= len) {
            FireEvents(float(prev), float(len), false, serial);
            if (serial != serial_) return;
            // The excess carries into the next pass: 1.1 in a clip of 1 s leaves 0.1. The slack
            // can let time_ in just short of len, hence the floor at 0.
            time_ = std::max(0.0, time_ - len);
            prev = 0;
            if (onLoop) onLoop(name_);
            if (serial != serial_) return;
        }
        FireEvents(float(prev), float(time_), false, serial);
    } else if (time_ + kSlack >= len) {
        time_ = len;
        FireEvents(float(prev), float(len), true, serial);
        if (serial != serial_) return;
        if (Skeleton* s = Get<Skeleton>()) s->Apply(*c, float(len));
        // Cleared before onComplete, so that a clip played by the handler stays playing.
        playing_ = false;
        if (onComplete) onComplete(name_);
        return;
    } else {
        FireEvents(float(prev), float(time_), false, serial);
    }
    if (serial != serial_) return;
    if (Skeleton* s = Get<Skeleton>()) s->Apply(*c, float(time_));
}

void SkeletonAnimator::Update() { Advance((unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * speed); }

}  // namespace engine
