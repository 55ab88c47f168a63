// The space shooter's rules and the first battle's lesson where a player strays: the draw of the craft, the
// screen test, the count, the ship's bounds, a strike dropped in the wrong place, and a battle that ends in
// the middle of the lesson.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../foundation/FoundationDriver.h"
#include "battle/BattleCamera.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/GunCatalog.h"
#include "foundation/UnitData.h"
#include "items/ItemTable.h"
#include "shooter/SpaceShooter.h"
#include "tutorials/FirstBattle.h"
#include "tutorials/Hand.h"
#include "tutorials/Lessons.h"

namespace redoubt::testing {
namespace {

// Plays the shooter and the first battle through a Driver, which takes text commands for scenes,
// time, touches and prefs, and then reads the live objects behind it. A test that runs a game
// starts it under a name of its own, enters a scene or a battle, steps time and only then looks at
// the result. SceneOf asks the engine for its scene at each call, since a command may have put
// another in its place. The first test needs no game and calls the draw of the craft directly.
engine::Scene& SceneOf(Driver& d) { return d.game().engine().scene(); }

TEST(LessonsTest, CraftAreDrawnInInverseProportionToTheirHealth) {
    EnemyDatabase light, heavy;
    // Weights are one over the health, 1/100 and 1/400, so the light craft's share is 0.01 /
    // 0.0125 = 0.8.
    light.dataSpaceShooter.maxHp = 100;
    heavy.dataSpaceShooter.maxHp = 400;
    std::vector<const EnemyDatabase*> list{&light, &heavy};
    int first = 0;
    const int n = 10000;
    // The draws are evenly spaced points in the middle of 10000 equal slices, not random numbers,
    // so the count is the same on every run and the tolerance can be as small as 20 draws.
    for (int i = 0; i < n; ++i) first += SpaceShooter_GamePlay_SpawnEnemies::Pick(list, 0, (i + 0.5f) / n) == 0;
    EXPECT_NEAR(double(first) / n, 0.8, 0.002) << "four times as often as the one with four times the health";
    // A draw of exactly 1 lies at the very end of the range and must still give the last entry,
    // not an index past the list.
    EXPECT_EQ(SpaceShooter_GamePlay_SpawnEnemies::Pick(list, 0, 1.0f), 1u);
}

TEST(LessonsTest, TheCountNeverShowsZeroAndTheScreenTestHasItsEdges) {
    EXPECT_EQ(Timer::Format(45), "00:00:45");
    // 3725 is 3600 + 2 * 60 + 5, so all three fields are filled.
    EXPECT_EQ(Timer::Format(3725), "01:02:05");
    // The points sit close on both sides of the edge: x 10.24 is still on the screen and 10.25 is
    // off it, y 7.68 is on and -7.7 is off.
    for (auto [p, out] : std::vector<std::pair<engine::Vec3, bool>>{
             {{10.24f, 7.68f, 0}, false}, {{10.25f, 0, 0}, true}, {{0, -7.7f, 0}, true}, {{-3, 2, 0}, false}})
        EXPECT_EQ(SpaceShooter_Enemy_Destroy::IsOutScreen(p), out) << p.x << " " << p.y;

    Driver d(FreshGame("shooter-count"));
    GameSetup::stageSelect = 1;  // as a new player enters it
    Send(d, "scene SpaceShooter");
    auto* timer = Timer::Instance();
    ASSERT_TRUE(timer);
    std::vector<std::string> shown;
    engine::GameObject* text = timer->gameObject().Find(timer->timeText);
    // Four samples a second for 46 seconds, one second more than the count, so its end falls
    // inside the loop.
    for (int i = 0; i < 46 * 4; ++i) {
        Send(d, "step 0.25");
        // Only what the player can see counts; a text that is hidden when the count runs out is
        // not recorded.
        if (text->activeInHierarchy()) {
            std::string t = text->Get<engine::Text>()->text;
            // Samples that repeat the last text are dropped, leaving one entry for each number
            // shown.
            if (shown.empty() || shown.back() != t) shown.push_back(t);
        }
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "00:00:45");
    EXPECT_EQ(shown.back(), "00:00:01");
    // From 45 down to 1 makes 45 entries, so no second was skipped and no zero was shown.
    EXPECT_EQ(shown.size(), 45u);
}

TEST(LessonsTest, TheShipStaysWithinItsBoundsAndACraftLeavesOnlyAfterItWasSeen) {
    Driver d(FreshGame("shooter-ship"));
    Send(d, "scene SpaceShooter");
    auto* ship = SceneOf(d).FindObjectOfType<SpaceShooter_Spaceship_Controller>();
    ASSERT_TRUE(ship);
    // The press is held through the move and the two seconds after it, so the ship has time to
    // follow the pointer as far as it may go.
    Send(d, "press 640 600");
    Send(d, "move 0 0");  // far past the top left
    Send(d, "step 2");
    engine::Vec3 p = ship->transform().position();
    EXPECT_FLOAT_EQ(p.x, -10);
    EXPECT_FLOAT_EQ(p.y, 5);
    Send(d, "release");

    // A craft has to be in flight by now; the steps above gave the scene the time to send one.
    auto* enemy = SceneOf(d).FindObjectOfType<SpaceShooter_Enemy>();
    ASSERT_TRUE(enemy);
    auto* leave = enemy->Get<SpaceShooter_Enemy_Destroy>();
    ASSERT_TRUE(leave);
    enemy->lane = {{0, 20, 0}, {0, 30, 0}};  // above the screen and away from it
    enemy->next = 1;
    // The craft may already have been seen on its own lane, so the mark is cleared before it is
    // put out of sight.
    leave->visible = false;
    enemy->transform().SetPosition({0, 20, 0});
    Send(d, "step 0.5");
    EXPECT_TRUE(enemy->gameObject().activeSelf()) << "never seen, never cleaned up";
    // The new lane runs from the middle of the screen to 30 units below it, far past the lower
    // edge near 7.7, so the craft is first seen and then leaves; the raised speed fits both into
    // the 1.2 seconds stepped.
    enemy->lane = {{0, 0, 0}, {0, -30, 0}};
    enemy->speed = 40;
    enemy->transform().SetPosition({0, 0, 0});
    Send(d, "step 0.2");
    EXPECT_TRUE(leave->visible);
    Send(d, "step 1");
    EXPECT_FALSE(enemy->gameObject().activeSelf()) << "seen, then gone off the bottom";
}

TEST(LessonsTest, AReturningPilotHasTheSettingsButAnEndlessFlight) {
    for (int stage : {1, 2}) {
        Driver d(FreshGame("shooter-back-" + std::to_string(stage)));
        Send(d, "pref int StageCurrent " + std::to_string(stage));
        // The selected stage is not part of the Driver, so each pass sets it along with the saved
        // pref.
        GameSetup::stageSelect = stage;
        Send(d, "scene SpaceShooter");
        Send(d, "step 0.1");
        bool returning = stage > 1;
        // The list is read once, before the long flight, and serves again for the tap further
        // down, which relies on the button keeping its place.
        nlohmann::json buttons = Send(d, "buttons")["buttons"];
        bool settings = false;
        for (auto& b : buttons) settings |= b["name"] == "Settings";
        EXPECT_EQ(settings, returning) << stage;
        // Longer than the count of 45 seconds: at stage 1 the flight is over and the battle scene
        // has come, at stage 2 the flight goes on.
        Send(d, "step 50");
        EXPECT_EQ(Send(d, "state")["scene"], returning ? "SpaceShooter" : "GamePlay") << stage;
        // At stage 1 the shooter's scene is gone by now, and the lookup of its controller below
        // would be used without a check.
        if (!returning) continue;
        EXPECT_FALSE(SceneOf(d).FindObjectOfType<SpaceShooter_GamePlay_Controller>()->bossIn) << "no count, no boss";
        // The settings board opens over the flight by a tap.
        for (auto& b : buttons)
            if (b["name"] == "Settings")
                Send(d, "tap " + std::to_string(b["screen"][0].get<float>()) + " " + std::to_string(b["screen"][1].get<float>()));
        Send(d, "step 1");
        engine::GameObject* board = SceneOf(d).Find("Boards/BoardSettings");
        ASSERT_TRUE(board);
        EXPECT_TRUE(board->activeInHierarchy());
        EXPECT_TRUE(Send(d, "state")["errors"].empty()) << Send(d, "state")["errors"].dump();
    }
}

/// The first battle's lesson, every step before the strike done already.
struct StrikeLesson {
    Driver d{FreshGame("lesson-strike")};
    // Belongs to the scene, not to this struct; it is null if the battle has no lesson, so the
    // test asserts it first.
    Tutorial_Map1* lesson = nullptr;
    StrikeLesson() {
        // The prefs are written before the battle starts, so they are in place when its lesson
        // begins.
        for (std::string_view key : {Lessons::kBuildGun, Lessons::kCallWave, Lessons::kUpgradeGun, Lessons::kHeroMove,
                                     Lessons::kHeroSkill})
            Send(d, "pref int " + std::string(key) + " 1");
        Send(d, "battle normal 1 normal");
        lesson = SceneOf(d).FindObjectOfType<Tutorial_Map1>();
    }
};

TEST(LessonsTest, AStrikeDroppedFarFromTheMarkerIsCancelledAndTheStepWaitsOn) {
    StrikeLesson s;
    Driver& d = s.d;
    ASSERT_TRUE(s.lesson);
    // Taken before the strike, to show at the end that the lesson's strike did not use one up.
    int stock = ResourcesData::Instance().GetItemDatabase(ItemID::b52)->quantity();
    Send(d, "autoplay wave 5");
    // Both conditions are needed: the step has been reached, and the battle is held for the player
    // to act.
    ASSERT_TRUE(FramesUntil(d, 400, [&] { return s.lesson->step >= 32 && engine::Time::timeScale == 0; }))
        << s.lesson->step;
    // The battle stands at time scale 0, yet the hand has to get into its drag, as both ends of
    // the gesture are read from it.
    Send(d, "step 0.6");
    Hand* hand = Hand::Find(SceneOf(d));
    ASSERT_TRUE(hand->dragging());
    engine::Vec2 from = HintSpace::ToScreen({hand->dragFrom().x, hand->dragFrom().y, 0});
    engine::Vec2 to = HintSpace::ToScreen({hand->dragTo().x, hand->dragTo().y, 0});
    // The shift goes towards the other half of the screen so that the wrong drop does not run off
    // the side: a marker at x 900 gives 500, one at 300 gives 700.
    engine::Vec2 wrong = to + engine::Vec2{to.x > 640 ? -400.f : 400.f, 0};  // some 6 units away
    Send(d, "drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " " + std::to_string(wrong.x) + " " +
                std::to_string(wrong.y));
    Send(d, "step 1");
    EXPECT_EQ(s.lesson->step, 32) << "the drop was cancelled";
    EXPECT_EQ(engine::Time::timeScale, 0);
    // The same gesture from the same start, now ending on the marker: the cancelled drop must not
    // have used up the chance.
    Send(d, "drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " " + std::to_string(to.x) + " " +
                std::to_string(to.y));
    Send(d, "step 3");
    EXPECT_GT(s.lesson->step, 32);
    EXPECT_TRUE(Lessons::Done(Lessons::kItem));
    EXPECT_EQ(ResourcesData::Instance().GetItemDatabase(ItemID::b52)->quantity(), stock) << "the strike was free";
}

TEST(LessonsTest, ABattleThatEndsMidLessonLeavesNothingHeld) {
    Driver d(FreshGame("lesson-end"));
    Send(d, "battle normal 1 normal");
    auto* lesson = SceneOf(d).FindObjectOfType<Tutorial_Map1>();
    ASSERT_TRUE(lesson);
    // The build step holds the battle and the speaker talks; the battle is lost meanwhile.
    ASSERT_TRUE(FramesUntil(d, 30, [&] { return lesson->step == 6 && engine::Time::timeScale == 0; }));
    // The end comes while the lesson holds the battle, so it has to be wound up from outside
    // rather than by its own next step.
    GamePlay_Controller::Instance()->CallEndGame(false);
    Send(d, "step 0.5");
    EXPECT_FALSE(lesson->running);
    EXPECT_FALSE(GamePlay_State::Instance()->isTutorial);
    EXPECT_FALSE(Hand::Find(SceneOf(d))->showing());
    EXPECT_FALSE(Lessons::Done(Lessons::kBuildGun)) << "the step was not done";
}

}  // namespace
}  // namespace redoubt::testing
