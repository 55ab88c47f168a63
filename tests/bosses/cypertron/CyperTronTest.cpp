// The CyberTron on the repository's content: hidden through the first three waves, its appearance and its
// place in the enemy count, its cycle of tries and pauses, its leave test, its skills and its death.
#include "enemies/SpecialsFixture.h"

#include <cmath>

#include "bosses/cypertron/CyperTron.h"
#include "bosses/cypertron/Skills.h"
#include "engine/anim/Particles.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "foundation/ClipAnimation.h"
#include "units/GunStates.h"
#include "units/RocketBezier.h"

using namespace redoubt;

namespace battle_test {
namespace {

constexpr double kApear = 2.8;  // the appearance clip

class CyperTronTest : public SpecialsTest {
protected:
    /// The boss on a map named as one it has a spot on, as a wave table's map carries it: it initialises
    /// itself in its first frame.
    GameObject* Boss() {
        GameObject* map = Build("Map05", [](GameObject&) {});
        GameObject* boss = engine::Content::Get().Instantiate(scene(), "bosses/cypertron/cypertron", map);
        EXPECT_NE(boss, nullptr);
        Frames(1);
        return boss;
    }
    /// Starts the fourth wave and runs until the boss has just appeared.
    void Appear(GameObject* boss) {
        GamePlay_Data::SetWaveCurrent(4);
        Run(10 + kApear + 0.1);
        ASSERT_TRUE(Brain(boss)->apear);
    }
    /// The battle and the boss through its appearance, its brain stopped, so that a test drives one skill
    /// by hand.
    GameObject* Appeared() {
        Begin();
        GameObject* boss = Boss();
        Appear(boss);
        Brain(boss)->Clean();
        return boss;
    }
    static CyperTron_Action* Brain(GameObject* boss) { return boss->Get<CyperTron_Action>(); }
    static bool AnyRunning(GameObject* boss) {
        for (auto* s : Brain(boss)->skills())
            if (s->running()) return true;
        return false;
    }
    /// A stand-in gun that a wave can switch off.
    GameObject* Gun(Vec2 at, float hp = 5000) {
        return Unit("Gun", at, hp, [](GameObject& g) {
            g.layer = engine::Layers::Physics("Gun");
            g.Add<Gun_Deactivate>();
        });
    }
    static Vec2 Ahead(GameObject* boss, float d) {
        Vec2 r = boss->transform.right();
        return boss->transform.position2() + Vec2{r.y, -r.x} * d;
    }
    static int Count() { return GamePlay_Data::CountEnemies(); }
};

TEST_F(CyperTronTest, ItStaysHiddenThroughThreeWavesAndJoinsTheCountWhenItHasAppeared) {
    Begin();
    GameObject* boss = Boss();
    EXPECT_EQ(boss->transform.position2(), Vec2(-4.5f, -5.f)) << "its spot on the map";
    GamePlay_Data::SetWaveCurrent(3);
    Run(40);
    auto* brain = Brain(boss);
    EXPECT_FALSE(brain->IsVisible());
    EXPECT_FALSE(boss->Find("Body")->activeSelf());
    const float full = Hp(boss);
    boss->Get<IDamageable>()->TakeDamage(nullptr, 500);
    EXPECT_EQ(Hp(boss), full) << "hidden, it cannot be hurt";
    EXPECT_EQ(Count(), 0);

    GamePlay_Data::SetWaveCurrent(4);
    Run(10.1);
    EXPECT_TRUE(boss->Find("Body")->activeSelf()) << "its appearance plays";
    EXPECT_FALSE(brain->IsVisible());
    EXPECT_EQ(Count(), 0);
    Run(kApear);
    EXPECT_TRUE(brain->IsVisible());
    EXPECT_EQ(Count(), 1);
    boss->Get<IDamageable>()->TakeDamage(nullptr, 500);
    EXPECT_EQ(Hp(boss), full - 500);
}

TEST_F(CyperTronTest, ASetOfThreeTriesIsFinishedBeforeTheLeaveTestAndThenItOnlyGivesUpItsPlace) {
    Begin();
    GameObject* boss = Boss();
    Appear(boss);  // nothing to aim at: each try costs 1 s, then the pause after the set
    GamePlay_SpawnEnemies::Instance()->canAllEnemies = true;
    ASSERT_EQ(Count(), 1) << "it is the last enemy already";
    Run(3 + Brain(boss)->pauseAfterTries - 0.4);
    EXPECT_EQ(Count(), 1) << "three empty tries and the pause come first";
    EXPECT_FALSE(Brain(boss)->idle());
    Run(0.5);
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Brain(boss)->idle());
    EXPECT_TRUE(Brain(boss)->IsVisible()) << "it stays in view and can still be shot";
    EXPECT_TRUE(boss->activeInHierarchy());
}

TEST_F(CyperTronTest, WithAGunInReachItRunsOneSkillAtATimeAndRestsItsRestAfterEach) {
    Begin();
    GameObject* gun = Gun(Ahead(Boss(), 3));
    GameObject* boss = scene().Find("Map05/CyperTron");
    GamePlay_Data::SetWaveCurrent(4);
    Run(10 + kApear - 0.05);
    // Follow the skills frame by frame: never two at once, and the brain's rest after each.
    std::vector<std::pair<double, double>> runs;
    bool was = false;
    for (int f = 0; f < 60 * 50; ++f) {
        Frames(1);
        int n = 0;
        for (auto* s : Brain(boss)->skills()) n += s->running();
        ASSERT_LE(n, 1);
        if (n && !was) runs.push_back({engine::Time::time, 0});
        if (!n && was) runs.back().second = engine::Time::time;
        was = n > 0;
    }
    ASSERT_GE(runs.size(), 3u);
    EXPECT_LT(runs[0].first, 10 + kApear + 1) << "the first try comes right after the appearance";
    for (size_t i = 0; i + 1 < runs.size() && i < 2; ++i)
        EXPECT_NEAR(runs[i + 1].first - runs[i].second, Brain(boss)->restAfterSkill, 0.05) << "rest after skill " << i;
    EXPECT_TRUE(gun->activeInHierarchy());
}

TEST_F(CyperTronTest, TheWaveSwitchesOffEachGunItTouchesAndAGunTouchedAgainGoesOffAgain) {
    GameObject* boss = Appeared();
    GameObject* ahead = Gun(Ahead(boss, 3.5f));
    GameObject* behind = Gun(Ahead(boss, -6));
    auto* wave = boss->Get<CyperTron_DeactivateAction>();
    const float off = engine::Content::Get().Data<CyperTronData>("bosses/cypertron")->timeDeactivate;
    ASSERT_LT(off, 4.f);
    wave->Action();
    Run(2.5);
    EXPECT_EQ(ahead->Get<Gun_Deactivate>()->count, 1) << "the ring has rolled over it";
    EXPECT_EQ(behind->Get<Gun_Deactivate>()->count, 0);
    Run(2.2);
    EXPECT_FALSE(wave->running());
    EXPECT_FALSE(boss->Find("Body/Torso/Wave")->activeSelf()) << "the wave is out only while its state plays";
    EXPECT_EQ(ahead->Get<Gun_Deactivate>()->count, 0) << "back on after timeDeactivate";
    wave->Action();
    Run(2.5);
    EXPECT_EQ(ahead->Get<Gun_Deactivate>()->count, 1) << "switched off afresh by the second wave";
    Run(4);
    EXPECT_EQ(ahead->Get<Gun_Deactivate>()->count, 0);
}

TEST_F(CyperTronTest, TheCannonTurnsOntoItsTargetFiresThroughItAtTheEventAndTurnsBack) {
    GameObject* boss = Appeared();
    auto* cannon = boss->Get<CyperTron_BulletAction>();
    GameObject* torso = boss->Find(cannon->bodyRotate);
    // The strongest gun, the cannon's pick, stands 30 degrees off the robot's front; a weaker one straight ahead.
    const Vec2 at = boss->transform.position2();
    const Vec2 front = Ahead(boss, 6) - at;
    const float a = 30 * 3.14159265f / 180;
    const Vec2 turned{front.x * std::cos(a) - front.y * std::sin(a), front.x * std::sin(a) + front.y * std::cos(a)};
    GameObject* target = Gun(at + turned, 9000);
    GameObject* ahead = Gun(at + front, 5000);
    const float t0 = Hp(target), a0 = Hp(ahead);

    auto runUntil = [&](const std::function<bool()>& done, double limit) {
        for (double t = 0; t < limit && !done(); t += 1 / 60.0) Frames(1);
        return done();
    };
    cannon->Action();
    Run(0.9);
    EXPECT_NEAR(engine::DeltaAngle(torso->transform.rotation(), boss->transform.rotation()), 0, 0.01f)
        << "it aims only once its fire state has charged a second";
    ASSERT_TRUE(runUntil([&] { return !cannon->isAction; }, 5)) << "the fire event";
    EXPECT_GT(std::fabs(engine::DeltaAngle(torso->transform.rotation(), boss->transform.rotation())), 25.f)
        << "turned onto the target when it fires";
    Run(1);
    EXPECT_NEAR(Hp(target), t0 - cannon->damage(), 0.01f) << "the bolt passes through its target";
    EXPECT_EQ(Hp(ahead), a0) << "and misses what the robot faced before it turned";
    ASSERT_TRUE(runUntil([&] { return !cannon->running(); }, 10));
    EXPECT_LE(std::fabs(engine::DeltaAngle(torso->transform.rotation(), boss->transform.rotation())), 1.f)
        << "turned back to the robot's own front";
}

TEST_F(CyperTronTest, TheArmSweepsStraightAheadWhereverItsTargetStands) {
    GameObject* boss = Appeared();
    const float blow = engine::Content::Get().Data<CyperTronData>("bosses/cypertron")->damageSwingArm;
    // The only gun the skill can find stands to the side; another, in no finder's list, stands ahead of the claw.
    Vec2 right = boss->transform.right();
    GameObject* aside = Gun(boss->transform.position2() - right * 4.f);
    GameObject* claw = boss->Find("Body/Torso/SwingArm/Claw");
    Vec2 down{right.y, -right.x};
    GameObject* ahead = Gun(claw->transform.position2() + down * 5.f);
    auto* arm = boss->Get<CyperTron_SwingArmAction>();
    ASSERT_TRUE(arm->CanAction());
    const float a0 = Hp(aside), h0 = Hp(ahead);
    arm->Action();
    Run(1.05);
    EXPECT_FALSE(arm->running()) << "the brain's rest begins while the arm still swings";
    Run(3);
    EXPECT_NEAR(Hp(ahead), h0 - blow, 0.01);
    EXPECT_EQ(Hp(aside), a0);
}

TEST_F(CyperTronTest, ASalvoFansOutInAStarAroundEachRackAndFallsOnAndAroundTheTarget) {
    engine::Random random(7);
    const std::vector<Vec3> racks{{-1, 1, 0}, {1, 1, 0}};
    std::vector<std::vector<Vec3>> points(2);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) points[size_t(r)].push_back(racks[size_t(r)] + Vec3{0.1f * float(k), 0, 0});
    const Vec2 target{3, -4};
    auto salvo = PlanSalvo(racks, points, target, random);
    ASSERT_EQ(salvo.size(), 8u);
    for (size_t i = 0; i < salvo.size(); ++i) {
        const SalvoRocket& s = salvo[i];
        Vec3 out = s.p1 - s.p0;
        EXPECT_NEAR(glm::length(out), 3, 1e-4);
        const float deg = std::atan2(out.y, out.x) * 180 / 3.14159265f;
        EXPECT_NEAR(std::fmod(deg + 360, 360.f), float(i % 4) * 90, 1e-3) << i;
        EXPECT_EQ(s.p0, points[i / 4][i % 4]);
        EXPECT_TRUE(s.from == racks[0] || s.from == racks[1]);
        EXPECT_GE(s.delay, 0);
        EXPECT_LE(s.delay, 2);
        const float off = glm::length(Vec2{s.aim.x, s.aim.y} - target);
        if (i == 0) EXPECT_EQ(off, 0) << "the first falls on the target";
        else EXPECT_TRUE(off >= 1 - 1e-4 && off <= 2 + 1e-4) << i << ": " << off;
    }
}

TEST_F(CyperTronTest, ASalvoLeavesEveryLaunchPointAtItsEventAndNoneWithoutATargetThen) {
    GameObject* boss = Appeared();
    auto* rockets = boss->Get<CyperTron_RocketAction>();
    size_t points = 0;
    for (const std::string& rack : rockets->posAttacks) points += boss->Find(rack)->children().size();
    ASSERT_GT(points, 0u);
    // The most rockets in flight at once over the next four seconds.
    auto mostFlying = [&] {
        size_t most = 0;
        for (int f = 0; f < 60 * 4; ++f) {
            Frames(1);
            size_t n = 0;
            scene().ForEachObject([&](GameObject& o) { n += o.activeInHierarchy() && o.Get<RocketBezier>() != nullptr; });
            most = std::max(most, n);
        }
        return most;
    };

    // Nothing in reach when the event comes: no rocket leaves.
    rockets->Action();
    Run(1.05);
    EXPECT_FALSE(rockets->running()) << "the skill ends a second in, while its state plays on";
    EXPECT_EQ(mostFlying(), 0u);

    // With a gun in reach, one rocket from each launch point, the first of them onto the gun itself.
    GameObject* gun = Gun(Ahead(boss, 5), 100000);
    const float hp = Hp(gun);
    rockets->Action();
    EXPECT_EQ(mostFlying(), points);
    Run(3);
    EXPECT_LE(Hp(gun), hp - rockets->damage() + 0.01f);
}

TEST_F(CyperTronTest, KilledItGoesDownInAChainOfBlastsAndLeavesTheCountOnceWhenItsDyingClipEnds) {
    Begin();
    GameObject* boss = Boss();
    Appear(boss);
    GamePlay_Data::SetCountEnemies(Count() + 3);  // three others on the field
    ASSERT_EQ(Count(), 4);
    Kill(boss);
    EXPECT_FALSE(AnyRunning(boss));
    auto chain = [&] {
        int n = 0;
        for (const std::string& p : boss->Get<CyperTron_Destroy>()->posExplosives)
            for (GameObject* c : boss->Find(p)->children()) n += c->activeSelf() && c->Get<engine::ParticleSystem>() != nullptr;
        return n;
    };
    Frames(1);
    EXPECT_EQ(chain(), 1) << "the first blast at once";
    Run(0.5);
    EXPECT_EQ(chain(), 2);
    Run(1.0);
    EXPECT_EQ(chain(), 4) << "one every half second";
    Run(1.0);
    EXPECT_EQ(chain(), 0) << "the chain of six is over: its blasts are left in the world";
    EXPECT_EQ(Count(), 4);
    EXPECT_TRUE(boss->activeInHierarchy());
    Run(0.6);  // the dying clip is 3 s
    EXPECT_FALSE(boss->activeInHierarchy());
    EXPECT_EQ(Count(), 3);
    Run(5);
    EXPECT_EQ(Count(), 3);
}

TEST_F(CyperTronTest, KilledAfterItsLeaveTestOrDuringItsAppearanceItLowersTheCountNoFurther) {
    // After the leave test it holds no place in the count, so its death takes none.
    Begin();
    GameObject* boss = Boss();
    GamePlay_SpawnEnemies::Instance()->canAllEnemies = true;
    Appear(boss);
    ASSERT_TRUE(Brain(boss)->idle());
    GamePlay_Data::SetCountEnemies(2);  // two more came in from elsewhere
    Kill(boss);
    Run(3.5);
    EXPECT_FALSE(boss->activeInHierarchy());
    EXPECT_EQ(Count(), 2);

    // Knocked down in the middle of its appearance: it never joins the count, and goes down once.
    GameObject* second = engine::Content::Get().Instantiate(scene(), "bosses/cypertron/cypertron", scene().Find("Map05"));
    Frames(1);
    GamePlay_SpawnEnemies::Instance()->canAllEnemies = false;
    Run(10.5);
    ASSERT_TRUE(second->Find("Body")->activeSelf());
    ASSERT_FALSE(Brain(second)->apear);
    Kill(second);
    Kill(second);
    Run(5);
    EXPECT_FALSE(second->activeInHierarchy());
    EXPECT_FALSE(Brain(second)->apear);
    EXPECT_EQ(Count(), 2);
}

TEST_F(CyperTronTest, APauseHoldsItsEntranceAndItsDeathAndEarlyWavesBringItOnce) {
    Begin();
    GameObject* boss = Boss();
    auto* brain = Brain(boss);
    auto* state = GamePlay_State::Instance();
    // Paused five seconds into the fourth wave: its entrance waits on battle time.
    GamePlay_Data::SetWaveCurrent(4);
    Run(5);
    state->SetIsPauseGame(true);
    Run(30);
    EXPECT_FALSE(brain->apear);
    EXPECT_EQ(Count(), 0);
    state->SetIsPauseGame(false);

    // The fifth and sixth waves called on top of the fourth bring it once.
    GamePlay_Data::SetWaveCurrent(5);
    Run(5 + kApear + 0.2);
    EXPECT_TRUE(brain->apear);
    EXPECT_EQ(Count(), 1);
    GamePlay_Data::SetWaveCurrent(6);
    Run(20);
    EXPECT_EQ(Count(), 1) << "one place in the count, however many waves come";

    // Paused in the middle of its death, the chain and the dying clip stand still; then it goes down once.
    const size_t wrecks = MadeCountOf("bosses/cypertron/wreck");
    Kill(boss);
    Run(1);
    state->SetIsPauseGame(true);
    Run(30);
    EXPECT_TRUE(boss->activeInHierarchy());
    EXPECT_EQ(Count(), 1);
    state->SetIsPauseGame(false);
    Run(2.5);
    EXPECT_FALSE(boss->activeInHierarchy());
    EXPECT_EQ(Count(), 0);
    Kill(boss);
    Run(5);
    EXPECT_EQ(Count(), 0) << "one death";
    EXPECT_EQ(MadeCountOf("bosses/cypertron/wreck") - wrecks, 1u) << "one wreck";
}

class CyperTronCheckTest : public ContentCheckTest {};

TEST_F(CyperTronCheckTest, AMapWithoutAClearSpotOrATemplateLackingItsPartsFailsAtTheTablesBoss) {
    copy_.Write("templates/bosses/cypertron/broken.yaml", R"(base: bosses/cypertron/cypertron
CyperTron_Stand:
  spots:
    - {map: Map05, position: [-1.8, -5]}
CyperTron_Destroy: {posExplosives: [Body/Torso, Body/Nowhere]}
)");
    copy_.Write("data/Normal/DataSpawnMap55.yaml", R"(type: DataSpawnEnemy
waves:
  - groups:
      - {enemyID: tk_t1, count: 2, pathIndex: -1, timeSpawn: 1, timeSpawnGroup: 0}
bossSources: [bosses/cypertron/broken]
)");
    auto errors = Check();
    const std::string table = "data/Normal/DataSpawnMap55.yaml";
    EXPECT_TRUE(Has(errors, table, 5, "lacks the parts its template names: Body/Nowhere")) << All(errors);
    EXPECT_TRUE(Has(errors, table, 5, "on map maps/map05 (stage 5): the spot (-1.8, -5) stands on road Road0")) << All(errors);
    EXPECT_TRUE(Has(errors, table, 5, "no spot for map Map03")) << All(errors);
}

}  // namespace
}  // namespace battle_test
