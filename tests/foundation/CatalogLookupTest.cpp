// The catalog's look-ups, the stage missions and the settings assets.
#include "CatalogFixture.h"

using namespace redoubt;

namespace catalog_test {
namespace {

// Every test here runs against one small catalog written as content files, whose lists hold
// deliberate edge cases: a repeated identifier, an asset of the wrong type, a repeated stage.
// Adding an entry to one of the lists changes the counts and the last positions that the tests
// below expect.
class CatalogLookupTest : public CatalogTest {
protected:
    void SetUp() override {
        // The base set-up must run first: it points the content roots at this test's folder, which
        // is where the files written below are looked for.
        CatalogTest::SetUp();
        // This file and the next share one heroID and differ only in heroName, so the name tells
        // which of the two a look-up returned.
        Write("data/heroes/a.yaml", "type: ScarlettDatabase\nheroID: scarlett\nheroName: First\n");
        Write("data/heroes/b.yaml", "type: ScarlettDatabase\nheroID: scarlett\nheroName: Second\n");
        Write("data/heroes/c.yaml", "type: BenDatabase\nheroID: ben\n");
        Write("data/enemies/e.yaml", "type: EnemyDatabase\nenemyID: tk_t2\ndata: {maxHp: 600, price: 30}\n");
        Write("data/guns/g.yaml", "type: GunDatabase\ngunID: healGun\n");
        Write("data/items/i.yaml", "type: ItemDatabase\nitemID: saw\n");
        // The file names its assets by path without extension, relative to the data folder. Stage
        // 2 stands twice in the map list, so the list has four entries but three different stages.
        Write("data/ResourcesData.yaml", R"(type: ResourcesData
heroDatabases: [heroes/a, heroes/b, heroes/c, guns/g]
enemyDatabases: [enemies/e]
gunDatabases: [guns/g]
itemDatabases: [items/i]
mapDatabases: [{stage: 1}, {stage: 2}, {stage: 3}, {stage: 2, mapSource: ""}]
mapTournamentNormalDatabases: [{stage: 4}, {stage: 5}]
mapTryHeroDatabases: [{stage: 9}]
rewardsVictories: [{giftForStars: []}, {giftForStars: [{expBonus: 7}]}]
vipDatabases: [{level: 0}, {level: 1}, {level: 2}]
avatars: [{index: 0, flag: _united_nations}, {index: 1, flag: af}, {index: 2, flag: al}]
)");
    }
    const ResourcesData& catalog() { return ResourcesData::Instance(); }
};

TEST_F(CatalogLookupTest, LookUpsByIdentifierTakeTheFirstMatch) {
    ASSERT_EQ(catalog().GetHeroDatabases().size(), 3u);  // the gun listed among heroes is left out
    EXPECT_EQ(catalog().GetHeroDatabase(HeroID::scarlett)->heroName, "First");
    EXPECT_EQ(catalog().GetHeroDatabase(HeroID::ben)->heroID, HeroID::ben);
    EXPECT_EQ(catalog().GetHeroDatabase(HeroID::raptor), nullptr);
    EXPECT_FLOAT_EQ(catalog().GetEnemyDatabase(EnemyID::tk_t2)->data.maxHp, 600);
    EXPECT_EQ(catalog().GetEnemyDatabase(EnemyID::tk_t1), nullptr);
    EXPECT_EQ(catalog().GetGunDatabase(GunID::healGun)->gunID, GunID::healGun);
    EXPECT_EQ(catalog().GetGunDatabase(GunID::miniGun), nullptr);
    EXPECT_EQ(catalog().GetItemDatabase(ItemID::saw)->itemID, ItemID::saw);
    EXPECT_EQ(catalog().GetItemDatabase(ItemID::b52), nullptr);

    // Compared by address because two entries carry stage 2: the stage number alone could not show
    // that position 1 was found and not position 3.
    EXPECT_EQ(catalog().GetMapDatabase(2), &catalog().mapDatabases[1]);
    EXPECT_EQ(catalog().GetMapDatabase(7), nullptr);
    EXPECT_EQ(catalog().GetMapTournamentNormalDatabase(5)->stage, 5);
    // Stage 1 exists among the ordinary maps but not among the tournament ones, so a null here
    // shows that the lists are searched separately.
    EXPECT_EQ(catalog().GetMapTournamentNormalDatabase(1), nullptr);
    EXPECT_EQ(catalog().GetMapTryHeroDatabase(9)->stage, 9);
    // The count is of entries, not of different stages: 1, 2, 3 and 2 again make 4.
    EXPECT_EQ(catalog().GetCountStage(), 4);
    EXPECT_EQ(catalog().GetCountStageTournament(), 2);
    EXPECT_EQ(GameDatas::stageMax(), 4);  // the saved progress counts the catalog's stages

    // Rewards have no stage field and are found by position counted from 1: stage 2 reads the
    // second entry, while 3 lies past the end and 0 before the start.
    EXPECT_EQ(catalog().GetRewardsVictory(2)->giftForStars[0].expBonus, 7);
    EXPECT_EQ(catalog().GetRewardsVictory(3), nullptr);
    EXPECT_EQ(catalog().GetRewardsVictory(0), nullptr);
}

TEST_F(CatalogLookupTest, LevelsAndIndexesAboveTheListAskForTheLast) {
    EXPECT_EQ(catalog().GetVIPDatabase(1)->level, 1);
    EXPECT_EQ(catalog().GetVIPDatabase(2)->level, 2);
    // Three entries make 2 the last position, so 14 is lowered to 2 and the entry with level 2 is
    // found.
    EXPECT_EQ(catalog().GetVIPDatabase(14)->level, 2);
    EXPECT_EQ(catalog().Avatars(1)->flag, "af");
    EXPECT_EQ(catalog().Avatars(0)->flag, "_united_nations");
    EXPECT_EQ(catalog().Avatars(300)->flag, "al");

    // The clamp is to the last position, and the entry with that level (or index) is looked up.
    ResourcesData gaps;
    // Levels 0 and 5 sit at positions 0 and 1. Asking for 9 is lowered to 1, and as no entry has
    // level 1 the answer is null, not the entry with level 5.
    gaps.vipDatabases.resize(2);
    gaps.vipDatabases[0].level = 0;
    gaps.vipDatabases[1].level = 5;
    EXPECT_EQ(gaps.GetVIPDatabase(9), nullptr);
    EXPECT_EQ(gaps.GetVIPDatabase(0)->level, 0);
}

TEST_F(CatalogLookupTest, StageMissionsAtTheLevelSetUp) {
    Texts({{"stage_mission_1", "Win"}, {"stage_mission_2", "Lose at most {0} lives"}, {"stage_mission_3", "Lose none"}});
    GameLevel level = GameLevel::hard;
    // The level is captured by reference, so the change to normal further down is seen without
    // linking again.
    CatalogLinks::Get().gameLevel = [&] { return level; };
    // Two stars on stage 3 at hard mark the first two missions done and leave the third open.
    GameDatas::SetStarsStage(3, GameLevel::hard, 2);
    auto missions = catalog().GetMapDatabase(3)->GetMissionDatas();
    ASSERT_EQ(missions.size(), 3u);
    EXPECT_EQ(missions[0].text, "Win");
    EXPECT_EQ(missions[1].text, "Lose at most 5 lives");
    EXPECT_EQ(missions[2].text, "Lose none");
    EXPECT_TRUE(missions[0].done);
    EXPECT_TRUE(missions[1].done);
    EXPECT_FALSE(missions[2].done);

    level = GameLevel::normal;
    // The list is a copy made for the level of that moment, so it has to be asked for again after
    // the level changes.
    missions = catalog().GetMapDatabase(3)->GetMissionDatas();
    EXPECT_EQ(missions[1].text, "Lose at most 15 lives");
    // Stars are kept per level: the two earned at hard count for nothing at normal.
    EXPECT_FALSE(missions[0].done);
}

TEST_F(CatalogLookupTest, SettingsAndTheirRunTimeSwitches) {
    EXPECT_FALSE(GameSettings::OpenMap());  // no asset: the defaults, after a logged error
    EXPECT_EQ(GameSettings::TimeOutShowAds(), 3);
    EXPECT_FLOAT_EQ(AlienShipSettings::Instance().ratioDamage, 1);

    // Writing reloads the content, so settings that have already answered with defaults now answer
    // from the file.
    Write("data/GameSettings.yaml", "type: GameSettings\ntestService: true\ntimeOutShowAds: 5\n");
    Write("data/EnemyDataTournamentFixed.yaml", "type: EnemyDataTournamentFixed\nvalueFairRanking: {xHp: 1.5}\n");
    EXPECT_TRUE(GameSettings::TestService());
    // A key the file leaves out keeps its default, as openMap does here and the delay of 10 below.
    EXPECT_FALSE(GameSettings::OpenMap());
    EXPECT_EQ(GameSettings::TimeOutShowAds(), 5);
    EXPECT_EQ(GameSettings::TimeDelayShowAds(), 10);
    EXPECT_FLOAT_EQ(EnemyDataTournamentFixed::Instance().valueFairRanking.xHp, 1.5f);
    // Defaults also hold inside a nested block: only xHp is given, so xDamage stays 1, and the
    // endless block that is missing altogether stays at 1 too.
    EXPECT_FLOAT_EQ(EnemyDataTournamentFixed::Instance().valueFairRanking.xDamage, 1);
    EXPECT_FLOAT_EQ(EnemyDataTournamentFixed::Instance().valueEndlessRanking.xHp, 1);

    // The switches change for the run; the asset does not, and the saved progress sees the open map.
    GameSettings::SetValue(true, false);
    EXPECT_TRUE(GameSettings::OpenMap());
    EXPECT_FALSE(GameSettings::TestService());
    EXPECT_TRUE(GameSettings::Instance().testService);
    // With the map open the progress reports the last of the catalog's four stages as current, and
    // three stars on a stage for which none were saved.
    EXPECT_EQ(GameDatas::StageCurrent(), 4);
    EXPECT_EQ(GameDatas::GetStarsStage(2, GameLevel::veryHard), 3);
}

}  // namespace
}  // namespace catalog_test
