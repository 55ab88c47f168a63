// The battle pass in the menu scene: the header widget at the edge of a level, a new season on opening the
// board after the end (a damaged save among it), claims paid once by pointer, the red dot, the preview
// choice, and the board's layout at each screen shape.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../foundation/FoundationDriver.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/GameDatas.h"
#include "foundation/Catalog.h"
#include "foundation/Events.h"
#include "foundation/GunCatalog.h"
#include "foundation/ScrollWidgets.h"
#include "foundation/SavePrefs.h"
#include "menus/BattlePass.h"
#include "menus/RedDots.h"

namespace redoubt::testing {
namespace {

// Each test starts a fresh game, writes saved battle-pass values, loads the menu and works the
// board through text commands and pointer taps. The order matters: BeforeMenu clears old
// listeners, then the season's values are set, then QuietMenu loads the scene, then OpenBoard taps
// the button, which is when an ended or damaged season is put right. Values set after the menu
// loads reach the widgets through events. Results are read from GameDatas and from scene objects
// found by path.
constexpr const char* kBoard = "Boards/BoardBattlePass";
// The rows under this path are named Level1, Level2 and so on; Row and the checks build their
// paths from it.
constexpr const char* kRows = "Boards/BoardBattlePass/Frame/Body/List/Content";

// The fixed starting clock makes season ends predictable, and the tag names the fresh game each
// test plays in.
GameOptions AtNoon(const std::string& tag, int width = 1280) {
    GameOptions o = FreshGame(tag);
    o.clock = "2030-01-07T12:00:00Z";
    o.width = width;
    return o;
}

/// Before the menu loads, the bus may still hold the listeners of an earlier test's scene; the saved
/// values set up here post through it.
void BeforeMenu() { EventDispatcher<>::Clear(); }

/// The menu with no board opening by itself.
void QuietMenu(Driver& d) {
    GameDatas::SetRateOnStore(true);
    GameDatas::SetTimeLifeBoardThankYou(DateTime::Now());
    GameDatas::SetCountNoticeFirstReward(1);
    // This falls on 6 February, still ahead when the season test moves the clock to 22 January.
    GameDatas::SetTimeGetFirstReward(DateTime::Now() + TimeSpan::FromDays(30));
    Send(d, "scene GameMenu");
    Send(d, "step 0.5");
}

engine::GameObject* Find(Driver& d, const std::string& path) { return d.game().engine().scene().Find(path); }

std::string TextOf(Driver& d, const std::string& path) {
    engine::GameObject* o = Find(d, path);
    auto* t = o ? o->Get<engine::Text>() : nullptr;
    // A missing object or text gives a readable value that fails the comparison, instead of a
    // crash on null.
    return t ? t->text : "<none>";
}

/// Taps the control whose path ends with `suffix`, by pointer; false when none is tappable.
bool Tap(Driver& d, const std::string& suffix) {
    // The tap goes to the screen position the game reports, so it passes through the same input
    // path as a finger. Only the first match is tapped, so the suffix must name one control, as
    // Level1/Free/Highlight/Claim does.
    nlohmann::json buttons = Send(d, "buttons")["buttons"];
    for (auto& b : buttons)
        if (b["path"].get<std::string>().ends_with(suffix)) {
            Send(d, "tap " + std::to_string(b["screen"][0].get<float>()) + " " + std::to_string(b["screen"][1].get<float>()));
            Send(d, "step 0.1");
            return true;
        }
    return false;
}

// A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
void OpenBoard(Driver& d) {
    ASSERT_TRUE(Tap(d, "Menu/Bar/BattlePass")) << "the menu's battle-pass button";
    Send(d, "step 0.6");
    ASSERT_TRUE(Board_UIs::Instance->IsBoardActive("BoardBattlePass"));
}

BattlePassRewardItem* Row(Driver& d, int level) {
    // Null when the table has no such level.
    engine::GameObject* o = Find(d, std::string(kRows) + "/Level" + std::to_string(level));
    return o ? o->Get<BattlePassRewardItem>() : nullptr;
}

bool DotShown(Driver& d) {
    // Needs the menu scene loaded, since the dot is looked up there.
    auto* n = Find(d, "Menu/Bar/BattlePass/Dot")->Get<NoticeNode>();
    return n && n->shown();
}

TEST(BattlePassTest, HeaderWidgetFillsAtTheNeedAndPassesTheLevelOnlyBeyondIt) {
    Driver d(AtNoon("bp-header"));
    BeforeMenu();
    // An end still ahead keeps the opening of the board from starting a new season and wiping the
    // values under test.
    GameDatas::SetTimeBattlePass(DateTime::Now() + TimeSpan::FromDays(3));
    QuietMenu(d);
    GameDatas::SetBattlePassPoint(75);
    OpenBoard(d);
    const std::string pass = std::string(kBoard) + "/Frame/Body/Top/Pass";
    auto slider = [&] { return Find(d, pass + "/Bar")->Get<engine::Slider>()->value; };
    EXPECT_EQ(TextOf(d, pass + "/Level"), "Lv: 1");
    EXPECT_EQ(TextOf(d, pass + "/Progress"), "Battle pass point: 75/75 <sprite name=\"battlePassPoint\">");
    EXPECT_FLOAT_EQ(slider(), 1.f);
    // Level 1 needs 75 and is passed only by going beyond it: 76 gives level 2 with 1 point left,
    // while 75 stays as a full bar.
    GameDatas::SetBattlePassPoint(GameDatas::battlePassPoint() + 1);
    Send(d, "step 0.1");
    EXPECT_EQ(TextOf(d, pass + "/Level"), "Lv: 2");
    EXPECT_EQ(TextOf(d, pass + "/Progress"), "Battle pass point: 1/100 <sprite name=\"battlePassPoint\">");
    // Several levels at once light every row up to the new one.
    GameDatas::SetBattlePassPoint(GameDatas::battlePassPoint() + 100 + 125 + 150);
    Send(d, "step 0.1");
    // From 1 point at level 2 the sum is 376. Taking off 100, 125 and 150 leaves 1 at level 5;
    // without that 1 point the last level would be full but not passed.
    EXPECT_EQ(GameDatas::battlePassLevel(), 5);
    // Level 6 is included to show that the light stops at the level reached.
    for (int level = 1; level <= 6; ++level)
        EXPECT_EQ(Find(d, std::string(kRows) + "/Level" + std::to_string(level) + "/Badge/Reached")->activeSelf(), level <= 5)
            << level;
}

TEST(BattlePassTest, OpeningAfterTheSeasonEndsStartsANewOneWithEveryClaimCleared) {
    Driver d(AtNoon("bp-season"));
    BeforeMenu();
    GameDatas::SetBattlePassLevel(5);
    GameDatas::SetBattlePassPoint(30);
    for (int level : {1, 2, 3}) GameDatas::SetBattlePassFreeClaimed(level, 1);
    GameDatas::SetBattlePassEliteClaimed(2, 1);
    GameDatas::SetBattlePassFreeClaimed(9, 1);  // above the level: only a damaged save holds it
    GameDatas::SetTimeBattlePass(DateTime::Now() - TimeSpan::FromMinutes(1));
    QuietMenu(d);
    OpenBoard(d);
    EXPECT_EQ(GameDatas::battlePassLevel(), 1);
    EXPECT_EQ(GameDatas::battlePassPoint(), 0);
    // Both lists are checked at each level, and 9 shows that the clearing does not stop at the old
    // level 5.
    for (int level : {1, 2, 3, 9}) {
        EXPECT_FALSE(GameDatas::GetBattlePassFreeClaimed(level)) << level;
        EXPECT_FALSE(GameDatas::GetBattlePassEliteClaimed(level)) << level;
    }
    EXPECT_NEAR((GameDatas::timeBattlePass() - DateTime::Now()).TotalDays(), 15.0, 1e-3);
    // The board has been open for a moment, so a little less than 15 days is left. The last digit
    // of the seconds is left out because it depends on the steps run.
    EXPECT_NE(TextOf(d, std::string(kBoard) + "/Frame/Body/Top/Time").find("14.23:59:5"), std::string::npos)
        << TextOf(d, std::string(kBoard) + "/Frame/Body/Top/Time");
    // The rows show the new season: level 1 reached and claimable, level 2 locked.
    EXPECT_TRUE(Row(d, 1)->canClaimFree());
    EXPECT_TRUE(Find(d, std::string(kRows) + "/Level1/Free/Highlight")->activeSelf());
    EXPECT_FALSE(Find(d, std::string(kRows) + "/Level1/Free/Claimed")->activeSelf());
    EXPECT_TRUE(Find(d, std::string(kRows) + "/Level2/Badge/Lock")->activeSelf());

    // Closed and opened again after that season's end: another new one.
    GameDatas::SetBattlePassPoint(80);
    ASSERT_TRUE(Tap(d, "BoardBattlePass/Frame/Close"));
    Send(d, "step 0.6");
    // The season began within the first seconds after noon on 7 January and lasts 15 days, so five
    // seconds past noon on the 22nd is after its end.
    Send(d, "clock 2030-01-22T12:00:05Z");
    OpenBoard(d);
    // The 80 points had passed level 1 (80 - 75 = 5 at level 2), so level 1 here proves a new
    // reset.
    EXPECT_EQ(GameDatas::battlePassLevel(), 1);
    EXPECT_NEAR((GameDatas::timeBattlePass() - DateTime::Now()).TotalDays(), 15.0, 1e-3);
}

TEST(BattlePassTest, AnEndBeyondASeasonAndABrokenLevelAreRepairedWithoutLosingTheSeason) {
    Driver d(AtNoon("bp-damaged"));
    BeforeMenu();
    GameDatas::SetTimeBattlePass(DateTime::Now() + TimeSpan::FromDays(400));
    GameDatas::SetBattlePassLevel(-40000000);
    GameDatas::SetBattlePassFreeClaimed(1, 1);
    QuietMenu(d);
    OpenBoard(d);
    EXPECT_EQ(GameDatas::battlePassLevel(), 1);
    // A new season would have cleared this claim, so its survival tells a repair from a restart.
    EXPECT_TRUE(GameDatas::GetBattlePassFreeClaimed(1)) << "the season goes on";
    // The end 400 days away is pulled back to the length of one season.
    EXPECT_NEAR((GameDatas::timeBattlePass() - DateTime::Now()).TotalDays(), 15.0, 1e-3);
    // Shows that the repaired level counts normally again: 80 - 75 leaves 5 points at level 2.
    GameDatas::SetBattlePassPoint(GameDatas::battlePassPoint() + 80);
    EXPECT_EQ(GameDatas::battlePassLevel(), 2);
    EXPECT_EQ(GameDatas::battlePassPoint(), 5);
}

TEST(BattlePassTest, EachListOfAReachedRowPaysOnceAndTheDotFollows) {
    Driver d(AtNoon("bp-claims"));
    BeforeMenu();
    GameDatas::SetTimeBattlePass(DateTime::Now() + TimeSpan::FromDays(3));
    QuietMenu(d);
    EXPECT_TRUE(DotShown(d)) << "level 1 is reached from the start";
    // 176 - 75 = 101, which is beyond the 100 of level 2, so 1 point remains at level 3.
    GameDatas::SetBattlePassPoint(75 + 100 + 1);  // level 3
    // Written straight to the saved key to get a value other than 0 or 1.
    SavePrefs::SetInt("BattlePassFreeClaimedLevel3", 7);  // damaged, but not zero: taken
    OpenBoard(d);
    ASSERT_EQ(GameDatas::battlePassLevel(), 3);

    int gold = GameDatas::Gold();
    ASSERT_TRUE(Tap(d, "Level1/Free/Highlight/Claim"));
    EXPECT_EQ(GameDatas::Gold(), gold + 300);
    EXPECT_FALSE(Tap(d, "Level1/Free/Highlight/Claim")) << "the button goes once the reward is taken";
    Row(d, 1)->ClaimFree();  // a second tap that arrives anyway
    // The direct call skips the missing button, so the claim itself has to refuse a second
    // payment.
    EXPECT_EQ(GameDatas::Gold(), gold + 300);
    EXPECT_TRUE(Find(d, std::string(kRows) + "/Level1/Free/Claimed")->activeSelf());

    int freeze = ResourcesData::Instance().GetItemDatabase(ItemID::freeze)->quantity();
    ASSERT_FALSE(GameDatas::IsEliteBattlePass());
    ASSERT_TRUE(Tap(d, "Level2/Elite/Highlight/Claim")) << "the elite list of a reached row is open without buying the track";
    EXPECT_EQ(ResourcesData::Instance().GetItemDatabase(ItemID::freeze)->quantity(), freeze + 2);
    EXPECT_TRUE(GameDatas::GetBattlePassEliteClaimed(2));
    EXPECT_FALSE(GameDatas::GetBattlePassFreeClaimed(2)) << "the other list stays to take";

    EXPECT_FALSE(Row(d, 3)->canClaimFree()) << "a damaged flag is never paid again";
    EXPECT_FALSE(Row(d, 4)->CanClaim()) << "not reached";
    // A row not reached offers no claim button to the pointer.
    EXPECT_FALSE(Tap(d, "Level4/Free/Highlight/Claim"));

    // Some of these were claimed above; calling them again is harmless, as a taken list does not
    // pay twice.
    for (int level = 1; level <= 3; ++level) {
        Row(d, level)->ClaimFree();
        Row(d, level)->ClaimElite();
    }
    Send(d, "step 0.1");
    EXPECT_FALSE(DotShown(d)) << "nothing left to claim";
    // 1 + 200 = 201 at level 3; less its 125, that leaves 76 at level 4, short of the 150 needed
    // there.
    GameDatas::SetBattlePassPoint(GameDatas::battlePassPoint() + 200);
    // No step runs in between, so the dot must follow the change of points at once.
    EXPECT_TRUE(DotShown(d)) << "level 4 reached";
}

TEST(BattlePassTest, PreviewShowsTheNextRowWithAFreeRewardAndTheLastAtTheEnd) {
    Driver d(AtNoon("bp-preview"));
    BeforeMenu();
    GameDatas::SetTimeBattlePass(DateTime::Now() + TimeSpan::FromDays(3));
    QuietMenu(d);
    OpenBoard(d);
    auto* board = Find(d, kBoard)->Get<BoardBattlePass>();
    const BattlePassRewards* table = BattlePassRewards::Get();
    ASSERT_TRUE(table);
    // allItems has a row for each level of the table, while items keeps only those with a free
    // reward, from which the preview chooses.
    ASSERT_EQ(board->allItems.size(), table->levels.size());
    for (BattlePassRewardItem* row : board->items) EXPECT_TRUE(row->hasFreeReward()) << row->level();
    EXPECT_LT(board->items.size(), board->allItems.size()) << "the table has rows with elite rewards alone";
    ASSERT_TRUE(board->item);
    // Before any scrolling the choice already lies ahead of what the list shows.
    int first = board->item->level();
    EXPECT_GT(first, 1) << "the preview shows a row beyond the view";
    // Scrolled to the end, every row lies left of the preview: the last row with a free reward.
    Find(d, std::string(kBoard) + "/Frame/Body/List")->Get<ScrollRectFixed>()->SetNormalizedPosition({1, 0});
    Send(d, "step 0.2");
    // With no later row to offer, the choice stays on the last entry of items instead of becoming
    // null.
    EXPECT_EQ(board->item, board->items.back());
    EXPECT_EQ(TextOf(d, std::string(kBoard) + "/Frame/Body/Preview/Badge/Level"), std::to_string(board->items.back()->level()));
}

TEST(BattlePassTest, BoardFitsEveryShapeWithLargeControlsAndNoOverflow) {
    for (int width : {960, 1280, 1680}) {
        Driver d(AtNoon("bp-layout-" + std::to_string(width), width));
        BeforeMenu();
        GameDatas::SetTimeBattlePass(DateTime::Now() + TimeSpan::FromDays(3));
        QuietMenu(d);
        // The first four levels take 75 + 100 + 125 + 150 = 450, so 500 reaches at least level 5
        // and several rows show claim buttons.
        GameDatas::SetBattlePassPoint(500);
        OpenBoard(d);
        Send(d, "step 1");
        // Both answers are kept in variables of their own, so the loops below do not walk through
        // a part of a temporary.
        nlohmann::json texts = Send(d, "texts")["texts"], buttons = Send(d, "buttons")["buttons"];
        for (auto& t : texts)
            EXPECT_FALSE(t["overflows"].get<bool>()) << width << ": " << t.dump();
        int claims = 0;
        for (auto& b : buttons) {
            auto* o = Find(d, b["path"].get<std::string>());
            auto* r = o ? o->Get<engine::RectTransform>() : nullptr;
            ASSERT_NE(r, nullptr) << b.dump();
            // The shorter side counts, so a wide but flat button fails too.
            EXPECT_GE(std::min(r->rect().w, r->rect().h), 44.f) << width << ": " << b["path"];
            claims += b["path"].get<std::string>().ends_with("/Claim");
        }
        // Without this count the size check could pass on a board that shows no claim buttons.
        EXPECT_GE(claims, 4) << width;
    }
}

}  // namespace
}  // namespace redoubt::testing
