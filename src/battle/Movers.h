#pragma once
// Small motions of projectiles, skill objects and decorations. All of them move in game time, so a paused
// battle freezes them.
#include <functional>
#include <string>
#include <vector>

#include "battle/Combat.h"

namespace redoubt {

/// Points of a Bezier curve of any number of control points, sampled at a fixed step of the parameter
/// (0 and 1 included).
std::vector<engine::Vec3> SampleBezier(const std::vector<engine::Vec3>& controls, float step = 0.01f);

/// Flies its object along a Bezier curve at `speed` units a second (faster and faster with `speedUp`);
/// `IsMoving` turns false `stopDistance` before the end while the flight itself goes on to the end.
class BezierMovement : public engine::Component {
public:
    bool speedUp = false;
    float speed = 1;
    float stopDistance = 0;
    bool IsMoving = false;
    FIELDS(speedUp, speed, stopDistance, IsMoving)

    /// Replaces any flight under way. `onNext` hears each position about to be taken, `callBack` the end.
    void SetPoints(const std::vector<engine::Vec3>& points, std::function<void(engine::Vec3)> onNext,
                   std::function<void()> callBack);
    void Stop();

private:
    engine::Routine IEMove(std::vector<engine::Vec3> samples, std::function<void(engine::Vec3)> onNext,
                           std::function<void()> callBack);
    engine::RoutineId move_;
};

/// Throws its object out past a point, to max(1.2 × the distance, 4), slowing toward the far point, and
/// brings it back, faster and faster, to its thrower.
class BumerangMovement : public engine::Component {
public:
    float speed = 1;
    FIELDS(speed)
    /// A throw under way is not stopped: both run.
    void Move(engine::GameObject& root, engine::Vec3 point, std::function<void()> callBack);

private:
    engine::Routine IEMove(engine::ObjectId root, engine::Vec3 point, std::function<void()> callBack);
};

/// Steers a homing rocket: forward along its own up direction, turning toward the target after a delay and
/// ever tighter, until it comes within 0.1 (success), its condition fails (told every frame), or its time is
/// up.
class ChaseMove : public engine::Component {
public:
    float speedMove = 0;
    float speedRotate = 0;  ///< Degrees a second at the start of the chase.
    float timeDelayRotate = 0;
    float timeOut = 4;
    engine::Vec3 offset{0, 0, 0};
    float t = 0;
    float sRotate = 0;
    bool isMove = false;
    engine::Vec3 posTarget{0, 0, 0};
    FIELDS(speedMove, speedRotate, timeDelayRotate, timeOut, offset, t, sRotate, isMove, posTarget)

    engine::ObjectId target;  ///< May be none: the last known position is kept.
    std::function<void()> onSuccess, onFail, onTimeOut;
    std::function<bool()> condition;

    void Move();
    void Update() override;
};

/// Carries its object straight to a moving target at `speed`, until within 0.2 of it or its condition
/// fails.
class TargetMovement : public engine::Component {
public:
    float speed = 2;
    bool isMove = false;
    FIELDS(speed, isMove)

    engine::ObjectId targetFollow;
    std::function<bool()> condition;
    std::function<void()> moveFail, moveComplete;

    void SetTarget(engine::GameObject& target, std::function<bool()> condition, std::function<void()> fail,
                   std::function<void()> callBack);
    void Update() override;
};

/// Patrols a decoration back and forth between flags (the children of `flagParent`), pausing at each, from
/// wave `waveAction` on.
class FlagsMove : public engine::Component {
public:
    std::string flagParent;  ///< Scene path of the flags' parent; it needs two flags at least.
    bool rotate = true;
    int waveAction = 0;
    float speed = 1;
    engine::Vec2 timeDelay{1, 3};
    FIELDS(flagParent, rotate, waveAction, speed, timeDelay)

    void OnEnable() override;

private:
    engine::Routine IEMove();
};

/// Pins its object to another one, with offsets.
class TransformContraint : public engine::Component {
public:
    std::string target;  ///< Scene path.
    bool positionConstraint = false, rotationConstraint = false, scaleConstraint = false;
    engine::Vec3 positionOffset{0, 0, 0}, rotationOffset{0, 0, 0}, scaleOffset{0, 0, 0};
    FIELDS(target, positionConstraint, rotationConstraint, scaleConstraint, positionOffset, rotationOffset,
           scaleOffset)

    void Follow();
    /// Records the present differences as the offsets.
    void SetOffset();
    void Awake() override { Follow(); }
    void OnEnable() override { Follow(); }
    void Update() override { Follow(); }
};

/// Swings its object about the screen axis between `left` and `right` (with `mirror`), or spins it.
class ObjectRotate : public engine::Component {
public:
    bool mirror = false;
    float left = 0, right = 360;
    float speed = 0;  ///< Degrees a second.
    int dir = 1;
    float current = 0, target = 0;
    FIELDS(mirror, left, right, speed, dir, current, target)

    void SetTarget() { target = dir == -1 ? left : right; }
    void Awake() override;
    void Update() override;
};

}  // namespace redoubt
