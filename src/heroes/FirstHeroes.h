#pragma once
// The three heroes who fire projectiles. Scarlett shoots rockets from two alternating barrels and, with
// her third intrinsic, lays mines; her skill brings ten curved rockets down around a point. Dr. Lancer's
// shot freezes what it hits; his skill throws a freezing charge. Zita fires volleys of homing rockets;
// her skill walks her into reach and throws a mine.
//
// "Taken when created" values are read once from the hero's record as authored; the others are read from
// the level copy when they are used.
#include <string>
#include <vector>

#include "heroes/HeroAttack.h"

namespace redoubt {

class Hero_FindTarget;

class Scarlett_Attack : public Hero_Attack {
public:
    std::vector<std::string> posAttacks{"Body/Barrel0", "Body/Barrel1"};  ///< The two barrels.
    std::vector<std::string> shoots{"Body/Barrel0/Flash", "Body/Barrel1/Flash"};  ///< Their muzzle flashes.
    engine::TemplateRef rocketSource{"fx/heroes/ScarlettRocket"}, superRocketSource{"fx/heroes/ScarlettSuperRocket"};
    FIELDS_EXTEND(Drone_Attack, posAttacks, shoots, rocketSource, superRocketSource)

    bool hasIntrinsic1 = false;
    float percentIntrinsic1 = 0, xDamageIntrinsic1 = 1;
    bool hasIntrinsic2 = false;
    float xDamageIntrinsic2 = 0;  ///< Read for the menus' figure; the battle gives it no effect.
    int fireIndex = 0;

    void FireTarget(engine::GameObject& target);
    void Awake() override;

protected:
    void Attack(engine::GameObject& target) override;
};

class DrLancer_Attack : public Hero_Attack {
public:
    std::string posAttack = "Body/Muzzle";
    std::string shoot = "Body/Muzzle/Flash";
    engine::TemplateRef bulletSource{"fx/heroes/LancerShot"};
    FIELDS_EXTEND(Drone_Attack, posAttack, shoot, bulletSource)

    float timeFreeze() const;
    /// Freezes what the shot struck, once the shot has hurt it.
    void OnCollision(engine::GameObject* target);

protected:
    void Attack(engine::GameObject& target) override;
};

class DrLancer_ActiveSkill : public Hero_ActiveSkill {
public:
    std::vector<std::string> layerAlly{"Hero", "Gun"}, layerEnemy{"Enemy", "EnemyAir"};
    engine::TemplateRef skillSource{"fx/heroes/LancerSkill"};
    FIELDS(voice, layerAlly, layerEnemy, skillSource)

    float range() const override { return 2.6f; }
    void Action(engine::Vec3 position, std::function<void(float)> callBack) override;
    void Awake() override;

private:
    class Hero_Motor* hero_Motor = nullptr;
};

}  // namespace redoubt
