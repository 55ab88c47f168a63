#pragma once
// The lightning gun: one chain of bolts that jumps from its target to the next one close by, `countSpread`
// long; while its skill runs the chain reaches at least nine targets and jumps three times as far.
#include <string>
#include <vector>

#include "units/GunAttack.h"
#include "units/GunPowers.h"
#include "units/Hitscan.h"

namespace redoubt {

class LightningGun_Attack : public PartGun_Attack, public IObjectDestroy {
public:
    std::vector<std::string> layerBarrier;
    engine::TemplateRef laserSource;  ///< One link of the chain.
    float distanceSpread = 1;         ///< How far the chain jumps.
    std::string gunAnim;              ///< Child path of the head's firing look; empty: none.
    FIELDS(layerBarrier, laserSource, distanceSpread, gunAnim)

    BeamChains chain;  ///< One chain, from the given target.
    int lightningAudioSource = -1;

    int maxAttack() const;
    void Attack(engine::GameObject& target) override;
    void Idle() override;
    void OnDestroyObject() override { StopSound(); }
    void Awake() override;

    /// The chain's members now, in order.
    const std::vector<engine::ObjectId>& targetsActive();

private:
    void StopSound();
    class GunAnim* anim_ = nullptr;
    Gun_FindTarget* gun_FindTarget = nullptr;
    Gun_Skill* gun_Skill = nullptr;
    Gun_Data* gun_Data = nullptr;
};

class LightningGun_Skill : public Gun_Skill {
public:
    float timeAction() const override { return 10; }
};

}  // namespace redoubt
