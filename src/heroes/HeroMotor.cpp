/*
 * Walks a hero along a curve and animates its body to match. SetDestination turns a goal into
 * three curve points, SetPoints samples them and starts IEMove, and that routine moves the
 * transform frame by frame, turning the body through OnNext. IsMoving is the state the rest hangs
 * on: IEMove sets and clears it, canRotate reads it, and HeroAnimate polls it to switch the legs
 * between walking and standing.
 */
#include "heroes/HeroMotor.h"

#include <algorithm>
#include <cmath>

#include "battle/Health.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/anim/Animator.h"
#include "foundation/Curves.h"
#include "heroes/HeroAttack.h"

namespace redoubt {

REGISTER_COMPONENT(Hero_Motor)
REGISTER_COMPONENT(HeroAnimate)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

void Hero_Motor::Awake() {
    Base_Motor::Awake();
    hero_Attack = Get<Hero_Attack>();
}

// Falls back to the hero's own transform when the head is unnamed or not found, so the result is
// never null. SetDestination compares against that fallback to avoid shifting the whole hero.
engine::Transform* Hero_Motor::headTransform() const {
    GameObject* h = head.empty() ? nullptr : gameObject().Find(head);
    return h ? &h->transform : &transform();
}

bool Hero_Motor::CanMove() { return base_Healthy && base_Healthy->IsLife(); }

// A walking hero turns along its way; a standing one turns here only while it has no target.
bool Hero_Motor::canRotate() const { return IsMoving || !hero_Attack || !hero_Attack->target(); }

void Hero_Motor::SetDestination(Vec3 goal, std::function<void(bool)> callBack) {
    if (!CanMove()) {
        if (callBack) callBack(false);
        return;
    }
    if (!voices.empty()) {
        engine::Random fallback;
        engine::Random& r = engine::Services::random ? *engine::Services::random : fallback;
        PlaySound(voices[size_t(r.Range(0, int(voices.size())))]);
    }
    Vec3 p = transform().position();
    Vec3 g{goal.x, goal.y, p.z};
    // The head's height follows the length of the walk within 1 to 5: a goal 3 away raises it to
    // 3, one 0.4 away to 1, one 12 away to 5. Its world position then becomes the curve's middle
    // point.
    float h = std::clamp(glm::length(g - p), 1.f, 5.f);
    engine::Transform* headT = headTransform();
    if (headT != &transform()) headT->SetLocalPosition(Vec3{0, h, headT->localPosition().z});
    Vec3 up = headT->position();
    SetPoints({p, Vec3{up.x, up.y, p.z}, g}, [this](Vec3 q) { OnNext(q); },
              [this, callBack] {
                  // The target is dropped before the caller hears of the arrival, so whatever the
                  // callback does starts without the old one.
                  if (hero_Attack) hero_Attack->ResetTarget();
                  if (callBack) callBack(true);
              });
}

void Hero_Motor::SetPoints(const std::vector<Vec3>& points, std::function<void(Vec3)> onNext,
                           std::function<void()> callBack) {
    std::vector<Vec3> samples = Bezier::GetBezier(points, 0.01f);
    // Two walks at once would both write the position. A walk stopped here before its arrival
    // never calls its callBack.
    StopAllRoutines();
    StartRoutine(IEMove(std::move(samples), std::move(onNext), std::move(callBack)));
}

void Hero_Motor::OnNext(Vec3 pos) {
    Vec3 p = transform().position();
    Vec2 d{pos.x - p.x, pos.y - p.y};
    // A step shorter than about 0.00001 has no usable direction, so the body keeps its facing.
    if (glm::dot(d, d) < 1e-10f || !canRotate()) return;
    GameObject* b = body.empty() ? nullptr : gameObject().Find(body);
    engine::Transform& t = b ? b->transform : transform();
    t.SetRotation(Quaternion2D::FromToRotation(Vec2{0, 1}, d));
}

float Hero_Motor::GetMaxDistance(const std::vector<Vec3>& points) {
    float sum = 0;
    for (size_t i = 1; i < points.size(); ++i) sum += glm::length(points[i] - points[i - 1]);
    return sum;
}

// Goes segment by segment until the distance falls inside one, then interpolates. With points at x
// = 0, 2 and 5 and distance 3, the first segment leaves 1 to go, a third of the second, which
// gives x = 3. No points give the origin, and a distance past the end gives the last point.
Vec3 Hero_Motor::GetPositionAtDistance(const std::vector<Vec3>& points, float distance, Walked* walked) {
    if (points.empty()) return {0, 0, 0};
    float before = 0;
    size_t i = 1;
    // Every segment that a shorter walk passed whole, a longer one passes too.
    if (walked && distance >= walked->distance) i = walked->segment, before = walked->before;
    for (; i < points.size(); ++i) {
        float len = glm::length(points[i] - points[i - 1]);
        if (before + len >= distance) {
            if (walked) *walked = {i, before, distance};
            float along = std::min(distance - before, len);
            // Repeated points make a segment of length zero, which must not reach the division
            // below.
            if (len <= 0) return points[i];
            return points[i - 1] + (points[i] - points[i - 1]) * (along / len);
        }
        before += len;
    }
    if (walked) *walked = {i, before, distance};
    return points.back();
}

engine::Routine Hero_Motor::IEMove(std::vector<Vec3> samples, std::function<void(Vec3)> onNext,
                                   std::function<void()> callBack) {
    if (samples.empty()) co_return;
    float d = 0;
    Vec3 end = samples.back();
    float L = GetMaxDistance(samples);
    Walked walked;
    IsMoving = true;
    while (true) {
        Vec3 at = transform().position();
        Vec3 e = at - end;
        if (glm::dot(e, e) < 1e-10f) co_return;
        Vec3 q = GetPositionAtDistance(samples, d, &walked);
        // This has to come before SetPosition: OnNext takes the direction from the present
        // position to q, which would be zero after the move.
        if (onNext) onNext(q);
        transform().SetPosition(q);
        float third = L / 3;
        // The pace starts at 1, peaks at 2 a third of the way and falls to 0 at the end. For L = 9
        // it is 1 at d = 0, 2 at 3, 1 at 6 and 0 at 9.
        float factor = third > 0 ? 2 - std::abs(third - d) / third : 1;
        d += factor * engine::Time::deltaTime * speedCurrent();
        // Arrival is reported with less than one unit left, because the pace fades out there. The
        // loop glides on to the end, and the cleared IsMoving keeps the callback from being called
        // again.
        if (IsMoving && L - d < 1) {
            IsMoving = false;
            if (callBack) callBack();
        }
        co_await engine::NextFrame();
        // At zero speed the walk waits at its place on the curve, with IsMoving unchanged, and
        // goes on when the speed returns.
        if (speedCurrent() == 0) co_await engine::Until([this] { return speedCurrent() != 0; });
    }
}

// ---- HeroAnimate

void HeroAnimate::Awake() {
    motor_ = Get<Hero_Motor>();
    if (GameObject* t = gameObject().Find(torso)) {
        rest_ = t->transform.localPosition();
        restScale_ = t->transform.localScale();
        rested_ = true;
    }
}

// Sets the time left instead of adding to it, so quick shots restart the kick and do not pile up.
void HeroAnimate::Kick() { kickLeft_ = 0.09f; }
void HeroAnimate::Cast() { castLeft_ = 0.35f; }

void HeroAnimate::Update() {
    float dt = engine::Time::deltaTime;
    bool walking = motor_ && motor_->IsMoving;
    // Play is called only when the state changes, so the clip is not started again every frame.
    if (walking != walking_) {
        walking_ = walking;
        if (GameObject* l = gameObject().Find(legs))
            if (auto* a = l->Get<engine::Animator>()) a->Play(walking ? "walk" : "idle");
    }
    if (!rested_) return;
    GameObject* t = gameObject().Find(torso);
    if (!t) return;
    kickLeft_ = std::max(0.f, kickLeft_ - dt);
    castLeft_ = std::max(0.f, castLeft_ - dt);
    // The torso is drawn facing +x inside the body, so a kick moves it along its own -x.
    float k = kickLeft_ > 0 ? kick * (kickLeft_ / 0.09f) : 0;
    float r = t->transform.localRotation() * engine::kDeg2Rad;
    // The offset is taken from the stored rest place each frame, so kicks cannot make the torso
    // drift. With kick 0.06 and 0.045 s left it sits 0.03 back.
    t->transform.SetLocalPosition(rest_ - Vec3{std::cos(r) * k, std::sin(r) * k, 0});
    // Half a sine wave over 0.35 s: the scale climbs from 1 to 1.18 at the middle and returns to
    // 1.
    float swell = castLeft_ > 0 ? 1 + 0.18f * std::sin(castLeft_ / 0.35f * 3.14159f) : 1;
    t->transform.SetLocalScale(restScale_ * swell);
}

}  // namespace redoubt
