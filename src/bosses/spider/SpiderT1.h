#pragma once
// The first spider: it walks to a fighting place at the end of its own road and fights from there with a
// fixed script of gun pods that rise and sink in pairs, three aimed laser shots at the defence (the last of
// which a hit on its head breaks), a scared step back and rocket salvos every 22 seconds. It cannot lose
// its last tenth of health: there it flees off the map the way it came, and counts as gone.
#include <string>
#include <vector>

#include "battle/Enemy.h"

namespace redoubt {

class ClipAnimation;
class SpiderGunAction;
class SpiderRocketAction;
class SpiderLaserAction;

class SpiderT1_Action : public engine::Component, public IObjectInit, public IVisible {
public:
    std::string stateMovement = "walk";
    std::string stateApear = "apear";
    std::string stateLaserFail = "laser_fail";
    std::string stateScare = "scare";
    std::string stateHit = "hit";
    std::string eventAttackLaser = "AttackLaser";
    std::vector<std::string> guns;     ///< Child paths of the gun pods (each with a SpiderGunAction).
    std::vector<std::string> rockets;  ///< Child paths of the rocket pods.
    bool visible = true;
    bool runAway = false;
    bool runScare = false;
    bool onlyRunAway = false;
    bool canRunAway = true;
    bool laserEnd = false;
    bool gone = false;  ///< Has fled and left the enemy count.
    float timeIdle = 3;
    FIELDS(stateMovement, stateApear, stateLaserFail, stateScare, stateHit, eventAttackLaser, guns, rockets,
           visible, runAway, runScare, onlyRunAway, canRunAway, laserEnd, gone, timeIdle)

    /// The fixed points of the laser script, in the map's own coordinates.
    static constexpr engine::Vec3 kP1{-9, 0, 0}, kP2{-6, -5, 0}, kP3{-9, 3.5f, 0};

    void Init() override;
    bool IsVisible() override;
    /// An animation other than the walk plays.
    bool action() const;
    bool actionLaserEnd() const;
    void Hit();
    void LaserHit();
    void OnHpChanged(float currentHp, float maxHp);
    void Action();
    void RunAway();
    void DestroySpider();

    SpiderGunAction* Gun(size_t i) const;
    SpiderRocketAction* Rocket(size_t i) const;
    SpiderLaserAction* laser() const { return laser_; }
    ClipAnimation* clipAnimation() const { return clipAnimation_; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine IEAction();
    engine::Routine IEGunAction();
    engine::Routine IELaserAction();
    engine::Routine IERocketAction();
    void Retreat(float toX, float dy);
    Base_Healthy* base_Healthy = nullptr;
    class Enemy_Motor* enemy_Motor = nullptr;
    class PathMovement* pathMovement = nullptr;
    ClipAnimation* clipAnimation_ = nullptr;
    SpiderLaserAction* laser_ = nullptr;
    std::vector<engine::Vec3> retreat_;
    bool endHooked_ = false;
};

/// The first spider's health: it never falls below a tenth of its maximum; Scarlett's skill rocket makes
/// it stagger, and a B-52's bomb takes it to its floor at once.
class SpiderT1_Healthy : public Enemy_Healthy {
public:
    void TakeDamage(engine::Component* taker, float loss) override;
    void Awake() override;

protected:
    void SetHp(float value) override;

private:
    SpiderT1_Action* spider_Action = nullptr;
};

/// The first spider's pace: still while it plays anything but the walk, backwards while scared, four
/// times as fast backwards while it flees, and never forward again once it has stepped back.
class SpiderT1_Motor : public Enemy_Motor {
public:
    float speedCurrent() const override;
    void Awake() override;

private:
    SpiderT1_Action* spider_Action = nullptr;
};

/// The head: during the final laser shot any hit on it breaks the laser.
class SpiderT1LaserHit : public engine::Component, public IDamageable, public IHealthy, public IVisible, public IObjectInit {
public:
    std::string headBroken = "Broken";  ///< Child path of the broken head's picture.
    FIELDS(headBroken)

    void Init() override;
    void TakeDamage(engine::Component* taker, float loss) override;
    float GetCurrentHp() override;
    bool IsLife() override { return true; }
    /// Only a weak point while the final shot is under way.
    bool IsVisible() override;
    void Awake() override;

private:
    SpiderT1_Action* spider_Action = nullptr;
};

/// The first spider's bar: shown only between its floor and full health.
class BloodBarSpiderT1 : public BloodBar {
public:
    void OnHpChanged(float currentHp, float maxHp) override;
};

}  // namespace redoubt
