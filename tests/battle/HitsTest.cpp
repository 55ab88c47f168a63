// Contact turned into damage: damage while touching, hits on newcomers only, and cover behind terrain.
#include "BattleFixture.h"

#include "battle/FindTarget.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Puts damage areas, a catcher and a terrain rock among units in a started battle and reads the
// outcome from the units' hp, the names caught and the cover flag. Area builds a circle whose
// component targets the "Enemy" layer, the test sets its damage and timing, and Unit places what
// stands in or out of it. Contacts show up only as time passes, so a change of position must be
// followed by Run, in seconds, or Frames before anything is checked. SetUp keeps one order: base
// fixture, Start, then Pool.
class HitsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        Pool();
    }
    template <class T>
    T* Area(Vec2 at, float radius, bool trigger = true) {
        GameObject* o = Build("Area", [&](GameObject& g) {
            g.transform.SetLocalPosition(Vec3{at, 0});
            auto* c = g.Add<engine::CircleCollider>();
            c->radius = radius;
            c->isTrigger = trigger;
            auto* t = g.Add<T>();
            t->layerTarget = {"Enemy"};
        });
        return o->Get<T>();
    }
    static float Hp(GameObject* u) { return u->Get<Base_Healthy>()->hp; }
};

TEST_F(HitsTest, ContactDamageWhileStayingComesEveryDelayAndAStep) {
    auto* area = Area<ObjectCollision>({0, 0}, 1);
    area->damage = 1;
    area->timeDelay = 0.5f;
    GameObject* u = Unit("inside", {0.2f, 0}, 100);
    GameObject* out = Unit("outside", {3, 0}, 100);
    Run(3.05);
    // 0.5 s of waiting plus the step that damages: about six hits in three seconds.
    EXPECT_GE(100 - Hp(u), 5);
    // 3.05 / 0.5 is 6.1, so a seventh hit cannot fit; five is accepted because each wait runs a
    // little over.
    EXPECT_LE(100 - Hp(u), 6);
    EXPECT_EQ(Hp(out), 100);
    auto* once = Area<ObjectCollision>({5, 0}, 1);
    once->damage = 7;
    once->stay = false;
    GameObject* v = Unit("entering", {5, 0}, 100);
    Run(1);
    EXPECT_EQ(Hp(v), 93) << "without stay, once on entering";
}

TEST_F(HitsTest, NewcomersAreHitOnceAndAnEmptyFrameForgetsNothing) {
    auto* area = Area<ObjectCollisionUpdate>({0, 0}, 1);
    area->damage = 100;
    area->burn = true;
    area->timeBurn = 10;
    GameObject* a = Unit("a", {0, 0}, 1000);
    GameObject* b = Unit("b", {0.5f, 0}, 1000);
    Frames(1);
    EXPECT_EQ(Hp(a), 990) << "the whole damage spread over ten ticks, the first at once";
    // Time for the other nine ticks of 10, from 990 down to 900, and some to spare in which a
    // second burn would show.
    Run(10.5);
    EXPECT_EQ(Hp(a), 900) << "staying inside, no second burn";
    EXPECT_EQ(Hp(b), 900);
    // b leaves and comes back while a stays: b is new again.
    b->transform.SetLocalPosition({5, 0, 0});
    Frames(2);
    b->transform.SetLocalPosition({0.5f, 0, 0});
    Frames(2);
    // The first tick of a fresh burn, 900 - 10, which comes at once.
    EXPECT_EQ(Hp(b), 890);
    // Both leave, so the area is empty for a while; coming back, neither is new.
    a->transform.SetLocalPosition({5, 0, 0});
    b->transform.SetLocalPosition({5, 1, 0});
    Frames(3);
    a->transform.SetLocalPosition({0, 0, 0});
    b->transform.SetLocalPosition({0.5f, 0, 0});
    Frames(3);
    // A new burn would take 10 at once, leaving 890 here and 880 for b. Too few frames have passed
    // for the next tick of b's running burn to blur this.
    EXPECT_EQ(Hp(a), 900);
    EXPECT_EQ(Hp(b), 890);
}

TEST_F(HitsTest, TheCatcherTellsEachNewcomer) {
    GameObject* catcher = Build("Catcher", [](GameObject& g) {
        g.Add<engine::CircleCollider>()->isTrigger = true;
        g.Add<CollisionCatcher>();
    });
    std::vector<std::string> caught;
    catcher->Get<CollisionCatcher>()->onCollision += [&](engine::Collider* c) { caught.push_back(c->gameObject().name); };
    Unit("first", {0.3f, 0});
    Frames(2);
    // The first unit is still inside, so a catcher that reported everyone present would list it
    // again.
    Unit("second", {-0.3f, 0});
    Frames(2);
    EXPECT_EQ(caught, (std::vector<std::string>{"first", "second"}));
}

TEST_F(HitsTest, ABehindTerrainCannotBeTargetedOrHurt) {
    GameObject* rock = Build("Rock", [](GameObject& g) {
        g.layer = engine::Layers::Physics("TerrainMask");
        g.transform.SetLocalPosition({2, 0, -1});  // drawn in front of the units at z 0
        auto* c = g.Add<engine::CircleCollider>();
        c->radius = 0.6f;
        c->isTrigger = true;
    });
    GameObject* u = Unit("walker", {0, 0}, 100, [](GameObject& g) { g.Add<ObjectInsideTerrain>(); });
    Frames(1);
    u->transform.SetLocalPosition({2, 0, 0});
    Frames(2);
    EXPECT_TRUE(u->Get<ObjectInsideTerrain>()->insideTerrain);
    u->Get<IDamageable>()->TakeDamage(nullptr, 10);
    // The same 10 points do count at the end of the cover, where hp falls to 90, so it is the flag
    // that blocks them here.
    EXPECT_EQ(Hp(u), 100);
    u->transform.SetLocalPosition({4, 0, 0});
    Frames(2);
    EXPECT_FALSE(u->Get<ObjectInsideTerrain>()->insideTerrain) << "out from behind it";
    u->Get<IDamageable>()->TakeDamage(nullptr, 10);
    EXPECT_EQ(Hp(u), 90);
    rock->transform.SetLocalZ(1);  // behind the units: no cover
    u->transform.SetLocalPosition({2, 0, 0});
    Frames(2);
    EXPECT_FALSE(u->Get<ObjectInsideTerrain>()->insideTerrain);
}

}  // namespace
}  // namespace battle_test
