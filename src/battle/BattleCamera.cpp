/*
 * Drives the battle's view: a drag scrolls the rig, a pinch or the wheel changes the camera's
 * size, and GetPosInMap holds the rig inside the map's box. Camera_Movement finds the camera and
 * the box in Awake, may widen the box by framing in Start, and then reads the pointer in
 * LateUpdate; a release hands the last step to a coasting routine. Camera_Zoom works on the same
 * camera and takes its limits from the size it finds in Init, so the fitting and framing of that
 * size have to come first. Both ask Blocked before they act on input.
 */
#include "battle/BattleCamera.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleLinks.h"
#include "battle/CameraViews.h"
#include "battle/Map.h"
#include "engine/ui/Canvas.h"
#include "battle/DragDrop.h"
#include "battle/PhaseInput.h"
#include "engine/core/Layers.h"
#include <spdlog/spdlog.h>
#include "engine/ui/EventSystem.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Time.h"

namespace redoubt {

using engine::Vec2;
using engine::Vec3;

REGISTER_COMPONENT(CameraManager)
REGISTER_COMPONENT(CameraFit)
REGISTER_COMPONENT(Camera_Movement)
REGISTER_COMPONENT(Camera_Zoom)

namespace {

// Leaves z out, because the rig keeps its own depth while it moves over the map.
float Planar(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.y - b.y}); }

// Names without a layer from 0 to 31 are skipped, since a shift by 32 or more is undefined. An
// empty list gives 0, which Blocked takes as no layers to test.
uint32_t MaskOf(const std::vector<std::string>& names) {
    uint32_t mask = 0;
    for (auto& n : names)
        if (int l = engine::Layers::Physics(n); l >= 0 && l < 32) mask |= 1u << l;
    return mask;
}

engine::Vec2 PointerScreen() {
    const engine::Input* input = engine::Services::input;
    if (!input) return {0, 0};
    if (const engine::Pointer* p = input->Primary()) return p->position;
    return input->mousePosition();
}

// The named child is preferred; an empty path, a missing child or a child without a camera falls
// back to a search through the rig's children.
engine::Camera* CameraOf(engine::GameObject& rig, const std::string& path) {
    if (engine::GameObject* o = path.empty() ? nullptr : rig.Find(path))
        if (auto* c = o->Get<engine::Camera>()) return c;
    return rig.GetInChildren<engine::Camera>(true);
}

}  // namespace

// ---- registry and fit

std::map<std::string, CameraManager*>& CameraManager::Registry() {
    static std::map<std::string, CameraManager*> dic;
    return dic;
}

engine::Camera* CameraManager::GetCamera(const std::string& id) {
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second->Get<engine::Camera>();
}

// Searches by the camera component, not by name. A null camera matches nothing and gives "".
std::string CameraManager::IdOf(const engine::Camera* camera) {
    for (auto& [id, m] : Registry())
        if (camera && m->Get<engine::Camera>() == camera) return id;
    return "";
}

void CameraManager::Awake() {
    auto& dic = Registry();
    if (auto it = dic.find(id); it != dic.end() && it->second != this)
        spdlog::error("Camera id \"{}\" is registered twice ({} and {})", id, it->second->gameObject().Path(),
                           gameObject().Path());
    // The later registration wins even after the error above, so GetCamera answers with the newest
    // manager.
    dic[id] = this;
}

void CameraManager::OnDestroy() {
    auto& dic = Registry();
    // Only the manager that still holds the entry removes it; one that was replaced under the same
    // id must not take its successor out of the registry.
    if (auto it = dic.find(id); it != dic.end() && it->second == this) dic.erase(it);
}

void CameraFit::Awake() {
    auto* cam = Get<engine::Camera>();
    Vec2 screen = engine::Camera::ScreenSize();
    if (!cam || screen.x <= 0 || resolution.y <= 0) return;
    // Size times aspect is half the width, so the size grows by reference aspect over screen
    // aspect. With 1280x720 as reference, a 1024x768 screen gives a factor of 1.333: size 5
    // becomes 6.67 and the half width stays 8.89. The size is multiplied in place, so this must
    // run once per camera.
    cam->orthoSize *= (resolution.x * screen.y) / (resolution.y * screen.x);
}

// ---- scrolling

bool Camera_Movement::Active() { return instance_ && instance_->enabled(); }

void Camera_Movement::SetActive(bool on) {
    if (!instance_) return;
    instance_->SetEnabled(on);
    // Looked up here as well, so the zoom is switched along with scrolling even when Awake has not
    // run yet or found none.
    if (!instance_->camera_Zoom) instance_->camera_Zoom = instance_->Get<Camera_Zoom>();
    if (instance_->camera_Zoom) instance_->camera_Zoom->SetEnabled(on);
}

void Camera_Movement::SetCenter() {
    if (!instance_) return;
    engine::Transform& t = instance_->transform();
    t.SetLocalPosition({0, 0, t.localPosition().z});
}

void Camera_Movement::Awake() {
    if (instance_ && instance_ != this) spdlog::warn("A second battle camera rig: {}", gameObject().Path());
    instance_ = this;
    cameraView = CameraOf(gameObject(), camera);
    camera_Zoom = Get<Camera_Zoom>();
    bool extra = std::find(LevelsExtra.begin(), LevelsExtra.end(), BattleLinks::stage) != LevelsExtra.end();
    // The stage is read once, here, so BattleLinks::stage must be set before the rig wakes.
    boundsExtents = extra ? Special : Normal;
    screenPosOld = transform().localPosition();
}

void Camera_Movement::Start() {
    // Framing comes before the clamp below because it may change both the camera's size and the
    // box that GetPosInMap uses.
    if (frameField) FrameField();
    // The battle begins with the whole view on the map, wherever the scene put the rig.
    transform().SetLocalPosition(GetPosInMap(transform().localPosition()));
    screenPosOld = transform().localPosition();
}

bool Camera_Movement::FrameField() {
    Map* map = Map::Instance();
    if (!cameraView || !map) return false;
    std::vector<FieldMark> marks = FieldMarks(map->gameObject(), boundsCenter, boundsExtents);
    Vec2 canvas{0, 0};
    for (engine::Canvas* c : engine::Canvas::All(scene())) {
        c->LayoutIfChanged();
        canvas = c->size();
    }
    // Without a canvas of some width there is nothing to frame against; camera, box and `framed`
    // stay as they were.
    if (canvas.x <= 0) return false;
    // The map's picture, where it has one: a view that keeps inside it shows no bare edge.
    engine::Rect art{};
    if (engine::GameObject* bg = map->gameObject().Find("Background"))
        if (auto* sprite = bg->Get<engine::Sprite>()) {
            Vec2 size = sprite->WorldSize();
            Vec3 at = bg->transform.position();
            art = {at.x - size.x / 2, at.y - size.y / 2, size.x, size.y};
        }
    // The qualified name reaches the free function; plain FrameField would find this method.
    framed = redoubt::FrameField(marks, HudRects(scene()), canvas, cameraView->orthoSize, frameMaxSize, 4, art);
    if (!framed.clear)
        for (const FieldMark* m : HiddenMarks(marks, HudRects(scene()), canvas, framed))
            spdlog::warn("The battle's view cannot keep {} at ({}, {}) clear of the interface", m->what, m->at.x, m->at.y);
    cameraView->orthoSize = framed.size;
    if (auto* views = Camera_View::Instance()) views->rootSize = framed.size;
    // The box the view keeps to holds the map and the framed view, so the framing is never undone.
    float a = framed.size * Aspect();
    // Joins the map's box and the framed view into one box. With extents 10.24 x 7.68 about 0 and
    // a view of size 8 at (2, 0) on a 16:9 screen, half the width is 14.22, so x runs from -12.22
    // to 16.22 and y from -8 to 8: the new centre is (2, 0), the extents 14.22 x 8.
    Vec2 lo = glm::min(boundsCenter - boundsExtents, framed.center - Vec2{a, framed.size});
    Vec2 hi = glm::max(boundsCenter + boundsExtents, framed.center + Vec2{a, framed.size});
    boundsCenter = (lo + hi) / 2.f;
    boundsExtents = (hi - lo) / 2.f;
    Vec3 p{framed.center.x, framed.center.y, transform().localPosition().z};
    transform().SetLocalPosition(p);
    screenPosOld = p;
    return framed.clear;
}

void Camera_Movement::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void Camera_Movement::OnDisable() {
    // Forgets the press, so that a rig switched on again does not go on with a drag begun before.
    holdMap = putMap = false;
    coasting_ = false;
}

float Camera_Movement::Aspect() const {
    Vec2 s = engine::Camera::ScreenSize();
    return s.y > 0 ? s.x / s.y : 16.f / 9.f;
}

// Without a camera the size counts as 0, and the rig itself is held inside the box.
Vec3 Camera_Movement::GetPosInMap(Vec3 p) const { return GetPosInMap(p, cameraView ? cameraView->orthoSize : 0); }

Vec3 Camera_Movement::GetPosInMap(Vec3 p, float size) const {
    // Half the view is added to the rig before it is compared with the box. With size 5 and a box
    // reaching 7.68 up from 0, a rig at y 4 would show up to 9 and is put back to 2.68.
    float a = size * Aspect();
    Vec2 c = boundsCenter, e = boundsExtents;
    if (p.x + a > c.x + e.x) p.x = c.x + e.x - a;
    if (p.y + size > c.y + e.y) p.y = c.y + e.y - size;
    // When the view is larger than the box, the low edges win.
    if (p.x - a < c.x - e.x) p.x = c.x - e.x + a;
    if (p.y - size < c.y - e.y) p.y = c.y - e.y + size;
    return p;
}

Vec3 Camera_Movement::mousePosition() const {
    if (!cameraView) return {0, 0, 0};
    Vec2 w = cameraView->ScreenToWorld(PointerScreen());
    // The point depends on where the camera stands, so it changes when the rig moves even if the
    // pointer rests.
    return {w.x, w.y, 0};
}

uint32_t Camera_Movement::BlockMask() const { return MaskOf(layerBlock); }

bool Camera_Movement::Blocked(engine::Scene& scene, uint32_t mask) {
    if (mask) {
        Vec2 screen = PointerScreen();
        // Each enabled camera of the scene turns the same screen point into its own world point,
        // since a collider may be shown by a camera other than the battle's.
        for (auto* cam : engine::Camera::Enabled())
            if (&cam->scene() == &scene && !engine::Physics::OverlapPoint(scene, cam->ScreenToWorld(screen), mask).empty())
                return true;
        if (PhaseInput::IsPointerOverGameObject(mask)) return true;
    }
    // A held object blocks even with an empty mask, so the map is not dragged along with it.
    return GetObject::Instance() && GetObject::Instance()->isAction();
}

void Camera_Movement::LateUpdate() {
    const engine::Input* input = engine::Services::input;
    if (!input || !cameraView) return;
    Vec3 rig = transform().localPosition();
    const engine::Pointer* primary = input->Primary();
    bool wentDown = primary && primary->phase == engine::PointerPhase::Began;
    bool held = primary && primary->down;
    bool wentUp = primary && primary->phase == engine::PointerPhase::Ended;

    position = mousePosition();
    position.z = rig.z;
    int count = input->touchCount();
    // Only a pointer that is pressed, held or let go asks whether it is over the interface: that question
    // lays the interface out and hit-tests it, too dear for every idle frame of a battle. (`touchCount`
    // keeps the last count of fingers down, so it is no sign of activity once they are all up.)
    bool active = wentDown || held || wentUp || count > 0 || holdMap || putMap;
    // The conditions are asked first, so a refusal by one of them spares the hit test in Blocked.
    // An empty list of conditions refuses nothing.
    bool allowed = !active || (std::all_of(conditions.begin(), conditions.end(), [](auto& c) { return c(); }) &&
                               !Blocked(scene(), BlockMask()));

    // A press or a new number of fingers sets the anchor afresh; otherwise the map would jump when
    // another finger becomes the primary pointer. The press only arms `putMap`; the drag proper
    // starts after the pointer has travelled a little.
    if (wentDown || (count > 0 && count != touchCount)) {
        touchCount = count;
        pushPosition = position;
        putMap = allowed;
        holdMap = holdMap && allowed;  // a drag survives a change of finger count
        // Touching the map catches it while it coasts.
        if (coasting_) StopRoutine(inertia_), coasting_ = false;
    }
    if (putMap && Planar(pushPosition, position) > 0.15f) {
        holdMap = true;
        putMap = false;
        pushPosition = position;  // the first 0.15 units are not applied
        screenPosOld = rig;
    }
    if (held && holdMap) {
        position = mousePosition();
        position.z = rig.z;
        // Moves the rig so that the grabbed point comes back under the finger. Grabbed at x 2 with
        // the finger now over 3 and the rig at 0, the rig goes to -1. If the box allows only -0.4,
        // the anchor becomes 3 - 0.4 = 2.6.
        screenPos = rig - position + pushPosition;
        screenPosInBound = GetPosInMap(screenPos);
        // The step really made this frame, after the clamp; IEInertia goes on with it, so a finger
        // that rests before release leaves nothing to coast on.
        direction = screenPosInBound - screenPosOld;
        screenPosOld = screenPosInBound;
        // Pushing against an edge stores no slack, so a reversal moves the map at once: the anchor becomes
        // the point under the finger once the rig has moved as far as it could.
        if (screenPosInBound.x != screenPos.x) pushPosition.x = position.x + screenPosInBound.x - rig.x;
        if (screenPosInBound.y != screenPos.y) pushPosition.y = position.y + screenPosInBound.y - rig.y;
        rig = screenPosInBound;
        transform().SetLocalPosition(rig);
    }
    // A refusal ends the drag just as a release does, and the map coasts in both cases. A press
    // that never became a drag starts no coasting.
    if (wentUp || !allowed) {
        if (holdMap) inertia_ = StartRoutine(IEInertia());
        holdMap = putMap = false;
    }

    // Edge scrolling while an object is dragged onto the map: real time, whatever the battle's speed.
    GetObject* drag = GetObject::Instance();
    if (drag && drag->isAction()) {
        float size = cameraView->orthoSize, a = size * Aspect();
        // The strip is one world unit wide inside each side of the view, and a pointer beyond the
        // side counts too. This stands outside `allowed`, because Blocked answers true throughout
        // such a drag.
        if (position.y > rig.y + size - 1 || position.y < rig.y - size + 1 || position.x > rig.x + a - 1 ||
            position.x < rig.x - a + 1) {
            Vec2 d{position.x - rig.x, position.y - rig.y};
            float len = glm::length(d);
            // A pointer on the rig's centre has no direction, and dividing by its length would
            // fail.
            if (len >= 0.00001f) {
                Vec2 step = d / len * edgeSpeed * engine::Time::unscaledDeltaTime;
                rig = GetPosInMap(Vec3{rig.x + step.x, rig.y + step.y, rig.z});
                transform().SetLocalPosition(rig);
                // The rig has moved under a pointer that may be still, so the drag has to be
                // updated with the new view.
                drag->UpdateDrag();
            }
        }
    }
}

engine::Routine Camera_Movement::IEInertia() {
    coasting_ = true;
    speedMoveAdd = 1;
    while (speedMoveAdd > 0.1f) {
        // Adds the last drag step again, weaker each frame. With friction 0.1 the factor runs 1,
        // 0.91, 0.83 and so on for 25 frames, which carries the map about ten times that step.
        // Friction must be above 0 or the loop would not end.
        transform().SetLocalPosition(GetPosInMap(transform().localPosition() + direction * speedMoveAdd));
        speedMoveAdd = speedMoveAdd / (1 + friction);
        co_await engine::NextFrame();
    }
    coasting_ = false;
}

void Camera_Movement::SetSmoothPosition(Vec3 target) {
    // Ends coasting and an earlier flight, which would otherwise pull the rig their own way. The
    // stopped routine cannot clear `coasting_` itself, so it is cleared here.
    StopAllRoutines();
    coasting_ = false;
    target.z = transform().localPosition().z;
    smooth_ = StartRoutine(IESmooth(target));
}

void Camera_Movement::StopMove() { StopRoutine(smooth_); }

engine::Routine Camera_Movement::IESmooth(Vec3 target) {
    float speed = 0;
    while (true) {
        Vec3 rig = transform().localPosition();
        // Clamped anew each frame, since a zoom during the flight changes how far the rig may go.
        Vec3 goal = GetPosInMap(target);
        speed += 10;
        Vec3 d = goal - rig;
        float dist = Planar(goal, rig);
        float step = speed * engine::Time::unscaledDeltaTime;
        // Landing exactly on the goal avoids overshooting, and it also covers a distance of 0
        // before the division below. At 60 frames a second the first steps are 0.17, 0.33 and 0.5
        // units.
        if (dist <= step) rig = goal;
        else rig += d / dist * step;
        transform().SetLocalPosition(rig);
        if (Planar(goal, rig) < 0.00001f) break;
        co_await engine::NextFrame();
    }
}

void Camera_Movement::SetPositionAnchorBounds(Vec2 min, Vec2 max) {
    if (!cameraView) return;
    float size = cameraView->orthoSize, a = size * Aspect();
    Vec3 p = transform().localPosition();
    // With a half width of 8.89 and the rig at 0, a box reaching x 10 moves the target to 1.11.
    // The low edges are tested second, so they win when the box is larger than the view. The
    // flight then clamps the target to the map.
    if (max.x > p.x + a) p.x = max.x - a;
    if (min.x < p.x - a) p.x = min.x + a;
    if (max.y > p.y + size) p.y = max.y - size;
    if (min.y < p.y - size) p.y = min.y + size;
    SetSmoothPosition(p);
}

void Camera_Movement::MoveScreenToMouse() {
    if (!cameraView) return;
    Vec3 rig = transform().localPosition();
    Vec3 m = mousePosition();
    float size = cameraView->orthoSize;
    Vec2 d{m.x - rig.x, m.y - rig.y};
    if (std::abs(d.y) < 0.9f * size && std::abs(d.x) < 0.9f * size * Aspect()) return;
    float len = glm::length(d);
    if (len <= 0) return;
    // Uses the battle's scaled time, unlike edge scrolling, so it stands still while that time is
    // stopped.
    Vec2 step = d / len * speedMoveScreenToMouse * engine::Time::deltaTime;
    transform().SetLocalPosition(GetPosInMap(Vec3{rig.x + step.x, rig.y + step.y, rig.z}));
}

// ---- zoom

void Camera_Zoom::SetActive(bool on) {
    if (instance_) instance_->SetEnabled(on);
}

void Camera_Zoom::SetFullSize() {
    // `instance_` is set in Init, so before that this does nothing and cannot apply an unprepared
    // limit.
    if (instance_ && instance_->cameraView) instance_->cameraView->orthoSize = instance_->zoomSize.max;
}

void Camera_Zoom::Start() { Init(); }

void Camera_Zoom::Init() {
    // A second pass would multiply the minimum by the maximum again.
    if (started_) return;
    started_ = true;
    if (instance_ && instance_ != this) spdlog::warn("A second battle camera zoom: {}", gameObject().Path());
    instance_ = this;
    camera_Move = Get<Camera_Movement>();
    cameraView = camera_Move && camera_Move->cameraView ? camera_Move->cameraView : gameObject().GetInChildren<engine::Camera>(true);
    if (!cameraView) return;
    zoomSize.max = cameraView->orthoSize;
    // Turns the fraction into a size: 0.6 of a start size of 8 is 4.8. The maximum has to be set
    // first.
    zoomSize.min = zoomSize.min * zoomSize.max;
}

void Camera_Zoom::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void Camera_Zoom::LateUpdate() {
    const engine::Input* input = engine::Services::input;
    if (!input || !cameraView) return;
    // Idle (no finger, no wheel, no zoom under way) there is nothing to allow or refuse.
    bool idle = input->touchCount() == 0 && touchCount == 0 && input->wheel() == 0 && wheelTarget == 0 &&
                std::none_of(input->pointers().begin(), input->pointers().end(), [](auto& p) { return p.down; });
    // `touchCount` here is the count last seen, so the frame after the fingers lift still runs and
    // records 0. It starts at -1, which keeps the first frame from counting as idle.
    if (idle) return;
    bool allowed = std::all_of(conditions.begin(), conditions.end(), [](auto& c) { return c(); }) &&
                   !Camera_Movement::Blocked(scene(), MaskOf(layerBlock));
    float& size = cameraView->orthoSize;
    auto approach = [&](float target) {
        // Covers a share of the remaining way: at 60 frames a second 0.083 inwards and 0.167
        // outwards. The limit of 1 keeps a long frame from overshooting.
        float rate = std::clamp((target > size ? 2.f : 1.f) * 5.f * engine::Time::unscaledDeltaTime, 0.f, 1.f);
        size = size + (target - size) * rate;
    };
    if (!allowed) {
        // Drops a wheel zoom under way, so it does not resume when the refusal ends.
        wheelTarget = 0;
        return;
    }

    // The fingers' spread is measured on the screen, in world units of the zoom's full size: measured
    // through the camera being zoomed, the spread would shrink with the size and the zoom would drift.
    Vec2 centre = PointerScreen();
    float perUnit = engine::Camera::ScreenSize().y / (2 * zoomSize.max);
    float sum = 0;
    for (auto& p : input->pointers())
        if (p.down) sum += glm::length(p.position - centre) / perUnit;
    int count = input->touchCount();
    // Size and spread are taken anew whenever a finger joins or leaves, so the size does not jump.
    if (count != touchCount) {
        touchCount = count;
        startSize = size;
        dPush = sum;
    }
    if (sum > 0 && startSize > 0) {
        wheelTarget = 0;
        float target = startSize + zoomScale * (startSize * dPush / sum - startSize);
        target = std::max(std::min(target, zoomSize.max), zoomSize.min);
        // Inside the limits this leaves `dPush` unchanged. From size 8 and spread 2, a spread of 4
        // asks for 4 but stops at 4.8, and `dPush` becomes 2.4; closing to 3 then gives 6.4 at
        // once. `zoomScale` must not be 0.
        dPush = sum * (startSize + (target - startSize) / zoomScale) / startSize;  // no slack beyond a limit
        approach(target);
        return;
    }

    // The wheel: each notch moves the size it asks for, eased like a pinch.
    if (float w = input->wheel(); w != 0 && !engine::EventSystem::IsPointerOverUi(0))
        wheelTarget = std::clamp((wheelTarget > 0 ? wheelTarget : size) * std::pow(wheelStep, w), zoomSize.min, zoomSize.max);
    // The target outlives the frame, so quick notches multiply: from size 8 with a step of 0.88,
    // two ask for 7.04 and then 6.2 before the size has arrived.
    if (wheelTarget > 0) {
        approach(wheelTarget);
        // Easing alone would only creep closer; snapping and clearing the target lets the idle
        // test succeed again.
        if (std::abs(size - wheelTarget) < 0.0005f) size = wheelTarget, wheelTarget = 0;
    }
}

}  // namespace redoubt
