#pragma once
// What the game reports to analytics: battles, waves, guns, videos, buttons, ratings and the results of
// every advertisement. Names and parameters are sent exactly as the analytics service knows them, spelling
// included. Events go to platform::Analytics (the player's analytics.jsonl, and the server in batches).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Registry.h"
#include "foundation/Ids.h"
#include "platform/Analytics.h"

namespace redoubt {

class GameAnalytics {
public:
    /// The battle being set up or played, as the battle's setup tells it (until then a normal battle).
    struct Battle {
        std::function<GameMode()> gameMode;
        std::function<GameLevel()> gameLevel;
        std::function<int()> stageSelect;
    };
    static Battle& battle();
    static GameMode Mode();

    static void LogEventClickOnButton(const std::string& buttonName);
    static void LogEventPlayStage(int stage, GameLevel level);
    static void LogEventPlayStage(int stage, int wave);
    static void LogEventPlayStage(int stage);
    static void LogEventUseGun(GunID gun);
    static void LogEventWinStage(int stage);
    static void LogEventWinStage(int stage, GameLevel level);
    static void LogEventLoseStage(int stage, GameLevel level);
    static void LogEventLoseStage(int stage);
    static void LogEventForcusGame(int stage, int wave);
    static void LogEventWatchVideo(const std::string& videoID);
    static void LogEventWatchInterstitial();
    static void LogEventUnlockGun(GunID gun);
    static void LogEventClickMoreGame(const std::string& gameName);
    static void LogEventRate(int star);
    static void LogEventRateOnStore();
    static void LogEventTutorialStage1(const std::string&) {}

    /// One event, as sent.
    static void Log(const std::string& name, const std::vector<platform::Analytics::Param>& params = {});
};

/// The advertisement side of analytics; the advertisement adapter reports through its instance.
class AnalyticsReporter final : public engine::Component {
public:
    static AnalyticsReporter* instance();
    void Awake() override;
    void OnDestroy() override;

    void ShowReward(const std::string& place);
    void RewardClicked(const std::string& place);
    void RewardSuccess(const std::string& place);
    void RewardFaild(const std::string& place);
    void ShowIntersialAdsClick(const std::string& place);
    void ShowIntersialSucess(const std::string& place);
    void ShowIntersialFailded(const std::string& place);
    void ShowIntersial(const std::string& place);
    void ShowAoa(const std::string& place);
    void ShowAoaSucess(const std::string& place);
    void ShowAoaClick(const std::string& place);

    void DropItemTrack(const std::string& itemName);
    void PickupItem(const std::string& itemName);
    void UsedByUser(const std::string& itemName);
    void StartMode(int mode);
    void ClickButton(const std::string& name);
    void ButtonClicked(const std::string& buttonName);
    void ClickTabMenu(const std::string& name);
    void NativeApiCall();
    void NativeFailed(const std::string& id);
    void NativeClicked(const std::string& id);
    void NativeApiSuccess(const std::string& id);
    void LevelPassed(int level);
    void LevelFailed(int level, int minute);
    void LevelRestart(int level, int timeSpent, int star);
    void LevelPlayChoose(int level);
    void LevelPlayGame(int level, int minute);
    void LevelQuit(int level, int phase);
    void UIAppear(const std::string& screenName, const std::string& popupName);
    void UnlockDoor(const std::string& doorID, int level, int star);
    void ItemUnlocked(const std::string& itemName, const std::string& itemLevel, const std::string& itemLevelName);
    void UesBoosterType(const std::string& name, int level);
    void TrackingNormal(const std::string& name);

    void SetUserProperty(const std::string& propertyName, const std::string& propertyValue);
    void setMaxLevel(int level);
    void setLastLevel(int level);
    void lastPlacement(const std::string& place);
    void totalIntertisal(int count);
    void total_rewarded_ads(int count);
    void LogAdjustRevenueEvent(double, const std::string&, const std::string&) {}
    void Tracking5Min() {}
    void Tracking10Min() {}
    void Tracking15Min() {}

    /// Makes one when the scene has none (the advertisement adapter needs it).
    static AnalyticsReporter* Create();

private:
    void Ad(const std::string& event, const std::string& param, const std::string& place);
    static inline engine::Ref<AnalyticsReporter> instance_;
};

/// Reports its button's presses: its eventName, or its object's name when that is empty.
class ButtonClickEventTracker : public engine::Component {
public:
    std::string eventName;
    FIELDS(eventName)
    void Start() override;
    virtual std::string Name() const;
};

/// The same, with "_stage_" and the battle's stage after the name.
class ButtonClickEventTrackerWithStage final : public ButtonClickEventTracker {
public:
    std::string Name() const override;
};

}  // namespace redoubt
