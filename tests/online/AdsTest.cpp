// Advertisements on the house network: each format's flow, the pacing of interstitials, the removed-ads
// state, honest failures when nothing can be shown, and rewards paid only for a video watched to its end.
#include "OnlineFixture.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/SceneLoading.h"
#include "online/GameAnalytics.h"
#include "engine/core/Version.h"

using namespace onlinetest;
using redoubt::AdFormat;
using redoubt::AdManager;

namespace {

// The network's promotions cut down to what a test needs; timings as the game's.
struct Network {
    // The settings are handed over by address, so this object must stay where it is until the
    // destructor takes them back. The fixture therefore holds it through a unique_ptr.
    redoubt::HouseAdSettings s;
    // All four units exist whatever the formats are, but the one promotion runs only in those
    // given. A format left out thus has a unit and nothing to fill it.
    explicit Network(std::vector<AdFormat> formats) {
        s.units = {"house-interstitial", "house-rewarded", "house-app-open", "house-banner"};
        redoubt::HousePromotion p;
        p.id = "arena";
        p.formats = std::move(formats);
        p.title = "THE ARENA IS OPEN";
        p.text = "Climb ten ranks.";
        p.cta = "ENTER";
        s.promotions = {p};
        redoubt::HouseAdSettings::Use(&s);
    }
    ~Network() { redoubt::HouseAdSettings::Use(nullptr); }
};

}  // namespace

// Each test starts with a running game, consent already given and one promotion available in every
// format. Tests that need fewer formats call Prepare again, which starts the game over with other
// settings.
class AdsTest : public OnlineTest {
protected:
    AdManager* ads = nullptr;
    std::unique_ptr<Network> net;
    void Prepare(std::vector<AdFormat> formats) {
        // The old network has to go before the new one is built. Its destructor calls
        // Use(nullptr), and if that ran after the new constructor it would wipe the settings just
        // put in place.
        net.reset();
        net = std::make_unique<Network>(std::move(formats));
        Start();
        // With consent stored as given, no question comes up before the first advertisement. The
        // consent test sets this back to 0.
        redoubt::SavePrefs::SetInt("AdsConsent", 1);
        ads = AdManager::Instance();
        // The pacing checks below count on the 45 here as the interval between interstitials, and
        // on the 15 as what is left of it after a rewarded video.
        ads->SetConfig(true, 45, 15, true, true, true, true, 0);
        Seconds(1);  // the network loads ahead
    }
    void SetUp() override { Prepare({AdFormat::interstitial, AdFormat::rewarded, AdFormat::appOpen, AdFormat::banner}); }
    engine::GameObject* Board(const char* format) { return scene().Find(format); }
    // Null when the board is not in the scene, so callers assert on the result before they use it.
    redoubt::HouseAdView* View(const char* format) {
        auto* o = Board(format);
        return o ? o->Get<redoubt::HouseAdView>() : nullptr;
    }
    // Fails unless the button is active at this moment, so each call also checks that the format
    // may be closed by then. The frame afterwards lets the click take effect before the caller
    // looks at the scene.
    void Close(const char* format) {
        auto* o = scene().Find(std::string(format) + "/Frame/Close");
        ASSERT_TRUE(o && o->activeInHierarchy()) << format << " has no close button now";
        o->Get<engine::Button>()->Click();
        Frames(1);
    }
};

TEST_F(AdsTest, ARewardedVideoPaysOnceAndOnlyWhenWatchedToTheEnd) {
    int rewards = 0, closed = 0;
    // The listener holds a reference to the local counter, so it has to be removed under the same
    // owner and key before the test returns.
    redoubt::EventDispatcher<redoubt::EventData>::AddListener("REWARD_CLOSED", this, "c", [&](auto&) { ++closed; });
    ads->ShowRewardEvent([&] { ++rewards; }, "board_video");
    Frames(1);
    ASSERT_TRUE(View("rewarded"));
    EXPECT_EQ(redoubt::TimeGame::TimeScaleAds(), 0) << "the game stands still behind it";
    Seconds(5);
    Close("rewarded");  // skipped after five of its fifteen seconds
    EXPECT_FALSE(Board("rewarded"));
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(redoubt::TimeGame::TimeScaleAds(), 1);

    Seconds(1);  // the next video loads
    ads->ShowRewardEvent([&] { ++rewards; }, "board_video");
    Frames(1);
    ASSERT_TRUE(View("rewarded"));
    // Just past the fifteen seconds, so the video has been earned while its board is still open.
    Seconds(15.1);
    EXPECT_TRUE(View("rewarded")->earned());
    EXPECT_EQ(rewards, 0) << "paid when it closes, not before";
    Close("rewarded");
    EXPECT_EQ(rewards, 1);
    // A paid video sets the pacing counter to 45 - 15 = 30, which leaves 15 seconds until it
    // reaches the interval. The tolerance covers the frame that Close runs.
    EXPECT_NEAR(ads->deltaInterstitial, ads->InterstitialInterval - 15, 0.05) << "the next interstitial 15 s later";
    redoubt::EventDispatcher<redoubt::EventData>::RemoveListener("REWARD_CLOSED", this, "c");
}

TEST_F(AdsTest, WithNothingToShowTheRequestFailsHonestly) {
    Prepare({AdFormat::banner});  // no promotion runs as a video or an interstitial
    int rewards = 0, went = 0;
    ads->ShowRewardEvent([&] { ++rewards; }, "shop");
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_adsNotReady");
    // Well over the interval of 45, so pacing cannot be what holds the interstitial back. No frame
    // runs before the check, so the callback must come from within the call itself.
    ads->deltaInterstitial = 100;
    ads->ShowInterstitialDefault("PlayAgain", [&] { ++went; });
    EXPECT_EQ(went, 1) << "the caller goes on at once";
    // A long wait shows that the failed requests were not queued to appear later.
    Seconds(30);
    EXPECT_FALSE(Board("rewarded") || Board("interstitial"));
    EXPECT_EQ(rewards, 0);

    // Units the network does not fill: the controller walks down its list every 10 s, and stays on the last.
    Prepare({AdFormat::rewarded});
    auto& rewarded = ads->networkMediation->rewardedAds;
    // Only the last of the three names is a unit of this network. The load started at index 0
    // fails, the index is 1 after 1 s and 2 after 11 s, and the video is ready by 22 s.
    rewarded._adUnitIdAndroid = {"unknown-1", "unknown-2", "house-rewarded"};
    rewarded.adUnitId = 0;
    rewarded.LoadAd();
    EXPECT_FALSE(rewarded.Ready());
    Seconds(1);
    EXPECT_EQ(rewarded.adUnitId, 1);
    Seconds(10);
    EXPECT_EQ(rewarded.adUnitId, 2);
    EXPECT_FALSE(rewarded.Ready());
    Seconds(11);
    EXPECT_TRUE(rewarded.Ready()) << "the last unit fills";
    EXPECT_EQ(rewarded.adUnitId, 2);
}

TEST_F(AdsTest, InterstitialsArePacedAndTheCallerGoesOnWhenTheyClose) {
    struct Case {
        float counter;
        int level, stage;
        bool removed;
        bool shows;
    };
    const Case cases[] = {
        {45.0f, 0, 1, false, false},  // equal to the interval: not yet
        {45.5f, 0, 1, false, true},   // stage 1 > level 0
        {45.5f, 3, 3, false, false},
        {45.5f, 3, 4, false, true},
        {45.5f, 0, 1, true, false},   // removed ads
    };
    // These cases only ask whether an interstitial may show. The counter must be above 45 and the
    // stage above the level: 45.5 with stage 3 and level 3 is refused, with stage 4 allowed.
    for (auto& c : cases) {
        redoubt::SavePrefs::SetInt("RemovedAds", c.removed ? 1 : 0);
        redoubt::GameDatas::SetStageCurrent(c.stage);
        ads->LevelShowAds = c.level;
        ads->deltaInterstitial = c.counter;
        EXPECT_EQ(ads->CanShowInterstitial(), c.shows) << c.counter << " " << c.level << " " << c.stage;
    }
    // The last case left the advertisements removed and the stage at 1. With the switch cleared,
    // level 0 and a counter of 46, an interstitial is due again.
    redoubt::SavePrefs::SetInt("RemovedAds", 0);
    ads->LevelShowAds = 0;
    ads->deltaInterstitial = 46;
    int went = 0;
    ads->ShowInterstitialDefault("Quit", [&] { ++went; });
    Frames(1);
    ASSERT_TRUE(View("interstitial"));
    EXPECT_EQ(went, 0);
    // The counter restarts when the interstitial opens, not when it closes.
    EXPECT_LT(ads->deltaInterstitial, 0.1);
    EXPECT_FALSE(scene().Find("interstitial/Frame/Close")->activeInHierarchy()) << "closable once it has run";
    Seconds(2);
    ads->ShowInterstitialDefault("Quit", [&] { ++went; });  // a second request soon after: at once, nothing shown
    // This 1 comes from the second request. The first one's callback still waits for its board to
    // close, which brings the count to 2.
    EXPECT_EQ(went, 1);
    Seconds(3.1);
    Close("interstitial");
    EXPECT_EQ(went, 2);
    // Back from the full-screen advertisement, no app-open advertisement follows it; a later return shows one.
    auto& engine = driver->game().engine();
    // Each pair of calls is one trip out of the game and back. The skip after a full-screen
    // advertisement is used up by the first return.
    engine.ApplicationPause(true);
    engine.ApplicationPause(false);
    Frames(1);
    EXPECT_FALSE(Board("appOpen"));
    engine.ApplicationPause(true);
    engine.ApplicationPause(false);
    Frames(1);
    EXPECT_TRUE(Board("appOpen"));
}

TEST_F(AdsTest, AppOpenAndBannerFollowTheirSwitches) {
    ads->AOAEnabled = false;
    ads->ShowAOA();
    Frames(1);
    EXPECT_FALSE(Board("appOpen"));
    ads->AOAEnabled = true;
    ads->ShowAOA();
    Frames(1);
    ASSERT_TRUE(View("appOpen"));
    Seconds(4.1);
    Close("appOpen");
    EXPECT_FALSE(Board("appOpen"));

    ads->ShowBanner();
    Seconds(1);
    ASSERT_TRUE(View("banner"));
    ads->HideBanner();
    Frames(1);
    EXPECT_FALSE(Board("banner"));
    ads->ShowBanner();
    Seconds(1);
    // The banner keeps its button under Strip rather than Frame, so the Close helper would not
    // find it.
    auto* close = scene().Find("banner/Strip/Close");
    ASSERT_TRUE(close && close->activeInHierarchy()) << "a banner can always be closed";
    close->Get<engine::Button>()->Click();
    Frames(1);
    EXPECT_FALSE(Board("banner"));

    // Removed ads: no banner and no app-open; a rewarded video still shows, as the player asks for it.
    redoubt::SavePrefs::SetInt("RemovedAds", 1);
    ads->ShowBanner();
    ads->ShowAOA();
    Seconds(1);
    EXPECT_FALSE(Board("banner") || Board("appOpen"));
    ads->ShowRewardEvent([] {}, "shop");
    Frames(1);
    EXPECT_TRUE(Board("rewarded"));
}

TEST_F(AdsTest, TheFirstAdvertisementAsksForConsentAndTheAnswerIsKept) {
    redoubt::SavePrefs::SetInt("AdsConsent", 0);
    ads->ShowRewardEvent([] {}, "shop");
    Frames(1);
    ASSERT_TRUE(scene().Find("consent")) << "asked before anything shows";
    EXPECT_FALSE(Board("rewarded"));
    scene().Find("consent/Frame/Decline")->Get<engine::Button>()->Click();
    Frames(1);
    EXPECT_EQ(redoubt::AdConsentBoard::state(), redoubt::AdConsentBoard::declined);
    // The request that raised the question goes on by itself once it is answered; nothing asks for
    // the video a second time.
    EXPECT_TRUE(Board("rewarded")) << "the promotion shows either way";
    Close("rewarded");
    // Declined: the promotions' events are not counted.
    std::filesystem::path file = folder / "analytics.jsonl";
    std::string log = ReadBytes(file);
    EXPECT_EQ(log.find("show_rewarded_ads"), std::string::npos);
    // The video just closed has to be replaced by a loaded one, or the missing consent board would
    // prove nothing.
    Seconds(1);
    ads->ShowRewardEvent([] {}, "shop");
    Frames(1);
    EXPECT_FALSE(scene().Find("consent")) << "asked only once";
}

TEST_F(AdsTest, EachFormatCanBeSeen) {
    auto dir = engine::BuiltGenDir().parent_path() / "shots";
    std::filesystem::create_directories(dir);
    auto shoot = [&](const char* format) {
        Seconds(1);
        std::string error;
        ASSERT_TRUE(driver->game().engine().Shot(dir / (std::string("ad-") + format + ".png"), &error)) << error;
        auto texts = json::parse(driver->Execute("texts"))["texts"];
        int mine = 0;
        // Only texts whose path begins with the format's name belong to the advertisement. At
        // least three must be there, so an empty board cannot pass for one without overflow.
        for (auto& t : texts)
            if (t["path"].get<std::string>().rfind(format, 0) == 0) {
                ++mine;
                EXPECT_FALSE(t["overflows"].get<bool>()) << t["path"] << ": " << t["text"];
            }
        EXPECT_GE(mine, 3) << format;
    };
    // Dropping the network restores the default settings, and it must happen before Start so that
    // the new game reads them.
    net.reset();  // the game's own promotions
    Start();
    ads = AdManager::Instance();
    ads->SetConfig(true, 45, 15, true, true, true, true, 0);
    redoubt::SavePrefs::SetInt("AdsConsent", 1);
    Seconds(1);
    ads->deltaInterstitial = 50;
    ads->ShowInterstitialDefault("gallery", nullptr);
    shoot("interstitial");
    Seconds(5);
    Close("interstitial");
    ads->ShowRewardEvent([] {}, "gallery");
    shoot("rewarded");
    Close("rewarded");
    ads->ShowAOA();
    shoot("appOpen");
    Seconds(4);
    Close("appOpen");
    ads->ShowBanner();
    shoot("banner");
}
