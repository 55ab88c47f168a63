// Effects that stay where they are put (the mine, the swarm field) and the contact components that the
// skill waves carry: whom they reach, when they act, and how they end.
#include "battle/BattleFixture.h"

#include "foundation/Pooling.h"
#include "units/AreaEffects.h"
#include "units/ContactEffects.h"

using namespace redoubt;

namespace battle_test {
namespace {

/// A unit that flies.
class AirData : public Object_Data {
public:
    MovementType movementType() const override { return MovementType::air; }
};

// The battle is started and the pools are set up before each test body. Mine and Flyer build their
// objects in code, so the numbers the tests rely on stand here: a mine is touched within a radius
// of 0.3, and a flyer has 100 health and a radius of 0.25.
class AreaEffectsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        Pool();
    }
    // The component is used without a check, so the unit must carry an IHealthy.
    float Hp(GameObject* u) { return u->Get<IHealthy>()->GetCurrentHp(); }
    // The layer and the movement type do separate work. EnemyAir is among the layers of a mine, so
    // a flyer can set one off, while the type air keeps it out of the blast.
    GameObject* Flyer(const std::string& name, Vec2 at) {
        GameObject* o = Build(name, [&](GameObject& g) {
            g.transform.SetLocalPosition(Vec3{at, 0});
            g.layer = engine::Layers::Physics("EnemyAir");
            g.Add<AirData>()->data.maxHp = 100;
            g.Add<Base_Healthy>();
            g.Add<Base_Affect>();
            g.Add<engine::CircleCollider>()->radius = 0.25f;
        });
        // This runs after Build has returned, when all the components added above are in place.
        PoolingObject::InitObject(*o);
        return o;
    }
    Bombs* Mine(Vec2 at, float damage) {
        GameObject* o = Build("Mine", [&](GameObject& g) {
            g.transform.SetLocalPosition(Vec3{at, 0.5f});
            g.layer = engine::Layers::Physics("Item");
            auto* c = g.Add<engine::CircleCollider>();
            c->radius = 0.3f;
            c->isTrigger = true;
            auto* b = g.Add<Bombs>();
            b->layerOpponent = {"Enemy", "EnemyAir"};
            b->damage = damage;
        });
        return o->Get<Bombs>();
    }
    // The unit jumps there without passing the points between. The tests run frames afterwards so
    // that contacts are noticed.
    void MoveTo(GameObject* u, Vec2 at) { u->transform.SetLocalPosition(Vec3{at, 0}); }
};

TEST_F(AreaEffectsTest, AMineTouchedByAnEnemyHurtsEveryoneWithinItsReachOnce) {
    Bombs* mine = Mine({0, 0}, 40);
    int blasts = 0;
    mine->onExplosive = [&] { ++blasts; };
    mine->Action();
    // Within 1.5 + the finder's extension of 2, and just beyond it; a flyer in reach is not of its kind.
    GameObject* near = Unit("Near", {3.2f, 0});
    GameObject* far = Unit("Far", {4.2f, 0});
    // It is about 1.41 from the mine, inside the blast but well beyond the touching distance of
    // 0.3 + 0.25, so it does not set the mine off itself.
    GameObject* flyer = Flyer("Flyer", {1, 1});
    // Both begin 6 units away, outside the reach of 3.5, so they can be hurt only after being
    // moved in.
    GameObject* a = Unit("A", {-6, 0});
    GameObject* b = Unit("B", {6, 0});
    Frames(2);
    EXPECT_EQ(blasts, 0) << "nothing has touched it yet";
    // Two walk onto it in the same frame: one blast.
    MoveTo(a, {0.1f, 0});
    MoveTo(b, {-0.1f, 0});
    Frames(2);
    EXPECT_EQ(blasts, 1);
    EXPECT_FALSE(mine->gameObject().activeSelf());
    // 100 - 40 is 60. A second blast from the second touch would have left 20.
    for (GameObject* u : {a, b, near}) EXPECT_FLOAT_EQ(Hp(u), 60) << u->name;
    EXPECT_FLOAT_EQ(Hp(far), 100);
    EXPECT_FLOAT_EQ(Hp(flyer), 100);
    mine->DestroyBomb();
    EXPECT_EQ(blasts, 1) << "a mine that has gone off does not go off again";
}

TEST_F(AreaEffectsTest, AFlyerSetsAMineOffUnhurtAndAThrowerBlowsOneWithoutHarm) {
    Bombs* mine = Mine({0, 0}, 40);
    int blasts = 0;
    mine->onExplosive = [&] { ++blasts; };
    GameObject* walker = Unit("Walker", {2, 0});
    GameObject* flyer = Flyer("Flyer", {0, 0.1f});
    Frames(2);
    EXPECT_EQ(blasts, 1);
    EXPECT_FLOAT_EQ(Hp(flyer), 100) << "only road and sea units take its blast";
    EXPECT_FLOAT_EQ(Hp(walker), 60);

    Bombs* old = Mine({-5, -3}, 40);
    // One unit away is well inside the blast's reach, so its full health shows that no damage was
    // dealt, not that it stood too far off.
    GameObject* by = Unit("By", {-4, -3});
    // The callback adds to the counter of the first mine, so the 2 expected below is one blast
    // from each.
    old->onExplosive = [&] { ++blasts; };
    Frames(1);
    old->DestroyBomb();
    EXPECT_EQ(blasts, 2) << "blown by its thrower, it still tells";
    EXPECT_FALSE(old->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Hp(by), 100) << "only a touch deals damage";
}

TEST_F(AreaEffectsTest, ASwarmFieldPulsesOnceASecondForItsLifeAndReachesBeyondItsRange) {
    // Pulses come at 0, 1, 2 and so on for as long as the time is below the life. A life of 2.5
    // gives pulses at 0, 1 and 2, and a life of 3 gives the same three, with none at the very end.
    struct Case {
        float timeLife;
        int pulses;
    } cases[] = {{3, 3}, {2.5f, 3}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeLife);
        GameObject* field = Build("Field", [&](GameObject& g) {
            auto* a = g.Add<BatArea>();
            a->layerOpponent = {"Enemy"};
            a->damage = 10;
            a->timeLife = c.timeLife;
        });
        // A unit with two colliders inside is hit once a pulse; one at 2.9 units is still reached.
        GameObject* twice = Unit("Twice", {0.5f, 0}, 100, [](GameObject& g) {
            auto* c2 = g.Add<engine::CircleCollider>();
            c2->radius = 0.1f;
            c2->offset = Vec2{0.1f, 0};
        });
        GameObject* edge = Unit("Edge", {0, 2.9f});
        GameObject* out = Unit("Out", {0, -3.6f});
        Frames(1);
        field->Get<BatArea>()->Action();
        EXPECT_FLOAT_EQ(Hp(twice), 90) << "the first pulse comes at once";
        EXPECT_TRUE(edge->Get<ISlow>()->IsSlow());
        // Rounding up and adding 0.2 passes the next whole second: a life of 2.5 runs for 3.2, so
        // a wrong fourth pulse at 3 would be counted.
        Run(std::ceil(c.timeLife) + 0.2);
        EXPECT_EQ(field->Get<BatArea>()->pulses, c.pulses);
        EXPECT_FLOAT_EQ(Hp(twice), 100 - 10.f * float(c.pulses));
        EXPECT_FLOAT_EQ(Hp(edge), 100 - 10.f * float(c.pulses));
        EXPECT_FLOAT_EQ(Hp(out), 100);
        EXPECT_FALSE(field->activeSelf()) << "it switches off when its life is over";
        // The next case builds its units at the same places, so these must be gone before its
        // field starts.
        for (GameObject* u : {twice, edge, out}) u->SetActive(false);
        Frames(1);
    }
}

TEST_F(AreaEffectsTest, ContactComponentsActOncePerEntryOnTheirLayersOnly) {
    enum Kind { kDamage, kBurn, kFreeze, kWave, kWaveStun };
    for (Kind k : {kDamage, kBurn, kFreeze, kWave, kWaveStun}) {
        SCOPED_TRACE(int(k));
        std::vector<std::string> layers{"Enemy"};
        GameObject* wave = Build("Wave", [&](GameObject& g) {
            auto* c = g.Add<engine::CircleCollider>();
            c->radius = 1;
            c->isTrigger = true;
            switch (k) {
                case kDamage: {
                    auto* a = g.Add<DamageAttacker>();
                    a->layerTarget = layers, a->damage = 30;
                } break;
                case kBurn: {
                    auto* a = g.Add<BurnAttacker>();
                    a->layerTarget = layers, a->damageBurn = 5, a->timeBurn = 8;
                } break;
                case kFreeze: {
                    auto* a = g.Add<FreezeAttacker>();
                    a->layerTarget = layers, a->timeFreeze = 5;
                } break;
                case kWave:
                case kWaveStun: {
                    auto* a = g.Add<LightWave>();
                    // The stun time is set for both kinds of wave, so hasStun alone decides
                    // whether the unit is stunned.
                    a->layerTarget = layers, a->damage = 30, a->hasStun = k == kWaveStun, a->timeStun = 2;
                } break;
            }
        });
        GameObject* u = Unit("U", {0.5f, 0});
        // The two units stand at equal distances inside the radius of 1, so only the layer can
        // tell them apart.
        GameObject* flyer = Flyer("Flyer", {-0.5f, 0});
        Frames(2);
        auto* fx = u->Get<Base_Affect>();
        // The burn is expected to have taken its first 5 within these two frames, and the freeze
        // takes no health at all.
        float hit = k == kDamage || k == kWave || k == kWaveStun ? 30 : k == kBurn ? 5 : 0;
        EXPECT_FLOAT_EQ(Hp(u), 100 - hit);
        EXPECT_EQ(fx->IsBurn(), k == kBurn);
        EXPECT_EQ(fx->IsFreeze(), k == kFreeze);
        EXPECT_EQ(fx->IsStun(), k == kWaveStun) << "a wave without stun never stuns";
        EXPECT_FLOAT_EQ(Hp(flyer), 100) << "not of its layers";
        EXPECT_FALSE(flyer->Get<Base_Affect>()->IsFreeze());
        if (k == kDamage || k == kWave) {
            Frames(30);
            EXPECT_FLOAT_EQ(Hp(u), 70) << "one act per entry, however long it stays";
            // At 4 units it is clear of the wave. The frames before it returns let the exit
            // register, so that coming back counts as a new entry: 100 - 30 - 30 is 40.
            MoveTo(u, {4, 0});
            Frames(2);
            MoveTo(u, {0.5f, 0});
            Frames(2);
            EXPECT_FLOAT_EQ(Hp(u), 40) << "a unit that comes back is treated again";
        }
        for (GameObject* o : {wave, u, flyer}) o->SetActive(false);
        // Nine seconds outlast the longest effect set above, the burn of 8, before the next kind
        // is tried.
        Run(9);
    }
}

}  // namespace
}  // namespace battle_test
