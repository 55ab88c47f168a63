// Straight shots and the beam line: where they hit, what they hurt, and how they end.
#include "battle/BattleFixture.h"

#include "battle/Line.h"
#include "engine/anim/Animator.h"
#include "foundation/Pooling.h"
#include "units/Projectiles.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Builds single shots and a beam line in a small scene and runs it frame by frame to see where
// they land, whom they hurt and how they end. Shot makes an object with a mover of speed 10 and
// the component under test; the test then writes its fields, calls Fire and waits with RunUntil,
// mostly for the object to switch itself off. Since the speed is fixed, flight times follow from
// the distance. The pool made in SetUp is kept so that hit effects can be counted.
class ProjectileTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        pool_ = Pool();
    }
    template <class T>
    T* Shot(Vec3 at = {0, 0, 0}, const std::function<void(GameObject&)>& more = nullptr) {
        // The order matters: the extra setup runs last, so it can already get the T that was added
        // before it.
        return Build("Shot", [&](GameObject& g) {
                   g.transform.SetLocalPosition(at);
                   g.Add<PointMovement>()->speed = 10;
                   g.Add<T>();
                   if (more) more(g);
               })
            ->template Get<T>();
    }
    /// Runs until the condition holds or the time is up.
    bool RunUntil(const std::function<bool()>& done, double seconds = 5) {
        // The condition is tested before each frame and once more at the end, so one that already
        // holds runs no frame and one met in the last frame still counts.
        for (int f = 0; f < int(seconds * 60) && !done(); ++f) Frames(1);
        return done();
    }
    float Hp(GameObject* u) { return u->Get<IHealthy>()->GetCurrentHp(); }
    size_t Sparks() { return pool_->MadeCount("fx/spark"); }

    PoolingManager* pool_ = nullptr;
    const std::vector<std::string> enemy_{"Enemy"};
};

TEST_F(ProjectileTest, ABeamStandsBetweenItsEndsAndBreaksOnce) {
    GameObject* beam = Build("Beam", [](GameObject& g) { g.Add<Line>()->distanceNode = 0.5f; });
    auto* line = beam->Get<Line>();
    Vec3 a{0, 0, 0}, b{0, 4, 0};
    bool alive = true;
    int breaks = 0;
    // The ends and the condition are functions that read these locals by reference, so changing b
    // or alive below is enough to move or break the beam.
    line->Connect([&] { return a; }, [&] { return b; }, [&] { return alive; }, [&] { ++breaks; });
    EXPECT_NEAR(beam->transform.position().x, 0, 1e-5);
    EXPECT_NEAR(beam->transform.position().y, 2, 1e-5);
    EXPECT_NEAR(beam->transform.rotation(), 0, 1e-4);
    // The ends are 4 apart and distanceNode takes 0.5 off each: 4 - 2 * 0.5 = 3. No frame has run
    // yet, so Connect itself lays the beam.
    EXPECT_NEAR(beam->transform.localScale().y, 3, 1e-5);

    b = {3, 0, 0};
    Frames(1);
    // Up turned onto +x: a quarter turn clockwise.
    EXPECT_NEAR(std::fmod(beam->transform.rotation() + 360, 360.f), 270, 1e-3);
    EXPECT_NEAR(beam->transform.position().x, 1.5f, 1e-5);

    alive = false;
    // The condition stays false for three frames, yet the break may be told only in the first.
    Frames(3);
    EXPECT_EQ(breaks, 1);
    EXPECT_FALSE(line->active);
    EXPECT_TRUE(beam->activeSelf()) << "it fades for 0.2 s before it goes";
    Run(0.25);
    EXPECT_EQ(breaks, 1) << "the break is told once";
    EXPECT_FALSE(beam->activeSelf());

    // Connected again, it is revived, and a fade under way does not take it.
    beam->SetActive(true);
    alive = true;
    line->Connect([&] { return a; }, [&] { return b; }, [&] { return alive; }, [&] { ++breaks; });
    // Longer than the 0.2 s fade, so a fade left over from the break would have switched the beam
    // off by now.
    Run(0.5);
    EXPECT_TRUE(beam->activeSelf());
    EXPECT_TRUE(line->active);
}

TEST_F(ProjectileTest, ABulletHurtsItsTargetWhereverItWalked) {
    GameObject* u = Unit("Walker", {3, 0}, 100);
    auto* b = Shot<Bullet>({0, 0, 0}, [](GameObject& g) { g.Get<Bullet>()->hitEffSource = {"fx/spark"}; });
    b->damage = 30;
    GameObject* told = nullptr;
    b->Fire(u, Vec3{3, 0, 0}, [&](GameObject* t) { told = t; });
    u->transform.SetPosition(Vec2{3, 2});  // walks off the point the bullet was aimed at
    ASSERT_TRUE(RunUntil([&] { return !b->gameObject().activeSelf(); }));
    // The damage goes to the unit given to Fire, though it stands 2 away from where the bullet
    // lands.
    EXPECT_FLOAT_EQ(Hp(u), 70);
    EXPECT_EQ(told, u);
    EXPECT_NEAR(b->transform().position().x, 3, 1e-4) << "it lands where it was aimed";
    EXPECT_EQ(Sparks(), 1u);
}

TEST_F(ProjectileTest, BlastsHitEveryoneInRangeAndEndOnceEvenWithNothingThere) {
    // A rocket among three units, and a shell that lands in the empty.
    std::vector<GameObject*> near = {Unit("A", {5, 0}), Unit("B", {5.5f, 0}), Unit("C", {5, 0.5f})};
    GameObject* far = Unit("Far", {9, 5});
    auto* r = Shot<StraightRocket>({0, 0, 0}, [](GameObject& g) { g.Get<StraightRocket>()->hitEffSource = {"fx/spark"}; });
    r->damage = 25;
    r->range = 1;
    r->layerTarget = enemy_;
    int calls = 0;
    r->Fire(Vec3{5, 0, 0}, [&](GameObject*) { ++calls; });
    ASSERT_TRUE(RunUntil([&] { return !r->gameObject().activeSelf(); }));
    for (auto* u : near) EXPECT_FLOAT_EQ(Hp(u), 75) << u->name;
    EXPECT_FLOAT_EQ(Hp(far), 100);
    // Here the callback runs once for each unit hurt, while the effect is shown once.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Sparks(), 1u) << "one hit effect for the whole blast";

    auto* shell = Shot<BulletCannons>({0, 0, 0}, [](GameObject& g) { g.Get<BulletCannons>()->explosiveSource = {"fx/spark"}; });
    shell->damage = 50;
    shell->layerTarget = enemy_;
    shell->Fire(Vec3{-3, -3, 0});
    ASSERT_TRUE(RunUntil([&] { return !shell->gameObject().activeSelf(); }));
    EXPECT_EQ(Sparks(), 2u) << "an empty landing still shows its blast";
    // Made minus idle is the number in use: neither blast has gone back to the pool yet.
    EXPECT_EQ(pool_->MadeCount("fx/spark") - pool_->IdleCount("fx/spark"), 2u);
}

TEST_F(ProjectileTest, BombsFreezeWithoutHurtSlowLateAndStayHiddenAfterTheirBlast) {
    GameObject* u = Unit("U", {2, 0}, 100);
    auto* freeze = Shot<FreezeBomb>({0, 0, 0}, [](GameObject& g) { g.Get<FreezeBomb>()->explosiveSource = {"fx/spark"}; });
    freeze->layerTarget = enemy_;
    freeze->timeFreeze = 3;
    freeze->Fire(Vec3{2, 0, 0.5f});
    ASSERT_TRUE(RunUntil([&] { return !freeze->gameObject().activeSelf(); }));
    // The flight takes about 0.2 s and the freeze 3 s, so it is still on when the bomb has gone.
    EXPECT_TRUE(u->Get<IFreeze>()->IsFreeze());
    EXPECT_FLOAT_EQ(Hp(u), 100) << "a freeze bomb never hurts";
    GameObject* blast = nullptr;
    // The blast is found by name among the scene's root objects; only one spark has been made at
    // this point.
    for (auto* o : scene().Roots())
        if (o->name.find("spark") != std::string::npos) blast = o;
    ASSERT_NE(blast, nullptr);
    EXPECT_NEAR(blast->transform.position().z, 0.5f, 1e-4) << "its blast shows at its own depth";

    // The light bomb lands, waits its idle time, and only then hurts and slows.
    GameObject* v = Unit("V", {-2, 0}, 100);
    auto* light = Shot<LightBomb>({-2, 0.5f, 0}, [](GameObject& g) {
        auto* a = g.Add<engine::Animator>();
        // The clip must not start with the object, since the animation's end is what switches the
        // bomb off.
        a->playOnEnable = false;
        engine::AnimationClip clip;
        clip.name = "Explosive";
        // A looping clip would never end, and the bomb would stay.
        clip.loop = false;
        clip.frames = {{"world/fx/bomb"}};
        a->states = {clip};
        g.Add<ObjectAnimatorDisable>();
    });
    light->layerTarget = enemy_;
    light->damage = 40;
    light->range = 1;
    light->timeIdle = 1;
    light->timeSlow = 4;
    light->intensitySlow = 0.5f;
    light->Fire(Vec3{-2, 0, 0});
    // The fall of 0.5 takes 0.05 s, so this is after the landing but well inside the idle second.
    Run(0.3);
    EXPECT_NEAR(light->transform().position().y, 0, 1e-4) << "landed";
    EXPECT_FLOAT_EQ(Hp(v), 100) << "not on landing";
    // 1.3 s in all, past the landing and the idle time, which together take about 1.05 s.
    Run(1);
    EXPECT_FLOAT_EQ(Hp(v), 60);
    // The slow lasts 4 s, so it is still running here.
    EXPECT_TRUE(v->Get<ISlow>()->IsSlow());
    ASSERT_TRUE(RunUntil([&] { return !light->gameObject().activeSelf(); }, 2)) << "its blast animation ends it";
    // Without a blast animation to end it, a light bomb goes back to its pool at its blast, not never.
    auto* bare = Shot<LightBomb>({-2, 0.5f, 0});
    bare->layerTarget = enemy_;
    bare->timeIdle = 0.2f;
    bare->Fire(Vec3{-2, 0, 0});
    // Landing and idle time come to about 0.25 s, which leaves room within the limit of one
    // second.
    EXPECT_TRUE(RunUntil([&] { return !bare->gameObject().activeSelf(); }, 1));

    // The falling bomb stays out of its pool, hidden, for two seconds after the blast.
    GameObject* w = Unit("W", {0, -3}, 100);
    auto* bomb = Shot<B52Bomb>({0, 0, 0});
    bomb->layerTarget = enemy_;
    bomb->damage = 60;
    bomb->range = 1.5f;
    bomb->Fire(Vec3{0, -3, 0});
    // Waits for the damage and not for the object to go, because this bomb stays active after its
    // blast. The two seconds are counted from here.
    ASSERT_TRUE(RunUntil([&] { return Hp(w) < 100; }));
    EXPECT_FLOAT_EQ(Hp(w), 40);
    EXPECT_LT(bomb->transform().position().z, -900);
    // 1.8 s is just short of the two seconds, and the 0.4 s that follow make 2.2, just past them.
    Run(1.8);
    EXPECT_TRUE(bomb->gameObject().activeSelf());
    Run(0.4);
    EXPECT_FALSE(bomb->gameObject().activeSelf());
}

}  // namespace
}  // namespace battle_test
