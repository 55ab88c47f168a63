// How an enemy's damage and health grow with the wave, the stage, the level, the wins on the stage, and the
// ramps of tournaments and the arena; and the stage's damage roll.
#include "BattleFixture.h"

#include "battle/Enemy.h"
#include "foundation/Settings.h"

using namespace redoubt;

namespace battle_test {
namespace {

class ScalingTest : public BattleTest {};

TEST_F(ScalingTest, FactorsOfEachMode) {
    Start();
    struct Case {
        const char* what;
        EnemyScaleInput in;
        float damage, hp;
    };
    // Both builders leave what they don't set at the defaults of EnemyScaleInput. This one pins
    // the mode to normal and assumes an enemy of kind tk_s1 with no wins, so a row names a kind or
    // a win count only when it tests that.
    auto N = [](int stage, GameLevel level, int wave, EnemyID kind = EnemyID::tk_s1, int wins = 0) {
        EnemyScaleInput in;
        in.kind = kind, in.mode = GameMode::normal, in.level = level, in.stage = stage, in.wave = wave, in.wins = wins;
        return in;
    };
    // The stage is fixed at 3 and the level and wins keep their defaults, so in these rows only
    // the mode, the wave, the tournament type and the arena rank can move the result.
    auto C = [](GameMode mode, int wave, TournamentType t = TournamentType::normal, int rank = 1) {
        EnemyScaleInput in;
        in.mode = mode, in.wave = wave, in.tournament = t, in.arenaRank = rank, in.stage = 3;
        return in;
    };
    // The tournament multipliers are read from the live data, so retuning them doesn't break the
    // two tournament rows. The wave part, such as 1.8 for damage at wave 4 of the endless one, is
    // written out and has to follow the code.
    const auto& fixed = EnemyDataTournamentFixed::Instance();
    const auto& endless = fixed.valueEndlessRanking;
    const auto& fair = fixed.valueFairRanking;
    // Expected values are written as products to keep the parts visible: stage 12 at hard on wave
    // 5 is 1.28 * 1.5 = 1.92 for damage and 1.24 * 1.5 = 1.86 for health. Many rows sit in pairs
    // around a limit, such as 30 and 31 wins or stages 4 and 5, so moving a limit by one fails a
    // row.
    const Case cases[] = {
        {"stage 12 hard wave 5", N(12, GameLevel::hard, 5), 1.28f * 1.5f, 1.24f * 1.5f},
        {"stage 4 wave 9: no ramp before stage 5", N(4, GameLevel::normal, 9), 1, 1},
        {"stage 4: a scout tank at half health", N(4, GameLevel::normal, 9, EnemyID::tk_t1), 1, 0.5f},
        {"stage 5 scout tank: full health", N(5, GameLevel::normal, 1, EnemyID::tk_t1), 1, 1},
        {"stage 1 bulwark at a third", N(1, GameLevel::normal, 1, EnemyID::tk_t2), 1, 0.3f},
        {"stage 2 bulwark at full health", N(2, GameLevel::normal, 1, EnemyID::tk_t2), 1, 1},
        {"stage 65 very hard", N(65, GameLevel::veryHard, 1), 5.2f, 5.2f},
        {"stage 60 very hard: no extra below 61", N(60, GameLevel::veryHard, 1), 4, 4},
        {"stage 20 band", N(20, GameLevel::normal, 1), 1.2f, 1.2f},
        {"stage 39 band", N(39, GameLevel::normal, 1), 1.5f, 1.5f},
        {"stage 45 band", N(45, GameLevel::normal, 1), 1.7f, 1.7f},
        {"stage 70 band", N(70, GameLevel::normal, 1), 2.4f, 2.4f},
        {"stage 5 after 31 wins", N(5, GameLevel::normal, 1, EnemyID::tk_s1, 31), 3, 3},
        {"stage 5 after 30 wins", N(5, GameLevel::normal, 1, EnemyID::tk_s1, 30), 1, 1},
        {"stage 6 after 60 wins", N(6, GameLevel::normal, 1, EnemyID::tk_s1, 60), 4, 4},
        {"stage 10 after 100 wins: no farming factor", N(10, GameLevel::normal, 1, EnemyID::tk_s1, 100), 1, 1},
        {"spider at very hard takes the hard factor", N(3, GameLevel::veryHard, 1, EnemyID::spider_t1), 1.5f, 1.5f},
        {"endless tournament wave 4", C(GameMode::tournament, 4), 1.8f * endless.xDamage, 2 * endless.xHp},
        {"fair tournament wave 6", C(GameMode::tournament, 6, TournamentType::myrdex), 2 * fair.xDamage, 1.6f * fair.xHp},
        {"arena rank 10 wave 12", C(GameMode::arena, 12, TournamentType::normal, 10), 3.4f * 4, 2.8f * 4},
        {"arena rank 1 wave 2", C(GameMode::arena, 2, TournamentType::normal, 1), 1.1f, 1.1f},
        {"arena rank 6 wave 10", C(GameMode::arena, 10, TournamentType::normal, 6), 2.8f * 2, 2.2f * 2},
        {"hero trial: as authored", C(GameMode::tryHero, 9), 1, 1},
    };
    // The tolerance absorbs float rounding in the products. EXPECT doesn't stop the loop, so one
    // run reports each failing row by its text.
    for (const Case& c : cases) {
        EnemyScale k = Enemy_Data::Scale(c.in);
        EXPECT_NEAR(k.damage, c.damage, 1e-4) << c.what;
        EXPECT_NEAR(k.hp, c.hp, 1e-4) << c.what;
    }
}

TEST_F(ScalingTest, EachEnemyScalesItsOwnCopyAtEveryInitialisation) {
    Start();
    Battle();
    Frames(1);
    GameSetup::stageSelect = 12;
    GameSetup::gameLevel = GameLevel::hard;
    GamePlay_Data::SetWaveCurrent(5);
    const EnemyDatabase* kind = ResourcesData::Instance().GetEnemyDatabase(EnemyID::tk_t1);
    ASSERT_NE(kind, nullptr);
    GameObject* a = engine::Content::Get().Instantiate(scene(), kind->source.name);
    GameObject* b = engine::Content::Get().Instantiate(scene(), kind->source.name);
    ASSERT_TRUE(a && b);
    // The wave in force at InitObject decides the health, not the one at Instantiate: both objects
    // exist already, yet a is set up at wave 5 and b at wave 1. With 160 authored health that
    // gives a 160 * 1.24 * 1.5 = 297.6 and b 160 * 1.5 = 240.
    PoolingObject::InitObject(*a);
    GamePlay_Data::SetWaveCurrent(1);
    PoolingObject::InitObject(*b);
    auto* ha = a->Get<Enemy_Healthy>();
    auto* hb = b->Get<Enemy_Healthy>();
    EXPECT_NEAR(ha->hp, kind->data.maxHp * 1.24f * 1.5f, 0.01);
    EXPECT_NEAR(hb->hp, kind->data.maxHp * 1.5f, 0.01);
    // The kind's record is shared by its enemies. Writing the scaled health back into it would
    // make each later enemy start from an already raised value.
    EXPECT_EQ(kind->data.maxHp, 160) << "the kind's own data is left as authored";
    GamePlay_Data::SetWaveCurrent(5);
    // Initialising b again at wave 5 must bring it to 297.6, the same as a. Scaling its current
    // 240 by 1.86 would give 446.4 instead.
    PoolingObject::InitObject(*b);
    EXPECT_NEAR(hb->maxHp(), ha->maxHp(), 0.01) << "initialised again, it scales afresh rather than on top";
}

TEST_F(ScalingTest, TheStagesDamageRollAppliesInNormalBattlesOnly) {
    Start();
    Battle();
    GameSetup::stageSelect = 3;
    // The key is "Map" followed by the selected stage. A chance of 100 takes the randomness out of
    // the test, and the 0.5 multiplies the damage, so a hit of 20 takes 10 from the unit's 100
    // health.
    GameBalance::dic["Map3"] = {100, 0.5f};
    GameObject* normal = Unit<Enemy_Healthy>("normal", {0, 0});
    normal->Get<IDamageable>()->TakeDamage(nullptr, 20);
    EXPECT_FLOAT_EQ(normal->Get<Enemy_Healthy>()->hp, 90) << "a sure roll halves every hit";
    // Stage 3 and its entry stay in place, so only the mode can explain that the same hit now
    // takes the full 20.
    GameSetup::gameMode = GameMode::tournament;
    GameObject* contest = Unit<Enemy_Healthy>("tournament", {0, 0});
    contest->Get<IDamageable>()->TakeDamage(nullptr, 20);
    EXPECT_FLOAT_EQ(contest->Get<Enemy_Healthy>()->hp, 80) << "tournaments take no remote roll";
}

}  // namespace
}  // namespace battle_test
