// Chains of beams: how they fill, what a barrier does to them, and when a beam lets go of its target.
#include "battle/BattleFixture.h"

#include "battle/FindTarget.h"
#include "battle/Line.h"
#include "battle/Props.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "foundation/Pooling.h"
#include "units/Hitscan.h"

using namespace redoubt;

namespace battle_test {
namespace {

class RangeFinder : public Base_FindTarget {
public:
    float r = 3;
    float range() const override { return r; }
    Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override {
        static const std::vector<MovementType> road{MovementType::road};
        return road;
    }
};

class BeamChainTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        Pool();
        GameObject* g = Build("Gun", [](GameObject& o) {
            o.Add<RangeFinder>()->layerOpponent = {"Enemy"};
        });
        finder = g->Get<RangeFinder>();
        chains.part = finder;
        chains.finder = finder;
        chains.beamSource = {"fx/beam_lightning1"};
        chains.barriers = LayerMaskOf({"TerrainMask"});
        chains.canAction = [this] { return acting; };
        chains.onPrimaryLost = [this](engine::ObjectId) { ++lost; };
    }
    void Shoot(GameObject* primary, int limit, float jump, float damage = 10) {
        chains.Serve(chains.Add(engine::ObjectId{}), *primary, limit, jump, finder->FindTargets(), damage);
    }
    BeamChains::Chain& Chain() { return chains.Add(engine::ObjectId{}); }
    float Hp(GameObject* u) { return u->Get<IHealthy>()->GetCurrentHp(); }

    RangeFinder* finder = nullptr;
    BeamChains chains;
    bool acting = true;
    int lost = 0;
};

TEST_F(BeamChainTest, AChainJumpsToCloseUnitsButNeverHoldsMoreThanTheCandidates) {
    // A line of units 0.8 apart; the fourth stands 2 away from the third.
    GameObject* a = Unit("A", {1, 0});
    GameObject* b = Unit("B", {1.8f, 0});
    GameObject* c = Unit("C", {2.6f, 0});
    GameObject* far = Unit("Far", {4.6f, 0});
    Shoot(a, 9, 1);
    ASSERT_EQ(Chain().members.size(), 3u) << "the far one is out of jumping distance";
    EXPECT_EQ(chains.BeamCount(), 3);
    for (auto* u : {a, b, c}) EXPECT_FLOAT_EQ(Hp(u), 90) << u->name;
    EXPECT_FLOAT_EQ(Hp(far), 100);

    // Longer jumps reach it; still never more members than the finder lists.
    chains.Clear();
    Shoot(a, 9, 3);
    EXPECT_EQ(Chain().members.size(), finder->FindTargets().size());
    EXPECT_EQ(Chain().members.size(), 4u);
    EXPECT_FLOAT_EQ(Hp(far), 90);
}

TEST_F(BeamChainTest, ABarrierStopsTheChainWhereItStandsAndShowsEachBlockedLink) {
    GameObject* a = Unit("A", {1, 0});
    GameObject* b = Unit("B", {2, 0});
    GameObject* c = Unit("C", {2.8f, 0});
    int hits = 0;
    Build("Wall", [&](GameObject& g) {
        g.transform.SetLocalPosition(Vec3{1.5f, 0, 0});
        g.layer = engine::Layers::Physics("TerrainMask");
        g.Add<engine::BoxCollider>()->size = Vec2{0.1f, 2};
        auto* a = g.Add<engine::Animator>();
        engine::AnimationClip idle, hit;
        idle.name = "idle";
        hit.name = "hit";
        hit.loop = false;
        idle.frames = hit.frames = {{"world/fx/spark"}};
        a->states = {idle, hit};
        a->onStart = [&](const std::string& state) { hits += state == "hit"; };
        g.Add<Barrier>();
    });
    Frames(1);
    Shoot(a, 3, 1.2f);
    EXPECT_FLOAT_EQ(Hp(a), 90);
    EXPECT_FLOAT_EQ(Hp(b), 100) << "behind the barrier";
    EXPECT_FLOAT_EQ(Hp(c), 100) << "the walk ends at the blocked link";
    EXPECT_EQ(hits, 1);
    Shoot(a, 3, 1.2f);
    EXPECT_EQ(hits, 2) << "once per blocked link and shot";
}

TEST_F(BeamChainTest, TheFirstBeamNeedsRangeTheOthersOnlyALiveTarget) {
    finder->r = 2;
    GameObject* a = Unit("A", {1.5f, 0});
    GameObject* b = Unit("B", {2.4f, 0});  // out of range, but within jumping distance of A
    Shoot(a, 2, 1);
    ASSERT_EQ(Chain().members.size(), 2u);
    Frames(2);
    EXPECT_EQ(Chain().members.size(), 2u) << "a second member out of range keeps its beam";
    EXPECT_FLOAT_EQ(Hp(b), 90);

    // The second member dies: only its own link goes.
    b->Get<IDamageable>()->TakeDamage(nullptr, 1000);
    Frames(2);
    EXPECT_EQ(Chain().members.size(), 1u);
    EXPECT_EQ(lost, 0);

    // The first member walks out of range: its beam lets go, and the chain with it.
    a->transform.SetPosition(Vec2{2.6f, 0});
    Frames(2);
    EXPECT_TRUE(Chain().members.empty());
    EXPECT_EQ(lost, 1);
    Run(0.3);
    EXPECT_EQ(chains.BeamCount(), 0) << "the dropped beams have faded out";

    // A gun that stops acting lets go of everything.
    a->transform.SetPosition(Vec2{1, 0});
    Shoot(a, 1, 1);
    ASSERT_EQ(Chain().members.size(), 1u);
    acting = false;
    Frames(2);
    EXPECT_TRUE(Chain().members.empty());
}

}  // namespace
}  // namespace battle_test
