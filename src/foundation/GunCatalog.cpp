/*
 * Turns authored gun and item entries plus saved progress into the numbers and texts the game
 * uses. Rank, unlocks and quantities live in GameDatas, not in the entries, so the methods are
 * const even where they save something. Stats are worked out on a fresh copy for each request: the
 * level picks the record and the rank scales it.
 */
#include "foundation/GunCatalog.h"

#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "foundation/CatalogLinks.h"
#include "foundation/GameDatas.h"
#include "foundation/QuestValue.h"

namespace redoubt {

float GunStaticData::GetTimeUpgrade(int) const { return timeUpgradeBase; }

// Rank 1 is the neutral rank with a factor of 1; rank 5 gives 1.6 for damage here and 1.4 for
// health below.
float GunDatabase::DamageFactor(int rank) { return 1.0f + 0.15f * float(rank - 1); }
float GunDatabase::HealthFactor(int rank) { return 1.0f + 0.1f * float(rank - 1); }

std::unique_ptr<GunData> GunDatabase::GetData(int level, int rank) const {
    const GunData* authored = LevelData(level);
    if (!authored) {
        spdlog::error("{}: no level {} (the gun has {})", gunName, level, LevelCount());
        return nullptr;
    }
    // Scaling the authored record itself would multiply the factors again on the next request.
    auto copy = CloneOf(*authored);
    copy->damage = copy->damage * DamageFactor(rank);
    copy->maxHp = copy->maxHp * HealthFactor(rank);
    return copy;
}

std::unique_ptr<GunData> GunDatabase::GetData(int level) const { return GetData(level, rank()); }

const GunStaticData* GunDatabase::GetStaticData() const {
    if (staticData.empty()) {
        spdlog::error("{}: names no gun timings", gunName);
        return nullptr;
    }
    return engine::Content::Get().Data<GunStaticData>(staticData);
}

int GunDatabase::rank() const { return GameDatas::GetRankGun(gunID); }
void GunDatabase::SetRank(int value) const { GameDatas::SetRankGun(gunID, value); }

int GunDatabase::PriceUpgradeRank(const std::vector<int>& basePrices, int rank) {
    if (rank < 0 || rank >= int(basePrices.size())) return 0;
    // The list is indexed by the rank itself, not by rank - 1. With base prices 0, 500, 1001 and
    // rank 2 this gives 700, as the fraction is dropped.
    return int(float(basePrices[size_t(rank)]) * 0.7f);
}

int GunDatabase::priceUpgradeRank() const { return PriceUpgradeRank(priceUpgradeRanks, rank()); }

int GunDatabase::price() const {
    const GunData* first = LevelData(1);
    return first ? first->price : 0;
}

bool GunDatabase::unlocked() const { return unlockAwake || GameDatas::IsUnlockGun(gunID); }

void GunDatabase::Unlock() const {
    // Saves without asking unlocked() first, so each call reports the unlock when the analytics
    // link is set.
    GameDatas::UnlockGun(gunID);
    if (auto& log = CatalogLinks::Get().logUnlockGun) log(gunID);
}

std::string GunDatabase::describe() const { return CatalogLinks::Get().Text("describe_" + NameOf(gunID)); }
std::string GunDatabase::skillDescribe() const { return CatalogLinks::Get().Text("describe_skill_" + NameOf(gunID)); }

int ItemDatabase::quantity() const { return GameDatas::GetQuantityItem(itemID); }

void ItemDatabase::SetQuantity(int value) const {
    // The old quantity must be read before the new one is stored. Going from 5 to 3 adds 2 to the
    // quest count, while a rise adds nothing.
    int before = quantity();
    if (value < before) QuestValue::SetCountUseItem(QuestValue::countUseItem() + (before - value));
    GameDatas::SetQuantityItem(itemID, value);
}

std::string ItemDatabase::describe() const { return CatalogLinks::Get().Text("describe_item_" + NameOf(itemID)); }

REGISTER_DATA(GunData)
REGISTER_DATA(BurnGunData)
REGISTER_DATA(LaserGunData)
REGISTER_DATA(LightningGunData)
REGISTER_DATA(SLightGunData)
REGISTER_DATA(RocketGunData)
REGISTER_DATA(SlowlyGunData)
REGISTER_DATA(LightBombGunData)
REGISTER_DATA(GunStaticData)
REGISTER_DATA(ItemDatabase)
REGISTER_DATA(ItemFreeDatabase)

namespace {
// The entry classes, one per level-record class, named after the record.
const bool kGunEntries = [] {
    // These calls run during static initialization, through the initializer of kGunEntries.
    // Content picks its class by these names, so renaming one breaks the entries that use it.
    engine::DataRegistry::Register<GunDatabaseOf<GunData>>("GunDatabase");
    engine::DataRegistry::Register<GunDatabaseOf<BurnGunData>>("BurnGunDatabase");
    engine::DataRegistry::Register<GunDatabaseOf<LaserGunData>>("LaserGunDatabase");
    engine::DataRegistry::Register<GunDatabaseOf<LightningGunData>>("LightningGunDatabase");
    engine::DataRegistry::Register<GunDatabaseOf<SLightGunData>>("SLightGunDatabase");
    engine::DataRegistry::Register<GunDatabaseOf<RocketGunData>>("RocketGunDatabase");
    engine::DataRegistry::Register<GunDatabaseOf<SlowlyGunData>>("SlowlyGunDatabase");
    engine::DataRegistry::Register<GunDatabaseOf<LightBombGunData>>("LightBombGunDatabase");
    return true;
}();
}  // namespace

}  // namespace redoubt
