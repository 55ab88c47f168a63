#pragma once
// The rocket gun: a turning launcher that fires one homing rocket from each barrel in turn, `timeShoots`
// apart, each with the gun's damage at its own launch. Its skill sends a damage wave over the field.
#include <string>
#include <vector>

#include "units/GunAttack.h"
#include "units/GunPowers.h"

namespace engine {
class Random;
}

namespace redoubt {

class GunAnim;

class RocketGun_Attack : public PartGunRotate_Attack {
public:
    engine::TemplateRef rocketSource;     ///< A rocket with RocketChase and its chase mover.
    std::vector<std::string> barrels;     ///< Child paths of the muzzles, in firing order.
    std::vector<std::string> soundShoot;  ///< Launch sounds; the last entry is never chosen when there are more.
    std::string gunAnim;                  ///< Child path of the launcher's look; empty: none.
    float speedMove = 3;                  ///< Flight speed of the rockets.
    FIELDS_EXTEND(PartGunRotate_Attack, rocketSource, barrels, soundShoot, gunAnim, speedMove)

    void Attack(engine::GameObject& target) override;
    void Awake() override;

    /// The launch sound's index: any entry but the last, or the only one.
    static int SoundIndex(int count, engine::Random& random);

protected:
    /// Arms and fires one rocket just taken from the pool.
    virtual void Launch(engine::GameObject& rocket, engine::GameObject* target);
    virtual void PlayShootSound();
    Gun_Data* gun_Data = nullptr;

private:
    engine::Routine IEShoots(engine::ObjectId target);
    GunAnim* anim_ = nullptr;
};

/// The super rocket gun: the same salvo of area rockets, each hurting the gun's opponents around its mark and,
/// when its mark is lost, turning to the candidate of the gun's finder nearest to where the rocket is then.
/// Its rockets keep the speed of their template.
class SRocketGun_Attack : public RocketGun_Attack {
public:
    /// The candidate of `finder` nearest to `from`, or null.
    static engine::GameObject* NearestCandidate(Base_FindTarget& finder, engine::Vec2 from);

protected:
    void Launch(engine::GameObject& rocket, engine::GameObject* target) override;
    void PlayShootSound() override;
};

/// Switches on the gun's damage wave, which hurts every opponent it sweeps over by `damage`.
class RocketGun_Skill : public Gun_Skill {
public:
    std::string damageWaveObj;  ///< Child path of the wave carrying a DamageAttacker.
    float damage = 10000;
    FIELDS_EXTEND(Gun_Skill, damageWaveObj, damage)

    float timeAction() const override { return 0.2f; }

protected:
    void OnSkillBegin() override;
};

/// The super rocket gun's wave, twice as strong.
class SRocketGun_Skill : public RocketGun_Skill {
public:
    SRocketGun_Skill() { damage = 20000; }
};

}  // namespace redoubt
