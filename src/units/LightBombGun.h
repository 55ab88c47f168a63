#pragma once
// The light bomb gun: a fixed mortar that lobs a bomb onto its target, or onto the first barrier between
// them, where it bursts, hurting and slowing what is near. Its skill lobs a freezing bomb.
#include <string>
#include <vector>

#include "units/GunAttack.h"
#include "units/GunPowers.h"

namespace redoubt {

class GunAnim;

class LightBombGun_Attack : public PartGun_Attack {
public:
    std::vector<std::string> layerBarrier;  ///< Layers a bomb lands on before its target.
    engine::TemplateRef lightBombSource;    ///< A bomb with LightBomb.
    std::string gunAnim;                    ///< Child path of the mortar's firing look; empty: none.
    std::string soundShoot;                 ///< Sound key of a launch; empty: none.
    FIELDS(layerBarrier, lightBombSource, gunAnim, soundShoot)

    void Attack(engine::GameObject& target) override;
    void Awake() override;

    /// Where a bomb from `from` aimed at `aim` lands: the near side of the first barrier on the way (at z 0),
    /// else the aim point.
    static engine::Vec3 LandingPoint(engine::Scene& scene, engine::Vec2 from, engine::Vec3 aim, uint32_t barriers);

private:
    Gun_Data* gun_Data = nullptr;
    Gun_FindTarget* gun_FindTarget = nullptr;
    GunAnim* anim_ = nullptr;
};

/// Lobs a freezing bomb at the gun's first target, or, with none, at a random point of the square of
/// half-size range around the gun.
class LightBombGun_Skill : public Gun_Skill {
public:
    engine::TemplateRef freezeBombSource;
    float timeFreeze = 10;
    std::string soundShoot;  ///< Sound key of the launch; empty: none.
    FIELDS_EXTEND(Gun_Skill, freezeBombSource, timeFreeze, soundShoot)

    float timeAction() const override { return 0.5f; }
    /// The skill's aim: the target's position, or a random point around the gun.
    engine::Vec3 AimPoint();

protected:
    void OnSkillBegin() override;
};

}  // namespace redoubt
