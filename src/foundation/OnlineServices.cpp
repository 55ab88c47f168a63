#include "foundation/OnlineServices.h"

#include <spdlog/spdlog.h>

#include "platform/Device.h"

namespace redoubt {

namespace {

/// A player of this machine: always signed in, named after the machine.
struct LocalSignIn final : ISignInService {
    bool signedIn = false;
    PlatformUser LocalUser() override {
        // The id stays empty until SignIn has run, while the name is filled in either way. On a
        // machine called "Desk" the id becomes "local-Desk".
        return {signedIn, signedIn ? "local-" + platform::Device::DeviceName() : "", platform::Device::DeviceName()};
    }
    void SignIn(std::function<void(bool)> done) override {
        signedIn = true;
        spdlog::info("Sign-in: playing as the local player '{}' (the game services are not in this build)",
                     platform::Device::DeviceName());
        // Called before SignIn returns, so the caller must be ready for the outcome by then; an
        // empty function would throw here.
        done(true);
    }
};

struct NoAdvertising final : IAdvertising {
    void ShowAppOpen() override { spdlog::info("Advertisements: no app-open advertisement to show in this build"); }
    // The success callback is ignored, so no reward is given; the caller learns this from the
    // false result.
    bool ShowRewarded(const std::string& place, std::function<void()>) override {
        spdlog::info("Advertisements: no rewarded advertisement to show for '{}' in this build", place);
        return false;
    }
    void ShowInterstitial(const std::string& place) override {
        spdlog::info("Advertisements: no interstitial to show for '{}' in this build", place);
    }
};

/// The defaults the remote-configuration loader sets at start-up.
struct DefaultConfig final : IRemoteConfig {
    std::map<std::string, double> values{
        {"config_forceUpdate", 0}, {"config_xdamage_attack_enemy", 1}, {"config_removed_boss_spaceshooter", 1}};
    // The fallback counts only for unknown keys. "config_forceUpdate" is stored as 0, so it gives
    // false even with a fallback of true.
    bool GetBool(const std::string& key, bool fallback) override {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second != 0;
    }
    double GetNumber(const std::string& key, double fallback) override {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
};

struct CurrentVersion final : IVersionCheck {
    bool UpdateRequired() override { return false; }
};

struct LogAnalytics final : IAnalytics {
    void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override {
        std::string params;
        // The map is walked in key order, so parameters b=2 and a=1 are logged as " a=1 b=2"
        // whatever order they were added in.
        for (auto& [k, v] : parameters) params += " " + k + "=" + v;
        spdlog::debug("Analytics: {}{}", name, params);
    }
};

}  // namespace

OnlineServices& OnlineServices::Get() {
    static OnlineServices s = [] {
        OnlineServices o;
        o.Reset();
        return o;
    }();
    return s;
}

// Assigning destroys the previous services, so a pointer or reference to one of them must not be
// kept across this call.
void OnlineServices::Reset() {
    signIn = std::make_unique<LocalSignIn>();
    ads = std::make_unique<NoAdvertising>();
    remoteConfig = std::make_unique<DefaultConfig>();
    versionCheck = std::make_unique<CurrentVersion>();
    analytics = std::make_unique<LogAnalytics>();
}

}  // namespace redoubt
