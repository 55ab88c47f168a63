// The cluster bomb and the two sweeping waves, from their own templates: when the mines may go off and
// whom they hurt, when the cluster is gone, what the waves reach wherever they are dropped, with which
// damage or freeze, and how long they take.
#include "battle/BattleFixture.h"

#include "foundation/Pooling.h"
#include "items/FieldItems.h"

using namespace redoubt;

namespace battle_test {
namespace {

class AirData : public Object_Data {
public:
    MovementType movementType() const override { return MovementType::air; }
};

class Hidden : public engine::Component, public IVisible {
public:
    bool visible = false;
    bool IsVisible() override { return visible; }
};

class FieldItemsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        Pool();
    }
    /// The item from its template, dragged and dropped at `at` as the bar's drag would; counts its uses.
    template <class T>
    T* Drop(const char* source, Vec2 at, bool drop = true) {
        GameObject* g = PoolingManager::GetObjectPooled(engine::TemplateRef{source}, Vec3{at, -10});
        T* item = g ? g->Get<T>() : nullptr;
        if (!item) return nullptr;
        item->onDrop = [this] { ++uses_; };
        item->OnBegin();
        Frames(2);
        if (drop) item->OnDrop(Vec3{at, -10});
        return item;
    }
    GameObject* Flyer(const std::string& name, Vec2 at, float hp = 1000) {
        GameObject* o = Build(name, [&](GameObject& g) {
            g.transform.SetLocalPosition(Vec3{at, 0});
            g.layer = engine::Layers::Physics("EnemyAir");
            g.Add<AirData>()->data.maxHp = hp;
            g.Add<Base_Healthy>();
            g.Add<Base_Affect>();
            g.Add<engine::CircleCollider>()->radius = 0.25f;
        });
        PoolingObject::InitObject(*o);
        return o;
    }
    float Lost(GameObject* u, float hp = 1000) { return hp - u->Get<IHealthy>()->GetCurrentHp(); }
    bool Frozen(GameObject* u) { return u->Get<IFreeze>()->IsFreeze(); }
    int Armed(ClusterBomb* c) {
        int n = 0;
        for (auto* node : c->nodes()) n += node->gameObject().activeSelf();
        return n;
    }

    int uses_ = 0;
};

TEST_F(FieldItemsTest, ClusterMinesAreHarmlessWhileDraggedAndEachHurtsOnlyTheFirstOfItsKindToStepOnIt) {
    GameDatas::SetPlayerLevel(8);  // +20 % item damage
    const float hit = 150 * 1.2f;
    ClusterBomb* cluster = Drop<ClusterBomb>("items/cluster_bomb", {2, 1}, false);
    ASSERT_NE(cluster, nullptr);
    ASSERT_EQ(cluster->nodes().size(), 7u);
    // Dragged over a walker: the mines show but nothing goes off, and nothing is used.
    GameObject* early = Unit("Early", {2, 1}, 1000);
    Frames(3);
    EXPECT_EQ(Lost(early), 0);
    EXPECT_EQ(Armed(cluster), 7);
    EXPECT_EQ(uses_, 0);

    // Dropped on it: the middle mine takes it; the rest lie armed.
    early->SetActive(false);
    cluster->OnDrop({2, 1, -10});
    EXPECT_EQ(uses_, 1);
    EXPECT_FLOAT_EQ(cluster->transform().position().z, 0.5f);
    GameObject* walker = Unit("Walker", {2, 1}, 1000);
    Frames(2);
    EXPECT_FLOAT_EQ(Lost(walker), hit);
    EXPECT_EQ(Armed(cluster), 6);
    EXPECT_EQ(cluster->countNodeActive, 6);

    // A flyer, a hidden burrower and a unit of another layer on a mine leave it be.
    Vec2 top = cluster->nodes()[1]->transform().position2();
    GameObject* flyer = Flyer("Flyer", top);
    GameObject* hidden = Unit("Hidden", top, 1000, [](GameObject& g) { g.Add<Hidden>(); });
    GameObject* hero = Unit("Hero", top, 1000, [](GameObject& g) { g.layer = engine::Layers::Physics("Hero"); });
    Frames(3);
    for (GameObject* u : {flyer, hidden, hero}) EXPECT_EQ(Lost(u), 0) << u->name;
    EXPECT_EQ(Armed(cluster), 6);

    // Two walkers on one mine in the same frame: one blast, one of them hurt.
    GameObject* a = Unit("A", top, 1000);
    GameObject* b = Unit("B", top, 1000);
    Frames(2);
    EXPECT_FLOAT_EQ(Lost(a) + Lost(b), hit);
    EXPECT_EQ(Armed(cluster), 5);
}

TEST_F(FieldItemsTest, TheClusterIsGoneWhenItsLastMineHasGoneOffAndComesBackWhole) {
    ClusterBomb* cluster = Drop<ClusterBomb>("items/cluster_bomb", {-3, -2});
    ASSERT_NE(cluster, nullptr);
    std::vector<Vec2> spots;
    for (auto* node : cluster->nodes()) spots.push_back(node->transform().position2());
    for (size_t i = 0; i < spots.size(); ++i) {
        Unit("U" + std::to_string(i), spots[i], 1000);
        Frames(2);
        EXPECT_EQ(cluster->gameObject().activeSelf(), i + 1 < spots.size()) << "after mine " << i + 1;
    }
    EXPECT_EQ(uses_, 1);
    // Taken from the pool again, every mine is back, disarmed until the drop.
    ClusterBomb* again = Drop<ClusterBomb>("items/cluster_bomb", {6, 3}, false);
    ASSERT_EQ(again, cluster);
    EXPECT_EQ(Armed(again), 7);
    EXPECT_EQ(again->countNodeActive, 7);
}

TEST_F(FieldItemsTest, ADestructionWaveCrossesTheWholeMapWhereverDroppedAndHurtsEachUnitOnce) {
    GameDatas::SetPlayerLevel(8);
    const float hit = 250 * 1.2f;
    std::vector<GameObject*> near = {Unit("Left", {-9, 5}, 1000), Unit("Middle", {0, -9.5f}, 1000),
                                     Flyer("Flyer", {4, 6})};
    GameObject* right = Unit("Right", {9, 0}, 1000);
    GameObject* hero = Unit("Hero", {0, 0}, 1000, [](GameObject& g) { g.layer = engine::Layers::Physics("Hero"); });
    Destruction* d = Drop<Destruction>("items/destruction", {8, 3});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(uses_, 1);
    EXPECT_NEAR(d->transform().position().x, -13, 0.2) << "at the left edge, whatever the drop point";
    EXPECT_FLOAT_EQ(d->transform().position().y, 0);
    // 10 units a second from x = -13: the right-hand unit, at 9, is reached after about 2.1 s.
    Run(1.9);
    EXPECT_FLOAT_EQ(Lost(right), 0);
    for (GameObject* u : near) EXPECT_FLOAT_EQ(Lost(u), hit) << u->name;
    Run(0.4);
    EXPECT_FLOAT_EQ(Lost(right), hit);
    EXPECT_TRUE(d->gameObject().activeSelf());
    Run(0.4);
    EXPECT_FALSE(d->gameObject().activeSelf()) << "gone at the right edge, 2.6 s after the drop";
    for (GameObject* u : near) EXPECT_FLOAT_EQ(Lost(u), hit) << "once: " << u->name;
    EXPECT_EQ(Lost(hero), 0);
}

TEST_F(FieldItemsTest, AFreezeWaveFreezesEveryUnitItPassesForItsTimeAndHurtsNone) {
    GameObject* walker = Unit("Walker", {0, 3}, 1000);
    GameObject* flyer = Flyer("Flyer", {0, -5});
    Freeze* f = Drop<Freeze>("items/freeze", {-2, -2});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(uses_, 1);
    // 8 units a second: the front (0.6 ahead of the wave's centre) meets a unit at x = 0 after about 1.5 s.
    Run(1.3);
    EXPECT_FALSE(Frozen(walker));
    Run(0.4);
    for (GameObject* u : {walker, flyer}) {
        EXPECT_TRUE(Frozen(u)) << u->name;
        EXPECT_EQ(Lost(u), 0) << u->name;
    }
    Run(1.6);
    EXPECT_FALSE(f->gameObject().activeSelf()) << "gone 3.25 s after the drop";
    // Frozen at about 1.5 s for 5 s.
    Run(3.0);
    EXPECT_TRUE(Frozen(walker));
    Run(0.4);
    EXPECT_FALSE(Frozen(walker));
    EXPECT_FALSE(Frozen(flyer));
}

TEST_F(FieldItemsTest, AWaveDraggedAndCancelledCostsNothingAndDoesNothing) {
    GameObject* walker = Unit("Walker", {-12, 0}, 1000);
    Destruction* d = Drop<Destruction>("items/destruction", {-12, 0}, false);
    ASSERT_NE(d, nullptr);
    Frames(5);
    d->OnCancel();
    Run(1);
    EXPECT_EQ(uses_, 0);
    EXPECT_EQ(Lost(walker), 0);
    EXPECT_FALSE(d->gameObject().activeSelf());
}

}  // namespace
}  // namespace battle_test
