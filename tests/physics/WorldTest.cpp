/*
 * Holds the physics world's queries to exact answers and bounds the work behind them. Colliders
 * hang on scene objects, and the scene's world takes in their moves, resizes and new parents when
 * it steps, syncs or is queried. Stats() counts rebuilt colliders and examined candidates, so cost
 * is bounded without timing anything. Further tests cover result order, picking by screen
 * position, scene changes and colliders filled from content. Tweens, Time and the engine that
 * WorldPicker looks up are shared state, so set-up and clean-up order matters.
 */
#include "PhysicsFixture.h"

#include <functional>
#include <random>

#include "engine/anim/Tween.h"
#include "engine/app/Engine.h"
#include "engine/content/YamlFields.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Time.h"

namespace engine::test {
namespace {

TEST_F(PhysicsTest, BroadPhaseTouchesFewProxiesAmongThousands) {
    // 5,000 small circles on a grid one unit apart.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) Circle("c", {float(x), float(y)}, 0.3f);
    PhysicsWorld& w = world();
    w.Sync();
    PhysicsStats s = w.Stats();
    EXPECT_EQ(s.proxies, 5000);
    EXPECT_LE(s.treeHeight, 40);

    // Stats().candidates keeps growing from query to query, so the difference across one call is
    // that query's own share.
    auto candidatesOf = [&](auto&& query) {
        int before = w.Stats().candidates;
        query();
        return w.Stats().candidates - before;
    };
    std::vector<Collider*> found;
    // The four nearest centres lie 0.71 away, within 0.8 + 0.3 = 1.1, and the next ones 1.58 away.
    // The limit of 12 leaves room for candidates that the exact circle test then turns down.
    EXPECT_LE(candidatesOf([&] { found = w.OverlapCircle({40.5f, 20.5f}, 0.8f); }), 12);
    EXPECT_EQ(found.size(), 4u);
    EXPECT_LE(candidatesOf([&] { found = w.OverlapPoint({10, 10}); }), 4);
    EXPECT_EQ(found.size(), 1u);
    std::optional<RaycastHit> hit;
    EXPECT_LE(candidatesOf([&] { hit = w.Raycast({40.5f, 20}, {1, 0}, 3); }), 8);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 0.2f, 1e-5f);

    // A small move stays inside each collider's margin: rebuilt, but not moved in the tree.
    w.Step();
    scene.ForEachObject([](GameObject& o) { o.transform.SetLocalX(o.transform.localPosition().x + 0.02f); });
    w.Step();
    EXPECT_EQ(w.Stats().synced, 5000);
    EXPECT_EQ(w.Stats().reinserted, 0);
    // Nothing has moved since the last step, so synced must fall back to 0: it covers one step,
    // unlike the growing candidates count.
    w.Step();
    EXPECT_EQ(w.Stats().synced, 0);
}

TEST_F(PhysicsTest, OnlyWhatMovedIsRebuiltHoweverItMoved) {
    for (int i = 0; i < 200; ++i) Circle("still", {float(i % 20), float(i / 20) + 100}, 0.3f);
    // A rig two levels above its colliders, which stand on a child and a grandchild.
    GameObject* rig = Place("rig", {0, 0});
    GameObject* arm = scene.CreateObject("arm", rig);
    arm->transform.SetLocalPosition({1, 0, 0});
    arm->Add<CircleCollider>()->radius = 0.2f;
    GameObject* hand = scene.CreateObject("hand", arm);
    hand->transform.SetLocalPosition({1, 0, 0});
    hand->Add<CircleCollider>()->radius = 0.2f;
    PhysicsWorld& w = world();
    w.Step();
    // The first step takes in the new colliders; the second shows the scene at rest, so synced
    // below counts just what a case moved.
    w.Step();
    EXPECT_EQ(w.Stats().synced, 0);

    struct Case {
        const char* how;
        std::function<void()> move;
        Vec2 hand;  // where the hand's collider is found afterwards
        int synced;
    };
    // The cases share one rig and each starts where the last one ended, so their order can't
    // change. After the turn the arm is at (10, 1), and the hand's local (1, 1) turned by 90
    // degrees becomes (-1, 1), which gives (9, 2). SetParent with false keeps the local position:
    // the freed arm stands at (1, 0) and its hand at (2, 1).
    Case cases[] = {
        {"the rig moves", [&] { rig->transform.SetLocalPosition({10, 0, 0}); }, {12, 0}, 2},
        {"the rig turns", [&] { rig->transform.SetLocalRotation(90); }, {10, 2}, 2},
        {"only the hand moves", [&] { hand->transform.SetLocalY(1); }, {9, 2}, 1},
        {"a write of the same value", [&] { rig->transform.SetLocalScale({1, 1}); }, {9, 2}, 0},
        {"the arm goes to another parent", [&] { arm->SetParent(nullptr, false); }, {2, 1}, 2},
        {"the rig moves without it", [&] { rig->transform.SetLocalPosition({-10, 0, 0}); }, {2, 1}, 0},
        {"it comes back under the rig", [&] { arm->SetParent(rig, false); }, {-11, 2}, 2},
        {"a tween moves the rig", [&] {
             // One step of 1 second completes the 1-second tween, so the rig has reached x = -20
             // before the world steps.
             Time::deltaTime = 1;
             Tweens::Move(rig->transform, Vec2{-20, 0}, 1, Ease::Linear);
             Tweens::Step();
         }, {-21, 2}, 2},
    };
    for (const Case& c : cases) {
        c.move();
        w.Step();
        EXPECT_EQ(w.Stats().synced, c.synced) << c.how;
        EXPECT_EQ(Names(w.OverlapPoint(c.hand)), std::vector<std::string>{"hand"}) << c.how;
    }
    // Both are global, so a leftover tween or the altered deltaTime would reach later tests.
    Tweens::Clear();
    Time::Reset();
}

/// Moves its object to a point in Update.
class Mover : public Component {
public:
    Vec2 to{0, 0};
    void Update() override { transform().SetPosition(to); }
};

/// Asks the world in its own Update, after the mover.
class Gun : public Component {
public:
    std::vector<std::string> seen;
    std::optional<float> rayDistance;
    void Update() override {
        for (auto* c : Physics::OverlapCircle(scene(), transform().position2(), 1)) seen.push_back(c->gameObject().name);
        auto hit = Physics::Raycast(scene(), transform().position2(), {1, 0}, 100);
        if (hit) rayDistance = hit->distance;
    }
};

TEST_F(PhysicsTest, QueriesSeeWhatMovedEarlierInTheFrame) {
    GameObject* enemy = &Circle("enemy", {50, 50}, 0.5f)->gameObject();
    enemy->Add<Mover>()->to = {3, 0};
    Gun* gun = Place("gun", {0, 0})->Add<Gun>();
    scene.Frame();  // Start
    scene.Frame();
    // At (3, 0) the enemy's near edge is 2.5 away, outside the overlap radius of 1. From its first
    // place at (50, 50) the ray along y = 0 would miss it, so a hit proves that the query saw what
    // the Mover wrote.
    EXPECT_EQ(gun->seen, std::vector<std::string>{});
    ASSERT_TRUE(gun->rayDistance);
    EXPECT_NEAR(*gun->rayDistance, 2.5f, 1e-5f);

    // A teleport right onto the gun, a growing radius and a parent carrying a child are all seen at once.
    enemy->transform.SetLocalPosition({0.5f, 0, 0});
    enemy->Get<Mover>()->to = {0.5f, 0};
    EXPECT_EQ(Names(world().OverlapPoint({0.9f, 0})), std::vector<std::string>{"enemy"});
    enemy->Get<CircleCollider>()->radius = 2;
    EXPECT_EQ(Names(world().OverlapPoint({2.4f, 0})), std::vector<std::string>{"enemy"});
    GameObject* carrier = Place("carrier", {20, 0});
    scene.CreateObject("cargo", carrier)->Add<BoxCollider>();
    carrier->transform.SetLocalPosition({-20, 0, 0});
    EXPECT_EQ(Names(world().OverlapPoint({-20, 0})), std::vector<std::string>{"cargo"});
    carrier->transform.SetLocalRotation(90);
    carrier->transform.SetLocalScale({1, 4});
    // The quarter turn lays the box's local y, stretched fourfold, along world x, so a point 1.9
    // from the centre tests turn and scale together.
    EXPECT_EQ(Names(world().OverlapPoint({-21.9f, 0})), std::vector<std::string>{"cargo"});
}

TEST_F(PhysicsTest, ResultOrderIsCreationOrderWhateverTheTree) {
    // The same set in two runs: laid out differently, moved about and thinned out so the trees differ.
    auto run = [&](unsigned seed) {
        Scene s("run");
        auto& w = s.Ext<PhysicsWorld>();
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(-3, 3);
        std::vector<GameObject*> objects;
        for (int i = 0; i < 60; ++i) {
            GameObject* o = s.CreateObject("o" + std::to_string(i));
            o->transform.SetLocalPosition({u(rng), u(rng), 0});
            if (i % 3 == 0) o->Add<BoxCollider>()->size = {0.5f, 0.5f};
            else o->Add<CircleCollider>()->radius = 0.3f;
            objects.push_back(o);
        }
        w.Sync();
        // Takes out indices 0, 7, ... 56, nine of the 60, which leaves the 51 expected below.
        for (int i = 0; i < 60; i += 7) objects[i]->Destroy();
        s.Frame();
        // Everything ends up at the origin, each placed by its own random walk.
        for (auto* o : objects)
            if (!o->destroyed()) {
                // Syncing after each jump makes the tree follow the whole walk; one sync at the
                // end would see just the origin.
                for (int k = 0; k < 4; ++k) {
                    o->transform.SetLocalPosition({u(rng) * 10, u(rng) * 10, 0});
                    w.Sync();
                }
                o->transform.SetLocalPosition({0, 0, 0});
            }
        auto circle = Names(w.OverlapCircle({0, 0}, 0.1f));
        auto all = w.RaycastAll({-10, 0}, {1, 0});
        std::vector<std::string> ray;
        for (auto& h : all) ray.push_back(h.collider->gameObject().name);
        auto nearest = w.Raycast({-10, 0}, {1, 0});
        return std::tuple{circle, ray, nearest ? nearest->collider->gameObject().name : ""};
    };
    auto [circle, ray, nearest] = run(1);
    ASSERT_EQ(circle.size(), 51u);
    // The digits in a name are its creation index, so strictly rising numbers prove creation order
    // and rule out duplicates.
    for (size_t i = 1; i < circle.size(); ++i)
        EXPECT_LT(std::stoi(circle[i - 1].substr(1)), std::stoi(circle[i].substr(1)));
    // Boxes reach out to 0.25, circles to 0.3: the circles are met first, the earliest created winning.
    EXPECT_EQ(nearest, "o1");
    // o0 was destroyed, so o1 is the earliest circle left. Circles are met at x = -0.3, 9.7 along
    // the ray, and boxes at 9.75.
    EXPECT_EQ(ray.front(), "o1");
    EXPECT_EQ(ray.size(), 51u);
    EXPECT_EQ(run(2), std::tuple(circle, ray, nearest));
}

TEST_F(PhysicsTest, PickingFindsTheTopmostUnderThePointer) {
    GameObject* cam = Place("camera", {0, 0});
    cam->Add<Camera>()->orthoSize = 3.6f;  // 100 pixels a unit on a 1280 x 720 screen
    ASSERT_EQ(Camera::main(), cam->Get<Camera>());
    Vec2 screen = Camera::main()->WorldToScreen({1, 1});

    auto* ground = Box("ground", {1, 1}, {4, 4});
    auto* low = Circle("low", {1, 1}, 0.5f);
    auto* high = Circle("high", {1, 1}, 0.5f);
    // The smaller z lies on top: -1 wins here, while 1 further down drops it behind the low
    // circle. Being a trigger doesn't keep it from being picked.
    high->gameObject().transform.SetLocalZ(-1);
    high->isTrigger = true;
    EXPECT_EQ(world().PickAt(screen), &high->gameObject());
    high->gameObject().transform.SetLocalZ(0);
    EXPECT_EQ(world().PickAt(screen), &high->gameObject());  // same depth: the latest created
    high->gameObject().transform.SetLocalZ(1);
    EXPECT_EQ(world().PickAt(screen), &low->gameObject());
    ground->gameObject().layer = 9;
    ground->gameObject().transform.SetLocalZ(-2);
    EXPECT_EQ(world().PickAt(screen), &ground->gameObject());  // every layer counts
    EXPECT_EQ(world().PickAt(screen + Vec2{300, 0}), nullptr);
}

TEST(PhysicsWorldPicker, AsksTheEngineScene) {
    EXPECT_EQ(WorldPicker()({0, 0}), nullptr);  // no engine
    Engine engine{EngineOptions{}};
    EXPECT_EQ(WorldPicker()({640, 360}), nullptr);  // no world
    GameObject* o = engine.scene().CreateObject("target");
    o->Add<CircleCollider>();
    // Without a camera the scene is drawn at 100 pixels a unit about the screen's centre.
    EXPECT_EQ(WorldPicker()({640, 360}), o);
    EXPECT_EQ(WorldPicker()({640, 300}), nullptr);
}

TEST(PhysicsWorldScenes, CollidersKeptAcrossASceneChangeJoinTheNextWorld) {
    auto first = std::make_unique<Scene>("first");
    Scene second("second");
    GameObject* keep = first->CreateObject("keep");
    keep->Add<CircleCollider>();
    keep->DontDestroyOnLoad();
    first->CreateObject("drop")->Add<CircleCollider>();
    ASSERT_EQ(first->Ext<PhysicsWorld>().OverlapPoint({0, 0}).size(), 2u);

    // Survivors have to move out before Clear empties the first scene, or the kept object would go
    // with the rest.
    first->MoveSurvivorsTo(second);
    first->Clear();
    first.reset();
    auto found = second.Ext<PhysicsWorld>().OverlapPoint({0, 0});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(&found[0]->gameObject(), keep);
    keep->Destroy();
    second.Frame();
    EXPECT_TRUE(second.Ext<PhysicsWorld>().OverlapPoint({0, 0}).empty());
}

TEST_F(PhysicsTest, CollidersTakeTheirFieldsFromContent) {
    GameObject* o = Place("pad", {0, 0});
    const auto* entry = ComponentRegistry::Find("PolygonCollider");
    ASSERT_TRUE(entry);
    // The fields are read before the component is attached, so the collider joins its object with
    // its points and trigger flag already set.
    auto c = entry->make();
    std::vector<ContentError> errors;
    YamlFieldReader reader(YAML::Load("{isTrigger: true, points: [[0, 0], [2, 0], [2, 2], [0, 2]]}"), "pad.yaml",
                           errors, "PolygonCollider");
    c->Fields(reader);
    reader.ReportUnknown();
    EXPECT_TRUE(errors.empty());
    o->Attach(std::move(c), entry->callbacks);
    // (1.9, 1.9) is just inside the corner at (2, 2). The last argument decides whether triggers
    // count, so finding the pad with true and not with false also proves that isTrigger was read.
    EXPECT_EQ(Names(world().OverlapPoint({1.9f, 1.9f}, PhysicsWorld::kAllLayers, true)), std::vector<std::string>{"pad"});
    EXPECT_TRUE(world().OverlapPoint({1.9f, 1.9f}, PhysicsWorld::kAllLayers, false).empty());
    for (const char* name : {"CircleCollider", "BoxCollider"}) EXPECT_TRUE(ComponentRegistry::Find(name)) << name;
}

}  // namespace
}  // namespace engine::test
