#pragma once
// What Ben's rig brings besides his lasers, once his level unlocks it: five gun drones that strafe the
// enemies in his reach every 10 to 20 seconds (second intrinsic), and a salvo of curved rockets, one per
// enemy and launch point, every 5 to 15 seconds (third). Both wait while Ben is down or jumping.
#include <string>

#include "battle/Combat.h"

namespace redoubt {

class Base_FindTarget;
class Base_Healthy;
class Ben_Motor;
class Hero_Data;
class PointMovement;

/// What both launchers share: the parts of Ben they read, and the loop that launches whenever he can act
/// and then rests a random while (half a second when nothing was in reach).
class BenLauncher : public engine::Component, public IObjectInit {
public:
    bool canAction() const;
    /// Launches at what Ben's finder lists; answers whether there was any target.
    virtual bool Fire() = 0;
    void Awake() override;

protected:
    engine::Routine IELaunch(const char* sound, float restMin, float restMax);
    Base_FindTarget* findTarget = nullptr;
    Hero_Data* base_Data = nullptr;
    Base_Healthy* base_Healthy = nullptr;
    Ben_Motor* ben_Motor = nullptr;
};

/// Sends the drones: each launch picks up to five of the enemies Ben's finder lists.
class Ben_DroneAction : public BenLauncher {
public:
    static constexpr int countDrone = 5;
    engine::TemplateRef droneSource{"fx/heroes/BenDrone"};
    FIELDS(droneSource)

    bool hasIntrinsic2() const;
    float damage() const;
    /// Launches the five drones.
    bool Fire() override;
    void Init() override;
};

/// One gun drone: it appears 3 units from its enemy, closes to 2, fires up to 20 rounds 0.05 s apart while
/// the enemy lives, then dives to where the enemy stood and is gone.
class BenDrone : public engine::Component {
public:
    std::string body = "Body";             ///< The drone's picture, which turns.
    engine::TemplateRef bulletSource{"fx/heroes/BenDroneBullet"};
    std::string posAttack = "Body/Muzzle";
    FIELDS(body, bulletSource, posAttack)

    static constexpr int maxBullets = 20;
    float damage = 0;   ///< Per round, written by the launcher.
    int shots = 0;      ///< Rounds fired since it was launched.
    engine::ObjectId target;  ///< The enemy it was sent at.

    void Fire(engine::GameObject& target);
    void Attack(engine::GameObject& target);
    void Awake() override;

private:
    engine::Routine IEAction(engine::ObjectId target);
    void TurnTo(engine::Vec3 point);
    PointMovement* pointMovement = nullptr;
};

/// Launches the rockets from the children of `posAttack`, one per target while both last.
class Ben_RocketAction : public BenLauncher {
public:
    engine::TemplateRef rocketSource{"fx/heroes/BenRocket"};
    std::string posAttack = "Body/Pods";
    FIELDS(rocketSource, posAttack)

    bool hasIntrinsic3() const;
    float damage() const;
    /// Launches the salvo.
    bool Fire() override;
    void Init() override;
};

}  // namespace redoubt
