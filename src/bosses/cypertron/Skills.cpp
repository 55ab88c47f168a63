/*
 * Runs the robot's four attacks. For the cannon, the rockets and the arm, a routine plays the
 * animation state while the shot comes from a callback that Start registers with FireAt, so the
 * hit follows the animation and not the routine. The cannon's routine and callback meet in
 * isAction: the state's start raises it, the fire event lowers it, and the body aims while it is
 * up. The wave registers no callback; its routine turns the body first and then plays the state,
 * and CyperTronDeactivate acts on contact.
 */
#include "bosses/cypertron/Skills.h"

#include <cmath>

#include "battle/Hits.h"
#include "battle/Screen.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"
#include "foundation/ClipAnimation.h"
#include "units/GunStates.h"
#include "units/Projectiles.h"
#include "units/RocketBezier.h"

namespace redoubt {

REGISTER_COMPONENT(CyperTron_BulletAction)
REGISTER_COMPONENT(CyperTron_DeactivateAction)
REGISTER_COMPONENT(CyperTron_RocketAction)
REGISTER_COMPONENT(CyperTron_SwingArmAction)
REGISTER_COMPONENT(CyperTronDeactivate)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kPi = 3.14159265358979f;

void Shake(float seconds) {
    if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(seconds, -1);
}

/// A piercing shot from `from`, 20 units along the -y axis of `axes`, and a short shake.
template <class Layers>
void FireThrough(const engine::TemplateRef& source, Vec3 from, const engine::Transform& axes, float damage,
                 const Layers& layerOpponent) {
    // Damage and layer are written before Fire, since a pooled shot may still hold the values of
    // its last use. The shake comes even when no shot could be had.
    if (GameObject* shot = PoolingManager::GetObjectPooled(source, from))
        if (auto* b = shot->Get<BulletThrough>()) {
            b->damage = damage;
            b->layerTarget = layerOpponent;
            b->Fire(AheadOf(axes, from, 20));
        }
    Shake(0.5f);
}

/// Where a unit still on the field is aimed at: its Body's centre, or its own position.
bool AimOf(engine::ObjectId id, Vec2& out) {
    // Looked up by id on each call, so a target that dies or is switched off during the turn gives
    // false, with `out` left as it was.
    GameObject* t = engine::Scene::Get(id);
    if (!t || !t->activeInHierarchy()) return false;
    out = Body::Anchor(*t).position2();
    return true;
}
}  // namespace

// DeltaAngle makes the turn take the short way round: from 350 to 10 is 20 degrees, not 340. With
// a step of 0.4 that call moves the body to 350.4 and returns false.
bool TurnBody(engine::Transform& body, float target, float maxStep) {
    float now = body.rotation();
    if (std::fabs(engine::DeltaAngle(now, target)) <= 1) return true;
    body.SetRotation(engine::MoveTowardsAngle(now, target, maxStep));
    return std::fabs(engine::DeltaAngle(body.rotation(), target)) <= 1;
}

float FacingRotation(Vec2 from, Vec2 aim, float current) {
    Vec2 d = aim - from;
    if (glm::length(d) < 1e-6f) return current;
    // The + 90 fits a body that faces -y at rotation 0: an aim straight below gives atan2 = -90
    // and so 0, one to the right gives 0 and so 90.
    return std::atan2(d.y, d.x) * 180 / kPi + 90;
}

Vec3 AheadOf(const engine::Transform& axes, Vec3 from, float distance) {
    Vec2 right = axes.right();
    // A quarter turn clockwise: right (1, 0) gives (0, -1). Normalizing afterwards keeps
    // `distance` in world units whatever the length of right.
    Vec2 down{right.y, -right.x};  // -y of the transform in the world
    if (glm::length(down) < 1e-6f) return from;
    down = glm::normalize(down);
    return Vec3{from.x + down.x * distance, from.y + down.y * distance, from.z};
}

// ---- the cannon

void CyperTron_BulletAction::Start() {
    if (clipAnimation)
        startToken_ = clipAnimation->Start.Add([this](const std::string& a) {
            // running_ keeps the flag down when the same state plays while this skill is not
            // running.
            if (a == stateFire && running_) isAction = true;
        });
    FireAt(stateFire, eventFire, false, [this] {
        isAction = false;
        Fire();
    });
}

void CyperTron_BulletAction::OnDestroy() {
    // The listener captures `this`, so it has to go before the component does; the animation may
    // have been destroyed first.
    if (clipAnimation && !clipAnimation->destroyed()) clipAnimation->Start.Remove(startToken_);
    CyperTron_SkillAction::OnDestroy();
}

void CyperTron_BulletAction::Stop() {
    CyperTron_SkillAction::Stop();
    isAction = false;
    // The gradual turn back belongs to IEAction, so a skill that is cut short must straighten the
    // body at once.
    if (GameObject* b = gameObject().Find(bodyRotate)) b->transform.SetLocalRotation(0);
}

engine::Routine CyperTron_BulletAction::IEAction() {
    GameObject* target = FindTarget();
    targetObj = target ? target->id() : engine::ObjectId{};
    GameObject* body = gameObject().Find(bodyRotate);
    if (clipAnimation) clipAnimation->SetAnimation(stateFire, 0.2f);
    co_await engine::Seconds(1);
    // Aiming starts after the one-second wait and is skipped if the shot has already gone. When
    // the target is lost the loop still waits for the shot, with the body held still.
    while (isAction) {
        Vec2 a;
        if (body && AimOf(targetObj, a)) {
            float to = FacingRotation(body->transform.position2(), a, body->transform.rotation());
            TurnBody(body->transform, to, turnSpeed * float(engine::Time::deltaTime));
        }
        co_await engine::NextFrame();
    }
    // TurnBody works in world angles, so the way back leads to the robot's own rotation and not to
    // 0.
    if (body)
        while (!TurnBody(body->transform, transform().rotation(), turnSpeed * float(engine::Time::deltaTime)))
            co_await engine::NextFrame();
    if (clipAnimation && clipAnimation->IsAnimationCurrent(stateFire))
        co_await engine::Until([this] { return !clipAnimation->IsAnimationCurrent(stateFire); });
    running_ = false;
}

void CyperTron_BulletAction::Fire() {
    // The shot follows the muzzle's axes at this moment, not the target, so a body still turning
    // can miss.
    if (GameObject* muzzle = gameObject().Find(posAttack))
        FireThrough(bulletSource, muzzle->transform.position(), muzzle->transform, damage(), layerOpponent);
}

// ---- the switch-off wave

void CyperTron_DeactivateAction::Stop() {
    CyperTron_SkillAction::Stop();
    if (GameObject* b = gameObject().Find(bodyRotate)) b->transform.SetLocalRotation(0);
}

engine::Routine CyperTron_DeactivateAction::IEAction() {
    // Written on each run before the state plays; without data the wave object keeps its own time.
    if (GameObject* w = gameObject().Find(cyperTronDeactivate))
        if (auto* d = w->Get<CyperTronDeactivate>(); d && data()) d->timeDeactivate = data()->timeDeactivate;
    GameObject* target = FindTarget();
    const engine::ObjectId aim = target ? target->id() : engine::ObjectId{};
    GameObject* body = gameObject().Find(bodyRotate);
    // A still target 90 degrees off takes about (90 - 1) / 20 = 4.45 s at the default speed.
    // Losing the target ends the turn but not the skill: the state still plays, facing the way
    // reached so far.
    while (body) {
        Vec2 a;
        if (!AimOf(aim, a)) break;
        float to = FacingRotation(body->transform.position2(), a, body->transform.rotation());
        if (TurnBody(body->transform, to, turnSpeed * float(engine::Time::deltaTime))) break;
        co_await engine::NextFrame();
    }
    if (clipAnimation) clipAnimation->SetAnimation(stateAction, 0.2f);
    co_await engine::Seconds(1);
    if (clipAnimation && clipAnimation->IsAnimationCurrent(stateAction))
        co_await engine::Until([this] { return !clipAnimation->IsAnimationCurrent(stateAction); });
    if (body)
        while (!TurnBody(body->transform, transform().rotation(), turnSpeed * float(engine::Time::deltaTime)))
            co_await engine::NextFrame();
    running_ = false;
}

void CyperTronDeactivate::Awake() { catcher_ = Get<CollisionCatcher>(); }

void CyperTronDeactivate::Start() {
    if (catcher_) catcher_->onCollision += [this](engine::Collider* c) { OnCollision(c); };
}

void CyperTronDeactivate::OnCollision(engine::Collider* col) {
    if (!col) return;
    // Only the collider's own object is asked, not its parents.
    if (auto* d = col->gameObject().Get<IDeactivate>()) d->Deactivate(timeDeactivate);
}

// ---- the rocket salvo

void CyperTron_RocketAction::Start() { FireAt(stateFireRocket, eventFireRocket, true, [this] { Fire(); }); }

engine::Routine CyperTron_RocketAction::IEAction() { return IEPlayAndRelease(stateFireRocket); }

std::vector<SalvoRocket> PlanSalvo(const std::vector<Vec3>& racks, const std::vector<std::vector<Vec3>>& launchPoints,
                                   Vec2 target, engine::Random& random) {
    std::vector<SalvoRocket> out;
    if (racks.empty()) return out;
    for (const auto& points : launchPoints) {
        const size_t n = points.size();
        for (size_t k = 0; k < n; ++k) {
            SalvoRocket r;
            // The order of the draws (rack, scatter, delay) decides which salvo a given seed
            // yields. The index relies on an integer Range that leaves out its upper bound. The
            // rack drawn need not be the one that owns the launch point.
            r.from = racks[size_t(random.Range(0, int(racks.size())))];
            r.p0 = points[k];
            // With 4 points, k = 1 gives 90 degrees and p1 = p0 + (0, 3, 0). The angle is in world
            // axes, so the star does not turn with the robot.
            const float theta = float(k) * 360.f / float(n) * kPi / 180;
            r.p1 = r.p0 + Vec3{3 * std::cos(theta), 3 * std::sin(theta), 0};
            Vec2 aim = target;
            // True from the second rocket of the whole salvo on, not of each rack. A draw of 90
            // degrees and 1.5 units shifts the aim by (0, 1.5).
            if (!out.empty()) {
                const float phi = random.Range(0.f, 360.f) * kPi / 180;
                const float dist = random.Range(1.f, 2.f);
                aim += Vec2{dist * std::cos(phi), dist * std::sin(phi)};
            }
            r.aim = Vec3{aim, r.p0.z};
            r.delay = random.Range(0.f, 2.f);
            out.push_back(r);
        }
    }
    return out;
}

void CyperTron_RocketAction::Fire() {
    Shake(1.5f);
    GameObject* target = FindTarget();
    if (!target) return;
    std::vector<Vec3> racks;
    std::vector<std::vector<Vec3>> points;
    for (const std::string& p : posAttacks)
        if (GameObject* rack = gameObject().Find(p)) {
            // Both lists grow together, so a path that is not found leaves out the rack and its
            // launch points alike.
            racks.push_back(rack->transform.position());
            auto& list = points.emplace_back();
            for (GameObject* c : rack->children()) list.push_back(c->transform.position());
        }
    engine::Random fallback;
    engine::Random& random = engine::Services::random ? *engine::Services::random : fallback;
    // The target's position is read once and the rockets receive points, so a target that moves
    // away is not followed.
    for (const SalvoRocket& plan : PlanSalvo(racks, points, target->transform.position2(), random)) {
        GameObject* rocket = PoolingManager::GetObjectPooled(rocketSource, plan.from);
        auto* r = rocket ? rocket->Get<RocketBezier>() : nullptr;
        if (!r) continue;
        r->damage = damage();
        r->layerTarget = layerOpponent;
        r->range = 1;
        r->Fire({plan.p0, plan.p1, plan.aim}, plan.delay);
    }
}

// ---- the arm sweep

void CyperTron_SwingArmAction::Start() { FireAt(stateSwingArm, eventSwingArm, true, [this] { Fire(); }); }

engine::Routine CyperTron_SwingArmAction::IEAction() { return IEPlayAndRelease(stateSwingArm); }

void CyperTron_SwingArmAction::Fire() {
    // Starts at the arm but takes its direction from the robot's transform, so the arm's pose does
    // not bend the blow.
    if (GameObject* arm = gameObject().Find(posAttack))
        FireThrough(bulletSource, arm->transform.position(), transform(), damage(), layerOpponent);
}

}  // namespace redoubt
