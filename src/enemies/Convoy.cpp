/*
 * Holds a truck still through one shared flag and runs two endings that start from the health
 * component's onKnockedDown event. Physics callbacks set isCollision on the trigger child, and the
 * motor reads it whenever its speed is asked for, so no stop or start call passes between them.
 * SET1_Destroy settles money and the enemy count at once, then lets a routine space out the blasts
 * before the clean-up. The boomer just notes its fall at that event and waits for OnDestroyObject
 * to set off the delayed blast.
 */
#include "enemies/Convoy.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/GamePlay.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Routine.h"
#include "enemies/Schedule.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(SET1Collision)
REGISTER_COMPONENT(SET1_Motor)
REGISTER_COMPONENT(SET1_Destroy)
REGISTER_COMPONENT(Enemy_ExplosiveOnDie)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---- SET1Collision

void SET1Collision::Awake() {
    auto* motor = gameObject().GetInParent<SET1_Motor>();
    root_ = motor ? &motor->gameObject() : &gameObject();
    if (GameObject* a = root_->Find(anim)) animator_ = a->Get<engine::Animator>();
}

void SET1Collision::SetCollision(bool value) {
    // The flag changes even when the truck is already inactive and the animation is skipped, so a
    // truck cleaned up while held does not come back from the pool still held.
    isCollision = value;
    if (animator_ && gameObject().activeInHierarchy()) animator_->Play(value ? "waggle" : "idle");
}

bool SET1Collision::PosInFront(Vec3 pos) const {
    Vec3 own = transform().position();
    if (glm::length(pos - own) < 0.2f) return false;
    GameObject* h = root_ ? root_->Find(head) : nullptr;
    Vec2 u = Vec2{pos.x, pos.y} - Vec2{own.x, own.y};
    // Without a head object this vector is zero, the product below is zero too, and every point at
    // least 0.2 away counts as ahead.
    Vec2 v = (h ? h->transform.position2() : Vec2{own.x, own.y}) - Vec2{own.x, own.y};
    float lengths = glm::length(u) * glm::length(v);
    if (lengths < 1e-15f) return true;
    // Rounding can push the cosine just past 1, where acos has no answer. With the head at (0, 1)
    // from the trigger, a truck at (1, 1) gives 0.707 and 45 degrees, so it is ahead; one at (1,
    // -1) gives 135 and is not.
    float c = std::clamp(glm::dot(u, v) / lengths, -1.f, 1.f);
    return std::acos(c) * 57.29578f < 90;
}

void SET1Collision::OnTriggerStay(engine::Collider& other) {
    // Stay callbacks repeat while the overlap lasts; leaving early keeps "waggle" from being
    // started again on each one.
    if (isCollision) return;
    GameObject& o = other.gameObject();
    if (&o == root_ || !o.Get<SET1_Motor>()) return;
    if (PosInFront(o.transform.position())) SetCollision(true);
}

void SET1Collision::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().Get<SET1_Motor>()) SetCollision(false);
}

// ---- SET1_Motor

void SET1_Motor::Awake() {
    Enemy_Motor::Awake();
    sET1Collision = gameObject().GetInChildren<SET1Collision>(true);
}

float SET1_Motor::speedCurrent() const {
    if (sET1Collision && sET1Collision->isCollision) return 0;
    return Enemy_Motor::speedCurrent();
}

// ---- SET1_Destroy

void SET1_Destroy::Awake() {
    base_Healthy = Get<Base_Healthy>();
    base_Data = Get<Base_Data>();
}

void SET1_Destroy::Start() {
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { OnKnockedDown(); };
}

void SET1_Destroy::OnKnockedDown() {
    const auto* e = dynamic_cast<const EnemyData*>(base_Data ? base_Data->currentData.get() : nullptr);
    GamePlay_Data::SetMoney(GamePlay_Data::Money() + (e ? e->price : 0));
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
    StartRoutine(IEDestroy());
}

engine::Routine SET1_Destroy::IEDestroy() {
    // Ids, not pointers, because an effect may be gone by the time the waits below are over.
    std::vector<engine::ObjectId> effects;
    for (size_t i = 0; i < posExplosives.size(); ++i) {
        GameObject* at = gameObject().Find(posExplosives[i]);
        if (!at) at = &gameObject();
        if (GameObject* fx = PoolingManager::GetObjectPooled(effSouce, *at)) {
            fx->transform.SetLocalPosition(Vec3{0, 0, -1});
            effects.push_back(fx->id());
        }
        if (!sounds.empty()) {
            int k = engine::Services::random ? engine::Services::random->Range(0, int(sounds.size())) : 0;
            PlaySound(sounds[size_t(k)]);
        }
        // The pause falls between blasts and not after the last: three points blow at 0, 0.5 and 1
        // second, and the clean-up follows at once.
        if (i + 1 < posExplosives.size()) co_await engine::Seconds(0.5f);
    }
    // Must come before the clean-up, or the effects, which hang under the truck, would leave the
    // field with it.
    for (engine::ObjectId id : effects)
        if (GameObject* fx = engine::Scene::Get(id)) fx->SetParent(gameObject().parent(), true);
    if (auto* init = Get<ObjectInit>()) init->DestroyObject();
    else PoolingObject::DestroyObject(gameObject());
}

// ---- Enemy_ExplosiveOnDie

void Enemy_ExplosiveOnDie::Awake() {
    base_Healthy = Get<Base_Healthy>();
    base_Data = Get<Base_Data>();
    // Heard before the death sequence, which may clean the boomer up within the same call.
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { fell_ = true; };
}

const std::vector<MovementType>& Enemy_ExplosiveOnDie::typeTargets() const {
    static const std::vector<MovementType> kNone;
    const AttackData* a = base_Data ? base_Data->attackData() : nullptr;
    return a ? a->typeTarget : kNone;
}

// Reads and clears fell_ in one step, so the next life from the pool starts as not fallen.
void Enemy_ExplosiveOnDie::OnDestroyObject() {
    // The road's end cleans the boomer up too, but one that got through does not blow.
    if (!std::exchange(fell_, false)) return;
    Vec3 at = transform().position();
    if (!explosiveSource.empty()) PoolingManager::GetObjectPooled(explosiveSource, Vec3{at.x, at.y, at.z - 1});
    engine::Ref<Enemy_ExplosiveOnDie> me(this);
    // The blast is where the boomer fell, even if the pool has sent it out again meanwhile.
    engine::Vec2 where{at.x, at.y};
    RunLater(0.75f, [me, where] {
        if (Enemy_ExplosiveOnDie* e = me.Get()) e->Explosive(where);
    });
}

int Enemy_ExplosiveOnDie::Explosive(Vec2 at) {
    if (!burstSource.empty()) {
        PoolingManager::GetObjectPooled(burstSource, Vec3{at.x, at.y, transform().position().z - 1});
        PlaySound("boomer_explode");
    }
    // While this flag is set posCheck() answers blastAt_, which centres the search on the place of
    // the fall. It is cleared straight after, so other searches start from the boomer's own
    // position again.
    blasting_ = true;
    blastAt_ = at;
    std::vector<GameObject*> found = FindTargets();
    blasting_ = false;
    int hurt = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        // A unit with two colliders in the circle is listed twice but takes the blast once.
        if (std::find(found.begin(), found.begin() + long(i), found[i]) != found.begin() + long(i)) continue;
        if (auto* d = found[i]->Get<IDamageable>()) {
            d->TakeDamage(this, damage);
            ++hurt;
        }
    }
    return hurt;
}

}  // namespace redoubt
