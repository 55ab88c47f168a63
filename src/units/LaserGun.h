#pragma once
// The laser gun: steady beams on up to `countSpread` targets at once, each hitting at every shot; while its
// skill runs each beam jumps on to a second target close to the first.
#include <string>
#include <vector>

#include "units/GunAttack.h"
#include "units/GunPowers.h"
#include "units/Hitscan.h"

namespace redoubt {

class LaserGun_Attack : public PartGunRotate_Attack, public IObjectDestroy {
public:
    std::vector<std::string> layerBarrier;  ///< Layers that stop a line of sight.
    engine::TemplateRef laserSource;        ///< One beam.
    float distanceSpread = 1;               ///< How far a beam jumps from its first target.
    FIELDS_EXTEND(PartGunRotate_Attack, layerBarrier, laserSource, distanceSpread)

    std::vector<engine::ObjectId> targetsActive;  ///< The primary targets, in order.
    BeamChains chains;                            ///< Each primary's chain and its beams.
    int laserAudioSource = -1;

    /// The number of primary beams at the gun's level.
    int maxAttack() const;
    void Attack(engine::GameObject& target) override;
    void Idle() override;
    void OnDestroyObject() override { StopSound(); }
    void Awake() override;

private:
    void StopSound();
    Gun_FindTarget* gun_FindTarget = nullptr;
    Gun_Skill* gun_Skill = nullptr;
    Gun_Data* gun_Data = nullptr;
};

class LaserGun_Skill : public Gun_Skill {
public:
    float timeAction() const override { return 5; }
};

}  // namespace redoubt
