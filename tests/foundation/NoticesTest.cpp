// The busy overlay, the notice and the confirmation as the player meets them in the gallery scene:
// their texts, their buttons and callbacks, and the overlay taking every tap beneath it.
#include "FoundationFixture.h"

#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"
#include "foundation/Boards.h"
#include "foundation/GameDatas.h"
#include "foundation/Notices.h"
#include "foundation/Language.h"

using namespace foundation_test;
using namespace redoubt;

namespace {

// Loads the gallery scene afresh for each test, then drives it in two ways: by taps and keys as a
// player would, or by calling the static entry points the game code uses. The outcome is read back
// from scene objects by path, so renaming or moving an object in the gallery breaks these tests.
// Busy, NoticeShown and ConfirmShown look at three separate boards, which lets a test prove that
// one opened while another stayed shut. The pop-up boards are reused between calls, so several
// tests push twice to see what the first push leaves behind.
class NoticesTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        Load("FoundationGallery");
        Frames(2);
    }
    // The path must name an existing object that holds a Text, since neither lookup is checked.
    // The object may be switched off: the busy text is read this way after the overlay has been
    // hidden.
    std::string TextAt(const std::string& path) { return Find(path)->Get<engine::Text>()->text; }
    std::string BusyText() { return TextAt("Busy/Board/Panel/Text"); }
    bool Busy() { return Shown("Busy/Board"); }
    bool NoticeShown() { return Shown("Popups/BoardNotice"); }
    bool ConfirmShown() { return Shown("Popups/BoardConfirm"); }
    std::string Message(const char* popup) { return TextAt(std::string("Popups/") + popup + "/Frame/Message"); }
};

TEST_F(NoticesTest, BusyOverlayWritesItsTextBeforeShowingOrHiding) {
    // Without a text of its own the overlay falls back to "Processing"; the three dots are added
    // to whatever text is given.
    Proccessing::DisplayProccessing(true);
    EXPECT_TRUE(Busy());
    EXPECT_EQ(BusyText(), "Processing...");
    Proccessing::DisplayProccessing(true, "Uploading");
    EXPECT_EQ(BusyText(), "Uploading...");
    // Hiding writes the text as well, so "Done" becomes "Done..." on a board that is already out
    // of sight.
    Proccessing::DisplayProccessing(false, "Done");
    EXPECT_FALSE(Busy());
    EXPECT_EQ(BusyText(), "Done...");
}

TEST_F(NoticesTest, BusyOverlayTakesEveryTapBeneathIt) {
    // The point is taken once, before the overlay appears, so both taps land on the same spot and
    // only the overlay differs between them.
    Vec2 notice = CenterOf("Menu/Panel/Notice");
    Proccessing::DisplayProccessing(true);
    Frames(1);
    Tap(notice);
    EXPECT_FALSE(NoticeShown()) << "the tap reached the button under the overlay";
    Key("Escape");
    Proccessing::DisplayProccessing(false);
    Tap(notice);
    EXPECT_TRUE(NoticeShown());
}

TEST_F(NoticesTest, GalleryBusyButtonCoversTheScreenForTwoSeconds) {
    TapOn("Menu/Panel/Busy");
    EXPECT_TRUE(Busy());
    EXPECT_TRUE(Shown("Busy/Board/Panel/Action"));
    // The two steps bracket the two-second mark: after 1.8 s the overlay must still be up, after
    // 1.8 + 0.3 = 2.1 s it must be gone.
    engine().Step(1.8);
    EXPECT_TRUE(Busy());
    engine().Step(0.3);
    EXPECT_FALSE(Busy());
    // activeSelf reads the button's own switch, so the hidden board above it cannot make this
    // pass. A button left on would turn up again with the next overlay.
    EXPECT_FALSE(Find("Busy/Board/Panel/Action")->activeSelf());
}

TEST_F(NoticesTest, ActionButtonRunsItsCallbackThenHides) {
    int runs = 0;
    Proccessing::DisplayProccessing(true, "Searching");
    // The callback holds runs by reference and stays stored after the tap, so it must not be run
    // once this test has returned.
    Proccessing::CallButton("STOP", [&] { ++runs; });
    EXPECT_EQ(TextAt("Busy/Board/Panel/Action/Label"), "STOP");
    TapOn("Busy/Board/Panel/Action");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Shown("Busy/Board/Panel/Action"));
    EXPECT_TRUE(Busy()) << "the button hides, not the overlay";
    // The callback stays set: pressing the action again (from code) runs it again.
    Proccessing::Instance->ButtonAction();
    EXPECT_EQ(runs, 2);
    // Adding 10 makes a wrong call plain to see: if cancelling ran the new action, runs would be
    // 12 instead of 2.
    Proccessing::CallButton("STOP", [&] { runs += 10; });
    Proccessing::CancelButton();
    EXPECT_FALSE(Shown("Busy/Board/Panel/Action"));
    EXPECT_EQ(runs, 2);
}

TEST_F(NoticesTest, NoticeShowsItsTextAndClosesByItsButton) {
    TapOn("Menu/Panel/Notice");
    ASSERT_TRUE(NoticeShown());
    // Expected texts come from the language manager, so the test does not depend on the wording of
    // one language.
    EXPECT_EQ(Message("BoardNotice"), language::LanguageManager::GetText("gallery_noticeText"));
    EXPECT_EQ(TextAt("Popups/BoardNotice/Frame/Title"), language::LanguageManager::GetText("notice_title"));
    TapOn("Popups/BoardNotice/Frame/OK");
    EXPECT_FALSE(NoticeShown());
}

// A notice pushed while one is up slides in again with the new text; Return answers OK, Escape closes a
// confirmation as its cancel would.
TEST_F(NoticesTest, ANewMessageSlidesInAgainAndKeysAnswer) {
    GameNoticePopup::PushNotice("first");
    // Thirty frames let the slide finish; otherwise the next push could not be told apart from the
    // first one still moving.
    Frames(30);
    auto* slide = Find("Popups/BoardNotice/Frame")->Get<engine::SlideIn>();
    ASSERT_TRUE(slide->done());
    GameNoticePopup::PushNotice("second");
    EXPECT_FALSE(slide->done()) << "it comes in anew";
    EXPECT_EQ(Message("BoardNotice"), "second");
    Frames(30);
    Key("Return");
    EXPECT_FALSE(NoticeShown());

    std::string answer;
    // The first callback answers OK and the second cancel; Escape must reach the second.
    GameNoticePopup::PushConfirm("sure?", [&] { answer = "ok"; }, [&] { answer = "cancel"; });
    Frames(30);
    Key("Escape");
    EXPECT_EQ(answer, "cancel");
    EXPECT_FALSE(ConfirmShown());
}

TEST_F(NoticesTest, ConfirmationAnswersThroughTheCallbackOfTheButtonPressed) {
    // One row for each button, with the number of calls expected of each callback. Close counts as
    // a refusal: it gives ok 0 and cancel 1, the same as Cancel.
    struct Case {
        const char* button;
        int ok, cancel;
    };
    for (Case c : {Case{"OK", 1, 0}, Case{"Cancel", 0, 1}, Case{"Close", 0, 1}}) {
        // The counters start anew for each button, so checking both shows that one callback ran
        // exactly once and the other not at all.
        int ok = 0, cancel = 0;
        GameNoticePopup::PushConfirm("Launch?", [&] { ++ok; }, [&] { ++cancel; });
        Frames(20);  // let it slide in
        ASSERT_TRUE(ConfirmShown());
        EXPECT_EQ(Message("BoardConfirm"), "Launch?");
        TapOn(std::string("Popups/BoardConfirm/Frame/") + c.button);
        EXPECT_EQ(ok, c.ok) << c.button;
        EXPECT_EQ(cancel, c.cancel) << c.button;
        EXPECT_FALSE(ConfirmShown()) << c.button;
    }
}

TEST_F(NoticesTest, GalleryConfirmationReportsTheAnswer) {
    TapOn("Menu/Panel/Confirm");
    TapOn("Popups/BoardConfirm/Frame/OK");
    EXPECT_EQ(TextAt("Menu/Panel/Answer"), language::LanguageManager::GetText("gallery_answerYes"));
    // Asking a second time shows that the board can be used again after an answer and that the
    // label follows the latest one.
    TapOn("Menu/Panel/Confirm");
    TapOn("Popups/BoardConfirm/Frame/Cancel");
    EXPECT_EQ(TextAt("Menu/Panel/Answer"), language::LanguageManager::GetText("gallery_answerNo"));
}

TEST_F(NoticesTest, CompulsoryConfirmationOffersOnlyOK) {
    int ok = 0;
    // The last argument makes the question compulsory. No cancel action is needed then, as both
    // buttons that would run it are hidden.
    GameNoticePopup::PushConfirm("You must update.", [&] { ++ok; }, nullptr, true);
    Frames(1);
    EXPECT_FALSE(Shown("Popups/BoardConfirm/Frame/Cancel"));
    EXPECT_FALSE(Shown("Popups/BoardConfirm/Frame/Close"));
    TapOn("Popups/BoardConfirm/Frame/OK");
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(ConfirmShown());
    // The next, free choice shows them again; a cancel without an action just closes.
    GameNoticePopup::PushConfirm("Maybe?", [&] { ++ok; });
    Frames(1);
    EXPECT_TRUE(Shown("Popups/BoardConfirm/Frame/Cancel"));
    TapOn("Popups/BoardConfirm/Frame/Cancel");
    EXPECT_FALSE(ConfirmShown());
    // The count still stands at 1 from the compulsory question, so Cancel did not run the OK
    // action.
    EXPECT_EQ(ok, 1);
}

TEST_F(NoticesTest, AConfirmationShownAgainFromItsOwnActionEndsHidden) {
    int second = 0;
    // The first action asks the second question while OnConfirm is still running. The new text and
    // actions are stored, then the first call goes on to its closing step and hides the board. A
    // follow-up question asked from inside an action is therefore not left on screen.
    GameNoticePopup::PushConfirm("First?", [&] { GameNoticePopup::PushConfirm("Second?", [&] { ++second; }); });
    auto* confirm = Find("Popups/BoardConfirm")->Get<BoardConfirm>();
    confirm->OnConfirm();
    EXPECT_FALSE(ConfirmShown()) << "the closing step runs after the action";
    EXPECT_EQ(Message("BoardConfirm"), "Second?");
    // Called directly because the board is hidden and its button cannot be tapped; the stored
    // action runs all the same.
    confirm->OnConfirm();
    EXPECT_EQ(second, 1) << "the second call's actions replaced the first's";
}

TEST_F(NoticesTest, NotEnoughGoldAsksThenLeadsToTheShop) {
    TapOn("Menu/Panel/NoGold");
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(Message("BoardConfirm"), language::Format(language::LanguageManager::GetText("notice_notEnoughGold"), {language::TextIcon::gold}));
    // Guards the language text itself: if it had no place for the icon, both sides of the check
    // above would still agree, and only this search would notice.
    EXPECT_NE(Message("BoardConfirm").find(language::TextIcon::gold), std::string::npos);
    EXPECT_TRUE(Shown("Popups/BoardConfirm/Frame/Cancel"));
    TapOn("Popups/BoardConfirm/Frame/Cancel");
    EXPECT_FALSE(ConfirmShown());
    EXPECT_FALSE(NoticeShown()) << "cancel does nothing else";
    // OK opens the shop; the gallery has none, so the stack answers with the coming-soon notice.
    TapOn("Menu/Panel/NoGold");
    TapOn("Popups/BoardConfirm/Frame/OK");
    EXPECT_FALSE(ConfirmShown());
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(Message("BoardNotice"), language::LanguageManager::GetText("comingSoon"));

    GameNoticePopup::PushNoticeNotEnoughEnergy();
    EXPECT_NE(Message("BoardConfirm").find(language::TextIcon::energy), std::string::npos);
}

TEST_F(NoticesTest, WatchAdsAsksUnlessAdvertisementsAreRemoved) {
    int watched = 0;
    GameNoticePopup::PushConfirmWatchAds([&] { ++watched; });
    EXPECT_TRUE(ConfirmShown());
    EXPECT_EQ(Message("BoardConfirm"), language::LanguageManager::GetText("notice_confirmWatchAds"));
    // Nothing is watched until the question is answered, so the count goes from 0 to 1 here.
    Find("Popups/BoardConfirm")->Get<BoardConfirm>()->OnConfirm();
    EXPECT_EQ(watched, 1);

    GameDatas::SetRemovedAds(true);
    // With advertisements removed the action runs at once and no question appears: watched goes
    // from 1 to 2 within the call.
    GameNoticePopup::PushConfirmWatchAds([&] { ++watched; });
    EXPECT_EQ(watched, 2);
    EXPECT_FALSE(ConfirmShown());
    // On this path a null action is accepted, and neither board opens.
    GameNoticePopup::PushConfirmWatchAds(nullptr);
    EXPECT_FALSE(ConfirmShown());
    EXPECT_FALSE(NoticeShown());
}

}  // namespace
