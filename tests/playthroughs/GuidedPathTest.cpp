// A fresh player's guided path, by pointer input alone: PLAY, the space shooter, the first battle's lesson,
// the menu's lesson into stage 2 with the burn gun, stage 2, and the menu's lesson into stage 3; every
// lesson is saved as done on the way, and a returning player is guided no more.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../foundation/FoundationDriver.h"
#include "battle/GameSetup.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "foundation/HeroCatalog.h"
#include "foundation/SceneLoading.h"
#include "shooter/SpaceShooter.h"
#include "tutorials/FirstBattle.h"
#include "tutorials/Hand.h"
#include "tutorials/Lessons.h"
#include "tutorials/MenuLessons.h"

namespace redoubt::testing {
namespace {

using nlohmann::json;

engine::Scene& SceneOf(Driver& d) { return d.game().engine().scene(); }

void TapAt(Driver& d, engine::Vec2 at) { Send(d, "tap " + std::to_string(at.x) + " " + std::to_string(at.y)); }

/// Taps the first control a tap reaches whose action is `action`; false when there is none.
bool TapAction(Driver& d, const std::string& action) {
    json buttons = Send(d, "buttons")["buttons"];
    for (auto& b : buttons)
        for (auto& a : b["actions"])
            if (a == action) {
                TapAt(d, {b["screen"][0].get<float>(), b["screen"][1].get<float>()});
                return true;
            }
    return false;
}

/// Steps a quarter second at a time until `done`; false after `seconds` without it.
template <class F>
bool Within(Driver& d, double seconds, F done) {
    for (double t = 0; t < seconds; t += 0.25) {
        if (done()) return true;
        Send(d, "step 0.25");
    }
    return done();
}

/// Taps where the menu's hand points until `done`, closing the hero board when the hand has left it
/// open for the player to close; false after `seconds` without it.
template <class F>
bool FollowHand(Driver& d, double seconds, F done) {
    double idle = 0;
    for (double t = 0; t < seconds; t += 0.5) {
        if (done()) return true;
        Hand* hand = Hand::Find(SceneOf(d));
        if (hand && hand->showing()) {
            idle = 0;
            TapAt(d, HintSpace::ToScreen(hand->posHint));
        } else if ((idle += 0.5) >= 2 && Board_UIs::Instance &&
                   Board_UIs::Instance->IsBoardOpening(std::string_view("BoardHero"))) {
            // The hero board, its point spent, is left to the player to close.
            if (!TapAction(d, "Board_UIs.CloseBoard")) TapAction(d, "Board.Close");
        }
        Send(d, "step 0.5");
    }
    return done();
}

/// From a won battle through its boards to the menu.
void BoardsToMenu(Driver& d) {
    ASSERT_TRUE(Within(d, 10, [&] { return TapAction(d, "BoardVictory.Continue"); }));
    ASSERT_TRUE(Within(d, 10, [&] { return TapAction(d, "BoardReward.Continue"); }));
    ASSERT_TRUE(FramesUntil(d, 10, [] { return LoadingManager::sceneCurrent() == "GameMenu"; }));
}

TEST(GuidedPathTest, AFreshPlayerIsLedByPointerFromPlayToTheStartOfStageThree) {
    Driver d(FreshGame("guided-path"));
    Send(d, "start");
    ASSERT_TRUE(Within(d, 20, [&] { return TapAction(d, "GameLoadStart_Controller.Play"); }));
    ASSERT_TRUE(FramesUntil(d, 5, [] { return LoadingManager::sceneCurrent() == "SpaceShooter"; }));

    // The shooter: the ship follows the finger, the count runs 45 s, the boss comes 8 s before the end.
    auto* flight = SceneOf(d).FindObjectOfType<SpaceShooter_GamePlay_Controller>();
    auto* attack = SceneOf(d).FindObjectOfType<SpaceShooter_Scarlett_Attack>();
    auto* spawner = SceneOf(d).FindObjectOfType<SpaceShooter_GamePlay_SpawnEnemies>();
    ASSERT_TRUE(flight && attack && spawner);
    Send(d, "press 640 600");
    for (int x : {400, 900, 640}) {
        Send(d, "move " + std::to_string(x) + " 520");
        Send(d, "step 1");
    }
    engine::Vec3 ship = attack->transform().position();
    Send(d, "release");
    EXPECT_NEAR(ship.x, 0, 0.6) << "the ship glides to the finger";
    EXPECT_GT(attack->volleys, 20) << "it fires by itself";
    Send(d, "step 36");
    EXPECT_TRUE(flight->bossIn);
    EXPECT_FALSE(Lessons::Done(Lessons::kSpaceShooter));
    EXPECT_GT(spawner->spawned, 50);
    ASSERT_TRUE(FramesUntil(d, 12, [] { return LoadingManager::sceneCurrent() == "GamePlay"; }));
    EXPECT_TRUE(Lessons::Done(Lessons::kSpaceShooter));
    EXPECT_EQ(GameSetup::stageSelect, 1);

    // The first battle: the bot answers every step of the lesson as a player.
    auto* lesson = SceneOf(d).FindObjectOfType<Tutorial_Map1>();
    ASSERT_TRUE(lesson);
    int bombers = ResourcesData::Instance().GetItemDatabase(ItemID::b52)->quantity();
    auto won = Send(d, "autoplay");
    ASSERT_TRUE(won["won"].get<bool>()) << won.dump();
    EXPECT_EQ(lesson->step, 35);
    for (std::string_view key : {Lessons::kBuildGun, Lessons::kCallWave, Lessons::kUpgradeGun, Lessons::kHeroMove,
                                 Lessons::kHeroSkill, Lessons::kItem, Lessons::kFirstBattle})
        EXPECT_TRUE(Lessons::Done(key)) << key;
    EXPECT_EQ(ResourcesData::Instance().GetItemDatabase(ItemID::b52)->quantity(), bombers) << "the lesson's strike was free";
    BoardsToMenu(d);

    // After stage 1: the burn gun is handed over, and the hand leads to stage 2 with it in the loadout.
    ASSERT_TRUE(FramesUntil(d, 3, [&] { return SceneOf(d).FindObjectOfType<Tutorial_Menu_EndStage1>(); }));
    ASSERT_TRUE(FollowHand(d, 60, [] { return LoadingManager::sceneCurrent() == "GamePlay"; }))
        << Send(d, "buttons").dump() << SceneOf(d).FindObjectOfType<Tutorial_Menu_EndStage1>()->step;
    EXPECT_TRUE(ResourcesData::Instance().GetGunDatabase(GunID::burnGun)->unlocked());
    EXPECT_TRUE(Lessons::Done(Lessons::kMenuStage2));
    EXPECT_EQ(GameSetup::stageSelect, 2);
    auto guns = GameDatas::gunsUsed();
    EXPECT_NE(std::find(guns.begin(), guns.end(), GunID::burnGun), guns.end());

    // Stage 2 opens the burn gun's board; the bot closes it and wins.
    won = Send(d, "autoplay");
    ASSERT_TRUE(won["won"].get<bool>()) << won.dump();
    EXPECT_TRUE(Lessons::Done(Lessons::kNewGun));
    EXPECT_TRUE(Lessons::Done(Lessons::kHintRocket)) << "guns were built on stage 2";
    BoardsToMenu(d);

    // After stage 2: Scarlett's skill point, then stage 3.
    const HeroDatabase* scarlett = ResourcesData::Instance().GetHeroDatabase(HeroID::scarlett);
    ASSERT_TRUE(FollowHand(d, 90, [] { return LoadingManager::sceneCurrent() == "GamePlay"; }))
        << Send(d, "buttons").dump() << SceneOf(d).FindObjectOfType<Tutorial_Menu_EndStage2>()->step << " "
        << GameDatas::StageCurrent();
    EXPECT_TRUE(Lessons::Done(Lessons::kMenuStage3));
    EXPECT_EQ(GameSetup::stageSelect, 3);
    EXPECT_GT(scarlett->levelBasicStrength(), 0);
}

TEST(GuidedPathTest, AReturningPlayerIsGuidedNoMore) {
    Driver d(FreshGame("guided-done"));
    for (std::string_view key : {Lessons::kSpaceShooter, Lessons::kBuildGun, Lessons::kCallWave, Lessons::kUpgradeGun,
                                 Lessons::kHeroMove, Lessons::kHeroSkill, Lessons::kItem, Lessons::kFirstBattle})
        Send(d, "pref int " + std::string(key) + " 1");
    Send(d, "start");
    ASSERT_TRUE(Within(d, 20, [&] { return TapAction(d, "GameLoadStart_Controller.Play"); }));
    ASSERT_TRUE(FramesUntil(d, 5, [] { return LoadingManager::sceneCurrent() == "GamePlay"; })) << "no shooter again";
    auto* lesson = SceneOf(d).FindObjectOfType<Tutorial_Map1>();
    ASSERT_TRUE(lesson);
    Send(d, "step 20");
    EXPECT_EQ(lesson->step, 0) << "no lesson again";
    EXPECT_FALSE(Hand::Find(SceneOf(d))->showing());

    // Nor in the menu, after either battle, once its lesson is done.
    for (int stage : {1, 2}) {
        Send(d, "pref int StarsLevelnormalStage" + std::to_string(stage) + " 3");
        Send(d, "pref int " + std::string(stage == 1 ? Lessons::kMenuStage2 : Lessons::kMenuStage3) + " 1");
        Send(d, "scene GameMenu");
        Send(d, "step 5");
        ASSERT_EQ(GameDatas::StageCurrent(), stage + 1);
        EXPECT_FALSE(Hand::Find(SceneOf(d))->showing()) << stage;
        auto* after1 = SceneOf(d).FindObjectOfType<Tutorial_Menu_EndStage1>();
        auto* after2 = SceneOf(d).FindObjectOfType<Tutorial_Menu_EndStage2>();
        ASSERT_TRUE(after1 && after2);
        EXPECT_EQ(after1->step + after2->step, 0) << stage;
    }
}

TEST(GuidedPathTest, ALessonLeftHalfWayResumesAtTheFirstStepNotDone) {
    Driver d(FreshGame("guided-resume"));
    Send(d, "pref int " + std::string(Lessons::kBuildGun) + " 1");
    Send(d, "battle normal 1 normal");
    auto* lesson = SceneOf(d).FindObjectOfType<Tutorial_Map1>();
    ASSERT_TRUE(lesson);
    // The build step is skipped: the battle runs on with the HUD back, and the wave call is the first step.
    ASSERT_TRUE(FramesUntil(d, 40, [&] { return lesson->step >= 12; }));
    Send(d, "step 1");
    EXPECT_GT(engine::Time::timeScale, 0) << "a skipped step holds nothing";
    Hand* hand = Hand::Find(SceneOf(d));
    EXPECT_TRUE(hand->showing()) << "the hand is on the wave marker";
}

}  // namespace
}  // namespace redoubt::testing
