#pragma once
// The mini gun family: a turning twin barrel that hits its kept target on every shot, behind a clear line
// of sight; its skill runs for 5 s.
#include <string>
#include <vector>

#include "units/GunAttack.h"
#include "units/GunPowers.h"

namespace redoubt {

/// The part of one mini gun level.
class MiniGun_Attack : public PartGunRotate_Attack, public IObjectDestroy {
public:
    std::vector<std::string> layerBarrier;  ///< Layers that stop a line of sight.
    std::vector<std::string> soundShoot;    ///< Sound keys; the last entry is never chosen when there are more.
    std::string muzzle = "Barrel/Muzzle";   ///< Child path of the muzzle flash, shown for a moment per shot.
    FIELDS_EXTEND(PartGunRotate_Attack, layerBarrier, soundShoot, muzzle)

    void Attack(engine::GameObject& target) override;
    void Idle() override;
    void OnDestroyObject() override { Idle(); }
    void Update() override;

    /// The point a line from `from` to the target stops at, and whether it reached the target.
    static bool LineOfSight(engine::Scene& scene, engine::Vec2 from, engine::GameObject& target, uint32_t barriers,
                            engine::Vec3* hitPoint);

private:
    float flash_ = 0;
};

class MiniGun_Skill : public Gun_Skill {
public:
    float timeAction() const override { return 5; }
};

}  // namespace redoubt
