#include "units/MiniGun.h"

#include "battle/Hits.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(MiniGun_Attack)
REGISTER_COMPONENT(MiniGun_Skill)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {
engine::Random& Rng() {
    static engine::Random fallback;
    return engine::Services::random ? *engine::Services::random : fallback;
}
}  // namespace

bool MiniGun_Attack::LineOfSight(engine::Scene& scene, Vec2 from, GameObject& target, uint32_t barriers,
                                 Vec3* hitPoint) {
    Vec3 aim = Body::Anchor(target).position();
    if (barriers)
        if (auto hit = engine::Physics::Linecast(scene, from, {aim.x, aim.y}, barriers)) {
            if (hitPoint) *hitPoint = Vec3{hit->point, hit->collider->transform().position().z};
            return false;
        }
    if (hitPoint) *hitPoint = aim;
    return true;
}

void MiniGun_Attack::Attack(GameObject& target) {
    Vec2 from = transform().position2();
    Vec3 hit;
    if (LineOfSight(scene(), from, target, LayerMaskOf(layerBarrier), &hit))
        if (auto* d = target.Get<IDamageable>()) d->TakeDamage(this, damage());
    engine::Random& r = Rng();
    float r1 = r.Range(-0.15f, 0.15f), r2 = r.Range(-0.15f, 0.15f);
    PoolingManager::GetObjectPooled("BulletHit", hit + Vec3{r1, r2, -0.1f});
    if (!soundShoot.empty()) {
        int n = int(soundShoot.size());
        int i = n == 1 ? 0 : r.Range(0, n - 1);
        PlaySound(soundShoot[size_t(i)]);
    }
    flash_ = 0.05f;
}

void MiniGun_Attack::Idle() { flash_ = 0; }

void MiniGun_Attack::Update() {
    PartGunRotate_Attack::Update();
    flash_ = std::max(0.f, flash_ - engine::Time::deltaTime);
    if (GameObject* m = gameObject().Find(muzzle))
        if (auto* s = m->Get<engine::Sprite>()) s->color.a = flash_ > 0 ? 1.f : 0.f;
}

}  // namespace redoubt
