/*
 * Turns places on the interface, on the screen and in the battle world into hint points, and runs
 * the pointing hand and its trail there. A hint poses and moves the hand in an endless routine,
 * which runs until the next hint replaces it. Every move goes through MoveTo, whose stored
 * position the trail reads back, so during a drag the dots follow the hand without being told.
 * Hints run on real time and only go out of sight, or hold their slide, while the battle is
 * paused.
 */
#include "tutorials/Hand.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleCamera.h"
#include "battle/GamePlay.h"
#include "engine/anim/Skeleton.h"
#include "engine/content/Content.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"

namespace redoubt {

REGISTER_COMPONENT(Hand)
REGISTER_COMPONENT(HandLine)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---- hint points

Vec2 HintSpace::CanvasSize() {
    Vec2 screen = engine::Canvas::ScreenSize();
    if (screen.y <= 0) return {engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight};
    // Height is pinned to the reference and width follows the screen's shape: with a reference
    // height of 720, a 1920x1080 screen gives 1280x720.
    return {screen.x * engine::Canvas::kReferenceHeight / screen.y, engine::Canvas::kReferenceHeight};
}

Vec3 HintSpace::FromCanvas(Vec2 c) {
    Vec2 size = CanvasSize();
    // On a 1280x720 canvas the point (840, 260) becomes (2, 1): 200 units right of the middle and
    // 100 above it, with y turned over.
    return {(c.x - size.x / 2) / 100.f, (size.y / 2 - c.y) / 100.f, 0};
}

Vec2 HintSpace::ToCanvas(Vec3 h) {
    Vec2 size = CanvasSize();
    return {size.x / 2 + h.x * 100.f, size.y / 2 - h.y * 100.f};
}

Vec3 HintSpace::FromScreen(Vec2 screen) {
    Vec2 s = engine::Canvas::ScreenSize();
    float scale = s.y > 0 ? s.y / engine::Canvas::kReferenceHeight : 1.f;
    // At 1920x1080 the scale is 1.5, so pixel (1260, 390) is canvas point (840, 260) and ends as
    // hint (2, 1).
    return FromCanvas(screen / scale);
}

Vec2 HintSpace::ToScreen(Vec3 hint) {
    Vec2 s = engine::Canvas::ScreenSize();
    float scale = s.y > 0 ? s.y / engine::Canvas::kReferenceHeight : 1.f;
    return ToCanvas(hint) * scale;
}

Vec3 HintSpace::ChangePositionToUI(Vec3 world) {
    engine::Camera* cam = CameraManager::GetCamera("main");
    if (!cam) cam = engine::Camera::main();
    // With no camera at all the world coordinates come back unconverted.
    if (!cam) return world;
    return FromScreen(cam->WorldToScreen(Vec2{world.x, world.y}));
}

Vec3 HintSpace::Of(GameObject& o) {
    if (auto* rt = o.Get<engine::RectTransform>()) {
        if (auto* c = o.GetInParent<engine::Canvas>()) {
            // The layout must be current before the rectangle is read, or the hint would point at
            // where the element used to be. An element with no canvas above it falls through to
            // the world camera's path.
            c->LayoutIfChanged();
            return FromScreen(rt->screenRect().Center());
        }
    }
    return ChangePositionToUI(o.transform.position());
}

// ---- the trail

void HandLine::Connect(std::function<Vec2()> f, std::function<Vec2()> t) {
    from = std::move(f);
    to = std::move(t);
    Connect();
}

void HandLine::Connect() {
    // LateUpdate calls this each frame, so it has to tolerate a trail whose ends are not set yet.
    if (!from || !to) return;
    Vec2 a = from(), b = to();
    Vec2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Ends that coincide, as when a drag has just begun, give a zero direction instead of a
    // division by zero; the angle is then 0 and no dot shows.
    Vec2 dir = len > 1e-5f ? d / len : Vec2{0, 0};
    angle = (dir.x == 0 && dir.y == 0) ? 0.f : std::atan2(dir.y, dir.x) * 180.f / 3.14159265f;
    middle = (a + b) * 0.5f;
    length = len;
    // The dots stand on the line from its start, as many as its length holds; the rest hide.
    GameObject* parent = gameObject().Find(dots);
    if (!parent) return;
    Vec2 origin = HintSpace::ToCanvas({a.x, a.y, 0});
    size_t i = 0;
    for (GameObject* dot : parent->children()) {
        float s = spacing * float(i + 1);
        // Dots stop half a spacing short of the far end, to keep clear of the hand. With spacing
        // 0.22 and length 1 the limit is 0.89: dots at 0.22, 0.44, 0.66 and 0.88 show, the fifth
        // at 1.10 hides.
        bool on = s < len - spacing * 0.5f;
        if (on) {
            // Dot places are relative to the line's start, because the trail object itself is
            // anchored at that start below.
            Vec2 p = HintSpace::ToCanvas({a.x + dir.x * s, a.y + dir.y * s, 0}) - origin;
            dot->transform.SetLocalPosition({p.x, p.y, 0});
        }
        if (dot->activeSelf() != on) dot->SetActive(on);
        ++i;
    }
    auto& rt = engine::RectTransform::Of(gameObject());
    rt.anchoredPosition = origin;
}

// ---- the hand

void Hand::Awake() {
    sortingGroup = gameObject().GetInParent<engine::Canvas>();
    // Taken once, so that repeated hints do not pile their orders up. A hint of order 1 leaves the
    // canvas at its authored sort order.
    if (sortingGroup) baseSortOrder = sortingGroup->sortOrder - 1;
    skeletonAnim = Get<engine::SkeletonAnimator>();
}

void Hand::LateUpdate() {
    GamePlay_State* state = GamePlay_State::Instance();
    float alpha = state && state->isPauseGame ? 0.f : 1.f;
    // The fade is set on the parent's group, which covers the trail as well as the hand, and
    // leaves both active so that the hint can go on after the pause.
    if (GameObject* p = gameObject().parent())
        if (auto* g = p->Get<engine::CanvasGroup>()) g->alpha = alpha;
}

Hand* Hand::Find(engine::Scene& scene) { return scene.FindObjectOfType<Hand>(true); }

HandLine* Hand::line() const {
    GameObject* p = gameObject().parent();
    GameObject* o = p ? p->Find(handLine) : nullptr;
    return o ? o->Get<HandLine>() : nullptr;
}

bool Hand::showing() const { return gameObject().activeInHierarchy(); }

Vec3 Hand::position() const { return at_; }

void Hand::MoveTo(Vec3 p) {
    // Kept in hint points, while the anchored position is in canvas units; the slide and the trail
    // both work from this value.
    at_ = p;
    engine::RectTransform::Of(gameObject()).anchoredPosition = HintSpace::ToCanvas(p);
}

void Hand::Pose(bool mirror, bool up) {
    mirrored = mirror;
    reachingUp = up;
    const std::string* shown = up ? (mirror ? &bodyUpMirror : &bodyUp) : (mirror ? &bodyMirror : &body);
    for (const std::string* b : {&body, &bodyMirror, &bodyUp, &bodyUpMirror})
        if (GameObject* o = gameObject().Find(*b)) o->SetActive(b == shown);
}

void Hand::Begin(int order) {
    // Neither hint routine ends by itself, so an old one left running would fight the new one over
    // the hand's position.
    StopAllRoutines();
    gameObject().SetActive(true);
    sortingOrder = order;
    if (sortingGroup) sortingGroup->sortOrder = baseSortOrder + order;
    activeCameraMove = Camera_Movement::Active();
    Camera_Movement::SetActive(false);
}

void Hand::Hint(Vec3 position, int order) {
    StopAllRoutines();
    posHint = position;
    dragging_ = false;
    Begin(order);
    StartRoutine(IEHint(position));
}

void Hand::Hint(Vec2 position1, Vec2 position2, int order) {
    dragging_ = true;
    // These ends stay set after Off, so they describe a current hint only while dragging() is
    // true.
    dragFrom_ = position1, dragTo_ = position2;
    Begin(order);
    StartRoutine(IEHint(position1, position2));
}

void Hand::Off() {
    gameObject().SetActive(false);
    dragging_ = false;
    Camera_Movement::SetActive(activeCameraMove);
    // The trail is found from the hand's parent, not below the hand, so hiding the hand does not
    // hide it.
    if (HandLine* l = line()) l->gameObject().SetActive(false);
}

engine::Routine Hand::HandUp() { return IEHandAnimation(stateUp); }
engine::Routine Hand::HandDown() { return IEHandAnimation(stateDown); }

engine::Routine Hand::IEHandAnimation(std::string animationName) {
    // Without a skeleton the hand holds still for the press's usual length.
    float length = 0.3f;
    if (skeletonAnim && skeletonAnim->Play(animationName, true))
        for (const std::string& c : skeletonAnim->clips)
            if (const auto* clip = engine::Content::Get().Data<engine::SkeletonClip>(c); clip && clip->ShortName() == animationName)
                length = clip->Length();
    co_await engine::RealSeconds(length);
}

engine::Routine Hand::IEHint(Vec3 position) {
    if (HandLine* l = line()) l->gameObject().SetActive(false);
    if (skeletonAnim) skeletonAnim->Play("click", true);
    while (true) {
        // With the default limits a target at (5, 1) gets the mirrored hand reaching down, and one
        // at (0, 3) the plain hand reaching up.
        Pose(position.x > mirrorX, position.y > reachUpY);
        MoveTo(position);
        co_await HandUp();
        co_await HandDown();
        co_await engine::RealSeconds(0.2);
    }
}

engine::Routine Hand::IEHint(Vec2 position1, Vec2 position2) {
    while (true) {
        // A drag is never mirrored, and its start alone decides the pose, which then holds for the
        // whole slide.
        Pose(false, position1.y > reachUpY);
        MoveTo({position1.x, position1.y, 0});
        if (HandLine* l = line()) {
            l->gameObject().SetActive(true);
            // The start is captured by value, but the far end reads the hand's position at each
            // layout, so the trail grows as the hand slides.
            l->Connect([position1] { return position1; }, [this] { return Vec2{at_.x, at_.y}; });
        }
        if (skeletonAnim) skeletonAnim->Play("slide", true);
        co_await HandDown();
        Vec3 end{position2.x, position2.y, 0};
        while (true) {
            Vec3 d = end - at_;
            float dist2 = d.x * d.x + d.y * d.y;
            if (dist2 < 1e-10f) break;
            // Seven hint units a second, so a drag of 3.5 units takes about half a second at any
            // frame rate.
            float step = 7.f * engine::Time::unscaledDeltaTime;
            float dist = std::sqrt(dist2);
            // The last step lands exactly on the end; without that clamp the hand could overshoot
            // back and forth and never meet the test that leaves the loop.
            MoveTo(dist <= step ? end : at_ + d * (step / dist));
            co_await engine::NextFrame();
            co_await engine::Until([] {
                GamePlay_State* s = GamePlay_State::Instance();
                // With no battle state there is nothing to wait for, so the slide goes on.
                return !s || !s->isPauseGame;
            });
        }
        co_await HandUp();
        co_await engine::RealSeconds(0.2);
    }
}

}  // namespace redoubt
