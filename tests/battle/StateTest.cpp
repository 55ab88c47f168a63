// The running battle's numbers and the battle's factor of the time scale.
#include "BattleFixture.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Tests start from a battle that has already run one frame. The checks below rely on the time
// scale being 1 at that point.
class StateTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        Battle();
        Frames(1);
    }
};

TEST_F(StateTest, TheBattleStartsWithItsSetUpAndClampsMoneyAndLives) {
    EXPECT_EQ(GamePlay_Data::Money(), 500);
    EXPECT_EQ(GamePlay_Data::Healthy(), 20);
    EXPECT_EQ(GamePlay_Data::WaveCurrent(), 0);
    EXPECT_EQ(GamePlay_Data::MaxWave(), 0) << "no wave table yet";

    // The handlers are attached after the starting values have been read, so the lists hold just
    // the changes made below.
    std::vector<int> money, lives;
    GamePlay_Data::OnMoneyChanged() += [&](int v) { money.push_back(v); };
    GamePlay_Data::OnHealthyChanged() += [&](int v) { lives.push_back(v); };
    // The event carries the clamped value, not the one asked for: -50 is stored as 0 and reported
    // once as 0.
    GamePlay_Data::SetMoney(-50);
    EXPECT_EQ(GamePlay_Data::Money(), 0);
    EXPECT_EQ(money, std::vector<int>{0});
    GamePlay_Data::SetHealthy(7);
    EXPECT_FALSE(GamePlay_Controller::Instance()->callEndGame);
    // Reaching zero ends the battle as a defeat, while the 7 lives before it let the battle go on.
    // The -3 is stored and reported as 0.
    GamePlay_Data::SetHealthy(-3);
    EXPECT_EQ(GamePlay_Data::Healthy(), 0);
    EXPECT_EQ(lives, (std::vector<int>{7, 0}));
    EXPECT_TRUE(GamePlay_Controller::Instance()->callEndGame);
    EXPECT_FALSE(GamePlay_Controller::Instance()->victory);
}

TEST_F(StateTest, TimeScaleIsTheProductOfTheReasons) {
    GamePlay_State& s = *GamePlay_State::Instance();
    // `online` works the other way round from the flags before it: true is its neutral value, and
    // false stops time.
    struct Case {
        float speed;
        bool pick, slow, pause, introduce, prompt, tutorial, online;
        float scale;
    };
    // Picking a gun multiplies the speed by 0.3 and slow motion by 0.2, so speed 2 with both gives
    // 2 x 0.3 x 0.2 = 0.12. The remaining reasons multiply by 0.
    const Case cases[] = {
        {1, false, false, false, false, false, false, true, 1},
        {2, false, false, false, false, false, false, true, 2},
        {2, true, false, false, false, false, false, true, 0.6f},
        {2, true, true, false, false, false, false, true, 0.12f},
        {1, false, true, false, false, false, false, true, 0.2f},
        {2, false, false, true, false, false, false, true, 0},
        {2, true, false, false, true, false, false, true, 0},
        {1, false, false, false, false, true, false, true, 0},
        {2, false, true, false, false, false, true, true, 0},
        {2, false, false, false, false, false, false, false, 0},
    };
    // All eight inputs are set for each row, so no row depends on what the row before it left
    // behind.
    for (const Case& c : cases) {
        s.SetSpeedGame(c.speed);
        s.SetIsPickGun(c.pick);
        s.SetIsSlowMotion(c.slow);
        s.SetIsPauseGame(c.pause);
        s.SetIsShowGunIntroduce(c.introduce);
        s.SetIsShowWatchVideoPushHealthy(c.prompt);
        s.SetIsTutorial(c.tutorial);
        s.SetIsInternetConnection(c.online);
        EXPECT_NEAR(engine::Time::timeScale, c.scale, 1e-6) << "speed " << c.speed << " pick " << c.pick << " slow "
                                                            << c.slow << " online " << c.online;
    }
}

TEST_F(StateTest, TheConnectionComesFromTheEventBus) {
    // No frame is run between the post and the check, so the new scale has to be in place when
    // PostEvent returns.
    EventDispatcher<>::PostEvent(EventID::InternetConnectionChanged, false);
    EXPECT_EQ(engine::Time::timeScale, 0);
    EventDispatcher<>::PostEvent(EventID::InternetConnectionChanged, true);
    EXPECT_EQ(engine::Time::timeScale, 1);
}

TEST_F(StateTest, AFreedStateLeavesTheTimeScaleAlone) {
    GamePlay_State& s = *GamePlay_State::Instance();
    // Speed 2 comes first, so that the 1 seen after Free() is a real change back. The setters
    // called after it no longer reach the time scale.
    s.SetSpeedGame(2);
    s.Free();
    EXPECT_EQ(engine::Time::timeScale, 1);
    s.SetIsPauseGame(true);
    s.SetSpeedGame(2);
    s.SetIsInternetConnection(false);
    EXPECT_EQ(engine::Time::timeScale, 1);
}

TEST_F(StateTest, SpeedButtonAndSlowMotion) {
    GamePlay_Controller& c = *GamePlay_Controller::Instance();
    c.ChangeSpeedGame();
    EXPECT_EQ(engine::Time::timeScale, 2);
    c.ChangeSpeedGame();
    EXPECT_EQ(engine::Time::timeScale, 1);
    c.ChangeSpeedGame(2);
    c.SlowMotion(1);
    // The battle's speed of 2 times the slow-motion factor of 0.2.
    EXPECT_NEAR(engine::Time::timeScale, 0.4f, 1e-6);
    c.SlowMotion(1);  // a second one replaces the first
    Run(0.9);
    EXPECT_NEAR(engine::Time::timeScale, 0.4f, 1e-6);
    // This makes 1.1 real seconds since the second call. Counted in scaled time it would be 1.1 x
    // 0.4 = 0.44 s, and slow motion would still be on.
    Run(0.2);
    EXPECT_EQ(engine::Time::timeScale, 2) << "slow motion lasts real seconds";
}

TEST_F(StateTest, PlayTimeCountsBattleTimeOnly) {
    GamePlay_Controller& c = *GamePlay_Controller::Instance();
    double before = GamePlay_Data::DurationPlay();
    c.ChangeSpeedGame(2);
    Run(60);
    // 60 real seconds at speed 2 are 120 battle seconds. The paused minute that follows adds
    // nothing.
    EXPECT_NEAR(GamePlay_Data::DurationPlay() - before, 120, 0.05);
    c.PauseGame();
    Run(60);
    EXPECT_NEAR(GamePlay_Data::DurationPlay() - before, 120, 0.05);
    c.ResumeGame();
    EXPECT_EQ(engine::Time::timeScale, 2);
}

}  // namespace
}  // namespace battle_test
