#pragma once
// A hero's two ways to fight: its automatic attack on the shared aim-and-fire loop, and its active skill,
// which the player aims from the hero bar. Every hero's own attack and skill derive from the two bases here.
#include <functional>
#include <string>

#include "battle/Motor.h"

namespace redoubt {

class Hero;
class Hero_Data;
class Hero_Motor;
class Hero_AutoHeal;

/// The attack loop of a hero: it waits while the hero walks; every attack restarts the self-repair wait.
class Hero_Attack : public Drone_Attack {
public:
    bool canAttack() const override;
    void Awake() override;

protected:
    /// Restarts the self-repair wait; every hero's own attack calls it first and then fires.
    void Attack(engine::GameObject& t) override;
    Hero_Motor* hero_Motor = nullptr;
    Hero_AutoHeal* hero_AutoHeal = nullptr;
    Hero* hero = nullptr;
    Hero_Data* hero_Data = nullptr;
};

/// A hero's active skill as the hero bar drives it. `range` 0: used by a tap on its button; above 0: the
/// player drags a circle of that radius onto the field.
struct IHeroSkill {
    virtual ~IHeroSkill() = default;
    /// Uses the skill at a point; `callBack` hears the seconds the bar shows it in use, which spends a charge.
    virtual void Action(engine::Vec3 position, std::function<void(float)> callBack) = 0;
    virtual void Drag(engine::Vec3 position) = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual bool CanAction() = 0;
    virtual float range() const = 0;
    virtual float timeAction() const = 0;
};

class Hero_ActiveSkill : public engine::Component, public IHeroSkill, public IObjectDestroy {
public:
    std::string voice;  ///< Sound key played at each use; may be empty.

    void Action(engine::Vec3 position, std::function<void(float)> callBack) override;
    void Drag(engine::Vec3) override {}
    void Begin() override {}
    void End() override {}
    bool CanAction() override;
    /// The VIP benefit's added seconds plus the level record's `timeMainSkill`.
    float timeAction() const override;
    void OnDestroyObject() override { End(); }
    void Awake() override;

protected:
    Base_Healthy* base_Healthy = nullptr;
    Hero_Data* hero_Data = nullptr;
};

}  // namespace redoubt
