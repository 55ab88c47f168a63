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

using engine::GameObject;
using engine::Vec3;

void RocketChase::Awake() {
    chaseMove_ = Get<ChaseMove>();
    if (!chaseMove_) chaseMove_ = gameObject().Add<ChaseMove>();
}

void RocketChase::ShowBody(bool on) {
    if (bodyObj.empty()) return;
    if (GameObject* b = gameObject().Find(bodyObj)) b->SetActive(on);
}

void RocketChase::Fire(GameObject* target) {
    ShowBody(true);
    ChaseMove& m = *chaseMove_;
    if (target) {
        target_ = target->id();
        GameObject* aimObj = target;
        if (auto* body = target->Get<Body>())
            if (!body->center.empty())
                if (GameObject* c = target->Find(body->center)) aimObj = c;
        engine::Transform& aim = aimObj->transform;
        Vec3 p = transform().position();
        transform().SetPosition(Vec3{p.x, p.y, aim.position().z - 1});
        // Decided once: a unit that hides after the launch is still chased.
        bool visible = IsVisibleUnit(*target);
        Vec3 offset{0, 0, 0};
        if (auto* box = target->Get<engine::BoxCollider>()) {
            engine::Random* r = engine::Services::random;
            float u = r ? r->Range(-1.f, 1.f) : 0.f, v = r ? r->Range(-1.f, 1.f) : 0.f;
            offset = Vec3{u * box->size.x / 2, v * box->size.y / 2, 0};
        }
        m.offset = offset;
        m.target = aimObj->id();
        m.onSuccess = [this] { Hit(); };
        m.onTimeOut = [this] { Burst(); };
        engine::ObjectId id = target->id();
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

void RocketChase::Retarget() {
    GameObject* next = nullptr;
    if (findNewTarget) {
        next = findNewTarget();
        if (next && !next->activeInHierarchy()) next = nullptr;
    }
    Fire(next);
}

void RocketChase::Hit() {
    if (GameObject* t = engine::Scene::Get(target_)) {
        if (auto* d = t->Get<IDamageable>()) d->TakeDamage(this, damage);
        if (onDamageTarget) {
            auto cb = std::move(onDamageTarget);
            onDamageTarget = nullptr;
            cb(t);
        }
    }
    Burst();
    PlaySound(soundExplosive);
}

void RocketChase::Burst() {
    Vec3 p = transform().position();
    if (!efxSource.empty()) PoolingManager::GetObjectPooled(efxSource, Vec3{p.x, p.y, p.z - 0.1f});
    chaseMove_->isMove = false;
    transform().SetPosition(Vec3{p.x, p.y, p.z - 1000});
    ShowBody(false);
    Extensions::SetOff(gameObject(), 2);
}

}  // namespace redoubt
