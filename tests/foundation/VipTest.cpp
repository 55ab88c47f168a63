// The VIP ladder: benefits that add up by level, and the lines the VIP board shows.
#include "CatalogFixture.h"

using namespace redoubt;

namespace catalog_test {
namespace {

using VipTest = CatalogTest;

// The rows hold running totals, not what a single level adds. Reborn time is 4 at level 5 and 8 at
// level 13, and item damage goes from 0.1 to 0.2 at level 8. Levels below 1 give nothing, and
// level 20 equals level 14, so the ladder stops growing rather than failing past its end.
TEST_F(VipTest, BenefitsAddUpStepByStep) {
    struct Case {
        int level;
        int money;
        float reducePrice, reborn, skillTime, itemDamage, heroHp;
        bool immediate;
        int livesNormal, livesTournament;
        bool dailyX2;
        float goldShop, gunPower;
    };
    const Case cases[] = {
        {-3, 0, 0, 0, 0, 0, 0, false, 0, 0, false, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, false, 0, 0, false, 0, 0},
        {1, 100, 0, 0, 0, 0, 0, false, 0, 0, false, 0, 0},
        {2, 100, 0.1f, 0, 0, 0, 0, false, 0, 0, false, 0, 0},
        {5, 100, 0.1f, 4, 4, 0.1f, 0, false, 0, 0, false, 0, 0},
        {7, 100, 0.1f, 4, 4, 0.1f, 0.05f, true, 0, 0, false, 0, 0},
        {8, 100, 0.1f, 4, 4, 0.2f, 0.05f, true, 0, 0, false, 0, 0},
        {10, 100, 0.1f, 4, 4, 0.2f, 0.05f, true, 3, 3, false, 0, 0},
        {13, 100, 0.1f, 8, 4, 0.2f, 0.05f, true, 3, 3, true, 0.05f, 0},
        {14, 100, 0.1f, 8, 4, 0.2f, 0.05f, true, 3, 3, true, 0.05f, 0.12f},
        {20, 100, 0.1f, 8, 4, 0.2f, 0.05f, true, 3, 3, true, 0.05f, 0.12f},
    };
    for (const Case& c : cases) {
        VipBenefit b = VipBenefit::GetBenefit(c.level);
        SCOPED_TRACE(c.level);
        EXPECT_EQ(b.moneyAddition, c.money);
        // The float totals are compared with gtest's small rounding allowance, since sums such as
        // 0.1 plus 0.1 need not match a literal bit for bit.
        EXPECT_FLOAT_EQ(b.ratioReducePriceUpgradeHero, c.reducePrice);
        EXPECT_FLOAT_EQ(b.reduceTimeRebornHero, c.reborn);
        EXPECT_FLOAT_EQ(b.timeSkillHeroAddition, c.skillTime);
        EXPECT_FLOAT_EQ(b.ratioDamageItem, c.itemDamage);
        EXPECT_FLOAT_EQ(b.ratioHpHero, c.heroHp);
        EXPECT_EQ(b.rebornHeroImediate, c.immediate);
        EXPECT_EQ(b.healthyNormalAddition, c.livesNormal);
        EXPECT_EQ(b.healthyTournamentAddition, c.livesTournament);
        EXPECT_EQ(b.x2ValueDailyGift, c.dailyX2);
        EXPECT_FLOAT_EQ(b.ratioValueGoldShop, c.goldShop);
        EXPECT_FLOAT_EQ(b.ratioPowerOfGun, c.gunPower);
    }
}

TEST_F(VipTest, CurrentBenefitsFollowThePlayerLevel) {
    EXPECT_EQ(VipBenefit::current().moneyAddition, 0);
    // Experience is cumulative and ExpPlayerForLevel(n) is the cost of leaving level n. The costs
    // of levels 0 and 1 together therefore put the player exactly on level 2, the first with the
    // price reduction.
    GameDatas::SetPlayerExpCurrent(GameDatas::ExpPlayerForLevel(0) + GameDatas::ExpPlayerForLevel(1));
    EXPECT_EQ(GameDatas::playerLevel(), 2);
    VipBenefit now = VipBenefit::current();
    EXPECT_EQ(now.moneyAddition, 100);
    EXPECT_FLOAT_EQ(now.ratioReducePriceUpgradeHero, 0.1f);
    EXPECT_FLOAT_EQ(now.reduceTimeRebornHero, 0);
}

TEST_F(VipTest, BoardLinesShowWhatIsNewAtEachLevel) {
    // Texts are given for only some of the benefits. The price reduction is left without one on
    // purpose, since a later check relies on it.
    Texts({{"vip_benefit_moneyAddition", "+{0} {1} at the start"},
           {"vip_benefit_ratioDamageItem", "Items +{0}%"},
           {"vip_benefit_reduceTimeRebornHero", "Reborn -{0} s"},
           {"vip_benefit_rebornHeroImediate", "Instant reborn"},
           {"vip_includePrevios", "and all before"}});
    const std::string closing = "<color=#FFEB04FF>and all before</color>";
    // Only the level is filled in, so the lines and the name must be worked out from that number
    // alone.
    auto vip = [](int level) {
        VIPDatabase v;
        v.level = level;
        return v;
    };
    EXPECT_TRUE(vip(0).describes().empty());
    // {0} takes the amount and {1} the money sprite's tag. Level 1 has no earlier benefits, so the
    // closing line is absent.
    EXPECT_EQ(vip(1).describes(), std::vector<std::string>{"+100 <sprite name=\"money\"> at the start"});
    EXPECT_EQ(vip(7).describes(), (std::vector<std::string>{"Instant reborn", closing}));
    // The board picks the benefits that change at this level but prints their totals: 0.2 becomes
    // 20%, not the 10% added by level 8. Level 13 likewise shows 8 seconds, not the 4 it adds.
    EXPECT_EQ(vip(8).describes(), (std::vector<std::string>{"Items +20%", closing}));
    EXPECT_EQ(vip(13).describes(), (std::vector<std::string>{"Reborn -8 s", closing}));
    EXPECT_EQ(vip(3).vipName(), "VIP 3");

    // GetDescribes lists every benefit that is not zero, new or old, without the closing line. At
    // level 8 the lives, daily gift, gold shop and gun power are still zero, which leaves seven.
    auto lines = VipBenefit::GetBenefit(8).GetDescribes();
    ASSERT_EQ(lines.size(), 7u);  // in field order: price, money, reborn, skill time, items, health, instant
    // A benefit with no text shows its key instead of vanishing, so the positions of the later
    // lines hold.
    EXPECT_EQ(lines[0], "vip_benefit_ratioReducePriceUpgradeHero");
    EXPECT_EQ(lines[4], "Items +20%");
    EXPECT_EQ(lines[6], "Instant reborn");
}

}  // namespace
}  // namespace catalog_test
