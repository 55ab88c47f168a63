#pragma once
// Remote configuration as the game uses it. RemoteConfigs fetches at start-up and hands the advertisement
// switches to the advertisement manager; ConfigLoader, in the start scene, registers the defaults of the
// "config_" keys, fetches and activates behind the busy overlay and then tells its listeners, which starts
// the version check. The values themselves live in platform::RemoteConfig (OnlinePlatform::remoteConfig).
#include <functional>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/RemoteConfig.h"

namespace redoubt {

class RemoteConfigs final : public Singleton<RemoteConfigs> {
public:
    static constexpr bool kKeepAcrossScenes = true;
    static constexpr const char* FirstLaunchKey = "FirstLaunchDate";
    static constexpr const char* DayCountKey = "DayCount";

    bool ingame_ads_enable = false;
    float first_interstitial_duration = 45;  ///< seconds; becomes the interstitial interval
    float m_firstInterstitialOffset = 15;
    bool forceRemoveAds = false;
    std::string latest_version;
    FIELDS(ingame_ads_enable, first_interstitial_duration, m_firstInterstitialOffset, forceRemoveAds, latest_version)

    /// True once the hosted services answered that they are there.
    bool backendReady = false;

    static platform::RemoteConfig& Config();
    /// Makes a kept object with one when the scene has none.
    static RemoteConfigs* Create();

    void InitBackend();
    void SetupBackend();
    void FetchDataAsync();
    void SetupDay();

protected:
    void OnInitialize() override;

private:
    engine::Routine IEFetch();
    void Apply();
};

class ConfigLoader final : public engine::Component {
public:
    std::vector<std::function<void(bool)>> onConfigLoaded;
    void Start() override;

private:
    engine::Routine IEStart();
    engine::Routine IESetDefault();
    engine::Routine IEFetchConfig();
};

}  // namespace redoubt
