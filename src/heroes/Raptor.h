#pragma once
// Raptor: bursts of four laser bolts and, from his second intrinsic on, a standing beam on what he fights;
// from his first, a drone that keeps beside him and fires on its own. His skill charges for three seconds
// and then lets a light wave spread out around him.
#include <string>
#include <vector>

#include "battle/FindTarget.h"
#include "heroes/HeroAttack.h"

namespace redoubt {

class Raptor_Attack : public Hero_Attack {
public:
    std::string posAttack = "Body/Muzzle";
    std::string shoot = "Body/Muzzle/Flash";
    engine::TemplateRef laserSource{"fx/heroes/RaptorBolt"}, laserLineSource{"fx/heroes/RaptorBeam"};
    FIELDS_EXTEND(Drone_Attack, posAttack, shoot, laserSource, laserLineSource)

    static constexpr int kBolts = 4;  ///< Every burst, whatever the record says.
    engine::ObjectId laserLineObj;    ///< The beam now shown, if any.

    bool hasIntrinsic2() const;
    float damageLaserIntrinsic2() const;
    int countLaser() const;
    bool beamShown() const;

protected:
    void Attack(engine::GameObject& target) override;

private:
    engine::Routine IEBurst(engine::ObjectId target);
    void ShowBeam(engine::ObjectId target);
};

class Raptor_ActiveSkill : public Hero_ActiveSkill {
public:
    std::vector<std::string> layerTarget;
    std::string energyAbsorbObj = "EnergyAbsorb", lightWaveObj = "LightWave";
    FIELDS(voice, layerTarget, energyAbsorbObj, lightWaveObj)

    static constexpr float kCharge = 3, kGrowth = 30, kEnd = 20;

    float range() const override { return 1; }
    float damage() const;  ///< The wave's damage at use: the level copy's.
    void Action(engine::Vec3 position, std::function<void(float)> callBack) override;
    void OnDestroyObject() override;
    void Awake() override;

private:
    engine::Routine IESkill();
    void ShowParts(bool absorb, bool wave);
};

/// Brings Raptor's drone at each initialisation while his first intrinsic is open, and sends it away when
/// he is knocked down.
class Raptor_DroneSpawner : public engine::Component, public IObjectInit, public IObjectDestroy {
public:
    engine::TemplateRef droneSource{"fx/heroes/RaptorDrone"};
    FIELDS(droneSource)

    engine::ObjectId droneObj;
    void Init() override;
    void OnDestroyObject() override;
    void SpawnDrone();
    void Awake() override;

private:
    Hero_Data* hero_Data = nullptr;
};

/// Keeps `range` from its target in the plane, easing toward the nearest point at that distance.
class RaptorDrone_Follow : public engine::Component {
public:
    std::string body = "Body";
    FIELDS(body)

    engine::ObjectId target;
    float range = 1;
    float speed() const;
    void SetTarget(engine::GameObject& target, float range);
    void Awake() override;
    void LateUpdate() override;

private:
    Base_Data* base_Data = nullptr;
};

/// The drone looks for targets around Raptor, not around itself.
class RaptorDrone_FindTarget : public Base_FindTarget, public IObjectInit {
public:
    engine::ObjectId targetFollow;
    float range() const override;
    engine::Vec2 posCheck() const override;
    const std::vector<MovementType>& typeTargets() const override;
    void Init() override;
    void Awake() override;

private:
    Base_Data* base_Data = nullptr;
    std::vector<MovementType> none_;
};

class RaptorDrone_Attack : public engine::Component, public IObjectInit {
public:
    std::string body = "Body", posAttack = "Body/Muzzle";
    float speedRotate = 5;
    engine::TemplateRef laserSource{"fx/heroes/RaptorDroneBolt"};
    FIELDS(body, speedRotate, posAttack, laserSource)

    engine::ObjectId target;
    void Init() override;
    void Awake() override;
    void Update() override;
    void Fire(engine::GameObject& target);

private:
    engine::Routine IEAttack();
    RaptorDrone_FindTarget* finder = nullptr;
    Base_Data* base_Data = nullptr;
};

}  // namespace redoubt
