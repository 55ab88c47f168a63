// The menu's offers through the driver on a set clock: the beginner, defeat-boss and once-only packages
// and their buttons, the daily gift, the video ladder with its reserve box, and the operators' messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "../foundation/FoundationDriver.h"
#include "QuietMenu.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/HeroCatalog.h"
#include "foundation/OnlineServices.h"
#include "foundation/SavePrefs.h"
#include "menus/AdsReward.h"
#include "menus/DailyGift.h"
#include "menus/Offers.h"
#include "online/Links.h"
#include "online/Messages.h"

namespace redoubt::testing {
namespace {

using nlohmann::json;

// Starts the game at a fixed UTC time, so countdown texts can be compared literally. The default
// of 07:00 lies an hour before the daily gift's turn at 08:00.
GameOptions OnClock(const std::string& tag, const char* clock = "2030-01-07T07:00:00Z") {
    GameOptions o = FreshGame(tag);
    o.clock = clock;
    return o;
}

engine::Scene& SceneOf(Driver& d) { return d.game().engine().scene(); }

std::string TextAt(Driver& d, const std::string& path) {
    engine::GameObject* o = SceneOf(d).Find(path);
    auto* t = o ? o->Get<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
}

// Returns null while there is no Board_UIs instance. The board need not have been opened first:
// the layout test below reads paths from boards it has not opened.
template <class T>
T* Board(const char* name) {
    return Board_UIs::Instance ? Board_UIs::Instance->GetBoard<T>(name) : nullptr;
}

bool Owned(HeroID h) { return ResourcesData::Instance().GetHeroDatabase(h)->unlocked(); }

/// An advertising service that records each request and lets the test answer it.
struct FakeAds final : IAdvertising {
    // Keeps the success callbacks in the order of the requests, so a test can answer late, answer
    // twice or not answer.
    std::vector<std::function<void()>> answers;
    void ShowAppOpen() override {}
    // Accepts the request but does not call success, so a reward paid before the video has ended
    // is noticed.
    bool ShowRewarded(const std::string&, std::function<void()> success) override {
        answers.push_back(std::move(success));
        return true;
    }
    void ShowInterstitial(const std::string&) override {}
};

// The service list takes ownership, and the returned pointer is only for looking at the recorded
// requests. It is valid until the services are reset, which the tests do at their end.
FakeAds* InstallFakeAds() {
    auto ads = std::make_unique<FakeAds>();
    FakeAds* raw = ads.get();
    OnlineServices::Get().ads = std::move(ads);
    return raw;
}

// ---- the beginner packages

TEST(BeginnerOfferTest, TheTimerStartsAtFortyEightHoursAndATimeYearsAheadComesBack) {
    Driver d(OnClock("beginner-timer"));
    WinNormal(5);  // stage 6: the offer pops
    GameDatas::SetStageUnlockCurrent(6);
    QuietMenu(d, 0, false);
    Send(d, "step 0.1");
    ASSERT_TRUE(Board_UIs::Instance->IsBoardActive("BoardBeginer"));
    // The offer began with the menu, and a tenth of a second has run since. The tolerance of 0.02
    // s allows for the step being made of whole frames.
    EXPECT_NEAR((GameDatas::timeLifeBeginerPack() - DateTime::Now()).TotalSeconds(), 48 * 3600 - 0.1, 0.02);
    const std::string timer = "Boards/BoardBeginer/Frame/Body/Timer/Text";
    // The text is the whole days, a full stop and then the rest as hours, minutes and seconds, so
    // 48 hours read as 2 days and nothing.
    EXPECT_EQ(TextAt(d, timer), "2. 00:00:00");
    Send(d, "step 1");
    EXPECT_EQ(TextAt(d, timer), "1. 23:59:59") << "the days field first";
    EXPECT_TRUE(Shown(d, "Offers/Left/Beginer"));
    EXPECT_TRUE(Shown(d, "Boards/BoardBeginer/Frame/Body/Raptor"));
    EXPECT_FALSE(Shown(d, "Boards/BoardBeginer/Frame/Body/Satt")) << "satt's package follows raptor's";

    // A clock set back leaves an end years ahead: the offer keeps its own length.
    GameDatas::SetTimeLifeBeginerPack(DateTime::Now() + TimeSpan::FromDays(3 * 365));
    // The end is checked when the board opens, so it is closed and opened again: about three years
    // are cut back to at most 48 hours.
    Board_UIs::Instance->CloseBoard("BoardBeginer");
    Board_UIs::Instance->OpenBoard("BoardBeginer");
    Send(d, "step 0.1");
    EXPECT_LE(GameDatas::timeLifeBeginerPack() - DateTime::Now(), TimeSpan::FromHours(48));
    EXPECT_EQ(TextAt(d, timer), "2. 00:00:00");

    // An end in the past closes the board and takes its button away.
    GameDatas::SetTimeLifeBeginerPack(DateTime::Now() + TimeSpan::FromSeconds(2));
    // Steps over the end, which is 2 s away, with the board open. The board and the button must
    // both notice it on their own, without an event from the test.
    Send(d, "step 3");
    EXPECT_FALSE(Board_UIs::Instance->IsBoardOpening("BoardBeginer"));
    EXPECT_FALSE(Shown(d, "Offers/Left/Beginer"));
}

TEST(BeginnerOfferTest, TheOfferKeepsCountingAcrossARestart) {
    // Both games get the same options and so the same saved data. The block ends the first game
    // before the second one opens that data.
    GameOptions o = OnClock("beginner-restart");
    {
        Driver d(o);
        QuietMenu(d, 0.2);
        EXPECT_EQ(TextAt(d, "Offers/Left/Beginer/Time/Text"), "2. 00:00:00");
    }
    Driver d(o);
    // 36 hours after the first start, so 12 of the 48 are left. The end is saved as a point in
    // time, which is why the offer also runs down while the game is closed.
    Send(d, "clock 2030-01-08T19:00:00Z");
    QuietMenu(d, 0.2);
    EXPECT_EQ(TextAt(d, "Offers/Left/Beginer/Time/Text"), "0. 12:00:00");
}

TEST(BeginnerOfferTest, AnOfferEndedBeforeTheMenuOpenedNeitherPopsNorShowsNorSells) {
    Driver d(OnClock("beginner-ended"));
    WinNormal(5);
    GameDatas::SetStageUnlockCurrent(6);
    // Both ends lie in the past before the menu loads. That differs from an offer not yet started,
    // which would begin its 48 hours here.
    GameDatas::SetTimeLifeBeginerPack(DateTime::Now() - TimeSpan::FromHours(1));
    GameDatas::SetTimeLifeDefeatBossPack(DateTime::Now() - TimeSpan::FromHours(1));
    QuietMenu(d, 0.5, false);
    EXPECT_FALSE(Shown(d, "Offers/Left/DefeatBoss"));
    Board_UIs::Instance->OpenBoard("BoardDefeatBoss");
    Send(d, "step 0.5");
    EXPECT_FALSE(Board_UIs::Instance->IsBoardOpening("BoardDefeatBoss")) << "an ended boss package closes at once";

    EXPECT_FALSE(Board_UIs::Instance->IsBoardOpening("BoardBeginer"));
    EXPECT_FALSE(Shown(d, "Offers/Left/Beginer"));
    // Opened all the same, the board closes at once.
    Board_UIs::Instance->OpenBoard("BoardBeginer");
    Send(d, "step 0.5");
    EXPECT_FALSE(Board_UIs::Instance->IsBoardOpening("BoardBeginer"));
    EXPECT_LT(GameDatas::timeLifeBeginerPack(), DateTime::Now()) << "an ended offer does not start again";
    // Far more than enough, so the refusal below cannot come from a lack of gold. Buy is called on
    // the component itself because the closed board has no button to press.
    GameDatas::SetGold(100000);
    SceneOf(d).Find("Boards/BoardBeginer/Frame/Body/Raptor")->Get<RaptorBeginer>()->Buy();
    EXPECT_EQ(GameDatas::Gold(), 100000);
    EXPECT_FALSE(Owned(HeroID::raptor)) << "nor is it sold";
}

TEST(BeginnerOfferTest, EachHerosPackageIsPaidOnceAndTooLittleGoldChangesNothing) {
    Driver d(OnClock("beginner-buy"));
    QuietMenu(d, 0.5);
    Board_UIs::Instance->OpenBoard("BoardBeginer");
    Send(d, "step 0.5");
    auto* raptor = SceneOf(d).Find("Boards/BoardBeginer/Frame/Body/Raptor")->Get<RaptorBeginer>();
    // The sums below are in gold and would mean nothing for a price in another currency.
    ASSERT_EQ(raptor->price.currency, Currency::gold);

    // One coin short, the closest case that must still be refused. The tap itself succeeds; it is
    // the purchase that ends in the prompt.
    GameDatas::SetGold(raptor->price.amount - 1);
    ASSERT_TRUE(Tap(d, "BoardBeginer/Frame/Body/Raptor/Buy"));
    EXPECT_FALSE(Owned(HeroID::raptor));
    EXPECT_EQ(GameDatas::Gold(), raptor->price.amount - 1) << "too little gold: the prompt and no change";
    EXPECT_TRUE(Shown(d, "Popups/BoardConfirm"));
    // The prompt lies over the board, so it is dismissed before the next tap on the button beneath
    // it.
    Tap(d, "BoardConfirm/Frame/Cancel");
    Send(d, "step 0.5");

    // The hundred left over must still be there after the purchase, so the balance ends at 100
    // plus the gold in the package. Energy starts at zero, so the package's energy is the whole of
    // it.
    GameDatas::SetGold(raptor->price.amount + 100);
    GameDatas::SetEnergy(0);
    ASSERT_TRUE(Tap(d, "BoardBeginer/Frame/Body/Raptor/Buy"));
    EXPECT_TRUE(Owned(HeroID::raptor));
    EXPECT_EQ(GameDatas::Gold(), 100 + raptor->gold);
    EXPECT_EQ(GameDatas::Energy(), raptor->energy);
    // The button belongs to a package that has just been sold, so Buy is called directly to show
    // that it checks the ownership itself.
    raptor->Buy();
    EXPECT_EQ(GameDatas::Gold(), 100 + raptor->gold) << "an owned hero's package is not sold again";
    Send(d, "step 0.2");
    EXPECT_FALSE(Shown(d, "Boards/BoardBeginer/Frame/Body/Raptor"));
    EXPECT_TRUE(Shown(d, "Boards/BoardBeginer/Frame/Body/Satt")) << "the unlock brings satt's package at once";
    EXPECT_TRUE(Shown(d, "Offers/Right/Myrdex")) << "and the fair tournament's button";
    EXPECT_EQ(TextAt(d, "Boards/BoardBeginer/Frame/Body/Satt/Title"), "UNLOCK Satt");
}

// ---- the defeat-boss and once-only packages

TEST(PackageOfferTest, TheDefeatBossPackageCountsHoursAndIsSoldOncePerBoss) {
    Driver d(OnClock("boss"));
    WinNormal(10);  // stage 10 won: a boss stage
    GameDatas::SetStageUnlockCurrent(11);
    QuietMenu(d, 0.2);
    ASSERT_TRUE(Board_UIs::Instance->IsBoardOpening("BoardDefeatBoss"));
    EXPECT_TRUE(Shown(d, "Offers/Left/DefeatBoss"));
    // Thirty hours left show as six: whole days are not counted.
    GameDatas::SetTimeLifeDefeatBossPack(DateTime::Now() + TimeSpan::FromHours(30));
    auto* board = Board<BoardDefeatBoss>("BoardDefeatBoss");
    // Setup reads the saved end again and writes the text at once. No frame runs in between, so
    // the result is exact: 30 hours less one whole day is 06:00:00.
    board->Setup();
    EXPECT_EQ(TextAt(d, "Boards/BoardDefeatBoss/Frame/Body/Time"), "06:00:00");
    // An end years ahead (a clock set back) is brought back to the offer's two days.
    GameDatas::SetTimeLifeDefeatBossPack(DateTime::Now() + TimeSpan::FromDays(900));
    board->Setup();
    // Exact equality works here because the game's clock moves with the frames and none has run
    // since Setup.
    EXPECT_EQ(GameDatas::timeLifeDefeatBossPack(), DateTime::Now() + TimeSpan::FromDays(2));

    // Exactly the price, so the purchase must go through and leave 0.
    GameDatas::SetGold(board->price.amount);
    int energy = GameDatas::Energy();
    board->Buy();
    board->Buy();
    EXPECT_EQ(GameDatas::Gold(), 0);
    EXPECT_EQ(GameDatas::Energy(), energy + 120) << "paid once";
    Send(d, "step 0.5");
    EXPECT_FALSE(Board_UIs::Instance->IsBoardOpening("BoardDefeatBoss"));
    EXPECT_FALSE(Shown(d, "Offers/Left/DefeatBoss"));

    // Loads the menu again with the same stage won last. The sale is remembered for that boss, so
    // the board that popped at the first start stays closed.
    Send(d, "scene GameMenu");
    Send(d, "step 0.2");
    EXPECT_FALSE(Board_UIs::Instance->IsBoardOpening("BoardDefeatBoss")) << "the same boss offers it no more";
}

TEST(PackageOfferTest, OnceOnlyPackagesAndTheDreamTeamSellOutAcrossARestart) {
    // Shared by both games, so the second one finds what the first one sold.
    GameOptions o = OnClock("once");
    {
        Driver d(o);
        QuietMenu(d, 0.2);
        Board_UIs::Instance->OpenBoard("BoardSpecialPackage");
        Send(d, "step 0.5");
        auto* pack = SceneOf(d).Find("Boards/BoardSpecialPackage/Frame/Body/Package")->Get<PackageOffer>();
        // Enough for two, so the second Buy is refused because the package is sold and not because
        // the gold has run out. One price must be left over.
        GameDatas::SetGold(pack->price.amount * 2);
        pack->Buy();
        pack->Buy();
        EXPECT_EQ(GameDatas::Gold(), pack->price.amount);
        EXPECT_FALSE(Shown(d, "Boards/BoardSpecialPackage/Frame/Body/Package/Buy"));
        EXPECT_TRUE(Shown(d, "Boards/BoardSpecialPackage/Frame/Body/Package/Owned"));

        Board_UIs::Instance->OpenBoard("BoardDreamTeam");
        auto* team = Board<BoardDreamTeam>("BoardDreamTeam");
        // The heroes' names begin after seven characters of lead-in, and their order is that of
        // the team's list.
        EXPECT_EQ(TextAt(d, "Boards/BoardDreamTeam/Frame/Body/Describe").find("Smaugs and Zita"), 7u) << "names in list order";
        // Exactly the price again: after the purchase the balance is the team's bonus and nothing
        // else.
        GameDatas::SetGold(team->price.amount);
        team->Buy();
        EXPECT_TRUE(Owned(HeroID::smaugs) && Owned(HeroID::zita));
        EXPECT_EQ(GameDatas::Gold(), team->goldBonus);
    }
    Driver d(o);
    QuietMenu(d, 0.2);
    Board_UIs::Instance->OpenBoard("BoardSpecialPackage");
    Send(d, "step 0.5");
    EXPECT_TRUE(Shown(d, "Boards/BoardSpecialPackage/Frame/Body/Package/Owned")) << "still sold after a restart";
    Board_UIs::Instance->OpenBoard("BoardDreamTeam");
    EXPECT_TRUE(Board<BoardDreamTeam>("BoardDreamTeam")->soldOut());
    EXPECT_FALSE(Shown(d, "Boards/BoardDreamTeam/Frame/Body/Buy"));
}

TEST(PackageOfferTest, APackageWithoutAPriceIsNotForSale) {
    Driver d(OnClock("no-price"));
    QuietMenu(d, 0.2);
    Board_UIs::Instance->OpenBoard("BoardSpecialPackage");
    Send(d, "step 0.5");
    auto* pack = SceneOf(d).Find("Boards/BoardSpecialPackage/Frame/Body/Package")->Get<PackageOffer>();
    // An empty price stands for a package that has none set. Setup has to run again afterwards,
    // since it writes the label and switches the button off.
    pack->price = Price{};
    pack->Setup();
    GameDatas::SetGold(100000);
    // Goes past the disabled button: with 100000 gold at hand, a missing price must not be taken
    // for a price of zero.
    pack->Buy();
    EXPECT_EQ(GameDatas::Gold(), 100000);
    EXPECT_EQ(TextAt(d, "Boards/BoardSpecialPackage/Frame/Body/Package/Buy/Label"), "NOT FOR SALE");
    EXPECT_FALSE(SceneOf(d).Find("Boards/BoardSpecialPackage/Frame/Body/Package/Buy")->Get<engine::Button>()->interactable);
}

// ---- the menu's offer buttons

TEST(OfferButtonTest, EachButtonShowsExactlyWhileItsOfferRuns) {
    Driver d(OnClock("buttons"));
    WinNormal(3);  // stage 4: tournaments open
    GameDatas::SetStageUnlockCurrent(4);
    QuietMenu(d, 0.2);
    EXPECT_TRUE(Shown(d, "Offers/Right/Tournament"));
    EXPECT_FALSE(Shown(d, "Offers/Right/Myrdex"));
    EXPECT_TRUE(Shown(d, "Offers/Left/Beginer")) << "a beginner offer never started still shows";
    EXPECT_FALSE(Shown(d, "Offers/Left/DefeatBoss"));
    EXPECT_FALSE(Shown(d, "Offers/Right/UpRank"));

    // The thank-you window and the rank-up offer, set, then the events that re-evaluate them.
    GameDatas::SetTimeLifeBoardThankYou(DateTime::Now() + TimeSpan::FromHours(2));
    // The listeners run inside PostEvent, so the button is right at once and no step is needed
    // before the check.
    EventDispatcher<>::PostEvent(EventID::BoardThankYouChanged);
    EXPECT_TRUE(Shown(d, "Offers/Right/ThankYou"));
    ResourcesData::Instance().GetHeroDatabase(HeroID::raptor)->Unlock();  // starts the 3-day rank-up offer
    // Replaces the end set by the unlock with one exactly two days away, so that the countdown
    // below is known: a second later it begins with 1 day.
    GameDatas::SetTimeLifeBoardUpRankRaptor(DateTime::Now() + TimeSpan::FromDays(2));
    EventDispatcher<>::PostEvent(EventID::BoardUpRankRaptorChanged);
    EXPECT_TRUE(Shown(d, "Offers/Right/UpRank"));
    EXPECT_TRUE(Shown(d, "Offers/Right/Myrdex"));
    // Gives the button's text time to be written again. Just under two days are left, so the check
    // reads only the days field and ignores the seconds.
    Send(d, "step 1.1");
    EXPECT_EQ(TextAt(d, "Offers/Right/UpRank/Time/Text").substr(0, 3), "1. ");

    // The rank-up button opens its board by pointer.
    ASSERT_TRUE(Tap(d, "Offers/Right/UpRank"));
    Send(d, "step 0.5");
    EXPECT_TRUE(Board_UIs::Instance->IsBoardActive("BoardUpRankHero"));
    Board_UIs::Instance->CloseBoard("BoardUpRankHero");

    // A button stays until the next evaluation after its end time.
    GameDatas::SetTimeLifeBoardThankYou(DateTime::Now() - TimeSpan::FromSeconds(1));
    EXPECT_TRUE(Shown(d, "Offers/Right/ThankYou"));
    EventDispatcher<>::PostEvent(EventID::BoardThankYouChanged);
    EXPECT_FALSE(Shown(d, "Offers/Right/ThankYou"));
    // The icon shown is compared by name with the button's own second picture. Raptor was unlocked
    // above, so the button now stands for satt's package.
    EXPECT_EQ(SceneOf(d).Find("Offers/Left/Beginer")->Get<ButtonBeginerPackage>()->iconSatt.name,
              SceneOf(d).Find("Offers/Left/Beginer/Icon")->Get<engine::Image>()->image.name) << "satt's picture once raptor is owned";
}

TEST(OfferButtonTest, TheDailyDealsButtonOpensTheSpecialPackage) {
    Driver d(OnClock("deals"));
    QuietMenu(d, 0.2);
    ASSERT_TRUE(Tap(d, "Menu/Bar/Shop"));
    // The shop has to finish opening before its entry can be tapped. The next path is just the
    // tail of the full one, which is enough for Tap to find the control.
    Send(d, "step 0.6");
    ASSERT_TRUE(Tap(d, "BoardShop/Frame/Body/DailySale"));
    Send(d, "step 0.6");
    EXPECT_TRUE(Board_UIs::Instance->IsBoardActive("BoardSpecialPackage"));
}

TEST(OfferPopTest, TheFairAndSpecialPackagesPopAtTheirStagesAndTheSpecialOneSevenTimesAtMost) {
    struct Case { int stage; bool fair, special; };
    // The cases mark the edges: nothing at 9, the fair package at 10 and 15, both at 30, and the
    // special one alone at 32. Stage 30 also shows that one offer does not push the other out.
    for (Case c : {Case{9, false, false}, {10, true, false}, {15, true, false}, {30, true, true},
                   {32, false, true}}) {
        // A game of its own for each stage, because pops are counted in the saved data and would
        // carry over from one case to the next.
        Driver d(OnClock("pops-" + std::to_string(c.stage)));
        WinNormal(c.stage - 1);
        GameDatas::SetStageCurrent(c.stage);
        GameDatas::SetStageUnlockCurrent(c.stage);
        QuietMenu(d, 0.2, false);
        EXPECT_EQ(Board_UIs::Instance->IsBoardOpening("BoardMyrdexPackage"), c.fair) << "stage " << c.stage;
        EXPECT_EQ(Board_UIs::Instance->IsBoardOpening("BoardSpecialPackage"), c.special) << "stage " << c.stage;
    }

    // Three pops at once, then one a day until the seventh.
    Driver d(OnClock("pops-special"));
    WinNormal(31);
    GameDatas::SetStageCurrent(32);
    GameDatas::SetStageUnlockCurrent(32);
    QuietMenu(d, 0.2, false);
    // The pop before the loop is the first. Rounds 0 to 2 on the same day bring the second to the
    // fourth, and round 3 is refused as still the same day. Rounds 4 to 6, a day apart, bring the
    // fifth to the seventh, after which the last three stay empty although days go by.
    std::vector<bool> popped;
    for (int menu = 0; menu < 10; ++menu) {
        if (menu >= 4) {
            // The extra second puts the clock past the full day, so the result does not hang on
            // how an exact 24 hours is treated.
            DateTime t = DateTime::Now() + TimeSpan::FromDays(1) + TimeSpan::FromSeconds(1);
            Send(d, fmt::format("clock {:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                                t.Second()));
        }
        Send(d, "scene GameMenu");
        Send(d, "step 0.2");
        popped.push_back(Board_UIs::Instance->IsBoardOpening("BoardSpecialPackage"));
    }
    // The first menu popped it before the loop; these are the second to the eleventh.
    EXPECT_EQ(popped, (std::vector<bool>{true, true, true, false, true, true, true, false, false, false}));
}

// ---- the daily gift

TEST(DailyGiftTest, OneClaimADayUntilEightTheNextMorningAndTheCycleStartsAgain) {
    GameOptions o = OnClock("daily");
    {
        Driver d(o);
        QuietMenu(d, 0.2);
        ASSERT_TRUE(Tap(d, "Offers/Left/DailyGift"));
        Send(d, "step 0.5");
        auto* board = Board<BoardDailyGift>("BoardDailyGift");
        ASSERT_TRUE(board && Board_UIs::Instance->IsBoardActive("BoardDailyGift"));
        ASSERT_EQ(board->dayCount(), 7);
        EXPECT_EQ(TextAt(d, "Boards/BoardDailyGift/Frame/Body/Days/Day7/Day"), "Day 7");
        EXPECT_TRUE(board->canClaim());
        // Kept before the claim, because the next claim time is worked out from the moment the
        // board took as now and not from the later clock.
        const DateTime claimedAt = board->timeNow;
        int gold = GameDatas::Gold();
        ASSERT_TRUE(Tap(d, "Days/Day5"));  // any day's cell claims the saved day's present
        board->Claim();                    // and a second claim the same day pays nothing
        EXPECT_EQ(GameDatas::Gold(), gold + 300) << "day 1's present, once";
        EXPECT_EQ(GameDatas::dayClaimGift(), 2);
        EXPECT_EQ(GameDatas::dateClaimGift(), BoardDailyGift::NextClaimTime(claimedAt));
        EXPECT_EQ(GameDatas::dateClaimGift().Hour(), 8);
        // The next claim falls on 08:00 of the following date, also for a claim made before 08:00.
        // At 07:00 on the 7th it is therefore not 08:00 the same day, an hour later, but 08:00 on
        // the 8th.
        EXPECT_EQ(GameDatas::dateClaimGift(), *DateTime::FromParts(2030, 1, 8, 8)) << "a claim at 07:00 waits 25 hours";
        // Just under 25 hours are left. The text drops the whole day and shows the remaining
        // 00:59:5x; the last digit is cut off because it depends on the frames run since.
        EXPECT_EQ(TextAt(d, "Boards/BoardDailyGift/Frame/Body/Countdown").substr(0, 20), "Claim after: 00:59:5")
            << "hours field only";
        EXPECT_FALSE(Shown(d, "Boards/BoardDailyGift/Frame/Body/Claim"));
    }
    // After a restart the gift is still taken; a day beyond the table starts the cycle again.
    Driver d(o);
    // Day 42 is beyond the seven of the table. Opening the board puts it back to 1, even though no
    // claim is possible yet.
    GameDatas::SetDayClaimGift(42);
    QuietMenu(d, 0.2);
    Board_UIs::Instance->OpenBoard("BoardDailyGift");
    auto* board = Board<BoardDailyGift>("BoardDailyGift");
    EXPECT_FALSE(board->canClaim());
    EXPECT_EQ(GameDatas::dayClaimGift(), 1);
    // One second after the saved claim time. The board takes its time when it opens, so it is
    // closed and opened again.
    Send(d, "clock 2030-01-08T08:00:01Z");
    Board_UIs::Instance->CloseBoard("BoardDailyGift");
    Board_UIs::Instance->OpenBoard("BoardDailyGift");
    EXPECT_TRUE(board->canClaim());

    // The seventh claim brings day 1 round again; the VIP doubling shows and pays twice.
    GameDatas::SetDayClaimGift(7);
    // Raises the player to a level at which the VIP doubling applies. ListGiftSetup then fills the
    // cells again from the saved day and this level.
    GameDatas::SetPlayerLevel(11);
    board->ListGiftSetup();
    auto* day7 = SceneOf(d).Find("Boards/BoardDailyGift/Frame/Body/Days/Day7")->Get<DailyGiftItem>();
    ASSERT_TRUE(day7->gift);
    // The cell already shows the doubled count, 2 x 300, and the claim below adds the same 600 to
    // the player's points. What is shown and what is paid must not differ.
    EXPECT_EQ(day7->gift->count, 600);
    int points = GameDatas::playerExpCurrent();
    board->Claim();
    EXPECT_EQ(GameDatas::dayClaimGift(), 1);
    EXPECT_EQ(GameDatas::playerExpCurrent(), points + 600);
    EXPECT_TRUE(Shown(d, "Boards/BoardDailyGift/Frame/Body/Days/Day1/Target"));
}

TEST(DailyGiftTest, AClockSetBackOrNoConnectionNeverPaysTwiceOrLocksForDays) {
    Driver d(OnClock("daily-back"));
    QuietMenu(d, 0.2);
    Board_UIs::Instance->OpenBoard("BoardDailyGift");
    auto* board = Board<BoardDailyGift>("BoardDailyGift");
    int gold = GameDatas::Gold();
    // Claimed at 07:00 on the 7th, which saves 08:00 on the 8th as the next time.
    board->Claim();
    // The clock goes back three days: no second claim, and the wait is at most until 08:00 tomorrow.
    Send(d, "clock 2030-01-04T07:00:00Z");
    Board_UIs::Instance->CloseBoard("BoardDailyGift");
    Board_UIs::Instance->OpenBoard("BoardDailyGift");
    // On the 4th the saved time is over four days away. Opening the board shortens the wait to
    // 08:00 on the 5th, but that is still ahead, so this claim has to be refused and the gold
    // shows one present.
    board->Claim();
    EXPECT_EQ(GameDatas::Gold(), gold + 300);
    EXPECT_EQ(GameDatas::dateClaimGift(), BoardDailyGift::NextClaimTime(board->timeNow));
    Board_UIs::Instance->CloseBoard("BoardDailyGift");

    // Offline: only the offer to close; nothing is read or written.
    Send(d, "network off");
    // Read before the board opens, so the last check can show that opening it offline left the
    // saved time alone.
    DateTime claim = GameDatas::dateClaimGift();
    Board_UIs::Instance->OpenBoard("BoardDailyGift");
    Send(d, "step 0.3");
    EXPECT_TRUE(Shown(d, "Popups/BoardConfirm"));
    // Accepting the offer closes the gift board as well as the prompt.
    ASSERT_TRUE(Tap(d, "BoardConfirm/Frame/OK"));
    Send(d, "step 0.3");
    EXPECT_FALSE(Board_UIs::Instance->IsBoardOpening("BoardDailyGift"));
    EXPECT_EQ(GameDatas::dateClaimGift(), claim);
}

TEST(DailyGiftTest, ACountdownThatEndsWithTheBoardOpenLeavesThePresentClaimable) {
    Driver d(OnClock("daily-end", "2030-01-07T07:59:57Z"));
    QuietMenu(d, 0.2);
    // Puts the claim time two seconds ahead, so it passes while the board is open.
    GameDatas::SetDateClaimGift(DateTime::Now() + TimeSpan::FromSeconds(2));
    Board_UIs::Instance->OpenBoard("BoardDailyGift");
    auto* board = Board<BoardDailyGift>("BoardDailyGift");
    EXPECT_FALSE(board->canClaim());
    // The board is not opened again here: when its countdown runs out it has to take a new time
    // itself, show the claim button and hide the countdown.
    Send(d, "step 3");
    EXPECT_TRUE(board->canClaim());
    EXPECT_TRUE(Shown(d, "Boards/BoardDailyGift/Frame/Body/Claim"));
    EXPECT_FALSE(Shown(d, "Boards/BoardDailyGift/Frame/Body/Countdown"));
}

// ---- the video ladder and its reserve box

TEST(AdsRewardTest, TheLadderPaysEachStepOnceAndLocksForFiveHoursAfterTheThird) {
    Driver d(OnClock("ladder"));
    QuietMenu(d, 0.2);
    FakeAds* ads = InstallFakeAds();
    // Starts in the middle of the ladder, so one look covers the three states: step 1 done, step 2
    // ready to watch and step 3 still closed.
    GameDatas::SetIndexAdsReward(2);
    ASSERT_TRUE(Tap(d, "Offers/Left/AdsReward"));
    Send(d, "step 0.5");
    auto* board = Board<BoardAdsReward>("BoardAdsReward");
    ASSERT_TRUE(board && board->adsRewardItems.size() == 3u);
    const std::string steps = "Boards/BoardAdsReward/Frame/Body/Steps/";
    EXPECT_TRUE(Shown(d, steps + "Step1/Done"));
    EXPECT_TRUE(Shown(d, steps + "Step2/Watch"));
    EXPECT_FALSE(Shown(d, steps + "Step3/Watch"));
    EXPECT_TRUE(Shown(d, steps + "Step1/Node/Line")) << "node 1 joined to node 2";
    EXPECT_FALSE(Shown(d, steps + "Step2/Node/Line"));

    ASSERT_TRUE(Tap(d, "Step2/Watch"));
    ASSERT_EQ(ads->answers.size(), 1u);
    int energy = GameDatas::Energy();
    // The request has been made but not answered, so the ladder must not have moved.
    EXPECT_EQ(GameDatas::indexAdsReward(), 2) << "nothing before the video closes";
    // Copied out so that the same callback can be called twice. The second call comes when the
    // ladder already stands on step 3, so step 2 no longer pays.
    auto answer = ads->answers[0];
    answer();
    answer();  // a repeated answer pays nothing more
    EXPECT_EQ(GameDatas::Energy(), energy + 20);
    EXPECT_EQ(GameDatas::indexAdsReward(), 3);
    EXPECT_EQ(AdsRewardBoxReserve::goldStore(), 100);

    // The last step is asked for directly on its item, and the newest recorded request is then
    // answered. That wraps the ladder from 3 back to 1 and sets the lock.
    board->adsRewardItems[2]->WatchVideo();
    ads->answers.back()();
    EXPECT_EQ(GameDatas::indexAdsReward(), 1);
    // No frame runs between the answer and this check, so the five hours can be compared exactly.
    EXPECT_EQ(GameDatas::timeAdsReward(), DateTime::Now() + TimeSpan::FromHours(5));
    for (const char* s : {"Step1", "Step2", "Step3"}) EXPECT_FALSE(Shown(d, steps + s + "/Watch")) << s;
    Send(d, "step 1.05");
    EXPECT_EQ(TextAt(d, "Boards/BoardAdsReward/Frame/Body/Reset"), "Reset after: 04:59:59");
    // A video that ends while the ladder is locked. The index is 1 again, so without the check of
    // the lock step 1 would pay here.
    board->adsRewardItems[0]->OnVideoWatched();
    EXPECT_EQ(GameDatas::indexAdsReward(), 1) << "a locked ladder pays nothing";
    // A lock left years ahead by a clock set back lasts no longer than the ladder's five hours.
    GameDatas::SetTimeAdsReward(DateTime::Now() + TimeSpan::FromDays(900));
    board->Setup();
    EXPECT_EQ(GameDatas::timeAdsReward(), DateTime::Now() + TimeSpan::FromHours(5));
    // Removes the fake service, which destroys it; the pointer above must not be used from here
    // on.
    OnlineServices::Get().Reset();
}

TEST(AdsRewardTest, TheReserveBoxFillsInThreeVideosLivesTwoDaysAndEmptiesIntoThePurse) {
    GameOptions o = OnClock("reserve");
    {
        Driver d(o);
        QuietMenu(d, 0.2);
        FakeAds* ads = InstallFakeAds();
        Board_UIs::Instance->OpenBoard("BoardAdsReward");
        auto* board = Board<BoardAdsReward>("BoardAdsReward");
        auto* box = SceneOf(d).Find("Boards/BoardAdsReward/Frame/Body/Box")->Get<AdsRewardBoxReserve>();
        // The three steps in their order, each answered before the next is asked for, since an
        // item pays only while it is the current step.
        for (int i = 0; i < 3; ++i) {
            board->adsRewardItems[size_t(i)]->WatchVideo();
            ads->answers.back()();
        }
        EXPECT_TRUE(box->full());
        // The box holds 300 gold, 100 from each video, and its two days count from the moment it
        // became full.
        EXPECT_EQ(GameDatas::timeLifeBoxReserve(), DateTime::Now() + TimeSpan::FromDays(2));
        box->AddGold(100);
        EXPECT_EQ(AdsRewardBoxReserve::goldStore(), 300) << "a full box takes nothing more";
        GameDatas::SetTimeLifeBoxReserve(DateTime::Now() + TimeSpan::FromDays(900));
        // Setup cuts a life of 900 days back to two days from now, so a changed clock cannot keep
        // the box for years.
        box->Setup();
        EXPECT_EQ(GameDatas::timeLifeBoxReserve(), DateTime::Now() + TimeSpan::FromDays(2)) << "a life years ahead comes back";
        // A second is enough for the countdown to be written again, now just under two days, which
        // reads as one day and 23:59:59.
        Send(d, "step 1.05");
        EXPECT_EQ(TextAt(d, "Boards/BoardAdsReward/Frame/Body/Box/Full/Time"), "Reset after: 01. 23:59:59");
        Send(d, "step 1");  // the bar climbs after a second's pause
        EXPECT_EQ(TextAt(d, "Boards/BoardAdsReward/Frame/Body/Box/EnergyBar/Count"), "6000/6000");
        // Done before the block ends, so the fake service does not carry over into the restarted
        // game.
        OnlineServices::Get().Reset();
    }
    {
        // Restarted with the box still full: it is claimed into the purse at once, and only once.
        Driver d(o);
        QuietMenu(d, 0.2);
        Board_UIs::Instance->OpenBoard("BoardAdsReward");
        Send(d, "step 0.5");
        int gold = GameDatas::Gold(), energy = GameDatas::Energy();
        ASSERT_TRUE(Tap(d, "Box/Claim"));
        EXPECT_EQ(GameDatas::Gold(), gold + 300);
        EXPECT_EQ(GameDatas::Energy(), energy + 6000);
        // The tap fails because the button is gone after the claim, and the gold checked next
        // shows that nothing was paid twice.
        EXPECT_FALSE(Tap(d, "Box/Claim")) << "an empty box has no claim button";
        EXPECT_EQ(GameDatas::Gold(), gold + 300);
    }
    // A full box whose two days have passed shows empty when the board opens.
    Driver d(o);
    // Fills the box through the saved values and lets its life end a minute ago, so no videos are
    // needed for this case.
    GameDatas::SetAdsRewardGoldStore(300);
    GameDatas::SetAdsRewardEnergyStore(6000);
    GameDatas::SetTimeLifeBoxReserve(DateTime::Now() - TimeSpan::FromMinutes(1));
    QuietMenu(d, 0.2);
    // Opening the board is enough to empty an expired box: both stores are read with no step in
    // between.
    Board_UIs::Instance->OpenBoard("BoardAdsReward");
    EXPECT_EQ(AdsRewardBoxReserve::goldStore(), 0);
    EXPECT_EQ(AdsRewardBoxReserve::energyStore(), 0);
}

TEST(AdsRewardTest, AVideoClosedEarlyPaysNothingAndOneWatchedThroughPaysItsStep) {
    Driver d(OnClock("ladder-house"));
    // Consent is saved before the menu loads; the two seconds of the quiet start then leave time
    // for a video to be ready.
    SavePrefs::SetInt("AdsConsent", 1);
    QuietMenu(d, 2);  // the house network loads its video ahead
    Board_UIs::Instance->OpenBoard("BoardAdsReward");
    Send(d, "step 0.5");
    int gold = GameDatas::Gold();
    ASSERT_TRUE(Tap(d, "Step1/Watch"));
    // Five seconds are too short for the reward, while the 15.2 s of the second viewing are
    // enough. The close button can be used in both, so the payment must depend on the time watched
    // and not on the closing.
    Send(d, "step 5");
    engine::GameObject* close = SceneOf(d).Find("rewarded/Frame/Close");
    ASSERT_TRUE(close && close->activeInHierarchy()) << "a rewarded video may be closed at any time";
    close->Get<engine::Button>()->Click();
    Send(d, "step 0.5");
    EXPECT_EQ(GameDatas::Gold(), gold);
    EXPECT_EQ(GameDatas::indexAdsReward(), 1);

    // Leaves time for another video to be loaded before the same step is tried again.
    Send(d, "step 2");
    ASSERT_TRUE(Tap(d, "Step1/Watch"));
    Send(d, "step 15.2");
    // Looked up again, because the first video was closed and its button may not be used for this
    // one.
    close = SceneOf(d).Find("rewarded/Frame/Close");
    ASSERT_TRUE(close && close->activeInHierarchy());
    close->Get<engine::Button>()->Click();
    Send(d, "step 0.5");
    EXPECT_EQ(GameDatas::Gold(), gold + 200);
    EXPECT_EQ(GameDatas::indexAdsReward(), 2);
}

// ---- the operators' messages

class MessagesTest : public ::testing::Test {
protected:
    // The driver comes first because the sign-in and the saved stages need a running game. The id
    // from the sign-in becomes part of the message paths, both as a folder and as the key of a
    // seen mark.
    void SetUp() override {
        d_ = std::make_unique<Driver>(OnClock("messages"));
        player_ = Send(*d_, "signin")["id"].get<std::string>();
        WinNormal(4);  // past stage 3
        GameDatas::SetStageUnlockCurrent(5);
    }
    Driver& d() { return *d_; }
    // The value travels inside a one-line command; dump without arguments writes the JSON without
    // line breaks, so it stays one line.
    void Put(const std::string& path, const json& v) { Send(*d_, "db put " + path + " " + v.dump()); }
    json Get(const std::string& path) { return Send(*d_, "db get " + path)["value"]; }
    // Reads the texts in the order of the list's children, so a comparison also checks the
    // sorting. Inactive children are skipped, and without a panel the result is empty.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        engine::GameObject* list = SceneOf(*d_).Find("Popups/BoardMessages/Frame/List/Content");
        if (list)
            for (auto* c : list->children())
                if (c->activeSelf()) out.push_back(c->Get<MessageBox>()->message.message);
        return out;
    }
    std::unique_ptr<Driver> d_;
    std::string player_;
};

TEST_F(MessagesTest, UnseenMessagesShowOldestFirstAndTheButtonWritesTheSeenMark) {
    // Written before the older record, so the order of writing cannot give the expected result by
    // chance. The function text holds UpdateGame among other words, since the match is for a part
    // of the text.
    Put("UserMessage/AllUser/b", {{"message", "Second"}, {"id", "AllUser"}, {"dateTime", "2030-01-02T00:00:00"},
                                 {"action", {{"name", "Update"}, {"functions", {"Please UpdateGame now"}}}}});
    Put("UserMessage/AllUser/a", {{"message", "First"}, {"id", "AllUser"}, {"dateTime", "2030-01-01T00:00:00"}});
    // Already carries this player's seen mark, so it must stay out although it is the oldest.
    Put("UserMessage/AllUser/c", {{"message", "Old news"}, {"id", "AllUser"}, {"dateTime", "2029-01-01T00:00:00"},
                                 {"usersSeen", {{player_, true}}}});
    Put("UserMessage/AllUser/d", {{"id", "AllUser"}, {"dateTime", "2030-01-03T00:00:00"}});  // no text
    // Lies in the player's own folder but names somebody else as its id, so it counts as misfiled.
    Put("UserMessage/" + player_ + "/x", {{"message", "Yours"}, {"id", "someone-else"}, {"dateTime", "2030-01-01T00:00:00"}});
    std::vector<std::string> opened;
    // Records the addresses and opens nothing. It refers to the local vector, so it is cleared
    // before the test ends.
    Link::opener = [&](const std::string& url) { opened.push_back(url); return true; };
    // The menu reads the messages as it starts, so the records have to be written before this.
    QuietMenu(d(), 1);
    ASSERT_TRUE(Shown(d(), "Popups/BoardMessages"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"First", "Second"})) << "seen, empty and misfiled records are not shown";
    EXPECT_EQ(TextAt(d(), "Popups/BoardMessages/Frame/List/Content/" +
                              SceneOf(d()).Find("Popups/BoardMessages/Frame/List/Content")->children()[0]->name + "/Button/Label"),
              "Seen");

    ASSERT_TRUE(Tap(d(), "Button"));  // the first box's button
    Send(d(), "step 0.5");
    EXPECT_EQ(Get("UserMessage/AllUser/a/usersSeen/" + player_), json(true));
    EXPECT_TRUE(opened.empty()) << "a plain acknowledgement opens nothing";
    // The first box has gone, so the same short path now finds the button of the second.
    ASSERT_TRUE(Tap(d(), "Button"));
    Send(d(), "step 0.5");
    EXPECT_EQ(Get("UserMessage/AllUser/b/usersSeen/" + player_), json(true));
    EXPECT_EQ(opened.size(), 1u) << "a function that holds UpdateGame opens the store page";
    EXPECT_FALSE(Shown(d(), "Popups/BoardMessages")) << "the panel goes with its last box";
    Link::opener = nullptr;

    // A new menu reads the folders again; the marks written by the two buttons are what keeps the
    // messages away.
    Send(d(), "scene GameMenu");
    Send(d(), "step 1");
    EXPECT_FALSE(Shown(d(), "Popups/BoardMessages")) << "seen messages stay away";
}

TEST_F(MessagesTest, AtStageThreeNothingIsRead) {
    // The common setup has won four stages. The stars of 3 and 4 are taken back so that the player
    // really stands at stage 3, and the valid message below is left out for that reason alone.
    SavePrefs::SetInt("StarsLevelnormalStage3", 0);
    SavePrefs::SetInt("StarsLevelnormalStage4", 0);
    GameDatas::SetStageUnlockCurrent(3);
    Put("UserMessage/AllUser/a", {{"message", "Hello"}, {"id", "AllUser"}, {"dateTime", "2030-01-01T00:00:00"}});
    QuietMenu(d(), 1);
    EXPECT_FALSE(Shown(d(), "Popups/BoardMessages"));
}

TEST(MessageRecordTest, MissingFieldsTakeTheFolderAndTheKeyGivesTheSeenPath) {
    // k1 lacks an id and a date, k2 is a text where a record should be, and k3 mixes a number into
    // its list of functions. Two messages must come out, so a bad entry does not spoil its
    // neighbours.
    Value folder = Value::parse(R"({"k1": {"message": "no id or date"}, "k2": "not a record", "k3": {"message": "x", "action": {"functions": [1, "UpdateGame"]}}})");
    auto messages = Message::FromFolder(folder, "AllUser");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, "AllUser");
    // The key under which the record was stored is kept, as the seen mark is written below it.
    EXPECT_EQ(messages[0].key, "k1");
    EXPECT_FALSE(messages[0].hasAction());
    EXPECT_EQ(messages[1].action.functions, std::vector<std::string>{"UpdateGame"}) << "entries that are not texts are skipped";
}

}  // namespace
}  // namespace redoubt::testing

namespace redoubt::testing {
namespace {

TEST(OfferLayoutTest, EveryPlaceAnOfferFliesToIsInTheMenu) {
    Driver d(OnClock("offer-paths"));
    QuietMenu(d, 0.2);
    auto* ads = Board<BoardAdsReward>("BoardAdsReward");
    ASSERT_TRUE(ads);
    // Gathers the paths from the boards themselves, paired with a name for the failure text. A
    // node renamed in the menu layout would otherwise go unnoticed until an offer tried to fly to
    // it.
    std::vector<std::pair<const char*, std::string>> paths = {
        {"beginner", Board<BoardBeginer>("BoardBeginer")->posHint},
        {"defeat boss", Board<BoardDefeatBoss>("BoardDefeatBoss")->posHint},
        {"dream team", Board<BoardDreamTeam>("BoardDreamTeam")->posHint},
        {"special", Board<BoardSpecialPackage>("BoardSpecialPackage")->buttonShop},
        {"fair pack", Board<BoardMyrdexPackage>("BoardMyrdexPackage")->buttonMyrdexPackage},
        {"fair pack's shop", Board<BoardMyrdexPackage>("BoardMyrdexPackage")->buttonShop},
        {"daily gift", Board<BoardDailyGift>("BoardDailyGift")->posHint},
        {"videos", ads->posHint},
    };
    for (AdsRewardItem* step : ads->adsRewardItems)
        for (const std::string* p : {&step->goldStore, &step->energyStore, &step->boxReserve}) paths.push_back({"video step", *p});
    // An empty path counts as a failure of its own and is tested before the search.
    for (auto& [who, path] : paths) EXPECT_TRUE(!path.empty() && SceneOf(d).Find(path)) << who << ": " << path;
}

TEST(OfferLayoutTest, EveryOfferBoardFitsEachShapeWithLargeEnoughControls) {
    const char* boards[] = {"BoardBeginer", "BoardDefeatBoss", "BoardDreamTeam", "BoardSpecialPackage",
                            "BoardMyrdexPackage", "BoardDailyGift", "BoardAdsReward"};
    for (int width : {960, 1280, 1680}) {
        std::string size = std::to_string(width) + "x720";
        GameOptions o = OnClock("offer-layout-" + size);
        o.width = width;
        Driver d(o);
        // An ended boss package closes its board at once, so its end is set a day ahead to keep
        // the board open for measuring.
        GameDatas::SetTimeLifeDefeatBossPack(DateTime::Now() + TimeSpan::FromDays(1));
        GameDatas::SetTimeLifeBoardThankYou(DateTime::Now() + TimeSpan::FromDays(1));
        QuietMenu(d, 0.5);
        // Set once more when the menu is up and followed by its event, since a button changes only
        // when its offer is evaluated. The row is then measured with this button in it.
        GameDatas::SetTimeLifeBoardThankYou(DateTime::Now() + TimeSpan::FromDays(1));
        EventDispatcher<>::PostEvent(EventID::BoardThankYouChanged);
        // Used for the bare menu and again for each open board. Both lists are copied into values
        // of their own before the loops, because the driver's answer is a temporary.
        auto check = [&](const std::string& where) {
            json texts = Send(d, "texts")["texts"];
            for (auto& t : texts) EXPECT_FALSE(t["overflows"].get<bool>()) << size << " " << where << ": " << t.dump();
            json buttons = Send(d, "buttons")["buttons"];
            for (auto& b : buttons) {
                auto* r = SceneOf(d).Find(b["path"].get<std::string>())->Get<engine::RectTransform>();
                EXPECT_GE(std::min(r->rect().w, r->rect().h), 44.f) << size << " " << where << ": " << b["path"];
            }
        };
        check("menu");
        for (const char* name : boards) {
            Board_UIs::Instance->OpenBoard(name);
            // A full second lets the opening finish, so that the controls are measured at their
            // final size.
            Send(d, "step 1");
            EXPECT_TRUE(Board_UIs::Instance->IsBoardActive(name)) << name;
            check(name);
            // Closed and given time to go, so the next board is measured without this one under
            // it.
            Board_UIs::Instance->CloseBoard(name);
            Send(d, "step 0.3");
        }
    }
}

}  // namespace
}  // namespace redoubt::testing
