/*
 * Damage to a gun is filtered here and its knock-down turned into removal, while a shared base
 * counts overlapping timed states. Add and End form a pair: the first stack fetches the pooled
 * effect and calls OnFirst, the last one switches it off and calls OnLast. Subclasses put their
 * own reaction into those two hooks.
 */
#include "units/GunStates.h"

#include "battle/Affect.h"
#include "battle/Pool.h"
#include "engine/scene/Scene.h"
#include "units/Gun.h"
#include "units/GunPowers.h"

namespace redoubt {

REGISTER_COMPONENT(Gun_Healthy)
REGISTER_COMPONENT(Gun_Destroy)
REGISTER_COMPONENT(Gun_Dizzy)
REGISTER_COMPONENT(Gun_Deactivate)

using engine::GameObject;

// ---- Gun_Healthy

void Gun_Healthy::Awake() {
    Base_Healthy::Awake();
    gun_HellFire = Get<Gun_HellFire>();
}

void Gun_Healthy::TakeDamage(engine::Component* taker, float loss) {
    if (gun_HellFire && gun_HellFire->IsHellFiring()) return;
    Base_Healthy::TakeDamage(taker, loss);
}

// ---- Gun_Destroy

void Gun_Destroy::Awake() {
    gun = Get<Gun>();
    base_Healthy = Get<Base_Healthy>();
}

void Gun_Destroy::Start() {
    if (base_Healthy)
        base_Healthy->onKnockedDown += [this] {
            if (gun && gun->pushOnLand) gun->DestroyGun();
        };
}

// ---- GunStackedState

void GunStackedState::Add(float time) {
    if (count <= 0) {
        if (!effSource.empty())
            if (GameObject* e = PoolingManager::GetObjectPooled(effSource, gameObject())) {
                e->transform.SetLocalPosition({0, 0, -1});
                effect = e->id();
            }
        on_ = true;
        OnFirst();
    }
    count += 1;
    StartRoutine([](GunStackedState* self, float t) -> engine::Routine {
        co_await engine::Seconds(t);
        self->End();
    }(this, time));
}

void GunStackedState::End() {
    count -= 1;
    if (count > 0) return;
    if (GameObject* e = engine::Scene::Get(effect)) {
        e->SetParent(nullptr, true);
        e->SetActive(false);
    }
    effect = {};
    if (on_) {
        on_ = false;
        OnLast();
    }
}

// Timers are stopped first, or they would later lower a count that is already 0. Setting count to
// 1 folds all stacks into one End: with 3 stacks running OnLast still comes once, and with none
// on_ keeps it from being called.
void GunStackedState::OnDestroyObject() {
    StopAllRoutines();
    count = 1;
    End();
}

// ---- Gun_Dizzy

void Gun_Dizzy::OnFirst() {
    OverHitFace::Force(gameObject());
    PlaySound("hack");
}

void Gun_Dizzy::OnLast() { OverHitFace::Clean(gameObject()); }

}  // namespace redoubt
