// Guided play through the whole game: the hint hand, the dialogue, the battle's guided steps and hints,
// and the menu's button highlighting and hero step, each driven by pointer input as a player gives it.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "../foundation/FoundationDriver.h"
#include "battle/BattleCamera.h"
#include "battle/CameraViews.h"
#include "battle/GunTable.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "battle/GunInfoTable.h"
#include "battle/Map.h"
#include "battle/WaveMarkers.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/Language.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/HeroCatalog.h"
#include "menus/SelectStage.h"
#include "tutorials/BattleHints.h"
#include "tutorials/BattleSteps.h"
#include "tutorials/Hand.h"
#include "tutorials/Lessons.h"
#include "tutorials/MenuSteps.h"
#include "tutorials/Talk.h"
#include "units/GunAttack.h"
#include "units/GunPoint.h"

namespace redoubt::testing {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

engine::Scene& SceneOf(Driver& d) { return d.game().engine().scene(); }

template <class T>
T* Find(Driver& d) {
    return SceneOf(d).FindObjectOfType<T>(true);
}

// The command is text, so the coordinates go through std::to_string, which writes six decimals. A
// tap takes effect within Send, so tests can check its result on the next line without a step.
void TapScreen(Driver& d, Vec2 at) { Send(d, "tap " + std::to_string(at.x) + " " + std::to_string(at.y)); }

// For positions the hand reports, such as posHint, which are in hint space and not in screen
// pixels; passing one straight to TapScreen would touch the wrong place.
void TapHint(Driver& d, Vec3 hint) { TapScreen(d, HintSpace::ToScreen(hint)); }

/// Builds a gun as the player does: from its bar slot onto the point.
void BuildByDrag(Driver& d, GunID gun, GunPoint* point) {
    // The gun must have a slot on this battle's bar, so set GunsUsed before the battle starts if
    // the default bar lacks it.
    GameObject& slot = GunTable::Instance()->GetGunTableItem(gun)->gameObject();
    Vec2 from = HintSpace::ToScreen(HintSpace::Of(slot));
    // The two ends need different conversions: the slot is UI and goes through hint space, while
    // the point stands in the world and goes through the main camera.
    Vec2 to = CameraManager::GetCamera("main")->WorldToScreen(point->transform().position2());
    // Whether the gun was really built is left to the caller, which checks occupied(). One test
    // counts on the drop being refused, so an expectation here would break it.
    Send(d, "drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " " + std::to_string(to.x) + " " +
                std::to_string(to.y));
}

/// A battle whose opening has ended.
void Battle(Driver& d, const std::string& setup) {
    Send(d, "battle " + setup);
    // Instance() is tested first because the lambda may run before the view object exists.
    // ASSERT_TRUE needs a void function and on failure returns from this helper only, so the
    // calling test runs on.
    ASSERT_TRUE(FramesUntil(d, 10, [] { return Camera_ViewStart::Instance() && Camera_ViewStart::Instance()->complete; }));
}


// The hints follow one another without Off on purpose. Each one notes the camera state it finds,
// so the order of calls decides what Off gives back at the end.
TEST(GuidedPlayTest, TheHandMirrorsRightOfFourAndGivesTheCameraBackAsItWasFirst) {
    Driver d(FreshGame("hand"));
    Battle(d, "normal 3 normal");
    Hand* hand = Find<Hand>(d);
    ASSERT_TRUE(hand);
    ASSERT_TRUE(Camera_Movement::Active());
    struct Case {
        float x;
        bool mirrored;
    };
    // The limit is strict: exactly 4 is still drawn plain and 4.01 is mirrored. The -3 case comes
    // last to show that the mirror is also taken away again.
    for (Case c : {Case{4.f, false}, Case{4.01f, true}, Case{-3.f, false}}) {
        hand->Hint(Vec3{c.x, 0, 0}, 2);
        Send(d, "step 0.1");
        EXPECT_EQ(hand->mirrored, c.mirrored) << c.x;
        EXPECT_EQ(SceneOf(d).Find("Hints/Hand/BodyMirror")->activeSelf(), c.mirrored) << c.x;
    }
    // Near the top of the screen the hand reaches up from below instead.
    hand->Hint(Vec3{5.f, 3.f, 0}, 2);
    Send(d, "step 0.1");
    // Both flags hold at once here, x = 5 giving the mirror and y = 3 the reach from below, so a
    // fourth body is shown and the plain mirrored one must go.
    EXPECT_TRUE(hand->reachingUp && hand->mirrored);
    EXPECT_TRUE(SceneOf(d).Find("Hints/Hand/BodyUpMirror")->activeSelf());
    EXPECT_FALSE(SceneOf(d).Find("Hints/Hand/BodyMirror")->activeSelf());
    // Four hints without Off between them: the last one found the camera already held.
    EXPECT_FALSE(Camera_Movement::Active());
    hand->Off();
    EXPECT_FALSE(Camera_Movement::Active()) << "the hand gives back what the latest hint found";
    EXPECT_FALSE(hand->showing());
    // The camera was inactive before this hint, so Off must leave it inactive. Only after
    // SetActive(true) does the same pair of calls end with the camera active.
    hand->Hint(Vec3{0, 0, 0}, 1);
    hand->Off();
    EXPECT_FALSE(Camera_Movement::Active());
    Camera_Movement::SetActive(true);
    hand->Hint(Vec3{0, 0, 0}, 2);
    hand->Off();
    EXPECT_TRUE(Camera_Movement::Active());
}

// Time in the battle is stopped by isTutorial, so the hand can move only by real time. The pause
// is a second, separate flag, and that one must stop the hand as well.
TEST(GuidedPlayTest, TheDragHintSlidesInRealTimeHoldsWhilePausedAndItsTrailFollows) {
    Driver d(FreshGame("drag"));
    Battle(d, "normal 3 normal");
    Hand* hand = Find<Hand>(d);
    GamePlay_State::Instance()->SetIsTutorial(true);  // time stands still; the hand does not
    hand->Hint(Vec2{-3, 0}, Vec2{3, 0}, 2);
    // Of the 0.5 s, 0.3 s go to the press and 0.2 s to the slide: 0.2 * 7 = 1.4, so the hand is
    // near x = -1.6, well between the two ends.
    Send(d, "step 0.5");  // pressed (0.3 s), then sliding at 7 a second
    float x = hand->position().x;
    EXPECT_GT(x, -3.f);
    EXPECT_LT(x, 3.f);
    HandLine* line = Find<HandLine>(d);
    ASSERT_TRUE(line && line->gameObject().activeInHierarchy());
    // The slide starts at x = -3, so the distance covered is x + 3, about 1.4 here, and the trail
    // has to be that long.
    EXPECT_NEAR(line->length, x + 3.f, 0.15f);
    GamePlay_State::Instance()->SetIsPauseGame(true);
    Send(d, "step 0.3");
    EXPECT_EQ(SceneOf(d).Find("Hints")->Get<engine::CanvasGroup>()->alpha, 0) << "out of sight under the pause";
    // At 7 a second, 0.12 is about 0.017 s of sliding, one frame at sixty a second. The position
    // is then read again, and from there on it must not move at all.
    EXPECT_NEAR(hand->position().x, x, 0.12f) << "at most the step already under way";
    float held = hand->position().x;
    Send(d, "step 0.3");
    EXPECT_FLOAT_EQ(hand->position().x, held);
    GamePlay_State::Instance()->SetIsPauseGame(false);
    // About 4.6 units are left, which take some 0.66 s, so 1.5 s runs well past the end of the
    // slide. The hint must still count as dragging and end only with Off.
    Send(d, "step 1.5");
    EXPECT_TRUE(hand->dragging());
    hand->Off();
    EXPECT_FALSE(line->gameObject().activeInHierarchy());
}

TEST(GuidedPlayTest, ALineIsTappedOutThenAwayAndTheBattleGetsBackWhatItHad) {
    Driver d(FreshGame("talk"));
    Battle(d, "normal 3 normal");
    auto* talk = Find<GameTutorials_TalkHandle>(d);
    GamePlay_State* state = GamePlay_State::Instance();
    ASSERT_TRUE(talk && state);
    bool done = false;
    // The lambda is a coroutine and reads its captures through the closure object, so it is kept
    // in a named local that outlives the routine. Starting a temporary lambda would leave the
    // captures dangling.
    auto script = [&]() -> engine::Routine {
        co_await talk->Talk("girl_Talk10", TypeCharacterTalk::girl);
        done = true;
    };
    talk->StartRoutine(script());
    // No step is needed before this: StartRoutine runs the script up to its first wait, by which
    // time the panel is chosen, the battle held and the battle's UI put away.
    CharacterTalk* panel = talk->characterTalk;
    ASSERT_EQ(panel, talk->Panel(TypeCharacterTalk::girl));
    EXPECT_TRUE(panel->active);
    EXPECT_TRUE(state->isTutorial);
    EXPECT_EQ(engine::Time::timeScale, 0) << "the battle stands still while the line waits";
    EXPECT_FALSE(GamePlay_UIs::Instance()->activeUI);
    // Kept short so that the line is still being typed at the first tap. With a longer step the
    // text would be complete and that tap would close the panel instead.
    Send(d, "step 0.05");
    ASSERT_TRUE(panel->textRuner->activate) << "still typing";
    Vec2 middle = engine::Canvas::ScreenSize() * 0.5f;
    TapScreen(d, middle);
    EXPECT_TRUE(panel->active) << "the first tap only finishes the line";
    EXPECT_FALSE(panel->textRuner->activate);
    EXPECT_EQ(panel->textRuner->textMesh->text, language::LanguageManager::GetText("girl_Talk10"));
    TapScreen(d, middle);
    EXPECT_FALSE(panel->active);
    EXPECT_FALSE(state->isTutorial);
    EXPECT_TRUE(GamePlay_UIs::Instance()->activeUI);
    // Together the two steps bracket the one second wait: after 0.8 s the caller is still held,
    // and after 0.8 + 0.3 = 1.1 s it has gone on.
    Send(d, "step 0.8");
    EXPECT_FALSE(done) << "the caller goes on a second after the panel has gone";
    Send(d, "step 0.3");
    EXPECT_TRUE(done);
    TapScreen(d, middle);  // a panel that does not talk ignores taps
    EXPECT_FALSE(panel->active);

    // Inside a step that already holds the battle, the line leaves it held.
    state->SetIsTutorial(true);
    // The same script is started a second time, so its flag is cleared first. This round differs
    // only in isTutorial being true beforehand, which is the value the line must put back.
    done = false;
    talk->StartRoutine(script());
    TapScreen(d, middle);
    TapScreen(d, middle);
    EXPECT_TRUE(state->isTutorial);
}

// The money is followed through the whole step: the price is added once the hand shows, and the
// build takes it off again, so the player ends with what he had.
TEST(GuidedPlayTest, TheBuildStepCostsNothingAndAnyLitPointCompletesIt) {
    Driver d(FreshGame("build"));
    Battle(d, "normal 3 normal");
    auto* guns = Find<GameTutorials_GunHandle>(d);
    std::vector<GunPoint*> points = Map::GetGunPoint();
    ASSERT_GE(points.size(), 3u);
    GunPoint* hinted = points[0];
    GunPoint* other = points[1];
    int money = GamePlay_Data::Money();
    ASSERT_TRUE(guns->BuildGun(GunID::miniGun, hinted, {hinted, other}));
    // This refused call comes while the first step is already under way and must not disturb it:
    // the checks below still follow the miniGun step.
    EXPECT_FALSE(guns->BuildGun(GunID::burnGun, hinted, {hinted})) << "a gun the battle lacks starts nothing";
    // characterTalk is tested for null first, because the lambda runs from the first frame on and
    // the panel may not have been chosen yet.
    ASSERT_TRUE(FramesUntil(d, 5, [&] { return guns->talkHandle->characterTalk && guns->talkHandle->characterTalk->active; }));
    EXPECT_EQ(engine::Time::timeScale, 0);
    Vec2 middle = engine::Canvas::ScreenSize() * 0.5f;
    // The first tap finishes the typing and the second closes the panel. Only then does the hand
    // appear, so dropping either tap makes the wait for the hand time out.
    TapScreen(d, middle);
    TapScreen(d, middle);
    Hand* hand = guns->GetHand();
    ASSERT_TRUE(FramesUntil(d, 3, [&] { return hand->showing() && hand->dragging(); }));
    int price = ResourcesData::Instance().GetGunDatabase(GunID::miniGun)->price();
    EXPECT_EQ(GamePlay_Data::Money(), money + price);
    EXPECT_EQ(engine::Time::timeScale, 0) << "held until the gun is built";
    // Built on the other lit point, not the one the hand shows.
    Vec2 from = HintSpace::ToScreen({hand->dragFrom().x, hand->dragFrom().y, 0});
    engine::Camera* cam = CameraManager::GetCamera("main");
    Vec2 to = cam->WorldToScreen(other->transform().position2());
    Send(d, "drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " " + std::to_string(to.x) + " " +
                std::to_string(to.y));
    ASSERT_TRUE(other->occupied());
    Send(d, "step 0.1");
    EXPECT_FALSE(hand->showing());
    EXPECT_FALSE(GamePlay_State::Instance()->isTutorial);
    EXPECT_EQ(GamePlay_Data::Money(), money) << "the build was paid for by the step";
}

// Four rounds on one battle, each leaving its guns standing for the next: points 0 and 1 are
// filled first, then 3, while 2 must stay empty. The order of the rounds therefore matters.
TEST(GuidedPlayTest, ABuildStepLeadsToAFreeLitPointWaitsOnAnUnlitDropAndPassesWhenAllAreBuilt) {
    Driver d(FreshGame("build-taken"));
    Battle(d, "normal 3 normal");
    auto* guns = Find<GameTutorials_GunHandle>(d);
    std::vector<GunPoint*> points = Map::GetGunPoint();
    ASSERT_GE(points.size(), 4u);
    GunPoint* hinted = points[0];
    GunPoint* other = points[1];
    BuildByDrag(d, GunID::miniGun, hinted);
    ASSERT_TRUE(hinted->occupied());
    Send(d, "step 1");

    // The hinted point is built: the hand leads to the lit point still free.
    int money = GamePlay_Data::Money();
    ASSERT_TRUE(guns->BuildGun(GunID::miniGun, hinted, {hinted, other}));
    ASSERT_TRUE(FramesUntil(d, 5, [&] { return guns->talkHandle->characterTalk && guns->talkHandle->characterTalk->active; }));
    Vec2 middle = engine::Canvas::ScreenSize() * 0.5f;
    TapScreen(d, middle);
    TapScreen(d, middle);
    Hand* hand = guns->GetHand();
    ASSERT_TRUE(FramesUntil(d, 3, [&] { return hand->showing() && hand->dragging(); }));
    // dragTo is in hint space, so the point's world position is converted before the two are
    // compared. Aiming at the hinted point, which is taken, would fail here.
    Vec3 free = HintSpace::ChangePositionToUI(other->transform().position());
    EXPECT_NEAR(hand->dragTo().x, free.x, 1e-3);
    EXPECT_NEAR(hand->dragTo().y, free.y, 1e-3);
    BuildByDrag(d, GunID::miniGun, other);
    ASSERT_TRUE(other->occupied());
    // Time for the step to finish before the next one begins. The balance is then unchanged, since
    // the gift covered the gun exactly.
    Send(d, "step 2.5");
    EXPECT_EQ(GamePlay_Data::Money(), money);

    // A gun dropped on a point that is not lit is not built, and the step waits on, the gift kept.
    GunPoint* unlit = points[2];
    ASSERT_FALSE(unlit->occupied());
    money = GamePlay_Data::Money();
    ASSERT_TRUE(guns->BuildGun(GunID::miniGun, points[3], {points[3]}));
    ASSERT_TRUE(FramesUntil(d, 5, [&] { return guns->talkHandle->characterTalk && guns->talkHandle->characterTalk->active; }));
    TapScreen(d, middle);
    TapScreen(d, middle);
    ASSERT_TRUE(FramesUntil(d, 3, [&] { return hand->showing() && hand->dragging(); }));
    // The gift is measured as the difference in the balance, so the check after the refused drop
    // shows both that no gun was paid for and that the gift was not taken back.
    int gift = GamePlay_Data::Money() - money;
    BuildByDrag(d, GunID::miniGun, unlit);
    Send(d, "step 0.5");
    EXPECT_FALSE(unlit->occupied());
    EXPECT_TRUE(hand->showing());
    EXPECT_EQ(engine::Time::timeScale, 0);
    EXPECT_EQ(GamePlay_Data::Money(), money + gift);
    // The step was still waiting, so the drop on its one lit point is accepted and ends it.
    // Without this the last round would begin with the battle still held.
    BuildByDrag(d, GunID::miniGun, points[3]);
    ASSERT_TRUE(points[3]->occupied());
    Send(d, "step 2.5");

    // Every lit point built: no line, no gift, nothing held.
    money = GamePlay_Data::Money();
    // The call still returns true though there is nothing to do; false is for a step that cannot
    // start, such as one for a gun the battle lacks.
    ASSERT_TRUE(guns->BuildGun(GunID::miniGun, hinted, {hinted, other}));
    Send(d, "step 0.2");
    EXPECT_FALSE(guns->talkHandle->characterTalk && guns->talkHandle->characterTalk->active);
    EXPECT_FALSE(hand->showing());
    EXPECT_FALSE(GamePlay_State::Instance()->isTutorial);
    EXPECT_GT(engine::Time::timeScale, 0);
    EXPECT_EQ(GamePlay_Data::Money(), money);
}

// The hand leads twice, first to the gun and then to the upgrade button in the panel this opens,
// so posHint is read afresh for each tap.
TEST(GuidedPlayTest, TheUpgradeStepLeadsToTheUpgradeButtonAndLeavesAGunAtItsTopAlone) {
    Driver d(FreshGame("upgrade"));
    Battle(d, "normal 3 normal");
    auto* guns = Find<GameTutorials_GunHandle>(d);
    GunPoint* point = Map::GetGunPoint()[0];
    // Nothing on the point: nothing happens.
    guns->UpgradeGun(point);
    Send(d, "step 0.1");
    EXPECT_FALSE(GamePlay_State::Instance()->isTutorial);

    BuildByDrag(d, GunID::miniGun, point);
    ASSERT_TRUE(point->occupied());
    Send(d, "step 1");
    GameObject* gun = point->gun();
    ASSERT_TRUE(gun && gun->Get<Gun_Data>());
    int money = GamePlay_Data::Money();
    guns->UpgradeGun(point);
    EXPECT_TRUE(GamePlay_State::Instance()->isTutorial);
    Hand* hand = guns->GetHand();
    ASSERT_TRUE(FramesUntil(d, 5, [&] { return hand->showing(); }));
    TapHint(d, hand->posHint);  // the gun
    ASSERT_EQ(GunInfoTable::GetGunObj(), gun);
    // The gun was just built and is at level 1, so the price of its next level is the one in entry
    // 2. By the time the panel is open the player has been given that sum.
    int next = gun->Get<Gun_Data>()->gunDatabase()->GetData(2)->price;
    EXPECT_EQ(GamePlay_Data::Money(), money + next);
    ASSERT_TRUE(FramesUntil(d, 2, [&] { return hand->showing(); }));
    TapHint(d, hand->posHint);  // its upgrade button
    Send(d, "step 0.1");
    EXPECT_FALSE(GamePlay_State::Instance()->isTutorial);
    EXPECT_FALSE(GunInfoTable::GetGunObj()) << "the panel is closed";
    // The step must also release the panel's lock, or it would outlast the step and stay on for
    // later use of the panel.
    EXPECT_FALSE(GunInfoTable::Instance()->lockTable);

    // At the top level the step holds nothing and pays nothing.
    Gun_Data* data = gun->Get<Gun_Data>();
    while (!data->IsMaxLevel()) ++data->level;
    money = GamePlay_Data::Money();
    guns->UpgradeGun(point);
    Send(d, "step 0.1");
    EXPECT_FALSE(GamePlay_State::Instance()->isTutorial);
    EXPECT_EQ(GamePlay_Data::Money(), money);
}

TEST(GuidedPlayTest, AWaveLeftWaitingIsPointedAtOnTheListedStagesOnlyAndAnyTouchEndsIt) {
    Driver d(FreshGame("nextwave"));
    Battle(d, "normal 3 normal");
    auto* hint = Find<Tutorial_HintNextWave>(d);
    Hand* hand = Find<Hand>(d);
    ASSERT_TRUE(FramesUntil(d, 30, [] { return DirectManager::IsAction(); }));
    // With the wait that follows, this places the hint between 4.5 and 6 s after the wave begins
    // waiting: not yet shown at 4.5, and shown within another 1.5.
    Send(d, "step 4.5");
    EXPECT_FALSE(hand->showing());
    ASSERT_TRUE(FramesUntil(d, 1.5, [&] { return hand->showing(); }));
    EXPECT_EQ(hint->hints, 1);
    EXPECT_EQ(hand->sortingOrder, 1) << "the marker hint draws under the other hints";
    EXPECT_FALSE(GamePlay_State::Instance()->isTutorial) << "the hint never holds the battle";
    Send(d, "tap 5 400");  // anywhere
    Send(d, "step 0.1");
    EXPECT_FALSE(hand->showing());
    // Time for a late record to appear. The hand goes on a touch at any place, but the lesson may
    // be marked as learned only when the marker itself is touched.
    Send(d, "step 1");
    EXPECT_FALSE(Lessons::Done(Lessons::kHintWave)) << "a touch elsewhere is no answer";
}

TEST(GuidedPlayTest, AWaveCalledFromItsHintEndsTheWaveHintsForGood) {
    Driver d(FreshGame("nextwave-done"));
    Battle(d, "normal 3 normal");
    Hand* hand = Find<Hand>(d);
    // The limit covers both waits in one: up to 30 s until a wave is waiting and up to 6 s more
    // until its hint.
    ASSERT_TRUE(FramesUntil(d, 40, [&] { return hand->showing(); }));
    // Copied before the first tap, because that tap ends the hint and the second one must land on
    // the same marker without the hand's help.
    Vec3 marker = hand->posHint;
    TapHint(d, marker);  // picks the marker
    Send(d, "step 1");
    EXPECT_TRUE(Lessons::Done(Lessons::kHintWave));
    TapHint(d, marker);  // and calls its wave
    Send(d, "step 0.5");
    EXPECT_FALSE(DirectManager::IsAction());

    // Another battle in the same game, so the lesson learned above still holds. The hint and the
    // hand are looked up again for it instead of using the pointers from the first battle.
    Battle(d, "normal 4 normal");
    ASSERT_TRUE(FramesUntil(d, 30, [] { return DirectManager::IsAction(); }));
    // Longer than the 6 s within which a stage 3 wave gets its hint, so a hint that was merely
    // late would still be caught.
    Send(d, "step 8");
    EXPECT_EQ(Find<Tutorial_HintNextWave>(d)->hints, 0);
    EXPECT_FALSE(Find<Hand>(d)->showing());
}

TEST(GuidedPlayTest, AStageOffTheListGetsNoWaveHint) {
    Driver d(FreshGame("nohint"));
    Battle(d, "normal 5 normal");
    ASSERT_TRUE(FramesUntil(d, 30, [] { return DirectManager::IsAction(); }));
    // Again past the 6 s in which the hint shows on a listed stage. The hints count also catches
    // one that had come and gone before the hand was checked.
    Send(d, "step 8");
    EXPECT_EQ(Find<Tutorial_HintNextWave>(d)->hints, 0);
    EXPECT_FALSE(Find<Hand>(d)->showing());
}

TEST(GuidedPlayTest, StageTwoPointsAtTheRocketGunWhenNothingIsBuiltAndOnlyThen) {
  {
    // The block ends this game before the next is opened. Much is reached through shared instances
    // such as GunTable and Map, so only one game should be running at a time.
    Driver d(FreshGame("stage2"));
    Battle(d, "normal 2 normal");
    Hand* hand = Find<Hand>(d);
    // A limit of 11 s against a delay of 10: the wait proves that the hint is not late, and the
    // duration check below that it is not early.
    ASSERT_TRUE(FramesUntil(d, 11, [&] { return hand->showing(); }));
    EXPECT_GE(GamePlay_Data::DurationPlay(), 10.0) << "only after 10 s of battle";
    GunTableItem* slot = GunTable::Instance()->GetGunTableItem(GunID::rocketGun);
    Vec3 at = HintSpace::Of(slot->gameObject());
    EXPECT_NEAR(hand->posHint.x, at.x, 1e-3f);
    EXPECT_NEAR(hand->posHint.y, at.y, 1e-3f);
    EXPECT_TRUE(Camera_Movement::Active() == false) << "the camera waits while the hand shows";
    Send(d, "tap 5 400");
    Send(d, "step 0.1");
    EXPECT_FALSE(hand->showing());
    // The counterpart of the check above: the touch that hides the hand must also return the
    // camera, or the player could no longer move the view.
    EXPECT_TRUE(Camera_Movement::Active());

  }
  {
    Driver e(FreshGame("stage2built"));
    Battle(e, "normal 2 normal");
    BuildByDrag(e, GunID::miniGun, Map::GetGunPoint()[0]);
    ASSERT_TRUE(Map::GetGunPoint()[0]->occupied());
    // The same 11 s in which the hint showed in the first game; here the one gun already built
    // must keep it away.
    Send(e, "step 11");
    EXPECT_FALSE(Find<Hand>(e)->showing());

    // A step that takes the hand over keeps it: the soft hint ends without hiding it.
    auto* guns = Find<GameTutorials_GunHandle>(e);
    Hand* hand = guns->GetHand();
    guns->HintBuild(GunID::rocketGun);
    ASSERT_TRUE(FramesUntil(e, 2, [&] { return hand->showing(); }));
    // Takes the hand over while the soft hint is still waiting. That hint then ends, and must
    // notice that the hand is no longer its own before calling Off.
    hand->Hint(Vec3{-2, 1, 0}, 2);
    Send(e, "step 0.5");
    EXPECT_TRUE(hand->showing());
    EXPECT_NEAR(hand->posHint.x, -2.f, 1e-4f);
    hand->Off();

    // A player who has built on stage 2 is not pointed at the rocket gun again, built or idle.
    EXPECT_TRUE(Lessons::Done(Lessons::kHintRocket));
    Battle(e, "normal 2 normal");
    // Nothing is built in this battle and the time is past the 10 s delay, so only the recorded
    // lesson can be what keeps the hand away.
    Send(e, "step 11");
    EXPECT_FALSE(Find<Hand>(e)->showing());
  }
}

TEST(GuidedPlayTest, TheBurnGunIsIntroducedOnItsBoardThenPointedAtOnStageTwoNormalOnce) {
    struct Case {
        const char* setup;
        bool hinted;
    };
    // Both cases get the same bar and the same unlocked gun, so the level, normal or hard, is the
    // only difference that can explain the result.
    for (Case c : {Case{"normal 2 normal", true}, Case{"normal 2 hard", false}}) {
        Driver d(FreshGame("burn"));
        // The bar and the unlocking must come before Battle, because the battle sets up its gun
        // slots as it starts.
        Send(d, "pref text GunsUsed [0, 3, 5]");
        ResourcesData::Instance().GetGunDatabase(GunID::burnGun)->Unlock();
        Battle(d, c.setup);
        // Without this check the hard case could pass for the wrong reason, with no hint simply
        // because the gun was not on the bar.
        ASSERT_TRUE(GunTable::Instance()->GetGunTableItem(GunID::burnGun)) << c.setup;
        Hand* hand = Find<Hand>(d);
        GamePlay_State* state = GamePlay_State::Instance();
        // The result is dropped on purpose: in the hard case the wait is meant to run out, and the
        // expectation below judges both cases.
        FramesUntil(d, 2, [&] { return state->isShowGunIntroduce; });
        EXPECT_EQ(state->isShowGunIntroduce, c.hinted) << c.setup;
        if (!c.hinted) {
            EXPECT_FALSE(FramesUntil(d, 2, [&] { return hand->showing(); })) << c.setup;
            continue;
        }
        EXPECT_EQ(engine::Time::timeScale, 0) << "the board holds the battle";
        // Closed as a player does: its button, then the hand on the burn gun's slot.
        GameObject* board = SceneOf(d).Find(GamePlay_UIs::Instance()->boardNoticeNewGun);
        ASSERT_TRUE(board && board->activeInHierarchy());
        std::vector<engine::Button*> buttons;
        board->GetAllInChildren<engine::Button>(buttons);
        ASSERT_FALSE(buttons.empty());
        // Relies on the first button found under the board being the one that closes it; a button
        // added ahead of it would be tapped instead.
        TapHint(d, HintSpace::Of(buttons.front()->gameObject()));
        ASSERT_TRUE(FramesUntil(d, 2, [&] { return hand->showing(); }));
        EXPECT_FALSE(state->isShowGunIntroduce);
        Vec3 at = HintSpace::Of(GunTable::Instance()->GetGunTableItem(GunID::burnGun)->gameObject());
        EXPECT_NEAR(hand->posHint.x, at.x, 1e-3f);
        EXPECT_TRUE(Lessons::Done(Lessons::kNewGun));

        // A player who has seen the board meets it no more.
        Battle(d, c.setup);
        // Same game and same setup as the battle that did show the board, so the recorded lesson
        // is the only thing that has changed.
        EXPECT_FALSE(FramesUntil(d, 3, [] { return GamePlay_State::Instance()->isShowGunIntroduce; }));
    }
}

TEST(GuidedPlayTest, OnlyTheChosenButtonWorksAndEveryButtonComesBackAsItWas) {
    Driver d(FreshGame("buttons"));
    Send(d, "scene GameMenu");
    Send(d, "step 1");
    engine::Scene& scene = SceneOf(d);
    GameObject* heroes = scene.Find("Menu/Bar/Heroes");
    GameObject* settings = scene.Find("Header/Settings");
    ASSERT_TRUE(heroes && settings);
    auto* locked = settings->Get<engine::Button>();
    // Switched off before ActiveOnly so that one button is already off when the state is noted.
    // Restoring by turning everything on would pass without it.
    locked->interactable = false;  // one the menu itself had switched off
    UIActivateTutorial::ActiveOnly(heroes);
    EXPECT_TRUE(heroes->Get<engine::Button>()->IsInteractable());
    auto buttons = Send(d, "buttons")["buttons"];
    ASSERT_EQ(buttons.size(), 1u) << buttons.dump();
    EXPECT_EQ(buttons[0]["path"], "Menu/Bar/Heroes");

    // A second hold without ActiveAll in between. It must not take the held state for the original
    // one, or the buttons would stay off after ActiveAll; the count at the end would show that.
    UIActivateTutorial::ActiveOnly(nullptr);
    EXPECT_TRUE(Send(d, "buttons")["buttons"].empty());
    // A board opened now has its buttons: they were not on when the rest were held.
    Board_UIs::Instance->OpenBoard("BoardSettings");
    Send(d, "step 0.5");
    EXPECT_FALSE(Send(d, "buttons")["buttons"].empty());
    Board_UIs::Instance->CloseBoard("BoardSettings");
    UIActivateTutorial::ActiveAll();
    EXPECT_EQ(UIActivateTutorial::held(), 0u);
    EXPECT_FALSE(locked->interactable) << "given back as it was, not switched on";
    // The test's own change is undone first, so that the final count sees the menu as it was at
    // the start.
    locked->interactable = true;
    Send(d, "step 0.5");
    EXPECT_GE(Send(d, "buttons")["buttons"].size(), 5u);
}

TEST(GuidedPlayTest, TheHeroStepLeadsToTheFirstSkillPointAndSkipsAHeroWithNoneToSpend) {
    Driver d(FreshGame("hero"));
    Send(d, "scene GameMenu");
    Send(d, "step 1");
    auto* step = GameTutorial_Menu_HeroHandle::Instance;
    ASSERT_TRUE(step);
    const HeroDatabase* scarlett = ResourcesData::Instance().GetHeroDatabase(HeroID::scarlett);
    // The step needs a point to spend and an untouched basic strength. Both are checked here, so
    // that a changed starting save fails at this place and not later as a missing hand.
    ASSERT_GT(scarlett->pointsUpgradeSkill(), 0);
    ASSERT_EQ(scarlett->levelBasicStrength(), 0);
    GameObject* board = SceneOf(d).Find("Boards/BoardHero");

    // A basic strength already raised: no board, no hand.
    scarlett->SetLevelBasicStrength(1);
    step->UpgradeSkill(HeroID::scarlett);
    Send(d, "step 0.5");
    EXPECT_FALSE(board->activeInHierarchy());
    EXPECT_FALSE(step->GetHand()->showing());
    // Set back to 0, or the step below would be skipped in the same way and the hand would not
    // appear.
    scarlett->SetLevelBasicStrength(0);

    bool done = false;
    auto script = [&]() -> engine::Routine {
        co_await step->IEUpgradeSkill(HeroID::scarlett);
        done = true;
    };
    step->StartRoutine(script());
    Hand* hand = step->GetHand();
    ASSERT_TRUE(FramesUntil(d, 1, [&] { return hand->showing(); }));
    auto buttons = Send(d, "buttons")["buttons"];
    ASSERT_EQ(buttons.size(), 1u) << buttons.dump();
    TapHint(d, hand->posHint);  // the heroes button
    // Waits for the board as well as the hand, since the hand may still be showing on the heroes
    // button and its old position would then be tapped.
    ASSERT_TRUE(FramesUntil(d, 3, [&] { return board->activeInHierarchy() && hand->showing(); }));
    buttons = Send(d, "buttons")["buttons"];
    ASSERT_EQ(buttons.size(), 1u) << buttons.dump();
    EXPECT_EQ(buttons[0]["path"], "Boards/BoardHero/Frame/Body/Skills/Basic/Upgrade");
    TapHint(d, hand->posHint);  // the basic strength's upgrade
    EXPECT_EQ(scarlett->levelBasicStrength(), 1);
    Send(d, "step 0.2");
    EXPECT_FALSE(hand->showing());
    // The step has two ends: the buttons come back as soon as the point is spent, while the
    // awaiting script goes on only once the board is closed.
    EXPECT_FALSE(done) << "waits for the board to be closed";
    EXPECT_GT(Send(d, "buttons")["buttons"].size(), 1u) << "every button back";
    Board_UIs::Instance->CloseBoard("BoardHero");
    Send(d, "step 0.2");
    EXPECT_TRUE(done);

    // A player who leaves the board by Escape without spending the point is not left with every button held.
    scarlett->SetLevelBasicStrength(0);
    done = false;
    step->StartRoutine(script());
    ASSERT_TRUE(FramesUntil(d, 1, [&] { return hand->showing(); }));
    TapHint(d, hand->posHint);
    ASSERT_TRUE(FramesUntil(d, 3, [&] { return board->activeInHierarchy() && hand->showing(); }));
    Send(d, "key Escape");
    Send(d, "step 0.5");
    EXPECT_TRUE(done);
    EXPECT_FALSE(hand->showing());
    EXPECT_EQ(scarlett->levelBasicStrength(), 0);
    EXPECT_GT(Send(d, "buttons")["buttons"].size(), 1u);
}

}  // namespace
}  // namespace redoubt::testing

namespace redoubt::testing {
namespace {

/// Taps wherever the hand shows until `done`, as a player following it would; false when it never got there.
template <class F>
bool FollowHand(Driver& d, Hand* hand, F done, int taps = 12) {
    // Each pass waits up to 4 s for a hint and taps it once. The limit on taps makes a hand that
    // leads nowhere end in false and not in an endless loop.
    for (int i = 0; i < taps && !done(); ++i) {
        if (!FramesUntil(d, 4, [&] { return done() || hand->showing(); })) return false;
        // The wait also ends when `done` becomes true, and the hand may then be hidden with an old
        // position, so no further tap is sent.
        if (done()) break;
        Send(d, "step 0.1");
        TapHint(d, hand->posHint);
        // Gives the tap time to act; otherwise the next pass could find the same hint still
        // showing and tap it twice.
        Send(d, "step 0.3");
    }
    // Asked once more, so that a goal reached by the very last tap still counts.
    return done();
}

TEST(GuidedPlayTest, TheMenuStepsLeadFromTheMapThroughTheLoadoutIntoTheBattle) {
    Driver d(FreshGame("menu"));
    // Written before the menu loads: three stars on stage 1 make stage 2 the current one, which is
    // the stage the script goes on to select.
    Send(d, "pref int StarsLevelnormalStage1 3");
    Send(d, "scene GameMenu");
    Send(d, "step 1");
    ASSERT_EQ(GameDatas::StageCurrent(), 2);
    ResourcesData::Instance().GetGunDatabase(GunID::burnGun)->Unlock();
    auto* stage = Find<GameTutorial_Menu_StageHandle>(d);
    auto* guns = Find<GameTutorial_Menu_GunInventoryHandle>(d);
    auto* play = Find<GameTutorial_Menu_PlayHandle>(d);
    ASSERT_TRUE(stage && guns && play);
    // Counts the steps finished. The goals below use >= because the script runs straight on from
    // one step to the next and may pass a number between two looks.
    int reached = 0;
    auto script = [&]() -> engine::Routine {
        co_await stage->IESelectStage(2, GameLevel::normal);
        reached = 1;
        co_await guns->IESelectGun(GunID::burnGun);
        reached = 2;
        co_await play->IEPlay();
        reached = 3;
    };
    stage->StartRoutine(script());
    Hand* hand = stage->GetHand();
    ASSERT_TRUE(FollowHand(d, hand, [&] { return reached >= 1; })) << "the stage's normal level";
    EXPECT_EQ(GameSetup::stageSelect, 2);
    EXPECT_TRUE(Shown(d, "Boards/BoardSelectStage"));
    ASSERT_TRUE(FollowHand(d, hand, [&] { return reached >= 2; })) << "the burn gun, selected then taken";
    auto used = GameDatas::gunsUsed();
    EXPECT_NE(std::find(used.begin(), used.end(), GunID::burnGun), used.end());
    ASSERT_TRUE(FollowHand(d, hand, [&] { return reached >= 3; })) << "play";
    EXPECT_FALSE(hand->showing());
    EXPECT_TRUE(Find<menus::BoardSelectStage>(d)->play) << "the battle is loading";

    // A gun already in the loadout: its step ends at once.
    bool again = false;
    auto second = [&]() -> engine::Routine {
        co_await guns->IESelectGun(GunID::burnGun);
        again = true;
    };
    // Checked without any step in between, so the routine must run to its end inside StartRoutine,
    // with no wait and no hint.
    guns->StartRoutine(second());
    EXPECT_TRUE(again);
}

/// The bot meets a step that holds the battle: it taps the line through and builds where the hand drags.
TEST(GuidedPlayTest, TheBotAnswersAHeldStepByPointer) {
    Driver d(FreshGame("bot"));
    Battle(d, "normal 3 normal");
    auto* guns = Find<GameTutorials_GunHandle>(d);
    GunPoint* point = Map::GetGunPoint()[4];
    // Only this one point is lit, so a gun standing on it afterwards shows that the bot went where
    // the hand led.
    ASSERT_TRUE(guns->BuildGun(GunID::miniGun, point, {point}));
    // The step holds the battle's time, so wave 2 can be reached only if the bot first taps the
    // line away and builds the gun.
    auto played = Send(d, "autoplay wave 2");
    EXPECT_EQ(played["wave"], 2);
    EXPECT_TRUE(point->occupied()) << "built where the hand led";
    EXPECT_FALSE(GamePlay_State::Instance()->isTutorial);
    EXPECT_FALSE(guns->talkHandle->characterTalk->active);
}

}  // namespace
}  // namespace redoubt::testing
