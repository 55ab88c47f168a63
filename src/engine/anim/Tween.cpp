#include "engine/anim/Tween.h"

#include <vector>

#include "engine/app/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

/// One tween: up to four floats written through a pointer into its owner.
struct Record {
    uint32_t generation = 1;
    bool live = false, begun = false, unscaled = false;
    ObjectId object;                    ///< The owner's object: checked before anything is touched.
    const Component* component = nullptr;  ///< Null when the owner is the object itself.
    float* dst = nullptr;
    bool pose = false;  ///< dst is in the object's own transform, which is told of each write.
    int n = 0;
    float from[4]{}, to[4]{};
    float duration = 0, delay = 0, elapsed = 0;
    uint64_t madeInStep = 0;
    int loops = 1, played = 0;  ///< loops -1: for ever; played counts finished plays.
    LoopMode mode = LoopMode::Restart;
    Ease ease = Ease::QuadOut;
    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;
};

struct Table {
    std::vector<Record> records;
    std::vector<uint32_t> free;
    size_t live = 0;
    uint64_t step = 0;  ///< Steps so far.
};
Table& T() {
    static Table t;
    return t;
}

Record* Find(const Tween& h) {
    auto& t = T();
    if (h.generation == 0 || h.index >= t.records.size()) return nullptr;
    Record& r = t.records[h.index];
    return r.live && r.generation == h.generation ? &r : nullptr;
}

void Release(uint32_t index) {
    auto& t = T();
    Record& r = t.records[index];
    if (!r.live) return;
    r.live = false;
    r.generation++;
    r.onComplete = nullptr;
    r.onUpdate = nullptr;
    r.dst = nullptr;
    t.free.push_back(index);
    t.live--;
}

/// Whether the owner still exists and is active and enabled. Reads the component only once its
/// object is known to be alive: components live exactly as long as their objects.
bool OwnerLive(const Record& r) {
    GameObject* o = Scene::Get(r.object);
    if (!o || !o->activeInHierarchy()) return false;
    return !r.component || (!r.component->destroyed() && r.component->enabled());
}

Tween Make(const Component* component, GameObject* object, float* dst, int n, const float* target, float seconds,
           Ease ease) {
    if (!object || object->destroyed()) return {};
    auto& t = T();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = uint32_t(t.records.size());
        t.records.emplace_back();
    }
    Record& r = t.records[index];
    uint32_t gen = r.generation;
    r = Record{};
    r.generation = gen;
    r.live = true;
    r.madeInStep = t.step;
    r.object = object->id();
    r.component = component;
    r.dst = dst;
    r.n = n;
    for (int i = 0; i < n; ++i) r.to[i] = target[i];
    r.duration = std::max(0.f, seconds);
    r.ease = ease;
    t.live++;
    return Tween{index, gen};
}

/// Tells a tweened transform that it moved.
void Moved(const Record& r) {
    if (!r.pose) return;
    if (GameObject* o = Scene::Get(r.object)) o->transform.Changed();
}

void Write(Record& r, float progress) {
    float e = Evaluate(r.ease, progress);
    for (int i = 0; i < r.n; ++i) r.dst[i] = r.from[i] + (r.to[i] - r.from[i]) * e;
    Moved(r);
    if (r.onUpdate) r.onUpdate(e);
}

/// The forward progress of the current play at `elapsed`: yoyo plays every second one backwards.
float Progress(const Record& r, float elapsed) {
    float p = r.duration > 0 ? Clamp01(elapsed / r.duration) : 1.f;
    bool backwards = r.mode == LoopMode::Yoyo && (r.played % 2 == 1);
    return backwards ? 1 - p : p;
}

void Begin(Record& r) {
    r.begun = true;
    for (int i = 0; i < r.n; ++i) r.from[i] = r.dst[i];
}

void StepOne(uint32_t index) {
    Record* r = &T().records[index];
    if (!OwnerLive(*r)) return Release(index);
    float dt = r->unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
    if (!r->begun) {
        if (r->delay > dt) {
            r->delay -= dt;
            return;
        }
        dt -= r->delay;
        r->delay = 0;
        Begin(*r);
    }
    r->elapsed += dt;
    // A frame may end one play and go on into the next; time left over carries on.
    while (r->elapsed >= r->duration) {
        uint32_t gen = r->generation;
        Write(*r, Progress(*r, r->duration));
        r = &T().records[index];  // a callback may have started tweens and moved the table
        if (!r->live || r->generation != gen) return;
        r->played++;
        if (r->loops >= 0 && r->played >= r->loops) {
            auto done = std::move(r->onComplete);
            Release(index);
            if (done) done();
            return;
        }
        r->elapsed = r->duration > 0 ? r->elapsed - r->duration : 0;
        if (r->duration <= 0) return;  // an endless tween of no length writes once a frame
        if (r->mode == LoopMode::Restart) {
            for (int i = 0; i < r->n; ++i) r->dst[i] = r->from[i];
            Moved(*r);
        }
    }
    Write(*r, Progress(*r, r->elapsed));
}

template <class F>
Tween Edit(const Tween& h, F f) {
    if (Record* r = Find(h)) f(*r);
    return h;
}

}  // namespace

Tween Tween::Delay(float s) const { return Edit(*this, [&](Record& r) { r.delay = std::max(0.f, s); }); }
Tween Tween::Loops(int count, LoopMode mode) const {
    return Edit(*this, [&](Record& r) {
        r.loops = count < 0 ? -1 : std::max(1, count);
        r.mode = mode;
    });
}
Tween Tween::SetEase(Ease e) const { return Edit(*this, [&](Record& r) { r.ease = e; }); }
Tween Tween::Unscaled(bool u) const { return Edit(*this, [&](Record& r) { r.unscaled = u; }); }
Tween Tween::OnComplete(std::function<void()> fn) const {
    return Edit(*this, [&](Record& r) { r.onComplete = std::move(fn); });
}
Tween Tween::OnUpdate(std::function<void(float)> fn) const {
    return Edit(*this, [&](Record& r) { r.onUpdate = std::move(fn); });
}

bool Tween::active() const { return Find(*this) != nullptr; }

void Tween::Kill(bool complete) const {
    Record* r = Find(*this);
    if (!r) return;
    if (!complete || !OwnerLive(*r)) return Release(index);
    if (!r->begun) Begin(*r);
    // The final value is where the last play ends: the start again after an even number of yoyo plays.
    bool backAtStart = r->mode == LoopMode::Yoyo && r->loops > 0 && r->loops % 2 == 0;
    uint32_t gen = r->generation;
    Write(*r, backAtStart ? 0.f : 1.f);
    r = Find(*this);
    if (!r || r->generation != gen) return;
    auto done = std::move(r->onComplete);
    Release(index);
    if (done) done();
}

detail::WaitAwaiter Tween::operator co_await() const { return TweenRoutine(*this); }

detail::WaitAwaiter TweenRoutine(Tween t) {
    return While([t] { return t.active(); });
}

namespace {
Tween ToN(Component* owner, float* dst, int n, const float* target, float seconds, Ease ease) {
    if (!owner) return {};
    return Make(owner, &owner->gameObject(), dst, n, target, seconds, ease);
}
}  // namespace

Tween Tweens::To(Component* owner, float& v, float target, float s, Ease e) { return ToN(owner, &v, 1, &target, s, e); }
Tween Tweens::To(Component* owner, Vec2& v, Vec2 target, float s, Ease e) {
    return ToN(owner, &v.x, 2, &target.x, s, e);
}
Tween Tweens::To(Component* owner, Vec3& v, Vec3 target, float s, Ease e) {
    return ToN(owner, &v.x, 3, &target.x, s, e);
}
Tween Tweens::To(Component* owner, Color& v, Color target, float s, Ease e) {
    return ToN(owner, &v.r, 4, &target.r, s, e);
}
Tween Tweens::Call(Component* owner, float s, Ease e, std::function<void(float)> fn) {
    return ToN(owner, nullptr, 0, nullptr, s, e).OnUpdate(std::move(fn));
}

Tween Tweens::Pose(Transform& t, float* dst, int n, const float* target, float s, Ease e) {
    Tween h = Make(nullptr, t.owner(), dst, n, target, s, e);
    if (Record* r = Find(h)) r->pose = true;
    return h;
}
Tween Tweens::Move(Transform& t, Vec3 target, float s, Ease e) { return Pose(t, &t.localPosition_.x, 3, &target.x, s, e); }
Tween Tweens::Move(Transform& t, Vec2 target, float s, Ease e) { return Pose(t, &t.localPosition_.x, 2, &target.x, s, e); }
Tween Tweens::Scale(Transform& t, Vec2 target, float s, Ease e) { return Pose(t, &t.localScale_.x, 2, &target.x, s, e); }
Tween Tweens::Rotate(Transform& t, float degrees, float s, Ease e) {
    return Pose(t, &t.localRotation_, 1, &degrees, s, e);
}

void Tweens::KillAll(const Component* owner) {
    auto& t = T();
    for (uint32_t i = 0; i < t.records.size(); ++i)
        if (t.records[i].live && t.records[i].component == owner) Release(i);
}

void Tweens::KillAll(const GameObject* owner) {
    if (!owner) return;
    auto& t = T();
    for (uint32_t i = 0; i < t.records.size(); ++i)
        if (t.records[i].live && !t.records[i].component && t.records[i].object == owner->id()) Release(i);
}

size_t Tweens::Count() { return T().live; }

void Tweens::Step() {
    // Tweens made during this step (by a callback) begin in the next one.
    uint64_t now = ++T().step;
    for (uint32_t i = 0; i < T().records.size(); ++i)
        if (T().records[i].live && T().records[i].madeInStep < now) StepOne(i);
}

void Tweens::Clear() {
    auto& t = T();
    t.records.clear();
    t.free.clear();
    t.live = 0;
}

REGISTER_SYSTEM(BeforeUpdate, 50, [](Engine&) { Tweens::Step(); })

}  // namespace engine
