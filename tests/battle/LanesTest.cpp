// Roads resampled into parallel lanes, and walking a lane.
#include "BattleFixture.h"

#include "battle/Map.h"
#include "battle/PathMovement.h"

using namespace redoubt;

namespace battle_test {
namespace {


// Checks the way from a few waypoints to a moving walker: Path cuts a road into points a fixed
// step apart and lays parallel lanes beside them, Map hands out such lanes, and PathMovement
// follows a list of points. The first tests feed hand-made waypoints to Path and compare the
// results in x and y, ignoring z. The map test loads a real map and measures its lanes against the
// road. The walking tests share a fixture whose walker reports to counters; they call SetPath
// before stepping frames, then read the index, the counters or the distance left.
void ExpectPoints(const std::vector<Vec3>& got, const std::vector<Vec2>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << what << " point " << i;
    }
}

TEST(LanesTest, AStraightRoadResamplesAndFansOut) {
    // The step is 1, so a road 2.5 long gives points at 0, 1 and 2, and its end is added though it
    // lies just 0.5 further.
    auto line = Path::Resample({{0, 0, 0}, {2.5f, 0, 0}}, 1);
    ExpectPoints(line, {{0, 0}, {1, 0}, {2, 0}, {2.5f, 0}}, "centre line");
    Lanes lanes = Path::LanesOf(line, 3, 1);
    ASSERT_EQ(lanes.size(), 3u);
    ExpectPoints(lanes[0], {{0, 0}, {1, 0}, {2, 0}, {2.5f, 0}}, "lane 0");
    ExpectPoints(lanes[1], {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}, {2.5f, 0.5f}}, "lane 1, left of travel");
    ExpectPoints(lanes[2], {{0, -0.5f}, {1, -0.5f}, {2, -0.5f}, {2.5f, -0.5f}}, "lane 2, right of travel");
}

TEST(LanesTest, LaneCountsAndOffsets) {
    auto line = Path::Resample({{0, 0, 0}, {0, 4, 0}}, 1);  // travelling up: left is -x
    struct Case {
        int countLand;
        std::vector<float> offsets;  // x of each lane
    };
    // Side lanes come in pairs, left before right: (count - 1) / 2 pairs in whole numbers, pair k
    // lying k / (pairs + 1) off the centre. Five gives two pairs, at 1/3 and 2/3; four and three
    // both give one pair at 1/2; two and one leave the centre lane alone.
    const Case cases[] = {
        {5, {0, -1.f / 3, 1.f / 3, -2.f / 3, 2.f / 3}},
        {4, {0, -0.5f, 0.5f}},
        {3, {0, -0.5f, 0.5f}},
        {2, {0}},
        {1, {0}},
    };
    for (const Case& c : cases) {
        Lanes lanes = Path::LanesOf(line, c.countLand, 1);
        ASSERT_EQ(lanes.size(), c.offsets.size()) << c.countLand;
        for (size_t i = 0; i < lanes.size(); ++i) EXPECT_NEAR(lanes[i][1].x, c.offsets[i], 1e-5) << c.countLand << " lane " << i;
    }
}

TEST(LanesTest, ShortRoadsAndRemaindersOfRuns) {
    auto twoPoints = Path::Resample({{0, 0, 0}, {1, 0, 0}}, 1);
    EXPECT_EQ(twoPoints.size(), 2u);
    // Two points are too few for a lane, so a caller has to reckon with lanes that hold no points.
    for (auto& lane : Path::LanesOf(twoPoints, 3, 1)) EXPECT_TRUE(lane.empty());
    // What is left of a run is not carried into the next: each waypoint is on the line.
    auto bent = Path::Resample({{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}}, 1);
    // The first run has 0.5 left over after x = 1. The second starts afresh at the corner, so its
    // next point is at y = 1; with the remainder carried over it would be at y = 0.5.
    ExpectPoints(bent, {{0, 0}, {1, 0}, {1.5f, 0}, {1.5f, 1}, {1.5f, 1.5f}}, "bent line");
    // Points closer than 0.2 to the one before drop out of a lane.
    Lane inner = Path::CreatePoint({{0, 0, 0}, {1, 0, 0}, {1.1f, 0, 0}, {2, 0, 0}}, 0, 0);
    ExpectPoints(inner, {{0, 0}, {1, 0}, {2, 0}}, "thinned");
}

class MapLanesTest : public BattleTest {};

TEST_F(MapLanesTest, TheMapsLanesFollowTheRoadItDraws) {
    Start();
    GameObject* map = engine::Content::Get().Instantiate(scene(), "maps/map01");
    ASSERT_NE(map, nullptr);
    map->Add<Map>();
    const auto& roads = Map::GetPaths(WayType::normal, MovementType::road);
    ASSERT_EQ(roads.size(), 1u);
    const Lanes& lanes = *roads[0];
    ASSERT_EQ(lanes.size(), 3u);
    Path* road = map->Find("Road0")->Get<Path>();
    // Shortest distance from p to the road's polyline. t is where p falls along a segment, clamped
    // so that past an end the distance is taken to that end: for (0, 0) to (2, 0) and p at (3, 1),
    // t is 1.5, becomes 1, and the distance is about 1.41.
    auto distanceToRoad = [&](Vec3 p) {
        float best = 1e9f;
        const auto& s = road->Samples();
        for (size_t i = 1; i < s.size(); ++i) {
            Vec2 a = s[i - 1], b = s[i], q{p.x, p.y};
            // The floor of 1e-9 keeps a segment of zero length from dividing by zero; t is then 0.
            float t = glm::dot(q - a, b - a) / std::max(1e-9f, glm::dot(b - a, b - a));
            t = std::clamp(t, 0.f, 1.f);
            best = std::min(best, glm::length(q - (a + (b - a) * t)));
        }
        return best;
    };
    for (size_t l = 0; l < lanes.size(); ++l)
        for (const Vec3& p : lanes[l]) EXPECT_LE(distanceToRoad(p), l == 0 ? 1e-4f : 0.26f) << "lane " << l;
    EXPECT_FLOAT_EQ(lanes[0].front().x, -11.5f);
    EXPECT_FLOAT_EQ(lanes[0].back().x, 8.9f) << "the centre lane ends at the base";
    EXPECT_EQ(Map::GetGunPoint().size(), 8u);
    EXPECT_NE(Map::GetGunPoint("GunPoint (2)"), nullptr) << "the first battle's lesson finds its points by name";
    EXPECT_EQ(Map::GetHeroPointStart(), (Vec3{-20, 5, -5})) << "a map without a start point";
}

class WalkTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        walker = Build("Walker", [](GameObject& g) { g.Add<PathMovement>(); });
        mover = walker->Get<PathMovement>();
        mover->moveNext += [this](Vec3) { ++steps; };
        mover->end += [this] { ++ends; };
        mover->endRevert += [this] { ++reverts; };
    }
    // SetPath is given the address of this vector; as a member it lives through the whole test.
    std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    GameObject* walker = nullptr;
    PathMovement* mover = nullptr;
    int steps = 0, ends = 0, reverts = 0;
};

TEST_F(WalkTest, APointEveryHalfSecondAtSpeedTwoAndAStepEveryFrame) {
    mover->speed = 2;
    mover->SetPath(&points, 0);
    std::vector<uint64_t> passed;
    int index = mover->currentIndex;
    for (int f = 0; f < 130; ++f) {
        Frames(1);
        if (mover->currentIndex != index) passed.push_back(engine::Time::frameCount), index = mover->currentIndex;
    }
    // 130 frames at speed 2 cover about 4.3 of the 6 units, so the end is not reached and no frame
    // goes without a step.
    EXPECT_EQ(steps, 130);
    ASSERT_GE(passed.size(), 4u);
    // One unit at speed 2 takes 30 frames of 1/60 s. The gap between the first two changes is left
    // out, because the walker starts on point 0 and its first change need not follow a full unit.
    for (size_t i = 2; i < passed.size(); ++i) EXPECT_NEAR(double(passed[i] - passed[i - 1]), 30, 1);
}

TEST_F(WalkTest, TurningBackHeadsForThePointJustPassed) {
    walker->transform.SetLocalPosition({4.5f, 0, 0});
    float factor = 1;
    // The multiplier reads factor by reference, so changing the local below steers the walker
    // without a new SetPath.
    mover->speedMultiply = [&] { return factor; };
    mover->SetPath(&points, 5);
    Frames(2);
    factor = -1;
    Frames(1);
    EXPECT_EQ(mover->currentIndex, 4) << "heading for point 5, it turns to point 4 in the same frame";
    factor = 0;
    int before = steps;
    Frames(5);
    EXPECT_EQ(mover->currentSpeed, 0);
    EXPECT_EQ(steps, before) << "a frozen walker takes no step";
    EXPECT_LT(mover->speedOld, 0) << "and keeps its last direction";
    factor = -4;
    engine().Step(3);
    EXPECT_EQ(reverts, 1) << "passing the first point backwards is told once";
    EXPECT_FALSE(mover->isEnded());
    EXPECT_EQ(ends, 0);
    factor = 4;
    engine().Step(4);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(mover->isEnded());
    EXPECT_EQ(walker->transform.position2(), (Vec2{6, 0}));
}

TEST_F(WalkTest, RoadLeftIsStraightToThePointAheadThenAlongTheRest) {
    std::vector<Vec3> five{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    walker->transform.SetLocalPosition({2, 0, 0});
    mover->SetPath(&five, 3);
    // One unit to point 3, then one more from point 3 to point 4. Moved up by 1 below, the first
    // part becomes the diagonal, the square root of 2.
    EXPECT_FLOAT_EQ(mover->distanceToEnd(), 2);
    walker->transform.SetLocalPosition({2, 1, 0});
    EXPECT_NEAR(mover->distanceToEnd(), std::sqrt(2.f) + 1, 1e-5);
}

}  // namespace
}  // namespace battle_test
