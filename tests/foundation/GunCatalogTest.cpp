// Gun and item entries: rank scaling, rank prices, unlocks and owned quantities.
#include "CatalogFixture.h"
#include "foundation/QuestValue.h"

using namespace redoubt;

namespace catalog_test {
namespace {

// Works on one laser gun with three levels, written and loaded anew before each test body; guns
// and items that a single test needs are written by that test.
class GunCatalogTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        // staticData names the timing asset by its path under data, without the extension. The
        // rank price at index r is what rank r pays for the next one; the odd 15 at index 2 is
        // there to leave a fraction after the 0.7 factor.
        Write("data/guns/laser.yaml", R"(type: LaserGunDatabase
gunID: laserGun
gunName: Laser Gun
priceUpgradeRanks: [0, 1000, 15, 3000, 4000]
staticData: guns/timing
gunDatas:
  - {damage: 10, maxHp: 100, range: 2, timeAttack: 0.5, price: 120, countSpread: 1, typeTarget: [road]}
  - {damage: 20, maxHp: 200, range: 2.2, timeAttack: 0.5, price: 170, countSpread: 2}
  - {damage: 30, maxHp: 300, range: 2.4, timeAttack: 0.4, price: 240, countSpread: 3}
)");
        Write("data/guns/timing.yaml", "type: GunStaticData\ntimeUpgradeBase: 2.5\ntimeLoadHellfires: [20, 18]\n");
        gun = Load<GunDatabase>("guns/laser");
        // A fatal failure in SetUp keeps the test body from running, so the tests use gun without
        // checking it again.
        ASSERT_TRUE(gun);
    }
    // SetRank and Unlock work through this const pointer because they change saved state, read
    // back through GameDatas, and not the asset.
    const GunDatabase* gun = nullptr;
};

// The factor grows from rank 1, not from zero: at rank 3 damage is 30 × (1 + 2 × 0.15) = 39 and
// health 300 × (1 + 2 × 0.1) = 360. Range and price stay those of the level record.
TEST_F(GunCatalogTest, RankScalesDamageAndHealthOfACopy) {
    struct Case {
        int rank;
        float damage, maxHp;
    };
    // The level-3 record has damage 30 and health 300: ranks add 15 % damage and 10 % health each.
    for (Case c : {Case{1, 30, 300}, Case{2, 34.5f, 330}, Case{3, 39, 360}, Case{4, 43.5f, 390}, Case{5, 48, 420}}) {
        auto d = gun->GetData(3, c.rank);
        ASSERT_TRUE(d);
        EXPECT_FLOAT_EQ(d->damage, c.damage) << "rank " << c.rank;
        EXPECT_FLOAT_EQ(d->maxHp, c.maxHp) << "rank " << c.rank;
        EXPECT_FLOAT_EQ(d->range, 2.4f);
        EXPECT_EQ(d->price, 240);
    }
    // Compared exactly, without float tolerance: four steps above rank 1 give 1 + 4 × 0.15 and 1 +
    // 4 × 0.1.
    EXPECT_EQ(GunDatabase::DamageFactor(5), 1.6f);
    EXPECT_EQ(GunDatabase::HealthFactor(5), 1.4f);

    // The copy keeps the family's record class and its own fields, and the asset stays as authored.
    auto a = gun->GetData(2, 5);
    auto b = gun->GetData(2, 5);
    a->damage = 999;
    // 20 × 1.6 = 32, untouched by the 999 written into the other copy.
    EXPECT_FLOAT_EQ(b->damage, 32);
    // The cast gives null if the copy was made as the base record, which would lose countSpread.
    auto* laser = dynamic_cast<LaserGunData*>(a.get());
    ASSERT_TRUE(laser);
    EXPECT_EQ(laser->countSpread, 2);
    EXPECT_FLOAT_EQ(gun->LevelData(2)->damage, 20);
    EXPECT_FLOAT_EQ(gun->LevelData(2)->maxHp, 200);

    // Levels count from 1, so with three records 0 and 4 are the nearest levels outside; both give
    // null.
    EXPECT_EQ(gun->GetData(0, 1), nullptr);
    EXPECT_EQ(gun->GetData(4, 1), nullptr);
}

TEST_F(GunCatalogTest, SavedRankDrivesDataPricesAndTheSkill) {
    EXPECT_EQ(gun->rank(), 1);
    EXPECT_FLOAT_EQ(gun->GetData(1)->damage, 10);
    EXPECT_EQ(gun->priceUpgradeRank(), 700);  // 1000 × 0.7
    gun->SetRank(2);
    EXPECT_EQ(gun->priceUpgradeRank(), 10);  // 15 × 0.7 = 10.5, truncated
    EXPECT_FLOAT_EQ(gun->GetData(1)->damage, 11.5f);
    gun->SetRank(4);
    EXPECT_FALSE(gun->IsMaxRank());
    EXPECT_FALSE(gun->IsUnlockSkill());
    // The skill opens together with the last rank: rank 4 has neither, rank 5 has both.
    gun->SetRank(5);
    EXPECT_TRUE(gun->IsMaxRank());
    EXPECT_TRUE(gun->IsUnlockSkill());
    EXPECT_EQ(gun->priceUpgradeRank(), 0);  // no price past the table
    EXPECT_EQ(GameDatas::GetRankGun(GunID::laserGun), 5);
}

TEST_F(GunCatalogTest, BuildPriceTimingsAndUnlock) {
    // The build price is that of the level-1 record.
    EXPECT_EQ(gun->price(), 120);
    EXPECT_EQ(gun->LevelCount(), 3);
    const GunStaticData* timing = gun->GetStaticData();
    ASSERT_TRUE(timing);
    EXPECT_FLOAT_EQ(timing->GetTimeUpgrade(1), 2.5f);
    EXPECT_FLOAT_EQ(timing->GetTimeUpgrade(3), 2.5f);

    std::vector<GunID> logged;
    // The callback holds the local list by reference, so it may run only while this test does.
    CatalogLinks::Get().logUnlockGun = [&](GunID g) { logged.push_back(g); };
    EXPECT_FALSE(gun->unlocked());
    gun->Unlock();
    EXPECT_TRUE(gun->unlocked());
    EXPECT_TRUE(GameDatas::IsUnlockGun(GunID::laserGun));
    EXPECT_EQ(logged, std::vector<GunID>{GunID::laserGun});

    Write("data/guns/mini.yaml", "type: GunDatabase\ngunID: miniGun\nunlockAwake: true\n");
    // unlockAwake opens the gun without saving anything, which is why the stored flag below stays
    // false.
    EXPECT_TRUE(Load<GunDatabase>("guns/mini")->unlocked());
    EXPECT_FALSE(GameDatas::IsUnlockGun(GunID::miniGun));
}

// Only a drop counts as use: 5 to 3 adds 2, while the rises from nothing to 5 and from 3 to 5 add
// none.
TEST_F(GunCatalogTest, LoweredQuantityCountsAsItemsUsed) {
    Write("data/items/freeze.yaml", "type: ItemDatabase\nitemID: freeze\nprice: 200\n");
    Write("data/items/freeBomb.yaml", "type: ItemFreeDatabase\nitemID: freeBomb\n");
    auto* freeze = Load<ItemDatabase>("items/freeze");
    auto* free = Load<ItemDatabase>("items/freeBomb");
    ASSERT_TRUE(freeze && free);

    freeze->SetQuantity(5);
    EXPECT_EQ(QuestValue::countUseItem(), 0);
    // Listening starts after the first write, so exactly one event is expected. Its payload holds
    // the new quantity, 3, not the difference.
    Listen({EventID::ItemChanged});
    freeze->SetQuantity(3);
    EXPECT_EQ(freeze->quantity(), 3);
    EXPECT_EQ(QuestValue::countUseItem(), 2);
    ASSERT_EQ(posted().size(), 1u);
    auto* change = std::any_cast<std::pair<ItemID, int>>(&posted()[0].payload);
    ASSERT_TRUE(change);
    EXPECT_EQ(*change, std::make_pair(ItemID::freeze, 3));
    freeze->SetQuantity(5);
    EXPECT_EQ(QuestValue::countUseItem(), 2);

    // A free item always holds its reload count, whatever is written.
    EXPECT_EQ(free->quantity(), 1);
    free->SetQuantity(0);
    EXPECT_EQ(free->quantity(), 1);
    // The store holds 0 while quantity() says 1, so the answer for a free item does not come from
    // the saved count.
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::freeBomb), 0);
}

}  // namespace
}  // namespace catalog_test
