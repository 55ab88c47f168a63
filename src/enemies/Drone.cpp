/*
 * Drives the drone with a routine that polls the motor and the gun, while the gun can cut a flight
 * short through Stop. Each pass of IEAction waits for the gun to have no target, picks a point,
 * waits out the flight and rests; once timeLeave has run out it hands over to IELeave for good.
 * Flights go through BezierMovement, which calls OnNext back so the body can turn. Init has to run
 * at every spawn, since it restarts both routines.
 */
#include "enemies/Drone.h"

#include <cmath>

#include "battle/FindTarget.h"
#include "battle/GamePlay.h"
#include "battle/Movers.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(Invester_Action)
REGISTER_COMPONENT(Invester_Motor)
REGISTER_COMPONENT(Invester_Attack)
REGISTER_COMPONENT(ConstraintRotation)
REGISTER_COMPONENT(Invester_RoadMotor)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---- Invester_Action

void Invester_Action::Awake() {
    invester_Attack = Get<Invester_Attack>();
    invester_Motor = Get<Invester_Motor>();
}

Vec3 Invester_Action::RandomDestination() {
    engine::Random* r = engine::Services::random;
    return Vec3{r ? r->Range(-9.f, 9.f) : 0.f, r ? r->Range(-7.f, 7.f) : 0.f, -6};
}

void Invester_Action::Init() {
    // A routine left from the last life could turn activate on before the new 5 seconds are over.
    StopAllRoutines();
    leaving_ = false;
    StartRoutine(IEActivate());
    StartRoutine(IEAction());
}

const Vec3* Invester_Action::LaneEnd() const {
    auto* motor = Get<Enemy_Motor>();
    const std::vector<Vec3>* points = motor ? motor->GetPoints() : nullptr;
    return points && !points->empty() ? &points->back() : nullptr;
}

engine::Routine Invester_Action::IEActivate() {
    activate = false;
    co_await engine::Seconds(5);
    activate = true;
}

engine::Routine Invester_Action::IEAction() {
    co_await engine::EndOfFrame();
    const double since = engine::Time::time;
    while (true) {
        co_await engine::Until([this] { return !invester_Attack || !invester_Attack->HasTarget(); });
        // Tested between flights, with nothing to shoot. With timeLeave 30, a flight that ends at
        // 31 s is followed by its rest, so the drone turns for the lane's end at 33 s at the
        // earliest.
        if (timeLeave > 0 && engine::Time::time - since >= timeLeave && LaneEnd()) {
            co_await IELeave();
            co_return;
        }
        if (invester_Motor) invester_Motor->SetDestination(RandomDestination());
        co_await engine::Until([this] { return !invester_Motor || !invester_Motor->IsMoving(); });
        co_await engine::Seconds(2);
    }
}

engine::Routine Invester_Action::IELeave() {
    leaving_ = true;
    // A target met on the way halts the flight as ever; the drone sets off again once it is gone.
    while (true) {
        // Fetched anew on each pass, because the pointer leads into the motor's own list, which
        // may change during the waits.
        const Vec3* end = LaneEnd();
        if (!end || !invester_Motor) co_return;
        // Depth is left out, as flights keep the drone's z and could never close a gap in it.
        if (glm::length(Vec2{end->x, end->y} - transform().position2()) < 0.1f) break;
        invester_Motor->SetDestination(*end);
        co_await engine::Until([this] { return !invester_Motor->IsMoving(); });
        co_await engine::Until([this] { return !invester_Attack || !invester_Attack->HasTarget(); });
    }
    auto* health = Get<Base_Healthy>();
    // A drone already dead when it arrives costs no life here and is not taken off the enemy count
    // a second time.
    if (!health || !health->IsLife()) co_return;
    GamePlay_Data::SetHealthy(GamePlay_Data::Healthy() - 1);
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
    health->SetCurrentHp(0);
    if (auto* init = Get<ObjectInit>()) init->DestroyObject();
    else gameObject().SetActive(false);
}

// ---- Invester_Motor

void Invester_Motor::Awake() { bezierMovement = Get<BezierMovement>(); }

engine::Transform& Invester_Motor::Body() const {
    if (!body.empty())
        if (GameObject* o = gameObject().Find(body)) return o->transform;
    return transform();
}

bool Invester_Motor::IsMoving() const { return bezierMovement && bezierMovement->IsMoving; }

void Invester_Motor::SetDestination(Vec3 position) {
    if (!bezierMovement) return;
    Vec3 from = transform().position();
    // At rotation 0 the middle point is 5 units up; at 90 degrees it is 5 units to the left.
    // Starting along the present heading lets the drone curve round toward its goal.
    float a = Body().rotation() * engine::kDeg2Rad;
    // The body's picture points up at rotation zero, so its up direction is where it flies.
    Vec3 ahead = from + Vec3{-std::sin(a) * 5, std::cos(a) * 5, 0};
    // The destination's own depth is dropped, so the -6 from RandomDestination does not reach the
    // flight.
    position.z = from.z;
    ahead.z = from.z;
    bezierMovement->SetPoints({from, ahead, position}, [this](Vec3 p) { OnNext(p); }, nullptr);
}

void Invester_Motor::OnNext(Vec3 pos) {
    Vec2 d = Vec2{pos.x, pos.y} - transform().position2();
    // Normalising a step of almost no length would give no usable direction, so the body keeps its
    // rotation.
    if (glm::dot(d, d) < 1e-10f) return;
    engine::Transform& b = Body();
    // A frame of 0.02 s gives a blend factor of 0.2; the cap at 1 matters for frames longer than
    // 0.1 s.
    b.SetRotation(BlendRotation(b.rotation(), UpToDirection(glm::normalize(d)), std::min(1.f, 10 * engine::Time::deltaTime)));
}

void Invester_Motor::Stop() {
    if (bezierMovement) bezierMovement->Stop();
}

// ---- Invester_Attack

void Invester_Attack::Awake() {
    Drone_Attack::Awake();
    invester_Motor = Get<Invester_Motor>();
}

bool Invester_Attack::HasTarget() const {
    GameObject* t = target();
    return t && base_FindTarget && base_FindTarget->TargetAcceptInRange(*t);
}

void Invester_Attack::Discovered(GameObject& t) {
    Drone_Attack::Discovered(t);
    if (invester_Motor) invester_Motor->Stop();
}

void Invester_Attack::Attack(GameObject& t) {
    GameObject* muzzle = posAttack.empty() ? nullptr : gameObject().Find(posAttack);
    Vec3 from = muzzle ? muzzle->transform.position() : transform().position();
    GameObject* o = PoolingManager::GetObjectPooled(bulletSource, from);
    if (!o) return;
    auto* bullet = o->Get<Bullet>();
    if (!bullet) {
        // A pooled object that is no Bullet is switched off again, or it would stay on the field.
        o->SetActive(false);
        return;
    }
    bullet->damage = damage();
    bullet->Fire(&t, Body::Anchor(t).position(), nullptr);
    PlaySound("strong_shoots");
}

// ---- ConstraintRotation

void ConstraintRotation::Update() {
    GameObject* p = gameObject().parent();
    GameObject* t = p && !target.empty() ? p->Find(target) : nullptr;
    if (!t) return;
    transform().SetRotation(BlendRotation(transform().rotation(), t->transform.rotation(),
                                          std::min(1.f, speed * engine::Time::deltaTime)));
}

}  // namespace redoubt
