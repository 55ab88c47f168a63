/*
 * Works out a unit's speed from its health and effects, and runs the targeting and firing of an
 * attacker. In Drone_Attack two activities share the target and `lookingTarget`: Update turns the
 * body towards the target and records whether it faces it, while the IEAttack routine picks
 * targets and waits for that flag before calling Discovered. Init starts the routine.
 */
#include "battle/Motor.h"

#include <algorithm>
#include <cmath>

#include "battle/Affect.h"
#include "battle/FindTarget.h"
#include "battle/Health.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(Base_Motor)

using engine::GameObject;
using engine::Vec2;

// ---- Base_Motor

void Base_Motor::Awake() {
    base_Healthy = Get<Base_Healthy>();
    base_Affect = Get<Base_Affect>();
    base_Data = Get<Base_Data>();
}

void Base_Motor::Start() {
    if (base_Data && base_Data->currentData) speedRoot = base_Data->currentData->speedMovement;
}

float Base_Motor::speedCurrent() const {
    // Effects multiply: a root speed of 2 becomes 0.6 when slowed, and freeze, stun or spent
    // health bring it to 0 whatever else applies.
    float s = speedRoot;
    if (base_Healthy && !(base_Healthy->hp > 0)) s = 0;
    if (base_Affect) {
        if (base_Affect->IsSlow()) s *= 0.3f;
        if (base_Affect->IsFreeze() || base_Affect->IsStun()) s = 0;
    }
    return s;
}

// ---- rotations

float UpToDirection(Vec2 d) { return engine::AngleOf(d) - 90; }

// Blends the half angles as points on a circle, so it can cross the 0/360 seam: 350 to 10 at t =
// 0.5 gives a full turn, the same heading as 0, not 180. The result is not wrapped into one turn.
float BlendRotation(float from, float to, float t) {
    t = std::clamp(t, 0.f, 1.f);
    float a = from * engine::kDeg2Rad / 2, b = to * engine::kDeg2Rad / 2;
    float ac = std::cos(a), as = std::sin(a), bc = std::cos(b), bs = std::sin(b);
    if (ac * bc + as * bs < 0) bc = -bc, bs = -bs;  // the shorter way round
    float c = ac + (bc - ac) * t, s = as + (bs - as) * t;
    return 2 * std::atan2(s, c) * engine::kRad2Deg;
}

// ---- Drone_Attack

void Drone_Attack::Awake() {
    base_Healthy = Get<Base_Healthy>();
    base_Data = Get<Base_Data>();
    base_FindTarget = Get<Base_FindTarget>();
}

GameObject* Drone_Attack::target() const {
    GameObject* t = engine::Scene::Get(target_);
    return t && !t->destroyed() ? t : nullptr;
}

void Drone_Attack::SetTarget(GameObject* t) {
    target_ = t ? t->id() : engine::ObjectId{};
    targetTrans_ = t ? Body::Anchor(*t).owner()->id() : engine::ObjectId{};
}

bool Drone_Attack::TargetLives() const {
    GameObject* t = target();
    if (!t || !t->activeInHierarchy()) return false;
    auto* h = t->Get<IHealthy>();
    // A target without IHealthy counts as alive for as long as it is active.
    return !h || h->IsLife();
}

float Drone_Attack::damage() const {
    const AttackData* a = base_Data ? base_Data->attackData() : nullptr;
    return a ? a->damage : 0.f;
}

float Drone_Attack::timeAttack() const {
    const AttackData* a = base_Data ? base_Data->attackData() : nullptr;
    return a ? a->timeAttack : 1.f;
}

bool Drone_Attack::canAttack() const {
    return gameObject().activeInHierarchy() && base_Healthy && base_Healthy->hp > 0;
}

engine::Transform& Drone_Attack::BodyTransform() const {
    if (!body.empty())
        if (GameObject* b = gameObject().Find(body)) return b->transform;
    return transform();
}

void Drone_Attack::Init() {
    // Stopping first keeps a second Init from leaving two attack loops running side by side.
    StopAllRoutines();
    StartRoutine(IEAttack());
}

void Drone_Attack::ResetTarget() {
    if (base_FindTarget) SetTarget(base_FindTarget->FindTarget());
    OnIdle();
}

engine::Routine Drone_Attack::IEAttack() {
    while (true) {
        if (!canAttack()) {
            OnIdle();
            co_await engine::Until([this] { return canAttack(); });
        }
        Base_FindTarget* finder = base_FindTarget;
        GameObject* t = target();
        if (t && finder && finder->AcceptTarget(*t) && finder->TargetInRange(*t)) {
            // The TargetManager's choice replaces a target already in range, provided this unit
            // accepts it and can reach it too.
            if (GameObject* focus = TargetManager::target())
                if (finder->AcceptTarget(*focus) && finder->TargetInRange(*focus)) t = focus;
            SetTarget(t);
            co_await engine::Until([this] { return lookingTarget || !TargetLives(); });
            // The wait also ends when the target dies or disappears, so this check is what makes
            // the dereference below valid.
            if (!TargetLives()) continue;
            Discovered(*target());
            co_await engine::Seconds(timeAttack());
            continue;
        }
        GameObject* found = finder ? finder->FindTarget() : nullptr;
        SetTarget(found);
        if (!found) OnIdle();
        // A target in range is attacked from the next frame on; otherwise the search repeats every
        // half second. A non-null `found` implies a finder.
        if (found && finder->TargetInRange(*found)) co_await engine::NextFrame();
        else co_await engine::Seconds(0.5);
    }
}

void Drone_Attack::Update() {
    GameObject* aim = engine::Scene::Get(targetTrans_);
    if (!target() || !aim || !canAttack()) return;
    engine::Transform& b = BodyTransform();
    Vec2 d = aim->transform.position2() - b.position2();
    float len = glm::length(d);
    d = len <= 0.00001f ? Vec2{0, 0} : d / len;
    float want = UpToDirection(d);
    // Turns by a fraction of the remaining angle, so it slows as it closes in: speedRotate 5 at
    // 0.02 s covers a tenth. BlendRotation caps the fraction at 1, so a long frame cannot
    // overshoot.
    if (len > 0.00001f) b.SetRotation(BlendRotation(b.rotation(), want, speedRotate * engine::Time::deltaTime));
    float r = b.rotation() * engine::kDeg2Rad;
    Vec2 up{-std::sin(r), std::cos(r)};
    float lengths = glm::dot(up, up) * glm::dot(d, d);
    float angle = 0;
    // Rounding can push the cosine just past 1, where acos gives NaN and the facing test would
    // fail; hence the clamp. Standing exactly on the target leaves the angle at 0, which counts as
    // facing it.
    if (lengths >= 1e-15f) angle = std::acos(std::clamp(glm::dot(up, d) / std::sqrt(lengths), -1.f, 1.f)) * engine::kRad2Deg;
    lookingTarget = angle < 20;
}

}  // namespace redoubt
