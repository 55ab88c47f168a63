#pragma once
// The weapons of armed enemies. An armed enemy's template carries one weapon (a kind of Enemy_Attack) and
// one Enemy_FindTarget on the same object, usually the turret that turns on its hull. The weapon runs one
// attack loop from the moment the enemy is taken from the pool until it goes back: it keeps or looks for a
// gun or hero in range and in front of the enemy, turns the turret toward it, fires once the turret faces it
// and waits the enemy's attack time between shots. What it fires is the kind's: a cannon shell that bursts
// where it lands, a laser bolt, machine-gun rounds that strike at once, or a homing rocket. Healers, gun
// disablers and the bosses' weapon pods reuse the same loop.
#include <string>
#include <vector>

#include "battle/FindTarget.h"

namespace engine {
class Animator;
}

namespace redoubt {

class Base_Affect;
class Base_Healthy;
class GunAnim;

/// The finder of an enemy weapon: the enemy's attack range and target types, around the weapon's own
/// position; the opposing layers (normally the guns and heroes) are the template's.
class Enemy_FindTarget : public Data_FindTarget {
public:
    void Awake() override;
};

class Enemy_Attack : public engine::Component, public IObjectInit, public IObjectDestroy {
public:
    std::string body;     ///< Path from the enemy's root of the part that turns; empty: this object.
    std::string head;     ///< Path from the enemy's root of a point ahead that moves (and turns) with the hull.
    float speedRotate = 5;
    engine::Vec2 startDirection{0, 1};  ///< Where the body's picture points at rotation 0.
    float viewAngle = 90;               ///< Half-angle of the field of view, degrees.
    bool rotate = true;                 ///< Turns toward the target and fires only when facing it.
    bool dontSaveTarget = false;        ///< Drops the target after each shot.
    std::string gunAnim;  ///< Path from the enemy's root of the firing look (kick, flash); may be empty.
    FIELDS(body, head, speedRotate, startDirection, viewAngle, rotate, dontSaveTarget, gunAnim)

    bool lookingTarget = false;

    engine::GameObject* target() const;
    void SetTarget(engine::GameObject* t) { target_ = t ? t->id() : engine::ObjectId{}; }

    /// Restarts the attack loop (at every spawn).
    void Init() override;
    /// The weapon goes quiet (at every return to the pool).
    void OnDestroyObject() override;

    virtual bool canAttack() const;
    bool freezeAction() const;
    float damage() const;
    float timeAttack() const;
    /// The share of the wait between shots that has passed, 0 to 1.
    virtual void OnWaiting(float) {}
    /// One shot at the target.
    virtual void Attack(engine::GameObject& target) = 0;
    /// No target, or no attacking: the firing look stops.
    virtual void Idle() = 0;
    /// Attack, when the body faces the target or never turns.
    void CallAttack(engine::GameObject& target);
    /// Whether a world point lies within `viewAngle` of the enemy's forward direction.
    bool PosInFront(engine::Vec2 pos) const;
    /// Whether the weapon stands outside the visible field.
    bool IsOutScreen() const;
    Base_FindTarget* finder() const { return base_FindTarget; }

    void Awake() override;
    void Update() override;

protected:
    engine::Routine IEAttack();
    engine::Transform& BodyTransform() const;
    /// The point a shot at the unit aims at: its Body's centre, or its own position.
    static engine::Vec3 AimPoint(engine::GameObject& unit);
    /// The kick and flash of one shot, when the template has a firing look.
    void ShotLook();
    engine::GameObject* Root() const;

    engine::ObjectId target_;
    Base_Healthy* base_Healthy = nullptr;
    Base_Data* base_Data = nullptr;
    Base_Affect* base_Affect = nullptr;
    Base_FindTarget* base_FindTarget = nullptr;
    GunAnim* gunAnim_ = nullptr;
    engine::GameObject* body_ = nullptr;  ///< The turning part and the point ahead, found once: both are
    engine::GameObject* head_ = nullptr;  ///< parts of the enemy and live as long as it does.
};

/// Fires an area shell from the muzzle at where the target stands.
class Enemy_Attack_CannonsGun : public Enemy_Attack {
public:
    engine::TemplateRef rocketSource;  ///< The shell (a BulletCannons).
    std::string posAttack;             ///< Path from the enemy's root of the muzzle.
    std::string sound;                 ///< Played at each shot; may be empty.
    FIELDS_EXTEND(Enemy_Attack, rocketSource, posAttack, sound)

    void Attack(engine::GameObject& target) override;
    void Idle() override {}
};

/// Counts the shots of a burst and schedules the reload that ends it: every shot that leaves the count at
/// or above the burst's size schedules its own reload, which sets the count back to 0.
class EnemyBurst {
public:
    void Count(int& countFire, int countFireMaxInTurn, float timeReload);
    /// Runs the reloads that are due.
    void Tick(int& countFire);

private:
    std::vector<double> reloads_;  ///< Game times at which the count goes back to 0.
};

/// Fires laser bolts at the target's body, a burst of shots followed by a reload.
class Enemy_Attack_LaserGun : public Enemy_Attack {
public:
    std::string posAttack;
    engine::TemplateRef laserSource;  ///< The bolt (a Laser).
    int countFireMaxInTurn = 10;
    float timeReload = 2;
    int countFire = 0;  ///< Shots of this burst.
    FIELDS_EXTEND(Enemy_Attack, posAttack, laserSource, countFireMaxInTurn, timeReload, countFire)

    void Attack(engine::GameObject& target) override;
    void Idle() override {}
    void Update() override;

private:
    EnemyBurst burst_;
};

/// Rounds that strike at once: each shot hurts the target and sparks on it; long bursts, then a reload.
class Enemy_Attack_MachineGun : public Enemy_Attack {
public:
    std::string skeletalAnim;  ///< Path from the enemy's root of a body animator with "attack" and "run"; may be empty.
    int countFireMaxInTurn = 100;
    float timeReload = 2;
    int countFire = 0;
    std::string soundShoot = "mini_shoots";  ///< The sound key of each round.
    FIELDS_EXTEND(Enemy_Attack, skeletalAnim, countFireMaxInTurn, timeReload, countFire, soundShoot)

    void Attack(engine::GameObject& target) override;
    void Idle() override;
    void Update() override;
    void Awake() override;

private:
    EnemyBurst burst_;
    engine::Animator* skeletal_ = nullptr;
};

/// Launches a homing rocket at the target; a rocket whose mark is lost turns to the finder's unit nearest
/// to where it flies then.
class Enemy_Attack_RocketGun : public Enemy_Attack {
public:
    engine::TemplateRef rocketSource;  ///< The rocket (a RocketChase).
    std::string posAttack;
    std::string sound;                 ///< Played at each launch; may be empty.
    FIELDS_EXTEND(Enemy_Attack, rocketSource, posAttack, sound)

    void Attack(engine::GameObject& target) override;
    void Idle() override {}
};

}  // namespace redoubt
