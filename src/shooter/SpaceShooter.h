#pragma once
// The space shooter a new player flies before the first battle: Scarlett's ship climbs an endless starfield
// while enemy craft come down the lanes of a scrolling plane; 8 s before the end of its 45 s count a
// spider boss drops in, and at 0 the curtain closes on the first battle. The ship follows the finger and
// fires a volley upward every 0.1 s by itself; nothing can destroy it, and only the count ends the flight.
#include <functional>
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "foundation/Ids.h"

namespace engine {
class Animator;
}

namespace redoubt {

class EnemyDatabase;

/// The scroll speed of the whole scene, in world units a second.
struct MapRunetimeData {
    static inline float speedMovement = 0.5f;
};

/// The countdown on the screen: hours, minutes and seconds, shown from the full time down to 1 s.
class Timer : public engine::Component {
public:
    std::string group = "Group", timeText = "Group/Text";
    FIELDS(group, timeText)

    static Timer* Instance() { return instance_; }
    /// `onCount` gets the time left after each second; `callback` comes at 0.
    static void StartCount(double seconds, std::function<void(double)> onCount, std::function<void()> callback);
    static std::string Format(double seconds);
    engine::Routine IEAction(double seconds, std::function<void(double)> onCount, std::function<void()> callback);

    void Awake() override;
    void OnDestroy() override;

private:
    static inline Timer* instance_ = nullptr;
};

class SpaceShooter_GamePlay_Controller : public engine::Component {
public:
    double countSeconds = 45;
    double bossAt = 8;  ///< Seconds left when the boss comes in.
    FIELDS(countSeconds, bossAt)

    bool bossIn = false;
    void Start() override;
    void OnCount(double remaining);
    void OnTimerDone();
};

/// A starfield layer: its picture scrolls down within its rectangle at the scene's speed times `factor`.
class SpaceShooter_Background : public engine::Component {
public:
    float factor = 1;
    float height = 15.36f;  ///< World units the picture spans.
    FIELDS(factor, height)
    float speed() const { return MapRunetimeData::speedMovement * factor; }
    void Update() override;
};

/// The plane that carries the enemies' lanes down the screen; its Path children are the lanes.
class SpaceShooter_Plane : public engine::Component {
public:
    static SpaceShooter_Plane* Instance() { return instance_; }
    float speed() const { return MapRunetimeData::speedMovement; }
    /// The lanes of a way and movement type, in the plane's own space; empty when it has none.
    std::vector<const std::vector<engine::Vec3>*> Lanes(WayType way, MovementType type);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline SpaceShooter_Plane* instance_ = nullptr;
};

/// The settings button of the flight: a new player flies without it; one who has won the first battle
/// and comes back here has it.
class SpaceShooter_InGame_ButtonSettings : public engine::Component {
public:
    void Start() override;
};

/// The curtain that closes on the flight and opens the next scene.
class SmoothLoadingManager : public engine::Component {
public:
    std::string tipText = "Frame/Tip";
    float closeSeconds = 1.2f;
    FIELDS(tipText, closeSeconds)

    std::string sceneName;
    bool closing = false;
    static SmoothLoadingManager* Instance() { return instance_; }
    static void LoadScene(const std::string& sceneName);
    /// The curtain is closed: the next scene loads.
    void Load();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine IEClose();
    static inline SmoothLoadingManager* instance_ = nullptr;
};

/// Two endless streams: a big craft every 3 s, a small one every 0.35 s, each kind drawn with weights that
/// favour the kinds with the least health.
class SpaceShooter_GamePlay_SpawnEnemies : public engine::Component {
public:
    std::vector<EnemyID> bigEnemies{EnemyID::tk_t1,  EnemyID::tk_t2,  EnemyID::tk_t3,  EnemyID::tk_t4,  EnemyID::tk_t5,
                                    EnemyID::tk_t6,  EnemyID::tk_t7,  EnemyID::tk_t8,  EnemyID::tk_t9,  EnemyID::tk_t10,
                                    EnemyID::tk_t11, EnemyID::tk_t12, EnemyID::tk_t13, EnemyID::tk_t14, EnemyID::tk_t15,
                                    EnemyID::tk_t16, EnemyID::tk_t17, EnemyID::tk_t18, EnemyID::tk_t20};
    std::vector<EnemyID> smallEnemies{EnemyID::fleas, EnemyID::hexel, EnemyID::hooves, EnemyID::jyrex,
                                      EnemyID::pl_t1, EnemyID::pl_t2, EnemyID::pl_t3,  EnemyID::pl_t4,
                                      EnemyID::tk_s0, EnemyID::tk_s1, EnemyID::tk_s2,  EnemyID::tk_t0};
    FIELDS(bigEnemies, smallEnemies)

    int spawned = 0;
    void Start() override;
    /// Brings one craft of the kind onto a lane of the plane; null when the kind has no craft or no lane.
    static engine::GameObject* InitEnemy(const EnemyDatabase* database);
    /// Index into `list` of the kind a draw `r` in [0, 1) picks with growth term `g`.
    static size_t Pick(const std::vector<const EnemyDatabase*>& list, float g, float r);

private:
    engine::Routine IESpawn(std::vector<EnemyID> kinds, float interval);
};

/// An enemy craft: its health and its flight down its lane; shot down, it bursts.
class SpaceShooter_Enemy : public engine::Component, public IObjectInit, public IDamageable {
public:
    float speed = 1.5f;  ///< Units a second along its lane, on top of the plane's scroll.
    engine::TemplateRef explosion{"shooter/explosion"};
    std::string explosionSound = "shooter_burst";
    int score = 10;
    FIELDS(speed, explosion, explosionSound, score)

    float hp = 0, maxHp = 1;
    std::vector<engine::Vec3> lane;
    size_t next = 0;

    /// Whether the craft has been on the screen; off it, shots pass it by.
    bool visible() const;
    void Init() override;
    void TakeDamage(engine::Component* taker, float loss) override;
    void Update() override;

private:
    engine::Routine IEFlash();
};

/// Takes a craft away once it leaves the screen after having been on it; a craft still on its way in,
/// above the screen, is left alone.
class SpaceShooter_Enemy_Destroy : public engine::Component, public IObjectInit {
public:
    bool visible = false;  ///< It has been on the screen.

    static bool IsOutScreen(engine::Vec3 world);
    void Init() override { visible = false; }
    void LateUpdate() override;
};

/// The ship under the finger, within its bounds.
enum class ControlType { center = 0, offset = 1 };

class SpaceShooter_Spaceship_Controller : public engine::Component {
public:
    ControlType controlType = ControlType::center;
    float speedDrag = 1;
    engine::Vec2 bound{10, 5};
    float timeClick = 0.4f;
    FIELDS(controlType, speedDrag, bound, timeClick)

    bool hold = false;
    engine::Vec3 offset{0, 0, 0};
    float tCount = 0;
    int countDown = 0;
    engine::Vec2 posClick{0, 0};

    engine::Vec3 touchPosition() const;
    engine::Vec3 GetPosInScreen(engine::Vec3 position) const;
    bool DoubleClick();
    void MovementController();
    void Update() override;
};

/// The ship's gun loop: `Attack` every 0.1 s while it may.
class SpaceShooter_Spaceship_Attack : public engine::Component, public IObjectInit {
public:
    std::vector<std::string> layerTarget{"Enemy", "EnemyAir"};
    float damage = 100;
    bool canAttack = true;
    FIELDS(layerTarget, damage, canAttack)

    float timeAttack() const { return 0.1f; }
    void Init() override;
    virtual void Attack() = 0;

private:
    engine::Routine IEAttack();
};

/// Scarlett's volley: one straight shot up from each muzzle, one sound for all.
class SpaceShooter_Scarlett_Attack : public SpaceShooter_Spaceship_Attack {
public:
    engine::TemplateRef bulletSource{"shooter/shot"};
    std::vector<std::string> posAttacks{"Muzzles/Left", "Muzzles/Right"};
    FIELDS_EXTEND(SpaceShooter_Spaceship_Attack, bulletSource, posAttacks)

    int volleys = 0;
    void Attack() override;
};

/// Banks the ship with its sideways movement: the animator plays "left", "right" or "level".
class Spaceship_Animation : public engine::Component {
public:
    float direction = 0;
    FIELDS(direction)
    engine::Animator* anim = nullptr;
    engine::Vec3 oldPos{0, 0, 0};
    void Awake() override;
    void Update() override;
};

/// A shot flying straight for 20 units; what it meets on its target layers takes its damage.
class BulletStraight : public engine::Component {
public:
    engine::TemplateRef effectCollisionSource{"shooter/hit"};
    float speed = 24;
    float radius = 0.18f;
    FIELDS(effectCollisionSource, speed, radius)

    float damage = 0;
    uint32_t layerTarget = 0;
    engine::Vec3 dir{0, 1, 0};
    float travelled = 0;
    void Fire(engine::Vec3 dir);
    void Update() override;
};

}  // namespace redoubt

ENUM_NAMES(redoubt::ControlType, center, offset)
