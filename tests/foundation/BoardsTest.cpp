// The board stack and the popup registry: what opening and closing by name does to the stack, to what
// shows and to the boards' own calls; the desktop's Escape; popups set up once per scene.
#include "FoundationFixture.h"

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "foundation/Boards.h"
#include "foundation/Notices.h"
#include "foundation/Language.h"

using namespace foundation_test;
using namespace redoubt;

namespace {

/// Counts the board's calls.
class ProbeBoard : public Component, public IBoard {
public:
    // Running totals that nothing resets within a test, so expected values count each call since
    // SetUp.
    int begins = 0, closes = 0;
    void OnBegin() override { ++begins; }
    void OnClose() override { ++closes; }
};

/// A shop with tabs.
class ProbeShop : public Component, public IBoard, public IBoardTabs {
public:
    // The last tab asked for, copied out of the view so that it can be read after the call.
    std::string tab;
    void OnBegin() override {}
    void OnClose() override {}
    void SetTab(std::string_view t) override { tab = std::string(t); }
};

// Builds a scene with the popups and a stack of three probe boards, A, B and C, all closed. Tests
// open and close boards by name, then compare three things that can differ: the names on the
// stack, which objects are active, and how often each board was begun or closed.
class BoardsTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        Log::Init();
        // Popups for the coming-soon notice, then a stack of three boards and a child that is no board.
        GameObject* popups = Content::Get().Instantiate(scene(), "popups/popups");
        ASSERT_NE(popups, nullptr);
        // Tests look popups up by paths such as "Popups/BoardNotice", so the root must bear this
        // name.
        popups->name = "Popups";
        stack = Build("Boards", [&](GameObject& root) {
            root.Add<Board_UIs>();
            for (const char* n : {"A", "B", "C"}) {
                GameObject* b = scene().CreateObject(n, &root);
                // The letter gives the slot, "A" to 0 and "C" to 2, and P() reverses it.
                probes[n[0] - 'A'] = b->Add<ProbeBoard>();
                b->SetActive(false);
            }
            scene().CreateObject("Decor", &root);
        });
        // Read only after Build, and checked against the new stack so that an instance from
        // elsewhere cannot pass for it.
        boards = Board_UIs::Instance;
        ASSERT_EQ(boards, stack->Get<Board_UIs>());
    }
    ProbeBoard& P(char n) { return *probes[n - 'A']; }
    // Reads the object's own flag, so the state of its parents does not matter.
    bool Active(const char* n) { return Find(std::string("Boards/") + n)->activeSelf(); }
    using Stack = std::vector<std::string>;

    GameObject* stack = nullptr;
    Board_UIs* boards = nullptr;
    ProbeBoard* probes[3] = {};
};

TEST_F(BoardsTest, RegistersTheChildrenThatAreBoards) {
    EXPECT_EQ(boards->boards().size(), 3u);
    EXPECT_FALSE(boards->boards().count("Decor"));
    EXPECT_FALSE(boards->IsBoardOpening());
}

TEST_F(BoardsTest, ClosingTheTopShowsTheBoardBelowAndBeginsItAgain) {
    boards->OpenBoard("A");
    boards->OpenBoard("B");
    EXPECT_TRUE(Active("B"));
    EXPECT_FALSE(Active("A"));
    EXPECT_FALSE(boards->IsBoardActive("A")) << "covered: on the stack but not shown";
    EXPECT_TRUE(boards->IsBoardOpening("A"));
    // By now A has begun once and closed once, when B covered it. Closing B uncovers A and begins
    // it a second time, without another close.
    boards->CloseBoard("B");
    EXPECT_EQ(boards->StackNames(), Stack{"A"});
    EXPECT_TRUE(Active("A"));
    EXPECT_FALSE(Active("B"));
    EXPECT_EQ(P('A').begins, 2);
    EXPECT_EQ(P('A').closes, 1);
    EXPECT_EQ(P('B').begins, 1);
    EXPECT_EQ(P('B').closes, 1);
}

TEST_F(BoardsTest, ReopeningABoardMovesItToTheTop) {
    boards->OpenBoard("A");
    boards->OpenBoard("B");
    // A is not stacked twice: its old entry goes and it returns on top, so {A, B} becomes {B, A}.
    boards->OpenBoard("A");
    EXPECT_EQ(boards->StackNames(), (Stack{"B", "A"}));
    EXPECT_TRUE(boards->IsBoardActive("A"));
    EXPECT_FALSE(Active("B"));
    EXPECT_EQ(P('B').closes, 1);
    // Reopening the top begins it again and closes the board below once more.
    boards->OpenBoard("A");
    EXPECT_EQ(boards->StackNames(), (Stack{"B", "A"}));
    // One begin for each of the three OpenBoard("A") calls, although the last found A already on
    // top.
    EXPECT_EQ(P('A').begins, 3);
    // B was hidden already and is still told to close again, so a board's OnClose must bear being
    // called twice in a row.
    EXPECT_EQ(P('B').closes, 2);
    EXPECT_TRUE(Active("A"));
}

TEST_F(BoardsTest, ClosingACoveredBoardBeginsTheTopAgain) {
    boards->OpenBoard("A");
    boards->OpenBoard("B");
    boards->CloseBoard("A");
    EXPECT_EQ(boards->StackNames(), Stack{"B"});
    EXPECT_TRUE(boards->IsBoardActive("B"));
    // B stayed on top throughout, yet removing the board under it begins it once more. OnBegin can
    // therefore run without a close before it.
    EXPECT_EQ(P('B').begins, 2);
    EXPECT_EQ(P('A').closes, 2) << "once when covered, once when closed";
}

TEST_F(BoardsTest, UnknownNamesShowTheComingSoonNoticeAndLeaveTheStack) {
    boards->OpenBoard("A");
    EXPECT_EQ(boards->OpenAndReturnBoard("BoardNowhere"), nullptr);
    EXPECT_EQ(boards->StackNames(), Stack{"A"});
    EXPECT_TRUE(Shown("Popups/BoardNotice"));
    auto* text = Find("Popups/BoardNotice/Frame/Message")->Get<engine::Text>();
    EXPECT_EQ(text->text, language::LanguageManager::GetText("comingSoon"));
    // The message must be the newest line, so anything logged after the failed opening would break
    // this check.
    auto lines = Log::Recent(5);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "BoardNowhere is not exits.");
    EXPECT_EQ(boards->GetBoard<ProbeBoard>("BoardNowhere"), nullptr);
    EXPECT_EQ(boards->GetBoard<ProbeBoard>("C"), &P('C'));
    EXPECT_FALSE(Active("C")) << "GetBoard does not open";

    boards->CloseBoard("BoardNowhere");
    // Being on the stack decides whether a close counts, not being registered, so B gets no
    // OnClose.
    boards->CloseBoard("B");  // registered, but not on the stack
    EXPECT_EQ(boards->StackNames(), Stack{"A"});
    EXPECT_EQ(P('B').closes, 0);
}

TEST_F(BoardsTest, OpenTabShopSelectsTheTabOrFallsBackToComingSoon) {
    boards->OpenTabShop("TabGold");
    EXPECT_TRUE(Shown("Popups/BoardNotice")) << "no shop in this scene";
    // Hidden by hand, so that the notice does not stay up from the first half of the test.
    Find("Popups/BoardNotice")->SetActive(false);

    // From here on the test goes through Board_UIs::Instance, because the fixture's own pointer
    // was taken from the stack built in SetUp.
    Start();
    Build("Boards", [&](GameObject& root) {
        root.Add<Board_UIs>();
        GameObject* shop = scene().CreateObject("BoardShop", &root);
        shop->Add<ProbeShop>();
        // The shop starts closed, so being active afterwards is the work of OpenTabShop, which
        // must both open the board and pass on the tab.
        shop->SetActive(false);
    });
    Board_UIs::Instance->OpenTabShop("TabEnergy");
    EXPECT_TRUE(Board_UIs::Instance->IsBoardActive("BoardShop"));
    EXPECT_EQ(Find("Boards/BoardShop")->Get<ProbeShop>()->tab, "TabEnergy");
}

TEST_F(BoardsTest, EscapeClosesTheTopBoardUnlessSomethingCoversIt) {
    boards->OpenBoard("A");
    boards->OpenBoard("B");
    Key("Escape");
    EXPECT_EQ(boards->StackNames(), Stack{"A"});

    GameNoticePopup::PushNotice("a notice over the board");
    // With the notice up, Escape leaves the board stack alone; only once the notice is hidden does
    // the key reach A.
    Key("Escape");
    EXPECT_EQ(boards->StackNames(), Stack{"A"}) << "a popup is over the board";
    Find("Popups/BoardNotice")->SetActive(false);
    Key("Escape");
    EXPECT_TRUE(boards->StackNames().empty());
    Key("Escape");  // nothing left: nothing happens
    EXPECT_FALSE(boards->IsBoardOpening());
}

// ---- Popups -------------------------------------------------------------------------------------

std::vector<std::string> gInits;

// Writes its tag to gInits at set-up, so that one list shows which popups were set up, how often
// and in what order.
class ProbePopup : public Component, public IPopup {
public:
    std::string tag;
    void InitPopup() override { gInits.push_back(tag); }
};

// Set-up must reach inactive objects and nested ones, take one popup from each object, and run
// once for each scene. Being registered is a separate matter, tested by the count of popups.
TEST_F(BoardsTest, PopupsSetUpOncePerSceneShownOrNot) {
    Start();
    gInits.clear();
    auto make = [&] {
        Build("Popups", [&](GameObject& root) {
            root.Add<PopupManager>();
            GameObject* a = scene().CreateObject("Chat", &root);
            // The tag can be set after Add because set-up does not run until later frames.
            a->Add<ProbePopup>()->tag = "Chat";
            a->Add<ProbePopup>()->tag = "Chat second";  // only the first of an object
            // Makes Inner under Chat and Part under Inner. Inner holds no popup itself, so the
            // search has to go on below an object that has none.
            GameObject* deep = scene().CreateObject("Part", scene().CreateObject("Inner", a));
            deep->Add<ProbePopup>()->tag = "Chat/Inner/Part";
            a->SetActive(false);
            scene().CreateObject("Plain", &root);  // registered too, though it has nothing to set up
        });
    };
    make();
    EXPECT_TRUE(gInits.empty()) << "set-up waits for the scene to start";
    // More frames than set-up needs, so a second run would show as repeated tags.
    Frames(3);
    EXPECT_EQ(gInits, (std::vector<std::string>{"Chat", "Chat/Inner/Part"}));
    // Only the root's direct children, Chat and Plain, are registered; Part is set up but not
    // counted.
    EXPECT_EQ(PopupManager::Instance->popups().size(), 2u);

    // A new scene registers and sets up its own, once again.
    gInits.clear();
    // The list was cleared just before, so the tags found below can come only from the popups of
    // the new scene.
    engine().LoadSceneNow("FoundationGallery");
    make();
    Frames(2);
    EXPECT_EQ(gInits, (std::vector<std::string>{"Chat", "Chat/Inner/Part"}));
}

TEST_F(BoardsTest, OpenPopupShowsARegisteredPopupOnly) {
    EXPECT_EQ(PopupManager::OpenPopup<BoardNotice>("NoSuchPopup"), nullptr);
    EXPECT_FALSE(PopupManager::Instance->AnyShown());
    auto* confirm = PopupManager::OpenPopup<BoardConfirm>("BoardConfirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(Shown("Popups/BoardConfirm"));
    // The object is found by name and shown before its kind matters, so a null result does not
    // mean that nothing opened.
    EXPECT_EQ(PopupManager::OpenPopup<BoardConfirm>("BoardNotice"), nullptr) << "not that kind of popup";
    EXPECT_TRUE(Shown("Popups/BoardNotice")) << "shown all the same";
}

}  // namespace
