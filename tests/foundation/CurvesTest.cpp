// Bezier sampling, the straight mover and the turn from one direction to another, against exact values.
#include "FoundationFixture.h"

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "foundation/Curves.h"

using namespace foundation_test;
using namespace redoubt;

namespace {

TEST(Bezier, SamplesWhileTIsBelowOneInSinglePrecision) {
    auto pts = Bezier::GetBezier({{0, 0, 5}, {1, 1, 6}, {2, 0, 7}});
    // 100 single-precision steps of 0.01 sum to about 0.9999993: one more point than 1 / 0.01.
    ASSERT_EQ(pts.size(), 101u);
    EXPECT_EQ(pts.front(), Vec3(0, 0, 7)) << "every point takes the last control point's z";
    // Halfway, at t = 0.5, the middle control point weighs 2 × 0.5 × 0.5 = 0.5, which gives y =
    // 0.5 and x = 0.5 × 1 + 0.25 × 2 = 1.
    EXPECT_NEAR(pts[50].x, 1.f, 1e-5f);
    EXPECT_NEAR(pts[50].y, 0.5f, 1e-5f);
    EXPECT_LT(pts.back().x, 2.f);
    EXPECT_NEAR(pts.back().x, 2.f, 1e-4f);
    EXPECT_GT(pts.back().y, 0.f) << "t = 1 itself is never sampled";
    EXPECT_FLOAT_EQ(pts.back().z, 7.f);

    // A curve needs at least two control points; one or none gives an empty list.
    EXPECT_TRUE(Bezier::GetBezier({{1, 1, 1}}).empty());
    EXPECT_TRUE(Bezier::GetBezier({}).empty());
    EXPECT_TRUE(Bezier::GetBezier({{0, 0, 0}, {1, 0, 0}}, 0).empty()) << "no step: nothing, not a hang";
    // The samples are t = 0 and t = 0.5; the next would be 1, which is left out.
    EXPECT_EQ(Bezier::GetBezier({{0, 0, 0}, {1, 0, 0}}, 0.5f).size(), 2u);
}

TEST(Bezier, FourPointChainIsACubicThenWhatIsLeft) {
    // Each point has its own z, so the z of a sample shows which piece it belongs to: 4 for the
    // cubic, 9 for the line after it.
    std::vector<Vec3> p{{0, 0, 1}, {1, 2, 2}, {2, 2, 3}, {3, 0, 4}, {5, 4, 9}};
    auto pts = Bezier::GetBezier4Point(p);
    // The first four points give 101 samples, and the line from the fourth to the fifth gives
    // another 101.
    ASSERT_EQ(pts.size(), 202u);
    auto cubic = Bezier::GetBezier({p[0], p[1], p[2], p[3]});
    for (size_t i = 0; i < 101; ++i) EXPECT_EQ(pts[i], cubic[i]) << i;
    EXPECT_FLOAT_EQ(pts[100].z, 4.f);
    // The straight piece from point 3 to point 4 shares point 3.
    EXPECT_EQ(pts[101], Vec3(3, 0, 9));
    // Index 151 is sample 50 of the second piece, halfway from (3, 0) to (5, 4).
    EXPECT_NEAR(pts[151].x, 4.f, 1e-5f);
    EXPECT_NEAR(pts[151].y, 2.f, 1e-5f);
    EXPECT_TRUE(Bezier::GetBezier4Point({{0, 0, 0}}).empty());
    EXPECT_EQ(Bezier::GetBezier4Point({p[0], p[1], p[2], p[3]}).size(), 101u) << "a piece of degree 0 adds nothing";
}

TEST(Bezier, CombinationsAndFactorials) {
    struct Case {
        int n, k;
        float c;
    };
    for (Case c : {Case{0, 0, 1}, {3, 0, 1}, {3, 1, 3}, {4, 2, 6}, {10, 3, 120}}) EXPECT_EQ(Bezier::Combination(c.n, c.k), c.c);
    // Negative input gives 1, as 0 does, instead of failing.
    EXPECT_EQ(Bezier::Factorial(-2), 1.f);
    EXPECT_EQ(Bezier::Factorial(0), 1.f);
    EXPECT_EQ(Bezier::Factorial(5), 120.f);
}

TEST(Quaternion2D, FromToRotationIsTheSignedAngleBetween) {
    struct Case {
        Vec2 from, to;
        float degrees;
    };
    // Counterclockwise is positive. Opposite directions give +180, not -180, length makes no
    // difference, and a zero vector on either side gives 0.
    for (Case c : {Case{{1, 0}, {0, 1}, 90}, {{1, 0}, {0, -1}, -90}, {{0, 0}, {0, 1}, 0}, {{1, 0}, {0, 0}, 0},
                   {{1, 0}, {-1, 0}, 180}, {{1, 0}, {3, 0}, 0}, {{0, 2}, {1, 0}, -90}, {{1, 1}, {-1, 1}, 90}})
        EXPECT_FLOAT_EQ(Quaternion2D::FromToRotation(c.from, c.to), c.degrees)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    EXPECT_NEAR(Quaternion2D::FromToRotation({1, 0}, {1, 1}), 45.f, 1e-5f);
}

// ---- PointMovement ------------------------------------------------------------------------------

class PointMovementTest : public FoundationTest {
protected:
    // Position and speed are set while the object is being built, before the mover runs its first
    // frame.
    PointMovement* Mover(Vec3 at, float speed = 2) {
        GameObject* o = Build("Shot", [&](GameObject& g) {
            g.transform.SetLocalPosition(at);
            g.Add<PointMovement>()->speed = speed;
        });
        return o->Get<PointMovement>();
    }
};

TEST_F(PointMovementTest, ArrivesAtItsSpeedAndCallsBackTheFrameAfter) {
    PointMovement* m = Mover({0, 0, 0});
    // The callback captures the loop's frame counter by reference, so doneFrame records the pass
    // in which it was called; -1 would mean never.
    int done = 0, doneFrame = -1, frame = 0;
    std::vector<float> progress;
    m->progress.push_back([&](float p) { progress.push_back(p); });
    m->SetDestination({4, 0, 0}, [&] { ++done, doneFrame = frame; });
    // 4 units at 2 a second: 120 steps of 1/60 s of game time.
    for (frame = 1; frame <= 125; ++frame) Frames(1);
    EXPECT_EQ(done, 1);
    // The move fills frames 1 to 120 and the callback comes in 121. The loop runs on to 125 to
    // show that neither progress nor the callback comes again.
    EXPECT_EQ(doneFrame, 121);
    ASSERT_EQ(progress.size(), 120u);
    // Index 59 is the 60th step: one second at speed 2 covers 2 of the 4 units.
    EXPECT_NEAR(progress[59], 0.5f, 1e-4f);
    EXPECT_NEAR(progress.back(), 1.f, 1e-5f) << "the step that reaches the goal";
    EXPECT_NEAR(m->transform().position().x, 4.f, 1e-5f);
    EXPECT_FALSE(m->isMove);
}

TEST_F(PointMovementTest, ANewGoalReplacesTheMoveAndItsCallback) {
    PointMovement* m = Mover({0, 0, 0});
    int first = 0, second = 0;
    m->SetDestination({4, 0, 0}, [&] { ++first; });
    // Half a second at speed 2 brings the object to x = 1, where the next move takes its root.
    Frames(30);
    m->SetDestination({1, 1, 0}, [&] { ++second; });
    EXPECT_NEAR(m->root.x, 1.f, 1e-4f) << "the new move starts where the object is";
    Frames(200);
    // The 200 frames would have been ample for the first move too, so a zero here means that its
    // callback was dropped, not that it was late.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(m->transform().position(), Vec3(1, 1, 0));
}

TEST_F(PointMovementTest, StopsWithoutCallingBackAndWaitsOutAPause) {
    PointMovement* m = Mover({0, 0, 0});
    int done = 0;
    m->SetDestination({4, 0, 0}, [&] { ++done; });
    Frames(30);
    Time::timeScale = 0;
    Vec3 held = m->transform().position();
    Frames(30);
    EXPECT_EQ(m->transform().position(), held) << "game time stands still";
    // Game time must run again before the 200 frames below; otherwise the pause, not Stop, could
    // be what holds the object still.
    Time::timeScale = 1;
    m->Stop();
    Frames(200);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(m->transform().position(), held);
}

TEST_F(PointMovementTest, AnObstacleOnItsLayersHoldsItAtTheHit) {
    Build("Wall", [&](GameObject& g) {
        g.layer = Layers::Physics("Enemy");
        g.transform.SetLocalPosition({2, 0, 0});
        // The box is 0.5 wide and centred on x = 2, so its near face is at 1.75, where the mover
        // is held.
        g.Add<BoxCollider>()->size = {0.5f, 4};
    });
    PointMovement* m = Mover({0, 0, 3});
    m->useBlock = true;
    m->layerBlock = {"Enemy"};
    int done = 0;
    m->SetDestination({4, 0, 3}, [&] { ++done; });
    // An unblocked run of 4 units takes 120 frames, so 200 leave no doubt that the wall stopped
    // it.
    Frames(200);
    EXPECT_EQ(done, 0);
    EXPECT_NEAR(m->transform().position().x, 1.75f, 1e-3f);
    EXPECT_EQ(m->transform().position().z, 0.f) << "a hit point lies at z 0";
    EXPECT_TRUE(m->isMove) << "it keeps trying";
    // On other layers the same wall is no obstacle.
    m->layerBlock = {"Gun"};
    Frames(200);
    EXPECT_EQ(done, 1);
}

}  // namespace
