/*
 * A knocked-down enemy takes a bomb from the pool and starts the bomb's own timing routine on it.
 * That routine takes the burst from the pool, and the burst makes one physics query and shields
 * what it finds. The burst reads its own duration field, while the routine is given its time by
 * the enemy, so the two have to be changed together.
 */
#include "enemies/ShieldBomb.h"

#include "battle/Hits.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Routine.h"

namespace redoubt {

REGISTER_COMPONENT(TKT21_Shield)
REGISTER_COMPONENT(BombShield)
REGISTER_COMPONENT(ShieldPulse)

using engine::GameObject;
using engine::Vec3;

void TKT21_Shield::Awake() { base_Healthy = Get<Base_Healthy>(); }

void TKT21_Shield::Start() {
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { OnKnockDown(); };
}

void TKT21_Shield::OnKnockDown() {
    Vec3 at = transform().position();
    GameObject* o = PoolingManager::GetObjectPooled(shieldSource, Vec3{at.x, at.y, at.z - 3});
    if (!o) return;
    // The routine is started on the bomb, not on the fallen enemy, so its timing belongs to the
    // object it animates.
    if (auto* bomb = o->Get<BombShield>()) bomb->StartRoutine(bomb->IEAction(timeShield));
    PlaySound("shield_up");
}

void BombShield::Awake() { anim = Get<engine::Animator>(); }

engine::Routine BombShield::IEAction(float time) {
    if (GameObject* s = gameObject().Find(shield)) {
        float angle = engine::Services::random ? engine::Services::random->Range(0.f, 360.f) : 0.f;
        s->transform.SetRotation(angle);
    }
    if (anim) anim->Play("idle", true);
    co_await engine::Seconds(3.5f);
    Vec3 p = transform().position();
    PoolingManager::GetObjectPooled(explosive, p);
    PlaySound("enemies_explosive_1");
    // With the enemy's 8 s this waits 9.5 s, so the fade starts 13 s after the bomb appears.
    co_await engine::Seconds(time + 1.5f);
    if (anim) anim->Play("disapear", true);
}

void ShieldPulse::Update() {
    if (!pending_) return;
    // Cleared before the query, so each switch-on gives a single burst.
    pending_ = false;
    shielded = 0;
    uint32_t mask = LayerMaskOf(layerTarget);
    for (engine::Collider* c : engine::Physics::OverlapCircle(scene(), transform().position2(), range, mask)) {
        GameObject& o = c->gameObject();
        if (!IsVisibleUnit(o)) continue;
        auto* h = o.Get<IHealthy>();
        auto* s = o.Get<IShield>();
        if (!h || !s || !h->IsLife()) continue;
        s->BuffShield(time);
        ++shielded;
    }
}

}  // namespace redoubt
