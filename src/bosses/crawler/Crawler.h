#pragma once
// Baron Crawler, a boss that belongs to its map rather than to a wave. It waits below the field until the
// fourth wave is under way, then digs from hole to hole ("CrawlerHoleFlags" of the map); from each hole it
// makes three tries at its skills against the guns and heroes in reach, and every dig after the first leaves
// a clutch of eggs on a road. It counts as one enemy from its warning until it digs away or dies, and digs
// away once every wave has been sent and it is the last enemy left.
#include <string>
#include <vector>

#include "battle/FindTarget.h"
#include "battle/Health.h"

namespace redoubt {

class ClipAnimation;
class CrawlerData;
class Crawler_ThrowEggs;
class ObjectCollision;

/// Where the Crawler waits before it comes up and digs out to when it leaves the field: off the map's right
/// edge, beyond what the widest screen shows of the ground round the field.
inline constexpr engine::Vec3 kCrawlerExit{40, 0, 0};

/// One dig: down into the ground, eggs thrown from the hole it leaves, two seconds under, then up at the
/// destination facing down. While it digs in or comes out it can be neither targeted nor hurt.
class Crawler_Movement : public engine::Component, public IVisible {
public:
    std::string stateHide = "hide";
    std::string stateApear = "apear";
    std::string bodyRotate = "Body";  ///< Child path of the turning body.
    engine::Vec3 destination{0, 0, 0};
    bool begin = false;  ///< Set once the first dig has gone under: that one throws no eggs.
    FIELDS(stateHide, stateApear, bodyRotate, destination, begin)

    engine::Routine IESetDestination(engine::Vec3 position);
    /// Starts a dig on this component; `moving()` holds until it has ended.
    void SetDestination(engine::Vec3 position);
    /// Ends a dig under way where it is (the Crawler's death).
    void Halt();
    bool moving() const { return moving_; }
    /// Digging in or coming out: what the animation plays now.
    bool isMoving() const;
    bool IsVisible() override { return !isMoving(); }
    engine::Transform& BodyRotate() const;

    void Awake() override;

private:
    engine::Routine IERun(engine::Vec3 position);
    ClipAnimation* clipAnimation = nullptr;
    Crawler_ThrowEggs* crawler_ThrowEggs = nullptr;
    bool moving_ = false;
};

/// A skill the brain may pick: it finds a gun or hero in reach, turns the body toward it, plays its
/// animation and releases its attack. `Action` starts it on the skill itself; `running()` holds until it
/// has ended by itself or been stopped.
class Crawler_SkillAction : public Base_FindTarget, public IObjectInit {
public:
    float Range = 20;
    std::vector<MovementType> TypeTargets;
    std::string bodyRotate = "Body";  ///< Child path of the part turned toward the target.
    std::string telegraph;            ///< Child path shown while the attack winds up; may be empty.
    FIELDS_EXTEND(Base_FindTarget, Range, TypeTargets, bodyRotate, telegraph)

    float range() const override { return Range; }
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return TypeTargets; }

    bool CanAction() { return FindTarget() != nullptr; }
    void Action();
    /// Ends the skill at once.
    virtual void Stop();
    bool running() const { return running_; }
    const CrawlerData* data() const;

    void Init() override { Stop(); }
    void Awake() override;

    /// Where a skill aims at a unit: the centre of its body, else its position.
    static engine::Vec2 AimPoint(engine::GameObject& target);
    /// The rotation, in degrees, that turns the body's front (down, 0 -1) toward `point`.
    float AimRotation(engine::Vec2 point) const;
    /// One frame's turn toward `degrees`, at most `speed` degrees a second of game time.
    void TurnToward(float degrees, float speed);
    /// How far the body is from `degrees`, in degrees (0 to 180).
    float AngleTo(float degrees) const;
    engine::Transform& BodyRotate() const;

protected:
    virtual engine::Routine IEAction() = 0;
    void ShowTelegraph(bool on);
    ClipAnimation* clipAnimation = nullptr;
    Base_Data* base_Data = nullptr;

private:
    engine::Routine IERun();
    bool running_ = false;
};

/// The brain: the entrance, the digs and the three tries at each hole, and the way out.
class Crawler_Action : public engine::Component, public IObjectInit {
public:
    std::string collision = "Body/Claws";  ///< Child path of the claws' contact damage.
    std::string bossName = "bossWarning_crawler";  ///< The language key of the name on the boss warning.
    std::vector<engine::Vec3> pointFlags;  ///< The map's holes, in child order.
    engine::Vec3 pointCurrent{0, 0, 0};
    bool counted = false;  ///< Holds 1 of the battle's enemy count.
    bool entered = false;  ///< The warning has been raised.
    bool ended = false;    ///< Has dug away off the field.
    float restAfterSkill = 13;
    float waitEntrance = 10;
    FIELDS(collision, bossName, pointFlags, pointCurrent, counted, entered, ended, restAfterSkill, waitEntrance)

    /// The holes of a map: the world positions of the children of its "CrawlerHoleFlags", in order.
    static std::vector<engine::Vec3> HolesOf(engine::GameObject* flags);
    /// The hole to dig to from `current`: one of the others, drawn at random.
    static engine::Vec3 PickHole(const std::vector<engine::Vec3>& holes, engine::Vec3 current);

    void Init() override;
    /// Starts a dig to another hole; `moving()` of the movement holds until it has ended.
    void MoveRandom();
    /// Stops the brain and every skill.
    void Clean();
    /// Gives back the Crawler's share of the enemy count, once.
    void Uncount();

    void Awake() override;
    void Start() override;

private:
    engine::Routine IEAction();
    Crawler_Movement* crawler_Movement = nullptr;
    std::vector<Crawler_SkillAction*> crawler_SkillActions;
    Base_Data* base_Data = nullptr;
    Base_Healthy* base_Healthy = nullptr;
};

/// Carried by each of the Crawler's legs.
class ClawlerLeg : public engine::Component {};

/// The Crawler's death: the boss price, its share of the count given back, the wreck left on the ground
/// and the knock-down blasts along its body.
class Crawler_Destroy : public Object_Destroy {
public:
    int price = 1000;
    engine::TemplateRef wreck;
    int paid = 0;
    FIELDS_EXTEND(Object_Destroy, price, wreck, paid)

protected:
    void OnKnockedDown() override;
};

}  // namespace redoubt
