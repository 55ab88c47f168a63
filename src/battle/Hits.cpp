/*
 * Turns contact between colliders into damage, callbacks and a terrain flag, and flashes the
 * sprite of a unit that was hit. Contact arrives in two ways: ObjectCollision and
 * ObjectInsideTerrain react to trigger callbacks, while ObjectCollisionUpdate and CollisionCatcher
 * query overlaps on every Update and act on what newcomers_ passes on. The flash depends on
 * neither, as it listens to the health's onTakeDamage.
 */
#include "battle/Hits.h"

#include <algorithm>

#include "battle/Health.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(ObjectHit)
REGISTER_COMPONENT(ObjectCollision)
REGISTER_COMPONENT(ObjectCollisionUpdate)
REGISTER_COMPONENT(CollisionCatcher)
REGISTER_COMPONENT(ObjectInsideTerrain)

uint32_t LayerMaskOf(const std::vector<std::string>& layers) {
    uint32_t m = 0;
    for (auto& name : layers) {
        int l = engine::Layers::Physics(name);
        // A negative index means no bit, since shifting by it would be undefined. Layers 3 and 5
        // give 8 + 32 = 40; an empty list gives 0, which matches nothing.
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

// ---- ObjectHit

void ObjectHit::Awake() { healthy_ = gameObject().GetInParent<Base_Healthy>(); }

void ObjectHit::Start() {
    if (healthy_) healthy_->onTakeDamage += [this] { Blink(); };
}

void ObjectHit::SetLight(float value) {
    // The scale runs backwards: 0 is the full flash, 5 half of it, 10 and above none.
    if (auto* s = Get<engine::Sprite>()) s->flash = std::clamp(1 - value / 10, 0.f, 1.f);
}

void ObjectHit::Blink() {
    // A hit during a blink is ignored, so rapid hits neither restart nor lengthen it.
    if (isBlinking || !gameObject().activeInHierarchy()) return;
    StopAllRoutines();
    StartRoutine(IEBlink());
}

engine::Routine ObjectHit::IEBlink() {
    isBlinking = true;
    SetLight(0);
    co_await engine::Seconds(0.2);
    isBlinking = false;
    SetLight(10);
}

// ---- ObjectCollision

void ObjectCollision::Damage(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (!engine::Layers::InMask(o.layer, LayerMaskOf(layerTarget))) return;
    if (auto* d = o.Get<IDamageable>()) d->TakeDamage(this, damage);
}

void ObjectCollision::OnTriggerEnter(engine::Collider& other) {
    if (!stay) Damage(other);
}

void ObjectCollision::OnTriggerStay(engine::Collider& other) {
    if (!stay) return;
    // The counter belongs to the component, not to each collider, so every stay callback advances
    // it. Counting from 0 with timeDelay 0.5 and frames of 0.25, two callbacks add time and the
    // third deals the damage.
    if (timeDelay > t) {
        t += engine::Time::deltaTime;
    } else {
        t = 0;
        Damage(other);
    }
}

// ---- ObjectCollisionUpdate

void ObjectCollisionUpdate::Awake() { col_ = Get<engine::Collider>(); }

void ObjectCollisionUpdate::Update() {
    if (!col_) return;
    newcomers_.Update(engine::Physics::OverlapCollider(*col_, LayerMaskOf(layerTarget), true),
                      [this](engine::Collider& c) { TriggerEnter2D(c); });
}

void ObjectCollisionUpdate::TriggerEnter2D(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (!engine::Layers::InMask(o.layer, LayerMaskOf(layerTarget))) return;
    if (!collisionEffectSource.empty() && col_) {
        // Puts the effect on this collider's own shape, at the point nearest the other object, or
        // at this object's position when no such point is found.
        engine::Vec2 at = engine::Physics::ClosestPoint(*col_, other.transform().position2()).value_or(transform().position2());
        PoolingManager::GetObjectPooled(collisionEffectSource, engine::Vec3{at, 0});
    }
    if (burn) {
        // Splits the damage over the burning time: 30 with timeBurn 3 passes 10 and 3. While burn
        // is set, a target without IBurn takes nothing, because the direct hit belongs to the
        // other branch.
        if (auto* b = o.Get<IBurn>()) b->Burn(damage / timeBurn, timeBurn);
    } else if (auto* d = o.Get<IDamageable>()) {
        d->TakeDamage(this, damage);
    }
}

// ---- CollisionCatcher

void CollisionCatcher::Awake() { col_ = Get<engine::Collider>(); }

void CollisionCatcher::Update() {
    if (!col_) return;
    // Asks for all layers, so choosing among the colliders is left to the listeners.
    newcomers_.Update(engine::Physics::OverlapCollider(*col_, engine::Physics::kAllLayers, col_->isTrigger),
                      [this](engine::Collider& c) { onCollision.Invoke(&c); });
}

// ---- ObjectInsideTerrain

namespace {
bool OnTerrain(const engine::Collider& c) {
    int terrain = engine::Layers::Physics("TerrainMask");
    return terrain >= 0 && c.gameObject().layer == terrain;
}
}  // namespace

void ObjectInsideTerrain::OnTriggerStay(engine::Collider& other) {
    if (insideTerrain || !OnTerrain(other)) return;
    // Only terrain with a smaller z than this object sets the flag. It then holds until a terrain
    // collider is left; if another one still overlaps, its next stay callback can set it again.
    if (other.transform().position().z < transform().position().z) insideTerrain = true;
}

void ObjectInsideTerrain::OnTriggerExit(engine::Collider& other) {
    if (OnTerrain(other)) insideTerrain = false;
}

}  // namespace redoubt
