// The menu scene through the driver: the world map's star rule and opening of a newly reached stage, the
// start-up boards, the header's count, the settings boards and the reward notifications.
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <mutex>

#include <nlohmann/json.hpp>

#include "../foundation/FoundationDriver.h"
#include "QuietMenu.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "battle/Waves.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/Effects.h"
#include "foundation/GameDatas.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Notices.h"
#include "foundation/SavePrefs.h"
#include "menus/Boards.h"
#include "menus/Header.h"
#include "menus/HeroInventory.h"
#include "menus/RewardNotifications.h"
#include "menus/SettingsBoards.h"
#include "menus/WorldMap.h"
#include "platform/Notifications.h"

namespace redoubt::testing {
namespace {

// Looks the map's table up by its path in the current scene and returns null when the node is
// absent, so a test can assert on it first. The pointer belongs to the scene it was found in, so a
// test that loads the menu again calls this again.
StageTargetTable* Table(Driver& d) {
    auto* o = d.game().engine().scene().Find("WorldMap/Scroll/Content");
    return o ? o->Get<StageTargetTable>() : nullptr;
}

// Joins the board names in the order StackNames gives them, with a space after each. An empty
// string means an empty stack or no Board_UIs instance, so the two cannot be told apart here.
// Callers compare with "" or test for a leading name with rfind(name, 0).
std::string Stack() {
    std::string s;
    if (Board_UIs::Instance)
        for (auto& n : Board_UIs::Instance->StackNames()) s += n + " ";
    return s;
}

TEST(WorldMapTest, StarRequirementFollowsTheRule) {
    struct Case { int stage, need; };
    // The expected numbers are (stage - 1) times a factor: 3 x 1 at stage 4, 4 x 2 at stage 5, 9 x
    // 3 at stage 10, 38 x 8 at stage 39 and 39 x 9 at stage 40. The pairs 4/5 and 39/40 pin two
    // places where the factor steps up, and stage 80 shows it still at 9.
    for (Case c : {Case{1, 0}, {2, 1}, {4, 3}, {5, 8}, {10, 27}, {39, 38 * 8}, {40, 39 * 9}, {80, 79 * 9}})
        EXPECT_EQ(StarsToUnlockStage(c.stage), c.need) << "stage " << c.stage;
}

TEST(WorldMapTest, AStageIsFocusedOnlyWithEnoughStarsAndOnceReached) {
    Driver d(FreshGame("map-stars"));
    // Stages 1 to 4 won with stars 2, 2, 2, 1: 7 stars, stage 5 current, which asks for 8.
    GameDatas::SetStarsStage(1, GameLevel::normal, 2);
    GameDatas::SetStarsStage(2, GameLevel::normal, 2);
    GameDatas::SetStarsStage(3, GameLevel::normal, 2);
    GameDatas::SetStarsStage(4, GameLevel::normal, 1);
    // Marks stage 5 as already opened on the map. Left one behind the current stage, the mark
    // would start the opening sequence, which focuses the stage before first.
    GameDatas::SetStageUnlockCurrent(5);
    QuietMenu(d);
    Send(d, "step 2");
    auto* table = Table(d);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->stageTargets.size(), 70u) << "the map holds at least seventy stages";
    EXPECT_EQ(table->stageTarget, table->GetStageTarget(5)) << "the menu start shows the current stage";
    // The menu start already stands on stage 5, so the focus is moved to 4 first. Without this a
    // refused selection of 5 could not be told from an accepted one.
    table->ViewTarget(table->GetStageTarget(4));
    table->SelectTarget(table->GetStageTarget(5));
    EXPECT_EQ(table->stageTarget, table->GetStageTarget(4)) << "stage 5 cannot be focused with 7 stars";
    Send(d, "step 0.5");
    auto texts = Send(d, "texts")["texts"].dump();
    EXPECT_NE(texts.find("Collect 8"), std::string::npos) << "the requirement notice names 8 stars";

    // Raises stage 4 from 1 star to 2, so the sum goes from 7 to 2 + 2 + 2 + 2 = 8. That is
    // exactly what stage 5 asks for, which shows that meeting the requirement is enough.
    GameDatas::SetStarsStage(4, GameLevel::normal, 2);
    table->SelectTarget(table->GetStageTarget(5));
    EXPECT_EQ(table->stageTarget, table->GetStageTarget(5));
    // ViewTarget is held to the reached stages as well: with stage 5 current, asking it for stage
    // 6 leaves the focus where it was.
    table->ViewTarget(table->GetStageTarget(6));
    EXPECT_EQ(table->stageTarget, table->GetStageTarget(5)) << "a stage beyond the current one is never focused";
}

TEST(WorldMapTest, EveryStageTheMapOffersHasAWaveTable) {
    Driver d(FreshGame("map-tables"));
    QuietMenu(d);
    auto* table = Table(d);
    ASSERT_NE(table, nullptr);
    // Ties the map to the catalog's count, so a stage added to one and not to the other fails here
    // and not later in a battle.
    ASSERT_EQ(int(table->stageTargets.size()), ResourcesData::Instance().GetCountStage())
        << "the map offers the catalog's stages, no more and no fewer";
    // Builds the normal-mode table name from the stage number the node itself carries, then asks
    // the content store for it. This catches a node with a wrong number as well as a stage without
    // data.
    for (StageTarget* node : table->stageTargets) {
        std::string name = DataSpawnEnemy::NameFor(GameMode::normal, node->stage);
        EXPECT_TRUE(engine::Content::Get().HasData(name)) << "stage " << node->stage << " has no " << name;
    }
    // And a battle of the last stage really loads its table: the finale, on a map drawn from 3 to 10.
    auto r = Send(d, "battle normal " + std::to_string(table->stageTargets.size()) + " veryHard");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    // Eight seconds of game time let the battle start and read its wave table before the state is
    // asked for.
    Send(d, "step 8");
    auto st = Send(d, "state");
    EXPECT_GE(st["maxWave"].get<int>(), 12) << st.dump();
    // Compares with an empty array, so a missing field, which reads as null, fails as well as a
    // reported error.
    EXPECT_EQ(st["errors"], nlohmann::json::array());
}

TEST(WorldMapTest, TheFirstMenuAfterANewStagePlaysItsOpeningOnce) {
    Driver d(FreshGame("map-opening"));
    WinNormal(6, 3);  // stage 7 is current; the opening of 7 has not been shown
    // Six stages are won, so 7 is current, while the map's own mark stays at 6. This gap of one is
    // what makes the next menu start play the opening.
    GameDatas::SetStageUnlockCurrent(6);
    QuietMenu(d);
    Send(d, "step 0.2");
    auto* table = Table(d);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->stageTarget, table->GetStageTarget(6)) << "the stage before is focused first";
    EXPECT_FALSE(table->interactable) << "the map ignores taps during the opening";
    EXPECT_TRUE(table->GetStageTarget(7)->opening);
    // With the 0.2 s above this is 2.7 s after the menu start, by which time the opening has ended
    // and taps count again.
    Send(d, "step 2.5");
    EXPECT_EQ(table->stageTarget, table->GetStageTarget(7)) << "then the new stage takes the focus";
    EXPECT_TRUE(table->interactable);
    // The opening itself moves the mark from 6 to 7. That saved step is what keeps the second menu
    // start below from playing it again.
    EXPECT_EQ(GameDatas::StageUnlockCurrent(), 7);

    Send(d, "scene GameMenu");
    Send(d, "step 0.2");
    EXPECT_FALSE(Table(d)->GetStageTarget(7)->opening) << "the next menu start plays no opening";
}

TEST(WorldMapTest, ALevelOfTheFocusedStageOpensTheStageSelectForIt) {
    Driver d(FreshGame("map-level"));
    WinNormal(2, 3);
    GameDatas::SetStageUnlockCurrent(3);
    QuietMenu(d);
    Send(d, "step 1");
    auto* table = Table(d);
    StageTarget* two = table->GetStageTarget(2);
    StageTarget* three = table->GetStageTarget(3);
    // The next step needs stage 2 to be out of focus, so the test stops here if the menu started
    // anywhere but on 3.
    ASSERT_EQ(table->stageTarget, three);
    // A level of a node that is not focused only focuses it.
    table->SelectLevel(two, two->GetStageLevel(GameLevel::hard));
    EXPECT_EQ(table->stageTarget, two);
    // Half a second is longer than the 0.3 s a board waits before it opens, so an empty stack
    // means that no opening was pending.
    Send(d, "step 0.5");
    EXPECT_EQ(Stack(), "") << "nothing opened yet";
    // Hard of stage 2 is open (normal has 3 stars), very hard is not.
    table->SelectLevel(two, two->GetStageLevel(GameLevel::veryHard));
    Send(d, "step 0.5");
    EXPECT_EQ(Stack(), "") << "a locked level opens nothing";
    // Plants a wrong mode, so the check for the normal mode at the end proves that the map writes
    // the mode itself and does not rely on what was left there.
    GameSetup::gameMode = GameMode::arena;
    table->SelectLevel(two, two->GetStageLevel(GameLevel::hard));
    Send(d, "step 0.1");
    EXPECT_EQ(Stack(), "") << "the board opens 0.3 s later";
    // 0.1 s plus 0.4 s passes the 0.3 s delay. The choice is then read from GameSetup, where the
    // stage, the level and the mode must all match the tapped level.
    Send(d, "step 0.4");
    EXPECT_EQ(GameSetup::stageSelect, 2);
    EXPECT_EQ(GameSetup::gameLevel, GameLevel::hard);
    EXPECT_EQ(GameSetup::gameMode, GameMode::normal);
}

TEST(WorldMapTest, ATapOnAStageNotReachedOrALockedLevelIsAnsweredWithAShake) {
    Driver d(FreshGame("map-refuse"));
    WinNormal(2, 3);
    GameDatas::SetStageUnlockCurrent(3);
    QuietMenu(d);
    Send(d, "step 1");
    auto* table = Table(d);
    ASSERT_NE(table, nullptr);
    StageTarget* three = table->GetStageTarget(3);
    StageTarget* four = table->GetStageTarget(4);
    ASSERT_EQ(table->stageTarget, three);
    auto offset = [](engine::GameObject& o) { return o.transform.localPosition().x; };
    // Taken before the refusal and later compared for exact equality: the shake has to put the
    // same value back, not one close to it, or repeated refusals would make the node drift.
    const float rest = offset(four->gameObject());

    four->Select();  // the node's own button: stage 4 is not reached
    EXPECT_EQ(table->stageTarget, three) << "the focus stays";
    // Looks in the middle of the shake; the half second that follows is enough for it to end.
    Send(d, "step 0.05");
    EXPECT_NE(offset(four->gameObject()), rest) << "the node shakes";
    Send(d, "step 0.5");
    EXPECT_EQ(offset(four->gameObject()), rest) << "and comes back to its place";

    StageLevel* expert = three->GetStageLevel(GameLevel::veryHard);
    ASSERT_NE(expert, nullptr);
    // Stage 3 is reached but has no stars yet, so its very hard level is locked. If it were open,
    // the call below would open a board and not shake.
    ASSERT_FALSE(expert->unlocked);
    const float levelRest = offset(expert->gameObject());
    // Stage 3 has the focus, so this refusal comes from the lock and not from the rule that a
    // level of another node only moves the focus.
    table->SelectLevel(three, expert);
    Send(d, "step 0.05");
    EXPECT_NE(offset(expert->gameObject()), levelRest) << "a locked level shakes";
    // A second refusal while the first still shakes ends where the first began.
    table->SelectLevel(three, expert);
    Send(d, "step 0.6");
    EXPECT_EQ(offset(expert->gameObject()), levelRest);
    EXPECT_EQ(Stack(), "") << "nothing opened";
}

// Covers the fallback of the marker: normal already has stars and hard is locked, so no open level
// without stars is left, and the marker must not move on to a level that cannot be played.
TEST(WorldMapTest, TheLoopingMarkerCallsTheFirstLevelWithoutStars) {
    Driver d(FreshGame("map-marker"));
    WinNormal(1, 2);  // stage 1 normal has 2 stars, hard stays locked
    QuietMenu(d);
    Send(d, "step 1");
    auto* table = Table(d);
    StageTarget* one = table->GetStageTarget(1);
    table->ViewTarget(one);
    EXPECT_TRUE(one->GetStageLevel(GameLevel::normal)->gameObject().Find("TargetLoop")->activeSelf())
        << "hard is locked, so the marker stays on normal";
    EXPECT_FALSE(one->GetStageLevel(GameLevel::hard)->gameObject().Find("TargetLoop")->activeSelf());
}

TEST(StartUpTest, TheFirstRewardComesBeforeTheFreeHeroAndTheRestStillRun) {
    Driver d(FreshGame("startup"));
    // The state of a reward already marked due: the flag is set, one notification is counted and
    // the next time is a day ahead, so no further one falls due during the test.
    GameDatas::SetHasFirstReward(true);
    GameDatas::SetCountNoticeFirstReward(1);
    GameDatas::SetTimeGetFirstReward(DateTime::Now() + TimeSpan::FromDays(1));
    WinNormal(4, 1);  // stage 5: rating is due
    GameDatas::SetStageUnlockCurrent(5);
    Send(d, "scene GameMenu");
    Send(d, "step 0.5");
    // The flag is used up by the menu start that opens the box, so the same reward does not bring
    // the box up again.
    EXPECT_FALSE(GameDatas::hasFirstReward());
    std::string stack = Stack();
    // rfind with position 0 matches only at the start of the string, so this asks that the reward
    // board is the first name on the stack. The rating board needs only to be somewhere in it.
    EXPECT_EQ(stack.rfind("BoardFirstReward", 0), 0u) << stack;
    EXPECT_NE(stack.find("BoardRate"), std::string::npos) << stack;
    // The time was set a moment ago, so slightly less than 2 hours may be left; 1.9 leaves room
    // for the frames run since.
    EXPECT_GT(GameDatas::timePopRate(), DateTime::Now() + TimeSpan::FromHours(1.9)) << "the next request waits 2 hours";
}

TEST(StartUpTest, BackFromAHeroTrialTheHeroBoardShowsTheSavedSkills) {
    Driver d(FreshGame("trial"));
    GameDatas::SetLevelSkillHero(HeroID::raptor, "MainSkill", 2);
    // Settles the other start-up boards in advance: the rating is done, the thank-you window has
    // ended and the next reward is 30 days away. The hero board is then what the return to the
    // menu brings up.
    GameDatas::SetRateOnStore(true);
    GameDatas::SetTimeLifeBoardThankYou(DateTime::Now());
    GameDatas::SetCountNoticeFirstReward(1);
    GameDatas::SetTimeGetFirstReward(DateTime::Now() + TimeSpan::FromDays(30));
    Send(d, "battle tryHero 1 normal raptor");
    // The same record is read during the trial and after it. It gives 10 and then 2, so the level
    // is worked out at each call and the trial does not overwrite the saved value.
    const HeroDatabase* raptor = ResourcesData::Instance().GetHeroDatabase(HeroID::raptor);
    ASSERT_NE(raptor, nullptr);
    EXPECT_EQ(raptor->levelMainSkill(), 10) << "the trial's levels in the trial";
    GamePlay_Controller::Instance()->CallEndGame(true);
    Send(d, "step 5");
    ASSERT_EQ(Send(d, "state")["scene"], "GameMenu");
    EXPECT_EQ(GameSetup::gameMode, GameMode::normal);
    EXPECT_EQ(raptor->levelMainSkill(), 2) << "the saved levels once back";
    ASSERT_TRUE(Board_UIs::Instance->IsBoardActive("BoardHero")) << Stack();
    auto* board = Board_UIs::Instance->GetBoard<menus::BoardHero>("BoardHero");
    // The && chain checks the board, its inventory and the inventory's hero in that order, so none
    // is used while null, and the assertion stops the test before the hero is read.
    ASSERT_TRUE(board && board->heroInventory && board->heroInventory->hero());
    EXPECT_EQ(board->heroInventory->hero()->heroID, HeroID::raptor) << "on the hero just tried";
}

TEST(StartUpTest, TheRatingRequestStopsOnceThePlayerWentToTheStore) {
    Driver d(FreshGame("rate"));
    WinNormal(4, 1);
    GameDatas::SetStageUnlockCurrent(5);
    QuietMenu(d);
    // Clears the flag after the quiet start and loads the menu a second time, so that this second
    // start is the one that asks for a rating.
    GameDatas::SetRateOnStore(false);
    Send(d, "scene GameMenu");
    Send(d, "step 0.5");
    auto* rate = Board_UIs::Instance->GetBoard<BoardRate>("BoardRate");
    ASSERT_NE(rate, nullptr);
    ASSERT_TRUE(Board_UIs::Instance->IsBoardActive("BoardRate"));
    EXPECT_FALSE(Shown(d, "Boards/BoardRate/Frame/Body/Confirm")) << "no confirm before a star";
    rate->SetStar(4);
    rate->Confirm();
    EXPECT_TRUE(Board_UIs::Instance->IsBoardActive("BoardFeedback")) << "four stars go to the feedback board";
    EXPECT_FALSE(GameDatas::rateOnStore());
    // Uses the same board object again with five stars. Confirm goes by the star count set last,
    // so four and then five take the two different ways out.
    rate->SetStar(5);
    rate->Confirm();
    EXPECT_TRUE(GameDatas::rateOnStore()) << "five stars go to the store and end the requests";
}

TEST(BoardsTest, TheRewardBoxGrantsTheListOfItsNotificationOnce) {
    Driver d(FreshGame("box"));
    QuietMenu(d);
    Send(d, "step 0.5");
    auto* box = Board_UIs::Instance->GetBoard<BoardFirstReward>("BoardFirstReward");
    ASSERT_NE(box, nullptr);
    // Three packs are needed for the table below: counts 1 to 3 take their own pack, and 7, which
    // lies past the end, takes the last one's 800.
    ASSERT_EQ(box->allGiftPacks.size(), 3u);
    struct Case { int count; int gold; };
    // A running balance, brought up to date at the end of each round, so each case is compared
    // with its own grant and not with the sum of those before it.
    int gold = GameDatas::Gold();
    for (Case c : {Case{1, 300}, {2, 500}, {3, 800}, {7, 800}}) {
        GameDatas::SetCountNoticeFirstReward(c.count);
        Board_UIs::Instance->OpenBoard("BoardFirstReward");
        // The grant hangs on the end of one particular animation, so the end of another, reported
        // before the box is opened, must leave the gold alone.
        box->ClipAnimation_Complete("other");
        EXPECT_EQ(GameDatas::Gold(), gold) << "another animation grants nothing";
        box->Unbox();
        Send(d, "step 1");
        EXPECT_EQ(GameDatas::Gold(), gold + c.gold) << "notification " << c.count;
        EXPECT_FALSE(Shown(d, "Boards/BoardFirstReward/Frame/Body/Continue")) << "continue waits 2 s";
        Send(d, "step 2");
        EXPECT_TRUE(Shown(d, "Boards/BoardFirstReward/Frame/Body/Continue"));
        // The end of the animation has already paid the pack by now, so this direct call checks
        // that the grant cannot be collected a second time.
        box->GetReward();
        EXPECT_EQ(GameDatas::Gold(), gold + c.gold) << "granted once";
        gold = GameDatas::Gold();
        Board_UIs::Instance->CloseBoard("BoardFirstReward");
        Send(d, "step 0.5");
    }
}

TEST(BoardsTest, TheThankYouPresentIsPaidOnce) {
    Driver d(FreshGame("thanks"));
    QuietMenu(d);
    Board_UIs::Instance->OpenBoard("BoardThankYou");
    auto* board = Board_UIs::Instance->GetBoard<BoardThankYou>("BoardThankYou");
    int gold = GameDatas::Gold();
    board->ClaimReward();
    // Called again without a frame in between, so the guard has to work inside ClaimReward and
    // cannot depend on the button being hidden in time.
    board->ClaimReward();
    EXPECT_EQ(GameDatas::Gold(), gold + 300);
    EXPECT_FALSE(Shown(d, "Boards/BoardThankYou/Frame/Body/Claim"));
}

TEST(HeaderTest, GoldCountsInFiftyFramesAfterTheCoinsLand) {
    Driver d(FreshGame("gold"));
    // Set before the menu loads, so the header starts at 100 and has no earlier change still to
    // count.
    GameDatas::SetGold(100);
    QuietMenu(d);
    Send(d, "step 0.5");
    auto* gold = d.game().engine().scene().Find("Header/Gold/Value")->Get<Gold>();
    ASSERT_EQ(gold->shown, 100);
    // The gate is a static value and not part of the driver, so it outlives this game. It has to
    // be opened again below, or later counters in the same process would stay still.
    CounterGate::gold = false;
    GameDatas::SetGold(1100);
    Send(d, "step 0.5");
    EXPECT_EQ(gold->shown, 100) << "waits while coins fly";
    CounterGate::gold = true;
    // Far shorter than the fifty frames of a count, so the shown value must lie strictly between
    // 100 and 1100. The full second after it lets the count finish.
    Send(d, "step 0.05");
    EXPECT_GT(gold->shown, 100);
    EXPECT_LT(gold->shown, 1100);
    Send(d, "step 1");
    EXPECT_EQ(gold->shown, 1100);
}

TEST(HeaderTest, TheProfileShowsThePlayersLevelFromOneAndTheVipLevelFromZeroAndBothMoveTogether) {
    Driver d(FreshGame("profile"));
    GameDatas::SetPlayerLevel(1);
    QuietMenu(d, 0.2);
    engine::GameObject* profile = d.game().engine().scene().Find("Header/Profile");
    ASSERT_NE(profile, nullptr);
    // Gives a marker text for a missing node or component, so a broken path shows up as a readable
    // mismatch and not as a crash.
    auto text = [&](const char* path) {
        engine::GameObject* o = profile->Find(path);
        auto* t = o ? o->Get<engine::Text>() : nullptr;
        return t ? t->text : std::string("(no text)");
    };
    auto badge = [&] { return profile->Find("Badge")->Get<engine::Image>()->image; };
    const auto& vip = ResourcesData::Instance();
    // The saved level is 1. The player's chip shows one more, 2, while the VIP name and badge use
    // the 1 as it is. After the step the saved level is 2, which gives 3 and VIP 2.
    EXPECT_EQ(text("PlayerLevel/Value"), "2");
    EXPECT_EQ(text("Level"), "VIP 1");
    EXPECT_EQ(badge(), vip.GetVIPDatabase(1)->icon);

    // Enough points for the next step: the chip, the name and the badge all follow at once.
    GameDatas::SetPlayerExpCurrent(GameDatas::ExpPlayerForLevel(1));
    Send(d, "step 0.1");
    EXPECT_EQ(text("PlayerLevel/Value"), "3");
    EXPECT_EQ(text("Level"), "VIP 2");
    EXPECT_EQ(badge(), vip.GetVIPDatabase(2)->icon);
    // If both levels shared a picture, the badge check above would pass even with a badge that had
    // not changed.
    EXPECT_NE(vip.GetVIPDatabase(2)->icon, vip.GetVIPDatabase(1)->icon) << "each VIP level has a badge of its own";
}

TEST(NotificationTest, TenNotificationsComeDueOneAfterAnother) {
    GameOptions o = FreshGame("notify");
    o.clock = "2030-01-07T12:00:00Z";  // the wall clock moves with the frames
    Driver d(o);
    std::vector<platform::DesktopNotification> shown;
    // Takes the place of the desktop and keeps what would be shown. It refers to the local vector,
    // so it must be removed before the test returns.
    platform::Notifications::sink = [&](const platform::DesktopNotification& n) {
        shown.push_back(n);
        return true;
    };
    Send(d, "scene GameMenu");
    Send(d, "step 0.1");
    auto* n = NotificationBehavior::Instance();
    ASSERT_NE(n, nullptr);
    DateTime now = DateTime::Now();
    EXPECT_EQ(GameDatas::countNoticeFirstReward(), 1) << "the first run schedules one";
    // The first delay is 1.5 hours. The 5 s of tolerance cover the frames run between the
    // scheduling and the reading of the clock.
    EXPECT_NEAR((GameDatas::timeGetFirstReward() - now).TotalSeconds(), 1.5 * 3600, 5);
    n->CheckAndSchedule(now + TimeSpan::FromHours(1));
    EXPECT_EQ(GameDatas::countNoticeFirstReward(), 1) << "nothing more before it is due";
    EXPECT_FALSE(GameDatas::hasFirstReward());
    DateTime t = now;
    // The time is passed in as an argument, so weeks go by without moving the clock. Round i marks
    // notification i due and schedules number i + 1, with its delay counted from the check at t
    // and not from the old due time. Round 1, for example, raises the count to 2 and uses
    // kDelayHours[1].
    for (int i = 1; i < 10; ++i) {
        t = GameDatas::timeGetFirstReward() + TimeSpan::FromMinutes(1);
        n->CheckAndSchedule(t);
        EXPECT_TRUE(GameDatas::hasFirstReward());
        EXPECT_EQ(GameDatas::countNoticeFirstReward(), i + 1);
        EXPECT_NEAR((GameDatas::timeGetFirstReward() - t).TotalSeconds(), NotificationBehavior::kDelayHours[i] * 3600, 5);
    }
    // The tenth has no successor, so its time is cleared to zero and the count stays at 10, even
    // ten days later.
    t = GameDatas::timeGetFirstReward() + TimeSpan::FromMinutes(1);
    n->CheckAndSchedule(t);
    EXPECT_TRUE(GameDatas::timeGetFirstReward().IsZero()) << "after the tenth nothing is pending";
    n->CheckAndSchedule(t + TimeSpan::FromDays(10));
    EXPECT_EQ(GameDatas::countNoticeFirstReward(), 10) << "and nothing is ever scheduled again";

    // While the game runs, one that falls due is shown on the desktop once.
    GameDatas::SetTimeGetFirstReward(DateTime::Now() + TimeSpan::FromSeconds(1));
    // Clears the mark that one was already shown. The 2.5 s then run well past the due time at 1
    // s, so a list of exactly one also proves that later frames do not show it again.
    n->shownOnDesktop = false;
    Send(d, "step 2.5");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "GET REWARD!");
    EXPECT_EQ(shown[0].channel, "first_reward");
    platform::Notifications::sink = nullptr;
}

// The first start schedules the first notification before any menu, and the launch that finds one due
// opens the reward box at its first menu, whether it came through the start scene or straight into the menu.
TEST(NotificationTest, TheFirstStartSchedulesAndADueRewardOpensInTheSameLaunch) {
    {
        // Lives in its own block, so this game has ended before the launches below build theirs.
        Driver d(FreshGame("notify-start"));
        Send(d, "start");
        Send(d, "step 0.5");
        EXPECT_EQ(GameDatas::countNoticeFirstReward(), 1) << "scheduled at the first start";
        EXPECT_FALSE(GameDatas::timeGetFirstReward().IsZero());
    }
    // Runs the same due reward through both ways into the menu; the trace names the launch when a
    // check fails.
    for (const char* launch : {"start", "scene GameMenu"}) {
        SCOPED_TRACE(launch);
        Driver d(FreshGame("notify-due"));
        GameDatas::SetRateOnStore(true);
        GameDatas::SetTimeLifeBoardThankYou(DateTime::Now());
        GameDatas::SetCountNoticeFirstReward(1);
        GameDatas::SetTimeGetFirstReward(DateTime::Now() - TimeSpan::FromMinutes(1));
        Send(d, launch);
        Send(d, "step 0.5");
        // The start scene does not count as a menu, so this launch has to go on to one, while the
        // other is already there.
        if (std::string(launch) == "start") Send(d, "scene GameMenu");
        Send(d, "step 0.5");
        EXPECT_EQ(Stack().rfind("BoardFirstReward", 0), 0u) << Stack();
        EXPECT_FALSE(GameDatas::hasFirstReward());
        EXPECT_EQ(GameDatas::countNoticeFirstReward(), 2) << "and the next one is scheduled";
    }
}

// A game killed while it marks a due reward (after the reward's flag is written, before the next
// notification) keeps none of it, so the next start finds the reward due again and schedules the next one.
TEST(NotificationTest, ADueRewardIsMarkedWholeOrNotAtAll) {
    // Works on the preferences file directly, without a driver, because the process that writes it
    // has to be killed.
    const auto file = std::filesystem::path(FreshGame("notify-kill").data) / "prefs.db";
    const DateTime now = DateTime::UtcNow();
    const DateTime due = now - TimeSpan::FromMinutes(1);
    {
        // The store is closed again before the fork, so parent and child do not share an open
        // database. SavePrefs is given a plain pointer, so it is detached before the store is
        // destroyed.
        auto store = platform::PreferencesStore::Open(file);
        SavePrefs::Use(store.get());
        GameDatas::SetCountNoticeFirstReward(1);
        GameDatas::SetTimeGetFirstReward(due);
        SavePrefs::Use(nullptr);
    }
    // A real process is used because SIGKILL lets no destructor, flush or exit handler run. What
    // the parent then finds in the file is what a killed game would leave.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies at the line the check logs once the reward is marked due.
        struct KillAtDue final : spdlog::sinks::base_sink<std::mutex> {
            // A sink runs inside the logging call, so the process dies exactly between the write
            // of the flag and the scheduling of the next notification. The match depends on the
            // logged words: if they change, the child lives on and the check on its status fails.
            void sink_it_(const spdlog::details::log_msg& m) override {
                if (std::string_view(m.payload.data(), m.payload.size()).find("has come due") != std::string_view::npos)
                    raise(SIGKILL);
            }
            void flush_() override {}
        };
        // Added in the child after the fork, so the parent's logger does not get the sink.
        spdlog::default_logger()->sinks().push_back(std::make_shared<KillAtDue>());
        auto store = platform::PreferencesStore::Open(file);
        SavePrefs::Use(store.get());
        NotificationBehavior().CheckAndSchedule(now);
        // Reached only if the line was not logged. _exit leaves at once, without running the exit
        // handlers the child copied from the test process.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the due reward was never marked";

    // Opened afresh after the child's death, as the next start would do. A flag written without
    // its follow-up must have been dropped with the rest, leaving the count at 1 and the old due
    // time in place.
    auto store = platform::PreferencesStore::Open(file);
    SavePrefs::Use(store.get());
    EXPECT_FALSE(GameDatas::hasFirstReward());
    EXPECT_FALSE(GameDatas::timeGetFirstReward().IsZero()) << "still due, not cleared";
    EXPECT_NEAR((GameDatas::timeGetFirstReward() - due).TotalSeconds(), 0, 1);
    EXPECT_EQ(GameDatas::countNoticeFirstReward(), 1);
    // The same check with the same time now runs to its end, which shows that the interrupted one
    // left nothing in its way.
    NotificationBehavior().CheckAndSchedule(now);
    EXPECT_TRUE(GameDatas::hasFirstReward()) << "the next start marks it";
    EXPECT_EQ(GameDatas::countNoticeFirstReward(), 2) << "and schedules the next";
    SavePrefs::Use(nullptr);
}

TEST(SettingsTest, TheGraphicsLevelIsSavedWhenTheBoardCloses) {
    Driver d(FreshGame("settings"));
    QuietMenu(d);
    // Starts from a level other than the one the slider leads to, so that the save on closing can
    // be seen: 2 while the board is open, 0 afterwards.
    GameDatas::SetGraphic(2);
    Board_UIs::Instance->OpenBoard("BoardSettings");
    auto* board = Board_UIs::Instance->GetBoard<BoardSettings>("BoardSettings");
    board->SliderGraphicValueChanged(0.7f);
    EXPECT_EQ(GameDatas::Graphic(), 2) << "nothing yet while the board is open";
    Board_UIs::Instance->CloseBoard("BoardSettings");
    Send(d, "step 0.5");
    EXPECT_EQ(GameDatas::Graphic(), 0);
}

TEST(SettingsTest, TheArenaEntryStaysLockedBeforeStageFour) {
    Driver d(FreshGame("modes"));
    // Two stages won make stage 3 the current one, the last before the arena opens.
    WinNormal(2, 3);
    GameDatas::SetStageUnlockCurrent(3);
    QuietMenu(d);
    Board_UIs::Instance->OpenBoard("BoardGameMode");
    Send(d, "step 0.5");
    EXPECT_TRUE(Shown(d, "Boards/BoardGameMode/Frame/Body/Arena/Lock"));
    auto texts = Send(d, "texts")["texts"].dump();
    EXPECT_NE(texts.find("Opens at stage 4"), std::string::npos);
    // Calls the handler directly, past the lock drawn over the entry, so the refusal has to come
    // from the handler itself.
    d.game().engine().scene().Find("Boards/BoardGameMode/Frame/Body/Arena")->Get<GameModeArenaItem>()->OpenBoardArena();
    EXPECT_TRUE(Board_UIs::Instance->IsBoardActive("BoardGameMode")) << "a locked arena opens nothing";
}

TEST(MenuLayoutTest, EveryControlIsLargeEnoughAndNoTextOverflowsAtEachShape) {
    // At a height of 720 these widths are the shapes 4:3, 16:9 and 21:9.
    for (int width : {960, 1280, 1680}) {
        std::string size = std::to_string(width) + "x720";
        GameOptions o = FreshGame("layout-" + size);
        o.width = width;
        Driver d(o);
        WinNormal(3, 3);
        GameDatas::SetStageUnlockCurrent(4);
        QuietMenu(d);
        Send(d, "step 2");
        // Kept whole: a loop over a part of a temporary answer would read freed memory.
        nlohmann::json texts = Send(d, "texts"), buttons = Send(d, "buttons");
        for (auto& t : texts["texts"])
            EXPECT_FALSE(t["overflows"].get<bool>()) << size << ": " << t.dump();
        for (auto& b : buttons["buttons"]) {
            // The driver reports a button by its path, which is resolved back to the node to
            // measure its rectangle. The smaller side has to reach 44, so a long but flat button
            // fails too.
            auto* o = d.game().engine().scene().Find(b["path"].get<std::string>());
            auto* r = o ? o->Get<engine::RectTransform>() : nullptr;
            ASSERT_NE(r, nullptr) << b.dump();
            EXPECT_GE(std::min(r->rect().w, r->rect().h), 44.f) << size << ": " << b["path"];
        }
    }
}

}  // namespace
}  // namespace redoubt::testing
