// The battle's screen in the running battle scene, played through the driver: the wave markers and their
// preview, the boards that end or hold a battle, the help bought with a video, the testers' panel and
// the grouping of the music.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

#include "BattleFixture.h"
#include "battle/BattleBoards.h"
#include "battle/BattleLinks.h"
#include "battle/BattleScreen.h"
#include "battle/Map.h"
#include "battle/Props.h"
#include "battle/WaveMarkers.h"
#include "drive/Driver.h"
#include "engine/scene/Time.h"
#include "engine/ui/Graphic.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/CatalogLinks.h"
#include "foundation/GameDatas.h"
#include "foundation/GiftScreens.h"
#include "foundation/GunCatalog.h"
#include "foundation/OnlineServices.h"
#include "foundation/SceneLoading.h"

namespace battle_test {
namespace {

using json = nlohmann::json;
using namespace redoubt;

// Most tests here run a whole game through text commands to a Driver and read its JSON replies,
// and reach into the scene directly only for what the commands don't show. Object paths in the
// tests are scene paths, so renaming a board or a button breaks them.
class ScreenTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's saves.
        // Removing the directory first drops what an aborted run with the same id may have left,
        // so stars and gold start from nothing.
        options_.data = std::filesystem::temp_directory_path() / ("screen-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(options_.data);
    }
    void TearDown() override {
        // The driver was given this directory for its data, so it is destroyed before the
        // directory is deleted and before the base fixture is torn down.
        driver_.reset();
        std::filesystem::remove_all(options_.data);
        BattleTest::TearDown();
    }
    // The driver is built on first use. A test that works on the fixture's own engine through
    // Start() and never calls D() or Send() therefore gets no second game beside it.
    Driver& D() {
        if (!driver_) driver_ = std::make_unique<Driver>(options_);
        return *driver_;
    }
    // A refused command is recorded as a failure but doesn't stop the test, and the reply is still
    // returned. The message carries the command and the whole answer, as the line number alone
    // would point into this helper.
    json Send(const std::string& cmd) {
        json j = json::parse(D().Execute(cmd));
        EXPECT_TRUE(j["ok"].get<bool>()) << cmd << ": " << j.dump();
        return j;
    }
    json Find(const std::string& cls) { return Send("find " + cls)["objects"]; }
    /// The visible text at that path, or null.
    json Text(const std::string& path) {
        // The reply is kept in a local because operator[] returns a reference into it. Looping
        // straight over Send("texts")["texts"] would leave that reference dangling once the
        // temporary reply is gone, in language versions before C++23.
        json all = Send("texts");
        for (auto& t : all["texts"])
            if (t["path"] == path) return t;
        // nullptr becomes a JSON null, which callers test with is_null(). Asking that null for
        // ["text"] gives another null, so a comparison on a missing text fails instead of
        // crashing.
        return nullptr;
    }
    /// The control a tap would reach at that path, or null.
    json Button(const std::string& path) {
        json all = Send("buttons");
        for (auto& b : all["buttons"])
            if (b["path"] == path) return b;
        return nullptr;
    }
    // Takes the [x, y] pair that the driver reports as "screen". The short step lets the game act
    // on the tap before the next command looks at the result.
    void TapAt(const json& screen) {
        Send("tap " + std::to_string(screen[0].get<double>()) + " " + std::to_string(screen[1].get<double>()));
        Send("step 0.05");
    }
    // ASSERT leaves only this helper, not the calling test, so a test goes on after a button that
    // could not be pressed. The lookup goes through Button, so a control that is hidden or covered
    // fails here instead of being tapped blindly.
    void Press(const std::string& path) {
        json b = Button(path);
        ASSERT_FALSE(b.is_null()) << path << " cannot be tapped";
        TapAt(b["screen"]);
    }
    GameOptions options_;
    std::unique_ptr<Driver> driver_;
};

TEST(BattleMusic, WavesFallIntoEarlyMiddleAndLateGroups) {
    struct Case {
        int waves;
        std::string groups;
    };
    // Each letter stands for one wave, in order. Ten waves give three early, six middle and one
    // late. With fewer waves the early group shrinks first: three waves have no A at all, a single
    // wave is C, and no waves give an empty result.
    for (Case c : {Case{10, "AAABBBBBBC"}, Case{5, "ABBBC"}, Case{3, "BCC"}, Case{1, "C"}, Case{0, ""},
                   Case{4, "ABBC"}}) {
        std::string got;
        for (auto& [wave, group] : GamePlay_SoundTrack::AssignWavesToGroups(c.waves)) got += group;
        EXPECT_EQ(got, c.groups) << c.waves << " waves";
    }
}

TEST_F(ScreenTest, TheMusicFollowsTheJingleWithTheGroupReachedAndABossTakesOverForGood) {
    Send("battle normal 3 normal");
    Send("step 0.1");
    auto* music = GamePlay_SoundTrack::Instance();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->playing(), "battle_tween");
    // At most 40 steps of half a second, so a jingle that never ends fails on the next line after
    // 20 seconds of game time instead of hanging the run.
    for (int i = 0; i < 40 && music->playing() == "battle_tween"; ++i) Send("step 0.5");
    EXPECT_EQ(music->playing(), "battle_a") << "before the first wave the early group plays";
    GamePlay_SoundTrack::PlayMusicBoss();
    EXPECT_EQ(music->playing(), "battle_c");
    // Two minutes give the music ample time to fall back to "battle_tween" or to the group of the
    // current wave, neither of which may happen after a boss.
    Send("step 120");
    EXPECT_EQ(music->playing(), "battle_c") << "no jingle follows a boss";
    GamePlay_Controller::Instance()->CallEndGame(false);
    music->PlayMusicBoss();
    EXPECT_EQ(music->playing(), "battle_c") << "nothing new once the end is called";
}

TEST_F(ScreenTest, TheTestersPanelOpensOnTheFifthQuickPress) {
    Start();
    // The smallest object the tool needs: GameTools on the parent and a child named "Panel", which
    // the opening switches on.
    GameObject* tools = Build("Tools", [this](GameObject& g) {
        g.Add<GameTools>();
        engine().scene().CreateObject("Panel", &g);
    });
    auto* t = tools->Get<GameTools>();
    Frames(1);
    // Press takes the time as an argument, so the test fixes the rhythm itself and doesn't depend
    // on frame times.
    for (double at : {10.0, 10.1, 10.2, 10.3}) t->Press(at);
    EXPECT_FALSE(t->activate) << "four presses are not enough";
    t->Press(10.7);  // too slow: the count starts again
    // The press at 10.7 came too late to be the fifth but counts as the first of a new run. These
    // three bring that run to four, and the one at 11.1 completes it.
    for (double at : {10.8, 10.9, 11.0}) t->Press(at);
    EXPECT_FALSE(t->activate);
    t->Press(11.1);
    EXPECT_TRUE(t->activate) << "five quick presses";
    EXPECT_TRUE(tools->Find("Panel")->activeSelf());
}

TEST_F(ScreenTest, MarkersKeepTheirDistanceAndTheSecondTapOnOneCallsTheWave) {
    Send("pref int LessonFirstBattle 1");  // a player past the first battle's lesson, whose waves it holds back
    Send("battle normal 1 normal");
    Send("step 0.5");
    EXPECT_TRUE(Find("Direct").empty()) << "no marker before the opening has ended";
    Send("step 4");
    // The positions in this reply are used for the later taps too, which works because the marker
    // stays where it is until its wave is called.
    json markers = Find("Direct");
    ASSERT_EQ(markers.size(), 1u) << "the first wave comes from one entrance";
    EXPECT_EQ(Send("state")["wave"], 0);

    // A tap selects the marker and lists the kinds; a tap on the bare field closes the list, no wave.
    TapAt(markers[0]["screen"]);
    Send("step 0.1");
    json row = Text("Hud/Markers/Preview/List/marker_row/Count");
    ASSERT_FALSE(row.is_null());
    EXPECT_EQ(row["text"], "x3");
    // A spot of the field with neither a marker nor a button on it. It must close the list without
    // counting as the second tap that would call the wave.
    Send("tap 700 420");
    EXPECT_TRUE(Text("Hud/Markers/Preview/List/marker_row/Count").is_null());
    EXPECT_EQ(Send("state")["wave"], 0);

    // Tap, tap again: the wave starts and the markers go.
    TapAt(markers[0]["screen"]);
    TapAt(markers[0]["screen"]);
    Send("step 0.1");
    EXPECT_EQ(Send("state")["wave"], 1);
    EXPECT_TRUE(Find("Direct").empty());
    EXPECT_TRUE(Text("Hud/Markers/Preview/Title").is_null());

    // Entrances on the top edge chain 1.2 marker units apart, away from the side of the first.
    auto* m = DirectManager::Instance();
    ASSERT_NE(m, nullptr);
    struct Case {
        float x1, x2;
        int side;  ///< +1: the second to the right of the first.
    };
    for (Case c : {Case{-3, -2.5f, 1}, Case{2, 2.5f, -1}}) {
        std::vector<Vec3> a{{c.x1, 6.5f, 0}, {c.x1, 0, 0}}, b{{c.x2, 6.5f, 0}, {c.x2, 0, 0}};
        // The roads are passed by address, so both vectors must outlive the call. The markers are
        // cleared again before the vectors go out of scope at the end of each round.
        m->CallDirect({{MovementType::road, &a, {}}, {MovementType::road, &b, {}}});
        std::vector<Direct*> ds = m->markers();
        ASSERT_EQ(ds.size(), 2u);
        // Multiplying by the side gives the gap a sign. A second marker pushed to the wrong side
        // yields a negative gap and fails, however far away it is. For entrances at 2 and 2.5 the
        // second marker must move left, although its entrance lies to the right.
        float gap = (ds[1]->position().x - ds[0]->position().x) * float(c.side);
        EXPECT_GE(gap, 1.2f * m->unit - 0.01f) << c.x1 << ", " << c.x2;
        m->ClearDirect();
    }
    // An entrance in the open field: the marker stands on it and shows no arrow.
    std::vector<Vec3> mid{{0, 0, 0}, {1, 0, 0}};
    m->CallDirect({{MovementType::air, &mid, {}}});
    Send("step 0.05");
    ASSERT_EQ(m->markers().size(), 1u);
    EXPECT_FALSE(m->markers()[0]->arrowShown());
    m->ClearDirect();
}

TEST_F(ScreenTest, TheFirstVictoryCountsItsStarsSavesOnceAndOffersNoReplay) {
    Send("battle normal 1 normal");
    // Plays the battle to its end and reports the outcome. Everything below describes a victory,
    // so a lost battle stops the test here.
    json end = Send("autoplay");
    ASSERT_TRUE(end["won"].get<bool>()) << end.dump();
    EXPECT_EQ(GameDatas::GetStarsStage(1, GameLevel::normal), 3);
    EXPECT_EQ(GameDatas::StageCurrent(), 2);
    // Read after the victory, so the gifts are already in it. The two later comparisons with this
    // value show that neither opening the reward board nor leaving it pays them again.
    const int gold = GameDatas::Gold();

    // The stars come in one by one on real time, though the battle stands still.
    EXPECT_EQ(Send("state")["timeScale"], 0.0);
    GameObject* board = D().game().engine().scene().Find("Boards/BoardVictory/Frame/Stars");
    ASSERT_NE(board, nullptr);
    auto* display = board->Get<StarsDisplay>();
    // Sampled every tenth of a second: one star at a time, each a moment after the last, all within 3 s.
    std::vector<float> litAt;
    int lastLit = display->lit();
    EXPECT_EQ(lastLit, 0);
    // Adding 0.1f repeatedly drifts a little, so the limit lies half a step past 3 to make sure
    // that the sample at 3 seconds is taken.
    for (float t = 0.1f; t < 3.05f && lastLit < 3; t += 0.1f) {
        Send("step 0.1");
        int now = display->lit();
        // Two stars lit within the same tenth of a second would show here as a jump of 2.
        EXPECT_LE(now - lastLit, 1) << "at " << t << " s";
        if (now > lastLit) litAt.push_back(t);
        lastLit = now;
    }
    ASSERT_EQ(litAt.size(), 3u) << "three stars lit within 3 s";
    // The samples lie 0.1 apart, so a gap of at least 0.25 means three samples or more. Asking for
    // exactly 0.3 could fail on float rounding alone.
    EXPECT_GE(litAt[1] - litAt[0], 0.25f);
    EXPECT_GE(litAt[2] - litAt[1], 0.25f);
    // Beside them the lives the base kept count up to what is left, and end.
    auto* summary = D().game().engine().scene().Find("Boards/BoardVictory/Frame/Summary")->Get<SummaryCountdown>();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->ended());
    EXPECT_EQ(summary->number(), GamePlay_Data::Healthy());
    EXPECT_EQ(Text("Boards/BoardVictory/Frame/Summary/Number")["text"], "x" + std::to_string(GamePlay_Data::Healthy()));
    Send("step 1");
    EXPECT_FALSE(Text("Boards/BoardVictory/Frame/Heroes/hero_row/Name").is_null()) << "the hero's row follows";

    Press("Boards/BoardVictory/Frame/Continue");
    Send("step 1.5");
    EXPECT_TRUE(Button("Boards/BoardReward/Frame/PlayAgain").is_null()) << "no replay of the first battle";
    EXPECT_EQ(Find("GiftVideo").size(), 0u) << "and no video gifts";
    // The counts of both kinds of gift row are checked because a video offer would use a row type
    // of its own: four plain previews and no GiftVideo.
    EXPECT_EQ(Find("GiftPreview").size(), 4u);
    EXPECT_EQ(GameDatas::Gold(), gold) << "the gifts were granted at the victory, once";
    Press("Boards/BoardReward/Frame/Continue");
    Send("step 2");
    EXPECT_EQ(Send("state")["timeScale"], 1.0) << "leaving gives the time back";
    EXPECT_EQ(GameDatas::GetStarsStage(1, GameLevel::normal), 3);
    EXPECT_EQ(GameDatas::Gold(), gold);
}

TEST_F(ScreenTest, TheVictoryBoardShowsBothHeroesOfALineupClearOfItsButtonAndOnTheScreen) {
    Send("battle normal 1 normal");
    Send("step 0.5");
    GameObject* board = D().game().engine().scene().Find("Boards/BoardVictory");
    ASSERT_NE(board, nullptr);
    // The board is opened by hand, because the first battle forces a single hero and a real
    // victory there could not show two rows. Setup has to come before ShowHero, which brings in
    // the rows for the heroes it was given.
    board->SetActive(true);
    const auto& all = ResourcesData::Instance().GetHeroDatabases();
    ASSERT_GE(all.size(), 2u);
    board->Get<BoardVictory>()->Setup(3, {{all[0], 1, 0}, {all[1], 1, 0}}, {}, {});
    board->Get<BoardVictory>()->ShowHero();
    Send("step 1.5");
    json texts = Send("texts")["texts"];
    // The button's own rectangle is its tap area.
    json tap = Button("Boards/BoardVictory/Frame/Continue");
    ASSERT_FALSE(tap.is_null());
    // A button reports its centre and its size, while a text below reports a corner with width and
    // height. That is why only the button is halved in the comparisons.
    const double cx = tap["screen"][0], cy = tap["screen"][1], w = tap["size"][0], h = tap["size"][1];
    int rowTexts = 0;
    for (const json& t : texts) {
        const std::string path = t["path"];
        // rfind with position 0 can only match at the very start, so this keeps the texts whose
        // path begins with the heroes' list and skips the others.
        if (path.rfind("Boards/BoardVictory/Frame/Heroes/", 0) != 0) continue;
        ++rowTexts;
        const double x = t["rect"][0], y = t["rect"][1], tw = t["rect"][2], th = t["rect"][3];
        // Two rectangles are apart if one ends before the other begins on at least one axis. Edges
        // that just touch still pass.
        EXPECT_TRUE(x + tw <= cx - w / 2 || x >= cx + w / 2 || y + th <= cy - h / 2 || y >= cy + h / 2)
            << path << " " << t.dump() << " lies under the button " << tap.dump();
        EXPECT_GE(y, 0);
        EXPECT_LE(y + th, 720) << path;
    }
    // Two heroes with a name and a level each make four texts. Without this check an empty list
    // would pass, as the loop would have compared nothing.
    EXPECT_GE(rowTexts, 4) << "each row shows its hero's name and level";
    EXPECT_LE(cy + h / 2, 720) << "the button stays on the screen";
}

TEST_F(ScreenTest, PauseHoldsTheBattleAndTheTestersLoseOpensTheDefeatBoard) {
    Send("battle normal 3 normal");
    Send("step 5");
    Press("Hud/Pause");
    Send("step 0.5");
    EXPECT_EQ(Send("state")["timeScale"], 0.0);
    EXPECT_FALSE(Text("Boards/BoardPause/Frame/TitlePlate/Title").is_null());
    Press("Boards/BoardPause/Frame/Resume");
    EXPECT_EQ(Send("state")["timeScale"], 1.0);
    EXPECT_TRUE(Text("Boards/BoardPause/Frame/TitlePlate/Title").is_null());

    // Five quick presses on the bare field open the testers' panel, whose Lose button is pressed
    // next. Each press needs its release to count as one of its own.
    for (int i = 0; i < 5; ++i) Send("press 700 420"), Send("release");
    Press("Hud/Tools/Panel/Row/Lose");
    // The defeat board doesn't open at once, so the test waits before it reads the result.
    Send("step 3.5");
    json state = Send("state");
    EXPECT_EQ(state["ended"], true);
    EXPECT_EQ(state["won"], false);
    EXPECT_FALSE(Text("Boards/BoardDefeat/Frame/Banner/Title").is_null());
    EXPECT_TRUE(Text("Hud/Stats/Money").is_null()) << "the board takes the screen";
    EXPECT_EQ(Find("GiftVideo").size(), 1u) << "one video offer";
    EXPECT_EQ(GameDatas::GetStarsStage(3, GameLevel::normal), 0) << "a defeat saves nothing";
    // The pause button changes nothing once the battle has ended.
    BattleLinks::setPaused(false);
    EXPECT_EQ(Send("state")["timeScale"], 0.0);
}

TEST_F(ScreenTest, TheKeysPressTheHudsButtons) {
    Send("battle normal 3 normal");
    Send("step 3");
    // Escape pauses, and on the pause board it resumes rather than pausing again.
    Send("key Escape"), Send("step 0.2");
    EXPECT_EQ(Send("state")["timeScale"], 0.0);
    EXPECT_FALSE(Text("Boards/BoardPause/Frame/TitlePlate/Title").is_null());
    // Space would call the first wave and F would change the speed. The wave is checked at once;
    // the speed shows after the resume below, where it has to be 1 and not 2.
    Send("key Space"), Send("key F"), Send("step 0.2");
    EXPECT_EQ(Send("state")["wave"], 0) << "a key does not reach a button the board covers";
    Send("key Escape"), Send("step 0.2");
    EXPECT_EQ(Send("state")["timeScale"], 1.0);
    EXPECT_TRUE(Text("Boards/BoardPause/Frame/TitlePlate/Title").is_null());

    // F switches between speeds 1 and 2, so a second press restores the first. Space comes last
    // because calling the wave can't be undone within the test.
    Send("key F"), Send("step 0.2");
    EXPECT_EQ(Send("state")["timeScale"], 2.0);
    Send("key F"), Send("step 0.2");
    EXPECT_EQ(Send("state")["timeScale"], 1.0);
    Send("key Space"), Send("step 0.2");
    EXPECT_EQ(Send("state")["wave"], 1);
}

TEST_F(ScreenTest, OnlyTheFirstWayOutOfTheBattleCounts) {
    std::vector<std::string> interstitials;
    // Replaces the request for an advertisement with a recorder. The lambda refers to a local
    // vector and the hook is static, so it is emptied at the end of the test, before the vector
    // goes.
    BattleBoardLinks::showInterstitial = [&](const std::string& place) { interstitials.push_back(place); };
    Send("battle normal 3 normal");
    Send("step 5");
    Press("Hud/Pause");
    Send("step 0.5");
    json again = Button("Boards/BoardPause/Frame/PlayAgain"), quit = Button("Boards/BoardPause/Frame/Quit");
    ASSERT_FALSE(again.is_null());
    ASSERT_FALSE(quit.is_null());
    // The replay, and the quit before the curtain has closed (as a second finger would).
    Send("tap " + std::to_string(again["screen"][0].get<double>()) + " " + std::to_string(again["screen"][1].get<double>()));
    auto* pause = D().game().engine().scene().FindObjectOfType<BoardPause>();
    ASSERT_NE(pause, nullptr);
    pause->Quit();
    // One entry shows that Quit neither asked for an advertisement of its own nor repeated the
    // first.
    EXPECT_EQ(interstitials, std::vector<std::string>{"PlayAgain"});
    ASSERT_NE(LoadingManager::Instance(), nullptr);
    EXPECT_EQ(LoadingManager::Instance()->sceneName, "GamePlay") << "the replay asked first";
    // The battle was paused at 0 when it was left. Leaving has to restore the speed, as the next
    // scene would otherwise start frozen.
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    BattleBoardLinks::showInterstitial = nullptr;
}

TEST_F(ScreenTest, TheMoneyButtonPaysForEachWatchedVideoUpToItsLimit) {
    Send("battle normal 3 normal");
    Send("step 4");
    int videos = 0;
    CatalogLinks::Get().showRewarded = [&](const std::string& place, std::function<void()> success) {
        EXPECT_EQ(place, "board_video");
        ++videos;
        success();
    };
    const int money = GamePlay_Data::Money();
    // One press more than the limit. Press fails on a control that can't be tapped, so the button
    // is still reachable the fourth time and it is its handler that has to refuse. Three videos at
    // 100 each make the 300 expected below.
    for (int i = 0; i < 4; ++i) Press("Hud/AddMoney");
    EXPECT_EQ(videos, 3) << "no video is asked for once the button is used up";
    EXPECT_EQ(GamePlay_Data::Money(), money + 300);
    EXPECT_EQ(Text("Hud/AddMoney/Caption")["text"], "Watch video 3/3");
    GameObject* mask = D().game().engine().scene().Find("Hud/AddMoney/Mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->activeSelf());
    CatalogLinks::Get().showRewarded = nullptr;
}

TEST_F(ScreenTest, ExtraLivesAreOfferedOnceALifeIsLostAndTwiceAtMost) {
    Send("battle normal 3 normal");
    Send("step 4");
    // The handler is looked up by type and kept, because its methods are called directly below,
    // even while its button is hidden.
    auto* h = D().game().engine().scene().FindObjectOfType<GamePlay_PlusHealthyHandle>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(Button("Hud/PlusHealthy").is_null()) << "hidden at full lives";
    // Stage 3 at the normal level starts with 20 lives, so 18 leaves room for two videos: 18 to 19
    // to 20. Lowering the lives to 10 afterwards shows that it is the number of videos that now
    // hides the button, and not full lives.
    GamePlay_Data::SetHealthy(18);
    Send("step 0.1");
    EXPECT_FALSE(Button("Hud/PlusHealthy").is_null());
    h->OnVideoWatched();
    EXPECT_EQ(GamePlay_Data::Healthy(), 19);
    Send("step 0.1");
    EXPECT_FALSE(Button("Hud/PlusHealthy").is_null()) << "still below the start";
    h->OnVideoWatched();
    EXPECT_EQ(GamePlay_Data::Healthy(), 20);
    GamePlay_Data::SetHealthy(10);
    Send("step 0.1");
    EXPECT_TRUE(Button("Hud/PlusHealthy").is_null()) << "two videos a battle";
    // Calls the handler past the hidden button, so the limit must be kept in the handler as well
    // as in what is shown.
    h->OnVideoWatched();
    EXPECT_EQ(GamePlay_Data::Healthy(), 10);
}

TEST_F(ScreenTest, TheNewGunBoardHoldsTheBattleWithoutItsInterfaceUntilItIsClosed) {
    Send("battle normal 3 normal");
    Send("step 5");
    for (int i = 0; i < 5; ++i) Send("press 700 420"), Send("release");
    Press("Hud/Tools/Panel/NewGun");
    Send("step 0.5");
    GameObject* toolsObj = D().game().engine().scene().Find("Hud/Tools");
    ASSERT_NE(toolsObj, nullptr);
    auto* tools = toolsObj->Get<GameTools>();
    ASSERT_NE(tools, nullptr);
    // This value indexes the list of guns on the next line. A negative one cast to size_t would
    // become a huge index, so it has to be ruled out first.
    ASSERT_GE(tools->gunIntroduced, 0);
    const GunDatabase* gun = ResourcesData::Instance().GetGunDatabases()[size_t(tools->gunIntroduced)];
    EXPECT_EQ(Send("state")["timeScale"], 0.0) << "the battle stands still";
    EXPECT_TRUE(Text("Hud/Stats/Money").is_null()) << "and its interface is hidden";
    EXPECT_EQ(Text("Stack/BoardNoticeNewGun/Frame/Name")["text"], gun->gunName);
    json describe = Text("Stack/BoardNoticeNewGun/Frame/Describe");
    ASSERT_FALSE(describe.is_null());
    EXPECT_EQ(describe["text"], gun->describe());
    // With position 0, rfind returns npos unless the text begins with "describe_". Such a
    // beginning would mean that the lookup of the text failed and its key is on the screen.
    EXPECT_EQ(describe["text"].get<std::string>().rfind("describe_", 0), std::string::npos) << "a written text, not its key";
    GameObject* picture = D().game().engine().scene().Find("Stack/BoardNoticeNewGun/Frame/Picture");
    ASSERT_NE(picture, nullptr);
    // The picture is named after the gun's id and not its displayed name, so renaming a gun for
    // the player doesn't lose its picture.
    EXPECT_EQ(picture->Get<engine::Image>()->image.name, "gunintro/" + NameOf(gun->gunID));

    Press("Stack/BoardNoticeNewGun/Frame/OK");
    EXPECT_EQ(Send("state")["timeScale"], 1.0);
    EXPECT_TRUE(Text("Stack/BoardNoticeNewGun/Frame/Name").is_null());
    Send("step 0.5");
    EXPECT_FALSE(Text("Hud/Stats/Money").is_null()) << "the interface is back";

    // A caller's sequence goes on when the board closes, once; Escape closes it as the button does.
    int closed = 0;
    // The callback counts its own calls. It must not run while the board is open, must run once
    // when Escape closes it, and must not run again when CloseGunIntroduce is called with the
    // board already gone.
    GamePlay_Controller::Instance()->ShowGunIntroduce(GunID::laserGun, [&] { ++closed; });
    Send("step 0.2");
    EXPECT_EQ(Text("Stack/BoardNoticeNewGun/Frame/Name")["text"], "Laser Gun");
    EXPECT_EQ(closed, 0);
    Send("key Escape");
    Send("step 0.2");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Send("state")["timeScale"], 1.0) << "never left held";
    GamePlay_Controller::Instance()->CloseGunIntroduce();
    EXPECT_EQ(closed, 1);
}

TEST_F(ScreenTest, TheViewMapButtonDrawsEveryRoadWithTheHighlight) {
    Send("battle normal 2 normal");
    Send("step 5");
    auto* roads = MapDirection::Instance();
    ASSERT_NE(roads, nullptr);
    EXPECT_EQ(roads->shownLines(), 0u);
    // The button is a switch: the first press turns on the highlight and draws one line for each
    // road, the second takes both away.
    Press("Hud/ViewMap");
    EXPECT_TRUE(Map::IsHighLight());
    EXPECT_EQ(roads->shownLines(), Map::GetRoads().size());
    // Comparing with the number of roads alone would also pass with no roads at all. This shows
    // that several lines were really drawn.
    EXPECT_GE(roads->shownLines(), 2u) << "the second map has two roads";
    Press("Hud/ViewMap");
    EXPECT_FALSE(Map::IsHighLight());
    EXPECT_EQ(roads->shownLines(), 0u);
}

TEST_F(ScreenTest, TheDesertWindBlowsOnlyWhileTheJinglePlays) {
    Send("battle normal 1 normal");
    Send("step 0.1");
    auto* music = GamePlay_SoundTrack::Instance();
    ASSERT_NE(music, nullptr);
    // The wind is looked up by its full path first and otherwise through the map's environment
    // object, so the test doesn't depend on the name under which the map was placed.
    GameObject* wind = D().game().engine().scene().Find("Screen/Map01/DesertWind/Wind");
    if (!wind)
        if (auto* e = EnviroimentObj::Instance()) wind = e->gameObject().Find("Wind");
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(music->playing(), "battle_tween");
    EXPECT_TRUE(wind->activeSelf());
    for (int i = 0; i < 40 && music->playing() == "battle_tween"; ++i) Send("step 0.5");
    EXPECT_FALSE(wind->activeSelf()) << "the track after the jingle plays without it";
    // A boss cutting a jingle short takes the wind with it.
    EnviroimentObj::Instance()->SetActiveDesert(true);
    GamePlay_SoundTrack::PlayMusicBoss();
    EXPECT_FALSE(wind->activeSelf());
}

TEST_F(ScreenTest, TheRewardBoardsVideoGiftIsAskedForByItsButtonAndGrantedOnce) {
    // Keeps the success callback instead of calling it, so the test decides when the video counts
    // as watched and can check the gold before and after.
    struct Ads final : IAdvertising {
        std::vector<std::string> places;
        std::function<void()> answer;
        void ShowAppOpen() override {}
        bool ShowRewarded(const std::string& place, std::function<void()> success) override {
            places.push_back(place);
            answer = std::move(success);
            return true;
        }
        void ShowInterstitial(const std::string&) override {}
    };
    Send("battle normal 3 normal");
    auto ads = std::make_unique<Ads>();
    // The service object takes over ownership on the next line. This plain pointer is kept to read
    // the records and stays valid until Reset() at the end.
    Ads* shown = ads.get();
    OnlineServices::Get().ads = std::move(ads);
    Send("step 5");
    GamePlay_Controller::Instance()->CallEndGame(true);
    Send("step 5");
    Press("Boards/BoardVictory/Frame/Continue");
    Send("step 1.5");
    json rows = Find("GiftVideo");
    ASSERT_EQ(rows.size(), 1u) << "one video offer beside the victory's gifts";
    const std::string watch = rows[0]["path"].get<std::string>() + "/Watch";
    // The gift and its amount are read before the button is pressed, as the expected gold is built
    // from them.
    auto* video = D().game().engine().scene().Find(rows[0]["path"].get<std::string>())->Get<GiftVideo>();
    ASSERT_NE(video->gift(), nullptr);
    const int gold = GameDatas::Gold(), offered = video->gift()->count;

    // The tap goes through the game's own link to the advertising service.
    Press(watch);
    ASSERT_EQ(shown->places, std::vector<std::string>{"gift_video"});
    EXPECT_EQ(GameDatas::Gold(), gold) << "nothing before the video was watched";
    ASSERT_TRUE(shown->answer);
    // An answer that comes twice pays once, and the button goes.
    auto answer = shown->answer;
    // Both calls run the same callback, so the guard against paying twice has to lie behind it.
    // The gold may rise by the offered amount once, not twice.
    answer();
    answer();
    EXPECT_EQ(GameDatas::Gold(), gold + offered);
    Send("step 0.1");
    EXPECT_TRUE(Button(watch).is_null()) << "the watch button goes once the gift is granted";
    // Called directly, as the button is gone. The count of recorded places must stay at one, so
    // the gift itself has to remember that it was granted.
    video->WatchVideo();
    EXPECT_EQ(shown->places.size(), 1u) << "a granted offer asks for no second video";
    OnlineServices::Get().Reset();
}

TEST_F(ScreenTest, BoardsLeavingTheBattleAskTheAdvertisingServiceForAnInterstitial) {
    struct Ads final : IAdvertising {
        // Points to the test's own vector, so the record can be read without keeping hold of the
        // service after it has been handed over.
        std::vector<std::string>* places;
        void ShowAppOpen() override {}
        bool ShowRewarded(const std::string&, std::function<void()>) override { return false; }
        void ShowInterstitial(const std::string& place) override { places->push_back(place); }
    };
    std::vector<std::string> places;
    auto ads = std::make_unique<Ads>();
    ads->places = &places;
    // Another test puts a recorder into this hook. It is emptied here so that the request must
    // travel the whole way to the advertising service.
    BattleBoardLinks::showInterstitial = nullptr;
    Send("battle normal 3 normal");
    OnlineServices::Get().ads = std::move(ads);
    Send("step 5");
    GamePlay_Controller::Instance()->CallEndGame(false);
    Send("step 3.5");
    Press("Boards/BoardDefeat/Frame/PlayAgain");
    EXPECT_EQ(places, std::vector<std::string>{"PlayAgain"});
    Send("step 3");
    // The menu's way back to the title screen, on its settings board.
    Send("scene GameMenu");
    Send("step 2");
    ASSERT_NE(Board_UIs::Instance, nullptr);
    Board_UIs::Instance->OpenBoard("BoardSettings");
    Send("step 1");
    json all = Send("buttons");
    std::string title;
    // Searched by the end of the path, because the board is opened at run time and the test
    // doesn't rely on where in the scene it is placed.
    for (auto& b : all["buttons"])
        if (b["path"].get<std::string>().ends_with("/Frame/Body/TitleScreen")) title = b["path"];
    ASSERT_FALSE(title.empty());
    Press(title);
    // The list grows through the whole test, so comparing it in full also shows that opening the
    // menu and its settings asked for no advertisement in between.
    EXPECT_EQ(places, (std::vector<std::string>{"PlayAgain", "GameLoadStart"}));
    ASSERT_NE(LoadingManager::Instance(), nullptr);
    EXPECT_EQ(LoadingManager::Instance()->sceneName, "GameLoadStart");
    OnlineServices::Get().Reset();
}

TEST_F(ScreenTest, ATournamentBattleEndsOnItsResultBoardWithTheWaveReached) {
    Send("battle tournament 1 normal");
    Send("step 9");
    // Read just before the end is called, with no step between, so no further wave can begin and
    // the board must show this very number.
    const int wave = Send("state")["wave"].get<int>();
    EXPECT_GE(wave, 1) << "tournament waves need no call";
    GamePlay_Controller::Instance()->CallEndGame(false);
    Send("step 3.5");
    // Without an upload service the result is not kept, and the board says so.
    EXPECT_EQ(Text("Boards/BoardResult/Frame/Notice")["text"], "Data update fail");
    EXPECT_EQ(Text("Boards/BoardResult/Frame/Wave")["text"], "Wave: " + std::to_string(wave));
    EXPECT_FALSE(Text("Boards/BoardResult/Frame/Time").is_null());
    EXPECT_TRUE(Text("Boards/BoardVictory/Frame/Banner/Title").is_null());
    EXPECT_TRUE(Text("Boards/BoardDefeat/Frame/Banner/Title").is_null()) << "no defeat in a tournament";
    Press("Boards/BoardResult/Frame/Continue");
    // Continue has to start loading at once. The test checks the name of the requested scene and
    // doesn't wait for the menu to open.
    ASSERT_NE(LoadingManager::Instance(), nullptr);
    EXPECT_EQ(LoadingManager::Instance()->sceneName, "GameMenu");
}

}  // namespace
}  // namespace battle_test
