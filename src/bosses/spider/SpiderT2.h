#pragma once
// The second spider: it fights as it crosses the map. At its entrance it fires one aimed laser at a gun (a
// hero when there is no gun), then keeps its gun pods rising and sinking, and halts twice to run actions
// drawn at random: past x = 8 while it keeps more than half its health and the battle is before wave 6,
// and past x = 0 until it is the last enemy of the battle. Its own actions are a laser that tracks a hero,
// earthquakes that crack the ground, rocket salvos and a roll that throws bombs round it.
#include <string>
#include <vector>

#include "battle/Enemy.h"

namespace redoubt {

class ClipAnimation;
class SpiderGunAction;
class SpiderRocketAction;
class SpiderLaserAction;

/// The tracking laser: the upper body follows a target at 10 degrees a second while the laser clip plays.
class SpiderLaserAction2 : public engine::Component {
public:
    std::string bodyUp = "Body/Top";
    std::string stateAttackLaser = "laser_track";
    float speedRotate = 10;
    bool running = false;
    FIELDS(bodyUp, stateAttackLaser, speedRotate, running)

    void Fire(engine::GameObject& target);
    void Cancel();
    void Awake() override;

private:
    engine::Routine IEAction(engine::ObjectId target);
    ClipAnimation* clipAnimation = nullptr;
};

/// The roll: while its clip plays, each throw event throws one bomb 7 units away in a random direction.
class SpiderRollAction : public engine::Component {
public:
    std::string stateRoll = "roll";
    std::string eventThrowBomb = "ThrowBomb";
    std::vector<std::string> layerTarget{"Gun", "Hero"};
    float damage = 200;
    engine::TemplateRef bombSource;
    bool running = false;
    FIELDS(stateRoll, eventThrowBomb, layerTarget, damage, bombSource, running)

    void Action();
    void Stop();
    void ThrowBomb();
    void Awake() override;
    void Start() override;

private:
    engine::Routine IEAction();
    ClipAnimation* clipAnimation = nullptr;
};

/// The cracks of an earthquake: "Earthquake <n>" events of the clips open the ground at crack point n
/// (from 1), which hurts what stands on it. "QuakeMark <n>" comes first, as the spider rears: it lays a
/// warning mark at crack point n, out to the blow's reach, which the crack takes the place of.
class SpiderEarthquake : public engine::Component {
public:
    std::vector<std::string> trans;  ///< Child paths of the crack points.
    engine::TemplateRef landBrokenSource;
    engine::TemplateRef markSource;  ///< The warning mark; none: the stomp comes unannounced.
    float damage = 0;                ///< 0: the spider's attack damage.
    float radius = 1.6f;
    std::vector<std::string> layerTarget{"Gun", "Hero"};
    FIELDS(trans, landBrokenSource, markSource, damage, radius, layerTarget)

    void Earthquake(int index);
    void Mark(int index);
    /// Takes back every mark still on the ground (a stomp cut short).
    void ClearMarks();
    void Awake() override;
    void Start() override;
    void OnDisable() override { ClearMarks(); }

private:
    engine::GameObject* Point(int index) const;
    ClipAnimation* clipAnimation = nullptr;
    std::vector<engine::ObjectId> marks_;  ///< By crack point.
};

/// A sweeping laser the spider carries beside its others; its brain does not start it.
class SpiderLaserSweepAction : public engine::Component {
public:
    std::string stateAttackLaser = "laser_sweep";
    FIELDS(stateAttackLaser)

    void Fire(engine::Vec3 position);
    void Cancel() { StopAllRoutines(); }
    void Awake() override;

private:
    engine::Routine IEAction(engine::Vec3 position);
    ClipAnimation* clipAnimation = nullptr;
};

class SpiderT2_Action : public engine::Component, public IObjectInit {
public:
    std::vector<std::string> layerGun{"Gun"};
    std::vector<std::string> layerHero{"Hero"};
    std::string stateMovement = "walk";
    std::string stateEarthQuakeFront = "quake_front";
    std::string stateEarthQuakeFrontLeft = "quake_front_left";
    std::string stateEarthQuakeFrontRight = "quake_front_right";
    std::string stateEarthQuakeBehideLeft = "quake_behind_left";
    std::string stateEarthQuakeBehideRight = "quake_behind_right";
    std::vector<std::string> guns;
    std::vector<std::string> rockets;
    bool isAction1 = false;
    bool isAction2 = false;
    float timeIdle = 3;
    float phase1X = 8;  ///< The spider halts for its phases once it has passed these x.
    float phase2X = 0;
    FIELDS(layerGun, layerHero, stateMovement, stateEarthQuakeFront, stateEarthQuakeFrontLeft,
           stateEarthQuakeFrontRight, stateEarthQuakeBehideLeft, stateEarthQuakeBehideRight, guns, rockets,
           isAction1, isAction2, timeIdle, phase1X, phase2X)

    /// The wave whose call ends the first halt however much health the spider keeps.
    static constexpr int kWaveEndsPhase1 = 6;
    static const std::vector<std::string>& Phase1();
    static const std::vector<std::string>& Phase2();

    /// An animation other than the walk plays.
    bool isAction() const;
    void Init() override;
    void ClearActions();
    /// Starts an action of the tables by name and answers whether there is one.
    bool StartAction(const std::string& name);
    bool acting() const { return acting_; }

    SpiderGunAction* Gun(size_t i) const;
    SpiderRocketAction* Rocket(size_t i) const;

    void Awake() override;
    void Start() override;
    void OnDisable() override { StopAllRoutines(); }

private:
    engine::Routine IEAction();
    engine::Routine IEGunAction();
    engine::Routine IEAction1();
    engine::Routine IEAction2();
    engine::Routine IERun(std::string name);
    engine::Routine LaserAction();
    engine::Routine EarthQuake(std::string state);
    engine::Routine RocketAction();
    engine::Routine RollAction();
    engine::Routine LaserStraightAction();
    engine::GameObject* Pick(const std::vector<std::string>& layers) const;
    void FireRockets();
    Base_Healthy* base_Healthy = nullptr;
    ClipAnimation* clipAnimation = nullptr;
    SpiderLaserAction* laserStraight = nullptr;
    SpiderLaserAction2* laser = nullptr;
    SpiderRollAction* roll = nullptr;
    bool acting_ = false;  ///< An action of a phase runs.
};

/// The second spider walks only between its phases and actions.
class SpiderT2_Motor : public Enemy_Motor {
public:
    float speedCurrent() const override;
    void Awake() override;

private:
    SpiderT2_Action* spiderT2_Action = nullptr;
};

/// Where the ground breaks: it hurts what stands within its radius once, as it opens, and goes after
/// `lifetime` seconds.
class SpiderCrack : public engine::Component {
public:
    float lifetime = 4;
    FIELDS(lifetime)

    void OnEnable() override;
    void Hit(const std::vector<std::string>& layers, float radius, float damage);
};

}  // namespace redoubt
