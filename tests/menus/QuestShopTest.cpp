// The quests and the shop in the menu scene: which events count toward the quests, the daily renewal,
// counters kept across restarts and a damaged saved time, claims paid once, the quest-point chests, and the
// shop's purchases, prompts and video lock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "../foundation/FoundationDriver.h"
#include "QuietMenu.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/QuestValue.h"
#include "foundation/SavePrefs.h"
#include "menus/Quests.h"
#include "menus/Shop.h"

namespace redoubt::testing {
namespace {

/// A game at a fixed clock: midday, so a day's jump crosses one midnight.
GameOptions AtNoon(const std::string& tag) {
    GameOptions o = FreshGame(tag);
    // The clock commands sent later are written against this moment: 2030-01-07T17:00:02Z is five
    // hours and two seconds on, and 2030-01-08T12:00:00Z is one day on. Change one and the others
    // must move with it.
    o.clock = "2030-01-07T12:00:00Z";
    return o;
}

const QuestData* Quest(const std::string& name) { return QuestByName("quests/" + name); }

/// Every VIP point earned so far: those spent on the levels reached and those toward the next.
int VipPoints() {
    // The current figure holds only the points toward the next level, so a difference of it alone
    // would go wrong across a level-up. Adding the cost of levels 0 to level - 1 gives a running
    // total: at level 2 with 30 points it is cost(0) + cost(1) + 30.
    int total = GameDatas::playerExpCurrent();
    for (int l = 0; l < GameDatas::playerLevel(); ++l) total += GameDatas::ExpPlayerForLevel(l);
    return total;
}

engine::GameObject* Find(Driver& d, const std::string& path) { return d.game().engine().scene().Find(path); }

// Finds the row by the identity of its quest data, not by its text. It must be active in the
// hierarchy, so a row on a hidden page or a closed board gives null, as does a page that does not
// exist.
QuestItem* RowOf(Driver& d, const std::string& page, const QuestData* quest) {
    auto* tab = Find(d, "Boards/BoardQuest/Frame/Body/Pages/" + page);
    if (!tab) return nullptr;
    for (QuestItem* row : tab->Get<QuestGenerator>()->questItems)
        if (row->questData == quest && row->gameObject().activeInHierarchy()) return row;
    return nullptr;
}

TEST(QuestCounterTest, GoldStarsAndItemsCountTheirOwnWay) {
    Driver d(AtNoon("counters"));
    QuietMenu(d, 0.5);
    GameDatas::SetGold(1000);
    // The baselines are read after the gold is set to 1000, so that setup step cannot leak into
    // either count.
    int earned = QuestValue::countEarnGoldQuest(), spent = QuestValue::countUseGold();
    // 1000 to 900 spends 100, 900 to 930 earns 30, and 930 to 930 is no change. Spending and
    // earning are separate counters, so the two are never netted into 70.
    GameDatas::SetGold(900);
    GameDatas::SetGold(930);
    GameDatas::SetGold(930);
    EXPECT_EQ(QuestValue::countUseGold(), spent + 100);
    EXPECT_EQ(QuestValue::countEarnGoldQuest(), earned + 30) << "setting the same gold counts nothing";

    int stars = QuestValue::countEarnNewStar();
    // Two stars add 2, going from two to three adds 1, and a later result of one star is below the
    // best and adds nothing: 2 + 1 + 0 = 3.
    GameDatas::SetStarsStage(1, GameLevel::normal, 2);
    GameDatas::SetStarsStage(1, GameLevel::normal, 3);
    GameDatas::SetStarsStage(1, GameLevel::normal, 1);
    EXPECT_EQ(QuestValue::countEarnNewStar(), stars + 3) << "only new best stars count";

    const ItemDatabase* freeze = ResourcesData::Instance().GetItemDatabase(ItemID::freeze);
    ASSERT_NE(freeze, nullptr);
    // The stock is set before the baseline is read. After that, 5 to 3 counts two uses, while 3 to
    // 4 raises the stock and must leave the use counter alone.
    freeze->SetQuantity(5);
    int used = QuestValue::countUseItem();
    freeze->SetQuantity(3);
    freeze->SetQuantity(4);
    EXPECT_EQ(QuestValue::countUseItem(), used + 2) << "a purchase is not a use";
}

TEST(QuestCounterTest, DailyQuestsRenewAfterMidnightAndCountersSurviveARestart) {
    GameOptions o = AtNoon("renew");
    {
        // Each driver lives in its own scope, so the first game is gone before the second starts
        // from the same options. What the second one sees has therefore come through the saved
        // data.
        Driver d(o);
        QuietMenu(d, 0.5);
        const QuestData* login = Quest("dailyLogin");
        const QuestData* kill = Quest("dailyKill");
        ASSERT_TRUE(login && kill);
        EXPECT_TRUE(login->canClaim()) << "the login quest is claimable at once";
        login->SetClaimed(true);
        EXPECT_EQ(QuestValue::countCompleteAll(), 1) << "claiming a daily quest counts toward completing them";
        Quest("battleWinStreak3")->SetClaimed(true);
        EXPECT_EQ(QuestValue::countCompleteAll(), 1) << "a battle quest does not";
        QuestValue::SetCountKillEnemies(42);
        // Both checks run at the unchanged noon clock and must do nothing. The kill counter's 42
        // is verified only after the restart, which covers this check and the saving together.
        login->CheckQuest();
        kill->CheckQuest();
        EXPECT_TRUE(login->claimed()) << "no renewal before midnight";
    }
    {
        Driver d(o);  // the same player's folder: a restart
        Send(d, "scene GameMenu");
        EXPECT_EQ(QuestValue::countKillEnemies(), 42);
        EXPECT_TRUE(Quest("dailyLogin")->claimed());
        Send(d, "clock 2030-01-08T12:00:00Z");
        // Moving the clock is followed by an explicit check of each quest, since the test relies
        // on these calls for the renewal. The claim, the kill count of 42 and the login count are
        // then read back.
        Quest("dailyLogin")->CheckQuest();
        Quest("dailyKill")->CheckQuest();
        EXPECT_FALSE(Quest("dailyLogin")->claimed()) << "renewed after midnight";
        EXPECT_EQ(QuestValue::countKillEnemies(), 0) << "the kind's counter starts again";
        EXPECT_EQ(QuestValue::countLogin(), 1) << "the login counter renews to 1, so it is claimable";
        EXPECT_TRUE(Quest("battleWinStreak3")->claimed()) << "battle quests never renew";
    }
}

TEST(QuestCounterTest, ADamagedRenewalTimeKeepsTheClaims) {
    Driver d(AtNoon("damaged"));
    QuietMenu(d, 0.5);
    const QuestData* login = Quest("dailyLogin");
    login->SetClaimed(true);
    // The order matters: the claim is made first, then its stored renewal time is overwritten with
    // text that does not parse, and only then does the check have to cope with it.
    Send(d, "pref text DateTimeTargetdailydailyLogin {not a date");
    login->CheckQuest();
    EXPECT_TRUE(login->claimed()) << "a broken time is no reason to pay the quest again";
    // The two bounds hold the replacement time within one day after now. A time already past would
    // let the claim renew straight away, and one far ahead would keep the quest from renewing.
    EXPECT_GT(login->dateTimeTarget(), DateTime::Now());
    EXPECT_LE(login->dateTimeTarget() - DateTime::Now(), TimeSpan::FromDays(1));
}

TEST(QuestCounterTest, AThreeStarQuestNamesItsLevelInLowerCaseInEveryLanguage) {
    Driver d(AtNoon("three-star-text"));
    struct Case {
        const char* language;
        const char* quest;
        const char* level;
    } cases[] = {
        {"English", "QuestData1", ", normal"},   {"French", "QuestData2", ", difficile"},
        {"Spanish", "QuestData2", ", difícil"},  {"Russian", "QuestData1", ", обычный"},
        {"Russian", "QuestData2", ", сложный"},  {"German", "QuestData2", ", schwer"},
    };
    for (const Case& c : cases) {
        // The language is switched before the description is built, because the text is composed
        // in whichever language is current at that call.
        language::LanguageManager::SetLanguage(c.language);
        std::string text = Quest(c.quest)->describe();
        // The comparison is byte by byte, so a capital letter, a missing comma or anything after
        // the level name fails. The accented and Cyrillic endings also need this source and the
        // game's texts to share one encoding.
        EXPECT_TRUE(text.ends_with(c.level)) << c.language << ": " << text;
    }
    // The language is set through a static call and the last case leaves it on German. Other tests
    // here match English text such as "Reset after:" and "Not enough".
    language::LanguageManager::SetLanguage("English");
}

TEST(QuestBoardTest, AClaimPaysOnceThenTheVideoClaimOnceAndTheRowGoes) {
    Driver d(AtNoon("claim"));
    GameDatas::SetRemovedAds(true);  // the video claim pays at once
    QuietMenu(d, 0.5);
    ASSERT_TRUE(Tap(d, "Menu/Bar/Quests")) << "the menu's quests button";
    Send(d, "step 1");
    ASSERT_TRUE(Board_UIs::Instance->IsBoardActive("BoardQuest"));
    std::string timer = Find(d, "Boards/BoardQuest/Frame/Body/Timer/Text")->Get<engine::Text>()->text;
    // The expression has to match the whole text, so extra characters or a countdown without two
    // digits in each part fail too.
    EXPECT_TRUE(std::regex_match(timer, std::regex(R"(Reset after: \d\d:\d\d:\d\d)"))) << timer;
    const QuestData* login = Quest("dailyLogin");
    QuestItem* row = RowOf(d, "Daily", login);
    ASSERT_NE(row, nullptr);
    int gold = GameDatas::Gold(), points = GameDatas::QuestPoint();
    // The claim is called directly twice, without going through the button, so the row itself has
    // to refuse the second one. One payment is 100 gold and one quest point.
    row->Claim();
    row->Claim();
    EXPECT_EQ(GameDatas::Gold(), gold + 100);
    EXPECT_EQ(GameDatas::QuestPoint(), points + 1);
    EXPECT_FALSE(Shown(d, row->gameObject().Path() + "/Claim"));
    EXPECT_TRUE(Shown(d, row->gameObject().Path() + "/ClaimByAds"));
    ASSERT_TRUE(Tap(d, row->gameObject().Path() + "/ClaimByAds"));
    Send(d, "step 0.2");
    // The tap has already taken the video claim, so this direct call is the repeat. The total of
    // 200 is 100 from the plain claim and 100 from the video one. The row pointer is still used
    // afterwards, so the row must be switched off and not destroyed.
    row->ClaimByAds();
    EXPECT_EQ(GameDatas::Gold(), gold + 200) << "the video claim pays the same once";
    EXPECT_EQ(GameDatas::QuestPoint(), points + 1) << "and earns no quest point";
    EXPECT_FALSE(row->gameObject().activeSelf()) << "both claims taken: the row goes";
}

TEST(QuestBoardTest, ChestsOpenByQuestPointsAndPayOnce) {
    Driver d(AtNoon("chests"));
    GameDatas::SetQuestPoint(13);  // 43 % of 30: the first two chests
    QuietMenu(d, 0.5);
    Board_UIs::Instance->OpenBoard("BoardQuest");
    Send(d, "step 0.5");
    std::string bar = "Boards/BoardQuest/Frame/Body/Points/";
    // Looks the chest up afresh on each call, by its number counted from 1, so no pointer is kept
    // across the change of quest points.
    auto chest = [&](int i) { return Find(d, bar + "Chests/Chest" + std::to_string(i))->Get<RewardLocal>(); };
    EXPECT_EQ(Find(d, bar + "Badge/Percent")->Get<engine::Text>()->text, "43%");
    EXPECT_TRUE(chest(2)->canTake);
    EXPECT_FALSE(chest(3)->canTake);
    int gold = GameDatas::Gold();
    chest(1)->Claim();
    // 14 of 30 is about 46 %, still short of chest 3. The repeat claim on chest 1 shows that
    // setting the chests up again does not make a taken one payable.
    GameDatas::SetQuestPoint(14);  // the bar sets its chests up again
    chest(1)->Claim();
    chest(3)->Claim();
    // The 200 gold is the first claim on chest 1; the other two claims add 0. Chest 2 is reached
    // but was never claimed, which is why its dot must still be lit below.
    EXPECT_EQ(GameDatas::Gold(), gold + 200) << "chest 1 once; chest 3 is not reached";
    EXPECT_FALSE(Shown(d, bar + "Chests/Chest1/Dot"));
    EXPECT_TRUE(Shown(d, bar + "Chests/Chest2/Dot"));
}

TEST(QuestBoardTest, TheMenuOpensTheBoardAtStageSevenWithEveryRowLit) {
    Driver d(AtNoon("autopop"));
    // The progress is in place before the menu loads. Nothing in this test opens the board, so it
    // must be the menu that does.
    for (int s = 1; s <= 6; ++s) GameDatas::SetStarsStage(s, GameLevel::normal, 3);
    GameDatas::SetStageUnlockCurrent(6);
    QuietMenu(d, 0.5);
    Send(d, "step 1");
    ASSERT_TRUE(Board_UIs::Instance->IsBoardActive("BoardQuest"));
    auto& rows = Find(d, "Boards/BoardQuest/Frame/Body/Pages/Daily")->Get<QuestGenerator>()->questItems;
    // Without this, an empty list would pass the loop below without checking a single row.
    ASSERT_FALSE(rows.empty());
    for (QuestItem* row : rows) EXPECT_TRUE(Shown(d, row->gameObject().Path() + "/Highlight"));
    EXPECT_TRUE(Shown(d, "Menu/Bar/Quests/Dot/Body")) << "the login quest lights the quests button";
}

TEST(ShopTest, TooLittleGoldPromptsAndChangesNothing) {
    Driver d(AtNoon("poor"));
    GameDatas::SetGold(50);
    QuietMenu(d, 0.5);
    ASSERT_TRUE(Tap(d, "Menu/Bar/Shop"));
    Send(d, "step 0.5");
    auto* shop = Board_UIs::Instance->GetBoard<BoardShop>("BoardShop");
    EXPECT_EQ(shop->currentTab(), "TabGold");
    ASSERT_TRUE(Tap(d, "Tabs/Energy"));
    Send(d, "step 0.5");
    EXPECT_EQ(shop->currentTab(), "TabEnergy");
    int energy = GameDatas::Energy();
    ASSERT_TRUE(Tap(d, "TabEnergy/Small/Buy"));
    Send(d, "step 0.5");
    EXPECT_EQ(GameDatas::Gold(), 50);
    EXPECT_EQ(GameDatas::Energy(), energy);
    // The whole dump of shown texts is searched, so the prompt is found wherever it sits on
    // screen, as long as the language is English.
    EXPECT_NE(Send(d, "texts")["texts"].dump().find("Not enough"), std::string::npos) << "the not-enough-gold prompt";

    // The second half is the purchase that succeeds. It uses direct calls instead of taps, and the
    // saw's price is read from the catalog, so the test holds for any price that 500 gold covers.
    GameDatas::SetGold(500);
    shop->SetTab("TabItem");
    Send(d, "step 0.5");
    auto* saw = Find(d, "Boards/BoardShop/Frame/Body/Pages/TabItem/List/Content/Saw")->Get<ItemShopItem>();
    const ItemDatabase* item = ResourcesData::Instance().GetItemDatabase(ItemID::saw);
    int owned = item->quantity();
    saw->Buy();
    EXPECT_EQ(GameDatas::Gold(), 500 - item->price);
    EXPECT_EQ(item->quantity(), owned + 1);
    EXPECT_NE(Find(d, "Boards/BoardShop/Frame/Body/Pages/TabItem/List/Content/Saw/Own")->Get<engine::Text>()->text.find(
                  std::to_string(owned + 1)),
              std::string::npos)
        << "the owned count follows the purchase";
}

TEST(ShopTest, TheNotEnoughPromptsOpenTheShopOnTheirTab) {
    Driver d(AtNoon("prompt"));
    QuietMenu(d, 0.5);
    // The tab asked for differs from TabGold, the one the shop shows when opened from the menu
    // bar, so a request that was ignored would be noticed.
    Board_UIs::Instance->OpenTabShop("TabEnergy");
    Send(d, "step 0.5");
    EXPECT_EQ(Board_UIs::Instance->GetBoard<BoardShop>("BoardShop")->currentTab(), "TabEnergy");
}

TEST(ShopTest, TheVideoGoldGrowsThenLocksForFiveHours) {
    Driver d(AtNoon("video"));
    GameDatas::SetRemovedAds(true);
    QuietMenu(d, 0.5);
    Board_UIs::Instance->OpenBoard("BoardShop");
    Send(d, "step 0.5");
    auto* video = Find(d, "Boards/BoardShop/Frame/Body/Pages/TabGold/Video")->Get<GoldShopItemVideo>();
    std::vector<int> paid;
    // Claim i pays 100 + 10 * i for i from 0 to 4, and the sixth call meets the lock and pays 0.
    // Gold and VIP points are read again each round, so each difference belongs to one claim.
    for (int i = 0; i < 6; ++i) {
        int gold = GameDatas::Gold(), vip = VipPoints();
        video->Claim();
        paid.push_back(GameDatas::Gold() - gold);
        if (i < 5) {
            EXPECT_EQ(VipPoints() - vip, paid.back()) << "as many VIP points";
        }
    }
    EXPECT_EQ(paid, (std::vector<int>{100, 110, 120, 130, 140, 0})) << "locked after five claims";
    EXPECT_FALSE(Shown(d, "Boards/BoardShop/Frame/Body/Pages/TabGold/Video/Watch"));
    Send(d, "step 1.5");
    // A full five hours would read "05:", so the step before this has to run for the countdown to
    // drop below it.
    EXPECT_EQ(Find(d, "Boards/BoardShop/Frame/Body/Pages/TabGold/Video/Title")->Get<engine::Text>()->text.substr(0, 3), "04:");
    EXPECT_FALSE(Shown(d, "Boards/BoardShop/Frame/Body/Tabs/Gold/Dot/Body")) << "no dot while locked";

    // Two seconds past the five hours counted from noon, then a step so that the shop can react.
    // The next claim must pay 100 and not carry on the rise from 140.
    Send(d, "clock 2030-01-07T17:00:02Z");
    Send(d, "step 1.5");
    EXPECT_TRUE(Shown(d, "Boards/BoardShop/Frame/Body/Pages/TabGold/Video/Watch")) << "open again after five hours";
    int gold = GameDatas::Gold();
    video->Claim();
    EXPECT_EQ(GameDatas::Gold() - gold, 100) << "a new cycle";
}

TEST(ShopTest, TheVideoLockKeepsItsFiveHoursUnderAClockSetBack) {
    Driver d(AtNoon("video-back"));
    GameDatas::SetRemovedAds(true);
    QuietMenu(d, 0.5);
    // A lock written under a clock since set back three years ends years ahead.
    GameDatas::SetTimeTargetWatchVideoGoldShop(DateTime::Now() + TimeSpan::FromDays(3 * 365));
    // The board is opened only after the far-off time is stored, so the shop has to cut about 1095
    // days down to at most five hours by itself.
    Board_UIs::Instance->OpenBoard("BoardShop");
    Send(d, "step 1.5");
    auto* video = Find(d, "Boards/BoardShop/Frame/Body/Pages/TabGold/Video")->Get<GoldShopItemVideo>();
    EXPECT_LE(GameDatas::timeTargetWatchVideoGoldShop() - DateTime::Now(), TimeSpan::FromHours(5));
    EXPECT_EQ(Find(d, "Boards/BoardShop/Frame/Body/Pages/TabGold/Video/Title")->Get<engine::Text>()->text.substr(0, 3), "04:");
    // This baseline also serves the last check: the locked claim pays nothing, so the one after
    // the lock ends must bring exactly 100 over it.
    int gold = GameDatas::Gold();
    video->Claim();
    EXPECT_EQ(GameDatas::Gold(), gold) << "still locked";

    Send(d, "clock 2030-01-07T17:00:02Z");
    Send(d, "step 1.5");
    EXPECT_TRUE(Shown(d, "Boards/BoardShop/Frame/Body/Pages/TabGold/Video/Watch")) << "open again after five hours";
    video->Claim();
    EXPECT_EQ(GameDatas::Gold() - gold, 100);
}

TEST(MenuLayoutTest, TheQuestAndShopBoardsFitEveryShapeOnEveryPage) {
    // At a height of 720 these widths give the shapes 4:3, 16:9 and 7:3.
    for (int width : {960, 1280, 1680}) {
        std::string size = std::to_string(width) + "x720";
        GameOptions o = AtNoon("layout-" + size);
        o.width = width;
        Driver d(o);
        QuietMenu(d, 0.5);
        // The letter picks the board and the text from position 2 picks the page: "Q:3" selects
        // quest tab 3, "S:TabItem" opens the shop on TabItem. Quest tabs are read as a single
        // digit.
        for (std::string page : {"Q:0", "Q:1", "Q:2", "Q:3", "S:TabGold", "S:TabEnergy", "S:TabItem"}) {
            if (page[0] == 'Q') {
                Board_UIs::Instance->OpenBoard("BoardQuest");
                Board_UIs::Instance->GetBoard<BoardQuest>("BoardQuest")->SelectTab(page[2] - '0');
            } else {
                Board_UIs::Instance->OpenTabShop(page.substr(2));
            }
            Send(d, "step 1.5");
            nlohmann::json texts = Send(d, "texts")["texts"], buttons = Send(d, "buttons")["buttons"];
            // Guards the loops below, which would pass on an empty list if the board had not
            // opened.
            EXPECT_GT(buttons.size(), 6u) << size << " " << page;
            for (auto& t : texts)
                EXPECT_FALSE(t["overflows"].get<bool>()) << size << " " << page << ": " << t.dump();
            for (auto& b : buttons) {
                auto* obj = Find(d, b["path"].get<std::string>());
                auto* r = obj ? obj->Get<engine::RectTransform>() : nullptr;
                ASSERT_NE(r, nullptr) << b.dump();
                // The smaller side is what counts: a button 200 wide and 40 high fails.
                EXPECT_GE(std::min(r->rect().w, r->rect().h), 44.f) << size << " " << page << ": " << b["path"];
            }
            // The board is closed, with time to go, before the next page opens, so its texts and
            // buttons do not mix into the next lists.
            Board_UIs::Instance->CloseBoard(page[0] == 'Q' ? "BoardQuest" : "BoardShop");
            Send(d, "step 0.5");
        }
    }
}

}  // namespace
}  // namespace redoubt::testing
