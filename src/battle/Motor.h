#pragma once
// The speed of every moving unit under its effects, and the aim-and-fire loop of heroes and flying
// attackers.
#include <string>

#include "battle/Combat.h"

namespace redoubt {

class Base_Healthy;
class Base_Affect;
class Base_FindTarget;

/// The speed source of a moving unit: its data's movement speed, taken once when it first starts, times 0
/// while it is down, 0.3 while slowed, 0 while frozen or stunned.
class Base_Motor : public engine::Component, public IObjectDestroy {
public:
    float speedRoot = 0;  ///< World units a second.
    FIELDS(speedRoot)

    virtual float speedCurrent() const;
    void OnDestroyObject() override { OnDestroyMotor(); }

    void Awake() override;
    void Start() override;

protected:
    virtual void OnDestroyMotor() {}
    Base_Healthy* base_Healthy = nullptr;
    Base_Affect* base_Affect = nullptr;
    Base_Data* base_Data = nullptr;
};

/// The aim-and-fire loop: keeps a target its finder accepts within range (the focus target first), turns
/// `body` toward it and, once it faces it within 20 degrees, fires through Attack and waits the attack time.
/// Without anything to attack it calls OnIdle and looks again every half second.
class Drone_Attack : public engine::Component, public IObjectInit {
public:
    std::string body;      ///< Child path of the part that turns; empty: this object.
    float speedRotate = 5; ///< Share of the remaining turn closed per second (blended, so it slows as it closes).
    bool lookingTarget = false;
    FIELDS(body, speedRotate, lookingTarget)

    engine::GameObject* target() const;
    void SetTarget(engine::GameObject* t);

    /// Restarts the loop.
    void Init() override;
    /// Takes the finder's choice now (a hero sent somewhere, a new sort mode), then OnIdle.
    void ResetTarget();

    virtual float damage() const;
    virtual bool canAttack() const;
    float timeAttack() const;

    void Awake() override;
    void Update() override;

protected:
    /// A target is faced: the base attacks it; a subclass may add steps around that.
    virtual void Discovered(engine::GameObject& t) { Attack(t); }
    virtual void Attack(engine::GameObject& t) = 0;
    virtual void OnIdle() {}
    engine::Routine IEAttack();
    engine::Transform& BodyTransform() const;
    /// Still there to shoot at: not gone, switched on and alive.
    bool TargetLives() const;

    engine::ObjectId target_;
    engine::ObjectId targetTrans_;  ///< The object whose transform is the target's aim point.
    Base_Healthy* base_Healthy = nullptr;
    Base_Data* base_Data = nullptr;
    Base_FindTarget* base_FindTarget = nullptr;
};

/// The rotation, in degrees, that turns the up direction (0, 1) onto `d` about the screen axis.
float UpToDirection(engine::Vec2 d);
/// A normalised linear blend of two rotations about the screen axis (shortest way), as quaternions blend.
float BlendRotation(float fromDegrees, float toDegrees, float t);

}  // namespace redoubt
