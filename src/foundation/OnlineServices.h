#pragma once
// What the foundation asks of the online and platform services: sign-in, advertisements, remote
// configuration, the version check and analytics. The online layer installs its services here when the
// game starts (src/online/OnlineStartup.cpp), and its classes (ServiceManager, GameService, AdManager) are
// what the start scene calls; before that, or in a test without the game, each answers as a game without
// them would:
//   - sign-in: a local identity on this machine that always succeeds;
//   - advertisements: none to show (said in the log);
//   - remote configuration: the start-up defaults;
//   - version check: this version is current;
//   - analytics: events go to the debug log only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/GameDatas.h"

namespace redoubt {

struct ISignInService {
    virtual ~ISignInService() = default;
    virtual PlatformUser LocalUser() = 0;
    /// Signs in; `done` is called on the main thread with the outcome.
    virtual void SignIn(std::function<void(bool)> done) = 0;
};

struct IAdvertising {
    virtual ~IAdvertising() = default;
    /// Shows an app-open advertisement when there is one to show.
    virtual void ShowAppOpen() = 0;
    /// Shows a rewarded advertisement and calls `success` once it was watched through; false when none
    /// could be shown.
    virtual bool ShowRewarded(const std::string& place, std::function<void()> success) = 0;
    /// Shows an interstitial for the place when the advertisement rules allow one; the caller goes on at
    /// once either way.
    virtual void ShowInterstitial(const std::string& place) = 0;
};

struct IRemoteConfig {
    virtual ~IRemoteConfig() = default;
    virtual bool GetBool(const std::string& key, bool fallback) = 0;
    virtual double GetNumber(const std::string& key, double fallback) = 0;
};

struct IVersionCheck {
    virtual ~IVersionCheck() = default;
    /// Whether the store holds a newer version that the player must take before playing.
    virtual bool UpdateRequired() = 0;
};

struct IAnalytics {
    virtual ~IAnalytics() = default;
    virtual void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters) = 0;
};

/// The services in use; each starts as the offline one.
struct OnlineServices {
    std::unique_ptr<ISignInService> signIn;
    std::unique_ptr<IAdvertising> ads;
    std::unique_ptr<IRemoteConfig> remoteConfig;
    std::unique_ptr<IVersionCheck> versionCheck;
    std::unique_ptr<IAnalytics> analytics;

    static OnlineServices& Get();
    /// Back to the offline services.
    void Reset();
};

}  // namespace redoubt
