#pragma once
// The super light gun: a turning emitter that sends a ball of light onto its target, where the ball sits and
// zaps up to `countSpread` enemies around it. Its skill throws nine straight balls out in a star to its range.
#include <string>
#include <vector>

#include "units/GunAttack.h"
#include "units/GunPowers.h"

namespace redoubt {

class GunAnim;

class SLightGun_Attack : public PartGunRotate_Attack {
public:
    std::vector<std::string> layerBarrier;  ///< Layers whose barriers stop a ball.
    engine::TemplateRef lightBallSource;    ///< A ball with LightBall.
    std::string posAttack;                  ///< Child path of the muzzle; empty: the part itself.
    std::string gunAnim;                    ///< Child path of the emitter's firing look; empty: none.
    std::string soundShoot;                 ///< Sound key of a shot; empty: none.
    FIELDS_EXTEND(PartGunRotate_Attack, layerBarrier, lightBallSource, posAttack, gunAnim, soundShoot)

    void Attack(engine::GameObject& target) override;
    void Awake() override;

private:
    Gun_Data* gun_Data = nullptr;
    GunAnim* anim_ = nullptr;
};

class SLightGun_Skill : public Gun_Skill {
public:
    std::vector<std::string> layerBarrier;
    engine::TemplateRef lightBombStraightSource;  ///< A ball with LightBall_Straight.
    std::string soundShoot;
    FIELDS_EXTEND(Gun_Skill, layerBarrier, lightBombStraightSource, soundShoot)

    float timeAction() const override { return 0.5f; }
    /// Where the nine balls fly: at the gun's range, at 0, 45, ... 360 degrees (the first and last alike).
    static std::vector<engine::Vec3> StarPoints(engine::Vec3 center, float range);

protected:
    void OnSkillBegin() override;
};

}  // namespace redoubt
