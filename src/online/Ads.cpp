/*
 * Decides whether an advertisement may be shown and carries each request from the manager through
 * the active adapter to the controller of its format. The manager checks its switches and the
 * interstitial clock, the adapter puts the consent board in between, and the controller shows an
 * ad it loaded beforehand. Callbacks set on the loaded ad then bring the outcome back: they run
 * the caller's continuation, fetch the next ad, post events and report to analytics. SetConfig has
 * to come before the interstitial clock runs, and the adapter's Awake before its first load,
 * because the controllers load nothing without an owner.
 */
#include "online/Ads.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/scene/Time.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "online/GameAnalytics.h"
#include "online/OnlineUi.h"
#include "platform/Http.h"
#include "platform/Preferences.h"

namespace redoubt {

REGISTER_COMPONENT(AdManager)
REGISTER_COMPONENT(AdNetworkMediation)
REGISTER_COMPONENT(MaxMediation)
REGISTER_COMPONENT(AttPermissionRequest)

namespace {

void Post(const char* name) { EventDispatcher<EventData>::DispatchEvent(name, EventData{}); }

// Advertisement events go to analytics unless the player said no to their being counted.
AnalyticsReporter* Reporter() {
    // Only an explicit refusal silences the reports; while the player has not refused, they go
    // out. The result can be null, so callers test it each time.
    if (AdConsentBoard::state() == AdConsentBoard::declined) return nullptr;
    return AnalyticsReporter::instance();
}

AdManager* Manager() { return AdManager::Exists() ? AdManager::Instance() : nullptr; }

}  // namespace

// ---- the manager ----

AdManager* AdManager::Create() {
    // A second call gives back the existing manager, so callers need not check first. Without a
    // running engine there is no scene to put it in, and the result is null.
    if (Exists()) return Instance();
    auto* e = engine::Engine::Get();
    if (!e) return nullptr;
    return e->scene().CreateObject("AdManager")->Add<AdManager>();
}

void AdManager::OnInitialize() {
    Singleton::OnInitialize();
    // Adapters already placed on the object are kept with their settings; only absent ones are
    // added.
    networkMediation = Get<AdNetworkMediation>();
    if (!networkMediation) networkMediation = gameObject().Add<AdNetworkMediation>();
    maxMediation = Get<MaxMediation>();
    if (!maxMediation) maxMediation = gameObject().Add<MaxMediation>();
    // The house adapter becomes the active one before it is initialized, and every later request
    // goes through this pointer.
    AdController = networkMediation;
    AdController->Initialize();
}

void AdManager::Update() {
    // Unscaled time keeps the clock running while the game's own time is slowed or stopped.
    // Nothing is counted until SetConfig has set Isset.
    if (ShouldShowAds && InterstitialEnabled && Isset) deltaInterstitial += engine::Time::unscaledDeltaTime;
}

void AdManager::SetConfig(bool m_shouldShowAds, float m_interstitial_interval, float m_firstInterstitialOffset,
                          bool interEnable, bool aoaEnabled, bool rewardEnabled, bool bannerlEnabled, int levelShow) {
    spdlog::info("SetConfig AdManager... {}", rewardEnabled ? "True" : "False");
    ShouldShowAds = m_shouldShowAds;
    InterstitialInterval = m_interstitial_interval;
    InterstitialShowFirstOffset = m_firstInterstitialOffset;
    InterstitialEnabled = interEnable;
    AOAEnabled = aoaEnabled;
    RewardEnabled = rewardEnabled;
    BannerlEnabled = bannerlEnabled;
    LevelShowAds = levelShow;
    Isset = true;
}

bool AdManager::CanShowInterstitial() const {
    // Both comparisons are strict. With an interval of 45 the clock must have passed 45 seconds,
    // and with LevelShowAds at 3 the first interstitial can come at stage 4.
    return ShouldShowAds && InterstitialEnabled && deltaInterstitial > InterstitialInterval && !GameDatas::removedAds() &&
           LevelShowAds < GameDatas::StageCurrent();
}

// The caller's flow must go on in either case: `success` is handed to the adapter when an
// interstitial is allowed and run at once when it is not.
void AdManager::ShowInterstitialDefault(const std::string& place, std::function<void()> success) {
    if (!GameDatas::removedAds() && CanShowInterstitial() && AdController) {
        _placeInter = place;
        InterstitialShowFirstOffset = 0;
        AdController->ShowInterstitial(place, std::move(success));
        // The clock restarts with the request, not with a completed showing, so a request that
        // finds no ad loaded also begins a new interval.
        deltaInterstitial = 0;
        // Marks the coming return to the game as one from an advertisement, so that it does not
        // bring up an app-open ad as well.
        AdController->ResetIngameAdsShowing();
        return;
    }
    if (success) success();
}

void AdManager::ShowRewardEvent(std::function<void()> success, const std::string& place) {
    // On a refusal `success` is dropped without being run, because running it would pay the
    // reward; the player gets a notice instead.
    if (!platform::Network::Reachable()) return onlineui::Notice("notice_canNotConnectToServer");
    if (ShouldShowAds && RewardEnabled && AdController) AdController->ShowRewardEvent(std::move(success), place);
    else onlineui::Notice("notice_adsNotReady");
}

void AdManager::ShowReward(std::function<void(bool)> success, const std::string& place) {
    if (!platform::Network::Reachable()) return onlineui::Notice("notice_canNotConnectToServer");
    if (ShouldShowAds && AdController) {
        AdController->ShowReward(std::move(success));
        return;
    }
    // This callback takes an answer, so here a refusal is reported as false rather than by
    // silence.
    if (success) success(false);
    onlineui::Notice("notice_adsNotReady");
}

void AdManager::ShowAOA() {
    bool on = ShouldShowAds && AOAEnabled && AdController;
    spdlog::info("AdManager: asked for an app-open advertisement ({})", on ? "shown when one is ready" : "switched off");
    if (on) AdController->ShowAoa();
}

bool AdManager::CanShowAOA() const { return ShouldShowAds && AOAEnabled && !GameDatas::removedAds(); }

void AdManager::ShowBanner() {
    if (ShouldShowAds && !GameDatas::removedAds() && AdController) AdController->ShowBanner();
}

void AdManager::HideBanner() {
    if (AdController) AdController->HideBanner();
}

void AdManager::DisableAllAds() {
    // The flag stops new requests of every format, rewarded videos included, until it is set
    // again, for instance by SetConfig. It does not touch a banner already on the screen, which is
    // why that is taken down separately.
    ShouldShowAds = false;
    HideBanner();
}

void AdManager::ResetIntersitialAffterReward() {
    // Leaves 15 seconds of counted time before the next interstitial, whatever had been counted
    // before. An interval of 45 sets the clock to 30; an interval of 10 sets it to -5, which is
    // again 15 seconds short.
    deltaInterstitial = InterstitialInterval - 15;
    if (AdController) AdController->ResetIngameAdsShowing();
}

void AdManager::ResetIntersitialTime() {
    deltaInterstitial = 0;
    if (AdController) AdController->ResetIngameAdsShowing();
}

void AdManager::ResetIngameAdsShowing() {
    if (AdController) AdController->ResetIngameAdsShowing();
}

void AdManager::SetInterstitialPlayByTimer(float duration) {
    // The time already counted is kept, so a shorter interval can make an interstitial due at
    // once.
    InterstitialInterval = duration;
    showIntersitialByTimer = true;
}

void AdManager::CloseAdNotification() {
    if (adNotification.empty()) return;
    if (auto* o = gameObject().Find(adNotification)) o->SetActive(false);
}

bool AdManager::IsRemoveAdd() {
    auto* store = SavePrefs::Store();
    // The stored value is a count that AddRemoveAdd raises by one each time; any value other than
    // 0 means removed. Without a store the answer is false.
    return store && store->GetInt("RemoveAds", 0) != 0;
}

void AdManager::AddRemoveAdd() {
    if (auto* store = SavePrefs::Store()) store->SetInt("RemoveAds", store->GetInt("RemoveAds", 0) + 1);
}

// ---- the adapter ----

void AdNetworkMediation::Awake() {
    // The controllers are plain members, not components, and need this one to load ads and to run
    // delays. Their LoadAd returns at once while the owner is null.
    interAds.owner = rewardedAds.owner = appOpenAds.owner = bannerAds.owner = this;
    bannerAds.Start();
    // The window restored from the task bar is the desktop's return from the background.
    if (auto* e = engine::Engine::Get()) {
        // The handler stays in the engine's list and may be called after this component is gone,
        // so it holds a checked reference instead of `this`.
        engine::Ref<AdNetworkMediation> self(this);
        e->onApplicationPause.push_back([self](bool paused) {
            if (auto* me = self.Get()) me->appOpenAds.OnApplicationPause(paused);
        });
    }
}

void AdNetworkMediation::Initialize() {
    // The house network needs no consent to start; the player is asked before the first advertisement shows.
    InitSdk();
}

void AdNetworkMediation::InitSdk() {
    // Initialize and ManualInitSdk both lead here; the guard keeps a second call from loading
    // everything again.
    if (started_) return;
    started_ = true;
    _isInitialized = true;
    spdlog::info("Adapter house is initialized.");
    // Interstitials and app-open ads are fetched ahead only while advertisements are on. Rewarded
    // videos are fetched regardless, and a banner is not loaded until one is asked for.
    if (Manager() && Manager()->ShouldShowAds) {
        interAds.LoadAd();
        appOpenAds.LoadAd();
    }
    rewardedAds.LoadAd();
    spdlog::info("The house advertising network has started");
}

void AdNetworkMediation::ShowInterstitial(const std::string& place, std::function<void()> success) {
    // Readiness is judged inside the callback, when the consent board lets the request through,
    // and not at the moment of asking.
    AdConsentBoard::ShowIfRequired([this, place, success] { interAds.ShowAd(place, success); });
}

void AdNetworkMediation::ShowReward(std::function<void(bool)> success) {
    rewardSuccess = success;
    AdConsentBoard::ShowIfRequired([this, success] { rewardedAds.ShowAd(success); });
}

void AdNetworkMediation::ShowRewardEvent(std::function<void()> success, const std::string& place) {
    AdConsentBoard::ShowIfRequired([this, success, place] { rewardedAds.ShowRewardEvent(success, place); });
    // Counts the request, whether or not a video was ready to play.
    if (auto* r = Reporter()) r->ShowReward(place);
}

void AdNetworkMediation::After(float seconds, std::function<void()> fn) { StartRoutine(IEAfter(seconds, std::move(fn))); }

// `fn` is taken by value so that the coroutine owns it across the wait; a reference could outlive
// the caller's function.
engine::Routine AdNetworkMediation::IEAfter(float seconds, std::function<void()> fn) {
    co_await engine::RealSeconds(seconds);
    if (fn) fn();
}

// ---- interstitials ----

void InterstitialAdController::LoadAd() {
    if (!owner) return;
    _adUnitId = _adUnitIdAndroid;
    // The old ad is let go before the new one is requested, so Ready answers false until the load
    // succeeds.
    DestroyAd();
    spdlog::info("Loading interstitial ad.");
    HouseAdNetwork::Load(*owner, AdFormat::interstitial, _adUnitId, [this](std::shared_ptr<HouseAd> ad, const std::string& error) {
        if (!ad) {
            // There is no timed retry here: the next ShowAd that finds nothing ready starts
            // another load.
            spdlog::info("Interstitial ad failed to load an ad with error : {}", error);
            return;
        }
        spdlog::info("Interstitial ad loaded with response : {}", ad->promotion.id);
        _interstitialAd = ad;
        ad->onClicked = [this] {
            if (auto* r = Reporter()) r->ShowIntersialAdsClick(_place);
        };
        ad->onOpened = [] { Post("INTER_OPEN"); };
        ad->onClosed = [this](bool) {
            // The continuation is taken out and the member cleared before it runs, because it may
            // itself ask for an interstitial and store a new one. The explicit null is needed
            // since a moved-from std::function has no specified content.
            auto action = std::move(ActionComplete);
            ActionComplete = nullptr;
            LoadAd();
            if (action) action();
            if (auto* r = Reporter()) r->ShowIntersialSucess(_place);
            Post("INTER_CLOSED");
        };
        ad->onFailedToOpen = [this](const std::string& why) {
            // The caller's flow goes on, as it does when nothing is ready.
            auto action = std::move(ActionComplete);
            ActionComplete = nullptr;
            LoadAd();
            if (auto* m = Manager()) m->CloseAdNotification();
            spdlog::info("Interstitial ad failed to open full screen content with error : {}", why);
            if (auto* r = Reporter()) r->ShowIntersialFailded(_place);
            if (action) action();
        };
        Post("INTER_LOADED");
    });
}

void InterstitialAdController::ShowAd(const std::string& place, std::function<void()> action) {
    if (Ready()) {
        ActionComplete = std::move(action);
        _place = place;
        spdlog::info("Showing interstitial ad.");
        _interstitialAd->Show();
        return;
    }
    // With nothing ready the caller goes on immediately, and the load started afterwards serves a
    // later request.
    if (action) action();
    LoadAd();
    spdlog::info("Interstitial ad is not ready yet.");
}

void InterstitialAdController::DestroyAd() {
    if (!_interstitialAd) return;
    spdlog::info("Destroying interstitial ad.");
    // An ad still on the screen is not destroyed; only this controller's hold on it is released.
    if (!_interstitialAd->showing()) _interstitialAd->Destroy();
    _interstitialAd.reset();
}

// ---- rewarded videos ----

void RewardedAdController::LoadAd() {
    if (!owner || _adUnitIdAndroid.empty()) return;
    // The list is known not to be empty here, which the clamp needs: an empty one would give an
    // upper bound of -1, below the lower.
    adUnitId = std::clamp(adUnitId, 0, int(_adUnitIdAndroid.size()) - 1);
    _adUnitId = _adUnitIdAndroid[size_t(adUnitId)];
    DestroyAd();
    spdlog::info("Loading rewarded ad.");
    HouseAdNetwork::Load(*owner, AdFormat::rewarded, _adUnitId, [this](std::shared_ptr<HouseAd> ad, const std::string& error) {
        if (!ad) {
            if (auto* r = Reporter()) r->RewardFaild(_place);
            spdlog::info("Rewarded ad failed to load: {}; trying again in {} s", error, reloadAtemp);
            // Each failure moves on to the next unit id and then stays at the last. Three ids are
            // tried as 0, 1, 2, 2 and so on, with reloadAtemp seconds between attempts.
            adUnitId = std::min(adUnitId + 1, int(_adUnitIdAndroid.size()) - 1);
            owner->After(reloadAtemp, [this] { LoadAd(); });
            return;
        }
        spdlog::info("Rewarded ad loaded with response : {}", ad->promotion.id);
        _rewardedAd = ad;
        ad->onClicked = [this] {
            if (auto* r = Reporter()) r->RewardClicked(_place);
        };
        ad->onOpened = [] { Post("REWARD_OPEN"); };
        ad->onClosed = [this](bool earned) {
            // The reward is paid once, and only for a video watched to its end.
            auto reward = std::move(RewardedComplete);
            RewardedComplete = nullptr;
            // Two kinds of caller are served: RewardedComplete runs only for an earned reward,
            // while this one is told the outcome either way. Both are taken out before anything
            // else runs, so a new request made from inside them is not overwritten.
            auto answer = std::move(earnedAnswer_);
            earnedAnswer_ = nullptr;
            // Copied because a callback below may start another request, which would change _place
            // before the success is reported.
            std::string place = _place;
            LoadAd();
            Post("REWARD_CLOSED");
            if (earned && reward) reward();
            if (answer) answer(earned);
            if (auto* m = Manager()) m->ResetIntersitialAffterReward();
            if (earned)
                if (auto* r = Reporter()) r->RewardSuccess(place);
        };
        ad->onFailedToOpen = [this](const std::string& why) {
            // A video that never opened earns nothing, so the reward is discarded unrun.
            RewardedComplete = nullptr;
            auto answer = std::move(earnedAnswer_);
            earnedAnswer_ = nullptr;
            std::string place = _place;
            LoadAd();
            Post("REWARD_CLOSED");
            spdlog::info("Rewarded ad failed to open full screen content with error : {}", why);
            if (auto* r = Reporter()) r->RewardFaild(place);
            if (answer) answer(false);
        };
        Post("REWARD_LOADED");
    });
}

void RewardedAdController::ShowRewardEvent(std::function<void()> success, const std::string& place) {
    _place = place;
    // No load is started here, because closing, failing to open and failing to load each lead to a
    // new one already.
    if (!Ready()) return onlineui::Notice("notice_adsNotReady");
    RewardedComplete = std::move(success);
    _rewardedAd->Show();
}

void RewardedAdController::ShowAd(std::function<void(bool)> success) {
    if (!Ready()) {
        if (success) success(false);
        return;
    }
    earnedAnswer_ = std::move(success);
    _rewardedAd->Show();
}

void RewardedAdController::DestroyAd() {
    if (!_rewardedAd) return;
    spdlog::info("Destroying rewarded ad.");
    if (!_rewardedAd->showing()) _rewardedAd->Destroy();
    _rewardedAd.reset();
}

void RewardedAdController::LogResponseInfo() const {
    if (_rewardedAd) spdlog::info("Rewarded ad response: {} on {}", _rewardedAd->promotion.id, _rewardedAd->unitId);
}

// ---- app-open ----

void AppOpenAdController::LoadAd() {
    if (!owner) return;
    _adUnitId = _adUnitIdAndroid;
    if (_appOpenAd && !_appOpenAd->showing()) _appOpenAd->Destroy();
    _appOpenAd.reset();
    spdlog::info("Loading app open ad.");
    HouseAdNetwork::Load(*owner, AdFormat::appOpen, _adUnitId, [this](std::shared_ptr<HouseAd> ad, const std::string& error) {
        if (!ad) {
            spdlog::info("App open ad failed to load an ad with error : {}", error);
            return;
        }
        Post("AOA_LOADED");
        _appOpenAd = ad;
        _expireTime = engine::Time::unscaledTime + TIMEOUT;
        ad->onClosed = [this](bool) {
            spdlog::info("App open ad full screen content closed.");
            LoadAd();
        };
        ad->onFailedToOpen = [](const std::string& why) {
            spdlog::info("App open ad failed to open full screen content with error : {}", why);
        };
    });
}

void AppOpenAdController::ShowAd() {
    auto* m = Manager();
    // Asked again here because a return from the background reaches this method without passing
    // through the manager's ShowAOA.
    if (!m || !m->CanShowAOA()) return;
    if (Ready()) {
        // The copy keeps this ad alive while the player answers the consent board. CanShow is
        // repeated afterwards since its state may have changed in the meantime.
        auto ad = _appOpenAd;
        AdConsentBoard::ShowIfRequired([ad] {
            if (ad->CanShow()) ad->Show();
        });
        return;
    }
    LoadAd();
    spdlog::info("App open ad is not ready yet.");
}

void AppOpenAdController::OnApplicationPause(bool pause) {
    if (pause) return;
    // The flag works once. After an interstitial it is true, so the next return only clears it and
    // shows nothing; the return after that asks for an app-open ad.
    if (ingameAdsShowing) {
        ingameAdsShowing = false;
        return;
    }
    ShowAd();
}

void AppOpenAdController::OnAppStateChanged(bool foreground) {
    spdlog::info("App State changed to : {}", foreground ? "Foreground" : "Background");
    if (foreground && Ready()) ShowAd();
}

// ---- banners ----

void BannerViewController::ShowAd() {
    // Remembers the wish across a load: when no banner is held, LoadAd's callback sees it and
    // calls back here with the banner in place.
    wanted_ = true;
    if (!_bannerView) return LoadAd();
    if (_bannerView->CanShow()) {
        spdlog::info("Showing banner view.");
        auto ad = _bannerView;
        AdConsentBoard::ShowIfRequired([ad] {
            if (ad->CanShow()) ad->Show();
        });
    }
}

void BannerViewController::LoadAd() {
    if (!owner) return;
    _adUnitId = _adUnitIdAndroid;
    HouseAdNetwork::Load(*owner, AdFormat::banner, _adUnitId, [this](std::shared_ptr<HouseAd> ad, const std::string& error) {
        if (!ad) {
            spdlog::info("Banner view failed to load an ad with error : {}", error);
            return;
        }
        spdlog::info("Banner view loaded an ad with response : {}", ad->promotion.id);
        if (_bannerView && !_bannerView->showing()) _bannerView->Destroy();
        _bannerView = ad;
        ad->onClicked = [] { spdlog::info("Banner view was clicked."); };
        ad->onImpression = [] { spdlog::info("Banner view recorded an impression."); };
        // Its own close button takes it down until the game asks for a banner again.
        ad->onClosed = [this](bool) {
            spdlog::info("Banner view full screen content closed.");
            // Dropping the banner makes the next ShowAd load a new one, and clearing the wish
            // keeps a load still under way from bringing one up unasked.
            _bannerView.reset();
            wanted_ = false;
        };
        // HideAd may have been called during the load; the banner is then kept, unshown, for the
        // next ShowAd.
        if (wanted_) ShowAd();
    });
}

void BannerViewController::HideAd() {
    // Cleared even when no banner is held, so that one still loading does not appear after it was
    // hidden.
    wanted_ = false;
    if (!_bannerView) return;
    spdlog::info("Hiding banner view.");
    _bannerView->Destroy();
    _bannerView.reset();
}

void BannerViewController::DestroyAd() {
    if (!_bannerView) return;
    spdlog::info("Destroying banner view.");
    // Destroyed even while showing, unlike the full-screen formats. The wish is left as it was, so
    // a load under way may still show its banner.
    _bannerView->Destroy();
    _bannerView.reset();
}

// ---- the second network ----

void MaxMediation::ShowRewardEvent(std::function<void()>, const std::string& place) {
    // The request is only counted; the callback is left unnamed and never run, so no reward is
    // paid.
    if (auto* r = Reporter()) r->ShowReward(place);
}

void MaxMediation::MaxReward::RestoreBanner() {
    // Goes through the manager, so its switches and the removed-ads state apply, and the banner
    // comes from the active adapter.
    if (auto* m = Manager()) m->ShowBanner();
}

}  // namespace redoubt
