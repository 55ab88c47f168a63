// The small motions: curve flight, boomerang, homing chase, flag patrol and swing.
#include "BattleFixture.h"

#include "battle/Movers.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Runs each small motion alone on a bare object and judges it by where the object goes and which
// callbacks fire. Mover builds an object with the wanted component; a test then fills in its
// public fields, starts it and steps frames. The callbacks write to locals captured by reference,
// which the test compares once time has run. Speeds and distances are chosen so that the expected
// times and places can be worked out by hand.
class MoversTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
    }
    // The position is set before the component is added, so a component that reads its transform
    // as it is made finds the right place.
    template <class T>
    T* Mover(Vec2 at = {0, 0}) {
        return Build("Mover", [&](GameObject& g) {
                   g.transform.SetLocalPosition(Vec3{at, 0});
                   g.Add<T>();
               })
            ->template Get<T>();
    }
};

TEST_F(MoversTest, ACurveFlightEndsOnItsLastPointAndStopsMovingBeforeIt) {
    // A straight "curve" of length 6 at speed 2: three seconds, a little more for the last frames.
    auto flight = [&](bool speedUp, float stopDistance) {
        auto* m = Mover<BezierMovement>();
        m->speed = 2;
        m->speedUp = speedUp;
        m->stopDistance = stopDistance;
        bool done = false;
        double stoppedAt = -1, doneAt = -1;
        int steps = 0;
        m->SetPoints({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}}, [&](Vec3) { ++steps; }, [&] { done = true; });
        // The limit is on engine time, which runs on from one flight to the next, so all three
        // flights share the 20 seconds.
        while (!done && engine::Time::time < 20) {
            Frames(1);
            // Records just the first frame at rest; -1 can stand for "not yet" because the flight
            // runs from x = 0 to 6.
            if (!m->IsMoving && stoppedAt < 0) stoppedAt = m->transform().position().x;
            if (done) doneAt = engine::Time::time;
        }
        EXPECT_TRUE(done);
        EXPECT_NEAR(m->transform().position().x, 6, 1e-4);
        EXPECT_GT(steps, 10);
        // doneAt is a point in engine time, not a duration, so the caller subtracts a start it
        // read just before the flight.
        return std::pair{doneAt, stoppedAt};
    };
    double start = engine::Time::time;
    auto [plain, plainStop] = flight(false, 0);
    EXPECT_NEAR(plain - start, 3, 0.1);
    start = engine::Time::time;
    auto [faster, unused] = flight(true, 0);
    EXPECT_LT(faster - start, 2.5) << "speeding up shortens the flight";
    auto [late, stop] = flight(false, 1);
    EXPECT_NEAR(stop, 5, 0.1) << "IsMoving turns false a unit before the end";
}

TEST_F(MoversTest, ABoomerangFliesOutPastItsPointAndComesBack) {
    GameObject* thrower = Build("Thrower", [](GameObject&) {});
    for (float distance : {2.f, 10.f}) {
        auto* m = Mover<BumerangMovement>();
        m->speed = 6;
        float farthest = 0;
        bool back = false;
        m->Move(*thrower, {distance, 0, 0}, [&] { back = true; });
        for (int f = 0; f < 60 * 20 && !back; ++f) {
            Frames(1);
            farthest = std::max(farthest, m->transform().position().x);
        }
        EXPECT_TRUE(back);
        // The turning point is 1.2 times the distance but at least 4 units out: a throw at 2 would
        // give 2.4 and goes to 4, a throw at 10 goes to 12.
        EXPECT_NEAR(farthest, std::max(1.2f * distance, 4.f), 0.01) << distance;
        EXPECT_LE(glm::length(m->transform().position2()), 0.2f + 1e-4f);
    }
}

TEST_F(MoversTest, AChaseFailsEveryFrameItsConditionFailsAndTimesOutOnce) {
    auto* m = Mover<ChaseMove>();
    m->speedMove = 1;
    m->speedRotate = 0;
    m->timeOut = 4;
    // Out of reach on purpose: at speed 1 the chase covers about 4 of the 100 units before its
    // time is up.
    m->posTarget = {0, 100, 0};
    int fails = 0, timeouts = 0;
    bool alive = false;
    m->condition = [&] { return alive; };
    m->onFail = [&] { ++fails; };
    m->onTimeOut = [&] { ++timeouts; };
    m->Move();
    Frames(10);
    EXPECT_EQ(fails, 10) << "the chase stays on, failing every frame";
    alive = true;
    Run(5);
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(m->isMove);
    // Near enough, it succeeds.
    bool hit = false;
    auto* n = Mover<ChaseMove>();
    n->speedMove = 3;
    n->speedRotate = 720;
    GameObject* target = Build("Target", [](GameObject& g) { g.transform.SetLocalPosition({2, 1, 0}); });
    // The chase is given the target's id, not a pointer to it.
    n->target = target->id();
    n->onSuccess = [&] { hit = true; };
    n->Move();
    Run(3);
    EXPECT_TRUE(hit);
}

TEST_F(MoversTest, AStraightFollowEndsOnceEitherWay) {
    struct Case {
        const char* what;
        bool conditionHolds, targetRemoved;
        int completes, fails;
    };
    const Case cases[] = {
        {"reaches its target", true, false, 1, 0},
        {"its condition fails", false, false, 0, 1},
        {"its target is destroyed on the way", true, true, 0, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto* m = Mover<TargetMovement>();
        m->speed = 2;
        // Goals of earlier cases may still be in the scene, so the counter gives each a name of
        // its own.
        GameObject* target = Build("Goal" + std::to_string(n++), [](GameObject& g) { g.transform.SetLocalPosition({3, 0, 0}); });
        int completes = 0, fails = 0;
        // The callbacks come in the order condition, fail, complete. The last two have the same
        // shape, so swapping them would still compile.
        m->SetTarget(*target, [&] { return c.conditionHolds; }, [&] { ++fails; }, [&] { ++completes; });
        // Half a second at speed 2 covers 1 of the 3 units, so a target removed now is lost on the
        // way; the 3 seconds after it are ample for the rest.
        Run(0.5);
        if (c.targetRemoved) target->Destroy();
        Run(3);
        EXPECT_EQ(completes, c.completes) << c.what;
        EXPECT_EQ(fails, c.fails) << c.what;
        EXPECT_FALSE(m->isMove) << c.what;
    }
}

TEST_F(MoversTest, AFlagPatrolWaitsForItsWaveThenGoesBackAndForth) {
    Battle();
    // The decoration knows its flags by the name of their parent, so they are built before it.
    GameObject* flags = Build("Flags", [](GameObject&) {});
    for (float x : {0.f, 2.f, 4.f})
        Build("Flag", [&](GameObject& g) { g.transform.SetLocalPosition({x, 0, 0}); }, flags);
    auto* m = Build("Decoration", [](GameObject& g) {
                  auto* f = g.Add<FlagsMove>();
                  f->flagParent = "Flags";
                  f->waveAction = 3;
                  f->speed = 4;
                  f->timeDelay = {0.1f, 0.1f};
                  g.transform.SetLocalPosition({-1, 0, 0});
              })->Get<FlagsMove>();
    Frames(1);
    GamePlay_Data::SetWaveCurrent(2);
    Run(2);
    EXPECT_EQ(m->transform().position().x, -1) << "waves 1 and 2 it stands";
    GamePlay_Data::SetWaveCurrent(3);
    float farthest = -1;
    std::vector<float> turns;
    float last = -1, dir = 0;
    for (int f = 0; f < 60 * 6; ++f) {
        Frames(1);
        float x = m->transform().position().x;
        farthest = std::max(farthest, x);
        float d = x - last;
        // Frames without movement are skipped, so a wait at a flag does not wipe out the
        // direction. Going 3.9, 4, 4, 3.9, the turn is noted at the last step, with last still at
        // 4.
        if (d != 0) {
            if (dir != 0 && (d > 0) != (dir > 0)) turns.push_back(last);
            dir = d;
        }
        last = x;
    }
    EXPECT_NEAR(farthest, 4, 1e-4);
    ASSERT_GE(turns.size(), 2u);
    EXPECT_NEAR(turns[0], 4, 1e-4) << "it goes to the last flag and back";
    // The way back ends at the first flag, not at -1 where the decoration stood.
    EXPECT_NEAR(turns[1], 0, 1e-4);
}

TEST_F(MoversTest, ASpinTurnsOnceAroundEveryFourSecondsAndASwingComesBack) {
    auto* spin = Mover<ObjectRotate>();
    spin->speed = 90;
    spin->Awake();  // it reads its start from the transform as it is made
    Run(2);
    // 90 degrees a second for 2 seconds; the tolerance is about one frame's turn of 1.5 degrees.
    EXPECT_NEAR(spin->current, 180, 1.6);
    Run(2.05);
    // 4.05 seconds make 364.5 degrees, which wraps to about 4.5.
    EXPECT_LT(spin->current, 10) << "after a whole turn it starts over";
    auto* swing = Mover<ObjectRotate>();
    swing->mirror = true;
    swing->left = 0;
    swing->right = 90;
    swing->speed = 90;
    swing->SetTarget();
    Run(1.5);
    EXPECT_EQ(swing->dir, -1);
    // 135 degrees of travel in 1.5 seconds: 90 up to the right limit, then 45 back, hence the
    // direction of -1.
    EXPECT_NEAR(swing->current, 45, 2);
}

}  // namespace
}  // namespace battle_test
