#pragma once
// The super mini gun: a spinning cluster of barrels that hits every target in range with each shot, each
// behind its own line of sight. While its skill runs it also holds a burning beam on its target; its
// template carries the mini gun's skill.
#include <string>
#include <vector>

#include "units/GunAttack.h"
#include "units/GunPowers.h"

namespace redoubt {

class GunAnim;

class SMiniGun_Attack : public PartGun_Attack, public IObjectDestroy {
public:
    std::vector<std::string> layerBarrier;  ///< Layers that stop a line of sight.
    std::string gunTrans;                   ///< Child path of the spinning barrels; empty: this object.
    std::string gunAnim;                    ///< Child path of the head's firing look; empty: this object.
    engine::TemplateRef laserSource;        ///< The skill's beam.
    std::string soundShoot = "mini_shoots";
    FIELDS(layerBarrier, gunTrans, gunAnim, laserSource, soundShoot)

    static constexpr float kSkillDamage = 200;

    engine::ObjectId laserObj;
    bool attacking = false;

    void Attack(engine::GameObject& target) override;
    void Idle() override;
    void OnDestroyObject() override { Idle(); }
    void Awake() override;
    void Update() override;

private:
    GunAnim* anim_ = nullptr;
    engine::Transform* barrels_ = nullptr;
    Base_FindTarget* base_FindTarget = nullptr;
    Gun_Skill* gun_Skill = nullptr;
    Gun_HellFire* gun_HellFire = nullptr;
};

}  // namespace redoubt
