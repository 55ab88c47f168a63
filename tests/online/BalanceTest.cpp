// Remote enemy balance and data overrides.
#include "OnlineFixture.h"
#include "battle/Enemy.h"
#include "foundation/Settings.h"

using namespace onlinetest;
using redoubt::GameBalance;

TEST_F(OnlineTest, TheEnemyBalanceLoadsPerStageAndOnlyTheOperatorWritesIt) {
    Put("GameBalance/Map/EnemyBalance", json{{"Map1", {{"ratio", 25}, {"ratioDamage", 2}}}, {"Map12", {{"ratio", 100}}}});
    // The optional stays empty until the callback runs, so a load that never answers fails the
    // check below just as one that answers false does.
    std::optional<bool> loaded;
    GameBalance::LoadBalance([&](bool ok) { loaded = ok; });
    Frames(2);
    ASSERT_EQ(loaded, true);
    EXPECT_EQ(GameBalance::dic["Map1"].ratio, 25);
    EXPECT_FLOAT_EQ(GameBalance::dic["Map1"].ratioDamage, 2);
    // Map12 was stored with a ratio alone, so this 1 can only come from the default.
    EXPECT_FLOAT_EQ(GameBalance::dic["Map12"].ratioDamage, 1) << "an absent member keeps its default";

    // From here the test acts as an ordinary signed-in player, whose push must report false and
    // leave no Map3 node behind.
    SignIn();
    std::optional<bool> pushed;
    GameBalance::UpBalance(3, {50, 1.5f}, [&](bool ok) { pushed = ok; });
    Frames(2);
    EXPECT_EQ(pushed, false);
    EXPECT_TRUE(Read("GameBalance/Map/EnemyBalance/Map3").is_null());

    // Offline the table stays as it was.
    Ask("network off");
    // Without the reset the true of the first load would still stand here, and a callback that
    // never ran could not be told from one that did.
    loaded.reset();
    GameBalance::LoadBalance([&](bool ok) { loaded = ok; });
    Frames(2);
    EXPECT_EQ(loaded, false);
    // Map1 and Map12 are the two entries of the first load. Neither the refused push for stage 3
    // nor the failed load may add or drop one.
    EXPECT_EQ(GameBalance::dic.size(), 2u);
}

TEST_F(OnlineTest, DataOverridesReplaceOnlyTheFieldsTheyName) {
    const auto& alien = redoubt::AlienShipSettings::Instance();
    float before = alien.ratioDamage;
    Put("Datas", json{{"alienShip", {{"ratioDamage", 2.5}}}, {"unknownId", {{"x", 1}}},
                      {"tournamentEnemies", {{"valueFairRanking", {{"xHp", 3}}}}}});
    const auto& fixed = redoubt::EnemyDataTournamentFixed::Instance();
    // These are copies taken before the loader runs, while fixed is a reference and shows the
    // values as they are afterwards.
    float damageBefore = fixed.valueFairRanking.xDamage, endless = fixed.valueEndlessRanking.xHp;
    engine::GameObject* o = scene().CreateObject("Loader");
    o->Add<redoubt::BalanceLoader>();
    Frames(3);
    EXPECT_FLOAT_EQ(alien.ratioDamage, 2.5f);
    EXPECT_FLOAT_EQ(fixed.valueFairRanking.xHp, 3);
    EXPECT_FLOAT_EQ(fixed.valueFairRanking.xDamage, damageBefore) << "a field the override does not name stays";
    EXPECT_FLOAT_EQ(fixed.valueEndlessRanking.xHp, endless);
    // The assets are the run's: put them back for the tests after this one.
    ASSERT_TRUE(redoubt::DataServerManager::Apply("AlienShipSettings", json{{"ratioDamage", before}}));
    // The 1 is written out, not saved beforehand as ratioDamage is, so it has to follow the asset
    // if its xHp changes.
    ASSERT_TRUE(redoubt::DataServerManager::Apply("EnemyDataTournamentFixed", json{{"valueFairRanking", {{"xHp", 1}}}}));
}

// The start scene loads the balance, so an operator's record for a stage reaches the enemies of its battles.
TEST_F(OnlineTest, AnOperatorsBalanceForAStageReachesItsEnemiesInPlay) {
    Start("", nullptr);
    // The record must be stored before the start command, because the table is read as the game
    // starts.
    Put("GameBalance/Map/EnemyBalance", json{{"Map3", {{"ratio", 100}, {"ratioDamage", 2}}}});
    ASSERT_TRUE(Ask("start")["ok"].get<bool>());
    Frames(3);
    ASSERT_EQ(GameBalance::dic.count("Map3"), 1u) << "loaded as the game starts";
    ASSERT_TRUE(Ask("battle normal 3 normal")["ok"].get<bool>());
    ASSERT_TRUE(Ask("autoplay wave 2")["ok"].get<bool>());
    Seconds(4);  // the second wave's first enemies are on the road
    auto enemies = scene().FindObjectsOfType<redoubt::Enemy_Healthy>();
    // With no enemy on the road the loop below would check nothing and still pass.
    ASSERT_FALSE(enemies.empty());
    for (auto* e : enemies) {
        EXPECT_EQ(e->balanceRatio, 100);
        EXPECT_FLOAT_EQ(e->balanceRatioDamage, 2);
    }
}
