#pragma once
// The alien-ship level, laid over the stage's map by its wave table: from the second wave ship spawners keep
// small craft flying down the map's air road; when the fourth wave begins the ship is announced, the spawners
// stop and the ship flies in. At the end of its flight it fights in phases: rocket pods, then the bubble
// spawner joined 180 s later by the alien spawner, then the nuclear core. Every damage of its parts is
// multiplied by AlienShipSettings' `ratioDamage`.
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "battle/Enemy.h"
#include "engine/physics/Collider.h"

namespace redoubt {

class PathMovement;

/// Finds `path` below the object first, then below its parent, and so up to the root: the parts of the
/// ship name each other by their paths from a common ancestor.
engine::GameObject* FindAbove(engine::GameObject& from, const std::string& path);

/// The level's root: waits for the fourth wave, then announces the ship, shakes the camera, starts the
/// boss music, switches the ship on and the ship spawners off.
class AlienShipController : public engine::Component {
public:
    std::string alienShipObj = "Ship";         ///< Child path of the ship, switched off until it is called.
    std::string shipSpawners = "ShipSpawners";  ///< Child path of the object holding the ship spawners.
    std::string bossName = "bossWarning_alienship";  ///< The language key of the name on the boss warning.
    int waveCall = 4;
    FIELDS(alienShipObj, shipSpawners, bossName, waveCall)

    void Awake() override;
    void Start() override;

private:
    engine::Routine IEAction();
};

/// Sends craft of one kind down a road, at most `max` of them alive at once. Its craft are not on the
/// field's count. `path` names a Path object below the level or among the map's roads.
class ShipSpawner : public engine::Component {
public:
    std::string database;         ///< The kind's catalog entry, e.g. "enemies/pl_t2".
    std::string path = "Air0";
    int max = 5;
    engine::Vec2 timeSpawn{4, 7};  ///< Seconds between two craft, drawn between min (x) and max (y).
    FIELDS(database, path, max, timeSpawn)

    /// The craft sent that are still out; knocked down, arrived or gone back to the pool, a craft leaves it.
    std::vector<engine::ObjectId> enemies;
    void RemoveEnemy(engine::GameObject* e);
    /// The road the craft take: the named path's lanes, or null.
    const Lanes* Road();

    void Start() override;

private:
    engine::Routine IESpawnShips();
    void Prune();
    std::vector<engine::ObjectId> subscribed_;
};

/// The ship: flies its path's first lane, then runs its phases. On the field's count from its
/// initialisation until its core has gone.
class AlienShip : public engine::Component, public IObjectInit {
public:
    std::string path = "Flight";          ///< A Path object, found from the ship upwards.
    float speed = 1.6f;
    std::vector<std::string> rockets;     ///< Child paths of the rocket pods.
    std::string bubbleSpawner = "BubbleSpawner";
    std::string alienSpawner = "AlienSpawner";
    std::string nuclear = "Nuclear";
    FIELDS(path, speed, rockets, bubbleSpawner, alienSpawner, nuclear)

    enum class Phase { off, flying, rockets, bubbles, spawners, nuclear, gone };
    Phase phase = Phase::off;

    void Init() override;
    void Action();
    /// Takes the ship off the field's count, once per initialisation.
    void Release();
    bool released() const { return released_; }
    /// Battle time of the last hit sound of any of its parts.
    double lastHitSound = -1e9;

    void Awake() override;
    void Start() override;

private:
    engine::Routine IEAction();
    engine::GameObject* Part(const std::string& p) const;
    PathMovement* pathMovement_ = nullptr;
    bool released_ = true;
};

/// The stats of a ship's part: its template's data with the damage times `ratioDamage`, and the battle money
/// the part pays when the guns bring it down (the stage's rules for rewards apply, as for every enemy).
class AlienShipElement_Data : public Base_Data {
public:
    AttackData data;  ///< The part's stats, in place of the plain unit data.
    int price = 0;
    int paid = 0;     ///< What its last fall paid.
    FIELDS(asset, data, price, paid)

    const BaseData* Source() const override;
    void Awake() override;
    void Start() override;
};

/// The look of a ship's part: intact while it lives, its wreck once it is destroyed. Both are paths from
/// the part's parent, so the wreck stays in view when the part is switched off.
class AlienShipElementBroken : public engine::Component, public IObjectInit, public IObjectDestroy {
public:
    std::string activeObj;  ///< May be empty.
    std::string brokenObj;
    FIELDS(activeObj, brokenObj)

    void Init() override;
    void OnDestroyObject() override;

private:
    void Show(bool intact);
};

/// A ringing thud when a part of the ship is hit, at most one every `gap` seconds for the whole ship.
class AlienShipHitSound : public engine::Component {
public:
    std::string sound = "alienship_hit";
    float gap = 0.25f;
    FIELDS(sound, gap)

    void Awake() override;
    void Start() override;

private:
    AlienShip* ship_ = nullptr;
    double lastOwn_ = -1e9;  ///< For a part without a ship above it.
};

/// The ship's life while it flies and hovers, all of it looks: its engine flames flicker, its running lights
/// blink round the hull one after another, and its shadow drifts and breathes as if the ship rose and sank a
/// little. Nothing that is hit or aimed at moves. Once the ship is done (its core gone) the engines die.
class AlienShipHover : public engine::Component {
public:
    std::vector<std::string> engines;  ///< Child paths of the flames (sprites pivoted at their nozzles).
    std::vector<std::string> lights;   ///< Child paths of the running lights, in the order they blink.
    std::string shadow = "Shadow";
    float drift = 0.14f;  ///< World units the shadow slides out and back as the ship rises and sinks.
    float period = 3.6f;  ///< Seconds of one rise and sink.
    float blink = 1.4f;   ///< Seconds for the lights to go once round.
    FIELDS(engines, lights, shadow, drift, period, blink)

    void Start() override;
    void Update() override;

private:
    AlienShip* ship_ = nullptr;
    engine::Vec3 shadowAt_{0, 0, 0};
    engine::Vec2 shadowScale_{1, 1};
};

/// The ship's keel: whatever lies under it on `layerTarget` (deeper than the keel) takes 999 damage in every
/// physics step it touches it.
class AlienShipCollision : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    FIELDS(layerTarget)

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override { Crush(other); }
    void OnTriggerStay(engine::Collider& other) override { Crush(other); }

private:
    void Crush(engine::Collider& other);
    uint32_t mask_ = 0;
};

/// A piece of hull knocked off the ship: it tumbles, drops toward the ground and fades, then switches off.
class FallingWreck : public engine::Component {
public:
    float time = 1.4f;
    float spin = 160;    ///< Degrees a second, either way.
    float drop = 2.2f;   ///< Units it falls down the screen.
    std::string look = "Look";
    FIELDS(time, spin, drop, look)

    void OnEnable() override;

private:
    engine::Routine IEFall();
};

}  // namespace redoubt
