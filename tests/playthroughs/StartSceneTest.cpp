// The start scene played through the driver as a player would meet it: the intro, the catalog's percentage,
// the five-second bar, the play button at its time, and where play leads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "drive/Driver.h"
#include "Play.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"
#include "foundation/AudioManager.h"
#include "foundation/CatalogLinks.h"
#include "foundation/GameDatas.h"
#include "foundation/OnlineServices.h"
#include "foundation/SceneLoading.h"
#include "foundation/StartScene.h"
#include "online/SignIn.h"
#include "foundation/SavedFixture.h"

using namespace redoubt;
using json = nlohmann::json;

namespace {

GameOptions Fresh() { return play::FreshPlayer("start-test"); }

using play::Send;

// False for a path that doesn't exist as well as for an object switched off itself or through a
// parent.
bool Active(Driver& d, const std::string& path) {
    engine::GameObject* o = d.game().engine().scene().Find(path);
    return o && o->activeInHierarchy();
}

bool PlayShown(Driver& d) {
    json buttons = Send(d, "buttons")["buttons"];
    for (auto& b : buttons)
        if (b["actions"][0] == "GameLoadStart_Controller.Play") return true;
    return false;
}

// Answers an empty string when the object or its Text is missing, which callers take as nothing
// shown yet. An inactive object's text is still read: the bar's last value is checked after the
// bar is hidden.
std::string TextAt(Driver& d, const std::string& path) {
    engine::GameObject* o = d.game().engine().scene().Find(path);
    auto* t = o ? o->Get<engine::Text>() : nullptr;
    return t ? t->text : std::string();
}

// Sends no step after the tap, so what a test checks right afterwards is what the tap did at once.
// When play isn't listed nothing is tapped, and the caller's own checks have to show it.
void TapPlay(Driver& d) {
    json buttons = Send(d, "buttons")["buttons"];
    for (auto& b : buttons)
        if (b["actions"][0] == "GameLoadStart_Controller.Play")
            Send(d, "tap " + std::to_string(b["screen"][0].get<double>()) + " " + std::to_string(b["screen"][1].get<double>()));
}

TEST(StartSceneTest, ThePlayButtonComesUpTenAndAHalfSecondsInWithTheBarCountingWholePercents) {
    Driver d(Fresh());
    Send(d, "start");
    ASSERT_EQ(Send(d, "state")["scene"], "GameLoadStart");
    auto& eng = d.game().engine();
    // Taken after the start command; the times below are game seconds counted from here.
    double begun = engine::Time::time;
    // The two patterns differ only in the capital L: "loading... 42%" is the five-second bar,
    // "Loading... 42%" the catalog's text.
    std::regex bar(R"(loading\.\.\. (\d+)%)"), data(R"(Loading\.\.\. (\d+)%)");
    int lastBar = -1, frames = 0;
    bool barSeen = false;
    // At 60 frames a second this gives up after 1200 frames, or 20 seconds, instead of looping
    // forever when the button never comes.
    while (!PlayShown(d) && frames < 60 * 20) {
        // Single frames rather than a step command, so every value the texts show is looked at.
        eng.Frame();
        ++frames;
        std::smatch m;
        std::string t = TextAt(d, "Start/Loader/Text");
        if (!t.empty()) {
            // Must stop the test on a mismatch, because std::stoi would throw on the empty
            // capture.
            ASSERT_TRUE(std::regex_match(t, m, data)) << t;
            EXPECT_LE(std::stoi(m[1]), 99) << "the catalog's percentage stops short of 100";
        }
        std::string b = TextAt(d, "Start/Controls/Bar/Count");
        if (!b.empty() && std::regex_match(b, m, bar)) {
            int p = std::stoi(m[1]);
            // lastBar begins at -1, so a first value of 0 passes; equal values pass too, since the
            // bar can stay on one percent for several frames.
            EXPECT_GE(p, lastBar) << "the bar only counts up";
            lastBar = p;
            barSeen = true;
        }
        double t0 = engine::Time::time - begun;
        // The bar is due at 0.1 + 0.2 + 1.7 + 3 + 0.5 = 5.5 seconds; stopping at 5.45 leaves three
        // frames of slack.
        if (t0 < 5.45) {
            EXPECT_FALSE(Active(d, "Start/Controls/Bar")) << "no bar during the intro, at " << t0;
        }
    }
    double shownAt = engine::Time::time - begun;
    EXPECT_TRUE(barSeen);
    // The tolerance is about 0.042 seconds, which allows two frames either way but not three.
    EXPECT_NEAR(shownAt, 10.5, 2.5 / 60) << "0.1 + 0.2 + 1.7 + 3 + 0.5 + 5 seconds of game time";
    EXPECT_EQ(TextAt(d, "Start/Controls/Bar/Count"), "loading... 100%") << "its last value";
    EXPECT_FALSE(Active(d, "Start/Controls/FirstLogin"));
    EXPECT_FALSE(Active(d, "Start/Controls/Bar")) << "the bar makes way for the button";
}

TEST(StartSceneTest, TheIntroFollowsGameTimeSoAFastMachineStillWaits) {
    // Real seconds mean nothing here: frames are game time, however long each takes to compute.
    Driver d(Fresh());
    Send(d, "start");
    // The two steps end at 10.4 and 10.55 seconds, just before and just after the button's time of
    // 10.5.
    Send(d, "step 10.4");
    EXPECT_FALSE(PlayShown(d));
    Send(d, "step 0.15");
    EXPECT_TRUE(PlayShown(d));
    auto texts = Send(d, "texts")["texts"];
    bool version = false;
    // rfind with position 0 matches only at the start of the text, and one matching text is
    // enough.
    for (auto& t : texts) version |= t["text"].get<std::string>().rfind("Version: ", 0) == 0;
    EXPECT_TRUE(version) << texts.dump();
    for (auto& t : texts) EXPECT_FALSE(t["overflows"].get<bool>()) << t.dump();
}

TEST(StartSceneTest, ANewPlayerSeesNoAdvertisementAndFliesTheShooterBeforeTheFirstBattle) {
    Driver d(Fresh());
    // Watches from before the start command, so a request made at any time in the intro would be
    // counted.
    LogWatch log;
    int setUps = 0;
    // The hook is static and captures a local by reference, so it must be cleared before the test
    // returns.
    GameLoadStart_Controller::setUpFirstBattle = [&] { ++setUps; };
    Send(d, "start");
    Send(d, "step 11");
    EXPECT_EQ(log.Count("app-open"), 0);
    EXPECT_FALSE(ServiceManager::IsSignInService());
    TapPlay(d);
    EXPECT_EQ(log.Count("Sign-in: signed in as"), 1) << "play offers sign-in first";
    EXPECT_EQ(setUps, 1);
    // The tap names the next scene at once, while the current scene changes only as the curtain
    // runs, hence the 3 seconds before the next check.
    EXPECT_EQ(LoadingManager::Instance()->sceneName, "SpaceShooter");
    Send(d, "step 3");
    EXPECT_EQ(LoadingManager::sceneCurrent(), "SpaceShooter") << "the curtain opens on the shooter, the battle's way in";
    GameLoadStart_Controller::setUpFirstBattle = nullptr;
}

TEST(StartSceneTest, AReturningPlayerGetsTheAdvertisementRequestAndTheMenuWithoutSigningInAgain) {
    Driver d(Fresh());
    Send(d, "start");
    // Being on stage 2 is what makes this a returning player. It is set before the bar ends, when
    // the advertisement is decided on.
    GameDatas::SetStageCurrent(2);
    Send(d, "signin");  // signed in before
    // Created after the sign-in above, so that a count of 0 speaks of the play button alone.
    LogWatch log;
    Send(d, "step 11");
    EXPECT_EQ(log.Count("asked for an app-open advertisement"), 1) << "asked for once, at the end of the bar";
    TapPlay(d);
    EXPECT_EQ(log.Count("Sign-in"), 0);
    Send(d, "step 1");
    EXPECT_EQ(LoadingManager::sceneCurrent(), "GameMenu") << "the curtain opens on the menu";
    // The services are shared by the tests of this process, so they are put back for the next one.
    OnlineServices::Get().Reset();
}

TEST(StartSceneTest, TheDriversSceneCommandSkipsTheIntroButStartsTheServices) {
    GameOptions o = Fresh();
    o.clock = "2030-01-07T12:00:00Z";
    Driver d(o);
    // Saved before the scene command, because the volume is applied when that command starts the
    // services.
    Send(d, "pref float VolumeMusic 0.25");
    Send(d, "scene Proof");
    EXPECT_EQ(Send(d, "state")["scene"], "Proof");
    ASSERT_NE(AudioManager::Instance(), nullptr);
    EXPECT_FLOAT_EQ(d.game().engine().audio().Volume(engine::VolumeGroup::Music), 0.25f) << "the saved volume applies";
    // Compared in universal time, so the machine's time zone doesn't matter.
    EXPECT_EQ(GameDatas::timeFirstOpen().ToUniversalTime().ToIso(), "2030-01-07T12:00:00Z")
        << "first open from network time: without a server, the set clock";
}

TEST(StartSceneTest, StartedServicesCarryGunUnlocksToAnalyticsAndGiftVideosToTheAdvertisements) {
    struct Analytics final : IAnalytics {
        std::vector<std::pair<std::string, std::map<std::string, std::string>>> events;
        void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override {
            events.emplace_back(name, parameters);
        }
    };
    struct Ads final : IAdvertising {
        std::vector<std::string> places;
        void ShowAppOpen() override {}
        bool ShowRewarded(const std::string& place, std::function<void()> success) override {
            places.push_back(place);
            // Reports success within the call, so the reward can be checked without stepping the
            // game.
            success();
            return true;
        }
        void ShowInterstitial(const std::string&) override {}
    };
    Driver d(Fresh());
    Send(d, "start");
    auto analytics = std::make_unique<Analytics>();
    auto ads = std::make_unique<Ads>();
    // Plain pointers are kept because the moves below hand ownership to the services and leave the
    // unique_ptrs empty.
    Analytics* logged = analytics.get();
    Ads* shown = ads.get();
    // Replaced after start, so the test also shows that the links look the services up when called
    // instead of keeping those present at the start.
    OnlineServices::Get().analytics = std::move(analytics);
    OnlineServices::Get().ads = std::move(ads);

    auto& links = CatalogLinks::Get();
    ASSERT_TRUE(links.logUnlockGun);
    links.logUnlockGun(GunID::laserGun);
    ASSERT_EQ(logged->events.size(), 1u);
    EXPECT_EQ(logged->events[0].first, "unlock_gun");
    // The whole map is compared, so an extra parameter would fail as well as a wrong gun name.
    EXPECT_EQ(logged->events[0].second, (std::map<std::string, std::string>{{"gunID", "laserGun"}}));

    ASSERT_TRUE(links.showRewarded);
    int rewarded = 0;
    links.showRewarded("gift_video", [&] { ++rewarded; });
    EXPECT_EQ(shown->places, std::vector<std::string>{"gift_video"});
    EXPECT_EQ(rewarded, 1);
    // Comes after the last use of logged and shown, whose objects belong to the services.
    OnlineServices::Get().Reset();
}

}  // namespace
