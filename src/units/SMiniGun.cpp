/*
 * Each Attack sends a separate sight-line shot at each distinct unit the parent's finder lists and
 * accepts, then gives the skill's beam its turn with the one target passed in. Awake gathers the
 * parts the other methods rely on and must run before Update, which turns the barrels. The
 * attacking flag links them: Attack sets it, Idle clears it, and Update reads it for the spin
 * speed.
 */
#include "units/SMiniGun.h"

#include <algorithm>

#include "battle/FindTarget.h"
#include "battle/Hits.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"
#include "units/Hitscan.h"

namespace redoubt {

REGISTER_COMPONENT(SMiniGun_Attack)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

void SMiniGun_Attack::Awake() {
    PartGun_Attack::Awake();
    GameObject* b = gunTrans.empty() ? &gameObject() : gameObject().Find(gunTrans);
    // Falls back to this object when the path finds nothing, so Update has a transform to turn.
    barrels_ = b ? &b->transform : &transform();
    GameObject* a = gunAnim.empty() ? &gameObject() : gameObject().Find(gunAnim);
    anim_ = a ? a->Get<GunAnim>() : nullptr;
    base_FindTarget = gameObject().GetInParent<Base_FindTarget>();
    gun_Skill = gameObject().GetInParent<Gun_Skill>();
    gun_HellFire = gameObject().GetInParent<Gun_HellFire>();
}

void SMiniGun_Attack::Attack(GameObject& target) {
    attacking = true;
    if (anim_) {
        anim_->SetBool("attack", true);
        anim_->Shot();
    }
    PlaySound(soundShoot);
    uint32_t barriers = LayerMaskOf(layerBarrier);
    Vec2 from = transform().position2();
    float amount = damage();
    engine::Random* r = engine::Services::random;
    if (base_FindTarget) {
        std::vector<GameObject*> seen;
        for (GameObject* u : base_FindTarget->FindTargets()) {
            // A unit with two colliders in the circle is listed twice; each unit is hit once a shot.
            if (std::find(seen.begin(), seen.end(), u) != seen.end()) continue;
            seen.push_back(u);
            if (!base_FindTarget->TargetAcceptInRange(*u)) continue;
            Vec3 hit;
            // The shot gets hit by address, and the trace and the jittered BulletHit effect are
            // both placed from it.
            ShootAlongSight(*this, from, *u, barriers, amount, &hit);
            if (anim_) anim_->Trace(hit);
            float r1 = r ? r->Range(-0.15f, 0.15f) : 0.f, r2 = r ? r->Range(-0.15f, 0.15f) : 0.f;
            PoolingManager::GetObjectPooled(std::string("BulletHit"), hit + Vec3{r1, r2, -0.1f});
        }
    }
    SkillBeamShot(*this, laserObj, laserSource, target, barriers, from, gun_Attack, gun_Skill, kSkillDamage);
}

void SMiniGun_Attack::Idle() {
    if (anim_) anim_->SetBool("attack", false);
    attacking = false;
}

void SMiniGun_Attack::Update() {
    // Idle barrels turn by 10 * 2 * 1 = 20 per second; attacking during hellfire gives 10 * 10 * 2
    // = 200. Scaling by deltaTime keeps this independent of the frame rate.
    float fast = attacking ? 10.f : 2.f;
    float hell = gun_HellFire && gun_HellFire->IsHellFiring() ? 2.f : 1.f;
    barrels_->SetLocalRotation(barrels_->localRotation() + (engine::Time::deltaTime * 10 * fast * hell));
}

}  // namespace redoubt
