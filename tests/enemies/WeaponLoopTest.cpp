// The attack loop of enemy weapons on a bare field: what lies in front, what the finder finds through the
// physics world, the frozen and off-screen weapon, and the laser's bursts.
#include "battle/BattleFixture.h"

#include "battle/Enemy.h"
#include "enemies/EnemyAttack.h"
#include "foundation/Pooling.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Each test starts from a running battle with one frame already behind it and puts down its own
// enemy and target. No enemy here is given a path, so the distance between the two stays as the
// test sets it.
class WeaponLoopTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        PoolingManager* pool = Pool();
        pool->sources.push_back({"fx/guns/BulletHit"});
        Battle();
        Frames(1);
    }
    /// An armed enemy of the kind standing still at `at`, its hull facing +x, initialised, out of reach of
    /// harm so that only its weapon is tested.
    GameObject* Armed(const std::string& kind, Vec2 at) {
        GameObject* e = PoolingManager::GetObjectPooled(engine::TemplateRef{"enemies/" + kind});
        EXPECT_NE(e, nullptr);
        // The place is set before Init(), so whatever Init() starts already finds the enemy at
        // `at`.
        e->transform.SetPosition(Vec3{at, 0});
        e->Get<ObjectInit>()->Init();
        e->Get<Base_Healthy>()->Immortal = true;
        return e;
    }
    static Enemy_Attack* Weapon(GameObject* e) { return e->GetInChildren<Enemy_Attack>(); }
    static EnemyData& Stats(GameObject* e) {
        // The cast strips const so that a test can set a stat in place. The write lands in the
        // very object enemyData() points at, not in a copy.
        return *const_cast<EnemyData*>(e->Get<Enemy_Data>()->enemyData());
    }
    /// A still gun-layer target of plenty of health, with a collider unless told otherwise.
    GameObject* Target(Vec2 at, const char* layer = "Gun", bool collider = true) {
        GameObject* o = Build("Target", [&](GameObject& g) {
            g.transform.SetLocalPosition(Vec3{at, 0});
            g.layer = engine::Layers::Physics(layer);
            g.Add<Object_Data>()->data.maxHp = 1e6f;
            g.Add<Base_Healthy>();
            g.Add<Base_Affect>();
            if (collider) g.Add<engine::CircleCollider>()->radius = 0.3f;
        });
        // Runs last, once maxHp and the components are in place, because Lost() counts down from a
        // health that starts at the full 1e6.
        PoolingObject::InitObject(*o);
        return o;
    }
    // The 1e6 must match the maxHp set in Target(). A float just under 2^20 moves in steps of
    // 1/16, so losses come out rounded to 0.0625.
    static float Lost(GameObject* t) { return 1e6f - t->Get<IHealthy>()->GetCurrentHp(); }
};

TEST_F(WeaponLoopTest, InFrontMeansWithinTheViewAngleOfTheWayAhead) {
    GameObject* e = Armed("tk_t3", {0, 0});
    Frames(1);
    Enemy_Attack* w = Weapon(e);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->viewAngle, 90.f);
    Vec2 from = w->transform().position2();
    auto at = [&](float degrees) {
        float r = degrees * engine::kDeg2Rad;
        // Two units out at the given angle: 0 gives (2, 0) ahead of the weapon, while 90.5 gives x
        // of about -0.017, barely behind it. The limit of 90 therefore counts to each side, not as
        // the whole width of the view.
        return from + Vec2{std::cos(r), std::sin(r)} * 2.f;
    };
    EXPECT_TRUE(w->PosInFront(at(0)));
    EXPECT_TRUE(w->PosInFront(at(89)));
    EXPECT_TRUE(w->PosInFront(at(-89)));
    EXPECT_FALSE(w->PosInFront(at(90.5f))) << "exactly beside the enemy is not in front";
    EXPECT_FALSE(w->PosInFront(at(180)));
}

TEST_F(WeaponLoopTest, TheFinderSeesOnlyColliderOfTheOpposingLayersInFrontAndOnTheField) {
    struct Case {
        const char* what;
        Vec2 enemy, target;
        const char* layer;
        bool collider, hit;
    };
    // Each refused case has one reason to fail. In the last the gun is only 1.0 ahead, nearer than
    // the 1.5 that hits in the first, so the enemy's place alone holds the fire.
    const Case cases[] = {
        {"a gun ahead, in range", {0, 0}, {1.5f, 0}, "Gun", true, true},
        {"a hero ahead, in range", {0, 0}, {1.5f, 0.3f}, "Hero", true, true},
        {"another enemy ahead", {0, 0}, {1.5f, 0}, "Enemy", true, false},
        {"a gun behind", {0, 0}, {-1.5f, 0}, "Gun", true, false},
        {"a gun out of range", {0, 0}, {3.5f, 0}, "Gun", true, false},
        {"a gun with no collider in the physics world", {0, 0}, {1.5f, 0}, "Gun", false, false},
        {"a gun ahead of an enemy off the visible field", {10.3f, 0}, {11.3f, 0}, "Gun", true, false},
    };
    for (const Case& c : cases) {
        GameObject* e = Armed("tk_t0", c.enemy);
        GameObject* t = Target(c.target, c.layer, c.collider);
        Run(3);
        EXPECT_EQ(Lost(t) > 0, c.hit) << c.what;
        // Both are put away before the next case, or this case's gun could be found and shot at in
        // the next one.
        e->Get<ObjectInit>()->DestroyObject();
        t->SetActive(false);
        Frames(1);
    }
}

TEST_F(WeaponLoopTest, AFrozenWeaponHoldsItsFireAndTakesItUpAgain) {
    GameObject* e = Armed("tk_t0", {0, 0});
    GameObject* t = Target({1.5f, 0});
    Run(1);
    float before = Lost(t);
    ASSERT_GT(before, 0);
    e->Get<IFreeze>()->Freeze(2);
    Run(0.2);
    // Taken 0.2 s into the freeze, so a shot already under way can still land. The next 1.6 s end
    // at 1.8 s, inside the 2 s freeze; the 1.5 s after that reach 3.3 s, well past the thaw.
    float frozen = Lost(t);
    Run(1.6);
    EXPECT_EQ(Lost(t), frozen) << "no shot while frozen";
    Run(1.5);
    EXPECT_GT(Lost(t), frozen) << "fires again once thawed";
    EXPECT_EQ(Weapon(e)->target(), t) << "at the target it kept";
}

TEST_F(WeaponLoopTest, ALaserFiresElevenShotsAndWaitsForItsReload) {
    GameObject* e = Armed("tk_t8", {0, 0});
    auto* laser = dynamic_cast<Enemy_Attack_LaserGun*>(Weapon(e));
    ASSERT_NE(laser, nullptr);
    laser->countFireMaxInTurn = 10;
    laser->timeReload = 2;
    Stats(e).timeAttack = 0.5f;
    GameObject* t = Target({1.5f, 0});
    std::vector<double> hits;
    t->Get<Base_Healthy>()->onTakeDamage += [&] { hits.push_back(engine::Time::time); };
    Run(12);
    ASSERT_GE(hits.size(), 12u);
    for (size_t i = 1; i < 11; ++i) EXPECT_NEAR(hits[i] - hits[i - 1], 0.5, 0.05) << "shot " << i + 1;
    // The 10th shot schedules the reload 2 s later; until it runs, the attempts between are refused.
    EXPECT_NEAR(hits[11] - hits[9], 2.0, 0.05);
    // The 11th shot follows the 10th by 0.5 s and the 12th follows the 10th by 2 s, which leaves a
    // gap of about 1.5 s here.
    EXPECT_GT(hits[11] - hits[10], 1.0) << "a pause after the 11th shot";
}

}  // namespace
}  // namespace battle_test
