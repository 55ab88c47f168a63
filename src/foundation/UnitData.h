#pragma once
// The stats every combat unit starts from, and the catalog entries of enemy kinds.
//
// A record is a data asset: it can stand in a file of its own (content/data/bosses/crawler.yaml) or inside
// another asset as a nested record. Units never change an asset: each works on its own copy, made with the
// record's copy constructor or, when only the base is known, with Clone(), which keeps the record's class.
#include <memory>
#include <string>
#include <vector>

#include "battle/Map.h"
#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {

/// Declares Clone() for a record class: a member-wise copy of the same class.
#define RECORD_CLONE(T) \
    std::unique_ptr<BaseData> Clone() const override { return std::make_unique<T>(*this); }

/// The root of all unit data: health and how fast the unit moves (world units per second).
class BaseData : public engine::DataAsset {
public:
    float maxHp = 0;
    float speedMovement = 0;
    FIELDS(maxHp, speedMovement)

    virtual std::unique_ptr<BaseData> Clone() const { return std::make_unique<BaseData>(*this); }
};

/// A copy of a record that keeps its class, typed as the record it was.
template <class T>
std::unique_ptr<T> CloneOf(const T& record) {
    return std::unique_ptr<T>(static_cast<T*>(record.Clone().release()));
}

/// A unit that attacks: which kinds of units it may target, damage per hit, range in world units and
/// seconds between two attacks.
class AttackData : public BaseData {
public:
    std::vector<MovementType> typeTarget;
    float damage = 0;
    float range = 0;
    float timeAttack = 1;
    FIELDS_EXTEND(BaseData, typeTarget, damage, range, timeAttack)
    RECORD_CLONE(AttackData)

    /// Attacks per second.
    float speedAttack() const { return 1 / timeAttack; }
};

/// An enemy kind's stats: the money a kill pays, and the timings that special enemies read (how long a gun
/// they disable stays off, a burrower's surfacing and diving, a spawner's interval and brood size).
class EnemyData : public AttackData {
public:
    int price = 0;
    float timeDeactivate = 0;
    float timeApear = 0;
    float timeDisapear = 0;
    float timeSpawnAction = 0;
    int countSpawn = 0;
    FIELDS_EXTEND(AttackData, price, timeDeactivate, timeApear, timeDisapear, timeSpawnAction, countSpawn)
    RECORD_CLONE(EnemyData)
};

/// The flying drone's stats: an attacker with nothing of its own.
class InvesterData : public AttackData {
public:
    RECORD_CLONE(InvesterData)
};

/// The crawler boss: the damage of each of its attacks.
class CrawlerData : public BaseData {
public:
    float damageSpit = 0;
    float damageMultiSpit = 0;
    float damageClaw = 0;
    float damageSpitLava = 0;
    FIELDS_EXTEND(BaseData, damageSpit, damageMultiSpit, damageClaw, damageSpitLava)
    RECORD_CLONE(CrawlerData)
};

/// The robot boss: the damage of its attacks and how long its touch keeps a gun switched off.
class CyperTronData : public BaseData {
public:
    float damageBullet = 0;
    float timeDeactivate = 0;
    float damageRocket = 0;
    float damageSwingArm = 0;
    FIELDS_EXTEND(BaseData, damageBullet, timeDeactivate, damageRocket, damageSwingArm)
    RECORD_CLONE(CyperTronData)
};

/// What every catalog entry of a unit says about its movement: which path set it uses and which
/// attackers may target it, and whether it takes the normal or the special lanes.
class BaseDatabase : public engine::DataAsset {
public:
    MovementType movementType = MovementType::road;
    WayType wayType = WayType::normal;
    FIELDS(movementType, wayType)
};

/// One enemy kind: its templates in the battle and in the intro game, its stats there, its icon and
/// whether it is a boss.
class EnemyDatabase : public BaseDatabase {
public:
    EnemyID enemyID = EnemyID::none;
    std::string enemyName;
    engine::TemplateRef source;
    engine::TemplateRef sourceSpaceShooter;
    EnemyData data;
    BaseData dataSpaceShooter;
    engine::SpriteRef smallIcon;
    bool boss = false;
    FIELDS_EXTEND(BaseDatabase, enemyID, enemyName, source, sourceSpaceShooter, data, dataSpaceShooter, smallIcon,
                  boss)
};

}  // namespace redoubt
