/*
 * Moves single objects a step per frame: along curves, out and back, after a target, between
 * flags, or pinned to another object. The longer motions are routines that set the position and
 * then wait for the next frame; the others take one step in each Update. Towards and Near work as
 * a pair: a step that would overshoot lands exactly on the goal, so the next Near test succeeds.
 * BumerangMovement, ChaseMove and TargetMovement hold an id and look the object up each frame, so
 * it may vanish while they run.
 */
#include "battle/Movers.h"

#include <algorithm>
#include <cmath>

#include "battle/GamePlay.h"
#include "battle/Motor.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(BezierMovement)
REGISTER_COMPONENT(BumerangMovement)
REGISTER_COMPONENT(ChaseMove)
REGISTER_COMPONENT(TargetMovement)
REGISTER_COMPONENT(FlagsMove)
REGISTER_COMPONENT(TransformContraint)
REGISTER_COMPONENT(ObjectRotate)

using engine::GameObject;
using engine::Time;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kNear = 0.00001f;

float Dt() { return Time::deltaTime; }

// Answers `to` itself once the step covers the gap: from 0 to 10 by 3 gives 3, 6, 9 and then
// exactly 10. The zero-length test keeps the division defined.
Vec3 Towards(Vec3 from, Vec3 to, float step) {
    Vec3 d = to - from;
    float len = glm::length(d);
    return len <= step || len == 0 ? to : from + d / len * step;
}

bool Near(Vec3 a, Vec3 b) { return glm::length(a - b) < kNear; }

// fmod keeps the sign of its argument, so negative results are lifted by a full turn: 725 gives 5,
// -30 gives 330.
float Angle360(float a) {
    a = std::fmod(a, 360.f);
    return a < 0 ? a + 360 : a;
}

}  // namespace

// Blends neighbouring points pairwise until one is left: 0, 10, 10 at t = 0.5 become 5, 10 and
// then 7.5. The step is rounded to a whole number of parts, so 0.3 gives thirds and the last
// sample still falls on t = 1; the default gives 101 points.
std::vector<Vec3> SampleBezier(const std::vector<Vec3>& controls, float step) {
    std::vector<Vec3> out;
    if (controls.empty() || !(step > 0)) return out;
    int n = int(std::lround(1 / step));
    std::vector<Vec3> work(controls.size());
    for (int i = 0; i <= n; ++i) {
        float t = float(i) / float(n);
        // The blending overwrites its input, so each sample starts from a fresh copy of the
        // controls.
        work = controls;
        for (size_t k = work.size(); k-- > 1;)
            for (size_t j = 0; j < k; ++j) work[j] = work[j] + (work[j + 1] - work[j]) * t;
        out.push_back(work[0]);
    }
    return out;
}

// ---- BezierMovement

void BezierMovement::SetPoints(const std::vector<Vec3>& points, std::function<void(Vec3)> onNext,
                               std::function<void()> callBack) {
    // The old flight must end first, or two routines would set the position in turn.
    Stop();
    move_ = StartRoutine(IEMove(SampleBezier(points), std::move(onNext), std::move(callBack)));
}

// Ends the flight without calling its callBack. The flag is cleared here because a stopped routine
// no longer reaches its own line for that.
void BezierMovement::Stop() {
    StopRoutine(move_);
    move_ = {};
    IsMoving = false;
}

// Samples are evenly spaced in the parameter, not in length, so the routine walks by distance:
// `cumulative` holds the length up to each sample and `d` the length flown. It takes `speed` once
// at the start, but reads speedUp and stopDistance every frame.
engine::Routine BezierMovement::IEMove(std::vector<Vec3> samples, std::function<void(Vec3)> onNext,
                                       std::function<void()> callBack) {
    if (samples.empty()) co_return;
    std::vector<float> cumulative(samples.size(), 0);
    for (size_t i = 1; i < samples.size(); ++i) cumulative[i] = cumulative[i - 1] + glm::length(samples[i] - samples[i - 1]);
    float L = cumulative.back(), d = 0, s = speed;
    Vec3 E = samples.back();
    IsMoving = true;
    while (true) {
        // The end is noticed a frame after it is reached. An object that already stands there
        // finishes at once.
        if (Near(transform().position(), E)) {
            IsMoving = false;
            if (callBack) callBack();
            co_return;
        }
        Vec3 P = E;
        if (d <= L) {
            // Finds the first sample at or beyond `d`. With lengths 0, 2, 5 and d = 3 this is
            // sample 2, and the position lies a third of the way from sample 1 to it.
            size_t i = size_t(std::lower_bound(cumulative.begin(), cumulative.end(), d) - cumulative.begin());
            if (i == 0) P = samples[0];
            else {
                float seg = cumulative[i] - cumulative[i - 1];
                float f = seg > 0 ? (d - cumulative[i - 1]) / seg : 0;
                P = samples[i - 1] + (samples[i] - samples[i - 1]) * f;
            }
        }
        if (!Near(transform().position(), P)) {
            if (onNext) onNext(P);
            transform().SetPosition(P);
        }
        d += Dt() * s;
        // The growth compounds: at 60 frames a second the speed rises about sevenfold each second.
        if (speedUp) s *= 1 + 2 * Dt();
        if (stopDistance >= std::fabs(L - d)) IsMoving = false;
        co_await engine::NextFrame();
    }
}

// ---- BumerangMovement

void BumerangMovement::Move(GameObject& root, Vec3 point, std::function<void()> callBack) {
    StartRoutine(IEMove(root.id(), point, std::move(callBack)));
}

// Flies three legs: to the point, on to the far point beyond it, and home. A point 5 away puts the
// far point at 6; a point 2 away puts it at 4.
engine::Routine BumerangMovement::IEMove(engine::ObjectId root, Vec3 point, std::function<void()> callBack) {
    Vec3 at = transform().position();
    point.z = at.z;
    float s = speed;
    float e = glm::length(point - at);
    float D = std::max(1.2f * e, 4.f);
    // A throw onto its own place has no direction, so the far point is the start itself.
    Vec3 far = e <= kNear ? at : at + (point - at) / e * D;
    while (!Near(transform().position(), point)) {
        transform().SetPosition(Towards(transform().position(), point, s * Dt()));
        // The speed falls with the distance left to the far point, but the added half of `speed`
        // keeps it brisk up to the aimed point.
        s = speed * glm::length(transform().position() - far) / D + 0.5f * speed;
        co_await engine::NextFrame();
    }
    while (!Near(transform().position(), far)) {
        transform().SetPosition(Towards(transform().position(), far, s * Dt()));
        // The added 1 keeps the object moving as the distance term shrinks to nothing.
        s = speed * glm::length(transform().position() - far) / D + 1;
        co_await engine::NextFrame();
    }
    while (true) {
        GameObject* r = engine::Scene::Get(root);
        // With the thrower gone the flight ends where it is, and callBack still comes.
        if (!r) break;
        Vec3 home = r->transform.position();
        Vec2 gap = Vec2{home.x, home.y} - transform().position2();
        if (glm::length(gap) <= 0.2f) break;
        transform().SetPosition(Towards(transform().position(), home, s * Dt()));
        s *= 1 + 5 * Dt();
        co_await engine::NextFrame();
    }
    if (callBack) callBack();
}

// ---- ChaseMove

void ChaseMove::Move() {
    t = 0;
    // The working turn rate is a copy, so each chase starts again from speedRotate.
    sRotate = speedRotate;
    isMove = true;
}

void ChaseMove::Update() {
    if (!isMove) return;
    if (GameObject* g = engine::Scene::Get(target)) posTarget = g->transform.position();
    if (condition && !condition()) {
        if (onFail) onFail();
        // Returns before the step and the clock: while the condition fails the rocket stands still
        // and does not time out, and it flies on if the condition holds again.
        return;
    }
    Vec3 A = posTarget + offset;
    Vec2 v = Vec2{A.x, A.y} - transform().position2();
    float a = glm::length(v);
    if (a <= 0.1f) {
        if (onSuccess) onSuccess();
        isMove = false;
        return;
    }
    // Rotation 0 faces (0, 1) and 90 faces (-1, 0). The step follows this facing, not the target;
    // only the turn below brings the rocket round.
    float r = transform().rotation() * engine::kDeg2Rad;
    Vec2 up{-std::sin(r), std::cos(r)};
    Vec3 p = transform().position();
    transform().SetPosition(Vec3{Vec2{p.x, p.y} + up * speedMove * Dt(), p.z});
    float want = UpToDirection(v);
    // This close it faces the target at once, whatever the delay or turn rate, as a limited turn
    // could leave it circling.
    if (a <= 0.5f) {
        transform().SetRotation(want);
    } else if (t > timeDelayRotate) {
        transform().SetRotation(engine::MoveTowardsAngle(transform().rotation(), want, sRotate * Dt()));
        // A chase that starts at 100 degrees a second turns at 200 after two seconds of turning.
        sRotate += 50 * Dt();
    }
    if (t > timeOut) {
        if (onTimeOut) onTimeOut();
        isMove = false;
    }
    t += Dt();
}

// ---- TargetMovement

void TargetMovement::SetTarget(GameObject& target, std::function<bool()> cond, std::function<void()> fail,
                               std::function<void()> callBack) {
    targetFollow = target.id();
    condition = std::move(cond);
    moveFail = std::move(fail);
    moveComplete = std::move(callBack);
    isMove = true;
}

void TargetMovement::Update() {
    if (!isMove) return;
    if (condition && !condition()) {
        // Cleared before the callback, which thus already sees the follow as over.
        isMove = false;
        if (moveFail) moveFail();
        return;
    }
    GameObject* g = engine::Scene::Get(targetFollow);
    if (!g || g->destroyed()) {
        // The target is gone: there is nothing left to reach, so the follow fails rather than hang.
        isMove = false;
        if (moveFail) moveFail();
        return;
    }
    Vec3 goal = g->transform.position();
    // Arrival is judged in the plane, while the step also closes the gap in depth.
    if (glm::length(Vec2{goal.x, goal.y} - transform().position2()) > 0.2f) {
        transform().SetPosition(Towards(transform().position(), goal, speed * Dt()));
    } else {
        isMove = false;
        if (moveComplete) moveComplete();
    }
}

// ---- FlagsMove

void FlagsMove::OnEnable() { StartRoutine(IEMove()); }

engine::Routine FlagsMove::IEMove() {
    co_await engine::EndOfFrame();
    co_await engine::Until([this] { return GamePlay_Data::WaveCurrent() >= waveAction; });
    GameObject* parent = scene().Find(flagParent);
    if (!parent || parent->children().size() < 2) co_return;
    // Stepping back from flag 0 makes the first arrival bounce to flag 1. Three flags are visited
    // as 0, 1, 2, 1, 0, 1; the bounce to count - 2 is why two flags are required.
    int index = 0, step = -1;
    GameObject* flag = parent->children()[0];
    while (true) {
        Vec3 goal = flag->transform.position();
        if (Near(transform().position(), goal)) {
            int count = int(parent->children().size());
            index += step;
            if (index == -1) index = 1, step = 1;
            else if (index == count) index = count - 2, step = -1;
            float wait = engine::Services::random ? engine::Services::random->Range(timeDelay.x, timeDelay.y) : timeDelay.x;
            co_await engine::Seconds(wait);
            flag = parent->children()[size_t(index)];
            continue;
        }
        Vec3 from = transform().position();
        Vec3 next = Towards(from, goal, speed * Dt());
        if (rotate && next != from) {
            Vec2 move{next.x - from.x, next.y - from.y};
            // On the way back the heading is turned by half a circle, so a decoration going right
            // and then left along a level row keeps rotation 0 both ways.
            float want = engine::AngleOf(move) - (step > 0 ? 0.f : 180.f);
            transform().SetRotation(BlendRotation(transform().rotation(), want, 10 * Dt()));
        }
        transform().SetPosition(next);
        co_await engine::NextFrame();
    }
}

// ---- TransformContraint

void TransformContraint::Follow() {
    GameObject* g = target.empty() ? nullptr : scene().Find(target);
    if (!g) return;
    if (positionConstraint) transform().SetPosition(g->transform.position() - positionOffset);
    if (rotationConstraint) transform().SetRotation(g->transform.rotation() - rotationOffset.z);
    if (scaleConstraint)
        transform().SetLocalScale(g->transform.localScale() - Vec2{scaleOffset.x, scaleOffset.y});
}

// Offsets are target minus own, which Follow subtracts again: target at 10 and own at 7 record 3,
// and 10 - 3 gives 7. For rotations 10 and 350 the recorded difference is 20.
void TransformContraint::SetOffset() {
    GameObject* g = target.empty() ? nullptr : scene().Find(target);
    if (!g) return;
    positionOffset = g->transform.position() - transform().position();
    rotationOffset = {0, 0, Angle360(Angle360(g->transform.rotation()) - Angle360(transform().rotation()))};
    Vec2 s = g->transform.localScale() - transform().localScale();
    scaleOffset = {s.x, s.y, 0};
}

// ---- ObjectRotate

void ObjectRotate::Awake() {
    current = Angle360(transform().localRotation());
    SetTarget();
}

void ObjectRotate::Update() {
    // The comparison is exact: the swing turns round only once `current` has landed on `target`.
    if (current != target) {
        current = engine::MoveTowards(current, target, speed * Dt());
        transform().SetLocalRotation(current);
        return;
    }
    // Without `mirror` the angle jumps back to `left`, which cannot be seen when the two ends are
    // a full turn apart.
    if (mirror) dir = -dir;
    else current = left;
    SetTarget();
}

}  // namespace redoubt
