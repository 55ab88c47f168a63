// The online services' lasting objects exist before the game's first scene loads and move into every
// scene after it: the database manager, the downloader, sign-in, remote configuration, advertisements and
// their analytics. Engines without a game (tests of other parts) make none of them.
#include "engine/app/Engine.h"
#include "foundation/Game.h"
#include "foundation/GameDatas.h"
#include "foundation/Notices.h"
#include "foundation/OnlineServices.h"
#include "online/OnlinePlatform.h"
#include "online/Version.h"
#include "online/Ads.h"
#include "online/GameAnalytics.h"
#include "online/RealtimeDatabase.h"
#include "online/RemoteConfigs.h"
#include "online/SignIn.h"

namespace redoubt {

namespace {

// The foundation's interfaces, answered by the real services.
struct SignInService final : ISignInService {
    PlatformUser LocalUser() override;
    void SignIn(std::function<void(bool)> done) override { ServiceManager::SignInService(std::move(done)); }
};

struct Advertising final : IAdvertising {
    void ShowAppOpen() override {
        if (auto* a = AdManager::Instance()) a->ShowAOA();
    }
    bool ShowRewarded(const std::string& place, std::function<void()> success) override {
        auto* a = AdManager::Instance();
        if (!a) return false;
        a->ShowRewardEvent(std::move(success), place);
        return true;
    }
    void ShowInterstitial(const std::string& place) override {
        if (auto* a = AdManager::Instance()) a->ShowInterstitialDefault(place, nullptr);
    }
};

struct Config final : IRemoteConfig {
    bool GetBool(const std::string& key, bool fallback) override {
        auto& c = OnlinePlatform::Get().remoteConfig();
        return c.SourceOf(key) == platform::RemoteConfig::Source::none ? fallback : c.GetBool(key);
    }
    double GetNumber(const std::string& key, double fallback) override {
        auto& c = OnlinePlatform::Get().remoteConfig();
        return c.SourceOf(key) == platform::RemoteConfig::Source::none ? fallback : c.GetDouble(key);
    }
};

// The last answer of the version check; current until one says otherwise.
struct VersionCheck final : IVersionCheck {
    bool UpdateRequired() override {
        return OnlinePlatform::Get().remoteConfig().GetBool("config_forceUpdate") && VersionChecking::outdated;
    }
};

struct Analytics final : IAnalytics {
    void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override {
        std::vector<platform::Analytics::Param> params;
        for (auto& [k, v] : parameters) params.push_back({k, v});
        GameAnalytics::Log(name, params);
    }
};

PlatformUser CurrentUser() {
    LocalUser u = ServiceManager::GetUser();
    PlatformUser p;
    p.signedIn = u.authenticated;
    p.id = u.id;
    p.name = u.userName;
    return p;
}

PlatformUser SignInService::LocalUser() { return CurrentUser(); }

void StartOnlineServices(engine::Engine&) {
    if (!Game::Get()) return;
    // The saved progress asks the platform for its user (player id and name).
    GameDatas::links().localUser = CurrentUser;
    auto& s = OnlineServices::Get();
    s.signIn = std::make_unique<SignInService>();
    s.ads = std::make_unique<Advertising>();
    s.remoteConfig = std::make_unique<Config>();
    s.versionCheck = std::make_unique<VersionCheck>();
    s.analytics = std::make_unique<Analytics>();
    RealtimeDatabaseManager::Create();
    Downloader::Create();
    ServiceManager::Create();
    AnalyticsReporter::Create();
    AdManager::Create();
    RemoteConfigs::Create();
}

}  // namespace

REGISTER_SYSTEM(Init, 50, StartOnlineServices)

}  // namespace redoubt
