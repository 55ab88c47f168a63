// Baron Crawler's life in a battle: when it comes, how it digs, when it goes, and what its death leaves.
#include "CrawlerFixture.h"

#include "engine/core/Random.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Drives the Crawler through simulated battle time and reads the outcome from the shared wave
// number, enemy count, money and pool counters. A typical test calls BeginCrawler, then Enter,
// which sets wave 4 and runs 10.1 seconds, then runs kDig (4.2 seconds) so that the Crawler stands
// in a hole. The waits are sums of the entrance, dig and try lengths plus small margins, so
// changing one of those lengths moves the checks that follow it. The hole picker is tested alone,
// without a scene.
TEST(CrawlerHoles, TheNextHoleIsAnyOtherThanTheOneItIsIn) {
    engine::Random random(7);
    // The random service is a global pointer and is aimed here at a local object, so it must be
    // put back before the test returns, or later users would follow a dangling pointer.
    auto* saved = engine::Services::random;
    engine::Services::random = &random;
    const std::vector<Vec3> two{{-4, 2, 0}, {4, 2, 0}};
    Vec3 at{0, 0, 0};
    // The two holes differ in x, so x alone tells them apart; the current position stays at the
    // origin throughout these twenty picks.
    std::set<float> firstPicks;
    for (int i = 0; i < 20; ++i) firstPicks.insert(Crawler_Action::PickHole(two, at).x);
    EXPECT_EQ(firstPicks.size(), 2u) << "from the origin no hole is ruled out";
    for (int i = 0; i < 10; ++i) {
        Vec3 next = Crawler_Action::PickHole(two, at);
        // The first pick starts from the origin, which is neither hole, so alternation can only be
        // asked from the second pick on.
        if (i > 0) {
            EXPECT_NE(next, at) << "with two holes it alternates";
        }
        at = next;
    }
    const std::vector<Vec3> withOrigin{{0, 0, 0}, {5, 1, 0}};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Crawler_Action::PickHole(withOrigin, Vec3{0, 0, 0}), (Vec3{5, 1, 0})) << "a hole at the origin is left out";
    EXPECT_EQ(Crawler_Action::PickHole({{3, 3, 0}}, Vec3{3, 3, 0}), (Vec3{3, 3, 0})) << "a lone hole: it stays";
    engine::Services::random = saved;
}

TEST_F(CrawlerTest, NothingHappensUntilTenSecondsIntoTheFourthWave) {
    BeginCrawler();
    GamePlay_Data::SetWaveCurrent(3);
    Run(60);
    EXPECT_FALSE(brain->entered);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0) << "three waves bring no Crawler and change no count";
    EXPECT_EQ(crawler->transform.position2(), (Vec2{kCrawlerExit.x, kCrawlerExit.y}))
        << "it waits off the field, out of every gun's reach and out of sight";

    GamePlay_Data::SetWaveCurrent(4);
    // 9.8 and then 0.3 seconds bracket the ten-second mark: at 9.8 it still waits, at 10.1 its dig
    // is 0.1 seconds old.
    Run(9.8);
    EXPECT_FALSE(brain->entered);
    Run(0.3);
    EXPECT_TRUE(brain->entered);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1) << "it counts as one enemy from its warning";
    EXPECT_TRUE(movement->isMoving());
    EXPECT_FALSE(IsVisibleUnit(*crawler)) << "nothing can target or hurt it while it digs";

    Run(kDig);
    Vec2 at = crawler->transform.position2();
    EXPECT_TRUE(at == (Vec2{-4, 2}) || at == (Vec2{4, 2})) << "it comes up in a hole";
    EXPECT_TRUE(IsVisibleUnit(*crawler));
    EXPECT_EQ(EggsMade(), 0u) << "the first dig throws no eggs";
}

TEST_F(CrawlerTest, FromEachHoleThreeTriesThenADigThatLeavesEggsOnTheRoad) {
    BeginCrawler();
    Enter();
    Run(kDig + 0.1);
    Vec2 first = crawler->transform.position2();
    // No gun or hero in reach: each try costs a second.
    Run(3 + 1.2 + 0.1);
    // The Crawler had been up about 0.2 seconds before the last run, so it is now at 4.5: three
    // seconds of tries and 1.2 of digging in end at 4.2, when the eggs are thrown.
    EXPECT_EQ(EggsMade(), 4u) << "the second dig throws four eggs as it goes under";
    Run(2 + 1.0);
    EXPECT_NE(crawler->transform.position2(), first) << "and it comes up in the other hole";
    EXPECT_EQ(crawler->Get<Crawler_Movement>()->BodyRotate().localRotation(), 0.f) << "facing down";

    // The eggs land on the road, each holding a place in the count until it hatches.
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 5);
    std::vector<GameObject*> eggs;
    // Only active objects are taken, so that a pooled egg that is switched off cannot enter the
    // list.
    scene().ForEachObject([&](GameObject& o) {
        if (o.activeInHierarchy() && o.Get<CrawlerEggs>()) eggs.push_back(&o);
    });
    ASSERT_EQ(eggs.size(), 4u);
    // -4 is the height of the fixture's road, which runs level from (-9, -4) to (9, -4).
    for (GameObject* e : eggs) EXPECT_NEAR(e->transform.position().y, -4, 0.01f);
}

TEST_F(CrawlerTest, WithTheWavesSentAndTheFieldClearItDigsStraightOutWithoutEggs) {
    BeginCrawler();
    // Set before the entrance, the flag already holds when the only dig picks its destination; the
    // next test sets it after the Crawler has surfaced, and gets a full set of tries first.
    Waves()->canAllEnemies = true;
    Enter();
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1);
    Run(kDig + 0.1);
    EXPECT_TRUE(brain->ended);
    EXPECT_FALSE(crawler->activeSelf()) << "it has left the field";
    EXPECT_EQ(brain->pointCurrent, kCrawlerExit);
    EXPECT_EQ(EggsMade(), 0u) << "its only dig was its first";
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
}

TEST_F(CrawlerTest, ALastEnemyFinishesItsSetOfTriesBeforeItLeaves) {
    BeginCrawler();
    Enter();
    Run(kDig + 0.1);
    Waves()->canAllEnemies = true;  // the last wave has gone out while it was digging
    Vec2 hole = crawler->transform.position2();
    // This brings it to about 2.7 seconds since surfacing, still inside the third try. The later
    // 0.6 carries it past three seconds, and kDig covers the whole way out.
    Run(2.5);
    EXPECT_FALSE(brain->ended);
    EXPECT_EQ(crawler->transform.position2(), hole) << "three tries of a second each first";
    Run(0.6 + kDig);
    EXPECT_TRUE(brain->ended);
    EXPECT_EQ(EggsMade(), 4u) << "the way out is a dig like any other after the first";
    // One Crawler plus four eggs made five; its leaving takes off only its own place.
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 4) << "the Crawler has left; its eggs still hold the battle";
}

TEST_F(CrawlerTest, KilledItPaysOnceGivesBackItsCountAndStops) {
    GameSetup::stageSelect = 30;
    BeginCrawler();
    Enter();
    Run(kDig + 0.1);
    GamePlay_Data::SetMoney(100);
    auto* health = crawler->Get<Base_Healthy>();
    health->KnockedDown();
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    // The reward on stage 30 is 1500, on top of the 100 set just before.
    EXPECT_EQ(GamePlay_Data::Money(), 1600);
    health->KnockedDown();
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0) << "a second death changes nothing";
    EXPECT_EQ(GamePlay_Data::Money(), 1600);
    // Alive, it would have thrown its first eggs a little over four seconds after surfacing, so
    // twenty seconds without any show that the cycle has ended.
    Run(20);
    EXPECT_EQ(EggsMade(), 0u) << "the brain stopped: no more digs";
    EXPECT_FALSE(crawler->activeSelf());
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
}

TEST_F(CrawlerTest, KilledInTheMiddleOfADigItThrowsNoEggsAndCountsOnce) {
    BeginCrawler();
    Enter();
    // About 3.6 seconds after surfacing, the three tries are over and half of the 1.2 seconds of
    // digging in has passed. Eggs leave only at the end of that phase, so none is out yet.
    Run(kDig + 3 + 0.5);  // the second dig has begun: it is going under
    ASSERT_TRUE(movement->isMoving());
    crawler->Get<Base_Healthy>()->KnockedDown();
    Run(10);
    EXPECT_EQ(EggsMade(), 0u);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    EXPECT_FALSE(crawler->activeSelf());
}

TEST_F(CrawlerTest, KilledAsItComesUpOrInTheMiddleOfASkillItFallsOnceAndNothingOfItRunsOn) {
    GameSetup::stageSelect = 30;
    BeginCrawler();
    // The very high health keeps both targets standing through the spits, so the second Crawler
    // still finds something to attack.
    for (float x : {-4.f, 4.f}) Target({x, -1}, 100000);  // in reach of its spits from either hole
    Enter();
    // 1.2 seconds in and 2 under the ground are over, and the one-second climb is a little past
    // its middle.
    Run(1.2 + 2 + 0.5);
    ASSERT_TRUE(movement->isMoving()) << "coming up from its entrance";
    GamePlay_Data::SetMoney(0);
    Kill(crawler);
    Kill(crawler);
    EXPECT_EQ(GamePlay_Data::Money(), 1500) << "paid once";
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    Run(30);
    EXPECT_FALSE(crawler->activeSelf());
    EXPECT_EQ(EggsMade(), 0u);

    // Another, killed while a skill plays: the skill ends with it and releases nothing more.
    GameObject* second = engine::Content::Get().Instantiate(scene(), "bosses/crawler/crawler");
    Frames(2);
    // The wave number still stands at 4, so the second Crawler needs no call to Enter: it waits
    // its ten seconds, digs for 4.2 and is then just inside its first skill.
    Run(10.1 + kDig + 0.3);
    std::vector<Crawler_SkillAction*> skills = second->GetAll<Crawler_SkillAction>();
    auto running = [&] { return std::any_of(skills.begin(), skills.end(), [](auto* s) { return s->running(); }); };
    ASSERT_TRUE(running());
    // Shots may already be out when it is killed, so the total made so far is the baseline; an
    // unchanged total later means that nothing more was released.
    const size_t shots = MadeCountOf("bosses/crawler/spit") + MadeCountOf("bosses/crawler/spit_small") +
                         MadeCountOf("bosses/crawler/lava");
    Kill(second);
    EXPECT_FALSE(running());
    Run(30);
    EXPECT_EQ(MadeCountOf("bosses/crawler/spit") + MadeCountOf("bosses/crawler/spit_small") +
                  MadeCountOf("bosses/crawler/lava"),
              shots);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
}

TEST_F(CrawlerTest, APausedBattleHoldsTheEntranceAndTheDig) {
    BeginCrawler();
    GamePlay_Data::SetWaveCurrent(4);
    Run(5);
    auto* state = GamePlay_State::Instance();
    state->SetIsPauseGame(true);
    Run(30);
    EXPECT_FALSE(brain->entered) << "the ten seconds are battle time";
    state->SetIsPauseGame(false);
    // Five seconds before the pause and 5.1 after it make 10.1 of battle time; the thirty paused
    // seconds add nothing.
    Run(5.1);
    ASSERT_TRUE(brain->entered);
    state->SetIsPauseGame(true);
    Run(30);
    EXPECT_TRUE(movement->isMoving()) << "paused under the ground, it stays there";
    state->SetIsPauseGame(false);
    Run(kDig);
    EXPECT_FALSE(movement->moving());
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1);
}

TEST_F(CrawlerTest, HitsCountOnlyWhileItStandsInAHole) {
    BeginCrawler();
    auto* health = crawler->Get<Base_Healthy>();
    // Read after BeginCrawler has run two frames, by which time the health has been set up.
    const float full = health->currentHp();
    EXPECT_GT(full, 0.f) << "initialised once, at the start of the battle";
    health->TakeDamage(nullptr, 100);
    EXPECT_EQ(health->currentHp(), full) << "off the field, waiting";
    Enter();
    // With the 0.1 seconds left over from Enter this is 1.1 into the dig, just short of the 1.2 it
    // takes to go under.
    Run(1.0);
    health->TakeDamage(nullptr, 100);
    EXPECT_EQ(health->currentHp(), full) << "digging";
    Run(kDig);
    health->TakeDamage(nullptr, 100);
    EXPECT_EQ(health->currentHp(), full - 100);
}

TEST_F(CrawlerTest, PartsBreakOffAsItWeakens) {
    BeginCrawler();
    auto* look = crawler->Get<Crawler_Look>();
    ASSERT_NE(look, nullptr);
    // The result is the number of parts broken by this call, not the total so far, which is why
    // repeating 0.6 below gives 0 after 2.
    EXPECT_EQ(look->BreakParts(0.9f), 0);
    EXPECT_EQ(look->BreakParts(0.6f), 2) << "the first plate and a leg";
    EXPECT_EQ(look->BreakParts(0.6f), 0) << "a part breaks once";
    EXPECT_FALSE(crawler->Find("Body/Pose/Plate1")->activeSelf());
    EXPECT_TRUE(crawler->Find("Body/Pose/Plate2")->activeSelf());
    EXPECT_GE(pool->MadeCount("bosses/crawler/debris_plate"), 1u);
}

}  // namespace
}  // namespace battle_test
