#pragma once
// Homing rockets on the chase mover. A rocket fired at a target flies to a random point of the target's
// box and hits it there; when the target dies, or was hidden when the rocket left, the rocket asks its
// firer for a new one (or flies on to where the old one was and bursts there harmlessly). A rocket that
// reaches nothing before its mover's time runs out bursts where it is.
#include <functional>
#include <string>

#include "battle/Combat.h"

namespace redoubt {

class ChaseMove;

class RocketChase : public engine::Component {
public:
    float damage = 0;
    std::string bodyObj;                ///< Child path of the visible rocket; empty: none.
    engine::TemplateRef efxSource;      ///< The burst.
    std::string soundExplosive = "rocket_explosive";
    FIELDS(damage, bodyObj, efxSource, soundExplosive)

    std::function<engine::GameObject*()> findNewTarget;         ///< May be empty.
    std::function<void(engine::GameObject*)> onDamageTarget;    ///< Told once of the unit hit; may be empty.

    /// Shows the rocket and starts (or restarts) the chase; without a target it flies on to the last point
    /// its mover knew and bursts there.
    void Fire(engine::GameObject* target);
    /// The blast without damage: the rocket hides behind the field and goes two seconds later.
    void Burst();
    ChaseMove* chaseMove() const { return chaseMove_; }
    void Awake() override;

protected:
    virtual void Hit();
    void Retarget();
    void ShowBody(bool on);
    engine::ObjectId target_;

private:
    ChaseMove* chaseMove_ = nullptr;
};

}  // namespace redoubt
