// The game's own catalog: it loads without errors, every identifier has its entry, and the curves rise.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "foundation/Catalog.h"
#include "foundation/Settings.h"

using namespace redoubt;

namespace catalog_test {
namespace {

// Loads the game's real content through a full engine and checks the catalog as data, with no
// battle run. The tests go from the loader's own error list, through an entry for each identifier,
// to rules between neighbouring entries: guns by level, gold by stage, badges and flags by index.
// Lookups are asserted before they are used, so a missing entry fails with its name rather than a
// null access. A change to the game's data can therefore fail here without any change to code.
class CatalogContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops a catalog installed by an earlier test before the engine starts, so that it cannot
        // stand in for the game's own.
        ResourcesData::SetInstance(nullptr);
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{});
        std::string error;
        ASSERT_TRUE(engine_->Init(&error)) << error;
    }
    void TearDown() override { engine_.reset(); }
    const ResourcesData& catalog() { return ResourcesData::Instance(); }
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(CatalogContentTest, TheCatalogPassesTheContentCheck) {
    std::vector<std::string> errors;
    // rfind with position 0 tests for a prefix: a file under "data/" counts, one under
    // "data/anim/" does not, and neither do errors outside "data/".
    for (auto& e : engine::Content::Get().CheckAll())
        if (e.file.rfind("data/", 0) == 0 && e.file.rfind("data/anim/", 0) != 0) errors.push_back(e.ToString());
    // Prints the whole list, so one run shows each bad entry.
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

TEST_F(CatalogContentTest, EveryIdentifierHasItsEntry) {
    for (int i = 0; i < EnumCount<HeroID>(); ++i) {
        auto id = HeroID(i);
        // "none" is a value of the enum without an entry, so it is skipped here and in the gun and
        // enemy loops. Items have no such skip.
        if (id == HeroID::none) continue;
        const HeroDatabase* h = catalog().GetHeroDatabase(id);
        ASSERT_TRUE(h) << NameOf(id);
        EXPECT_FALSE(h->heroName.empty());
        EXPECT_EQ(h->levelUnlockIntrinsics.size(), 3u) << NameOf(id);
    }
    // These entries must load as their own derived types; a plain base entry would pass the loop
    // above and fail here.
    EXPECT_TRUE(dynamic_cast<const ScarlettDatabase*>(catalog().GetHeroDatabase(HeroID::scarlett)));
    EXPECT_TRUE(dynamic_cast<const BenDatabase*>(catalog().GetHeroDatabase(HeroID::ben)));
    EXPECT_TRUE(dynamic_cast<const DrLancerDatabase*>(catalog().GetHeroDatabase(HeroID::drLancer)));

    for (int i = 0; i < EnumCount<GunID>(); ++i) {
        auto id = GunID(i);
        if (id == GunID::none) continue;
        const GunDatabase* g = catalog().GetGunDatabase(id);
        ASSERT_TRUE(g) << NameOf(id);
        EXPECT_GE(g->LevelCount(), 1) << NameOf(id);
        const GunStaticData* timing = g->GetStaticData();
        ASSERT_TRUE(timing) << NameOf(id);
        // One load time for each level: a gun that gains a level needs another entry in its timing
        // data.
        EXPECT_EQ(int(timing->timeLoadHellfires.size()), g->LevelCount()) << NameOf(id);
        EXPECT_EQ(g->priceUpgradeRanks.size(), 5u) << NameOf(id);
    }
    EXPECT_TRUE(dynamic_cast<const LaserGunData*>(catalog().GetGunDatabase(GunID::laserGun)->LevelData(1)));
    EXPECT_TRUE(dynamic_cast<const RocketGunData*>(catalog().GetGunDatabase(GunID::sRocketGun)->LevelData(1)));

    for (int i = 0; i < EnumCount<ItemID>(); ++i) EXPECT_TRUE(catalog().GetItemDatabase(ItemID(i))) << NameOf(ItemID(i));
    EXPECT_TRUE(dynamic_cast<const ItemFreeDatabase*>(catalog().GetItemDatabase(ItemID::freeBomb)));
    EXPECT_TRUE(dynamic_cast<const ItemFreeDatabase*>(catalog().GetItemDatabase(ItemID::freeB52)));

    for (int i = 0; i < EnumCount<EnemyID>(); ++i) {
        // The loop counts from 0 but the enum need not, so the first value is added to turn a
        // position into an identifier.
        auto id = EnemyID(i + engine::EnumFirst<EnemyID>());
        if (id == EnemyID::none) continue;
        const EnemyDatabase* e = catalog().GetEnemyDatabase(id);
        ASSERT_TRUE(e) << NameOf(id);
        EXPECT_GT(e->data.maxHp, 0) << NameOf(id);
        EXPECT_GT(e->data.speedMovement, 0) << NameOf(id);
        EXPECT_GT(e->data.price, 0) << NameOf(id);
        EXPECT_GT(e->dataSpaceShooter.maxHp, 0) << NameOf(id);  // the intro game weighs kinds by it
        // Compares two truths, so it fails both for a spider not marked as a boss and for any
        // other kind that is.
        EXPECT_EQ(e->boss, id == EnemyID::spider_t1 || id == EnemyID::spider_t2) << NameOf(id);
    }
    // One less for "none". As each identifier was found above, an equal count also rules out
    // surplus entries.
    EXPECT_EQ(catalog().GetEnemyDatabase().size(), size_t(EnumCount<EnemyID>() - 1));
    EXPECT_TRUE(engine::Content::Get().Data<CrawlerData>("bosses/crawler"));
    EXPECT_TRUE(engine::Content::Get().Data<CyperTronData>("bosses/cypertron"));
    EXPECT_TRUE(engine::Content::Get().Data<GameSettings>("GameSettings"));
    EXPECT_TRUE(engine::Content::Get().Data<AlienShipSettings>("AlienShipSettings"));
    EXPECT_TRUE(engine::Content::Get().Data<EnemyDataTournamentFixed>("EnemyDataTournamentFixed"));
}

TEST_F(CatalogContentTest, GunsGrowWithTheirLevelsAndCostMore) {
    for (const GunDatabase* g : catalog().GetGunDatabases()) {
        SCOPED_TRACE(g->gunName);
        if (g->gunID == GunID::superGun) continue;  // an item's gun: it always stands at its top level
        // Levels count from 1 and each is compared with the one before, so a gun with a single
        // level has nothing to check here.
        for (int level = 2; level <= g->LevelCount(); ++level) {
            const GunData& a = *g->LevelData(level - 1);
            const GunData& b = *g->LevelData(level);
            // Damage must rise by 25 to 40 percent a level: from 100, the next level may deal 125
            // to 140.
            float growth = b.damage / a.damage;
            EXPECT_GE(growth, 1.25f) << "level " << level;
            EXPECT_LE(growth, 1.4f) << "level " << level;
            EXPECT_GT(b.price, a.price);
            // Range and attack time may stay level from one step to the next, while price and hit
            // points must rise.
            EXPECT_GE(b.range, a.range);
            EXPECT_LE(b.timeAttack, a.timeAttack);
            EXPECT_GT(b.maxHp, a.maxHp);
        }
        // Starts by comparing entry 2 with entry 1, so entry 0 is left out of the rule; five
        // prices give three comparisons.
        for (size_t r = 2; r < g->priceUpgradeRanks.size(); ++r) EXPECT_GE(g->priceUpgradeRanks[r], g->priceUpgradeRanks[r - 1]);
    }
    // The two guns of the first loadout are owned from the start and the first fits the first battle's money.
    EXPECT_TRUE(catalog().GetGunDatabase(GunID::miniGun)->unlockAwake);
    EXPECT_TRUE(catalog().GetGunDatabase(GunID::rocketGun)->unlockAwake);
    // Four of these guns must fit into 500, so the price may be at most 125.
    EXPECT_LE(catalog().GetGunDatabase(GunID::miniGun)->price() * 4, 500);
}

TEST_F(CatalogContentTest, StagesRewardsVipAndAvatars) {
    const auto& maps = catalog().GetMapDatabases();
    ASSERT_GE(maps.size(), 70u);
    // Stages count from 1 and the list from 0, so the entry at index 0 must be stage 1, with no
    // gaps or changes of order.
    for (size_t i = 0; i < maps.size(); ++i) EXPECT_EQ(maps[i].stage, int(i) + 1);
    // Equal lengths are asserted before the loop, which looks up a reward for each stage.
    ASSERT_EQ(catalog().rewardsVictories.size(), maps.size());
    int lastGold = 0;
    for (int stage = 1; stage <= catalog().GetCountStage(); ++stage) {
        const RewardsVictory* r = catalog().GetRewardsVictory(stage);
        ASSERT_TRUE(r);
        // Asserted because the loop below indexes this list by star - 1, for stars 1 to 3.
        ASSERT_EQ(r->giftForStars.size(), 3u) << "stage " << stage;
        for (int star = 1; star <= 3; ++star) {
            GiftList gifts = r->GetGifts(GameLevel::normal, star, true);
            // At least, not exactly: GetGifts may return more than the victory gifts listed for
            // that star.
            EXPECT_GE(gifts.size(), r->giftForStars[size_t(star - 1)].giftVictories.size()) << "stage " << stage;
            // Each pack must resolve to a real gift; the failure prints the name that did not.
            for (auto& pack : r->giftForStars[size_t(star - 1)].giftVideos) EXPECT_TRUE(pack.GetGift()) << pack.gift;
        }
        GiftList one = r->GetGifts(GameLevel::normal, 1, false);
        ASSERT_FALSE(one.empty());
        // The first gift must be gold, or the counts compared from stage to stage would be of
        // different things.
        ASSERT_TRUE(dynamic_cast<GoldGift*>(one[0].get()));
        // Gold may stay the same from one stage to the next but not fall. After 300, a stage
        // giving 300 passes and one giving 250 fails.
        EXPECT_GE(one[0]->count, lastGold) << "stage " << stage;
        lastGold = one[0]->count;
    }
    EXPECT_FALSE(catalog().GetMapTournamentNormalDatabases().empty());
    EXPECT_FALSE(catalog().GetMapTryHeroDatabases().empty());

    ASSERT_EQ(catalog().GetVIPDatabases().size(), 15u);
    // Each level has a badge of its own, so a row's badge tells the level apart.
    std::set<std::string> badges;
    for (int level = 0; level < 15; ++level) {
        EXPECT_EQ(catalog().GetVIPDatabase(level)->level, level);
        // A set keeps one copy of each name, so two levels sharing a badge would leave fewer than
        // 15.
        badges.insert(catalog().GetVIPDatabase(level)->icon.name);
    }
    EXPECT_EQ(badges.size(), 15u);

    // An avatar's index is its country's number; index 0 is the neutral flag.
    const auto& avatars = catalog().ListAvatars();
    ASSERT_EQ(avatars.size(), size_t(EnumCount<CountryCode>()));
    std::set<std::string> flags;
    // Starts at 1 to pass over the neutral flag, which has no country name to match.
    for (size_t i = 1; i < avatars.size(); ++i) {
        EXPECT_EQ(avatars[i].index, int(i));
        // The flag must be the enum's name in lower case, so a renamed or reordered country needs
        // the same change in the avatar list.
        std::string code = NameOf(CountryCode(i));
        for (char& c : code) c = char(std::tolower(c));
        EXPECT_EQ(avatars[i].flag, code);
        flags.insert(avatars[i].flag);
    }
    // One less for index 0, which was not inserted; a flag used twice would make the set smaller.
    EXPECT_EQ(flags.size(), avatars.size() - 1);
}

}  // namespace
}  // namespace catalog_test
