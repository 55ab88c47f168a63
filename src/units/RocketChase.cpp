/*
 * ChaseRocket turns a target into settings for the ChaseMove beside it: what to aim at, an offset,
 * a condition for going on and callbacks for the outcomes. Arrival at a target leads to the
 * subclass's Hit, a lost condition to Retarget, which fires again at a new mark or at none, and a
 * timeout straight to Burst. Both Hit versions end the flight through Burst, which stops the mover
 * and parks the rocket until it is switched off. Awake must come before Fire so that the mover
 * exists.
 */
#include "units/RocketChase.h"

#include "battle/Movers.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "foundation/Extensions.h"
#include "foundation/Pooling.h"

namespace redoubt {

REGISTER_COMPONENT(RocketChase)
REGISTER_COMPONENT(RocketChaseAOE)

using engine::GameObject;
using engine::Vec3;

void ChaseRocket::FindMover() {
    chaseMove_ = Self().Get<ChaseMove>();
    if (!chaseMove_) chaseMove_ = Self().gameObject().Add<ChaseMove>();
}

void ChaseRocket::ShowBody(bool on) {
    if (bodyObj.empty()) return;
    if (GameObject* b = Self().gameObject().Find(bodyObj)) b->SetActive(on);
}

void ChaseRocket::Fire(GameObject* target) {
    engine::Transform& me = Self().transform();
    ShowBody(true);
    ChaseMove& m = *chaseMove_;
    if (target) {
        target_ = target->id();
        GameObject* aimObj = target;
        if (auto* body = target->Get<Body>())
            if (!body->center.empty())
                if (GameObject* c = target->Find(body->center)) aimObj = c;
        engine::Transform& aim = aimObj->transform;
        Vec3 p = me.position();
        // The rocket keeps its x and y but sits one unit below its aim's z: 5 gives 4.
        me.SetPosition(Vec3{p.x, p.y, aim.position().z - 1});
        // Decided once: a unit that hides after the launch is still chased.
        bool visible = IsVisibleUnit(*target);
        Vec3 offset{0, 0, 0};
        if (auto* box = target->Get<engine::BoxCollider>()) {
            engine::Random* r = engine::Services::random;
            float u = r ? r->Range(-1.f, 1.f) : 0.f, v = r ? r->Range(-1.f, 1.f) : 0.f;
            // u and v run from -1 to 1 and scale the half sizes, so a box 2 wide and 4 high with u
            // 0.5 and v -0.5 gives (0.5, -1). Without a random source the offset is zero.
            offset = Vec3{u * box->size.x / 2, v * box->size.y / 2, 0};
        }
        m.offset = offset;
        m.target = aimObj->id();
        m.onSuccess = [this] { Hit(); };
        m.onTimeOut = [this] { Burst(); };
        engine::ObjectId id = target->id();
        // The target is kept as an id and looked up at each check, since its object may be gone by
        // then. One without IHealthy counts as alive.
        m.condition = [visible, id] {
            if (!visible) return false;
            GameObject* g = engine::Scene::Get(id);
            // A unit gone back to its pool has died as far as this rocket knows.
            if (!g || !g->activeInHierarchy()) return false;
            auto* h = g->Get<IHealthy>();
            return !h || h->IsLife();
        };
        m.onFail = [this] { Retarget(); };
    } else {
        target_ = {};
        m.target = {};
        m.onSuccess = [this] { Burst(); };
        m.condition = nullptr;
        m.onFail = nullptr;
    }
    m.Move();
}

void ChaseRocket::Retarget() {
    GameObject* next = nullptr;
    if (findNewTarget) {
        next = findNewTarget();
        if (next && !next->activeInHierarchy()) next = nullptr;
    }
    Fire(next);
}

void ChaseRocket::TellDamaged(GameObject& unit) {
    if (!onDamageTarget) return;
    // Moving the callback out and clearing the member before the call keeps a callback that sets a
    // new one from having it wiped afterwards.
    auto cb = std::move(onDamageTarget);
    onDamageTarget = nullptr;
    cb(&unit);
}

void ChaseRocket::Burst() {
    engine::Transform& me = Self().transform();
    Vec3 p = me.position();
    if (!efxSource.empty()) PoolingManager::GetObjectPooled(efxSource, Vec3{p.x, p.y, p.z - 0.1f});
    chaseMove_->isMove = false;
    me.SetPosition(Vec3{p.x, p.y, p.z - 1000});
    ShowBody(false);
    Extensions::SetOff(Self().gameObject(), 2);
}

void RocketChase::Hit() {
    if (GameObject* t = engine::Scene::Get(target_)) {
        if (auto* d = t->Get<IDamageable>()) d->TakeDamage(this, damage);
        TellDamaged(*t);
    }
    Burst();
    PlaySound(soundExplosive);
}

void RocketChaseAOE::Hit() {
    // The blast finds its own victims where it strikes, whether or not its mark is among them.
    std::vector<GameObject*> hit = FindTargets();
    for (GameObject* t : hit)
        if (auto* d = t->Get<IDamageable>()) d->TakeDamage(this, damage);
    // Though each damageable unit found is hurt, only the first in the finder's list is reported.
    if (!hit.empty()) TellDamaged(*hit.front());
    Burst();
    PlaySound(soundExplosive);
}

}  // namespace redoubt
