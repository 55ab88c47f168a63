/*
 * Keeps one chain of bolts alive between shots. Awake hands the chain its finder, beam template,
 * barriers and permission test, Attack serves it with the current limits, and Idle clears it and
 * ends the looping state of look and sound.
 */
#include "units/LightningGun.h"

#include <algorithm>

#include "battle/FindTarget.h"
#include "battle/Hits.h"
#include "battle/Pool.h"
#include "engine/scene/Scene.h"

namespace redoubt {

REGISTER_COMPONENT(LightningGun_Attack)
REGISTER_COMPONENT(LightningGun_Skill)

using engine::GameObject;
using engine::ObjectId;

void LightningGun_Attack::Awake() {
    PartGun_Attack::Awake();
    gun_FindTarget = gameObject().GetInParent<Gun_FindTarget>();
    gun_Skill = gameObject().GetInParent<Gun_Skill>();
    gun_Data = gameObject().GetInParent<Gun_Data>();
    if (!gunAnim.empty())
        if (GameObject* a = gameObject().Find(gunAnim)) anim_ = a->Get<GunAnim>();
    chain.part = this;
    chain.finder = gun_FindTarget;
    chain.beamSource = laserSource;
    // The mask is worked out once, so changing layerBarrier after Awake has no effect on the
    // chain.
    chain.barriers = LayerMaskOf(layerBarrier);
    chain.canAction = [this] { return gun_Attack && gun_Attack->canAction(); };
}

// Never below 1: missing data or a countSpread of 0 still leaves the primary target.
int LightningGun_Attack::maxAttack() const {
    const auto* d = gun_Data ? dynamic_cast<const LightningGunData*>(gun_Data->currentData.get()) : nullptr;
    return d ? std::max(1, d->countSpread) : 1;
}

// The reference points into the chain's own list, so it must not be kept past Idle, which clears
// the chain.
const std::vector<ObjectId>& LightningGun_Attack::targetsActive() {
    static const std::vector<ObjectId> none;
    BeamChains::Chain* c = chain.Find(ObjectId{});
    return c ? c->members : none;
}

void LightningGun_Attack::Attack(GameObject& target) {
    if (!gun_FindTarget) return;
    int limit = maxAttack();
    float jump = distanceSpread;
    if (gun_Skill && gun_Skill->IsSkilling()) {
        // In the skill a limit of 4 becomes 9, while 12 stays 12.
        limit = std::max(limit, 9);
        jump = 3 * distanceSpread;
    }
    // The chain is filed under the null id instead of the target's, which lets targetsActive find
    // it without knowing the target.
    chain.Serve(chain.Add(ObjectId{}), target, limit, jump, gun_FindTarget->FindTargets(), damage());
    if (anim_) {
        anim_->SetBool("attack", true);
        anim_->Shot();
    }
    // Started only when no voice is held; later shots leave it alone until StopSound resets the
    // index to -1.
    if (lightningAudioSource < 0) lightningAudioSource = PlaySoundVoice("lightning_shoots");
}

void LightningGun_Attack::StopSound() {
    // A voice that has ended may since sound something else: only one still playing ours is stopped.
    if (SoundPlaying(lightningAudioSource)) redoubt::StopSound(lightningAudioSource);
    lightningAudioSource = -1;
}

void LightningGun_Attack::Idle() {
    StopSound();
    chain.Clear();
    if (anim_) anim_->SetBool("attack", false);
}

}  // namespace redoubt
