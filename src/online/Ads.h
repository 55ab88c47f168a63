#pragma once
// Advertisements. AdManager is the one entry point the game asks: an interstitial between scenes, a
// rewarded video that pays, the app-open advertisement at start-up and the banner. It holds the switches
// remote configuration sets, paces interstitials, applies the removed-ads state and hands each request to
// the active adapter (an AdMediation). The adapter in use, AdNetworkMediation, drives the house network
// (HouseAds.h) with one controller per format.
//
// A caller grants a rewarded video's reward only inside the callback it hands to ShowRewardEvent; that
// callback runs when a video watched to its end closes, and never for a refused, failed or skipped one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "online/HouseAds.h"

namespace redoubt {

/// The adapter of an advertising network, as the manager sees it.
class AdMediation : public engine::Component {
public:
    std::function<void(bool)> rewardSuccess;

    virtual void Initialize() {}
    virtual void ShowInterstitial(const std::string& place, std::function<void()> success) {}
    virtual void ShowAoa() {}
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    virtual void ShowReward(std::function<void(bool)> success) { rewardSuccess = std::move(success); }
    virtual void ShowRewardEvent(std::function<void()> success, const std::string& place) {}
    virtual std::function<void()> GetRewardEvent() { return nullptr; }
    virtual void ResetIngameAdsShowing() {}
};

class AdNetworkMediation;
class MaxMediation;

enum class AdNetwork : int { house, max, other };

class AdManager final : public Singleton<AdManager> {
public:
    static constexpr bool kKeepAcrossScenes = true;

    AdNetwork adNetwork = AdNetwork::house;  ///< not consulted: the house network is always the one
    std::string adNotification;              ///< a notice object, by path from this one; hidden on a failed interstitial
    bool Isset = false;
    bool showIntersitialByTimer = false;
    std::string _placeInter;
    bool InterstitialEnabled = false;
    bool BannerlEnabled = false;
    bool AOAEnabled = false;
    bool RewardEnabled = false;
    int LevelShowAds = 0;
    float InterstitialInterval = 45;
    bool ShouldShowAds = true;
    float deltaInterstitial = 0;
    float InterstitialShowFirstOffset = 15;
    FIELDS(adNetwork, adNotification, Isset, showIntersitialByTimer, _placeInter, InterstitialEnabled, BannerlEnabled,
           AOAEnabled, RewardEnabled, LevelShowAds, InterstitialInterval, ShouldShowAds, deltaInterstitial,
           InterstitialShowFirstOffset)

    AdMediation* AdController = nullptr;
    AdNetworkMediation* networkMediation = nullptr;
    MaxMediation* maxMediation = nullptr;

    void Update() override;

    void SetConfig(bool m_shouldShowAds, float m_interstitial_interval, float m_firstInterstitialOffset, bool interEnable,
                   bool aoaEnabled, bool rewardEnabled, bool bannerlEnabled, int levelShow);
    bool CanShowInterstitial() const;
    void ShowInterstitialDefault(const std::string& place, std::function<void()> success);
    void ShowRewardEvent(std::function<void()> success, const std::string& place);
    void ShowReward(std::function<void(bool)> success, const std::string& place);
    void ShowAOA();
    bool CanShowAOA() const;
    void ShowBanner();
    void HideBanner();
    void DisableAllAds();
    void DisableAllAdsForRemoved() { DisableAllAds(); }
    void ResetIntersitialAffterReward();
    void ResetIntersitialTime();
    void ResetIngameAdsShowing();
    void SetInterstitialPlayByTimer(float duration);
    void SetInterstitialPlay() { showIntersitialByTimer = true; }
    void CloseAdNotification();
    void LogAdRevenue(double, const std::string&) {}
    static bool IsRemoveAdd();
    static void AddRemoveAdd();

    /// Makes a kept object with the manager and its adapters when the scene has none.
    static AdManager* Create();

protected:
    void OnInitialize() override;
};

/// The house network's interstitials.
class InterstitialAdController {
public:
    std::string _adUnitId, _adUnitIdAndroid = "house-interstitial", _adUnitIdIOS;
    std::shared_ptr<HouseAd> _interstitialAd;
    std::function<void()> ActionComplete;
    std::string _place;

    void LoadAd();
    bool Ready() const { return _interstitialAd && _interstitialAd->CanShow(); }
    void ShowAd(const std::string& place, std::function<void()> action);
    void DestroyAd();

    AdNetworkMediation* owner = nullptr;
};

class RewardedAdController {
public:
    std::string _adUnitId;
    std::vector<std::string> _adUnitIdAndroid{"house-rewarded"};
    std::string _adUnitIdIOS;
    std::shared_ptr<HouseAd> _rewardedAd;
    float reloadAtemp = 10;
    int adUnitId = 0;
    std::string _place;
    std::function<void()> RewardedComplete;

    void LoadAd();
    bool Ready() const { return _rewardedAd && _rewardedAd->CanShow(); }
    void ShowRewardEvent(std::function<void()> success, const std::string& place);
    void ShowAd(std::function<void(bool)> success);
    void DestroyAd();
    void LogResponseInfo() const;

    AdNetworkMediation* owner = nullptr;

private:
    std::function<void(bool)> earnedAnswer_;
};

class AppOpenAdController {
public:
    std::string _adUnitId, _adUnitIdAndroid = "house-app-open", _adUnitIdIOS;
    double TIMEOUT = 4 * 3600;
    double _expireTime = 0;
    std::shared_ptr<HouseAd> _appOpenAd;
    bool ingameAdsShowing = false;

    void LoadAd();
    bool Ready() const { return _appOpenAd && _appOpenAd->CanShow(); }
    void ShowAd();
    /// The game comes back to the front (`pause` false) or goes to the background.
    void OnApplicationPause(bool pause);
    void OnAppStateChanged(bool foreground);

    AdNetworkMediation* owner = nullptr;
};

class BannerViewController {
public:
    std::string _adUnitId, _adUnitIdAndroid = "house-banner", _adUnitIdIOS;
    std::shared_ptr<HouseAd> _bannerView;
    bool adaptive_banner = false;
    std::string lastUUID;

    void Start() { _adUnitId = _adUnitIdAndroid; }
    void ShowAd();
    void LoadAd();
    void HideAd();
    void DestroyAd();
    bool showing() const { return _bannerView && _bannerView->showing(); }

    AdNetworkMediation* owner = nullptr;

private:
    bool wanted_ = false;
};

/// The adapter of the house network, with its four format controllers.
class AdNetworkMediation final : public AdMediation {
public:
    static inline bool _isInitialized = false;
    static inline bool enableGdpr = true;

    AppOpenAdController appOpenAds;
    BannerViewController bannerAds;
    InterstitialAdController interAds;
    RewardedAdController rewardedAds;

    void Awake() override;
    void Initialize() override;
    void InitSdk();
    void ManualInitSdk() { InitSdk(); }
    void ShowInterstitial(const std::string& place, std::function<void()> success) override;
    void ShowAoa() override { appOpenAds.ShowAd(); }
    void ShowBanner() override { bannerAds.ShowAd(); }
    void HideBanner() override { bannerAds.HideAd(); }
    void ShowReward(std::function<void(bool)> success) override;
    void ShowRewardEvent(std::function<void()> success, const std::string& place) override;
    void ResetIngameAdsShowing() override { appOpenAds.ingameAdsShowing = true; }

    /// Runs `fn` after `seconds` of real time on this component.
    void After(float seconds, std::function<void()> fn);

private:
    engine::Routine IEAfter(float seconds, std::function<void()> fn);
    bool started_ = false;
};

/// The adapter of a second network that the game never makes active: its format controllers keep their
/// settings and show nothing.
class MaxMediation final : public AdMediation {
public:
    struct MaxBanner {
        float retryDelay = 10;
    };
    struct MaxInterstitial {
        std::string adUnitId, adUnitIdAndroid;
        void Start() { adUnitId = adUnitIdAndroid; }
    };
    struct MaxOpen {
        float retryDelay = 15;
        bool ingameAdsShowing = false;
        /// As the house network's: a return from a full-screen advertisement is not a return from outside.
        void OnApplicationPause(bool pause) {
            if (!pause) ingameAdsShowing = false;
        }
    };
    struct MaxReward {
        std::string adUnitId, adUnitIdAndroid;
        std::function<void()> RewardedComplete;
        void Start() { adUnitId = adUnitIdAndroid; }
        void RestoreBanner();
    };

    std::string sdkKey;  ///< a setting; none is built in
    bool showDebugger = false;
    FIELDS(sdkKey, showDebugger)
    MaxBanner bannerController;
    MaxOpen openController;
    MaxInterstitial interstitialController;
    MaxReward rewardController;

    void ShowRewardEvent(std::function<void()> success, const std::string& place) override;
    std::function<void()> GetRewardEvent() override { return rewardController.RewardedComplete; }
};

/// Asks for no permission: the desktop has no tracking permission to ask for.
class AttPermissionRequest final : public engine::Component {};

}  // namespace redoubt

ENUM_NAMES(redoubt::AdNetwork, house, max, other)
