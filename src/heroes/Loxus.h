#pragma once
// Loxus: single plasma rounds from his long gun, some of them critical by his third intrinsic, and gold for
// every kill by his second. His skill is a laser lance: the player drags to aim it, Loxus turns to the
// point at once, and on the drop the beam burns everything it crosses for the skill's time. By his first
// intrinsic he heals himself at intervals, beside the self-repair every hero has.
#include <string>
#include <vector>

#include "heroes/HeroAttack.h"
#include "heroes/HeroMotor.h"

namespace redoubt {

class Bullet;
class Plasma;
class Loxus_ActiveSkill;

class Loxus_Attack : public Hero_Attack {
public:
    std::string posAttack = "Body/Muzzle";
    std::string shoot = "Body/Muzzle/Flash";  ///< The muzzle flash, shown from its start at every shot.
    engine::TemplateRef bulletSource{"fx/heroes/LoxusShot"};
    FIELDS_EXTEND(Drone_Attack, posAttack, shoot, bulletSource)

    bool hasIntrinsic2() const;
    int goldBonus() const;
    bool hasIntrinsic3() const;
    int percentIntrinsic3() const;
    float xDamageIntrinsic3() const;

    /// He holds his fire while the laser is aimed or burning.
    bool canAttack() const override;
    /// One round at the target, critical on a fresh roll; the round in flight, or null.
    Bullet* FireTarget(engine::GameObject& target);
    /// Pays the bounty for a target left without life.
    void OnDamaged(engine::GameObject* obj);
    void Awake() override;

protected:
    void Attack(engine::GameObject& target) override;

private:
    Loxus_ActiveSkill* loxus_ActiveSkill = nullptr;
};

class Loxus_ActiveSkill : public Hero_ActiveSkill {
public:
    std::string laser = "Body/Laser";          ///< Child path of the beam, a Plasma among its children.
    std::string laserHint = "Body/LaserHint";  ///< Child path of the aiming guide.
    std::string body = "Body";                 ///< The part that the aim turns.
    std::vector<std::string> layerTarget;
    FIELDS(voice, laser, laserHint, body, layerTarget)

    bool control = false;  ///< The player is aiming.
    engine::Vec3 posTarget{0, 0, 0};

    /// Aiming or burning: the gun holds its fire and the walk does not turn the body.
    bool activate() const;
    float range() const override { return 1; }
    /// The level copy's laser damage, as the skill screen shows it; the beam burns with the record's.
    float damage() const;
    bool hasIntrinsic2() const;
    int goldBonus() const;
    Plasma* plasma() const { return plasma_; }

    void Action(engine::Vec3 position, std::function<void(float)> callBack) override;
    void Drag(engine::Vec3 position) override;
    void Begin() override;
    void End() override;
    void OnDestroyObject() override;
    void OnDamaged(engine::GameObject* obj);
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Routine IELaser();
    engine::GameObject* Child(const std::string& path) const;
    Plasma* plasma_ = nullptr;
};

/// Loxus' walk: as every hero's, but it leaves his aim alone while the laser is aimed or burning.
class Loxus_Motor : public Hero_Motor {
public:
    bool canRotate() const override;
    void Awake() override;

private:
    Loxus_ActiveSkill* skill_ = nullptr;
};

/// The first intrinsic: a share of his maximum health healed at once and then every few seconds while he
/// stands, from each initialisation.
class Loxus_AutoHeal : public engine::Component, public IObjectInit {
public:
    bool hasIntrinsic1() const;
    float timeHeal() const;
    /// The level copy's maximum health (raised by the VIP benefit) times the healed share.
    float damageHeal() const;
    void Init() override;
    void Awake() override;

private:
    engine::Routine IEHeal();
    Base_Data* base_Data = nullptr;
    Base_Healthy* base_Healthy = nullptr;
};

}  // namespace redoubt
