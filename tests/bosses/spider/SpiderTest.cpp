// The spider bosses on their own templates: the hull's blasts, the pods, the first spider's script from the
// end of her road, her floor, shield, head, stagger and flight, the second spider's entrance shot, halts,
// death and road end, and its quake, roll and tracking laser.
#include "SpiderFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "../../playthroughs/Play.h"
#include "battle/BattleCamera.h"
#include "battle/Map.h"
#include "battle/PathMovement.h"
#include "battle/Pool.h"
#include "battle/SafeArea.h"
#include "battle/Waves.h"
#include "engine/anim/Animator.h"
#include "engine/core/Version.h"
#include "engine/render/Sprite.h"
#include "units/Projectiles.h"
#include "units/RocketBezier.h"

using namespace redoubt;

namespace battle_test {
namespace {

SpiderGunAction* Pod(GameObject* spider, int i) {
    return spider->Find("Body/Gun" + std::to_string(i) + "/Pod")->Get<SpiderGunAction>();
}

float Max(GameObject* o) { return o->Get<Base_Healthy>()->maxHp(); }

TEST_F(SpiderTest, EachSpiderStageLaysItsLairOverWhicheverMapItDraws) {
    for (auto [stage, seed] : {std::pair{20, 3}, {45, 5}, {20, 11}}) {
        SCOPED_TRACE(stage);
        Begin();
        redoubt::GameSetup::stageSelect = stage;
        for (int i = 0; i < seed; ++i) redoubt::GamePlay_LoadMap::MapStage(stage);  // another draw each time
        GameObject* loader = Build("Loader", [](GameObject& g) { g.Add<redoubt::GamePlay_LoadMap>(); });
        Frames(1);
        GameObject* map = loader->Get<redoubt::GamePlay_LoadMap>()->map();
        ASSERT_NE(map, nullptr);
        // The spider's road is the map's only road of the special way, from the part named for the map.
        GameObject* part = map->Find(std::string(stage == 20 ? "SpiderQueenLair" : "SpiderKingLair") + "/Maps/" + map->name);
        ASSERT_NE(part, nullptr) << map->name;
        const auto& roads = redoubt::Map::GetPaths(redoubt::WayType::special, redoubt::MovementType::road);
        ASSERT_EQ(roads.size(), 1u) << map->name;
        const Vec3 start = (*roads[0])[0].front();
        const Vec2 from = part->Find("Road")->Get<redoubt::Path>()->points.front();
        EXPECT_FLOAT_EQ(start.x, from.x);
        EXPECT_FLOAT_EQ(start.y, from.y);
        EXPECT_EQ(redoubt::Map::GetPaths(redoubt::WayType::normal, redoubt::MovementType::road).size(),
                  map->Find("Road1") ? 2u : 1u)
            << "the lair adds no road the other kinds take";
        // Its rocket points are the part's, and the other maps' parts are switched off.
        GameObject* flags = redoubt::Inviroment::GetObject("FlagSpiderRocket");
        ASSERT_NE(flags, nullptr);
        EXPECT_EQ(flags->parent(), part);
        for (GameObject* other : part->parent()->children()) EXPECT_EQ(other->activeSelf(), other == part) << other->name;
        GameObject* mask = redoubt::Inviroment::GetObject("Mask");
        ASSERT_EQ(mask != nullptr, stage == 20);
        if (!mask) continue;
        // The queen's entrance darkens the field with the veil and lifts it again.
        auto* veil = mask->Get<engine::Sprite>();
        EXPECT_FALSE(veil->enabled()) << "a clear veil is not drawn";
        ASSERT_TRUE(mask->Get<engine::Animator>()->Play("Fade", true));
        Run(0.6);
        EXPECT_TRUE(veil->enabled());
        EXPECT_NEAR(veil->color.a, 0.7f, 0.01f);
        Run(4.5);
        EXPECT_EQ(veil->color.a, 0.f);
        EXPECT_FALSE(veil->enabled());
    }
}

TEST_F(SpiderTest, TheHullBlastsOncePerChangeAndCatchesUpItsMarks) {
    BeginLair();
    GameObject* s = Spider("spider_t2", 8);  // on the field: off it, nothing is hurt
    auto* hit = s->Get<Spider_Hit>();
    auto* health = s->Get<IDamageable>();
    const float max = Max(s);
    EXPECT_FLOAT_EQ(hit->hpMark, 0.9f * max);
    health->TakeDamage(nullptr, 0.45f * max);  // to 55 %: one blast, marks now at 80 %
    EXPECT_NEAR(hit->hpMark, 0.8f * max, 1);
    for (float mark : {0.7f, 0.6f, 0.5f}) {    // each small hit catches up one mark
        health->TakeDamage(nullptr, 1);
        EXPECT_NEAR(hit->hpMark, mark * max, 1);
    }
    health->TakeDamage(nullptr, 1);            // 55 % is above the 50 % mark: no blast
    EXPECT_NEAR(hit->hpMark, 0.5f * max, 1);
    s->Get<Base_Healthy>()->Heal(0.3f * max);  // healed above a passed mark, it waits for the current one
    health->TakeDamage(nullptr, 1);
    EXPECT_NEAR(hit->hpMark, 0.5f * max, 1);
}

TEST_F(SpiderTest, AGunPodIsATargetFromItsFirstRiseAndLeavesItsWreck) {
    BeginLair();
    GameObject* s = Spider("spider_t1", 2);
    SpiderGunAction* pod = Pod(s, 0);
    GameObject& o = pod->gameObject();
    const float full = o.Get<IHealthy>()->GetCurrentHp();
    EXPECT_FALSE(IsVisibleUnit(o)) << "never raised";
    o.Get<IDamageable>()->TakeDamage(nullptr, 100);
    EXPECT_FLOAT_EQ(o.Get<IHealthy>()->GetCurrentHp(), full);

    pod->Show();
    Run(0.6);  // "Apear" ends in OnShow
    EXPECT_TRUE(pod->show);
    EXPECT_TRUE(IsVisibleUnit(o));
    pod->Hide();
    EXPECT_FALSE(pod->show);
    EXPECT_TRUE(IsVisibleUnit(o)) << "lowered, it stays a target";

    Kill(&o);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_TRUE(s->Find("Body/Gun0/Wreck")->activeInHierarchy());
    EXPECT_FALSE(pod->alive());
    EXPECT_TRUE(s->Get<Base_Healthy>()->IsLife()) << "a pod's death is not the spider's";
}

TEST_F(SpiderTest, ARocketSalvoIsTwentyRocketsOnTheMarkedPoint) {
    BeginLair({{-4, 2}});
    GameObject* s = Spider("spider_t1", 2);
    auto* rack = s->Find("Body/Rocket0/Pod")->Get<SpiderRocketAction>();
    ASSERT_EQ(rack->posTargets.size(), 1u);
    EXPECT_FALSE(rack->IsVisible());
    rack->Fire();
    EXPECT_TRUE(rack->IsVisible());
    Run(3.4);
    EXPECT_EQ(ActiveWith<RocketBezier>(), 0);
    Run(0.2);
    EXPECT_EQ(ActiveWith<RocketBezier>(), 20);
}

TEST_F(SpiderTest, TheFirstSpiderHasAFloorAndFleesFromItOnce) {
    GameSetup::gameLevel = GameLevel::hard;
    BeginLair();
    GameObject* s = Spider("spider_t1", 10);
    auto* action = s->Get<SpiderT1_Action>();
    auto* health = s->Get<Base_Healthy>();
    EXPECT_FALSE(s->Find("Bar")->activeSelf()) << "no bar at full health";
    health->TakeDamage(nullptr, 0.5f * Max(s));
    EXPECT_TRUE(s->Find("Bar")->activeSelf());
    EXPECT_FALSE(action->runAway);

    // A B-52's bomb takes it to its floor at once; it never goes below, and flees.
    health->TakeDamage(Tagged("b52_bomb"), 1);
    EXPECT_FLOAT_EQ(health->currentHp(), 0.1f * Max(s));
    EXPECT_TRUE(health->IsLife());
    EXPECT_FALSE(s->Find("Bar")->activeSelf()) << "no bar at the floor";
    EXPECT_TRUE(action->runAway);
    const int counted = GamePlay_Data::CountEnemies();
    const float x0 = s->transform.position().x;
    Run(3);
    EXPECT_GT(s->transform.position().x, x0) << "it walks backwards, the way it came";
    ASSERT_TRUE(RunUntil([&] { return GamePlay_Data::CountEnemies() < counted; }, 30));
    EXPECT_GE(s->transform.position().x, 14.9f);
    EXPECT_TRUE(action->gone);
    Run(3);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), counted - 1) << "gone once";
}

TEST_F(SpiderTest, AtTheEasiestLevelTheQueensRaisedPodsShieldHerBody) {
    BeginLair();  // normal battle at level normal
    GameObject* s = Spider("spider_t1", 10);
    auto* health = s->Get<Base_Healthy>();
    const float full = health->currentHp();
    EXPECT_TRUE(IsVisibleUnit(*s));
    Pod(s, 1)->Show();
    Run(0.6);
    EXPECT_FALSE(IsVisibleUnit(*s));
    health->TakeDamage(nullptr, 500);
    EXPECT_FLOAT_EQ(health->currentHp(), full);
    Kill(&Pod(s, 1)->gameObject());
    EXPECT_TRUE(IsVisibleUnit(*s)) << "a destroyed pod shields nothing";
    health->TakeDamage(nullptr, 500);
    EXPECT_LT(health->currentHp(), full);

    // Her floor holds at this level too, and there she flees all the same: a queen who stayed on the
    // field at a tenth of her health would hold the count, and the battle could never be won.
    auto* action = s->Get<SpiderT1_Action>();
    const int counted = GamePlay_Data::CountEnemies();
    health->TakeDamage(Tagged("b52_bomb"), 1);
    EXPECT_FLOAT_EQ(health->currentHp(), 0.1f * Max(s));
    EXPECT_TRUE(action->runAway);
    ASSERT_TRUE(RunUntil([&] { return action->gone; }, 30));
    Run(3);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), counted - 1) << "gone once";
}

TEST_F(SpiderTest, OnlyTheFinalLaserShotBreaksOnAHeadHit) {
    GameSetup::gameLevel = GameLevel::hard;
    BeginLair();
    GameObject* s = Spider("spider_t1", 10);
    auto* action = s->Get<SpiderT1_Action>();
    SpiderLaserAction* laser = action->laser();
    GameObject* head = s->Find("Body/Top");
    Run(3.5);  // the entrance is over
    ASSERT_TRUE(Plays(s, "walk"));

    GameObject* gun = Target(Vec2{0, 0});  // on the beam's line, far down the road
    laser->Fire(SpiderT1_Action::kP1, false);
    Run(1.5);
    EXPECT_TRUE(laser->isAction);
    EXPECT_LT(Hp(gun), 1000) << "the beam burns what it crosses";
    head->Get<IDamageable>()->TakeDamage(nullptr, 10);
    EXPECT_TRUE(laser->isAction) << "an ordinary shot does not break";
    EXPECT_FALSE(head->Find("Broken")->activeSelf());
    EXPECT_TRUE(head->Find("Beam")->activeSelf()) << "the beam is out";

    action->laserEnd = true;
    laser->Fire(SpiderT1_Action::kP3, true);
    Run(1.5);
    EXPECT_TRUE(IsVisibleUnit(*head)) << "the head is a weak point during the final shot";
    head->Get<IDamageable>()->TakeDamage(nullptr, 10);
    EXPECT_FALSE(laser->isAction);
    EXPECT_TRUE(head->Find("Broken")->activeSelf());
    EXPECT_TRUE(Plays(s, "laser_fail"));
    EXPECT_FALSE(head->Find("Beam")->activeSelf());
}

TEST_F(SpiderTest, FromTheEndOfHerRoadTheQueenRaisesHerPodsFiresThreeLasersStepsBackAndFiresSalvosEvery22s) {
    GameSetup::gameLevel = GameLevel::hard;
    BeginLair();
    road = Lanes(1);
    for (float x : {6.f, 5.5f, 5.f}) road[0].push_back(Vec3{x, 0, 0});
    GameObject* s = Spider("spider_t1", 0);
    auto* action = s->Get<SpiderT1_Action>();
    SpiderLaserAction* laser = action->laser();
    const float timeIdle = action->timeIdle;
    double reached = -1;
    s->Get<PathMovement>()->end += [&] {
        if (reached < 0) reached = engine::Time::time;
    };

    // What the script does, sampled every tenth of a second: the pods' rises and sinks, the laser shots,
    // the fright and its step back, the salvos.
    struct Shot {
        double on = -1, off = -1;
        bool final = false;
    };
    std::vector<Shot> shots;
    double rise[4] = {-1, -1, -1, -1}, sink[4] = {-1, -1, -1, -1};
    double scareOn = -1, scareOff = -1, xScareOn = 0, xScareOff = 0;
    std::vector<double> salvos;
    bool flying = false;
    const int counted = GamePlay_Data::CountEnemies();
    for (int step = 0; step < 1300; ++step) {
        Run(0.1);
        const double t = engine::Time::time;
        for (int i = 0; i < 4; ++i) {
            if (rise[i] < 0 && Pod(s, i)->show) rise[i] = t;
            if (rise[i] >= 0 && sink[i] < 0 && !Pod(s, i)->show) sink[i] = t;
        }
        if (laser->isAction && (shots.empty() || shots.back().off >= 0)) shots.push_back({t, -1, action->laserEnd});
        if (!laser->isAction && !shots.empty() && shots.back().off < 0) shots.back().off = t;
        if (action->runScare && scareOn < 0) scareOn = t, xScareOn = s->transform.position().x;
        if (!action->runScare && scareOn >= 0 && scareOff < 0) scareOff = t, xScareOff = s->transform.position().x;
        const bool now = ActiveWith<RocketBezier>() > 0;
        if (now && !flying) salvos.push_back(t);
        flying = now;
    }
    ASSERT_GT(reached, 0) << "she walks to the end of her road";
    const double tick = 0.15;

    // The gun pods: 2 x timeIdle after the road's end the cycle starts, rising in pairs 1 s apart, and
    // sinking the same way 6 s after the last rise.
    const double apear = 3 / 8.0;  // the pod's "Apear" clip raises OnShow on its fourth frame, at 8 a second
    EXPECT_NEAR(rise[0], reached + 2 * timeIdle + 1 + apear, tick);
    EXPECT_NEAR(rise[1], rise[0], tick);
    EXPECT_NEAR(rise[2], rise[0] + 1, tick);
    EXPECT_NEAR(rise[3], rise[2], tick);
    EXPECT_NEAR(sink[0], reached + 2 * timeIdle + 2 + 6 + 1, tick);
    EXPECT_NEAR(sink[2], sink[0] + 1, tick);

    // Three laser shots, the first 3 x timeIdle after the cycle began, each 5 x timeIdle after the last;
    // only the last is the final one the head can break.
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NEAR(shots[0].on, reached + 5 * timeIdle, tick);
    EXPECT_NEAR(shots[1].on, shots[0].off + 5 * timeIdle, tick);
    EXPECT_NEAR(shots[2].on, shots[1].off + 5 * timeIdle, tick);
    EXPECT_FALSE(shots[0].final);
    EXPECT_FALSE(shots[1].final);
    EXPECT_TRUE(shots[2].final);

    // The fright: at once after the last shot, 7 s long, a step back the way she came; then she stands.
    EXPECT_NEAR(scareOn, shots[2].off, tick);
    EXPECT_NEAR(scareOff, scareOn + 7, tick);
    EXPECT_GT(xScareOff, xScareOn + 0.5f) << "she walked backwards, east";
    EXPECT_LT(xScareOff, 11.f);
    EXPECT_TRUE(action->onlyRunAway);
    EXPECT_NEAR(s->transform.position().x, xScareOff, 1e-3) << "after the fright she never walks on";

    // The salvos: 5 s after the fright, each landing 3.5 s after the racks open, every 22 s.
    ASSERT_GE(salvos.size(), 2u);
    EXPECT_NEAR(salvos[0], scareOff + 5 + 3.5, tick);
    EXPECT_NEAR(salvos[1], salvos[0] + 22, tick);

    EXPECT_FALSE(action->runAway);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), counted) << "she is still on the field";
    EXPECT_EQ(GamePlay_Data::Healthy(), 20) << "her road's end takes no life";
}

TEST_F(SpiderTest, ASkillRocketStaggersTheQueenOnlyMidStrideAndHerFloorReachedInTheFrightSendsHerOffAtFourTimesHerPace) {
    GameSetup::gameLevel = GameLevel::hard;
    BeginLair();
    road = Lanes(1);
    for (float x : {7.f, 6.5f, 6.f, 5.5f, 5.f}) road[0].push_back(Vec3{x, 0, 0});
    GameObject* s = Spider("spider_t1", 0);
    auto* action = s->Get<SpiderT1_Action>();
    auto* health = s->Get<Base_Healthy>();
    ObjectID* rocket = Tagged("rocket_skill_scarlett");

    // During her entrance a skill rocket only hurts.
    ASSERT_TRUE(Plays(s, "apear"));
    float hp = health->currentHp();
    health->TakeDamage(rocket, 100);
    EXPECT_TRUE(Plays(s, "apear"));
    EXPECT_LT(health->currentHp(), hp);

    // Mid-stride it staggers her: she stands until she walks again.
    ASSERT_TRUE(RunUntil([&] { return Plays(s, "walk"); }, 5));
    Run(0.3);
    health->TakeDamage(rocket, 100);
    EXPECT_TRUE(Plays(s, "hit"));
    const float x = s->transform.position().x;
    Run(0.3);
    EXPECT_EQ(s->transform.position().x, x) << "a staggering spider does not walk";
    ASSERT_TRUE(RunUntil([&] { return Plays(s, "walk"); }, 2));
    Run(0.5);
    EXPECT_LT(s->transform.position().x, x);

    // In the fright after her last laser shot, her floor sends her off all the same, four times as fast.
    ASSERT_TRUE(RunUntil([&] { return action->runScare; }, 90));
    Run(0.2);
    const int counted = GamePlay_Data::CountEnemies();
    health->TakeDamage(nullptr, health->currentHp());
    EXPECT_TRUE(action->runAway);
    EXPECT_FALSE(action->runScare) << "the fright under way ends";
    ASSERT_TRUE(RunUntil([&] { return Plays(s, "walk"); }, 3));
    const float from = s->transform.position().x;
    Run(1);
    const float pace = s->Get<Enemy_Data>()->currentData->speedMovement;
    EXPECT_NEAR(s->transform.position().x - from, 4 * pace, 0.1f * pace);
    ASSERT_TRUE(RunUntil([&] { return action->gone; }, 30));
    EXPECT_EQ(GamePlay_Data::CountEnemies(), counted - 1);
}

TEST_F(SpiderTest, TheKingsEntranceShotGoesToAGunBeforeAHeroAndWithNeitherHeWalksOnAtOnce) {
    BeginLair();
    GamePlay_Data::SetWaveCurrent(6);  // no first halt to wait for
    // Seen from the road's start, the gun lies left of the king's front and the hero right of it.
    GameObject* gun = Target(Vec2{-4, -3});
    GameObject* hero = Target(Vec2{2, 4}, 1000, "Hero");
    auto turn = [&](GameObject* s) {
        Run(0.6);
        return s->Find("Body/Top")->transform.localRotation();
    };
    GameObject* first = Spider("spider_t2", 0);
    EXPECT_TRUE(first->Get<SpiderLaserAction>()->isAction);
    EXPECT_GT(turn(first), 1.f) << "a gun first";
    first->SetActive(false);

    gun->SetActive(false);
    GameObject* second = Spider("spider_t2", 0);
    EXPECT_TRUE(second->Get<SpiderLaserAction>()->isAction);
    EXPECT_LT(turn(second), -1.f) << "a hero when no gun stands";
    second->SetActive(false);

    hero->SetActive(false);
    GameObject* third = Spider("spider_t2", 0);
    const float x = third->transform.position().x;
    EXPECT_FALSE(third->Get<SpiderLaserAction>()->isAction);
    Run(1);
    EXPECT_LT(third->transform.position().x, x - 0.1f) << "nothing to shoot: he walks on";
}

TEST_F(SpiderTest, TheKingHaltsPastEightOnlyBeforeWaveSixAndAboveHalfHealth) {
    BeginLair();
    GamePlay_Data::SetWaveCurrent(6);
    GameObject* late = Spider("spider_t2", 4);  // x = 10
    auto* lateAction = late->Get<SpiderT2_Action>();
    bool halted = false;
    ASSERT_TRUE(RunUntil([&] {
        halted |= lateAction->isAction1;
        return late->transform.position().x < 6;
    }, 30));
    EXPECT_FALSE(halted) << "a king that enters in wave 6 skips the first halt";
    Kill(late);

    GamePlay_Data::SetWaveCurrent(2);
    GameObject* s = Spider("spider_t2", 4);
    auto* action = s->Get<SpiderT2_Action>();
    ASSERT_TRUE(RunUntil([&] { return action->isAction1; }, 20));
    const float x = s->transform.position().x;
    EXPECT_LT(x, 8.f);
    Run(10);
    EXPECT_NEAR(s->transform.position().x, x, 0.01f) << "it stands while it fights";
    s->Get<IDamageable>()->TakeDamage(nullptr, 0.6f * Max(s));
    ASSERT_TRUE(RunUntil([&] { return !action->isAction1; }, 30)) << "half its health ends the halt";
    Run(3);
    EXPECT_LT(s->transform.position().x, x - 0.3f);
    Kill(s);

    // Untouched, a king that halted in wave 5 moves on once wave 6 is called, and only then.
    GamePlay_Data::SetWaveCurrent(5);
    GameObject* unhurt = Spider("spider_t2", 4);
    auto* unhurtAction = unhurt->Get<SpiderT2_Action>();
    ASSERT_TRUE(RunUntil([&] { return unhurtAction->isAction1; }, 20));
    Run(120);
    EXPECT_TRUE(unhurtAction->isAction1) << "nothing else ends the halt";
    GamePlay_Data::SetWaveCurrent(6);
    ASSERT_TRUE(RunUntil([&] { return !unhurtAction->isAction1; }, 30)) << "the sixth wave ends the halt";
    EXPECT_EQ(Hp(unhurt), Max(unhurt));
}

TEST_F(SpiderTest, TheKingFightsPastTheMiddleUntilItIsAloneThenTakesEveryLife) {
    BeginLair();
    GamePlay_Data::SetWaveCurrent(6);
    GameObject* other = Unit("Other", Vec2{-6, 4});
    GamePlay_Data::SetCountEnemies(1);  // another enemy is still on the field
    GameObject* s = Spider("spider_t2", 38);  // x = -7, one unit from the base
    auto* action = s->Get<SpiderT2_Action>();
    ASSERT_TRUE(RunUntil([&] { return action->isAction2; }, 5));
    GamePlay_SpawnEnemies::Instance()->canAllEnemies = true;
    Run(25);
    EXPECT_TRUE(action->isAction2) << "not alone yet";
    Kill(other);
    GamePlay_Data::SetCountEnemies(1);
    ASSERT_TRUE(RunUntil([&] { return !action->isAction2; }, 60));
    ASSERT_TRUE(RunUntil([&] { return GamePlay_Data::Healthy() == 0; }, 20));
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
}

TEST_F(SpiderTest, TheKingsDeathFiresItsRacksAndLeavesAWreckThatCountsOnce) {
    BeginLair();
    Target(Vec2{-4, -3});  // the gun its entrance shot is aimed at
    GameObject* s = Spider("spider_t2", 2);
    Run(0.5);
    auto* entrance = s->Get<SpiderLaserAction>();
    ASSERT_TRUE(entrance->isAction) << "killed during its entrance shot";
    const int counted = GamePlay_Data::CountEnemies();
    Kill(s);
    Kill(s);  // a second blow at a dead spider changes nothing
    EXPECT_FALSE(entrance->isAction);
    EXPECT_EQ(s->Find("Body/Top")->transform.localRotation(), 0.f);
    EXPECT_TRUE(s->Find("Body/Rocket0/Pod")->Get<SpiderRocketAction>()->IsVisible()) << "a last salvo";
    EXPECT_TRUE(s->Find("Body/Rocket1/Pod")->Get<SpiderRocketAction>()->IsVisible());
    EXPECT_TRUE(Plays(s, "die"));
    // Six blast points: 2.5 s of blasts, then 3 s until the wreck is final and the count drops.
    Run(5.3);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), counted);
    EXPECT_TRUE(s->Find("Body/Wreck")->activeSelf());
    EXPECT_FALSE(s->Find("Body/Legs")->activeSelf());
    Run(0.4);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), counted - 1);
    Run(5);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), counted - 1);
    EXPECT_TRUE(s->activeSelf()) << "the wreck stays on the field";
    EXPECT_EQ(ActiveWith<SpiderBeam>(), 0) << "no beam burns on after the death";
    EXPECT_EQ(ActiveWith<RocketBezier>(), 0) << "the last salvo has landed and gone back to the pool";
}

TEST_F(SpiderTest, APausedOrEndedBattleHoldsTheSalvoCountdownAndAnEarlyWaveLetsTheActUnderWayFinish) {
    BeginLair();
    GamePlay_Data::SetWaveCurrent(2);
    GameObject* s = Spider("spider_t2", 4);
    auto* action = s->Get<SpiderT2_Action>();
    ASSERT_TRUE(RunUntil([&] { return action->isAction1; }, 20));
    auto* rack = s->Find("Body/Rocket0/Pod")->Get<SpiderRocketAction>();
    auto* state = GamePlay_State::Instance();

    // Paused a second into the countdown, nothing flies until the battle goes on.
    rack->Fire();
    Run(1);
    state->SetIsPauseGame(true);
    Run(30);
    EXPECT_EQ(ActiveWith<RocketBezier>(), 0) << "the countdown is battle time";
    state->SetIsPauseGame(false);
    ASSERT_TRUE(RunUntil([&] { return ActiveWith<RocketBezier>() > 0; }, 3));

    // Wave 6 called early in the middle of an act: the king finishes it and its rest, then walks on.
    ASSERT_TRUE(RunUntil([&] { return action->acting(); }, 30));
    GamePlay_Data::SetWaveCurrent(6);
    Run(0.5);
    EXPECT_TRUE(action->isAction1) << "the act under way and its rest are not cut short";
    ASSERT_TRUE(RunUntil([&] { return !action->isAction1; }, 3 * action->timeIdle + 20));

    // Ended during the countdown: the battle stops three seconds on, before the salvo, and stays stopped.
    Run(20);
    rack->Fire();
    Run(0.2);
    GamePlay_Controller::Instance()->CallEndGame(false);
    Run(30);
    EXPECT_EQ(ActiveWith<RocketBezier>(), 0);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1);
    EXPECT_TRUE(s->Get<Base_Healthy>()->IsLife());
}

TEST_F(SpiderTest, QuakeRollAndTrackingLaserReachTheDefence) {
    BeginLair();
    GamePlay_Data::SetWaveCurrent(6);
    GameObject* s = Spider("spider_t2", 36);  // x = -6
    s->Get<SpiderT2_Action>()->SetEnabled(false);  // its brain keeps still: the acts are called by hand
    Frames(2);
    // A crack opens at its first crack point, slightly behind it, and hurts the gun that stands there.
    Vec3 c1 = s->Find("Body/Cracks/C1")->transform.position();
    GameObject* gun = Target(Vec2{c1.x, c1.y});
    s->Get<SpiderEarthquake>()->Earthquake(1);
    EXPECT_LT(Hp(gun), 1000);
    bool placed = false;
    scene().ForEachObject([&](GameObject& o) {
        if (o.activeInHierarchy() && o.Get<SpiderCrack>())
            placed = std::abs(o.transform.position().x - c1.x) < 1e-3f && std::abs(o.transform.position().z - (c1.z + 0.5f)) < 1e-3f;
    });
    EXPECT_TRUE(placed);

    // The roll's clip throws four bombs, each toward a point 7 units from the spider.
    auto* roll = s->Get<SpiderRollAction>();
    int throws = 0;
    Rig(s)->Event.Add([&](const std::string&, const std::string& e) { throws += e == "ThrowBomb"; });
    const size_t before = MadeCountOf("fx/enemies/bomb");
    roll->Action();
    ASSERT_TRUE(RunUntil([&] { return !roll->running; }, 10));
    EXPECT_EQ(throws, 4);
    EXPECT_GE(MadeCountOf("fx/enemies/bomb") - before, 1u);

    // The tracking laser follows a hero at no more than 10 degrees a second.
    GameObject* hero = Target(Vec2{-6, 6}, 1000, "Hero");
    auto* top = &s->Find("Body/Top")->transform;
    s->Get<SpiderLaserAction2>()->Fire(*hero);
    Run(1.0);
    const float r0 = top->localRotation();
    Run(1.0);
    EXPECT_NEAR(std::abs(top->localRotation() - r0), 10.f, 0.5f);
}

}  // namespace
}  // namespace battle_test

namespace battle_test {
namespace {

class SpiderLairCheckTest : public ContentCheckTest {
protected:
    std::string Read(const std::string& rel) {
        std::ifstream in(copy_.root() / rel);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    /// The line of a file's text that holds `what`, counted from 1.
    static int LineOf(const std::string& text, const std::string& what) {
        size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return at == std::string::npos ? 0 : 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
    }
};

TEST_F(SpiderLairCheckTest, ALairThatFailsAMapTheStageMayDrawNamesItsFileAndLine) {
    const std::string queenFile = "templates/bosses/spider/lair_queen.yaml", kingFile = "templates/bosses/spider/lair_king.yaml";
    std::string queen = Read(queenFile), king = Read(kingFile);
    auto cut = [](std::string& text, const std::string& from, const std::string& to) {
        size_t a = text.find(from), b = text.find(to, a);
        ASSERT_NE(a, std::string::npos) << from;
        ASSERT_NE(b, std::string::npos) << to;
        text.erase(a, b - a);
    };
    // The queen loses her veil, her part for map 7 and her road on map 5, and walks through a gun on map 4;
    // the king loses his rocket points on map 8 and stops short of x = 0 on map 9.
    cut(queen, "  Mask:", "  Maps:");
    cut(queen, "      Map07:", "      Map08:");
    cut(queen, "          Road:", "          FlagSpiderRocket:");  // the first part's road: map 3
    const size_t map4 = queen.find("      Map04:"), road4 = queen.find("points: [", map4);
    ASSERT_NE(road4, std::string::npos);
    queen.replace(road4, queen.find("]]}}", road4) + 2 - road4, "points: [[13.5, -1.4], [3.2, -1.4]]");  // over Point6
    cut(king, "          FlagSpiderRocket:", "      Map04:");  // map 3's rocket points
    const size_t map9 = king.find("      Map09:"), road9 = king.find("points: [", map9);
    king.replace(road9, king.find("]]}}", road9) + 2 - road9, "points: [[13.5, 5.0], [7.8, 5.0], [3.0, 5.0]]");
    copy_.Write(queenFile, queen);
    copy_.Write(kingFile, king);
    auto errors = Check();
    const std::string all = All(errors);
    // A block names the line its first entry stands on, a one-line object its own.
    auto below = [](int line) { return line + 1; };
    EXPECT_TRUE(Has(errors, queenFile, below(LineOf(queen, "children:")), "no veil for Spider Queen")) << all;
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](auto& e) { return e.message.find("no veil") != std::string::npos; }), 1)
        << "the shared veil is missed once, not once a map";
    EXPECT_TRUE(Has(errors, queenFile, below(LineOf(queen, "  Maps:")), "no part Map07 for map maps/map07")) << all;
    EXPECT_TRUE(Has(errors, queenFile, below(LineOf(queen, "      Map03:")), "no road path of the special way for Spider Queen"))
        << all;
    EXPECT_TRUE(Has(errors, queenFile, LineOf(queen, "points: [[13.5, -1.4], [3.2, -1.4]]"),
                    "on map Map04 passes 0.0 from gun point Point6"))
        << all;
    EXPECT_TRUE(Has(errors, kingFile, below(LineOf(king, "      Map03:")), "no rocket points for Spider King")) << all;
    EXPECT_TRUE(Has(errors, kingFile, LineOf(king, "[[13.5, 5.0], [7.8, 5.0], [3.0, 5.0]]"), "never passes x = 0")) << all;
    // What was left alone stays quiet: the lairs' other maps.
    for (const auto& e : errors)
        for (const char* map : {"Map05", "Map06", "Map08", "Map10"})
            EXPECT_EQ(e.message.find(std::string("on map ") + map), std::string::npos) << e.message;
}

TEST_F(SpiderLairCheckTest, ASpiderWhosePodsOrTheirLaunchPointsAreMissingFailsAtItsBrainsLine) {
    // The queen names a gun pod she lacks and so keeps three; the king a rocket pod he lacks; and the rocket
    // racks of both lose their launch points.
    const std::string queenFile = "templates/bosses/spider/spider_t1.yaml", kingFile = "templates/bosses/spider/spider_t2.yaml",
                      rackFile = "templates/bosses/spider/pod_rocket.yaml";
    std::string queen = Read(queenFile), king = Read(kingFile), rack = Read(rackFile);
    auto swap = [](std::string& text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    swap(queen, "guns: [Body/Gun0, Body/Gun1, Body/Gun2, Body/Gun3]", "guns: [Body/Gun0, Body/Gun1, Body/Gun9]");
    swap(king, "rockets: [Body/Rocket0, Body/Rocket1]", "rockets: [Body/Rocket0, Body/Rocket5]");
    swap(rack, "      Barrels:", "      Tubes:");
    copy_.Write(queenFile, queen);
    copy_.Write(kingFile, king);
    copy_.Write(rackFile, rack);
    auto errors = Check();
    const std::string all = All(errors);
    const int queenLine = LineOf(queen, "SpiderT1_Action:"), kingLine = LineOf(king, "SpiderT2_Action:");
    EXPECT_TRUE(Has(errors, queenFile, queenLine, "Spider Queen has no gun pod 'Body/Gun9'")) << all;
    EXPECT_TRUE(Has(errors, queenFile, queenLine, "names 3 gun pod(s); she needs four")) << all;
    EXPECT_TRUE(Has(errors, queenFile, queenLine, "the rocket pod 'Body/Rocket1' of Spider Queen has no launch points")) << all;
    EXPECT_TRUE(Has(errors, kingFile, kingLine, "Spider King has no rocket pod 'Body/Rocket5'")) << all;
    EXPECT_TRUE(Has(errors, kingFile, kingLine, "the rocket pod 'Body/Rocket0' of Spider King has no launch points")) << all;
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](auto& e) { return e.message.find("gun pod") != std::string::npos; }), 2)
        << "the king's four gun pods are all there: " << all;
}

TEST_F(SpiderLairCheckTest, AStageWhoseTableLaysNoLairFailsAtTheStage) {
    const std::string table = "data/Normal/DataSpawnMap20.yaml";
    std::string waves = Read(table);
    const std::string lair = "bossSources: [bosses/spider/lair_queen]\n";
    ASSERT_NE(waves.find(lair), std::string::npos);
    waves.erase(waves.find(lair), lair.size());
    copy_.Write(table, waves);
    auto errors = Check();
    const std::string lairs = "data/bosses/spider_lairs.yaml";
    EXPECT_TRUE(Has(errors, lairs, LineOf(Read(lairs), "{stage: 20"), "lays no lair over its map")) << All(errors);
    // Without its lair the queen has no road on any map the stage draws, and the table says so too.
    EXPECT_TRUE(Has(errors, table, LineOf(waves, "[spider_t1,"), "which map maps/map03 (stage 3) lacks"))
        << All(errors);
}

TEST_F(SpiderLairCheckTest, AKingBroughtBeforeTheWaveThatEndsItsFirstHaltNeedsThatWave) {
    const std::string table = "data/Normal/DataSpawnMap45.yaml";
    std::string waves = Read(table);
    const size_t sixth = waves.find("  - groups:  # wave 6");
    ASSERT_NE(sixth, std::string::npos);
    waves.erase(sixth);
    copy_.Write(table, waves);
    auto errors = Check();
    // The error names the line of the wave that brings the king.
    const int line = 1 + int(std::count(waves.begin(), waves.begin() + long(waves.find("# wave 5")), '\n'));
    EXPECT_TRUE(Has(errors, table, line, "Spider King comes in wave 5 of 5")) << All(errors);
}

TEST(SpiderKingStage, AModestDefenceThatNeverWoundsTheKingOnTheFirstStepStillSeesTheBattleEnd) {
    // The bot's guns of ranks 2 and 3 stand where they do not reach the king's first halt: only the call of
    // the sixth wave sends him on, and then the battle ends one way or the other.
    auto options = play::FreshPlayer("spider-king-stage");
    redoubt::Driver d(options);
    play::Send(d, "pref text GunsUsed [0, 3, 2, 4, 9]");
    for (auto [gun, rank] : {std::pair{"miniGun", 3}, {"rocketGun", 3}, {"laserGun", 2}, {"lightningGun", 2}, {"lightBombGun", 2}})
        play::Send(d, std::string("pref int RankGun") + gun + " " + std::to_string(rank));
    play::Send(d, "battle normal 45 normal");
    auto end = play::Send(d, "autoplay");
    EXPECT_TRUE(end["won"].is_boolean()) << end.dump();
    EXPECT_LT(end["seconds"].get<double>(), 900) << end.dump();
    auto state = play::Send(d, "state");
    EXPECT_TRUE(state["ended"].get<bool>()) << state.dump();
    EXPECT_TRUE(state["errors"].empty()) << state.dump();
}

TEST(SpiderKingStage, OnEveryMapHeFightsWithHisBarBelowTheTopRowOfTheInterface) {
    // Wherever he can be hurt, the bar over the king's head stays below the panels and buttons along the
    // top of the screen, on each map the stage draws, as the battle frames it at 1280x720 for the player
    // the campaign brings to stage 45 (whose interface, guns and heroes decide the framing).
    auto options = play::FreshPlayer("spider-king-bar");
    std::filesystem::create_directories(options.data);
    std::filesystem::copy_file(engine::BuiltContentDir().parent_path() / "docs/balance/states/stage45/prefs.db",
                               options.data / "prefs.db");
    redoubt::Driver d(options);
    std::set<std::string> seen;
    for (int tries = 0; tries < 60 && seen.size() < 8; ++tries) {
        const std::string map = play::Send(d, "battle normal 45 normal")["map"];
        if (!seen.insert(map).second) continue;
        play::Send(d, "step 4");  // past the opening's sweep of the camera
        SCOPED_TRACE(map);
        engine::Scene& scene = d.game().engine().scene();
        GameObject* king = redoubt::PoolingManager::GetObjectPooled(engine::TemplateRef{"bosses/spider/spider_t2"});
        ASSERT_NE(king, nullptr);
        const float bar = king->Find("Bar")->transform.localPosition().y;
        king->SetActive(false);
        float topRow = 0;
        for (const engine::Rect& r : redoubt::HudRects(scene))
            if (r.y < 40) topRow = std::max(topRow, r.y + r.h);
        ASSERT_GT(topRow, 40.f) << "the top row of the interface is found";
        auto* rig = redoubt::Camera_Movement::Instance();
        ASSERT_TRUE(rig && rig->cameraView);
        const auto& roads = redoubt::Map::GetPaths(redoubt::WayType::special, redoubt::MovementType::road);
        ASSERT_EQ(roads.size(), 1u);
        const auto& lane = (*roads[0])[0];
        float highest = 1e9f;
        Vec3 where{};
        for (size_t i = 0; i + 1 < lane.size(); ++i)
            for (float t = 0; t < 1; t += 0.1f) {
                const Vec3 p = lane[i] + (lane[i + 1] - lane[i]) * t;
                if (std::abs(p.x) > redoubt::Base_Healthy::kHalfWidth) continue;  // out of reach of every gun
                const float y = rig->cameraView->WorldToScreen(Vec2{p.x, p.y + bar}).y;
                if (y < highest) highest = y, where = p;
            }
        EXPECT_GT(highest, topRow + 4) << "his bar at (" << where.x << ", " << where.y << ") stands " << highest
                                       << " px down the screen, the top row reaches " << topRow << "; view "
                                       << rig->cameraView->orthoSize;
    }
    EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace battle_test

namespace battle_test {
namespace {

class SpiderStageTest : public BattleTest {};

TEST_F(SpiderStageTest, TheSpidersStagesDrawTheirMapsAsEveryLateStageDoes) {
    Start();
    EXPECT_EQ(GamePlay_LoadMap::MapStages(20), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(GamePlay_LoadMap::MapStages(7), (std::vector<int>{7}));
    std::set<int> drawn;
    for (int i = 0; i < 60; ++i)
        for (int stage : {20, 21, 45}) {
            int s = GamePlay_LoadMap::MapStage(stage);
            EXPECT_TRUE(s >= 3 && s <= 10) << s;
            drawn.insert(s);
        }
    EXPECT_EQ(drawn.size(), 8u);
}

}  // namespace
}  // namespace battle_test
