/*
 * Turns happenings in the game into named events with parameters and hands them to the platform's
 * analytics through one function, Log. The play, win and lose events of GameAnalytics first ask
 * the battle hooks for the mode and send nothing outside a normal battle. AnalyticsReporter, a
 * component with one registered instance, sends its events through the same Log and reaches the
 * platform directly just for user properties. The button trackers attach to a button in Start and
 * work out their name at each press. The hooks in battle() are shared state; where one is unset,
 * normal mode, normal level or stage 1 stands in.
 */
#include "online/GameAnalytics.h"

#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "engine/ui/Controls.h"
#include "foundation/GameDatas.h"
#include "online/OnlinePlatform.h"

namespace redoubt {

REGISTER_COMPONENT(AnalyticsReporter)
REGISTER_COMPONENT(ButtonClickEventTracker)
REGISTER_COMPONENT(ButtonClickEventTrackerWithStage)

using P = platform::Analytics::Param;

// The static sits inside the function, so it is built on the first call, whichever code asks
// first. Callers get a reference and install their hooks through it.
GameAnalytics::Battle& GameAnalytics::battle() {
    static Battle b;
    return b;
}

// The hook is asked on every call, so the answer follows the battle as it changes. The test comes
// first because calling an empty std::function throws.
GameMode GameAnalytics::Mode() { return battle().gameMode ? battle().gameMode() : GameMode::normal; }

namespace {
bool NormalBattle() { return GameAnalytics::Mode() == GameMode::normal; }
GameLevel Level() { return GameAnalytics::battle().gameLevel ? GameAnalytics::battle().gameLevel() : GameLevel::normal; }
}  // namespace

// Events from both classes and from the trackers pass through here. A parameter's type is part of
// what is sent: play_stage carries its stage as a 64-bit integer, win_stage carries it as text, so
// a change of type at a call site changes the reported data.
void GameAnalytics::Log(const std::string& name, const std::vector<P>& params) {
    OnlinePlatform::Get().analytics().LogEvent(name, params);
}

void GameAnalytics::LogEventClickOnButton(const std::string& buttonName) { Log("click_on_button", {{"buttonName", buttonName}}); }

// The level's name becomes part of both the event name and the parameter name. If NameOf gives
// "normal", stage 12 is sent as play_stage_level_normal with stage_play_with_level_normal_param =
// "12".
void GameAnalytics::LogEventPlayStage(int stage, GameLevel level) {
    if (!NormalBattle()) return;
    std::string l = NameOf(level);
    Log("play_stage_level_" + l, {{"stage_play_with_level_" + l + "_param", std::to_string(stage)}});
}

// The type of the second argument alone chooses between this overload and the one above: an int is
// a wave, a GameLevel is a level. Here the level comes from the battle hook instead, and anything
// but normal sends nothing. Stage 3, wave 2 gives play_stage_3 with wave = "2".
void GameAnalytics::LogEventPlayStage(int stage, int wave) {
    if (!NormalBattle() || Level() != GameLevel::normal) return;
    Log("play_stage_" + std::to_string(stage), {{"wave", std::to_string(wave)}});
}

// The event name stays the same for every stage; the stage is found in the parameter alone, as a
// number.
void GameAnalytics::LogEventPlayStage(int stage) {
    if (!NormalBattle()) return;
    Log("play_stage", {{"stage_play_param", std::int64_t(stage)}});
}

void GameAnalytics::LogEventUseGun(GunID gun) { Log("use_gun", {{"gunID_Used", NameOf(gun)}}); }

void GameAnalytics::LogEventWinStage(int stage) {
    if (NormalBattle()) Log("win_stage", {{"stage_win_param", std::to_string(stage)}});
}

// This is a separate event from the win_stage of the overload above, and neither calls the other.
// A caller that wants both the total and the count per level has to call both.
void GameAnalytics::LogEventWinStage(int stage, GameLevel level) {
    if (!NormalBattle()) return;
    std::string l = NameOf(level);
    Log("win_stage_level_" + l, {{"stage_win_with_level_" + l + "_param", std::to_string(stage)}});
}

void GameAnalytics::LogEventLoseStage(int stage, GameLevel level) {
    if (!NormalBattle()) return;
    std::string l = NameOf(level);
    Log("lose_stage_level_" + l, {{"stage_lose_with_level_" + l + "_param", std::to_string(stage)}});
}

void GameAnalytics::LogEventLoseStage(int stage) {
    if (NormalBattle()) Log("lose_stage", {{"stage_lose_param", std::to_string(stage)}});
}

// Reports stages up to 5 only, and does so in any mode, as there is no battle check here. Stage 5,
// wave 3 sends forcus_game_stage_5 with wave_stage_5 = 3; stage 6 sends nothing.
void GameAnalytics::LogEventForcusGame(int stage, int wave) {
    if (stage > 5) return;
    std::string s = std::to_string(stage);
    Log("forcus_game_stage_" + s, {{"wave_stage_" + s, std::int64_t(wave)}});
}

// Players with ads removed are reported under their own event name, so the two groups have to be
// added up to get all rewarded videos.
void GameAnalytics::LogEventWatchVideo(const std::string& videoID) {
    Log(GameDatas::removedAds() ? "watch_video_reward_removedAds" : "watch_video_reward", {{"videoID", videoID}});
}

void GameAnalytics::LogEventWatchInterstitial() { Log("watch_video_interstitial"); }
void GameAnalytics::LogEventUnlockGun(GunID gun) { Log("unlock_gun", {{"gunID", NameOf(gun)}}); }
void GameAnalytics::LogEventClickMoreGame(const std::string& gameName) { Log("click_more_game", {{"gameName", gameName}}); }
void GameAnalytics::LogEventRate(int star) { Log("rate_game", {{"rate_game_star", std::to_string(star)}}); }
void GameAnalytics::LogEventRateOnStore() { Log("rate_on_store"); }

// ---- AnalyticsReporter ----

AnalyticsReporter* AnalyticsReporter::instance() { return instance_.Get(); }

// An existing reporter is returned first, so repeated calls do not pile up objects. The result is
// null when no engine is running, so callers must check it. Registration is left to Awake.
AnalyticsReporter* AnalyticsReporter::Create() {
    if (instance()) return instance();
    auto* e = engine::Engine::Get();
    if (!e) return nullptr;
    return e->scene().CreateObject("AnalyticsReporter")->Add<AnalyticsReporter>();
}

// The first reporter to wake keeps the place. A later one destroys its whole object, along with
// whatever else sits on it, and returns before it can overwrite the registration.
void AnalyticsReporter::Awake() {
    if (instance_.Get() && instance_.Get() != this) {
        gameObject().Destroy();
        return;
    }
    instance_ = this;
}

// Only the registered reporter clears the reference; without this test, a duplicate destroyed by
// Awake would unregister the one still in use.
void AnalyticsReporter::OnDestroy() {
    if (instance_.Get() == this) instance_ = {};
}

// The place and the current stage are joined into one value, with the stage read at the moment of
// the call: place "shop" at stage 7 is sent as "shop_7".
void AnalyticsReporter::Ad(const std::string& event, const std::string& param, const std::string& place) {
    GameAnalytics::Log(event, {{param, place + "_" + std::to_string(GameDatas::StageCurrent())}});
}

void AnalyticsReporter::ShowReward(const std::string& p) { Ad("show_rewarded_ads", "show_rewarded_ads", p); }
void AnalyticsReporter::RewardClicked(const std::string& p) { Ad("show_rewarded_ads_click", "show_rewarded_ads_click", p); }
void AnalyticsReporter::RewardSuccess(const std::string& p) { Ad("show_rewarded_ads_sucess", "show_rewarded_ads_sucess", p); }
void AnalyticsReporter::RewardFaild(const std::string& p) { Ad("show_rewarded_ads_Faild", "show_rewarded_ads_Faild", p); }
void AnalyticsReporter::ShowIntersialAdsClick(const std::string& p) { Ad("show_rewarded_ads_click", "show_rewarded_ads_click", p); }
void AnalyticsReporter::ShowIntersialSucess(const std::string& p) { Ad("interstitial_ads_success", "interstitial_ads_success", p); }
void AnalyticsReporter::ShowIntersialFailded(const std::string& p) { Ad("interstitial_ads_failded", "placement", p); }
void AnalyticsReporter::ShowIntersial(const std::string& p) { Ad("show_interstitial_ads", "show_interstitial_ads", p); }
void AnalyticsReporter::ShowAoa(const std::string& p) { Ad("show_aoa_ads", "show_aoa_ads", p); }
void AnalyticsReporter::ShowAoaSucess(const std::string& p) { Ad("show_aoa_ads_sucess", "show_aoa_ads_sucess", p); }
void AnalyticsReporter::ShowAoaClick(const std::string& p) { Ad("show_aoa_ads_click", "show_aoa_ads_click", p); }

void AnalyticsReporter::DropItemTrack(const std::string& n) { GameAnalytics::Log("drop_item", {{"item_name", n}}); }
void AnalyticsReporter::PickupItem(const std::string& n) { GameAnalytics::Log("pickup_item", {{"item_name", n}}); }
void AnalyticsReporter::UsedByUser(const std::string& n) { GameAnalytics::Log("usedByUser", {{"item_name", n}}); }
void AnalyticsReporter::StartMode(int mode) { GameAnalytics::Log("start_mode", {{"mapId", std::int64_t(mode)}}); }
// Presses can arrive under three event names: button_click here, buttonClicked below, and
// click_on_button from the trackers. They are not merged, so the method a caller picks decides
// where its press is counted.
void AnalyticsReporter::ClickButton(const std::string& n) { GameAnalytics::Log("button_click", {{"buttonName", n}}); }
void AnalyticsReporter::ButtonClicked(const std::string& n) { GameAnalytics::Log("buttonClicked", {{"buttonName", n}}); }
void AnalyticsReporter::ClickTabMenu(const std::string& n) { GameAnalytics::Log("Tab_Click", {{"TabClick", n}}); }
void AnalyticsReporter::NativeApiCall() { GameAnalytics::Log("NativeApiCall"); }
void AnalyticsReporter::NativeFailed(const std::string& id) { GameAnalytics::Log("NativeFailed", {{"loadFaile", id}}); }
void AnalyticsReporter::NativeClicked(const std::string& id) { GameAnalytics::Log("NativeClicked", {{"Click", id}}); }
void AnalyticsReporter::NativeApiSuccess(const std::string& id) { GameAnalytics::Log("NativeApiSuccess", {{"Success", id}}); }
void AnalyticsReporter::LevelPassed(int level) { GameAnalytics::Log("level_passed", {{"win_game", std::to_string(level)}}); }
void AnalyticsReporter::LevelFailed(int level, int minute) {
    GameAnalytics::Log("level_failed", {{"lose_game_stage_", std::to_string(level)}, {"minute", std::to_string(minute)}});
}
void AnalyticsReporter::LevelRestart(int level, int timeSpent, int star) {
    GameAnalytics::Log("level_restart", {{"level_restart", std::to_string(level)},
                                         {"time_spent_restart", std::to_string(timeSpent)},
                                         {"star_restart", std::to_string(star)}});
}
void AnalyticsReporter::LevelPlayChoose(int level) { GameAnalytics::Log("level_Play_Choose", {{"level_Choose", std::to_string(level)}}); }
// The level stands in the event name and again as a parameter: level 4 at minute 2 sends
// play_game_stage_4 with stage = "4" and minute = "2".
void AnalyticsReporter::LevelPlayGame(int level, int minute) {
    GameAnalytics::Log("play_game_stage_" + std::to_string(level),
                       {{"stage", std::to_string(level)}, {"minute", std::to_string(minute)}});
}
void AnalyticsReporter::LevelQuit(int level, int phase) {
    GameAnalytics::Log("level_quit", {{"level_quit", std::to_string(level)}, {"Phase_quit", std::to_string(phase)}});
}
void AnalyticsReporter::UIAppear(const std::string& screen, const std::string& popup) {
    GameAnalytics::Log("ui_appear", {{"screen_name", screen}, {"name", popup}});
}
void AnalyticsReporter::UnlockDoor(const std::string& doorID, int level, int star) {
    GameAnalytics::Log("UnlockDoor", {{"level_Unlock", std::to_string(level)}, {"doorID", doorID}, {"star_Unlock", std::to_string(star)}});
}
void AnalyticsReporter::ItemUnlocked(const std::string& name, const std::string& level, const std::string& levelName) {
    GameAnalytics::Log("ItemUnlocked", {{"itemName", name}, {"itemlevel", level}, {"itemLevelName", levelName}});
}
void AnalyticsReporter::UesBoosterType(const std::string& name, int level) {
    GameAnalytics::Log("UesBooster", {{"BoosterName", name}, {"level_use", std::to_string(level)}});
}
// The caller's text becomes the event name unchanged, with no parameters.
void AnalyticsReporter::TrackingNormal(const std::string& name) { GameAnalytics::Log(name); }

// User properties are not events, so this goes round Log. The setters below turn their numbers
// into text and end here, which means each value is also written to the info log.
void AnalyticsReporter::SetUserProperty(const std::string& name, const std::string& value) {
    OnlinePlatform::Get().analytics().SetUserProperty(name, value);
    spdlog::info("User property '{}' set to '{}'.", name, value);
}
void AnalyticsReporter::setMaxLevel(int level) { SetUserProperty("level_max", std::to_string(level)); }
void AnalyticsReporter::setLastLevel(int level) { SetUserProperty("level_max", std::to_string(level)); }
void AnalyticsReporter::lastPlacement(const std::string& p) { SetUserProperty("last_placement", p); }
void AnalyticsReporter::totalIntertisal(int n) { SetUserProperty("total_interstitial_ads", std::to_string(n)); }
void AnalyticsReporter::total_rewarded_ads(int n) { SetUserProperty("total_rewarded_ads", std::to_string(n)); }

// ---- button trackers ----

void ButtonClickEventTracker::Start() {
    // The button must sit on the tracker's own object. Without one the tracker warns once and
    // stays idle, as the lookup is not repeated.
    auto* b = Get<engine::Button>();
    if (!b) {
        spdlog::warn("{} on {} has no button to track", TypeName(), gameObject().Path());
        return;
    }
    // The handler stays in the button's list and may outlast the tracker, so it holds a Ref and
    // checks it at each press instead of capturing this. Asking for Name() inside the handler also
    // lets the derived class add the stage of that moment.
    engine::Ref<ButtonClickEventTracker> self(this);
    b->onClick.push_back([self] {
        if (auto* me = self.Get()) GameAnalytics::LogEventClickOnButton(me->Name());
    });
}

std::string ButtonClickEventTracker::Name() const { return eventName.empty() ? gameObject().name : eventName; }

// Extends the base name, so eventName still takes precedence over the object's name. "Play" with a
// hook giving 4 becomes "Play_stage_4"; with no hook it becomes "Play_stage_1".
std::string ButtonClickEventTrackerWithStage::Name() const {
    int stage = GameAnalytics::battle().stageSelect ? GameAnalytics::battle().stageSelect() : 1;
    return ButtonClickEventTracker::Name() + "_stage_" + std::to_string(stage);
}

}  // namespace redoubt
