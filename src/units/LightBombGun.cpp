/*
 * Launches pooled bombs: a shot or a skill start takes one from its template, writes the values it
 * needs, then calls Fire, after which the bomb acts alone. The attack part draws damage and
 * slowing from the gun and may shorten the flight at a barrier, while the skill picks its own aim
 * and ignores barriers.
 */
#include "units/LightBombGun.h"

#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "foundation/Pooling.h"
#include "units/ContactEffects.h"
#include "units/Hitscan.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(LightBombGun_Attack)
REGISTER_COMPONENT(LightBombGun_Skill)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

void LightBombGun_Attack::Awake() {
    PartGun_Attack::Awake();
    gun_Data = gameObject().GetInParent<Gun_Data>();
    gun_FindTarget = gameObject().GetInParent<Gun_FindTarget>();
    if (!gunAnim.empty())
        if (GameObject* a = gameObject().Find(gunAnim)) anim_ = a->Get<GunAnim>();
}

// From (0, 0) towards (10, 0), a barrier whose near side is at x = 4 gives (4, 0, 0). With an
// empty mask the aim comes back unchanged, its z included.
Vec3 LightBombGun_Attack::LandingPoint(engine::Scene& scene, Vec2 from, Vec3 aim, uint32_t barriers) {
    // The barrier only stops the bomb: nothing here hurts it.
    if (barriers)
        if (auto hit = engine::Physics::Linecast(scene, from, Vec2{aim.x, aim.y}, barriers))
            return Vec3{hit->point, 0};
    return aim;
}

void LightBombGun_Attack::Attack(GameObject& target) {
    Vec3 from = transform().position();
    GameObject* b = PoolingManager::GetObjectPooled(lightBombSource, from);
    if (!b) return;
    auto* bomb = b->Get<LightBomb>();
    if (!bomb) return;
    bomb->layerTarget = LayerNamesOf(gun_FindTarget ? gun_FindTarget->LayerOpponent() : 0);
    bomb->damage = damage();
    // Without data of this type the slowing values are not written, and the bomb keeps those it
    // came with.
    if (gun_Data)
        if (const auto* d = dynamic_cast<const LightBombGunData*>(gun_Data->data())) {
            bomb->timeSlow = d->timeSlow;
            bomb->intensitySlow = d->intensitySlow;
        }
    Vec3 aim = Body::Anchor(target).position();
    bomb->Fire(LandingPoint(scene(), Vec2{from.x, from.y}, aim, LayerMaskOf(layerBarrier)));
    if (anim_) anim_->Shot();
    if (!soundShoot.empty()) PlaySound(soundShoot);
}

// With a range of 3 both offsets lie between -3 and 3, so a corner point can be about 4.2 away,
// beyond the range itself. Without a random service the aim is the gun's own position.
Vec3 LightBombGun_Skill::AimPoint() {
    auto* finder = Get<Gun_FindTarget>();
    if (finder)
        if (GameObject* t = finder->FindTarget()) return t->transform.position();
    float range = finder ? finder->GetRange() : 0.f;
    engine::Random* r = engine::Services::random;
    float u = r ? r->Range(-range, range) : 0.f, v = r ? r->Range(-range, range) : 0.f;
    return transform().position() + Vec3{u, v, 0};
}

// The freeze radius is not set here, so it stays as the bomb has it.
void LightBombGun_Skill::OnSkillBegin() {
    Vec3 aim = AimPoint();
    GameObject* b = PoolingManager::GetObjectPooled(freezeBombSource, transform().position());
    if (!b) return;
    auto* bomb = b->Get<FreezeBomb>();
    if (!bomb) return;
    auto* finder = Get<Gun_FindTarget>();
    bomb->layerTarget = LayerNamesOf(finder ? finder->LayerOpponent() : 0);
    bomb->timeFreeze = timeFreeze;
    bomb->Fire(aim);
    if (!soundShoot.empty()) PlaySound(soundShoot);
}

}  // namespace redoubt
