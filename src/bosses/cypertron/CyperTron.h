#pragma once
// The CyberTron: a robot boss that stands where its map puts it. It waits out the first three waves, shows
// itself with an appearance and the boss warning, and then turns its skills (bosses/cypertron/Skills.h) on
// the guns and heroes in three tries at a time, resting between them. When nothing else is left to fight it
// stops and gives up its place in the enemy count; killed, it goes down in a chain of blasts.
#include <functional>
#include <string>
#include <vector>

#include "battle/FindTarget.h"
#include "battle/Waves.h"
#include "engine/scene/Routine.h"

namespace engine {
class SkeletonAnimator;
}

namespace redoubt {

class Base_Healthy;
class ClipAnimation;

/// A skill the brain may choose: a target finder over the guns and heroes around the robot, which the brain
/// asks whether it has anything to aim at and then starts, waiting until it has run its course.
class CyperTron_SkillAction : public Base_FindTarget {
public:
    float Range = 20;
    std::vector<MovementType> TypeTargets;
    FIELDS_EXTEND(Base_FindTarget, Range, TypeTargets)

    float range() const override { return Range; }
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return TypeTargets; }

    /// Starts the skill's routine; `running()` holds until it ends or is stopped.
    virtual engine::RoutineId Action();
    /// Ends the skill at once.
    virtual void Stop();
    bool CanAction() { return FindTarget() != nullptr; }
    bool running() const { return running_; }
    /// The robot's data, or null when its data is of another kind.
    const CyperTronData* data() const;

    void Awake() override;
    void OnDestroy() override;

protected:
    virtual engine::Routine IEAction() = 0;
    /// Plays `state` and lets the brain go on a second later, while the state plays on (its attack goes
    /// at an event of it).
    engine::Routine IEPlayAndRelease(const std::string& state);
    /// Calls `fire` at each `event` of `state` that comes while the skill runs (or, with `always`, at any
    /// time: a salvo's event may come after the brain has gone on).
    void FireAt(const std::string& state, const std::string& event, bool always, std::function<void()> fire);
    ClipAnimation* clipAnimation = nullptr;
    Base_Data* base_Data = nullptr;
    bool running_ = false;

private:
    int eventToken_ = 0;
};

/// The brain. Hidden (neither seen nor hit) until its appearance has played; it joins the enemy count at
/// its warning and leaves it once, either when every wave has been sent and it is the last enemy (it then
/// stands idle) or when its dying clip ends.
class CyperTron_Action : public engine::Component, public IObjectInit, public IVisible {
public:
    std::string stateApear = "apear";
    std::string bossName = "bossWarning_cypertron";  ///< The language key of the name on the boss warning.
    float restAfterSkill = 8;            ///< Seconds after each skill.
    float pauseAfterTries = 10;          ///< Seconds after each set of three tries.
    bool apear = false;
    FIELDS(stateApear, bossName, restAfterSkill, pauseAfterTries, apear)

    void Init() override;
    bool IsVisible() override { return apear; }
    /// Stops the brain and every skill.
    void Clean();
    /// Gives up the robot's place in the enemy count, once; nothing when it holds none.
    void ReleaseCount();
    bool counted() const { return counted_; }
    /// Whether the brain has ended at its leave test.
    bool idle() const { return idle_; }
    const std::vector<CyperTron_SkillAction*>& skills() const { return cyperTron_SkillActions; }

    void Awake() override;
    void Start() override;

private:
    engine::Routine IEAction();
    ClipAnimation* clipAnimation = nullptr;
    Base_Healthy* base_Healthy = nullptr;
    std::vector<CyperTron_SkillAction*> cyperTron_SkillActions;
    bool counted_ = false;
    bool idle_ = false;
};

/// The death: the dying clip with a chain of blasts over the body, one every half second, each with a
/// sound; when the clip ends the robot leaves the count and the field in a final blast and a long shake,
/// leaving its wreck.
class CyperTron_Destroy : public engine::Component, public IObjectInit {
public:
    engine::TemplateRef effSouce;
    engine::TemplateRef effEndSource;
    engine::TemplateRef wreckSource;          ///< The burnt husk left where it stood; may be empty.
    std::vector<std::string> posExplosives;   ///< Child paths, in the order the blasts go off.
    std::vector<std::string> sounds;          ///< One is chosen at random for each blast.
    std::string stateDie = "die";
    FIELDS(effSouce, effEndSource, wreckSource, posExplosives, sounds, stateDie)

    void Init() override;
    void OnKnockedDown();
    bool dying() const { return dying_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine IEDestroy();
    void OnComplete(const std::string& animationName);
    void PlayRandomSound();
    void DetachBlasts();
    ClipAnimation* clipAnimation = nullptr;
    Base_Healthy* base_Healthy = nullptr;
    std::vector<engine::ObjectId> blasts_;
    int completeToken_ = 0;
    bool dying_ = false;
};

/// Where the robot stands on each map a stage may be fought on: a clearing of the map, away from its roads
/// and gun points, listed by the map object's name. It faces the middle of the field.
class CyperTron_Stand : public engine::Component {
public:
    struct Spot {
        std::string map;  ///< The map object's name, as "Map05".
        engine::Vec2 position{0, 0};
        FIELDS(map, position)
    };
    std::vector<Spot> spots;
    float clearance = 1.4f;  ///< How far roads and build points must stay from a spot.
    FIELDS(spots, clearance)

    const Spot* SpotFor(const std::string& mapName) const;
    /// What is wrong with the spot for a map (built in the content check's scratch scene); empty when fine.
    std::string Fault(engine::GameObject& map) const;
    void Awake() override;
};

/// The robot's moving parts: each state of its ClipAnimation plays the skeleton clip of the same name
/// (prefixed), the body shows from the appearance on, each telegraph (and the switch-off wave) is out only
/// while its state plays, and the armour plates break off one by one as its health falls.
class CyperTron_Rig : public engine::Component, public IObjectInit {
public:
    struct Plate {
        std::string path;        ///< Child path of the plate's sprite.
        float breakAt = 0.5f;    ///< Share of health below which it breaks off.
        engine::Vec2 fall{0, -1};  ///< Which way it is thrown, in the robot's axes.
        FIELDS(path, breakAt, fall)
    };
    /// A part shown only while a state plays: a telegraph, or the switch-off wave.
    struct During {
        std::string path;
        std::string state;
        FIELDS(path, state)
    };
    std::string clipPrefix = "cypertron_";
    std::string body = "Body";
    std::string idleState = "idle";
    std::string dieState = "die";
    std::vector<During> during;
    std::vector<Plate> plates;
    engine::TemplateRef breakEffect;
    std::string breakSound = "cypertron_break";
    std::string hitSound = "cypertron_hit";  ///< At most one every 0.3 s.
    std::string landEvent = "land";          ///< The event at which its landing shakes the camera.
    std::string bar = "Bar";                 ///< Child path of the health bar, kept level above it.
    float barHeight = 2;
    /// A robot standing higher than this (world y) hangs its bar `barHeight` under it instead, so that the
    /// battle's top bar never covers it.
    float barBelowFrom = 1e9f;
    FIELDS(clipPrefix, body, idleState, dieState, during, plates, breakEffect, breakSound, hitSound, landEvent,
           bar, barHeight, barBelowFrom)

    void Init() override;
    /// How many plates have broken off.
    int broken() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct PlateState {
        engine::ObjectId object;
        engine::Vec3 rest{0, 0, 0};
        float restRotation = 0;
        bool broken = false;
        float t = 0;
    };
    void OnStart(const std::string& state);
    void OnComplete(const std::string& state);
    void OnEvent(const std::string& event);
    void OnHp(float hp, float max);
    void Break(size_t i);
    ClipAnimation* clipAnimation = nullptr;
    engine::SkeletonAnimator* skeleton = nullptr;
    Base_Healthy* base_Healthy = nullptr;
    std::vector<PlateState> plates_;
    std::vector<std::pair<engine::ObjectId, std::string>> during_;  ///< The parts of `during`, found once.
    engine::ObjectId bar_;
    int startToken_ = 0, completeToken_ = 0, eventToken_ = 0;
    double nextHitSound_ = 0;
};

/// The content check's rule for a map boss: the robot's parts named in its template exist, and each map
/// the stage may be fought on has a clear spot for it.
std::string CheckCyperTronOnMap(engine::GameObject& boss, engine::GameObject& map, engine::DataCheck& check);

}  // namespace redoubt
