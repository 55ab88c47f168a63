/*
 * Carries out one shot from start to finish: the firing look, the hit along the line of sight, a
 * spark and a sound at random, then the skill's beam. The point where the shot stops is shared by
 * the tracer and the spark, so the hit has to be worked out before either.
 */
#include "units/MiniGun.h"

#include "battle/Hits.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "units/Hitscan.h"

namespace redoubt {

REGISTER_COMPONENT(MiniGun_Attack)
REGISTER_COMPONENT(MiniGun_Skill)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Rng;

bool MiniGun_Attack::LineOfSight(engine::Scene& scene, Vec2 from, GameObject& target, uint32_t barriers,
                                 Vec3* hitPoint) {
    return SightLine(scene, from, target, barriers, hitPoint);
}

// The upper bound is exclusive: 3 sounds give index 0 or 1, and 2 sounds give 0 each time.
int MiniGun_Attack::SoundIndex(int count, engine::Random& random) { return count <= 1 ? 0 : random.Range(0, count - 1); }

void MiniGun_Attack::Awake() {
    PartGunRotate_Attack::Awake();
    gun_Skill = gameObject().GetInParent<Gun_Skill>();
    if (!gunAnim.empty())
        if (GameObject* a = gameObject().Find(gunAnim)) anim_ = a->Get<GunAnim>();
}

void MiniGun_Attack::Attack(GameObject& target) {
    if (anim_) {
        anim_->SetBool("attack", true);
        anim_->Shot();
    }
    Vec2 from = transform().position2();
    uint32_t barriers = LayerMaskOf(layerBarrier);
    Vec3 hit;
    ShootAlongSight(*this, from, target, barriers, damage(), &hit);
    if (anim_) anim_->Trace(hit);
    // Sparks are scattered by up to 0.15 on each axis, so that repeated hits do not pile up on one
    // point.
    engine::Random& r = Rng();
    float r1 = r.Range(-0.15f, 0.15f), r2 = r.Range(-0.15f, 0.15f);
    PoolingManager::GetObjectPooled(std::string("BulletHit"), hit + Vec3{r1, r2, -0.1f});
    // The empty test is needed because SoundIndex returns 0 for a count of 0 as well.
    if (!soundShoot.empty()) PlaySound(soundShoot[size_t(SoundIndex(int(soundShoot.size()), r))]);
    // Called on each shot, skill or not; the skill is passed along with the beam's id, which is
    // kept in laserObj from shot to shot.
    SkillBeamShot(*this, laserObj, laserSource, target, barriers, from, gun_Attack, gun_Skill, kSkillDamage);
}

void MiniGun_Attack::Idle() {
    if (anim_) anim_->SetBool("attack", false);
}

}  // namespace redoubt
