#pragma once
// What a built gun knows and how it fights: its data by level and rank with the money put into it, the
// attack loop that keeps or picks a target and fires the current level's part, its target finder, and
// the base classes of the per-level firing parts.
#include <memory>
#include <vector>

#include "battle/Combat.h"
#include "battle/FindTarget.h"
#include "foundation/GunCatalog.h"

namespace redoubt {

class Base_Healthy;
class Gun;
class Gun_Upgrade;
class Gun_Skill;
class Gun_HellFire;
class Gun_Dizzy;
class Gun_Deactivate;
class Gun_FindTarget;
class PartGun_Attack;

/// A gun's data: its catalog entry, its level (from 1) and the rank-scaled data of that level, and the
/// money put into it, from which the sale and repair prices follow.
class Gun_Data : public Base_Data, public IObjectInit, public IObjectDestroy, public IMovementData {
public:
    std::string database;       ///< The gun's catalog entry (a GunDatabase asset).
    std::string gunStaticData;  ///< Its timing asset; empty: the one the entry names.
    FIELDS_EXTEND(Base_Data, database, gunStaticData)

    Multicast<int> onLevelChanged;
    int cost = 0;
    int level = 1;

    const GunDatabase* gunDatabase() const { return database_; }
    const GunStaticData* staticData() const { return static_; }
    /// The current level's data (rank-scaled).
    const GunData* data() const { return static_cast<const GunData*>(currentData.get()); }

    int Level() const { return level; }
    /// New level data, health refilled to its maximum, then the level and its callback.
    void SetLevel(int value);
    /// 70 % of the money put in, truncated.
    int costSell() const;
    /// The price of a full repair: the missing share of health × 0.7 × the money put in, truncated.
    int costFix() const;
    bool IsMaxLevel() const;
    MovementType movementType() const override;

    void Init() override { SetLevel(1); }
    void OnDestroyObject() override { SetLevel(1); }
    const BaseData* Source() const override;
    void Awake() override;

private:
    const GunDatabase* database_ = nullptr;
    const GunStaticData* static_ = nullptr;
    Base_Healthy* base_Healthy = nullptr;
};

/// The attack loop of a gun: a short silence after each build; then, while the gun can act, it keeps a
/// target it accepts in range (the player's focus target first), fires the level's part at it and waits
/// the attack time, firing a loaded hellfire or skill first when their automatic switches are on.
class Gun_Attack : public engine::Component, public IObjectInit, public IObjectDestroy {
public:
    std::string gunPartsParent = "Parts";  ///< Child path whose children are the parts of levels 1, 2, ...
    FIELDS(gunPartsParent)

    bool delayActionComplete = false;

    void Init() override;
    void OnDestroyObject() override;
    virtual bool canAction() const;
    virtual bool canAttack() const { return true; }
    virtual engine::GameObject* GetTarget();
    virtual bool Attack(engine::GameObject& target);
    virtual void ActiveHellFire();
    /// Drops the kept target for the finder's choice now, then idles the part.
    void ResetTarget();
    void Idle();

    float timeAttack() const;
    /// The damage of one hit now: level damage × VIP gun power × hellfire × (half while hacked).
    float damage() const;

    engine::GameObject* targetFollow() const;
    void SetTargetFollow(engine::GameObject* t);
    PartGun_Attack* partGun_Attack() const { return part_; }

    void OnLevelChanged(int level);
    void Awake() override;

    Gun_Data* gun_Data = nullptr;
    Gun_FindTarget* gun_FindTarget = nullptr;
    Gun_HellFire* gun_HellFire = nullptr;
    Gun_Skill* gun_Skill = nullptr;
    Gun_Upgrade* gun_Upgrade = nullptr;
    Gun_Dizzy* gun_Dizzy = nullptr;
    Gun_Deactivate* gun_Deactivate = nullptr;
    Base_Healthy* base_Healthy = nullptr;
    Gun* gun = nullptr;

protected:
    engine::Routine IEAttack();
    std::vector<PartGun_Attack*> partGun_Attacks;
    std::vector<engine::GameObject*> partObjects_;
    PartGun_Attack* part_ = nullptr;
    engine::ObjectId targetFollow_;
};

/// The mini gun's root: a magazine of `countFireMaxInTurn` shots, then a reload; a hellfire refills it and
/// its shots are not counted.
class MiniGun_RootAttack : public Gun_Attack {
public:
    int countFireMaxInTurn = 100;
    float timeReload = 1;
    FIELDS_EXTEND(Gun_Attack, countFireMaxInTurn, timeReload)

    int countFire = 0;
    bool canAttack() const override { return countFire < countFireMaxInTurn; }
    bool Attack(engine::GameObject& target) override;
    void ActiveHellFire() override;
    void Reload() { countFire = 0; }
    void Init() override;

private:
    engine::Routine IEReload();
    engine::RoutineId reload_;
};

/// The burn and slowly guns' roots: the plain loop.
class BurnGun_RootAttack : public Gun_Attack {};
class SlowlyGun_RootAttack : public Gun_Attack {};

/// The finder of a gun: the level's range and target types around the gun. While the gun is hacked it
/// looks among guns and heroes instead, never at itself.
class Gun_FindTarget : public Base_FindTarget {
public:
    float range() const override;
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override;
    uint32_t LayerOpponent() const override;
    bool AcceptTarget(engine::GameObject& target) override;
    void Awake() override;

private:
    Gun_Data* gun_Data = nullptr;
    Gun_Dizzy* gun_Dizzy = nullptr;
    uint32_t layerHack = 0;
};

/// The firing part of one gun level (a child of the gun's parts parent). The families say what a shot
/// does; the base fires whenever it is asked.
class PartGun_Attack : public engine::Component {
public:
    /// The part has become the current level's.
    virtual void OnInititial() {}
    /// Fires, or answers false when the part cannot fire yet.
    virtual bool CallAttack(engine::GameObject& target) {
        Attack(target);
        return true;
    }
    virtual void Attack(engine::GameObject&) {}
    virtual void Idle() {}
    float damage() const;
    void Awake() override;

    Gun_Attack* gun_Attack = nullptr;
};

/// A part whose barrel turns to the target and fires only once it points at it within 20 degrees; without
/// a target it turns to a random direction.
class PartGunRotate_Attack : public PartGun_Attack {
public:
    std::string gunTrans;  ///< Child path of the barrel that turns; empty: this object.
    float speedRotate = 10;
    FIELDS(gunTrans, speedRotate)

    bool lookingTarget = false;
    engine::Vec3 posLookAt{0, 0, 0};

    void OnInititial() override;
    bool CallAttack(engine::GameObject& target) override;
    void Update() override;
    void OnDisable() override;

protected:
    engine::Transform& GunTrans() const;

private:
    mutable engine::GameObject* barrel_ = nullptr;
    /// What the last frame's turn read and worked out (Update).
    struct Turn {
        bool known = false, sighted = false, looking = false;
        engine::Vec2 at{0, 0}, look{0, 0}, way{0, 0};
        float length = 0, want = 0, from = 0, rate = 0, blended = 0, facing = 0;
    };
    Turn turn_;
};

}  // namespace redoubt
