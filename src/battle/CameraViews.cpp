/*
 * Drives the battle camera through routines that change it a little each frame: the opening
 * growth, flights to a point, and shakes. The opening and the flights both write the camera's size
 * and switch Camera_Movement off while they run, so the player cannot scroll against them. The
 * reference size for flights is read in Awake, before the opening shrinks the camera in its own
 * Start. Static calls go through the instance that awoke last and do nothing when there is none.
 */
#include "battle/CameraViews.h"

#include <algorithm>

#include "battle/BattleCamera.h"
#include "battle/BattleLinks.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"

namespace redoubt {

using engine::Vec2;
using engine::Vec3;

REGISTER_COMPONENT(Camera_ViewStart)
REGISTER_COMPONENT(Camera_View)
REGISTER_COMPONENT(Camera_Vibrate)
REGISTER_COMPONENT(Vibrator)

namespace {

// Prefers the camera that scrolling already uses, so both change the same one. The answer may be
// null, and the callers check for it.
engine::Camera* RigCamera(engine::Component& c) {
    if (auto* m = c.Get<Camera_Movement>(); m && m->cameraView) return m->cameraView;
    return c.gameObject().GetInChildren<engine::Camera>(true);
}

float Planar(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.y - b.y}); }

}  // namespace

// ---- opening

void Camera_ViewStart::Awake() { instance_ = this; }

void Camera_ViewStart::OnDestroy() {
    // A newer instance may already have taken the place and must not be cleared by the old one.
    if (instance_ == this) instance_ = nullptr;
}

void Camera_ViewStart::Start() {
    cameraView = RigCamera(*this);
    // The zoom's limits come from the full size, before the opening shrinks it.
    if (auto* z = Get<Camera_Zoom>()) z->Init();
    StartRoutine(IEOpening());
}

engine::Routine Camera_ViewStart::IEOpening() {
    // Without a camera the opening still counts as ended; otherwise the sequences that wait for
    // `complete` would wait forever.
    if (!cameraView) {
        complete = true;
        co_return;
    }
    if (BattleLinks::showHud) BattleLinks::showHud(false);
    float full = cameraView->orthoSize;
    // With the default factor a full size of 6 starts at 4.
    cameraView->orthoSize = full * startFactor;
    Camera_Movement::SetActive(false);
    if (auto* z = Get<Camera_Zoom>()) z->SetEnabled(false);
    co_await engine::Seconds(hold);
    // Grows by a third of its size a second: about 1.2 s from 2/3.
    while (cameraView->orthoSize < full) {
        co_await engine::NextFrame();
        // The step follows the current size, so growth speeds up: at size 4 a frame of 0.1 s adds
        // about 0.13. The minimum makes the last step land exactly on `full`, which ends the loop.
        cameraView->orthoSize = std::min(full, cameraView->orthoSize + cameraView->orthoSize / 3 * engine::Time::deltaTime);
    }
    if (BattleLinks::showGunPoints) BattleLinks::showGunPoints(false);
    if (BattleLinks::showHud) BattleLinks::showHud(true);
    Camera_Movement::SetActive(true);
    if (auto* z = Get<Camera_Zoom>()) z->SetEnabled(true);
    // Set before the supplies delay, so the battle does not wait for the supplies bar.
    complete = true;
    co_await engine::Seconds(suppliesDelay);
    if (BattleLinks::showSupplies) BattleLinks::showSupplies(true);
}

// ---- scripted views

void Camera_View::Awake() {
    instance_ = this;
    cameraView = RigCamera(*this);
    // Must be the full size: both views are measured from it, and ViewOut returns to it.
    rootSize = cameraView ? cameraView->orthoSize : 0;
}

void Camera_View::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

engine::RoutineId Camera_View::ViewIn(Vec3 position) {
    return instance_ ? instance_->View(position, instance_->rootSize * instance_->zoomIn) : engine::RoutineId{};
}

engine::RoutineId Camera_View::ViewOut(Vec3 position) {
    return instance_ ? instance_->View(position, instance_->rootSize) : engine::RoutineId{};
}

engine::RoutineId Camera_View::View(Vec3 position, float size) {
    StopRoutine(routine_);  // a view stopped by a newer one restores nothing
    routine_ = StartRoutine(IEView(position, size));
    return routine_;
}

engine::Routine Camera_View::IEView(Vec3 position, float T) {
    running_ = true;
    Vec3 rig = transform().localPosition();
    position.z = rig.z;
    bool wasActive = Camera_Movement::Active();
    Camera_Movement::SetActive(false);
    Camera_Movement* move = Camera_Movement::Instance();
    // The goal is worked out for the size at the end of the flight, not for the present one.
    Vec3 goal = move ? move->GetPosInMap(position, T) : position;
    float D = Planar(rig, goal);
    // Starting at D units a second, the flight would take one real second; the boost of 5 % a
    // frame shortens that to about half a second at 60 frames a second.
    float speed = D, boost = 1;
    float offset = cameraView ? cameraView->orthoSize - T : 0;
    while (true) {
        rig = transform().localPosition();
        Vec2 d{goal.x - rig.x, goal.y - rig.y};
        if (glm::dot(d, d) < 1e-10f) break;
        float step = speed * boost * engine::Time::unscaledDeltaTime;
        float len = glm::length(d);
        // A step that would overshoot lands on the goal instead, so the next pass finds no
        // distance left and ends the loop.
        if (len <= step) rig = Vec3{goal.x, goal.y, rig.z};
        else rig += Vec3{d / len * step, 0};
        transform().SetLocalPosition(rig);
        // The size follows the distance still to go: from 5 to a T of 4, it is 4.5 halfway and
        // exactly 4 on arrival.
        if (cameraView && D > 0) cameraView->orthoSize = T + Planar(rig, goal) * offset / D;
        boost *= 1.05f;
        co_await engine::NextFrame();
    }
    Camera_Movement::SetActive(wasActive);
    running_ = false;
}

// ---- shakes

void Camera_Vibrate::Awake() {
    instance_ = this;
    target_ = cameraObj.empty() ? nullptr : gameObject().Find(cameraObj);
    // Falls back to its own object, so the shake routine can use the target without a check.
    if (!target_) target_ = &gameObject();
}

void Camera_Vibrate::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void Camera_Vibrate::Vibrate(float time) {
    if (instance_) instance_->Action(time, instance_->intensityDefault);
}

void Camera_Vibrate::Vibrate(float time, float intensity) {
    if (instance_) instance_->Action(time, intensity);
}

void Camera_Vibrate::Action(float time, float intensity) { StartRoutine(IEVibrate(time, intensity)); }

engine::Routine Camera_Vibrate::IEVibrate(float time, float intensity) {
    ++running_;
    float t = 0;
    while (t < time) {
        engine::Random* r = engine::Services::random;
        // Maps a random value from 0..1 to -intensity..intensity: with 0.1, a draw of 0.75 gives
        // 0.05. Each frame sets a new offset from zero, so the shake cannot drift away.
        auto draw = [&] { return r ? (r->Value() * 2 - 1) * intensity : 0.f; };
        float x = draw(), y = draw();
        target_->transform.SetLocalPosition({x, y, 0});
        t += engine::Time::unscaledDeltaTime;
        co_await engine::NextFrame();
    }
    // Also reached at once when `time` is zero or less, as the loop is then skipped.
    target_->transform.SetLocalPosition({0, 0, 0});
    --running_;
}

void Vibrator::OnEnable() { StartRoutine(IEShake()); }

engine::Routine Vibrator::IEShake() {
    co_await engine::Seconds(timeDelay);
    Camera_Vibrate::Vibrate(timeVibrate, sentensity);
}

}  // namespace redoubt
