#pragma once
// The faces through which combat units reach each other, and the life of a pooled unit.
//
// A combat unit (an enemy, a gun, a hero, a boss part, a targetable world object) is one scene object made of
// components, one per facet: data, health, effects, motor, target finder, attack loop, destroy sequence.
// Attackers, projectiles, effects and controls reach a unit only through the interfaces below, looked up on
// the target object (its first component that implements one, `object.Get<IDamageable>()`), never through a
// concrete class: damage always goes through IDamageable, health is read through IHealthy, healing through
// IHeal, effects through the effect interfaces, hiding through IVisible, the movement type through
// IMovementData, road progress through IEnemyMovement and the player's focus mark through ITarget.
//
// Units come from the scene's pool and go back to it by being switched off. ObjectInit drives that: taken
// from the pool and placed, a unit is initialised through every IObjectInit of it (health full, loops
// restarted); removed, it is cleaned up through every IObjectDestroy (effects ended, health 0) and switched off.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Map.h"
#include "engine/scene/Registry.h"
#include "battle/Pool.h"
#include "foundation/UnitData.h"

namespace redoubt {

/// A callback with any number of listeners, called in the order they were added. A listener added while
/// it runs is called from the next time on.
template <class... A>
class Multicast {
public:
    using Fn = std::function<void(A...)>;
    void Add(Fn f) { fns_.push_back(std::move(f)); }
    Multicast& operator+=(Fn f) {
        Add(std::move(f));
        return *this;
    }
    void Invoke(A... a) const {
        for (size_t i = 0, n = fns_.size(); i < n; ++i) fns_[i](a...);
    }
    void Clear() { fns_.clear(); }
    size_t size() const { return fns_.size(); }

private:
    std::deque<Fn> fns_;  // stable under push_back while a listener runs
};

// ---- the faces of a unit ---------------------------------------------------------------------------

/// Takes damage. `taker` is the component that deals it (a projectile, a gun, a contact); none for burn
/// ticks. `loss` is in hit points.
struct IDamageable {
    virtual ~IDamageable() = default;
    virtual void TakeDamage(engine::Component* taker, float loss) = 0;
};
struct IHealthy {
    virtual ~IHealthy() = default;
    virtual float GetCurrentHp() = 0;
    /// Hit points above 0.
    virtual bool IsLife() = 0;
};
struct IHeal {
    virtual ~IHeal() = default;
    virtual void Heal(float damageHeal) = 0;
    virtual bool CanHeal() = 0;
};
/// While any IVisible of a unit answers false, it can be neither targeted nor hurt.
struct IVisible {
    virtual ~IVisible() = default;
    virtual bool IsVisible() = 0;
};
struct IMovementData {
    virtual ~IMovementData() = default;
    virtual MovementType movementType() const = 0;
};
/// Road distance left to the end of the unit's path.
struct IEnemyMovement {
    virtual ~IEnemyMovement() = default;
    virtual float distanceExit() = 0;
};
/// Shows or hides the player's focus mark.
struct ITarget {
    virtual ~ITarget() = default;
    virtual void Select(bool value) = 0;
};
/// Ends every effect at once.
struct IAffect {
    virtual ~IAffect() = default;
    virtual void CleanAffects() = 0;
};
struct ISlow {
    virtual ~ISlow() = default;
    virtual void Slow(float intensity, float time) = 0;
    virtual bool IsSlow() const = 0;
};
struct IBurn {
    virtual ~IBurn() = default;
    virtual void Burn(float damage, float time) = 0;
    virtual bool IsBurn() const = 0;
};
struct IFreeze {
    virtual ~IFreeze() = default;
    virtual void Freeze(float time) = 0;
    virtual bool IsFreeze() const = 0;
};
struct IStun {
    virtual ~IStun() = default;
    virtual void Stun(float time) = 0;
    virtual bool IsStun() const = 0;
};
struct IShield {
    virtual ~IShield() = default;
    virtual void BuffShield(float time) = 0;
};
struct IHealing {
    virtual ~IHealing() = default;
    virtual void Healing(float healOneSecond, float time) = 0;
};
struct IVulnerable {
    virtual ~IVulnerable() = default;
    /// `vulnerableValue` is a percentage added to every hit.
    virtual void Vulnerable(float time, float vulnerableValue) = 0;
};

/// Whether no IVisible component of the object (not of its children) answers false.
bool IsVisibleUnit(const engine::GameObject& o);

// ---- the life of a pooled unit ---------------------------------------------------------------------

/// Initialises and cleans up the whole unit. With `initAwake` the object initialises itself each time it
/// is switched on; otherwise whoever takes it from the pool does, after placing it and before giving it a
/// path or a target.
class ObjectInit : public engine::Component {
public:
    bool initAwake = false;
    FIELDS(initAwake)

    /// Init() of every IObjectInit of the object and of its active descendants: the object first, then
    /// depth-first, on each object in the order of its components.
    void Init();
    /// OnDestroyObject() of every IObjectDestroy collected the same way; then the object is switched off,
    /// which returns it to its pool.
    void DestroyObject();
    /// Writes the object's layer number and name to the log.
    void LogLayer();
    void OnEnable() override;
};

/// A text tag on a damage source that the health of a target may read from the taker it is given.
class ObjectID : public engine::Component {
public:
    std::string id;
    FIELDS(id)
};

/// Where attackers aim, projectiles hit and effects attach on a unit: the child `center` (its own
/// transform when empty), and the sprites that overlay effects tint.
class Body : public engine::Component {
public:
    std::string center;                  ///< A child path; empty: this object.
    std::vector<std::string> Renderers;  ///< Child paths of sprites.
    FIELDS(center, Renderers)

    engine::Transform& Center() const;
    /// The unit's aim point: its Body's centre, or its own transform without a Body.
    static engine::Transform& Anchor(engine::GameObject& unit);
};

/// The stats of a combat unit: the asset it starts from, and its own copy, which every scaling by level,
/// wave or rank changes. Combat code reads `currentData` only.
class Base_Data : public engine::Component {
public:
    std::string asset;  ///< A BaseData asset by name; empty: `data` below.
    BaseData data;      ///< The stats written in the template when no asset is named.
    FIELDS(asset, data)

    std::unique_ptr<BaseData> currentData;
    /// The record the unit starts from: shared by every unit of the template, never changed.
    virtual const BaseData* Source() const;
    const AttackData* attackData() const { return dynamic_cast<const AttackData*>(currentData.get()); }
    /// The creation hook: a member-wise copy of the source.
    void Awake() override;
    /// A fresh copy of the source (subclasses that scale call it first).
    void ResetData();
};

/// The data of a targetable world object that has health but no unit data of its own kind: it moves on
/// the road for the target finders.
class Object_Data : public Base_Data, public IMovementData {
public:
    MovementType movementType() const override { return MovementType::road; }
};

/// The knock-down sequence of units that need no special death: one explosion at each point in turn, 0.5 s
/// apart, left behind when the unit goes; then the final explosion at the body with a sound and a shake;
/// then the unit is cleaned up and switched off.
class Object_Destroy : public engine::Component {
public:
    engine::TemplateRef effSouce;
    engine::TemplateRef effSouceEnd;           ///< May be empty.
    std::vector<std::string> posExplosives;    ///< Child paths, in order.
    std::vector<std::string> sounds;           ///< Sound keys; one is chosen at random for each blast.
    FIELDS(effSouce, effSouceEnd, posExplosives, sounds)

    void Awake() override;
    void Start() override;

protected:
    virtual void OnKnockedDown();
    engine::Routine IEDestroy();
    /// The chain of blasts over `posExplosives`, 0.5 s apart, then the final blast with its shake.
    engine::Routine IEBlasts();
    /// Cleans the object up and switches it off.
    void DestroySelf();
    void PlayRandomSound();
    class Base_Healthy* base_Healthy = nullptr;
    Body* body = nullptr;

private:
    bool listening_ = false;  ///< the start hook has run and listens in its place
};

/// Initialises a boss only when remote configuration does not take it out of the game.
class BossInit : public engine::Component {
public:
    /// Reads a boolean of remote configuration; until the online services set it, every answer is the
    /// default.
    static inline std::function<bool(const std::string& key, bool fallback)> remoteBool;
    static constexpr const char* kKey = "config_removed_boss_spaceshooter";
    void Awake() override;
};

/// Switches an object off after `seconds` of game time, withdrawn when it is switched off sooner.
void SwitchOffLater(engine::GameObject& o, float seconds);

}  // namespace redoubt
