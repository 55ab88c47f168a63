#pragma once
// The basic enemy: its data scaled at each spawn, its health with the stage's damage roll, its motor on a
// lane, the road end that costs a life, its death that pays, and the small parts around them. Special
// enemies and bosses reuse these components or derive from them.
#include <string>
#include <vector>

#include "battle/FindTarget.h"
#include "battle/Health.h"
#include "battle/Motor.h"
#include "battle/GameSetup.h"

namespace engine {
class Animator;
}

namespace redoubt {

class PathMovement;

/// The factors on an enemy's damage and health at a spawn.
struct EnemyScale {
    float damage = 1;
    float hp = 1;
};

/// What the scaling reads of the battle.
struct EnemyScaleInput {
    EnemyID kind = EnemyID::none;
    GameMode mode = GameMode::normal;
    GameLevel level = GameLevel::normal;
    int stage = 1;
    int wave = 1;              ///< 1-based, the wave in which the enemy is initialised.
    int wins = 0;              ///< Victories on this stage at this level.
    TournamentType tournament = TournamentType::normal;
    int arenaRank = 1;
};

/// The data of an enemy: its kind's catalog entry (`database`, an EnemyDatabase asset) and its own copy of
/// the kind's stats, scaled afresh each time it is initialised by the wave, the stage, the level, the wins
/// on the stage and, in tournaments and the arena, their own ramps. Only damage and health are scaled.
class Enemy_Data : public Base_Data, public IMovementData, public IObjectInit {
public:
    std::string database;
    FIELDS_EXTEND(Base_Data, database)

    const EnemyDatabase* entry() const { return entry_; }
    const EnemyData* enemyData() const { return dynamic_cast<const EnemyData*>(currentData.get()); }
    const BaseData* Source() const override;
    MovementType movementType() const override;
    /// A fresh scaled copy, then full health, and the enemy back on the field's count.
    void Init() override;
    /// Whether the enemy's death or road end lowers the field's count. A spawner whose enemies it leaves
    /// off the count clears it after initialising each of them.
    bool counted = true;
    void Awake() override;

    /// The factors for a spawn; the battle's values by default.
    static EnemyScale Scale(const EnemyScaleInput& in);
    static EnemyScaleInput BattleInput(EnemyID kind);

protected:
    const EnemyDatabase* entry_ = nullptr;
};

/// An enemy's health: every hit first rolls the stage's remote damage chance (normal battles only), then
/// is multiplied by `ratioTakeDamage`, then applied as any unit's hit.
class Enemy_Healthy : public Base_Healthy {
public:
    float ratioTakeDamage = 1;
    int balanceRatio = 0;          ///< The stage's remote chance, in percent.
    float balanceRatioDamage = 1;  ///< The factor when it comes up.
    FIELDS_EXTEND(Base_Healthy, ratioTakeDamage, balanceRatio, balanceRatioDamage)

    void TakeDamage(engine::Component* taker, float loss) override;
    void Awake() override;
};

/// Drives the lane mover at the enemy's speed under its effects (0 while `pause` is set) and turns the
/// enemy's turning part toward the way ahead.
class Enemy_Motor : public Base_Motor, public IEnemyMovement {
public:
    std::string rotateObj = "Body";  ///< Child path of the part that turns; empty: this object.
    float rotateMultiply = 5;
    bool pause = false;
    FIELDS_EXTEND(Base_Motor, rotateObj, rotateMultiply, pause)

    /// Keeps the lanes, turns at once toward the next point of the lane, and walks it from `currentIndex`.
    void SetPath(const Lanes* lanes, int indexLane, int currentIndex);
    /// Walks the given points without keeping lanes or turning.
    void SetPath(const std::vector<engine::Vec3>* points, int currentIndex);

    float speedCurrent() const override;
    /// The mover's speed now over the root speed.
    float speedRatio() const;
    float distanceExit() override;
    int GetCurrentIndex() const;
    const std::vector<engine::Vec3>* GetPoints() const;
    const Lanes* GetPath() const { return path_; }
    /// The rotation that turns the body's forward axis toward `point`: +x, or -x while the speed is
    /// negative (pushed back, the enemy keeps facing the base).
    float GetRotate(engine::Vec3 point) const;
    PathMovement* pathMovement() const { return pathMovement_; }

    void Awake() override;
    void Start() override;

private:
    void OnStep(engine::Vec3 next);
    engine::Transform& Turning() const;
    PathMovement* pathMovement_ = nullptr;
    const Lanes* path_ = nullptr;
};

/// The road end: an SOS alert once per life within 5 of the end; at the end, alive, one life less for the
/// base and one enemy less on the field, no money and no kill.
class Enemy_EndRoad : public engine::Component, public IObjectInit {
public:
    bool callSos = false;
    FIELDS(callSos)

    void Init() override { callSos = false; }
    void Awake() override;
    void Start() override;

protected:
    /// What reaching the end does to an enemy still alive.
    virtual void OnEnd();
    Base_Healthy* base_Healthy_ = nullptr;
    PathMovement* pathMovement_ = nullptr;
};

/// The death of an enemy: pays its price (x5 on stage 1 and x2 on stage 2 of a normal battle, with a coin
/// popping out on stages 1 to 3), counts the kill, and runs the knock-down blasts.
class Enemy_Destroy : public Object_Destroy {
public:
    int paid = 0;  ///< What the last death paid.
    FIELDS_EXTEND(Object_Destroy, paid)

    /// The money a kill of that price pays in the battle set up.
    static int Reward(int price);

protected:
    void OnKnockedDown() override;
};

/// Plays the walk at the enemy's speed: the smoothed speed ratio, which moves at most one unit a second,
/// times what its effects allow.
class Enemy_Animate : public engine::Component {
public:
    std::string anim = "Legs";  ///< Child path of the walk's animator.
    float s = 0;
    FIELDS(anim, s)

    void Awake() override;
    void Update() override;

private:
    Enemy_Motor* motor_ = nullptr;
    class Base_Affect* affect_ = nullptr;
    engine::Animator* animator_ = nullptr;
};

/// The kind and object of the enemy switched on last, for the first stage's tutorial.
class Enemy_Tag : public engine::Component {
public:
    EnemyID id = EnemyID::none;
    FIELDS(id)

    static inline EnemyID enemyID = EnemyID::none;
    static engine::GameObject* target();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    static inline engine::ObjectId target_;
};

/// Shows the boss banner with the kind's name each time its enemy is initialised.
class Enemy_BossNotification : public engine::Component, public IObjectInit {
public:
    void Init() override;
};

}  // namespace redoubt
