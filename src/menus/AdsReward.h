#pragma once
// The watch-ads reward ladder: three steps, each paying its own gifts for a video watched through; after
// the last the ladder locks for five hours and starts again at the first step. Every video of the ladder
// also drops 100 gold and 2000 energy into the reserve box beside it, which fills up to its limits, can be
// emptied into the player's purse at any time, and empties itself two days after it first became full.
// Everything runs on the device clock and is saved.
#include <any>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/DateTime.h"
#include "foundation/Gifts.h"

namespace redoubt {

class AdsRewardItem;
class AdsRewardNode;

class BoardAdsReward : public BasicBoard {
public:
    std::string timeResetText = "Frame/Body/Reset";
    std::string posHint;
    FIELDS_EXTEND(BasicBoard, timeResetText, posHint)

    static constexpr int kSteps = 3;
    static constexpr double kLockHours = 5;

    std::vector<AdsRewardItem*> adsRewardItems;
    std::vector<AdsRewardNode*> adsRewardNodes;

    /// The saved step, 1 to 3; a value outside the ladder reads as the first step.
    static int index();
    static DateTime timeTarget();
    /// Open when the lock time has passed; a lock further ahead than five hours (a clock set back) is
    /// brought back to five hours from now.
    static bool open();

    void Awake() override;
    void Start() override;
    void OnBegin() override;
    void OnClose() override;
    void Setup();
    void OnIndexChanged(const std::any&) { Setup(); }

private:
    engine::Routine IECountTime();
};

/// One step: its gifts, the watch button while it is the current step, the done mark once watched.
class AdsRewardItem : public engine::Component {
public:
    std::string buttonWatch = "Watch", watchedObj = "Done";
    std::vector<GiftPack> giftPacks;
    engine::TemplateRef giftItemSource;
    std::string giftItemParent = "Gifts";
    std::string goldStore, energyStore;  ///< Scene paths: where the box's share flies.
    std::string boxReserve;              ///< Scene path of the reserve box.
    FIELDS(buttonWatch, watchedObj, giftPacks, giftItemSource, giftItemParent, goldStore, energyStore, boxReserve)

    int state = 1;  ///< -1 watched, 0 current, 1 not open

    /// Its step, 1-based: its place among the board's steps.
    int step() const;
    void Awake() override;
    void Start() override;
    void Setup(int state);
    void WatchVideo() { OnWatchVideo(); }
    void OnWatchVideo();
    /// Pays the step once: only while this step is still the current one and the ladder is open.
    void OnVideoWatched();
};

/// The ladder node of a step: locked or lit, and joined to the next node once its step is watched.
class AdsRewardNode : public engine::Component {
public:
    std::string lockObj = "Lock", normalObj = "Normal", line = "Line";
    FIELDS(lockObj, normalObj, line)
    void Setup(int state, bool hasNext);
};

class AdsRewardReserveProcess;

class AdsRewardBoxReserve : public engine::Component {
public:
    std::string buttonBuy = "Claim", resetObj = "Full", gold = "GoldBar", energy = "EnergyBar", timeResetText = "Full/Time";
    int maxGold = 300, maxEnergy = 6000;
    FIELDS(buttonBuy, resetObj, gold, energy, timeResetText, maxGold, maxEnergy)

    static constexpr double kLifeDays = 2;

    int goldBonus = 0, energyBonus = 0;

    static int goldStore();
    static void SetGoldStore(int v);
    static int energyStore();
    static void SetEnergyStore(int v);

    bool full() const;
    void Awake() override;
    void OnEnable() override { Setup(); }
    void AddGold(int value);
    void AddEnergy(int value);
    void UpdateTimeTarget();
    void Setup();
    void Claim();
    void GetReward();

private:
    AdsRewardReserveProcess* Bar(const std::string& path) const;
    engine::Routine IECountTime();
};

/// A fill bar with its "current/max" count; it climbs to a new value after a second's pause.
class AdsRewardReserveProcess : public engine::Component {
public:
    std::string countText = "Count", bar = "Fill";
    FIELDS(countText, bar)

    int oldValue = 0;
    void SetValue(int current, int max);
    void DisplayValue(int current, int max);

private:
    engine::Routine IESetValue(int current, int max);
};

}  // namespace redoubt
