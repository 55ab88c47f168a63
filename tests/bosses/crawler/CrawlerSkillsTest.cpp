// Baron Crawler's skills and eggs: how each turns and what it releases, where the eggs land, and what
// hatches from them.
#include "CrawlerFixture.h"

#include <cmath>

#include "foundation/ClipAnimation.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Exercises the skills and eggs one at a time, with the boss's own decision-making switched off.
// Up brings the Crawler out of the ground, stops its brain and puts it in a known place and pose;
// a test then starts a skill with Action, or releases its shots at once with Fire, and moves time
// on with Run. Each Up starts a fresh battle with a new Crawler and pool counts back at zero, so
// pointers from before it must not be reused. Eggs are pooled objects tied to the map's lanes,
// while the choice of landing points is checked on plain data.
class CrawlerSkillsTest : public CrawlerTest {
protected:
    /// The Crawler up in its first hole, facing down.
    void Up() {
        BeginCrawler({{0, 2}, {6, 2}});
        Enter();
        Run(kDig + 0.1);
        // Hold the brain (the test drives the skills) and stand it in the first hole.
        brain->Clean();
        // It may have surfaced in either hole, and the tests place their targets around (0, 2), so
        // it is moved there whichever it picked.
        crawler->transform.SetPosition(Vec2{0, 2});
        movement->BodyRotate().SetLocalRotation(0);
    }
    /// An egg of `kind` laid and initialised on point 6 of the first lane of the road, as a shell leaves it.
    CrawlerEggs* Egg(const std::string& kind) {
        // A reference and not a copy: the egg keeps the address of these lanes after this method
        // returns, and the hatchling test compares that address with the path its hatchlings
        // follow.
        const Lanes& lanes = *Map::GetPaths(WayType::normal, MovementType::road)[0];
        GameObject* egg = PoolingManager::GetObjectPooled(engine::TemplateRef{"bosses/crawler/" + kind}, lanes[0][6]);
        auto* e = egg->Get<CrawlerEggs>();
        e->paths = &lanes;
        e->index = 6;
        egg->Get<ObjectInit>()->Init();
        return e;
    }
    template <class S>
    S* Skill() { return crawler->Get<S>(); }
    // Gives the name of the animation state now playing; the turning test compares only its
    // beginning, so that "claw_" matches whatever follows it.
    std::string State() { return crawler->GetInChildren<ClipAnimation>(true)->anim->state(); }
};

TEST_F(CrawlerSkillsTest, TheMultiSpitFiresAtTheFirstSixTargetsOfTheFinderAtMost) {
    Up();
    ASSERT_EQ(crawler->transform.position2(), (Vec2{0, 2}));
    auto* multi = Skill<Crawler_MultiSpitAction>();
    // Nine targets stand in a row from x = -4 to 4, three more than one release may serve.
    for (int i = 0; i < 9; ++i) Target(Vec2{-4 + i * 1.0f, -0.5f});
    Frames(1);
    // Fire makes the shots directly, with no turn or clip before it, so the count can be read
    // without running time.
    multi->Fire();
    EXPECT_EQ(pool->MadeCount("bosses/crawler/spit_small"), 6u);
    EXPECT_EQ(multi->damage(), 25.f);

    Up();
    Target(Vec2{-1, 0});
    Target(Vec2{1, 0});
    Frames(1);
    Skill<Crawler_MultiSpitAction>()->Fire();
    EXPECT_EQ(pool->MadeCount("bosses/crawler/spit_small"), 2u);
    Up();
    Skill<Crawler_MultiSpitAction>()->Fire();
    EXPECT_EQ(pool->MadeCount("bosses/crawler/spit_small"), 0u) << "no target at the release: nothing fired";
}

TEST_F(CrawlerSkillsTest, TheClawsTurnToExactAlignmentTheSpitsToWithinADegree) {
    struct Case {
        const char* skill;
        const char* state;
        float tolerance;
    };
    for (Case c : {Case{"claw", "claw_", 0.2f}, Case{"spit", "spit", 1.0f}}) {
        Up();
        GameObject* gun = Target(Vec2{1.6f, 0.6f});  // to the lower right: about 49 degrees from facing down
        Frames(1);
        // The two branches have unrelated pointer types, so one is cast to the shared base and the
        // other then converts to it.
        Crawler_SkillAction* skill = c.skill == std::string("claw") ? static_cast<Crawler_SkillAction*>(Skill<Crawler_ClawAction>())
                                                                     : Skill<Crawler_SpitAction>();
        ASSERT_TRUE(skill->CanAction()) << c.skill;
        // The target stands still, so the angle worked out before the skill starts remains valid
        // for every comparison below.
        const float aim = skill->AimRotation(Crawler_SkillAction::AimPoint(*gun));
        skill->Action();
        Run(0.5);
        // Half a second at 20 degrees a second covers about 10 of the 49 degrees, leaving some 39.
        EXPECT_GT(skill->AngleTo(aim), 30.f) << c.skill << ": it turns at 20 degrees a second, a visible wind-up";
        // Counts from half a second after the start, in steps of one frame; the five-second cap
        // ends the loop if the attack state never comes.
        double waited = 0;
        while (State().rfind(c.state, 0) != 0 && waited < 5) Run(1 / 60.0), waited += 1 / 60.0;
        ASSERT_LT(waited, 5) << c.skill << " never attacked";
        EXPECT_LE(skill->AngleTo(aim), c.tolerance) << c.skill;
        // The full turn takes about 2.4 seconds, of which half a second had passed before counting
        // began, so roughly 1.9 should remain.
        EXPECT_GT(waited, 1.5) << c.skill;
        Run(3);
        EXPECT_FALSE(skill->running()) << c.skill << " ends by itself";
    }
}

TEST_F(CrawlerSkillsTest, TheSpitHomesOnItsTargetAndTheLavaJetFollowsTheMouth) {
    Up();
    GameObject* gun = Target(Vec2{0, -1.5f});  // straight ahead
    Frames(1);
    auto* spit = Skill<Crawler_SpitAction>();
    spit->Action();
    Run(4);
    EXPECT_EQ(pool->MadeCount("bosses/crawler/spit"), 1u);
    // The target starts with 1000 health and one spit takes 45; a second hit would show as 90.
    EXPECT_NEAR(Hp(gun), 1000 - 45, 0.01f) << "the spit's damage comes from the record";
    EXPECT_FALSE(spit->running());

    auto* lava = Skill<Crawler_SpitLavaAction>();
    Vec3 mouth = lava->Mouth().position();
    Vec3 end = lava->JetEnd();
    EXPECT_NEAR(end.x, mouth.x, 1e-3f);
    EXPECT_NEAR(end.y, mouth.y - 20, 1e-3f) << "facing down, the jet flies down";
    // Sets the angle at once instead of turning over time. The mouth moves with the body, so its
    // position has to be read again before the jet's end is compared.
    lava->BodyRotate().SetRotation(90);
    mouth = lava->Mouth().position();
    end = lava->JetEnd();
    EXPECT_NEAR(end.x, mouth.x + 20, 1e-3f) << "turned a quarter left, it flies right: whatever the target";
    EXPECT_NEAR(end.y, mouth.y, 1e-3f);
}

TEST(CrawlerEggLandings, FourEggsOnOnePathAtSortedPositionsTwoOrThreeOnNeverNearTheBase) {
    // Twenty points a lane, of which the last ten are never used, so indices 0 to 9 remain as
    // landing points.
    Lanes lanes(2);
    for (int i = 0; i < 20; ++i) {
        lanes[0].push_back(Vec3{float(i), 0, 0});
        lanes[1].push_back(Vec3{float(i), 0.5f, 0});
    }
    struct Case {
        int draw;
        std::vector<int> indices;
    };
    // From x = 4.2 the kept points 0..9 sort as 4, 5, 3, 6, 2, 7, 1, 8, 0, 9.
    for (const Case& c : {Case{2, {3, 6, 2, 7}}, Case{3, {6, 2, 7, 1}}}) {
        // The draw is how many of the nearest points are skipped: 2 passes over 4 and 5 and starts
        // at 3, while 3 starts at 6. The upper bound of 4 is exclusive, so these two cases cover
        // every draw.
        auto got = Crawler_ThrowEggs::Nearest(&lanes, 1, Vec2{4.2f, 0}, 4, [&](int lo, int hi) {
            EXPECT_EQ(lo, 2);
            EXPECT_EQ(hi, 4);
            return c.draw;
        });
        ASSERT_EQ(got.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(got[i].first, &lanes) << "all lanes of the path";
            EXPECT_EQ(got[i].second, c.indices[i]) << "draw " << c.draw << ", egg " << i;
        }
    }
    // Far down the road the eggs still keep off its last ten points.
    auto far = Crawler_ThrowEggs::Nearest(&lanes, 0, Vec2{30, 0}, 4, [](int, int) { return 2; });
    // From x = 30 the kept points sort as 9, 8, 7 and so on down; skipping two gives 7, 6, 5 and
    // 4.
    for (auto& [l, index] : far) EXPECT_LE(index, 9);
    // Eight points are fewer than the ten held back, so nothing is left to land on and the result
    // is empty.
    Lanes shortRoad(1, Lane(8, Vec3{0, 0, 0}));
    EXPECT_TRUE(Crawler_ThrowEggs::Nearest(&shortRoad, 0, Vec2{0, 0}, 4, [](int, int) { return 2; }).empty());
}

TEST_F(CrawlerSkillsTest, ABigEggIncubatesSixSecondsAndPutsItsTwoHatchlingsOnLanesZeroAndOne) {
    Up();
    const Lanes& lanes = *Map::GetPaths(WayType::normal, MovementType::road)[0];
    CrawlerEggs* e = Egg("egg_big");
    const int before = GamePlay_Data::CountEnemies();
    EXPECT_EQ(before, 2) << "the Crawler, and the egg while it incubates";
    EXPECT_TRUE(e->IsVisible());
    // 5.8 and then 0.4 seconds bracket the six-second incubation.
    Run(5.8);
    EXPECT_TRUE(Active(EnemyID::tk_s1).empty());
    Run(0.4);
    std::vector<GameObject*> young = Active(EnemyID::tk_s1);
    ASSERT_EQ(young.size(), 2u);
    std::set<int> lanesTaken;
    for (GameObject* y : young) {
        auto* m = y->Get<Enemy_Motor>();
        EXPECT_EQ(m->GetPath(), &lanes);
        // The egg lies on point 6, so they start from 8; they may already have walked further in
        // the fraction of a second since hatching.
        EXPECT_GE(m->GetCurrentIndex(), 8) << "on from two points past the egg";
        // The lane is recognised by address, since a hatchling's points are one of the lanes of
        // this same path. The set then holds 0 and 1 only if the two took different lanes.
        for (int l = 0; l < int(lanes.size()); ++l)
            if (m->GetPoints() == &lanes[size_t(l)]) lanesTaken.insert(l);
    }
    EXPECT_EQ(lanesTaken, (std::set<int>{0, 1}));
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 3) << "the egg's place passed to its two hatchlings";
    EXPECT_FALSE(e->IsVisible());
}

TEST_F(CrawlerSkillsTest, AHatchlingCaughtInABlastAsItHatchesIsNeverLeftDeadOnTheRoad) {
    // A hatchling made in the middle of a frame and knocked down before its first frame: its knock-down is
    // answered all the same, so it falls, is counted off and goes, and never holds the battle's count.
    Up();
    // Hatching is called directly, without the incubation, so no frame passes between the making
    // of the hatchlings and the blow that fells them.
    Egg("egg_big")->Hatches();
    std::vector<GameObject*> young = Active(EnemyID::tk_s1);
    ASSERT_EQ(young.size(), 2u);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 3);
    for (GameObject* y : young) y->Get<Base_Healthy>()->TakeDamage(nullptr, 100000);
    Run(3);
    EXPECT_TRUE(Active(EnemyID::tk_s1).empty()) << "each falls and goes";
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1) << "only the Crawler is left";
}

TEST_F(CrawlerSkillsTest, AnEggShotBeforeItsTimeHatchesNothing) {
    Up();
    const Lanes& lanes = *Map::GetPaths(WayType::normal, MovementType::road)[0];
    GameObject* egg = PoolingManager::GetObjectPooled(engine::TemplateRef{"bosses/crawler/egg_small"}, lanes[0][6]);
    egg->Get<CrawlerEggs>()->paths = &lanes;
    egg->Get<ObjectInit>()->Init();
    // The Crawler and the unhatched egg hold one place each; shooting the egg must give back its
    // own and add none for hatchlings.
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 2);
    Run(1);
    egg->Get<Base_Healthy>()->TakeDamage(nullptr, 10000);
    Run(4);
    EXPECT_TRUE(Active(EnemyID::tk_s1).empty());
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1) << "only the Crawler is left";
    EXPECT_FALSE(egg->activeSelf()) << "back in its pool";
}

}  // namespace
}  // namespace battle_test
