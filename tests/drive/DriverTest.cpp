// The driver's command language: answers, errors, saved values and a damaged player's folder.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "drive/Driver.h"
#include "foundation/GameDatas.h"
#include "engine/scene/Time.h"

using namespace redoubt;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The process id keeps parallel test runs apart and the static counter keeps calls within one run
// apart, so the second call in process 41 ends in "-41-1". A folder left by an earlier process
// with the same id is deleted first. The returned path does not exist yet: a test that writes into
// it before building a Driver must create it.
fs::path FreshFolder() {
    static int n = 0;
    fs::path p = fs::temp_directory_path() / ("driver-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(p);
    return p;
}

// Sets the data folder only. The other options keep their defaults, and a test that needs one
// changed sets it on the result before building the Driver.
GameOptions In(const fs::path& data) {
    GameOptions o;
    o.data = data;
    return o;
}

// json::parse throws on text that is not one JSON value, so a malformed answer fails the test even
// where the caller ignores the result.
json Ask(Driver& d, const std::string& cmd) { return json::parse(d.Execute(cmd)); }

TEST(DriverTest, CommandsAnswerOneJsonObjectEach) {
    Driver d(In(FreshFolder()));
    struct Case {
        const char* command;
        bool ok;
        const char* errorSays;
    };
    // One driver runs the rows from top to bottom, so their order is part of the test. The rows
    // above "start" need a game that has not launched, the first "autoplay" needs no battle yet,
    // and the later autoplay rows need the battle that "battle normal 3 hard" opens. A row
    // inserted in between can change what the ones below it answer.
    const Case cases[] = {
        {"step 1", false, "has not launched"},
        {"texts", false, "has not launched"},
        {"tap 100 100", false, "has not launched"},
        {"key Escape", false, "has not launched"},
        {"find Sprite", false, "has not launched"},
        {"shot /nowhere.png", false, "has not launched"},
        {"frobnicate", false, "unknown command 'frobnicate'"},
        {"", false, "empty command"},
        {"start", true, ""},
        {"step 0.5", true, ""},
        {"step soon", false, "SECONDS as a number"},
        {"step -1", false, "between 0 and 36000"},
        {"step nan", false, "SECONDS as a finite number"},
        {"step inf", false, "SECONDS as a finite number"},
        {"drag nan nan 1 1", false, "as a finite number, got 'nan'"},
        {"tap 1 -inf", false, "Y as a finite number"},
        {"shot /proc/version", false, "under the working folder or the player's folder"},
        {"shot ../../../../../../../../../../out.png", false, "under the working folder or the player's folder"},
        {"tap 100 100", true, ""},
        {"drag 10 10 200 200", true, ""},
        {"press 5 5", true, ""},
        {"move 9 9", true, ""},
        {"release", true, ""},
        {"wheel 1", true, ""},
        {"key Escape", true, ""},
        {"type hello", true, ""},
        {"tap 100", false, "expected Y"},
        {"find NoSuchClass", false, "no component class named 'NoSuchClass'"},
        {"find Sprite", true, ""},
        {"scene Nowhere", false, "no scene named 'Nowhere'"},
        {"clock 2030-01-07T12:00:00Z", true, ""},
        {"clock tomorrow", false, "expected a UTC time"},
        {"autoplay", false, "no battle to play"},
        {"db get Version", true, ""},
        {"request get Profile/x", false, "permission_denied"},
        {"signin", true, ""},
        {"network sideways", false, "expected network on or off"},
        {"network off", true, ""},
        {"network on", true, ""},
        {"battle normal 99 hard", false, "no wave table Normal/DataSpawnMap99"},
        {"battle sideways 1 normal", false, "MODE is normal, tournament, arena or tryHero"},
        {"battle normal 1 extreme", false, "LEVEL is normal, hard or veryHard"},
        {"battle normal 1.5 hard", false, "STAGE is a whole number"},
        {"battle tryHero 1 normal nobody", false, "no hero named 'nobody'"},
        {"battle normal 3", false, "expected battle MODE STAGE LEVEL"},
        {"battle normal 3 hard", true, ""},
        {"autoplay wave soon", false, "N as a number"},
        {"autoplay lives 0", false, "count of lives from 1"},
        {"autoplay wave 1 lives", false, "expected autoplay [wave N] [lives N]"},
        {"autoplay soon 2", false, "expected autoplay [wave N] [lives N]"},
        {"autoplay wave 1", true, ""},
    };
    for (const Case& c : cases) {
        json j = Ask(d, c.command);
        EXPECT_EQ(j["ok"].get<bool>(), c.ok) << c.command << " -> " << j.dump();
        // errorSays is matched as a substring of the error, so a row may quote just the telling
        // part. Rows that expect success leave it empty and it is not read.
        if (!c.ok) {
            EXPECT_NE(j["error"].get<std::string>().find(c.errorSays), std::string::npos) << c.command << " -> " << j.dump();
        }
    }
    // The last battle opened by the table is still the current scene, which is why the state
    // carries the battle fields checked below.
    json state = Ask(d, "state");
    EXPECT_EQ(state["scene"], "GamePlay");
    EXPECT_EQ(state["hash"].get<std::string>().size(), 16u);
    for (const char* field : {"money", "lives", "wave", "maxWave", "enemies"})
        EXPECT_TRUE(state[field].is_number_integer()) << field << " in " << state.dump();
    json sprites = Ask(d, "find Sprite");
    // Has to be an ASSERT: the next line reads element 0, which must not happen on an empty list.
    ASSERT_FALSE(sprites["objects"].empty());
    EXPECT_TRUE(sprites["objects"][0].contains("fields"));
}

TEST(DriverTest, StageAnswersWhatTheWorldMapOffersFromTheSavedProgress) {
    Driver d(In(FreshFolder()));
    for (const char* bad : {"stage 0 normal", "stage 2 extreme", "stage 2"})
        EXPECT_FALSE(Ask(d, bad)["ok"].get<bool>()) << bad;
    json first = Ask(d, "stage 1 normal");
    EXPECT_TRUE(first["offered"].get<bool>()) << first.dump();
    EXPECT_FALSE(Ask(d, "stage 2 normal")["reached"].get<bool>()) << "a fresh player has not reached stage 2";
    EXPECT_FALSE(Ask(d, "stage 1 hard")["unlocked"].get<bool>()) << "hard opens after three stars at normal";

    // Stages 1 to 4 won with 2, 2, 2 and 1 stars: stage 5 is reached but asks for 8 stars.
    for (int s = 1; s <= 4; ++s) GameDatas::SetStarsStage(s, GameLevel::normal, s == 4 ? 1 : 2);
    // Reaching a stage and having the stars for it are separate conditions. This meets the first
    // alone, so the answer below is reached but not offered, with 2 + 2 + 2 + 1 = 7 stars against
    // the 8 needed.
    GameDatas::SetStageCurrent(5);
    json five = Ask(d, "stage 5 normal");
    EXPECT_TRUE(five["reached"].get<bool>()) << five.dump();
    EXPECT_EQ(five["stars"], 7);
    EXPECT_EQ(five["need"], 8);
    EXPECT_TRUE(five["table"].get<bool>());
    EXPECT_FALSE(five["offered"].get<bool>()) << five.dump();
    // Raising stage 4 from one star to two brings the total from 7 to 8, which just meets the
    // need.
    GameDatas::SetStarsStage(4, GameLevel::normal, 2);
    EXPECT_TRUE(Ask(d, "stage 5 normal")["offered"].get<bool>());

    // The third star at normal opens hard. Four wins are then stored at hard without any stars, to
    // show that wins and starsWon are reported from separate values. With no stars at hard, very
    // hard stays locked.
    GameDatas::SetStarsStage(1, GameLevel::normal, 3);
    GameDatas::SetCountPlayStage(1, GameLevel::hard, 4);
    json hard = Ask(d, "stage 1 hard");
    EXPECT_TRUE(hard["offered"].get<bool>()) << hard.dump();
    EXPECT_EQ(hard["starsWon"], 0);
    EXPECT_EQ(hard["wins"], 4);
    EXPECT_FALSE(Ask(d, "stage 1 veryHard")["unlocked"].get<bool>()) << "very hard opens after three stars at hard";
}

TEST(DriverTest, AutoplayWithLivesStopsAtTheFirstHitOnTheBaseAndLeavesTheBattleRunning) {
    // A fresh player's two guns cannot hold stage 15 at hard: the base is hit long before the end.
    Driver d(In(FreshFolder()));
    ASSERT_TRUE(Ask(d, "battle normal 15 hard")["ok"].get<bool>());
    json a = Ask(d, "autoplay lives 10");
    ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
    // A null result means neither won nor lost: autoplay stopped because lives fell below the 10
    // it was given, while the battle was undecided.
    EXPECT_TRUE(a["won"].is_null()) << a.dump();
    EXPECT_LT(a["lives"].get<int>(), 10) << a.dump();
    // Stopping before the last wave shows that the limit on lives ended the run, not the end of
    // the waves.
    EXPECT_LT(a["wave"].get<int>(), Ask(d, "state")["maxWave"].get<int>()) << a.dump();
    json st = Ask(d, "state");
    EXPECT_FALSE(st["ended"].get<bool>()) << st.dump();
    EXPECT_EQ(GameDatas::GetCountPlayStage(15, GameLevel::hard), 0) << "a battle left off is no victory";
}

// Construction with an unreadable clock does not throw. The driver keeps the reason and gives it
// to each command, even to "pref", which otherwise works before launch.
TEST(DriverTest, AGameThatCouldNotStartAnswersEveryCommandWithTheReason) {
    GameOptions o = In(FreshFolder());
    o.clock = "next tuesday";
    Driver d(o);
    for (const char* cmd : {"state", "pref int Gold", "start", "tap 1 1", "shot /tmp/x.png"}) {
        json j = Ask(d, cmd);
        EXPECT_FALSE(j["ok"].get<bool>()) << cmd;
        EXPECT_NE(j.value("error", "").find("--clock"), std::string::npos) << cmd << " -> " << j.dump();
    }
}

TEST(DriverTest, TheGameDoesNotStartOnBrokenContent) {
    fs::path content = FreshFolder();
    fs::create_directories(content / "scenes");
    // This file is well formed, so the only error to report is the one in the scene. Each
    // temporary stream closes at the end of its statement, so both files are complete on disk
    // before the driver reads them.
    std::ofstream(content / "project.yaml") << "physicsLayers: []\nsortingLayers: []\n";
    std::ofstream(content / "scenes/Proof.yaml") << "# The first scene.\nobjects:\n  Gun: {Sprite: {order: high}}\n";
    GameOptions o = In(FreshFolder());
    o.content = content;
    Driver d(o);
    json j = Ask(d, "start");
    EXPECT_FALSE(j["ok"].get<bool>());
    std::string error = j.value("error", "");
    EXPECT_NE(error.find("scenes/Proof.yaml:3: Sprite of 'Gun': expected a whole number, found 'high'"), std::string::npos)
        << error;
    EXPECT_FALSE(d.launched());
}

TEST(DriverTest, TimeScaleReadsAsItWasSet) {
    Driver d(In(FreshFolder()));
    Ask(d, "start");
    engine::Time::timeScale = 0.3f;
    // Searches the raw text, since parsing would hide how the number was written. 0.3f widened to
    // double prints as 0.30000001192092896, and the comma after 0.3 rules out such extra digits.
    EXPECT_NE(d.Execute("state").find("\"timeScale\":0.3,"), std::string::npos) << d.Execute("state");
    // timeScale is static and outlives this driver, so it is put back for the tests that follow in
    // the same process.
    engine::Time::timeScale = 1;
}

TEST(DriverTest, PrefsWorkBeforeLaunchAndSurviveARestart) {
    fs::path data = FreshFolder();
    {
        // The inner block destroys this driver before the next one opens the same folder, so the
        // values read afterwards must come from disk.
        Driver d(In(data));
        EXPECT_TRUE(Ask(d, "pref int Gold")["value"].is_null()) << "absent values answer null";
        EXPECT_EQ(Ask(d, "pref int Gold 1250")["value"], 1250);
        EXPECT_FLOAT_EQ(Ask(d, "pref float Volume 0.25")["value"].get<float>(), 0.25f);
        EXPECT_EQ(Ask(d, "pref text Name Ada of the Ridge")["value"], "Ada of the Ridge") << "VALUE is the rest of the line";
        EXPECT_FALSE(Ask(d, "pref int Gold lots")["ok"].get<bool>());
        EXPECT_FALSE(Ask(d, "pref bool Gold 1")["ok"].get<bool>());
    }
    Driver again(In(data));
    // Also shows that the refused "pref int Gold lots" left the stored 1250 untouched.
    EXPECT_EQ(Ask(again, "pref int Gold")["value"], 1250);
    EXPECT_EQ(Ask(again, "pref text Name")["value"], "Ada of the Ridge");
}

TEST(DriverTest, ADamagedStoreIsMovedAsideAndTheGameStartsFresh) {
    fs::path data = FreshFolder();
    fs::create_directories(data);
    std::ofstream(data / "prefs.db") << "this is not a database at all, just words";
    Driver d(In(data));
    EXPECT_FALSE(d.game().startNotice().empty());
    bool movedAside = false;
    for (auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) {
            std::ifstream in(e.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            movedAside = text == "this is not a database at all, just words";
        }
    EXPECT_TRUE(movedAside) << "the damaged file is kept, with its bytes";
    EXPECT_TRUE(Ask(d, "start")["ok"].get<bool>());
    // A write that reads back shows the replacement store is usable, not merely that the game
    // started.
    EXPECT_EQ(Ask(d, "pref int Gold 5")["value"], 5);
}

TEST(DriverTest, ShotWritesAPictureOfTheFrame) {
    fs::path data = FreshFolder();
    Driver d(In(data));
    // No "start" comes first: opening a scene is enough to launch the game, or the shot below
    // would be refused.
    Ask(d, "scene Proof");
    Ask(d, "step 0.2");
    fs::path file = data / "frame.png";
    json j = Ask(d, "shot " + file.string());
    ASSERT_TRUE(j["ok"].get<bool>()) << j.dump();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_GT(fs::file_size(file), 100000u) << "a full frame of the map, not an empty picture";
    fs::remove(file);
    // The player's folder and the working folder take pictures; a link out of them does not carry one away.
    fs::path link = data / "out";
    // The link's path lies under the player's folder as text but leads to the temp folder, so a
    // check on the unresolved path would let the picture through.
    fs::create_directory_symlink(fs::temp_directory_path(), link);
    json out = Ask(d, "shot " + (link / "frame.png").string());
    EXPECT_FALSE(out["ok"].get<bool>()) << out.dump();
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "frame.png"));
    // A bare file name is taken relative to the working folder, the other place where pictures may
    // go.
    json here = Ask(d, "shot driver-test-frame.png");
    EXPECT_TRUE(here["ok"].get<bool>()) << here.dump();
    EXPECT_TRUE(fs::exists("driver-test-frame.png"));
    fs::remove("driver-test-frame.png");
    // remove_all deletes the link itself and does not follow it, so the temp folder it points to
    // is left alone.
    fs::remove_all(data);
}

}  // namespace
