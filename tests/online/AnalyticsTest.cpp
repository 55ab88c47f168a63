// Analytics: each event a line of JSON in the player's folder, with its session; the game's events named
// and gated exactly as the analytics service knows them.
#include <fstream>
#include <sstream>

#include "OnlineFixture.h"
#include "engine/ui/Controls.h"
#include "foundation/GameDatas.h"
#include "online/GameAnalytics.h"

using namespace onlinetest;
using redoubt::GameAnalytics;

namespace {
// A line that is not valid JSON throws and fails the test, so a half-written record cannot slip
// through. A file that cannot be opened gives an empty list.
std::vector<json> Lines(const std::filesystem::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}
}  // namespace

TEST(AnalyticsFile, EachEventIsALineWithItsTimeAndSession) {
    TempFolder dir;
    // The logger reads this variable through the lambda, so adding to it moves the logger's clock
    // without waiting.
    auto t = std::chrono::system_clock::time_point{} + std::chrono::seconds(1900000000);
    platform::Analytics a(dir / "analytics.jsonl", [&] { return t; });
    a.SetSessionTimeout(std::chrono::minutes(30));
    a.LogEvent("use_gun", {{"gunID_Used", std::string("miniGun")}});
    // The gaps of 29 and 31 minutes lie on either side of the 30 minute timeout: the second line
    // stays in session 1, the third opens session 2.
    t += std::chrono::minutes(29);
    a.LogEvent("forcus_game_stage_2", {{"wave_stage_2", std::int64_t(4)}});
    t += std::chrono::minutes(31);
    a.SetUserProperty("level_max", "12");
    auto lines = Lines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    // Comparing the whole record also catches a field that should not be there.
    EXPECT_EQ(lines[0].dump(), R"({"time":"2030-03-17T17:46:40Z","session":1,"event":"use_gun","params":{"gunID_Used":"miniGun"}})");
    EXPECT_EQ(lines[1]["session"], 1);
    EXPECT_EQ(lines[1]["params"]["wave_stage_2"], 4) << "whole numbers stay numbers";
    EXPECT_EQ(lines[2]["session"], 2) << "a pause past the timeout starts a new session";
    EXPECT_EQ(lines[2]["userProperty"], "level_max");
    EXPECT_EQ(lines[2]["value"], "12");
    EXPECT_EQ(a.pending(), 0u) << "without a server nothing waits to be sent";
}

TEST_F(OnlineTest, TheGameNamesItsEventsAndSendsOnlyWhatItsRulesAllow) {
    auto file = folder / "analytics.jsonl";
    // Starting the game and signing in may have logged events already; the list compared at the
    // end must begin with this test's own.
    std::filesystem::remove(file);
    // The hooks set below refer to local variables, so the saved ones must be put back before
    // those go out of scope.
    GameAnalytics::Battle saved = GameAnalytics::battle();
    redoubt::GameLevel level = redoubt::GameLevel::hard;
    redoubt::GameMode mode = redoubt::GameMode::normal;
    GameAnalytics::battle().gameLevel = [&] { return level; };
    GameAnalytics::battle().gameMode = [&] { return mode; };
    GameAnalytics::battle().stageSelect = [] { return 12; };

    GameAnalytics::LogEventPlayStage(3, redoubt::GameLevel::hard);
    GameAnalytics::LogEventPlayStage(3, 4);  // per wave: the normal level only
    GameAnalytics::LogEventForcusGame(6, 2); // past stage 5: nothing
    GameAnalytics::LogEventForcusGame(5, 2);
    GameAnalytics::LogEventUseGun(redoubt::GunID::rocketGun);
    // The hook reads this variable by reference, so the change counts from the next call on. Stage
    // events stop outside the normal mode, while gun events still go through.
    mode = redoubt::GameMode::arena;
    GameAnalytics::LogEventWinStage(3);      // not a normal battle: no stage events
    GameAnalytics::LogEventUseGun(redoubt::GunID::miniGun);
    // Removed advertisements do not silence the video event; it is logged under a name with its
    // own ending.
    redoubt::SavePrefs::SetInt("RemovedAds", 1);
    GameAnalytics::LogEventWatchVideo("board_video");

    // A tracker with no name of its own reports its object's name, and the stage when it carries it.
    engine::GameObject* b = scene().CreateObject("ButtonShop");
    auto* button = b->Add<engine::Button>();
    b->Add<redoubt::ButtonClickEventTracker>();
    engine::GameObject* p = scene().CreateObject("Play");
    auto* play = p->Add<engine::Button>();
    p->Add<redoubt::ButtonClickEventTrackerWithStage>();
    // The trackers were only just added and get a frame before the first click.
    Frames(1);
    button->Click();
    play->Click();
    // Advertisement events carry the placement and the current stage.
    redoubt::AnalyticsReporter::instance()->RewardSuccess("board_video");

    std::vector<std::string> got;
    for (auto& l : Lines(file)) got.push_back(l["event"].get<std::string>() + " " + l["params"].dump());
    const std::vector<std::string> expected = {
        R"(play_stage_level_hard {"stage_play_with_level_hard_param":"3"})",
        R"(forcus_game_stage_5 {"wave_stage_5":2})",
        R"(use_gun {"gunID_Used":"rocketGun"})",
        R"(use_gun {"gunID_Used":"miniGun"})",
        R"(watch_video_reward_removedAds {"videoID":"board_video"})",
        R"(click_on_button {"buttonName":"ButtonShop"})",
        R"(click_on_button {"buttonName":"Play_stage_12"})",
        R"(show_rewarded_ads_sucess {"show_rewarded_ads_sucess":"board_video_1"})",
    };
    // Order and number both count. Of the eleven calls above, three leave no line: the wave event
    // on hard, stage 6, and the win in the arena.
    EXPECT_EQ(got, expected);
    GameAnalytics::battle() = saved;
}
