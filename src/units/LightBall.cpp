/*
 * Runs a two-stage shot out of two components on one pooled object. The straight flight ends on
 * the first enemy touched and hands its layers and damage to LightBall::Fire, which chases, then
 * starts the zapping routine through Action. While that routine runs, isFollow lets LateUpdate
 * keep the ball on its target. Units, anchor and lines are held as ids and looked up again at each
 * use, since they may vanish meanwhile. The ways out switch the object off, and OnDisable then
 * drops the lines and stops the chase.
 */
#include "units/LightBall.h"

#include "battle/Line.h"
#include "battle/Movers.h"
#include "battle/Pool.h"
#include "battle/Props.h"
#include "engine/core/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Curves.h"
#include "foundation/Pooling.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(LightBall)
REGISTER_COMPONENT(LightBall_Straight)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// An object without IHealthy counts as living for as long as it is active.
bool Lives(engine::ObjectId id) {
    GameObject* g = engine::Scene::Get(id);
    // A unit gone back to its pool has died as far as a shot knows.
    if (!g || !g->activeInHierarchy()) return false;
    auto* h = g->Get<IHealthy>();
    return !h || h->IsLife();
}

}  // namespace

// The layer alone decides the answer: an object on a barrier layer stops the shot even when it has
// no Barrier to chip.
bool HitBarrier(engine::Collider& other, const std::vector<std::string>& layers) {
    if (!engine::Layers::InMask(other.gameObject().layer, LayerMaskOf(layers))) return false;
    if (auto* b = other.gameObject().Get<Barrier>()) b->TakeDamage();
    return true;
}

// ---- LightBall

void LightBall::Awake() {
    targetMovement = Get<TargetMovement>();
    if (!targetMovement) targetMovement = gameObject().Add<TargetMovement>();
}

bool LightBall::TargetLives() const { return Lives(target_); }

// The object is reused, so the zapping routine, lines and follow flag of its last use are cleared
// before anything new starts.
void LightBall::Fire(GameObject* target) {
    StopRoutine(action_);
    ClearLines();
    isFollow = false;
    zapsLastTick_ = 0;
    if (!target) {
        gameObject().SetActive(false);
        return;
    }
    target_ = target->id();
    // Two ids are kept because life is asked of the unit, while the position comes from its
    // anchor, which may be another object.
    GameObject& follow = *Body::Anchor(*target).owner();
    targetTrans_ = follow.id();
    // Both are captured by value, so a later change of timeOut does not affect a chase under way.
    // Started at 10 s with a limit of 2, the condition fails at 12 s.
    double t0 = engine::Time::time;
    float limit = timeOut;
    targetMovement->SetTarget(
        follow, [this, t0, limit] { return TargetLives() && engine::Time::time - t0 < limit; },
        [this] { gameObject().SetActive(false); }, [this] { Action(); });
}

void LightBall::Action() { action_ = StartRoutine(IEAction()); }

engine::Routine LightBall::IEAction() {
    if (!engine::Scene::Get(targetTrans_)) co_return;
    isFollow = true;
    // Puts the ball on its target at once, so that the first circle is not centred on the spot
    // where the chase ended.
    LateUpdate();
    float remaining = timeAction;
    const float tick = 0.2f;
    while (remaining > 0) {
        Vec3 p = transform().position();
        std::vector<engine::Collider*> found = CircleHit(scene(), Vec2{p.x, p.y}, range, layerTarget);
        // With 6 colliders found and a spread of 4, the first 4 in the query's order are zapped,
        // not the nearest 4.
        int n = std::min(int(found.size()), spread);
        zapsLastTick_ = n;
        for (int i = 0; i < n; ++i) {
            GameObject& o = found[size_t(i)]->gameObject();
            // Damage is per second, so 50 gives 10 a tick. A collider without IDamageable still
            // uses up a place and gets a line.
            if (auto* d = o.Get<IDamageable>()) d->TakeDamage(this, damage * tick);
            GameObject* line = lineSource.empty() ? nullptr
                                                  : PoolingManager::GetObjectPooled(lineSource, Vec3{p.x, p.y, p.z - 1});
            if (!line) continue;
            lines_.push_back(line->id());
            if (auto* l = line->Get<Line>()) {
                engine::ObjectId me = gameObject().id(), unit = o.id();
                engine::ObjectId target = target_;
                l->Connect(
                    [me] {
                        GameObject* b = engine::Scene::Get(me);
                        return b ? b->transform.position() : Vec3{0, 0, 0};
                    },
                    [unit] {
                        GameObject* u = engine::Scene::Get(unit);
                        return u ? Body::Anchor(*u).position() : Vec3{0, 0, 0};
                    },
                    [target, unit] { return Lives(target) && Lives(unit); }, nullptr);
            }
        }
        // The lines stay up for the whole tick and go just before the next circle is taken.
        co_await engine::Seconds(tick);
        ClearLines();
        remaining -= tick;  // in single precision: 5 s makes 26 ticks
    }
    gameObject().SetActive(false);
}

// A dead target ends the ball even between ticks; if only the anchor is gone, the ball stays where
// it was.
void LightBall::LateUpdate() {
    if (!isFollow) return;
    if (!TargetLives()) {
        gameObject().SetActive(false);
        return;
    }
    if (GameObject* f = engine::Scene::Get(targetTrans_)) transform().SetPosition(f->transform.position() + offset);
}

void LightBall::ClearLines() {
    for (engine::ObjectId id : lines_)
        if (GameObject* l = engine::Scene::Get(id)) l->SetActive(false);
    lines_.clear();
}

void LightBall::OnDisable() {
    ClearLines();
    isFollow = false;
    if (targetMovement) targetMovement->isMove = false;
}

void LightBall::OnTriggerStay(engine::Collider& other) {
    if (!gameObject().activeInHierarchy()) return;
    if (HitBarrier(other, layerBarrier)) gameObject().SetActive(false);
}

// ---- LightBall_Straight

void LightBall_Straight::Awake() {
    pointMovement = Get<PointMovement>();
    if (!pointMovement) pointMovement = gameObject().Add<PointMovement>();
    lightBall = Get<LightBall>();
}

void LightBall_Straight::Fire(Vec3 position) {
    flying_ = true;
    FacePoint(transform(), position);
    pointMovement->SetDestination(Vec3{position.x, position.y, transform().position().z}, [this] {
        flying_ = false;
        gameObject().SetActive(false);
    });
}

// The flag lets only the first enemy count; later contacts of the same flight are ignored.
void LightBall_Straight::OnTriggerEnter(engine::Collider& other) {
    if (!flying_ || !gameObject().activeInHierarchy()) return;
    if (!engine::Layers::InMask(other.gameObject().layer, LayerMaskOf(layerTarget))) return;
    flying_ = false;
    // Stopped before the chase begins, since arriving at the old destination would switch the ball
    // off.
    pointMovement->Stop();
    if (!lightBall) return;
    lightBall->layerTarget = layerTarget;
    lightBall->damage = damage;
    lightBall->Fire(&other.gameObject());
}

// LightBall answers the same contact; whichever comes first switches the object off, and the
// other's active test then keeps the barrier from being chipped twice.
void LightBall_Straight::OnTriggerStay(engine::Collider& other) {
    if (!gameObject().activeInHierarchy()) return;
    if (HitBarrier(other, layerBarrier)) gameObject().SetActive(false);
}

}  // namespace redoubt
