#pragma once
// Enemy weapons that do no damage: healers, which mend every enemy around them each time they fire; the
// jammer, which switches the gun it aims at off for a while and draws a burst of beams to it; and the
// hacker, whose radar turns every gun it touches against the player's own side. All of them run the
// shared attack loop of Enemy_Attack; their finders pick the enemies' own layer (healers) or the guns.
#include <string>
#include <vector>

#include "battle/Line.h"
#include "enemies/EnemyAttack.h"
#include "engine/physics/Collider.h"

namespace redoubt {

/// Heals every enemy its finder finds (the circle of its range and the finder's extension) by the
/// enemy's `damage` at each shot, its aura on while it does.
class Enemy_Attack_Heal : public Enemy_Attack {
public:
    std::string healObj = "Aura";  ///< Path from this object of the aura, scaled to the finder's range.
    FIELDS_EXTEND(Enemy_Attack, healObj)

    float heal() const { return damage(); }
    void Attack(engine::GameObject& target) override;
    void Idle() override;
    void Start() override;

protected:
    engine::GameObject* Aura() const;
};

/// The warden's heal: its charge lights come on one by one as the next heal charges.
class TKT18_Heal : public Enemy_Attack_Heal {
public:
    std::vector<std::string> healNodes;  ///< Paths from the enemy's root, in the order they light.
    FIELDS_EXTEND(Enemy_Attack_Heal, healNodes)

    void OnWaiting(float progress) override;
};

/// The jammer: switches the gun it fires at off for the enemy's `timeDeactivate` seconds and draws 20
/// beams to it, 0.1 s apart, each shown for 0.2 s. The beams do no damage.
class Enemy_Attack_DeactivateGun : public Enemy_Attack {
public:
    engine::TemplateRef lineSource;
    std::string posAttack;  ///< Path from the enemy's root the beams start from.
    std::string sound = "enemy_jam";
    FIELDS_EXTEND(Enemy_Attack, lineSource, posAttack, sound)

    std::vector<engine::ObjectId> lasers;  ///< The beams now shown.

    float timeDeactivate() const;
    void Init() override;
    void Attack(engine::GameObject& target) override;
    void Idle() override;

private:
    engine::Routine FireLaser(engine::Vec3 position);
    engine::Vec3 From() const;
    engine::RoutineId fire_;
};

/// The hacker: each shot switches its radar on for 2 s (a shot within that time pushes the switch-off
/// back); the radar hacks each gun that comes into it.
class Enemy_Attack_Dizzy : public Enemy_Attack {
public:
    std::string radaObj = "Radar";  ///< Path from this object of the radar, which carries a Rada_Dizzy.
    FIELDS_EXTEND(Enemy_Attack, radaObj)

    void Attack(engine::GameObject& target) override;
    void Idle() override { TurnOffRada(); }
    void TurnOffRada();

private:
    engine::GameObject* Radar() const;
    uint32_t pending_ = 0;  ///< Counts the switch-offs scheduled, so that only the last one acts.
};

/// The hacker's radar area: a gun of `layerTarget` whose collider starts touching it is hacked for
/// `timeDizzy` seconds; one that stays inside is not hacked again until it leaves and comes back.
class Rada_Dizzy : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget{"Gun"};
    float timeDizzy = 3;
    FIELDS(layerTarget, timeDizzy)

    int hacked = 0;  ///< Hacks started since it was made.

    void OnTriggerEnter(engine::Collider& other) override;
};

/// Marks an authored object; it does nothing.
class GenerateDeactiveGunPoint : public engine::Component {};

}  // namespace redoubt
