#pragma once
// Homing rockets on the chase mover. A rocket fired at a target flies to a random point of the target's
// box and hits it there; when the target dies, or was hidden when the rocket left, the rocket asks its
// firer for a new one (or flies on to where the old one was and bursts there harmlessly). A rocket that
// reaches nothing before its mover's time runs out bursts where it is.
//
// RocketChase hurts the one unit it was fired at; RocketChaseAOE hurts every unit its own finder accepts
// around the point where it strikes.
#include <functional>
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "battle/FindTarget.h"

namespace redoubt {

class ChaseMove;

/// The flight both homing rockets share: the firer's values, the chase, the re-target and the burst.
class ChaseRocket {
public:
    float damage = 0;
    std::string bodyObj;                ///< Child path of the visible rocket; empty: none.
    engine::TemplateRef efxSource;      ///< The burst.
    std::string soundExplosive = "rocket_explosive";

    std::function<engine::GameObject*()> findNewTarget;         ///< May be empty.
    std::function<void(engine::GameObject*)> onDamageTarget;    ///< Told once of the unit hit; may be empty.

    /// Shows the rocket and starts (or restarts) the chase; without a target it flies on to the last point
    /// its mover knew and bursts there.
    void Fire(engine::GameObject* target);
    /// The blast without damage: the rocket hides behind the field and goes two seconds later.
    void Burst();
    ChaseMove* chaseMove() const { return chaseMove_; }

protected:
    virtual ~ChaseRocket() = default;
    virtual engine::Component& Self() = 0;
    /// Reached the mark: the damage, then the burst and its sound.
    virtual void Hit() = 0;
    void FindMover();
    void Retarget();
    void ShowBody(bool on);
    void TellDamaged(engine::GameObject& unit);
    engine::ObjectId target_;

private:
    ChaseMove* chaseMove_ = nullptr;
};

class RocketChase : public engine::Component, public ChaseRocket {
public:
    FIELDS(damage, bodyObj, efxSource, soundExplosive)
    void Awake() override { FindMover(); }

protected:
    engine::Component& Self() override { return *this; }
    void Hit() override;
};

/// A homing rocket with a blast: where it strikes, every unit its own finder accepts within `Range` (and the
/// finder's range extension beyond) takes the damage. The firer writes the opponent layers and target types.
class RocketChaseAOE : public Base_FindTarget, public ChaseRocket {
public:
    float Range = 1;                        ///< The blast's nominal radius.
    std::vector<MovementType> TypeTargets;  ///< The movement types the blast may hurt.
    FIELDS_EXTEND(Base_FindTarget, damage, Range, TypeTargets, bodyObj, efxSource, soundExplosive)

    float range() const override { return Range; }
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return TypeTargets; }
    void Awake() override { FindMover(); }

protected:
    engine::Component& Self() override { return *this; }
    void Hit() override;
};

}  // namespace redoubt
