#pragma once
// Satt: a cog from each launch point that flies out past the target and back; at every move order a shadow
// of Satt stays behind and fights on for a while. The skill throws a bat swarm onto a point.
#include <string>
#include <vector>

#include "heroes/Hero.h"
#include "heroes/HeroAttack.h"
#include "heroes/HeroMotor.h"

namespace redoubt {

class Satt_Attack : public Hero_Attack {
public:
    std::vector<std::string> posAttacks{"Body/Launch0", "Body/Launch1"};
    engine::TemplateRef bulletSource{"fx/cog_satt"};
    FIELDS_EXTEND(Drone_Attack, posAttacks, bulletSource)

protected:
    void Attack(engine::GameObject& target) override;

private:
    engine::Routine IECogs(engine::ObjectId target);
};

class Satt_ActiveSkill : public Hero_ActiveSkill {
public:
    engine::TemplateRef skillSource{"fx/heroes/SattThrow"};
    FIELDS(voice, skillSource)

    float range() const override { return 1; }
    float timeSkillLife() const;
    float damage() const;
    void Action(engine::Vec3 position, std::function<void(float)> callBack) override;
};

/// Satt's walk: every move order, taken or refused, leaves a shadow where Satt stood.
class Satt_Motor : public Hero_Motor {
public:
    engine::TemplateRef shadowSource{"heroes/sattShadow"};
    FIELDS_EXTEND(Hero_Motor, shadowSource)

    std::vector<engine::ObjectId> shadows;  ///< Oldest first.

    int maxShadow() const;
    float xDamageShadow() const;
    int shadowTimeLife() const;

    void SetDestination(engine::Vec3 goal, std::function<void(bool)> callBack) override;
    void AddShadow();
    void RemoveShadow(engine::GameObject& shadow);
    void Awake() override;

private:
    Hero_Data* hero_Data = nullptr;
};

class SattShadow : public engine::Component, public IObjectInit {
public:
    float timeLife = 0;
    engine::ObjectId master;
    void SetMaster(engine::GameObject& master);
    void Init() override;

private:
    engine::Routine IELife();
};

/// A shadow's stats: Satt's level copy, its damage scaled by its master's factor and 0.8, at full health.
class SattShadow_Data : public Hero_Data {
public:
    float xDamage = 1;
    void Init() override;
};

/// The thrown swarm: it flies straight to its point and leaves a bat field there.
class PointMovement;

class SattActiveSkill : public engine::Component {
public:
    engine::TemplateRef batAreaSource{"fx/bat_area"};
    FIELDS(batAreaSource)

    float timeSkill = 0;
    float damage = 0;
    void Fire(engine::Vec3 position);
    void Awake() override;

private:
    engine::Routine IEOff();
    PointMovement* pointMovement = nullptr;
};

}  // namespace redoubt
