#include "PhysicsFixture.h"

#include <cmath>

namespace engine::test {
namespace {

enum class Shape { Circle, Box, Polygon };
enum class Query { Point, Circle, Box };

/// One collider under a transform (optionally under a parent), one query, and whether they meet.
struct OverlapCase {
    const char* what;
    Shape shape;
    float param = 1;                 // circle radius
    Vec2 size{1, 1};                 // box size
    std::vector<Vec2> points{};      // polygon
    Vec2 offset{0, 0};
    Vec2 pos{0, 0};
    float rotation = 0;
    Vec2 scale{1, 1};
    Query query = Query::Point;
    Vec2 at{0, 0};
    float queryRadius = 0;           // circle query
    Vec2 querySize{0, 0};            // box query
    float queryAngle = 0;
    bool hit = true;
    bool underParent = false;        // the collider's object sits at the origin of a parent with pos/rotation/scale
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.what; }

const std::vector<Vec2> kTriangle{{0, 0}, {1, 0}, {0, 1}};
const std::vector<Vec2> kTriangleClockwise{{0, 0}, {0, 1}, {1, 0}};

const OverlapCase kCases[] = {
    // Circles: scale grows the radius, the offset turns with the object.
    {"circle scaled, inside", Shape::Circle, 0.5f, {}, {}, {}, {}, 0, {2, 2}, Query::Point, {0.9f, 0}},
    {"circle scaled, outside", Shape::Circle, 0.5f, {}, {}, {}, {}, 0, {2, 2}, Query::Point, {1.1f, 0}, 0, {}, 0, false},
    {"circle uneven scale takes the larger", Shape::Circle, 0.5f, {}, {}, {}, {}, 0, {1, 3}, Query::Point, {0, 1.4f}},
    {"circle offset turned 90", Shape::Circle, 0.2f, {}, {}, {1, 0}, {}, 90, {1, 1}, Query::Point, {0, 1}},
    {"circle offset turned 90, old place", Shape::Circle, 0.2f, {}, {}, {1, 0}, {}, 90, {1, 1}, Query::Point, {1, 0},
     0, {}, 0, false},
    {"circle against circle, apart", Shape::Circle, 1, {}, {}, {}, {5, 0}, 0, {1, 1}, Query::Circle, {2.9f, 0}, 1,
     {}, 0, false},
    {"circle against circle, touching", Shape::Circle, 1, {}, {}, {}, {5, 0}, 0, {1, 1}, Query::Circle, {3, 0}, 1},
    {"circle against turned box query", Shape::Circle, 0.1f, {}, {}, {}, {1, 1}, 0, {1, 1}, Query::Box, {0, 0}, 0,
     {4, 0.2f}, 45},
    {"circle off the turned box query", Shape::Circle, 0.1f, {}, {}, {}, {1.5f, 0}, 0, {1, 1}, Query::Box, {0, 0}, 0,
     {4, 0.2f}, 45, false},
    // Boxes turn and scale with the object.
    {"box turned 90, along its new long side", Shape::Box, 0, {2, 0.5f}, {}, {}, {}, 90, {1, 1}, Query::Point,
     {0, 0.9f}},
    {"box turned 90, along its old long side", Shape::Box, 0, {2, 0.5f}, {}, {}, {}, 90, {1, 1}, Query::Point,
     {0.9f, 0}, 0, {}, 0, false},
    {"box stretched by scale", Shape::Box, 0, {1, 1}, {}, {}, {}, 0, {3, 1}, Query::Point, {1.4f, 0}},
    {"box stretched then turned", Shape::Box, 0, {1, 1}, {}, {}, {}, 90, {3, 1}, Query::Point, {0, 1.4f}},
    {"box mirrored by scale", Shape::Box, 0, {1, 1}, {}, {0.5f, 0}, {}, 0, {-1, 1}, Query::Point, {-0.6f, 0}},
    {"box turned 45 against circle query, off its corner", Shape::Box, 0, {2, 2}, {}, {}, {}, 45, {1, 1},
     Query::Circle, {0.9f, 0.9f}, 0.1f, {}, 0, false},
    {"box turned 45 against circle query, at its corner", Shape::Box, 0, {2, 2}, {}, {}, {}, 45, {1, 1},
     Query::Circle, {1.5f, 0}, 0.1f},
    {"box under a turned, scaled parent", Shape::Box, 0, {1, 1}, {}, {1, 0}, {10, 0}, 90, {2, 2}, Query::Point,
     {10, 2.9f}, 0, {}, 0, true, true},
    {"box under a turned, scaled parent, unturned place", Shape::Box, 0, {1, 1}, {}, {1, 0}, {10, 0}, 90, {2, 2},
     Query::Point, {12, 0}, 0, {}, 0, false, true},
    {"box against a turned box query beside it", Shape::Box, 0, {2, 0.2f}, {}, {}, {}, 30, {1, 1}, Query::Box,
     {0, 0.5f}, 0, {2, 0.2f}, 30, false},
    {"box against a turned box query across it", Shape::Box, 0, {2, 0.2f}, {}, {}, {}, 30, {1, 1}, Query::Box,
     {0, 0.5f}, 0, {0.2f, 2}, 30},
    // Polygons: any winding, turned, scaled.
    {"triangle", Shape::Polygon, 0, {}, kTriangle, {}, {}, 0, {1, 1}, Query::Point, {0.2f, 0.2f}},
    {"triangle wound clockwise", Shape::Polygon, 0, {}, kTriangleClockwise, {}, {}, 0, {1, 1}, Query::Point,
     {0.2f, 0.2f}},
    {"triangle beyond its slope", Shape::Polygon, 0, {}, kTriangle, {}, {}, 0, {1, 1}, Query::Point, {0.6f, 0.6f}, 0,
     {}, 0, false},
    {"triangle scaled", Shape::Polygon, 0, {}, kTriangle, {}, {}, 0, {2, 2}, Query::Point, {0.9f, 0.9f}},
    {"triangle turned 180", Shape::Polygon, 0, {}, kTriangle, {}, {}, 180, {1, 1}, Query::Point, {-0.2f, -0.2f}},
    {"triangle turned 180, old place", Shape::Polygon, 0, {}, kTriangle, {}, {}, 180, {1, 1}, Query::Point,
     {0.2f, 0.2f}, 0, {}, 0, false},
    {"triangle against circle query near its slope", Shape::Polygon, 0, {}, kTriangle, {}, {}, 0, {1, 1},
     Query::Circle, {0.7f, 0.7f}, 0.3f},
    {"triangle against box query past its slope", Shape::Polygon, 0, {}, kTriangle, {}, {}, 0, {1, 1}, Query::Box,
     {0.8f, 0.8f}, 0, {0.2f, 0.2f}, 0, false},
    // No area: takes part in nothing.
    {"circle of radius 0", Shape::Circle, 0, {}, {}, {}, {}, 0, {1, 1}, Query::Circle, {0, 0}, 1, {}, 0, false},
    {"box of no width", Shape::Box, 0, {0, 2}, {}, {}, {}, 0, {1, 1}, Query::Circle, {0, 0}, 1, {}, 0, false},
    {"polygon of collinear points", Shape::Polygon, 0, {}, {{0, 0}, {1, 1}, {2, 2}}, {}, {}, 0, {1, 1},
     Query::Circle, {1, 1}, 1, {}, 0, false},
    {"object scaled to nothing", Shape::Box, 0, {1, 1}, {}, {}, {}, 0, {0, 1}, Query::Circle, {0, 0}, 1, {}, 0,
     false},
};

class OverlapCases : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapCases, QueryMeetsShape) {
    const OverlapCase& k = GetParam();
    GameObject* o;
    if (k.underParent) {
        GameObject* parent = Place("parent", k.pos, k.rotation, k.scale);
        o = scene.CreateObject("shape", parent);
    } else {
        o = Place("shape", k.pos, k.rotation, k.scale);
    }
    switch (k.shape) {
        case Shape::Circle: {
            auto* c = o->Add<CircleCollider>();
            c->radius = k.param;
            c->offset = k.offset;
            break;
        }
        case Shape::Box: {
            auto* c = o->Add<BoxCollider>();
            c->size = k.size;
            c->offset = k.offset;
            break;
        }
        case Shape::Polygon: o->Add<PolygonCollider>()->points = k.points; break;
    }
    std::vector<Collider*> found;
    switch (k.query) {
        case Query::Point: found = world().OverlapPoint(k.at); break;
        case Query::Circle: found = world().OverlapCircle(k.at, k.queryRadius); break;
        case Query::Box: found = world().OverlapBox(k.at, k.querySize, k.queryAngle); break;
    }
    EXPECT_EQ(found.size(), k.hit ? 1u : 0u) << k.what;
}

INSTANTIATE_TEST_SUITE_P(Shapes, OverlapCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(PhysicsTest, LayerMasksAndTriggersFilterQueries) {
    Circle("ground", {0, 0}, 1, 0);
    Circle("enemy", {0.5f, 0}, 1, 3);
    Circle("range", {-0.5f, 0}, 1, 5)->isTrigger = true;

    EXPECT_EQ(Names(world().OverlapCircle({0, 0}, 0.5f)), (std::vector<std::string>{"ground", "enemy", "range"}));
    EXPECT_EQ(Names(world().OverlapCircle({0, 0}, 0.5f, 1u << 3)), (std::vector<std::string>{"enemy"}));
    EXPECT_EQ(Names(world().OverlapPoint({0, 0}, (1u << 3) | (1u << 5))), (std::vector<std::string>{"enemy", "range"}));
    EXPECT_EQ(Names(world().OverlapPoint({0, 0}, PhysicsWorld::kAllLayers, false)),
              (std::vector<std::string>{"ground", "enemy"}));
    EXPECT_TRUE(world().OverlapBox({0, 0}, {1, 1}, 0, 1u << 7).empty());

    // The layer is read when asked, not when the collider joined.
    scene.Find("enemy")->layer = 7;
    EXPECT_EQ(Names(world().OverlapBox({0, 0}, {1, 1}, 0, 1u << 7)), (std::vector<std::string>{"enemy"}));
    EXPECT_FALSE(Physics::Raycast(scene, {-5, 0}, {1, 0}, 10, 1u << 3));
}

TEST_F(PhysicsTest, OnlyEnabledActiveCollidersAreFound) {
    CircleCollider* a = Circle("a", {0, 0}, 1);
    GameObject* parent = Place("parent", {0, 0});
    auto* b = scene.CreateObject("b", parent)->Add<BoxCollider>();
    auto all = [&] { return Names(world().OverlapPoint({0, 0})); };
    EXPECT_EQ(all(), (std::vector<std::string>{"a", "b"}));

    a->SetEnabled(false);
    parent->SetActive(false);
    EXPECT_TRUE(all().empty());
    EXPECT_FALSE(a->registered());
    EXPECT_EQ(a->bounds(), Rect{});

    parent->SetActive(true);
    a->SetEnabled(true);
    EXPECT_EQ(all(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b->bounds(), (Rect{-0.5f, -0.5f, 1, 1}));

    b->Destroy();  // leaves at the end of the frame
    EXPECT_EQ(all(), (std::vector<std::string>{"a", "b"}));
    scene.Frame();
    EXPECT_EQ(all(), (std::vector<std::string>{"a"}));
    a->gameObject().Destroy();
    scene.Frame();
    EXPECT_TRUE(all().empty());
    EXPECT_EQ(world().Stats().proxies, 0);
}

TEST_F(PhysicsTest, RaycastFindsTheNearestAndItsDistance) {
    Box("near", {3, 0}, {1, 1}, 1);
    Box("far", {6, 0}, {1, 1}, 2);
    Circle("ball", {4, 2}, 1, 3);

    auto hit = world().Raycast({0, 0}, {2, 0});  // the direction's length does not matter
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name, "near");
    EXPECT_FLOAT_EQ(hit->distance, 2.5f);
    EXPECT_NEAR(hit->point.x, 2.5f, 1e-5f);
    EXPECT_NEAR(hit->normal.x, -1, 1e-5f);

    hit = world().Raycast({0, 0}, {1, 0}, PhysicsWorld::kInfinity, 1u << 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name, "far");
    EXPECT_FLOAT_EQ(hit->distance, 5.5f);

    EXPECT_FALSE(world().Raycast({0, 0}, {1, 0}, 2.4f));
    EXPECT_FALSE(world().Linecast({0, 0}, {2.4f, 0}));
    EXPECT_TRUE(world().Linecast({0, 0}, {2.6f, 0}));
    EXPECT_FALSE(world().Raycast({0, 0}, {0, 0}));

    // A ray from above the ball, straight down: meets its top, normal up.
    hit = world().Raycast({4, 5}, {0, -1}, 10, 1u << 3);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 2, 1e-5f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-5f);

    // Starting inside: hit at once, facing back along the ray.
    hit = world().Raycast({3, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name, "near");
    EXPECT_EQ(hit->distance, 0);
    EXPECT_NEAR(hit->normal.x, -1, 1e-5f);

    // Every box along the ray, nearest first.
    auto all = world().RaycastAll({0, 0.3f}, {1, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->gameObject().name, "near");
    EXPECT_EQ(all[1].collider->gameObject().name, "far");
    EXPECT_LT(all[0].distance, all[1].distance);
    auto down = Physics::RaycastAll(scene, {4.2f, 10}, {0, -1});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].collider->gameObject().name, "ball");
}

TEST_F(PhysicsTest, RaycastAgainstATurnedBoxGivesItsFaceNormal) {
    GameObject* o = Place("diamond", {5, 0}, 45);
    o->Add<BoxCollider>()->size = {2, 2};
    auto hit = world().Raycast({5.5f, 5}, {0, -1});
    ASSERT_TRUE(hit);
    // The upper right face: x + y = 5 + sqrt(2) in the world.
    EXPECT_NEAR(hit->point.x + hit->point.y, 5 + std::sqrt(2.f), 1e-4f);
    EXPECT_NEAR(hit->normal.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(hit->normal.y, std::sqrt(0.5f), 1e-4f);
}

}  // namespace
}  // namespace engine::test
