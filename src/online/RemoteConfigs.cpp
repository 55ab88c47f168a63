/*
 * Fetches the remote configuration and passes its values on. RemoteConfigs starts a fetch during
 * its own initialisation, activates the result and copies it into its fields, the AdManager and an
 * event. ConfigLoader separately sets defaults, then fetches, activates and reports to its
 * listeners. Both act on the one shared platform::RemoteConfig, and neither waits for the other.
 */
#include "online/RemoteConfigs.h"

#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "foundation/Events.h"
#include "foundation/Game.h"
#include "foundation/SavePrefs.h"
#include "online/Ads.h"
#include "online/OnlinePlatform.h"
#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"

namespace redoubt {

REGISTER_COMPONENT(RemoteConfigs)
REGISTER_COMPONENT(ConfigLoader)

platform::RemoteConfig& RemoteConfigs::Config() { return OnlinePlatform::Get().remoteConfig(); }

RemoteConfigs* RemoteConfigs::Create() {
    if (Exists()) return Instance();
    auto* e = engine::Engine::Get();
    if (!e) return nullptr;
    return e->scene().CreateObject("RemoteConfigs")->Add<RemoteConfigs>();
}

void RemoteConfigs::OnInitialize() {
    Singleton::OnInitialize();
    InitBackend();
}

void RemoteConfigs::InitBackend() {
    // The configuration is a node of the online database: its client is the only dependency, always there.
    backendReady = true;
    SetupBackend();
}

void RemoteConfigs::SetupBackend() {
    OnlinePlatform::Get().analytics().SetSessionTimeout(std::chrono::minutes(30));
    FetchDataAsync();
}

void RemoteConfigs::FetchDataAsync() { StartRoutine(IEFetch()); }

engine::Routine RemoteConfigs::IEFetch() {
    platform::Task<bool> task = Config().Fetch();
    co_await WaitTask(task);
    if (!task.IsDone()) {
        spdlog::info("RemoteConfigs Retrieval hasn't finished.");
        co_return;
    }
    // On failure nothing is activated or applied: the fields keep their values and the event is
    // not sent.
    if (!task.IsCompleted()) {
        spdlog::info("FetchComplete was unsuccessful\nLastFetchStatus: {}", task.Error());
        co_return;
    }
    // Activation has to come before Apply, which reads its values back through the same
    // configuration object.
    Config().Activate();
    Apply();
}

void RemoteConfigs::Apply() {
    auto& c = Config();
    ingame_ads_enable = c.GetBool("in_game_ads_enabled");
    latest_version = c.GetString("latest_version");
    bool inter = c.GetBool("in_game_interstitia_enabled");
    bool aoa = c.GetBool("in_game_aoa_enabled");
    bool reward = c.GetBool("in_game_reward_enabled");
    bool banner = c.GetBool("in_game_banner_enabled");
    std::string level = c.GetString("in_game_level_show_ads");
    // The level is checked as text before it is converted. With a value such as "abc" the
    // AdManager is not called and the event is not sent.
    if (!platform::RemoteConfig::IsWholeNumber(level)) {
        spdlog::warn("Remote configuration: in_game_level_show_ads is not a whole number ({:?}); nothing applied", level);
        return;
    }
    // The two durations come from this component's own fields, not from the fetched configuration.
    // Without an AdManager the event below still goes out.
    if (auto* ads = AdManager::Instance())
        ads->SetConfig(ingame_ads_enable, first_interstitial_duration, m_firstInterstitialOffset, inter, aoa, reward, banner,
                       int(c.GetLong("in_game_level_show_ads")));
    EventDispatcher<EventData>::DispatchEvent("REMOTE_FEATCHED", EventData{});
}

// Stores the date of the first launch once, with a day count of 1; a date already stored ends the
// call. The day is that of the local time zone, taken from the game's clock when a Game exists and
// from the system clock otherwise.
void RemoteConfigs::SetupDay() {
    std::string first = SavePrefs::GetString(FirstLaunchKey, "");
    if (!first.empty()) return;  // the day count since then is not used
    auto now = Game::Get() ? Game::Get()->clock().Now() : std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    SavePrefs::SetString(FirstLaunchKey, buf);
    SavePrefs::SetInt(DayCountKey, 1);
}

// ---- ConfigLoader ----

void ConfigLoader::Start() { StartRoutine(IEStart()); }

// Each step is awaited, so the defaults are in place before the fetch begins. Listeners added
// during the rest of this frame are still in time for the report.
engine::Routine ConfigLoader::IEStart() {
    co_await engine::EndOfFrame();
    co_await IESetDefault();
    co_await IEFetchConfig();
}

engine::Routine ConfigLoader::IESetDefault() {
    platform::Task<bool> task = RemoteConfigs::Config().SetDefaults({
        {"config_forceUpdate", false},
        {"config_xdamage_attack_enemy", 1},
        {"config_removed_boss_spaceshooter", true},
    });
    co_await WaitTask(task);
}

engine::Routine ConfigLoader::IEFetchConfig() {
    onlineui::Busy(true);
    platform::Task<bool> task = RemoteConfigs::Config().FetchAndActivate();
    co_await WaitTask(task);
    // The overlay is taken down after success and failure alike, and before the listeners run.
    onlineui::Busy(false);
    bool ok = task.IsCompleted() && task.Result();
    // The loop runs over a copy, so a handler may change onConfigLoaded without invalidating the
    // iteration; one added meanwhile is not called for this fetch.
    auto handlers = onConfigLoaded;
    for (auto& h : handlers)
        if (h) h(ok);
}

}  // namespace redoubt
