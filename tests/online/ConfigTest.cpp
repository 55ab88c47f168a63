// Remote configuration (defaults, fetch, activate, typed values), what the game applies from it, and the
// version check that follows it.
#include "OnlineFixture.h"
#include "foundation/Events.h"
#include "online/RemoteConfigs.h"
#include "online/Version.h"

using namespace onlinetest;
using redoubt::RemoteConfigs;

// Values pass through three stages here: defaults, fetched but inactive, active. The checks
// between the calls pin down that Fetch alone changes nothing a getter returns.
TEST_F(OnlineTest, DefaultsThenFetchedValuesOnceActivated) {
    auto& c = redoubt::OnlinePlatform::Get().remoteConfig();
    EXPECT_TRUE(c.SetDefaults({{"config_forceUpdate", false}, {"config_xdamage_attack_enemy", 1}}).IsCompleted());
    // Numbers are given partly as text ("3", "5") so that the typed getters have to convert them.
    Put("RemoteConfig", json{{"config_forceUpdate", true}, {"config_xdamage_attack_enemy", "3"}, {"ratio", 0.25},
                             {"label", "hello"}, {"in_game_level_show_ads", "5"}});
    EXPECT_FALSE(c.GetBool("config_forceUpdate")) << "the default until a fetch is activated";
    auto fetched = c.Fetch();
    Frames(1);
    ASSERT_TRUE(fetched.IsCompleted()) << fetched.Error();
    EXPECT_FALSE(c.GetBool("config_forceUpdate")) << "fetched is not yet active";
    EXPECT_TRUE(c.Activate());
    // The first Activate used up the fetched values, so a second call without a new fetch answers
    // false.
    EXPECT_FALSE(c.Activate()) << "nothing new to activate";
    EXPECT_TRUE(c.GetBool("config_forceUpdate"));
    EXPECT_EQ(c.GetLong("config_xdamage_attack_enemy"), 3) << "a whole number given as text";
    EXPECT_DOUBLE_EQ(c.GetDouble("ratio"), 0.25);
    EXPECT_EQ(c.GetString("label"), "hello");
    EXPECT_EQ(c.GetString("config_xdamage_attack_enemy"), "3");
    // Keys nobody knows read as false, empty and 0.
    EXPECT_FALSE(c.GetBool("nothing"));
    EXPECT_EQ(c.GetString("nothing"), "");
    // This key does exist, but its text "hello" is no number, so the conversion falls back to 0.
    EXPECT_EQ(c.GetLong("label"), 0);
    EXPECT_EQ(c.SourceOf("nothing"), platform::RemoteConfig::Source::none);
    EXPECT_EQ(c.SourceOf("ratio"), platform::RemoteConfig::Source::remote);

    // Fetch and activate of the same values answers false; offline the fetch faults and the values stay.
    auto same = c.FetchAndActivate();
    // No frame runs after the call, so the task must already be complete here. The && keeps Result
    // from being read on a task that is not.
    EXPECT_TRUE(same.IsCompleted() && !same.Result());
    Ask("network off");
    auto offline = c.FetchAndActivate();
    EXPECT_TRUE(offline.IsFaulted());
    EXPECT_TRUE(c.GetBool("config_forceUpdate"));
}

TEST_F(OnlineTest, TheLoaderCoversItsFetchAndThenTellsItsListeners) {
    Put("RemoteConfig/config_removed_boss_spaceshooter", false);
    engine::GameObject* o = scene().CreateObject("Loader");
    auto* loader = o->Add<redoubt::ConfigLoader>();
    std::vector<bool> told;
    // Added before any frame runs, since the loader starts, and may report, only inside Frames.
    loader->onConfigLoaded.push_back([&](bool ok) { told.push_back(ok); });
    Frames(2);  // its start, the defaults at the end of that frame, then the fetch behind the overlay
    EXPECT_TRUE(redoubt::Proccessing::IsShown());
    Frames(2);
    EXPECT_FALSE(redoubt::Proccessing::IsShown());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(RemoteConfigs::Config().GetBool("config_removed_boss_spaceshooter"));
    EXPECT_EQ(RemoteConfigs::Config().GetLong("config_xdamage_attack_enemy"), 1) << "a registered default";

    Ask("network off");
    auto* offline = scene().CreateObject("Offline")->Add<redoubt::ConfigLoader>();
    std::vector<bool> late;
    offline->onConfigLoaded.push_back([&](bool ok) { late.push_back(ok); });
    // The same four frames as the online run above. The failed load must still report once, with
    // false, and take the overlay down.
    Frames(4);
    EXPECT_EQ(late, std::vector<bool>{false});
    EXPECT_FALSE(redoubt::Proccessing::IsShown());
}

TEST_F(OnlineTest, TheAdvertisementSwitchesComeFromTheFetchedConfiguration) {
    auto* ads = redoubt::AdManager::Instance();
    auto* rc = RemoteConfigs::Instance();
    int fetchedNotices = 0;
    // The lambda holds a reference to a local counter, so the listener must be removed before the
    // test returns. The checks in between are EXPECTs, which never leave the function early.
    redoubt::EventDispatcher<redoubt::EventData>::AddListener("REMOTE_FEATCHED", this, "count",
                                                              [&](const redoubt::EventData&) { ++fetchedNotices; });
    // The level is not a whole number: nothing is applied and nothing announced.
    Put("RemoteConfig", json{{"in_game_ads_enabled", true}, {"in_game_reward_enabled", false},
                             {"in_game_interstitia_enabled", true}, {"in_game_level_show_ads", "five"}});
    // Set opposite to the fetched false, so that a partly applied configuration would show.
    ads->RewardEnabled = true;
    rc->FetchDataAsync();
    Frames(2);
    EXPECT_TRUE(ads->RewardEnabled);
    EXPECT_EQ(fetchedNotices, 0);

    // Only this child changes. The switches stored above stay, and now that the level parses they
    // are applied together.
    Put("RemoteConfig/in_game_level_show_ads", "5");
    rc->FetchDataAsync();
    Frames(2);
    EXPECT_EQ(fetchedNotices, 1);
    EXPECT_TRUE(ads->Isset && ads->ShouldShowAds && ads->InterstitialEnabled);
    EXPECT_FALSE(ads->RewardEnabled);
    EXPECT_EQ(ads->LevelShowAds, 5);
    EXPECT_FLOAT_EQ(ads->InterstitialInterval, rc->first_interstitial_duration);
    // FAIL returns only from the lambda, but still marks the test failed if the reward is ever
    // granted.
    ads->ShowRewardEvent([] { FAIL() << "no reward while rewarded videos are off"; }, "shop");
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_adsNotReady");
    redoubt::EventDispatcher<redoubt::EventData>::RemoveListener("REMOTE_FEATCHED", this, "count");
}

TEST(Versions, CompareAsDottedNumbers) {
    using redoubt::AppVersion;
    struct Case {
        const char *installed, *online;
        int expected;
    };
    // Parts compare as numbers, so 1.10.0 is above 1.9.5. A missing part ranks below a written
    // zero, so 1.2 is below 1.2.0.
    const Case cases[] = {
        {"1.2", "1.2.0", -1},  {"1.10.0", "1.9.5", 1}, {"1.4.2", "1.4.2", 0},
        {"2.0", "1.99.99.99", 1}, {"0.1.0", "0.1.0.1", -1},
    };
    // Both parse results are dereferenced unchecked, so each string in the table must be a valid
    // version.
    for (auto& c : cases)
        EXPECT_EQ(AppVersion::Compare(*AppVersion::Parse(c.installed), *AppVersion::Parse(c.online)), c.expected)
            << c.installed << " vs " << c.online;
    // Valid text has two to four parts made of digits alone; even a trailing space is refused.
    for (const char* bad : {"", "1", "1.", ".1", "1..2", "1.2.3.4.5", "v1.2", "1.2-beta", "1.2 "})
        EXPECT_FALSE(AppVersion::Parse(bad)) << bad;
}

TEST_F(OnlineTest, AnOutdatedGameIsAskedToUpdateAndForcedWhenConfigured) {
    std::vector<std::string> opened;
    redoubt::Link::opener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    struct Case {
        json online;
        bool force;
        bool prompt;
    };
    // The prompt appears only for a higher online version: 0.1.1 asks, while 0.1.0, 0.0.9,
    // unreadable text and a missing node stay silent. The null row stands for the missing node.
    const Case cases[] = {
        {"0.1.1", false, true}, {"0.2", true, true}, {"0.1.0", false, false}, {"0.0.9", false, false},
        {"not a version", false, false}, {nullptr, false, false},
    };
    for (auto& c : cases) {
        if (c.online.is_null()) ASSERT_FALSE(redoubt::OnlinePlatform::Get().embedded()->Remove(database::Auth::Operator(), "Version/Android"));
        else Put("Version/Android", c.online);
        Put("RemoteConfig/config_forceUpdate", c.force);
        // Activated before the check is created, so that it sees this row's force value.
        RemoteConfigs::Config().FetchAndActivate();
        // Cleared for each row, so confirms counts this row's prompts alone.
        redoubt::onlineui::ResetRecord();
        engine::GameObject* o = scene().CreateObject("Check");
        o->Add<redoubt::VersionChecking>();
        Frames(1);  // no loader in the scene: it checks at once
        EXPECT_TRUE(redoubt::Proccessing::IsShown());
        Frames(2);
        EXPECT_FALSE(redoubt::Proccessing::IsShown());
        auto& rec = redoubt::onlineui::Recorded();
        EXPECT_EQ(rec.confirms, c.prompt ? 1 : 0) << c.online.dump();
        // Rows without a prompt have no confirm text to inspect, and reading the null row as a
        // string would throw.
        if (c.prompt) {
            EXPECT_EQ(rec.lastMustFollow, c.force);
            EXPECT_NE(rec.lastConfirm.find(c.online.get<std::string>()), std::string::npos) << rec.lastConfirm;
        }
        o->Destroy();
    }
    // The update button opens the store page before the game quits.
    redoubt::VersionChecking::UpdateGame();
    // Exactly one entry also proves that no prompt in the loop opened the page by itself.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], redoubt::Link::linkGame());
    EXPECT_TRUE(driver->game().engine().quitting());
}
