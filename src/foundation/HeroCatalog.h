#pragma once
// The catalog entries of the eight heroes.
//
// An entry joins the hero's authored stats (its record at level 1 with both skills at 0, and how much each
// level and skill level adds) with the saved progress (level, experience, rank, skill levels) and answers the
// menus and the battle: the stats at a level, the experience a level needs, the unspent skill points, which
// intrinsics are open, and the texts that describe the skills. Each hero has its own entry class and record
// class; the record fields are the numbers of its skills and intrinsics.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/UnitData.h"

namespace redoubt {

/// A hero's stats: seconds until a knocked-down hero returns (before the VIP reduction), seconds its active
/// skill acts (before the VIP addition) and seconds to recharge one skill charge.
class HeroData : public AttackData {
public:
    float timeReborn = 10;
    float timeMainSkill = 0;
    float timeLoadMainSkill = 0;
    FIELDS_EXTEND(AttackData, timeReborn, timeMainSkill, timeLoadMainSkill)
    RECORD_CLONE(HeroData)
};

class ScarlettData : public HeroData {
public:
    float damageRocketMainSkill = 0;
    float xDamageRocketIntrinsic1 = 0;
    float percentageIntrinsic1 = 0;
    float xDamageSpreadIntrinsic2 = 0;
    float timeLoadIntrinsic3 = 0;
    float damageBombIntrinsic3 = 0;
    int maxBombIntrinsic3 = 0;
    FIELDS_EXTEND(HeroData, damageRocketMainSkill, xDamageRocketIntrinsic1, percentageIntrinsic1,
                  xDamageSpreadIntrinsic2, timeLoadIntrinsic3, damageBombIntrinsic3, maxBombIntrinsic3)
    RECORD_CLONE(ScarlettData)
};

class DrLancerData : public HeroData {
public:
    float timeFreezeNormal = 0;
    float timeFreezeMainSkill = 0;
    float damageIntrinsic1 = 0;
    float timeShieldIntrinsic2 = 0;
    float timeHealingIntrinsic3 = 0;
    float damageHealingOneSecondIntrinsic3 = 0;
    FIELDS_EXTEND(HeroData, timeFreezeNormal, timeFreezeMainSkill, damageIntrinsic1, timeShieldIntrinsic2,
                  timeHealingIntrinsic3, damageHealingOneSecondIntrinsic3)
    RECORD_CLONE(DrLancerData)
};

class RaptorData : public HeroData {
public:
    int countLaser = 0;
    float damageWaveMainSkill = 0;
    float damageLaserIntrinsic2 = 0;
    float timeStunIntrinsic3 = 0;
    FIELDS_EXTEND(HeroData, countLaser, damageWaveMainSkill, damageLaserIntrinsic2, timeStunIntrinsic3)
    RECORD_CLONE(RaptorData)
};

class SmaugsData : public HeroData {
public:
    float damageMainSkill = 0;
    float timeBurnMainSkill = 0;
    float damageBurnMainSkill = 0;
    float damageBurnOneSecondIntrinsic1 = 0;
    float timeBurnIntrinsic1 = 0;
    float timeVulnerableIntrinsic2 = 0;
    float vulnerableValueIntrinsic2 = 0;
    float xGoldKillEnemyIntrinsic3 = 0;
    FIELDS_EXTEND(HeroData, damageMainSkill, timeBurnMainSkill, damageBurnMainSkill, damageBurnOneSecondIntrinsic1,
                  timeBurnIntrinsic1, timeVulnerableIntrinsic2, vulnerableValueIntrinsic2, xGoldKillEnemyIntrinsic3)
    RECORD_CLONE(SmaugsData)
};

class ZitaData : public HeroData {
public:
    int countRocketSeed = 0;
    float damageBombMainSkill = 0;
    int countBombIntrinsic1 = 0;
    float xDamageBombIntrinsic3 = 0;
    FIELDS_EXTEND(HeroData, countRocketSeed, damageBombMainSkill, countBombIntrinsic1, xDamageBombIntrinsic3)
    RECORD_CLONE(ZitaData)
};

class SattData : public HeroData {
public:
    int countShadow = 0;
    int shadowTimeLife = 0;
    float damageMainSkill = 0;
    float timeLifeMainSkill = 0;
    int countShadowIntrinsic1 = 0;
    float xDamageShadowIntrinsic2 = 0;
    int shadowTimeLifeIntrincis3 = 0;
    FIELDS_EXTEND(HeroData, countShadow, shadowTimeLife, damageMainSkill, timeLifeMainSkill, countShadowIntrinsic1,
                  xDamageShadowIntrinsic2, shadowTimeLifeIntrincis3)
    RECORD_CLONE(SattData)
};

class LoxusData : public HeroData {
public:
    float damageLaserActiveSkill = 0;
    float timeHealIntrinsic1 = 0;
    float ratioHealIntrinsic1 = 0;
    int goldBonusIntrinsic2 = 0;
    int pecentageIntrinsic3 = 0;
    float xDamageIntrinsic3 = 0;
    FIELDS_EXTEND(HeroData, damageLaserActiveSkill, timeHealIntrinsic1, ratioHealIntrinsic1, goldBonusIntrinsic2,
                  pecentageIntrinsic3, xDamageIntrinsic3)
    RECORD_CLONE(LoxusData)
};

class BenData : public HeroData {
public:
    float damageLaserActivateSkill = 0;
    float damageDroneIntrinsic2 = 0;
    float damageRocketIntrinsic3 = 0;
    FIELDS_EXTEND(HeroData, damageLaserActivateSkill, damageDroneIntrinsic2, damageRocketIntrinsic3)
    RECORD_CLONE(BenData)
};

/// One hero in the catalog. Level, experience, rank and skill levels are saved progress; the entry itself
/// never changes. A hero earns one skill point per level, spent on its basic strength or its main skill,
/// each capped at rank × 10; its level is capped at rank × 20 for the inventory's level-up.
class HeroDatabase : public BaseDatabase {
public:
    HeroID heroID = HeroID::none;
    std::string heroName;
    engine::SpriteRef avatar, icon, iconInventory, iconLarge;
    engine::SpriteRef iconLargeSpecial;  ///< The large picture from level 20 on.
    engine::SpriteRef iconBasicStrength, iconSkill, iconSpecialSkill;
    std::vector<engine::SpriteRef> iconIntrinsics;
    std::vector<int> levelUnlockIntrinsics;  ///< The level at which intrinsic 1, 2, 3 opens.
    engine::TemplateRef source;
    int goldUnlock = 0;       ///< Gold to unlock the hero.
    int goldUpgradeRank = 0;  ///< Gold for each rank raise.
    int stageUnlock = 1;      ///< The hero can be unlocked once this stage is reached.
    int maxSkill = 1;         ///< Active-skill charges per battle.
    int rankMax = 3;
    bool unlockAwake = false;  ///< Owned from the start.
    int order = 0;
    float hpForLevel = 0;      ///< Health added per level above the first.
    float damageForLevel = 0;  ///< Damage added per basic-strength level.
    FIELDS_EXTEND(BaseDatabase, heroID, heroName, avatar, icon, iconInventory, iconLarge, iconLargeSpecial,
                  iconBasicStrength, iconSkill, iconSpecialSkill, iconIntrinsics, levelUnlockIntrinsics, source,
                  goldUnlock, goldUpgradeRank, stageUnlock, maxSkill, rankMax, unlockAwake, order, hpForLevel,
                  damageForLevel)

    /// The record as authored: level 1, both skills at 0.
    virtual const HeroData& BaseRecord() const = 0;

    virtual int GetMaxSkill() const { return maxSkill; }
    /// Experience that a hero at `level` needs for the next one.
    virtual int ExpForLevel(int level) const = 0;
    virtual std::string GetNameMainSkill() const;
    virtual std::string GetSortDescribeMainSkill(int level) const = 0;
    virtual std::string GetSortDescribePropertyMainSkill(int level) const = 0;
    virtual std::string GetDescribeMainSkill() const = 0;
    /// The name of intrinsic 1 to 3; empty for any other index.
    virtual std::string GetIntrinsicName(int index) const;
    /// The description of intrinsic 1 to 3 at the current level; empty for any other index.
    virtual std::string GetDescribeIntrinsic(int index) const = 0;
    /// A new copy of the record at that level with the saved skill levels applied: damage grows with the
    /// basic-strength level, health with the level, the main skill's values with the main-skill level.
    virtual std::unique_ptr<HeroData> GetData(int level) const;
    /// Saves the unlock and announces it, unless the hero is owned already.
    virtual void Unlock() const;

    std::unique_ptr<HeroData> GetData() const { return GetData(level()); }

    /// The saved level; 20 in a hero trial inside the battle, and in the fixed-hero tournament while its
    /// board is open or its battle runs. The setter announces the change and the skill points.
    int level() const;
    void SetLevel(int value) const;
    /// Experience toward the next level. Setting it passes every level whose need it exceeds (strictly),
    /// beyond the level cap too, and keeps the rest.
    int exp() const;
    void SetExp(int value) const;
    int expForLevel() const { return ExpForLevel(level()); }
    int rank() const;
    void SetRank(int value) const;
    /// The skill levels; both 10 in a hero trial.
    int levelBasicStrength() const;
    void SetLevelBasicStrength(int value) const;
    int levelMainSkill() const;
    void SetLevelMainSkill(int value) const;
    int GetLevelIntrinsic(int index) const;
    void SetLevelIntrinsic(int index, int value) const;

    int levelMax() const { return rank() * 20; }
    bool IsMaxLevel() const { return level() >= rank() * 20; }
    bool IsMaxRank() const { return rank() >= rankMax; }
    int levelMaxSkill() const { return rank() * 10; }
    int pointsUpgradeSkill() const { return level() - levelBasicStrength() - levelMainSkill(); }
    bool hasPointUpgrade() const { return pointsUpgradeSkill() > 0 && unlocked(); }
    bool unlocked() const;
    bool canUnlock() const;
    /// Intrinsic 1 to 3 opens at its level of `levelUnlockIntrinsics`.
    bool IsUnlockIntrinsic(int index) const;
    engine::SpriteRef GetIntrinsicIcon(int index) const;
    engine::SpriteRef IconLarge() const { return level() < 20 ? iconLarge : iconLargeSpecial; }
    /// Tells the red dots whether the hero has unspent skill points.
    void PostEventPointUpgradeChanged() const;

    std::string nameSpecialSkill() const;
    std::string GetNameBasicStrength() const;
    /// Level -1 stands for the current level.
    std::string GetDescribeBasicStrength(int level = -1) const;
    std::string GetSortDescribeBasicStrength(int level = -1) const;
    std::string GetSortDescribePropertyBasicStrength(int level) const;
    std::string GetDescribeToUnlockIntrinsic(int index) const;

protected:
    /// The first part of the hero's language keys: "scarlett" for "scarlett_mainSkillName".
    virtual std::string_view TextPrefix() const = 0;
    /// Raises the main-skill values of a level copy by the main-skill level.
    virtual void GrowMainSkill(HeroData& copy, int levelMainSkill) const = 0;
    /// The language text of a key with the given values in place of {0}, {1}, {2}.
    std::string Format(const std::string& key, const std::vector<std::string>& values) const;
};

/// A hero entry whose record is of class T.
template <class T>
class HeroDatabaseOf : public HeroDatabase {
public:
    T heroData;
    FIELDS_EXTEND(HeroDatabase, heroData)

    const HeroData& BaseRecord() const override { return heroData; }
    /// GetData with the hero's own record class.
    std::unique_ptr<T> DataAt(int level) const { return std::unique_ptr<T>(static_cast<T*>(GetData(level).release())); }
    std::unique_ptr<T> DataNow() const { return DataAt(level()); }
};

class ScarlettDatabase final : public HeroDatabaseOf<ScarlettData> {
public:
    float damageRocketMainSkillForLevel = 0;
    FIELDS_EXTEND(HeroDatabaseOf<ScarlettData>, damageRocketMainSkillForLevel)
    int ExpForLevel(int L) const override { return 12 * L * L + 850 * L + 850; }
    std::string GetSortDescribeMainSkill(int level) const override;
    std::string GetSortDescribePropertyMainSkill(int level) const override;
    std::string GetDescribeMainSkill() const override;
    std::string GetDescribeIntrinsic(int index) const override;

protected:
    std::string_view TextPrefix() const override { return "scarlett"; }
    void GrowMainSkill(HeroData& copy, int levelMainSkill) const override;
};

class DrLancerDatabase final : public HeroDatabaseOf<DrLancerData> {
public:
    float timeFreezeSkillForLevel = 0;
    FIELDS_EXTEND(HeroDatabaseOf<DrLancerData>, timeFreezeSkillForLevel)
    int ExpForLevel(int L) const override { return 12 * L * L + 830 * L + 800; }
    std::string GetSortDescribeMainSkill(int level) const override;
    std::string GetSortDescribePropertyMainSkill(int level) const override;
    std::string GetDescribeMainSkill() const override;
    std::string GetDescribeIntrinsic(int index) const override;

protected:
    std::string_view TextPrefix() const override { return "drlancer"; }
    void GrowMainSkill(HeroData& copy, int levelMainSkill) const override;
};

class RaptorDatabase final : public HeroDatabaseOf<RaptorData> {
public:
    float damageWaveSkillForLevel = 0;
    FIELDS_EXTEND(HeroDatabaseOf<RaptorData>, damageWaveSkillForLevel)
    int ExpForLevel(int L) const override { return 20 * L * L + 1200 * L + 1200; }
    std::string GetSortDescribeMainSkill(int level) const override;
    std::string GetSortDescribePropertyMainSkill(int level) const override;
    std::string GetDescribeMainSkill() const override;
    std::string GetDescribeIntrinsic(int index) const override;
    /// Also restarts the hero's up-rank offer: it may pop 15 minutes from now and runs for 3 days after.
    void Unlock() const override;

protected:
    std::string_view TextPrefix() const override { return "raptor"; }
    void GrowMainSkill(HeroData& copy, int levelMainSkill) const override;
};

class SmaugsDatabase final : public HeroDatabaseOf<SmaugsData> {
public:
    float damageMainForLevel = 0;
    float damageBurnMainForLevel = 0;
    FIELDS_EXTEND(HeroDatabaseOf<SmaugsData>, damageMainForLevel, damageBurnMainForLevel)
    int ExpForLevel(int L) const override { return 18 * L * L + 1000 * L + 1000; }
    std::string GetSortDescribeMainSkill(int level) const override;
    std::string GetSortDescribePropertyMainSkill(int level) const override;
    std::string GetDescribeMainSkill() const override;
    std::string GetDescribeIntrinsic(int index) const override;

protected:
    std::string_view TextPrefix() const override { return "smaugs"; }
    void GrowMainSkill(HeroData& copy, int levelMainSkill) const override;
};

class ZitaDatabase final : public HeroDatabaseOf<ZitaData> {
public:
    float damageBombMainSkillForLevel = 0;
    FIELDS_EXTEND(HeroDatabaseOf<ZitaData>, damageBombMainSkillForLevel)
    /// Intrinsic 1 adds its bombs to the skill charges.
    int GetMaxSkill() const override;
    int ExpForLevel(int L) const override { return 12 * L * L + 1660 * L + 1600; }
    std::string GetSortDescribeMainSkill(int level) const override;
    std::string GetSortDescribePropertyMainSkill(int level) const override;
    std::string GetDescribeMainSkill() const override;
    std::string GetDescribeIntrinsic(int index) const override;

protected:
    std::string_view TextPrefix() const override { return "zita"; }
    void GrowMainSkill(HeroData& copy, int levelMainSkill) const override;
};

class SattDatabase final : public HeroDatabaseOf<SattData> {
public:
    float damageMainSkillForLevel = 0;
    FIELDS_EXTEND(HeroDatabaseOf<SattData>, damageMainSkillForLevel)
    int ExpForLevel(int L) const override { return 12 * L * L + 1660 * L + 1600; }
    std::string GetSortDescribeMainSkill(int level) const override;
    std::string GetSortDescribePropertyMainSkill(int level) const override;
    std::string GetDescribeMainSkill() const override;
    std::string GetDescribeIntrinsic(int index) const override;

protected:
    std::string_view TextPrefix() const override { return "satt"; }
    void GrowMainSkill(HeroData& copy, int levelMainSkill) const override;
};

class LoxusDatabase final : public HeroDatabaseOf<LoxusData> {
public:
    float damageLaserActiveSkillForLevel = 0;
    FIELDS_EXTEND(HeroDatabaseOf<LoxusData>, damageLaserActiveSkillForLevel)
    int ExpForLevel(int L) const override { return 12 * L * L + 850 * L + 850; }
    std::string GetSortDescribeMainSkill(int level) const override;
    std::string GetSortDescribePropertyMainSkill(int level) const override;
    std::string GetDescribeMainSkill() const override;
    std::string GetDescribeIntrinsic(int index) const override;

protected:
    std::string_view TextPrefix() const override { return "loxus"; }
    void GrowMainSkill(HeroData& copy, int levelMainSkill) const override;
};

class BenDatabase final : public HeroDatabaseOf<BenData> {
public:
    /// Laser damage added per main-skill level (the record field of the same name is its base).
    float damageLaserActivateSkill = 0;
    FIELDS_EXTEND(HeroDatabaseOf<BenData>, damageLaserActivateSkill)
    int ExpForLevel(int L) const override { return 12 * L * L + 850 * L + 850; }
    std::string GetSortDescribeMainSkill(int level) const override;
    std::string GetSortDescribePropertyMainSkill(int level) const override;
    std::string GetDescribeMainSkill() const override;
    std::string GetDescribeIntrinsic(int index) const override;

protected:
    std::string_view TextPrefix() const override { return "ben"; }
    void GrowMainSkill(HeroData& copy, int levelMainSkill) const override;
};

}  // namespace redoubt
