#pragma once
// How heroes walk. A hero moves only when told to: the hero bar walks a new hero to its point, the player
// sends it somewhere, a skill walks it into reach. The walk is a curve through a control point raised over
// the hero, sampled finely, covered fast in its first third and slowly at its end; the body turns along it.
// A hero does not attack while it walks.
#include <functional>
#include <string>
#include <vector>

#include "battle/Motor.h"

namespace redoubt {

class Hero_Attack;

/// A hero's mover. `callBack` hears true on arrival, false when the move is refused.
struct IMovement {
    virtual ~IMovement() = default;
    virtual void SetDestination(engine::Vec3 goal, std::function<void(bool)> callBack) = 0;
    virtual bool CanMove() = 0;
};

class Hero_Motor : public Base_Motor, public IMovement {
public:
    std::string head = "Head";  ///< Child whose local height makes the walk's control point; shots start there.
    std::string body = "Body";  ///< The part that turns.
    std::vector<std::string> voices;  ///< Sound keys; one is played at each accepted move.
    FIELDS_EXTEND(Base_Motor, head, body, voices)

    bool IsMoving = false;

    void SetDestination(engine::Vec3 goal, std::function<void(bool)> callBack) override;
    bool CanMove() override;
    virtual bool canRotate() const;

    /// Samples the curve through the points (step 0.01) and walks it, replacing any walk under way.
    void SetPoints(const std::vector<engine::Vec3>& points, std::function<void(engine::Vec3)> onNext,
                   std::function<void()> callBack);
    /// Turns the body toward a point of the way.
    void OnNext(engine::Vec3 pos);
    engine::Transform* headTransform() const;

    static float GetMaxDistance(const std::vector<engine::Vec3>& points);
    /// Where a walk of `distance` along the points ends. With a cursor, a walk that goes on from a shorter one
    /// starts at the segment where that one stopped, with the same sum of the lengths before it, so the
    /// answer is the same to the bit as a walk from the first point.
    struct Walked {
        size_t segment = 1;
        float before = 0, distance = 0;
    };
    static engine::Vec3 GetPositionAtDistance(const std::vector<engine::Vec3>& points, float distance,
                                              Walked* walked = nullptr);

    void Awake() override;

protected:
    void OnDestroyMotor() override { IsMoving = false; }
    engine::Routine IEMove(std::vector<engine::Vec3> samples, std::function<void(engine::Vec3)> onNext,
                           std::function<void()> callBack);
    Hero_Attack* hero_Attack = nullptr;
};

/// How a hero looks alive: its legs stride while it walks and stand while it does not, its body kicks back
/// at each shot and swells for a moment when its skill fires.
class HeroAnimate : public engine::Component {
public:
    std::string legs = "Body/Legs";   ///< Child path of the legs' Animator.
    std::string torso = "Body/Look";  ///< Child path of the part that kicks and swells.
    float kick = 0.06f;               ///< World units of the kick back along the body's facing.
    FIELDS(legs, torso, kick)

    void Kick();
    void Cast();
    void Awake() override;
    void Update() override;

private:
    Hero_Motor* motor_ = nullptr;
    engine::Vec3 rest_{0, 0, 0};
    engine::Vec2 restScale_{1, 1};
    float kickLeft_ = 0, castLeft_ = 0;
    bool walking_ = false, rested_ = false;
};

}  // namespace redoubt
