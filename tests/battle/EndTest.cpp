// The end of a battle: called once whoever calls, dealt with after three seconds of battle time, and in a
// normal battle saved once: the victory count, the stars, the next stage, the gifts and the heroes'
// experience.
#include "BattleFixture.h"

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "battle/Screen.h"
#include "foundation/OnlineServices.h"
#include "foundation/QuestValue.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Records what the screen's board is told. Each Setup overwrites the values but adds to `setups`,
// so a test reads the last call's values and still sees whether there was more than one. Of the
// two gift lists only the first one's size is kept.
class VictoryBoard : public engine::Component, public IVictoryBoard {
public:
    int setups = 0, stars = 0;
    std::vector<HeroBefore> heroes;
    size_t gifts = 0;
    void Setup(int s, const std::vector<HeroBefore>& h, const GiftList& g, const GiftList&) override {
        ++setups, stars = s, heroes = h, gifts = g.size();
    }
};

// The same kind of recorder for a result. `success` starts as true, so a test that expects false
// passes only if Setup was really called with false.
class ResultBoard : public engine::Component, public IResultBoard {
public:
    int setups = 0, wave = 0;
    bool success = true;
    void Setup(bool ok, int w, float) override { ++setups, success = ok, wave = w; }
};

class EndTest : public BattleTest {
protected:
    // Starts a battle and gives its screen three boards, switched off, so that a board found
    // active later was shown by the battle's end. All three carry both recorders, because one
    // builder serves them all, and a test picks the one it needs with Get. Stage and mode are
    // statics set before Start. The level is not set here, so a test that changes it has to put it
    // back.
    void Begin(int stage, GameMode mode = GameMode::normal) {
        GameSetup::stageSelect = stage;
        GameSetup::gameMode = mode;
        Start();
        GameObject* battle = Battle();
        auto* uis = battle->Get<GamePlay_UIs>();
        for (const char* board : {"Victory", "Defeat", "Statistics"}) {
            GameObject* b = Build(board, [](GameObject& g) {
                g.Add<VictoryBoard>();
                g.Add<ResultBoard>();
            });
            b->SetActive(false);
        }
        uis->boardVictory = "Victory";
        uis->boardDefeat = "Defeat";
        uis->boardTournamentStatistician = "Statistics";
        Frames(1);
    }
    // Needs a battle begun beforehand: the instance is dereferenced unchecked.
    GamePlay_Controller& Controller() { return *GamePlay_Controller::Instance(); }
    GameObject* Board(const char* name) { return scene().Find(name); }
};

TEST_F(EndTest, AVictoryIsSavedOnceAfterThreeSeconds) {
    GameDatas::SetHeroesUsed({HeroID::scarlett});
    Begin(3);
    const HeroDatabase* scarlett = ResourcesData::Instance().GetHeroDatabase(HeroID::scarlett);
    ASSERT_NE(scarlett, nullptr);
    int exp = scarlett->exp();
    int gold = GameDatas::Gold();
    GamePlay_Data::SetHealthy(17);
    // The first call decides. The opposite call right after it, and the lives dropping to 0, must
    // not turn the victory into a defeat.
    Controller().CallEndGame(true);
    Controller().CallEndGame(false);
    GamePlay_Data::SetHealthy(0);  // a later loss of every life changes nothing either
    EXPECT_TRUE(Controller().victory);
    // 2.9 s and then 0.2 s more put the checks on either side of the three-second mark: nothing is
    // finished or saved at 2.9, everything is at 3.1.
    Run(2.9);
    EXPECT_FALSE(Controller().finished);
    EXPECT_EQ(engine::Time::timeScale, 1) << "the battle runs on for three seconds";
    EXPECT_EQ(GameDatas::GetCountPlayStage(3, GameLevel::normal), 0);
    Run(0.2);
    ASSERT_TRUE(Controller().finished);
    EXPECT_EQ(engine::Time::timeScale, 0) << "then it pauses";
    EXPECT_EQ(Controller().stars, 1) << "the lives at the end count: none were left";
    EXPECT_EQ(GameDatas::GetCountPlayStage(3, GameLevel::normal), 1);
    EXPECT_EQ(GameDatas::GetStarsStage(3, GameLevel::normal), 1);
    EXPECT_GE(GameDatas::StageCurrent(), 4);
    EXPECT_EQ(QuestValue::countStageWin(), 1);
    EXPECT_GT(GameDatas::Gold(), gold) << "the victory's gifts are used at once";
    // The same database entry is read before and after, so it must show the experience gained
    // without being fetched again.
    EXPECT_EQ(scarlett->exp(), exp + RewardsVictory::GetExpBonus(3, GameLevel::normal, 1, true));
    ASSERT_TRUE(Board("Victory")->activeSelf());
    auto* board = Board("Victory")->Get<VictoryBoard>();
    EXPECT_EQ(board->setups, 1);
    EXPECT_EQ(board->stars, 1);
    ASSERT_EQ(board->heroes.size(), 1u);
    EXPECT_EQ(board->heroes[0].exp, exp) << "the board is told each hero as it was before";
    EXPECT_FALSE(Board("Defeat")->activeSelf());
    Run(10);
    EXPECT_EQ(GameDatas::GetCountPlayStage(3, GameLevel::normal), 1) << "saved once";
    EXPECT_EQ(board->setups, 1);
}

// A game killed in the middle of a victory's save (here: as the first gift's gold is paid, after the count,
// the stars, the stage and the experience were written) keeps none of it, and a victory saved to its end
// keeps all of it.
TEST_F(EndTest, AVictoryIsSavedWholeOrNotAtAll) {
    GameDatas::SetHeroesUsed({HeroID::scarlett});
    GameDatas::SetGold(100);
    auto exp = [] { return GameDatas::GetExpHero(HeroID::scarlett); };
    auto level = [] { return GameDatas::GetLevelHero(HeroID::scarlett); };
    const int exp0 = exp(), level0 = level(), stage = GameDatas::StageCurrent();
    // Plays stage 3 to a saved victory with 20 lives, which is worth three stars. With `dieMidway`
    // the process kills itself at the first gold change. The listener is added after Begin, so
    // gold set while the battle starts cannot trigger it. SIGKILL cannot be caught, so no
    // destructor or exit handler gets a chance to finish or undo the save.
    auto win = [&](bool dieMidway) {
        Begin(3);
        if (dieMidway) EventDispatcher<>::AddEvent(EventID::GoldChanged, +[](const std::any&) { raise(SIGKILL); });
        GamePlay_Data::SetHealthy(20);
        Controller().CallEndGame(true);
        Run(3.1);
    };
    // The killed battle runs in a child process, which has its own copy of memory. The parent's
    // objects stay as they were, and only what reached the preferences file can tell of the
    // child's battle.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        win(true);
        // Reached only if no gold change came. The child then ends normally, without running the
        // test framework's remaining tests or cleanup, and the parent's WIFSIGNALED check fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the gold of the victory was never paid";

    // The store as the killed game left it.
    store_ = platform::PreferencesStore::Open(folder_ / "prefs.db");
    // SavePrefs works through a raw pointer, so it must be given the new store before any value is
    // read. The checks below then see what the file holds.
    SavePrefs::Use(store_.get());
    EXPECT_EQ(GameDatas::GetCountPlayStage(3, GameLevel::normal), 0);
    EXPECT_EQ(GameDatas::GetStarsStage(3, GameLevel::normal), 0);
    EXPECT_EQ(GameDatas::StageCurrent(), stage);
    EXPECT_EQ(QuestValue::countStageWin(), 0);
    EXPECT_EQ(exp(), exp0);
    EXPECT_EQ(level(), level0);
    EXPECT_EQ(GameDatas::Gold(), 100);

    // The killing listener was added only in the child, so this victory runs through to its end.
    // The store is opened afresh once more, to check what was written and not what memory
    // remembers.
    win(false);
    store_ = platform::PreferencesStore::Open(folder_ / "prefs.db");
    SavePrefs::Use(store_.get());
    EXPECT_EQ(GameDatas::GetCountPlayStage(3, GameLevel::normal), 1);
    EXPECT_EQ(GameDatas::GetStarsStage(3, GameLevel::normal), 3);
    EXPECT_GE(GameDatas::StageCurrent(), 4);
    EXPECT_EQ(QuestValue::countStageWin(), 1);
    // Either rise is enough, so gaining a level passes even if the experience number itself went
    // down.
    EXPECT_TRUE(level() > level0 || exp() > exp0);
    EXPECT_GT(GameDatas::Gold(), 100);
}

TEST_F(EndTest, StarsKeepTheBestAndTheNextStageOpensOnce) {
    GameDatas::SetStageCurrent(9);
    struct Battle {
        int stage, lives, stars, saved, wins, stageCurrent;
    };
    // The rows run in order on the same saved data and depend on each other. The second row
    // expects 3 saved stars and 2 wins because the first already won stage 4 with 3 stars.
    const Battle battles[] = {
        {4, 20, 3, 3, 1, 9},  // winning stage 4 while stage 9 is open leaves it there
        {4, 10, 2, 3, 2, 9},  // fewer stars: the best is kept, the win still counts
        {9, 5, 2, 2, 1, 10},  // winning stage 9 opens stage 10
    };
    for (const Battle& b : battles) {
        Begin(b.stage);
        GamePlay_Data::SetHealthy(b.lives);
        Controller().CallEndGame(true);
        Run(3.1);
        ASSERT_TRUE(Controller().finished);
        EXPECT_EQ(Controller().stars, b.stars) << "stage " << b.stage << " with " << b.lives;
        EXPECT_EQ(GameDatas::GetStarsStage(b.stage, GameLevel::normal), b.saved);
        EXPECT_EQ(GameDatas::GetCountPlayStage(b.stage, GameLevel::normal), b.wins);
        EXPECT_EQ(GameDatas::StageCurrent(), b.stageCurrent);
    }
}

// Writes each event as one line, the name followed by " key=value" for each parameter in key
// order. The list belongs to the test, so it can still be read after the recorder has been
// destroyed.
struct Recorder final : IAnalytics {
    std::vector<std::string>* events;
    explicit Recorder(std::vector<std::string>* e) : events(e) {}
    void LogEvent(const std::string& name, const std::map<std::string, std::string>& params) override {
        std::string line = name;
        for (auto& [k, v] : params) line += " " + k + "=" + v;
        events->push_back(line);
    }
};

TEST_F(EndTest, ANormalBattleReportsTheStagePlayedWonOrLostAndItsGuns) {
    struct Case {
        GameMode mode;
        GameLevel level;
        bool won;
        std::vector<std::string> stageEvents;
    };
    const Case cases[] = {
        {GameMode::normal, GameLevel::normal, true,
         {"play_stage_level_normal stage_play_with_level_normal_param=3", "win_stage stage_win_param=3",
          "win_stage_level_normal stage_win_with_level_normal_param=3"}},
        {GameMode::normal, GameLevel::hard, false,
         {"play_stage_level_hard stage_play_with_level_hard_param=3", "lose_stage_level_hard stage_lose_with_level_hard_param=3"}},
        {GameMode::arena, GameLevel::normal, false, {}},  // only normal battles report their stage
    };
    GameDatas::SetGunsUsed({GunID::miniGun, GunID::laserGun});
    for (const Case& c : cases) {
        std::vector<std::string> events;
        // The real service is set aside and put back before `events` goes out of scope. Otherwise
        // the recorder would be left writing to a list that no longer exists.
        auto saved = std::move(OnlineServices::Get().analytics);
        OnlineServices::Get().analytics = std::make_unique<Recorder>(&events);
        GameSetup::gameLevel = c.level;
        Begin(3, c.mode);
        Controller().CallEndGame(c.won);
        Run(3.1);
        OnlineServices::Get().analytics = std::move(saved);
        std::vector<std::string> stage, guns;
        // Splits the events by name and keeps their order within each list. The guns are expected
        // in every case, the arena's included, while the stage events depend on mode, level and
        // outcome.
        for (auto& e : events) (e.rfind("use_gun", 0) == 0 ? guns : stage).push_back(e);
        EXPECT_EQ(stage, c.stageEvents) << NameOf(c.mode) << " " << NameOf(c.level);
        EXPECT_EQ(guns, (std::vector<std::string>{"use_gun gunID_Used=miniGun", "use_gun gunID_Used=laserGun"}));
    }
    GameSetup::gameLevel = GameLevel::normal;
}

TEST_F(EndTest, LosingTheWindowsFocusReportsTheStageAndWaveAndTheBattleGoesOn) {
    for (GameMode mode : {GameMode::normal, GameMode::arena}) {
        std::vector<std::string> events;
        auto saved = std::move(OnlineServices::Get().analytics);
        OnlineServices::Get().analytics = std::make_unique<Recorder>(&events);
        Begin(3, mode);
        // Drops whatever the start of the battle reported, so that only the focus changes count.
        events.clear();
        engine().SetFocus(false);
        Run(0.5);
        EXPECT_GT(engine::Time::timeScale, 0) << "no pause on a lost focus";
        engine().SetFocus(true);
        Run(0.1);
        engine().SetFocus(false);
        Run(0.1);
        engine().SetFocus(true);
        OnlineServices::Get().analytics = std::move(saved);
        // Read once at the end and expected in both reports, so the wave must not change during
        // the 0.7 s run here. Two losses of focus give two events, and regaining it gives none.
        std::string wave = std::to_string(GamePlay_Data::WaveCurrent());
        if (mode == GameMode::normal)
            EXPECT_EQ(events, (std::vector<std::string>{"play_stage_3 wave=" + wave, "play_stage_3 wave=" + wave}));
        else
            EXPECT_TRUE(events.empty()) << "only normal battles report it";
    }
}

TEST_F(EndTest, ADefeatSavesNothing) {
    QuestValue::SetCountWinContinuousStage(4);
    Begin(2);
    int gold = GameDatas::Gold();
    // No CallEndGame here: running out of lives must itself end the battle as a defeat, even when
    // the count falls below zero. The second call finds the end already called.
    GamePlay_Data::SetHealthy(-2);
    GamePlay_Data::SetHealthy(0);
    EXPECT_TRUE(Controller().callEndGame);
    EXPECT_FALSE(Controller().victory);
    Run(3.1);
    ASSERT_TRUE(Controller().finished);
    EXPECT_TRUE(Board("Defeat")->activeSelf());
    EXPECT_FALSE(Board("Victory")->activeSelf());
    // The streak of 4 set above is broken by the defeat.
    EXPECT_EQ(QuestValue::countWinContinuousStage(), 0);
    EXPECT_EQ(GameDatas::GetCountPlayStage(2, GameLevel::normal), 0);
    EXPECT_EQ(GameDatas::GetStarsStage(2, GameLevel::normal), 0);
    EXPECT_EQ(GameDatas::Gold(), gold);
}

TEST_F(EndTest, TournamentsAndTheArenaReportTheWaveReachedWhateverTheOutcome) {
    for (GameMode mode : {GameMode::tournament, GameMode::arena}) {
        Begin(2, mode);
        GamePlay_Data::SetWaveCurrent(7);
        GamePlay_Data::SetHealthy(0);
        Run(3.1);
        auto* board = Board("Statistics")->Get<ResultBoard>();
        EXPECT_TRUE(Board("Statistics")->activeSelf()) << NameOf(mode);
        EXPECT_EQ(board->setups, 1);
        EXPECT_FALSE(board->success) << "nothing uploads yet: the board says the upload failed";
        EXPECT_EQ(board->wave, 7);
        EXPECT_EQ(GameDatas::GetCountPlayStage(2, GameLevel::normal), 0);
    }
    // Answers at once, with true only if the result carries wave 7. A successful board therefore
    // shows both that the wave reached the upload and that the answer reached the board.
    GamePlay_Controller::uploadArena = [](const BattleResult& r, std::function<void(bool)> done) { done(r.wave == 7); };
    Begin(2, GameMode::arena);
    GamePlay_Data::SetWaveCurrent(7);
    Controller().CallEndGame(true);
    Run(3.1);
    EXPECT_TRUE(Board("Statistics")->Get<ResultBoard>()->success);
    GamePlay_Controller::uploadArena = nullptr;
}

// An upload answered after the battle's screen has gone (the player went back to the menu before the server
// answered) shows nothing and touches nothing of the battle that was.
TEST_F(EndTest, AnUploadAnsweredAfterTheBattleWasLeftShowsNothing) {
    std::function<void(bool)> answer;
    // Keeps the callback instead of calling it, so the test chooses when the server answers.
    GamePlay_Controller::uploadTournament = [&](const BattleResult&, std::function<void(bool)> done) { answer = std::move(done); };
    Begin(2, GameMode::tournament);
    GamePlay_Data::SetHealthy(0);
    Run(3.1);
    ASSERT_TRUE(answer) << "the upload was started";
    EXPECT_FALSE(Board("Statistics")->activeSelf()) << "the board waits for the answer";
    ASSERT_TRUE(GamePlay_UIs::Instance());
    // Only the screen is destroyed. The board is an object of its own and can still be asked
    // whether it was shown. The two frames let the destruction take effect before the answer
    // comes.
    GamePlay_UIs::Instance()->gameObject().Destroy();
    Frames(2);
    answer(true);
    Frames(1);
    EXPECT_FALSE(Board("Statistics")->activeSelf());
    // The uploader is static and refers to the local `answer`, so it must not outlive this test.
    GamePlay_Controller::uploadTournament = nullptr;
}

TEST_F(EndTest, StagesAboveTenAreFoughtOnARandomMapFromThreeToTen) {
    Start(7);
    std::set<int> seen;
    // With eight equally likely maps, 200 draws would miss one of them about twice in a hundred
    // billion runs, so the count of 8 below is a dependable check.
    for (int i = 0; i < 200; ++i) {
        int s = GamePlay_LoadMap::MapStage(14);
        EXPECT_GE(s, 3);
        EXPECT_LE(s, 10);
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 8u);
    // Ten is the last stage that keeps its own map.
    EXPECT_EQ(GamePlay_LoadMap::MapStage(10), 10);
    EXPECT_EQ(GamePlay_LoadMap::MapTemplate(GameMode::normal, 1), "maps/map01");
    EXPECT_FALSE(GamePlay_LoadMap::MapTemplate(GameMode::normal, 7).empty()) << "every stage has a map to fight on";
    EXPECT_TRUE(GamePlay_LoadMap::MapTemplate(GameMode::spaceShooter, 1).empty());
}

}  // namespace
}  // namespace battle_test
