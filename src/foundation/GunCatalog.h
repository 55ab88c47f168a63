#pragma once
// The catalog entries of guns and battlefield items.
//
// A gun entry holds the gun's stats per level and its prices, and turns the saved rank into scaled stats.
// Its level records are of the gun family's class, so each family has its entry class, named after the
// record: `type: LaserGunDatabase` holds `LaserGunData` levels, `type: GunDatabase` plain ones.
#include <memory>
#include <string>
#include <vector>

#include "foundation/UnitData.h"

namespace redoubt {

/// A gun's stats at one level. `price` is the battle money the gun costs at that level: building it at
/// level 1, upgrading it into any later level.
class GunData : public AttackData {
public:
    int price = 0;
    FIELDS_EXTEND(AttackData, price)
    RECORD_CLONE(GunData)
};

/// The burn gun: seconds a target keeps burning.
class BurnGunData : public GunData {
public:
    float timeBurn = 0;
    FIELDS_EXTEND(GunData, timeBurn)
    RECORD_CLONE(BurnGunData)
};

/// The laser gun: how many beams it keeps at once.
class LaserGunData : public GunData {
public:
    int countSpread = 0;
    FIELDS_EXTEND(GunData, countSpread)
    RECORD_CLONE(LaserGunData)
};

/// The lightning gun: how long its chain grows.
class LightningGunData : public GunData {
public:
    int countSpread = 0;
    FIELDS_EXTEND(GunData, countSpread)
    RECORD_CLONE(LightningGunData)
};

/// The super light gun: how many times its light ball jumps.
class SLightGunData : public GunData {
public:
    int countSpread = 0;
    FIELDS_EXTEND(GunData, countSpread)
    RECORD_CLONE(SLightGunData)
};

/// The rocket guns: seconds between the shots of two barrels.
class RocketGunData : public GunData {
public:
    float timeShoots = 0;
    FIELDS_EXTEND(GunData, timeShoots)
    RECORD_CLONE(RocketGunData)
};

/// The slowly gun: how long and how much (a share of speed) it slows what it hits.
class SlowlyGunData : public GunData {
public:
    float timeSlow = 5;
    float intensitySlow = 0.5f;
    FIELDS_EXTEND(GunData, timeSlow, intensitySlow)
    RECORD_CLONE(SlowlyGunData)
};

/// The light bomb gun: how long and how much its blast slows.
class LightBombGunData : public GunData {
public:
    float timeSlow = 5;
    float intensitySlow = 0.5f;
    FIELDS_EXTEND(GunData, timeSlow, intensitySlow)
    RECORD_CLONE(LightBombGunData)
};

/// A gun's timings: how long a hellfire lasts and what it multiplies, how long the gun skill charges, how
/// long a level upgrade takes, and the hellfire charge time at each gun level (index 0 for level 1).
class GunStaticData : public engine::DataAsset {
public:
    float timeHellFire = 0;
    float xDamageHellFire = 1;
    float xSpeedAttackHellFire = 1;
    float timeLoadSkill = 0;
    float timeUpgradeBase = 0;
    std::vector<float> timeLoadHellfires;
    FIELDS(timeHellFire, xDamageHellFire, xSpeedAttackHellFire, timeLoadSkill, timeUpgradeBase, timeLoadHellfires)

    /// Seconds of an upgrade into any level.
    float GetTimeUpgrade(int level) const;
};

/// Hellfire charge times shared by all guns; kept in the catalog, read by nothing.
struct GunDataAll {
    std::vector<float> timeLoadHellfires;
    FIELDS(timeLoadHellfires)
};

/// One gun kind in the catalog. `rank` is saved progress (1 to 5): each rank above the first adds 15 % to
/// the damage and 10 % to the health of every level, and a rank raise costs 70 % of the base price listed
/// for the current rank.
class GunDatabase : public BaseDatabase {
public:
    GunID gunID = GunID::none;
    std::string gunName;
    int priceUnlock = 0;  ///< Gold to unlock the gun in the gun inventory.
    engine::SpriteRef iconOnTable, iconFeatured, largePreview, largePreviewIntroduce;
    engine::TemplateRef source;
    std::vector<int> priceUpgradeRanks;  ///< Base gold price of a rank raise, by the current rank.
    bool unlockAwake = false;            ///< Owned from the start.
    int order = 0;
    bool hiden = false;
    std::string staticData;  ///< The gun's GunStaticData asset.
    FIELDS_EXTEND(BaseDatabase, gunID, gunName, priceUnlock, iconOnTable, iconFeatured, largePreview,
                  largePreviewIntroduce, source, priceUpgradeRanks, unlockAwake, order, hiden, staticData)

    /// How many levels the gun has.
    virtual int LevelCount() const = 0;
    /// The record of a level as authored (level from 1), or null outside the gun's levels.
    virtual const GunData* LevelData(int level) const = 0;

    /// A copy of the level's record with the rank's damage and health factors; null outside the levels.
    std::unique_ptr<GunData> GetData(int level, int rank) const;
    /// The same at the saved rank.
    std::unique_ptr<GunData> GetData(int level) const;
    static float DamageFactor(int rank);
    static float HealthFactor(int rank);

    /// The gun's timings, or null (and a logged error) when the entry names none that loads.
    const GunStaticData* GetStaticData() const;

    int rank() const;
    void SetRank(int value) const;
    bool IsMaxRank() const { return rank() > 4; }
    bool IsUnlockSkill() const { return rank() > 4; }
    /// Gold to raise the saved rank: 70 % of its base price, truncated; 0 when the list has no price for it.
    int priceUpgradeRank() const;
    static int PriceUpgradeRank(const std::vector<int>& basePrices, int rank);
    /// Battle money to build the gun: its level-1 price.
    int price() const;

    bool unlocked() const;
    /// Saves the unlock and logs it for analytics.
    void Unlock() const;

    std::string describe() const;
    std::string skillDescribe() const;
};

/// A gun entry whose levels are records of class T.
template <class T>
class GunDatabaseOf final : public GunDatabase {
public:
    std::vector<T> gunDatas;  ///< Index 0 is level 1.
    FIELDS_EXTEND(GunDatabase, gunDatas)

    int LevelCount() const override { return int(gunDatas.size()); }
    const GunData* LevelData(int level) const override {
        return level >= 1 && level <= LevelCount() ? &gunDatas[size_t(level - 1)] : nullptr;
    }
};

/// One battlefield item: its gold price in the shop, its template, and how many the player owns.
class ItemDatabase : public engine::DataAsset {
public:
    ItemID itemID = ItemID::clusterBomb;
    std::string itemName;
    engine::SpriteRef icon, largePreview;
    int price = 0;
    engine::TemplateRef source;
    int order = 0;
    FIELDS(itemID, itemName, icon, largePreview, price, source, order)

    /// The quantity owned (saved progress).
    virtual int quantity() const;
    /// Stores a new quantity; a fall counts as items used toward the quests.
    virtual void SetQuantity(int value) const;
    std::string describe() const;
};

/// An item nobody owns: it reloads during a battle instead, holding at most `maxCount`.
class ItemFreeDatabase : public ItemDatabase {
public:
    float timeLoadItem = 60;  ///< Seconds to reload one.
    int maxCount = 1;
    FIELDS_EXTEND(ItemDatabase, timeLoadItem, maxCount)

    int quantity() const override { return maxCount; }
    void SetQuantity(int) const override {}
};

}  // namespace redoubt
