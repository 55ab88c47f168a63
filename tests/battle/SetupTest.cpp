// What a battle starts with: money, lives, the next-wave time, and the forced loadout of the first battle.
#include "BattleFixture.h"

using namespace redoubt;

namespace battle_test {
namespace {

class SetupTest : public BattleTest {};

TEST_F(SetupTest, StartingValuesFollowStageLevelModeAndVip) {
    // VIP 1 adds 100 money, VIP 9 three lives in normal battles, VIP 10 three in tournaments and the arena.
    struct Case {
        GameMode mode;
        int stage;
        GameLevel level;
        int vip;
        int money, lives;
        float nextWave;
    };
    // Bonuses depend on the mode as well as the VIP level. At VIP 14 a very hard first stage has 3
    // + 3 = 6 lives, so the tournament and arena bonus isn't added on top. A hero trial at VIP 9
    // gets the money, 400 + 100, but keeps 20 lives.
    const Case cases[] = {
        {GameMode::normal, 1, GameLevel::normal, 0, 500, 20, 20},
        {GameMode::normal, 1, GameLevel::veryHard, 14, 500, 6, 20},  // no VIP money on the first stage
        {GameMode::normal, 2, GameLevel::normal, 0, 400, 20, 40},
        {GameMode::normal, 3, GameLevel::hard, 0, 475, 10, 40},
        {GameMode::normal, 5, GameLevel::veryHard, 0, 475, 3, 40},
        {GameMode::normal, 6, GameLevel::normal, 1, 650, 20, 40},
        {GameMode::normal, 30, GameLevel::hard, 9, 1250, 13, 40},
        {GameMode::tournament, 1, GameLevel::normal, 0, 400, 3, 40},  // stage 1 of a tournament is not the first battle
        {GameMode::tournament, 4, GameLevel::hard, 10, 575, 6, 40},
        {GameMode::arena, 1, GameLevel::veryHard, 0, 400, 9, 40},
        {GameMode::arena, 7, GameLevel::normal, 10, 650, 12, 40},
        {GameMode::tryHero, 2, GameLevel::normal, 9, 500, 20, 40},
    };
    for (const Case& c : cases) {
        // The setup is global and keeps the values of the row before, so each row sets all four,
        // even where they don't change.
        GameSetup::gameMode = c.mode;
        GameSetup::stageSelect = c.stage;
        GameSetup::gameLevel = c.level;
        GameDatas::SetPlayerLevel(c.vip);
        std::string what = NameOf(c.mode) + " stage " + std::to_string(c.stage) + " " + NameOf(c.level) + " VIP " +
                           std::to_string(c.vip);
        EXPECT_EQ(GameSetup::Money(), c.money) << what;
        EXPECT_EQ(GameSetup::Healthy(), c.lives) << what;
        EXPECT_EQ(GameSetup::timeNextWave(), c.nextWave) << what;
        // Items are barred only in the first normal battle. Stage 1 of a tournament or the arena
        // allows them, so the mode has to be checked together with the stage.
        EXPECT_EQ(GameSetup::canUseItem(), !(c.mode == GameMode::normal && c.stage == 1)) << what;
    }
}

TEST_F(SetupTest, TheFirstBattleForcesItsGunsAndItsHero) {
    GameDatas::SetHeroesUsed({HeroID::zita});
    using Guns = std::vector<GunID>;
    struct Case {
        Guns saved, first;
    };
    // The minigun and the rocket gun are put in front, in that order, if they are missing; a gun
    // already chosen keeps its place. Saved laser and minigun therefore become rocket, laser,
    // minigun, and an empty loadout becomes just the two forced guns.
    const Case cases[] = {
        {{GunID::laserGun}, {GunID::miniGun, GunID::rocketGun, GunID::laserGun}},
        {{GunID::rocketGun, GunID::laserGun}, {GunID::miniGun, GunID::rocketGun, GunID::laserGun}},
        {{}, {GunID::miniGun, GunID::rocketGun}},
        {{GunID::laserGun, GunID::miniGun}, {GunID::rocketGun, GunID::laserGun, GunID::miniGun}},
    };
    for (const Case& c : cases) {
        GameDatas::SetGunsUsed(c.saved);
        GameSetup::stageSelect = 1;
        EXPECT_EQ(GameSetup::gunsUsed(), c.first);
        // The forced list must be built as a copy. Written back to the saved loadout, it would
        // follow the player into stage 2, which the next two lines check.
        EXPECT_EQ(GameDatas::gunsUsed(), c.saved) << "the saved loadout is left as it was";
        GameSetup::stageSelect = 2;
        EXPECT_EQ(GameSetup::gunsUsed(), c.saved);
    }
    GameSetup::stageSelect = 1;
    EXPECT_EQ(GameSetup::heroesUsed(), std::vector<HeroID>{HeroID::scarlett});
    GameSetup::stageSelect = 2;
    EXPECT_EQ(GameSetup::heroesUsed(), std::vector<HeroID>{HeroID::zita});
}

TEST_F(SetupTest, HeroesComeFromTheModeOfTheBattle) {
    GameDatas::SetHeroesUsed({HeroID::zita, HeroID::ben});
    GameSetup::heroesUsedMyrdexTournament = {HeroID::raptor, HeroID::satt};
    // Stage 1 is chosen on purpose and kept throughout: its forced hero belongs to normal battles
    // and must not show up in a tournament or a hero trial.
    GameSetup::stageSelect = 1;
    GameSetup::gameMode = GameMode::tournament;
    EXPECT_EQ(GameSetup::heroesUsed(), (std::vector<HeroID>{HeroID::zita, HeroID::ben}));
    GameTournamentSetup::tournamentType = TournamentType::myrdex;
    EXPECT_EQ(GameSetup::heroesUsed(), (std::vector<HeroID>{HeroID::raptor, HeroID::satt}));
    // The saved heroes and the tournament's own list are both still filled here, so an empty
    // result shows that a hero trial falls back on neither.
    GameSetup::gameMode = GameMode::tryHero;
    EXPECT_TRUE(GameSetup::heroesUsed().empty()) << "a hero trial without a lent hero has none";
    GameSetup::heroesUsedTryhero = {HeroID::loxus};
    EXPECT_EQ(GameSetup::heroesUsed(), std::vector<HeroID>{HeroID::loxus});
}

TEST_F(SetupTest, StarMarksOfEachLevel) {
    // 20 lives at the normal level: 3 stars with 20, 2 with 5 to 19, 1 below.
    struct Case {
        GameLevel level;
        int vip;
        int lives, stars;
    };
    // At hard with VIP 9 the battle starts with 13 lives, yet 10 are enough for three stars. The
    // marks follow the level's own lives, without the VIP bonus, so the bonus works as a cushion.
    const Case cases[] = {
        {GameLevel::normal, 0, 20, 3},  {GameLevel::normal, 0, 19, 2}, {GameLevel::normal, 0, 5, 2},
        {GameLevel::normal, 0, 4, 1},   {GameLevel::normal, 0, 1, 1},  {GameLevel::hard, 9, 13, 3},
        {GameLevel::hard, 9, 10, 3},    {GameLevel::hard, 9, 9, 2},    {GameLevel::hard, 9, 5, 2},
        {GameLevel::hard, 9, 4, 1},     {GameLevel::veryHard, 9, 3, 3}, {GameLevel::veryHard, 9, 2, 2},
        {GameLevel::veryHard, 9, 1, 1},
    };
    GameSetup::stageSelect = 4;
    for (const Case& c : cases) {
        GameSetup::gameLevel = c.level;
        GameDatas::SetPlayerLevel(c.vip);
        EXPECT_EQ(GamePlay_Controller::StarsFor(c.lives), c.stars) << NameOf(c.level) << " with " << c.lives;
    }
    // These are distances below the level's own lives, not life counts: 20 - 15 = 5, 10 - 5 = 5
    // and 3 - 1 = 2 are the lowest lives that still earn two stars in the table above.
    EXPECT_EQ(GameSetup::GetHealthy2Star(GameLevel::normal), 15);
    EXPECT_EQ(GameSetup::GetHealthy2Star(GameLevel::hard), 5);
    EXPECT_EQ(GameSetup::GetHealthy2Star(GameLevel::veryHard), 1);
    // A value outside the known levels gives 0.
    EXPECT_EQ(GameSetup::GetHealthy2Star(GameLevel(7)), 0);
}

}  // namespace
}  // namespace battle_test
