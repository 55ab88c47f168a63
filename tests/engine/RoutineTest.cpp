// Timed routines: each kind of wait, nesting, and stopping with the component.
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

using namespace engine;

namespace {

// A component whose coroutines log a line after each wait lets the tests tell in which frame a
// routine resumed. The fixture resets the clock, makes a scene with one such component and steps
// both together, at 60 frames to the second of unscaled time. The tests then follow one routine
// through the kinds of wait, compare game time with real time, and check that disabling,
// destroying or stopping by id ends the right routines.
class Runner : public Component {
public:
    std::vector<std::string> log;
    bool flag = false;
    Routine Child() {
        log.push_back("child-start");
        co_await NextFrame();
        log.push_back("child-end");
    }
    Routine Main() {
        log.push_back("start");
        co_await NextFrame();
        log.push_back("frame " + std::to_string(Time::frameCount));
        co_await Seconds(0.5);
        log.push_back("half " + std::to_string(Time::frameCount));
        co_await Until([this] { return flag; });
        log.push_back("flag");
        co_await Child();
        log.push_back("after-child");
        co_await EndOfFrame();
        log.push_back("eof");
    }
    Routine Forever() {
        while (true) {
            co_await Seconds(0.1);
            log.push_back("tick");
        }
    }
    Routine RealTime() {
        co_await RealSeconds(0.5);
        log.push_back("real");
    }
};

struct RoutineTest : ::testing::Test {
    Scene s{"t"};
    Runner* r = nullptr;
    void SetUp() override {
        // Logged frame numbers such as "frame 1" count from this reset.
        Time::Reset();
        r = s.CreateObject("o")->Add<Runner>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Time::Advance();
            s.Frame();
        }
    }
};

TEST_F(RoutineTest, WaitsResumeAtTheRightFrames) {
    r->StartRoutine(r->Main());
    EXPECT_EQ(r->log, std::vector<std::string>{"start"}) << "a routine runs at once up to its first wait";
    Frames(1);
    EXPECT_EQ(r->log.back(), "frame 1");
    // The half second began in frame 1; these 29 bring the count to 30, one short of 1 + 30 = 31.
    Frames(29);
    EXPECT_EQ(r->log.back(), "frame 1") << "0.5 s is 30 frames";
    Frames(1);
    EXPECT_EQ(r->log.back(), "half 31");
    Frames(5);
    EXPECT_EQ(r->log.back(), "half 31");
    r->flag = true;
    // Once the condition holds, the routine runs straight on into Child, up to the child's own
    // wait, within this one frame.
    Frames(1);
    EXPECT_EQ(r->log.back(), "child-start");
    // The child ends, the parent goes on in the same frame, and its end-of-frame wait is met
    // before that frame is over.
    Frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"start", "frame 1", "half 31", "flag", "child-start", "child-end",
                                                "after-child", "eof"}));
    EXPECT_EQ(s.RoutineCount(), 0u);
}

TEST_F(RoutineTest, GameTimeStopsAtScaleZeroButRealTimeGoesOn) {
    r->StartRoutine(r->Forever());
    r->StartRoutine(r->RealTime());
    Time::timeScale = 0;
    // With the scale at 0 the game-time wait gets no nearer, while the real half second is over
    // after 30 of these 60.
    Frames(60);
    EXPECT_EQ(r->log, std::vector<std::string>{"real"});
    Time::timeScale = 2;
    Frames(3);  // 0.1 s of game time at twice the speed
    EXPECT_EQ(r->log.size(), 2u);
}

TEST_F(RoutineTest, RoutinesStopWhenDisabledOrDestroyed) {
    r->StartRoutine(r->Forever());
    // 12 frames are 0.2 s, two ticks.
    Frames(12);
    EXPECT_EQ(r->log.size(), 2u);
    r->SetEnabled(false);
    Frames(30);
    EXPECT_EQ(r->log.size(), 2u);
    EXPECT_EQ(s.RoutineCount(), 0u);
    r->SetEnabled(true);
    // Disabling dropped the first routine for good and enabling did not bring it back, so
    // destruction needs a new one to stop.
    r->StartRoutine(r->Forever());
    r->gameObject().Destroy();
    Frames(30);
    EXPECT_EQ(s.RoutineCount(), 0u);
}

TEST_F(RoutineTest, StopByIdLeavesOthersRunning) {
    RoutineId a = r->StartRoutine(r->Forever());
    r->StartRoutine(r->Forever());
    r->StopRoutine(a);
    r->StopRoutine(a);  // a stale id is harmless
    Frames(6);
    // Six frames are 0.1 s, so the one routine left ticks once; two would have logged twice.
    EXPECT_EQ(r->log.size(), 1u);
}

}  // namespace
