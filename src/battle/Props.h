#pragma once
// The small things a map carries besides its roads and gun points: monster eggs that hatch enemies onto
// the road, a dog that runs its own trails, castles that break when hit, barriers that shudder under
// beams, mines that flash a marker, a landing ship, shadows that follow what rises, birds, and the registry of
// named map objects. Each runs by itself from the moment its object starts or is switched on.
#include <map>
#include <string>
#include <vector>

#include "battle/Combat.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace redoubt {

class PathMovement;
class EnemyDatabase;

/// An egg by the road. It finds its place on the nearest normal road (a centre-lane point within 2 of
/// it, from the second point on) and, after every wave change, hatches one or two enemies of its kind
/// onto that road up to ten times, each time 6 to 21 whole seconds after the next wave may be called.
/// An egg farther than 2 from every road never hatches, and none hatches once the battle's end is called.
class MonsterEgg : public engine::Component {
public:
    std::string anim;       ///< Child path of its animator (empty: its own object); plays "Broken".
    std::string dataSpawn;  ///< The EnemyDatabase that hatches.
    int startIndex = 0;     ///< The lane point where hatched enemies join; found at start.
    FIELDS(anim, dataSpawn, startIndex)

    /// The lanes of the road it sits on, or none.
    const Lanes* path() const { return path_; }
    /// Restarts the hatching.
    void Spawn();

    void Start() override;

    static constexpr float kReach = 2;
    static constexpr float kBreak = 1.383f;

private:
    engine::Routine IESpawn();
    void Hatch(int lane);
    const Lanes* path_ = nullptr;
    const EnemyDatabase* database_ = nullptr;
    engine::Animator* animator_ = nullptr;
    engine::RoutineId spawning_;
};

/// A castle on the map: whole after Init, broken by any hit, whatever its damage. It has no health, so
/// attackers never choose it; only what touches it breaks it.
class Castle : public engine::Component, public IObjectInit, public IDamageable {
public:
    std::string activeObj = "Active";
    std::string brokenObj = "Broken";
    FIELDS(activeObj, brokenObj)

    void Init() override { Active(true); }
    void Active(bool active);
    bool IsBroken() const { return broken_; }
    void TakeDamage(engine::Component* taker, float loss) override { Active(false); }
    void Start() override { Active(true); }

private:
    bool broken_ = false;
};

/// A dark veil over the field: when its object's animator starts `state`, the veil's sprite darkens to
/// `darkness` over `fall` seconds, holds for `hold` and clears again over `lift`, which a boss's entrance
/// plays to draw the eye.
class Veil : public engine::Component {
public:
    std::string state = "Fade";
    float darkness = 0.55f, fall = 0.4f, hold = 0.8f, lift = 2.5f;
    FIELDS(state, darkness, fall, hold, lift)

    void Awake() override;

private:
    engine::Routine IEFade();
};

/// A barrier that plays its animator's "hit" when a beam meets it. It takes no damage.
class Barrier : public engine::Component {
public:
    void Awake() override;
    void TakeDamage();

private:
    engine::Animator* anim_ = nullptr;
};

/// A mine: each time it is switched on it shows its marker for `timeDelay` seconds.
class LandExplosive : public engine::Component {
public:
    std::string landObj = "Marker";
    float timeDelay = 2;
    FIELDS(landObj, timeDelay)

    void OnEnable() override;

private:
    engine::Routine IEShow();
};

/// The registry of the map's named objects: every object of its subtree tagged "Inviroment", by name.
class Inviroment : public engine::Component {
public:
    static Inviroment* Instance();
    /// The registered object of that name; none without a registry or such a name.
    static engine::GameObject* GetObject(const std::string& name);
    /// Registers the tagged objects of a tree laid over the map after it woke (`MapOverlay`).
    static void Add(engine::GameObject& tree);

    void Awake() override;
    void OnDestroy() override;

private:
    std::map<std::string, engine::ObjectId> objectInviroments_;
};

/// A decoration that the battle music switches on and off with the desert's part of a battle.
class EnviroimentObj : public engine::Component {
public:
    std::string Obj;  ///< Child path; empty: nothing to switch.
    FIELDS(Obj)

    static EnviroimentObj* Instance();
    void SetActiveDesert(bool on);

    void Awake() override;
    void OnDestroy() override;
};

/// A landing ship: every `fly` seconds (0: never) it lifts its hull off the ground on its engines and sets
/// it down again, shaking the camera as it touches down, with its sounds.
class Ship : public engine::Component {
public:
    std::string m_Ship = "Hull";
    std::string Durst = "Dust";
    float fly = 0;
    FIELDS(m_Ship, Durst, fly)

    void GetDurst();
    void PlaySoundWild();
    void PlaySoundShipLauding();
    void PlaySoundShipUp();

    void Start() override;
    static constexpr float kFlyHeight = 1.6f;

private:
    engine::Routine IEFly();
};

/// A shadow that follows its target on the ground, sliding sideways as the target rises.
class Shadow : public engine::Component {
public:
    std::string target;  ///< Path of the target from this object's parent.
    engine::Vec2 offset{0, 0};
    FIELDS(target, offset)

    void LateUpdate() override;
};

/// Draws its parent nearer the viewer the higher it stands: the parent's local z is minus this object's
/// local y.
class ObjectHeight : public engine::Component {
public:
    void LateUpdate() override;
};

/// Birds now and then: after a random wait within `Timerate`, one of its particle systems plays.
class randomBirds : public engine::Component {
public:
    std::vector<std::string> ps;  ///< Child paths of the particle systems.
    engine::Vec2 Timerate{6, 14};
    double targetTime = 0;
    FIELDS(ps, Timerate, targetTime)

    void Start() override;
    void LateUpdate() override;

private:
    double Next() const;
};

/// The dog of a map: runs its first trail, stops to bark, turns back and runs its second. `loop` (seconds
/// between actions, 0: only when called) lets it do this by itself.
class Dog : public engine::Component {
public:
    std::string stateAttack = "attack", stateTurnback = "turnback", stateRun = "run";
    std::string body = "Body", body2 = "Body/Flip", helpObj;
    std::string path1, path2;  ///< Paths of the trails' Path objects, from the map's root.
    float speed = 4;
    float loop = 0;
    FIELDS(stateAttack, stateTurnback, stateRun, body, body2, helpObj, path1, path2, speed, loop)

    static Dog* Instance();
    void Action1();
    void Action2();
    void Action3();
    bool FacingLeft() const { return left_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine IEAction1();
    engine::Routine IEAction2();
    engine::Routine IEAction3();
    engine::Routine IELoop();
    const Lane* Trail(const std::string& path);
    void Step(engine::Vec3 next);
    void ShowHelp(bool on);
    engine::Animator* anim_ = nullptr;
    PathMovement* mover_ = nullptr;
    engine::RoutineId action_;
    bool arrived_ = false, left_ = false;
};

}  // namespace redoubt
