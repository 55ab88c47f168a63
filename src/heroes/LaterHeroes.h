#pragma once
// Scarlett's skill and mines, and Zita, whose rockets and mines are the shots of the rocket and area
// families.
#include <string>
#include <vector>

#include "heroes/HeroAttack.h"

namespace redoubt {

class Hero_FindTarget;
class Hero_Motor;

/// Ten curved rockets from the hero, each landing within the skill's radius of the point in its own
/// direction, 36 degrees apart.
class Scarlett_ActiveSkill : public Hero_ActiveSkill {
public:
    engine::TemplateRef rocketSource{"fx/heroes/ScarlettSkillRocket"};
    std::vector<std::string> layerTarget{"Enemy", "EnemyAir"};
    FIELDS(voice, rocketSource, layerTarget)

    float range() const override { return 1; }
    float damage() const;
    void Action(engine::Vec3 position, std::function<void(float)> callBack) override;
};

/// Scarlett's third intrinsic: a mine laid where she stands every few seconds, the oldest set off
/// harmlessly when there are more than the most she keeps.
class Scarlett_ThrowBomb : public engine::Component, public IObjectInit {
public:
    engine::TemplateRef bombSource{"fx/heroes/ScarlettMine"};
    std::string posThrowBomb = "Body";
    FIELDS(bombSource, posThrowBomb)

    std::vector<engine::ObjectId> bombObjs;  ///< The mines on the field, oldest first.
    bool hasIntrinsic3 = false;
    float timeAction = 0;
    int maxBomb = 0;
    float damage = 0;

    void Init() override;
    void AddBombToQueue(engine::GameObject& bomb);
    void RemoveBomb(engine::GameObject& bomb);
    void Awake() override;

private:
    engine::Routine IEThrow();
    Hero_Data* hero_Data = nullptr;
    Hero_FindTarget* hero_FindTarget = nullptr;
};

/// Volleys of homing rockets, one every 0.1 s, each at the attack's target of that moment.
class Zita_Attack : public Hero_Attack {
public:
    std::string posAttack = "Body/Rack";
    engine::TemplateRef bulletSource{"fx/heroes/ZitaRocket"};
    FIELDS_EXTEND(Drone_Attack, posAttack, bulletSource)

    int seed() const;

protected:
    void Attack(engine::GameObject& target) override;

private:
    engine::Routine IEVolley();
};

/// Zita walks to within 6 of the point, then throws her mine there; the charge is spent only at the throw.
class Zita_ActiveSkill : public Hero_ActiveSkill {
public:
    std::vector<std::string> layerTarget{"Enemy"};
    engine::TemplateRef weaponObjSource{"fx/heroes/ZitaThrow"};
    FIELDS(voice, layerTarget, weaponObjSource)

    static constexpr float kReach = 6;
    std::vector<engine::ObjectId> bombObjs;  ///< Her mines on the field, oldest first.

    float range() const override { return 0.75f; }
    void Action(engine::Vec3 position, std::function<void(float)> callBack) override;
    void ThrowBomb(engine::Vec3 position);
    /// Where she throws from: her place, or the point 6 from the target on the way from it to her.
    static engine::Vec3 StandPoint(engine::Vec3 hero, engine::Vec3 target);

    int maxBomb() const;
    bool separate() const;
    bool power() const;
    float xDamagePower() const;
    float damage() const;
    void Awake() override;

private:
    Hero_Motor* hero_Motor = nullptr;
};

}  // namespace redoubt
