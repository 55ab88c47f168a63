#pragma once
// The flying drone: it leaves the road and hovers over the field, flying curves to random points, halting
// to shoot whatever its gun has found and faced, and flying on once nothing is left to shoot. For its
// first 5 seconds it can be neither found nor hurt.
#include <string>

#include "battle/Enemy.h"
#include "battle/Motor.h"

namespace redoubt {

class BezierMovement;
class Invester_Attack;
class Invester_Motor;

/// The drone's behaviour and visibility: hidden for 5 s after each spawn; then, whenever its gun has no
/// target, a flight to a random point of the field, and a rest of 2 s after each flight.
class Invester_Action : public engine::Component, public IObjectInit, public IVisible {
public:
    bool activate = false;
    /// Seconds over the field after which the drone, once it has nothing to shoot, flies to the end of its
    /// lane and leaves there like any enemy at its road's end, costing the base a life; 0: it never leaves.
    /// A drone no gun can reach would otherwise keep the last wave from ever being cleared.
    float timeLeave = 0;
    FIELDS(activate, timeLeave)

    /// The field the drone picks its points in: x in [-9, 9], y in [-7, 7], at depth -6.
    static engine::Vec3 RandomDestination();

    void Init() override;
    bool IsVisible() override { return activate; }
    void Awake() override;

    /// Whether the drone is on its way out to the end of its lane.
    bool leaving() const { return leaving_; }

private:
    engine::Routine IEActivate();
    engine::Routine IEAction();
    engine::Routine IELeave();
    /// The end of the lane the wave engine gave it; null when it has none.
    const engine::Vec3* LaneEnd() const;
    Invester_Attack* invester_Attack = nullptr;
    Invester_Motor* invester_Motor = nullptr;
    bool leaving_ = false;
};

/// The curved flight: through the drone's position, a point 5 units ahead of it and the destination, with
/// the body turning smoothly toward each next point.
class Invester_Motor : public engine::Component {
public:
    std::string body = "Body";  ///< Child path of the part that turns toward the flight.
    FIELDS(body)

    bool IsMoving() const;
    void SetDestination(engine::Vec3 position);
    void OnNext(engine::Vec3 pos);
    void Stop();
    void Awake() override;

private:
    engine::Transform& Body() const;
    BezierMovement* bezierMovement = nullptr;
};

/// The drone's gun: the shared aim-and-fire loop; once it faces a target it fires a plain bullet at it and
/// stops the flight, so the drone halts where it is to fight.
class Invester_Attack : public Drone_Attack {
public:
    std::string posAttack = "Body/Muzzle";
    engine::TemplateRef bulletSource;
    FIELDS_EXTEND(Drone_Attack, posAttack, bulletSource)

    /// Whether it holds a target it can shoot from where it is. The shared loop also keeps one it found just
    /// beyond its reach and turns toward it, but the drone does not wait on that one: it flies on or leaves.
    bool HasTarget() const;
    void Awake() override;

protected:
    void Discovered(engine::GameObject& t) override;
    void Attack(engine::GameObject& t) override;

private:
    Invester_Motor* invester_Motor = nullptr;
};

/// Makes its transform follow another's rotation smoothly.
class ConstraintRotation : public engine::Component {
public:
    std::string target;  ///< Path from the parent.
    float speed = 10;
    FIELDS(target, speed)
    void Update() override;
};

/// A drone's road motor: the wave engine puts every enemy on a lane, but a drone never walks it.
class Invester_RoadMotor : public Enemy_Motor {
public:
    float speedCurrent() const override { return 0; }
};

}  // namespace redoubt
