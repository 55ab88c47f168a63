#pragma once
// The player's saved progress. Every member reads or writes one key of the saved values through SavePrefs
// at the moment it is used; nothing is cached. The setters of values that the menus show post their event
// on the bus (EventDispatcher<>), some of them before they store (then a listener still reads the old value).
//
// Storage forms: numbers and flags are scrambled numbers (a flag is true exactly when it reads 1); names,
// lists and dates are plain texts (a list is a JSON array of enumeration numbers; a date is its JSON text,
// the zero date an empty text). Keys formed with an enumeration carry the member's name: "RankGunminiGun".
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Ids.h"

namespace redoubt {

/// The platform's local player, as the game services know them.
struct PlatformUser {
    bool signedIn = false;
    std::string id;
    std::string name;
};

/// What the saved progress takes from other parts of the game; each part sets its link when it starts.
struct GameDataLinks {
    std::function<int()> stageCount;         ///< stages of the world map; until set, 0 and nothing caps
    std::function<bool()> openMap;           ///< the test switch that opens every stage with 3 stars
    std::function<int()> raptorLevel;        ///< the hero raptor's level; until set, its saved level
    std::function<PlatformUser()> localUser; ///< until set, nobody is signed in
    std::function<DateTime()> networkTime;   ///< until set, the game's wall clock in universal time
};

/// A build-time default of the saved progress.
struct ProjectDefaultValue {
    static constexpr bool removeAdsDefault = false;
};

class GameDatas {
public:
    static GameDataLinks& links();

    // ---- stages: fixed thresholds of StageCurrent that the menus read
    static constexpr int StageUnlockTournament = 4;
    static constexpr int StagePopQuest = 7;
    static constexpr int StagePopRate = 4;
    static constexpr int StageUnlockArena = 4;
    static constexpr std::pair<int, int> StagePopBeginerPack{5, 15};  ///< inclusive
    /// The number of stages of the world map.
    static int stageMax();

    // ---- currencies, stages and counts
    /// A rise counts toward the gold-earned quest and a fall toward the gold-used one; stores, then posts
    /// GoldChanged.
    static int Gold();
    static void SetGold(int value);
    /// Posts EnergyChanged, then stores.
    static int Energy();
    static void SetEnergy(int value);
    /// The highest stage reached, from 1. A read first steps past a stage that has normal stars (one step
    /// per read, which it stores) and never answers more than stageMax.
    static int StageCurrent();
    static void SetStageCurrent(int value);
    /// The highest stage whose opening the world map has shown; stored at most stageMax.
    static int StageUnlockCurrent();
    static void SetStageUnlockCurrent(int value);
    static int GetStarsStage(int stage, GameLevel level);
    /// Stores the stars; a rise of the total counts toward the new-stars quest. The caller keeps the best.
    static void SetStarsStage(int stage, GameLevel level, int stars);
    /// All stars of stages 1 to stageMax at the three levels.
    static int Stars();
    /// Normal: stage 1, or the stage before has normal stars. Hard and very hard: the same stage has 3
    /// stars at the level below.
    static bool IsUnlockStage(int stage, GameLevel level);
    /// Victories on that stage and level in normal mode.
    static int GetCountPlayStage(int stage, GameLevel level);
    static void SetCountPlayStage(int stage, GameLevel level, int value);

    // ---- the player
    /// The signed-in platform user's id; empty when nobody is signed in.
    static std::string playerID();
    /// Posts PlayerNameChanged, then stores. Until set, the platform user's name.
    static std::string playerName();
    static void SetPlayerName(const std::string& value);
    /// Posts CountryCodeChanged, then stores.
    static CountryCode countryCode();
    static void SetCountryCode(CountryCode value);
    /// Posts AvatarChanged, then stores.
    static int playerAvartarIndex();
    static void SetPlayerAvartarIndex(int value);
    /// The player's level, which is also the VIP level; raised by the VIP points.
    static int playerLevel();
    static void SetPlayerLevel(int value);
    /// VIP points toward the next level: while they reach the need of the level, the need is taken off and
    /// the level rises; stores the rest, then posts PlayerExpCurrentChanged with it.
    static int playerExpCurrent();
    static void SetPlayerExpCurrent(int value);
    /// The points that pass `level`: int((1.5^level - 1) x 1500) + 300, in single precision.
    static int ExpPlayerForLevel(int level);
    /// Stores, then posts QuestDailyChanged.
    static int QuestPoint();
    static void SetQuestPoint(int value);
    /// The graphics level; posts GraphicChanged, then stores.
    static int Graphic();
    static void SetGraphic(int value);

    // ---- battle pass
    /// The end of the current season.
    static DateTime timeBattlePass();
    static void SetTimeBattlePass(DateTime value);
    /// Stores, then posts BattlePassLevelChanged.
    static int battlePassLevel();
    static void SetBattlePassLevel(int value);
    /// Stores, then posts BattlePassLevelChanged with the current level.
    static bool IsEliteBattlePass();
    static void SetIsEliteBattlePass(bool value);
    /// Points toward the next level: while they are more than the need (strictly), the need is taken off and
    /// the level rises; stores the rest, then posts BattlePassPointChanged with it.
    static int battlePassPoint();
    static void SetBattlePassPoint(int value);
    /// int((level x 0.5 + 1) x 50): 75 for level 1.
    static int GetBattlePassPointForLevel(int level);
    static bool GetBattlePassEliteClaimed(int level);
    static void SetBattlePassEliteClaimed(int level, int value);
    static bool GetBattlePassFreeClaimed(int level);
    static void SetBattlePassFreeClaimed(int level, int value);
    /// Clears the claimed flags of levels 1 to the current one, then level 1, 0 points, no elite track,
    /// each through its setter.
    static void ResetBattlePass();

    // ---- guns, heroes and items owned
    static bool IsUnlockGun(GunID gun);
    static void UnlockGun(GunID gun);
    static int GetRankGun(GunID gun);
    static void SetRankGun(GunID gun, int value);
    static bool IsUnlockHero(HeroID hero);
    static void UnlockHero(HeroID hero);
    static int GetLevelHero(HeroID hero);
    static void SetLevelHero(HeroID hero, int value);
    static int GetRankHero(HeroID hero);
    static void SetRankHero(HeroID hero, int value);
    static int GetExpHero(HeroID hero);
    static void SetExpHero(HeroID hero, int value);
    /// `skillName`: "BaseStrength", "MainSkill", "Intrinsic1", "Intrinsic2" or "Intrinsic3".
    static int GetLevelSkillHero(HeroID hero, std::string_view skillName, int levelInit);
    static void SetLevelSkillHero(HeroID hero, std::string_view skillName, int value);
    static int GetQuantityItem(ItemID item);
    /// Posts ItemChanged with (item, value), then stores.
    static void SetQuantityItem(ItemID item, int value);

    // ---- loadout: each read is a new list; a change counts once it is written back
    static std::vector<GunID> gunsUsed();
    static void SetGunsUsed(const std::vector<GunID>& value);
    static std::vector<HeroID> heroesUsed();
    static void SetHeroesUsed(const std::vector<HeroID>& value);
    static std::vector<ItemID> itemsUsed();
    static void SetItemsUsed(const std::vector<ItemID>& value);
    static bool IsFullStackGuns();   ///< 5 guns
    static bool IsFullStackItems();  ///< 6 items
    /// Appends the gun, stores and posts GunsUsedChanged; a full list or a gun already in it only logs.
    static void AddGunUsed(GunID gun);
    /// Removes the gun if it is there, stores and posts GunsUsedChanged.
    static void RemoveGunUsed(GunID gun);
    /// Appends and stores (2 heroes at most); no event.
    static void AddHeroUsed(HeroID hero);
    static void RemoveHeroUsed(HeroID hero);
    /// Appends and stores; no event.
    static void AddItemUsed(ItemID item);
    static void RemoveItemUsed(ItemID item);

    // ---- dates
    /// The zero date is written as an empty text, any other as its JSON text, under the plain key.
    static void SetTimeSave(std::string_view key, DateTime value);
    /// A missing or empty text reads as the zero date.
    static DateTime GetTimeSave(std::string_view key);

    // ---- offers, boards and rewards
    /// Advertisements are off for good. Stores, then posts RemoveAdsChanged.
    static bool removedAds();
    static void SetRemovedAds(bool value);
    static int dayClaimGift();  ///< the next day of the daily gift, from 1
    static void SetDayClaimGift(int value);
    static DateTime dateClaimGift();
    static void SetDateClaimGift(DateTime value);
    static DateTime timeTargetWatchVideoGoldShop();
    static void SetTimeTargetWatchVideoGoldShop(DateTime value);
    static int countClaimVideoGoldShop();
    static void SetCountClaimVideoGoldShop(int value);
    static DateTime timePopBeginerPack();
    static void SetTimePopBeginerPack(DateTime value);
    /// Stores, then posts TimeLifeBeginerChanged.
    static DateTime timeLifeBeginerPack();
    static void SetTimeLifeBeginerPack(DateTime value);
    static DateTime timePopDailySale();
    static void SetTimePopDailySale(DateTime value);
    static DateTime timeGetFirstReward();  ///< zero: no first-reward notice pending
    static void SetTimeGetFirstReward(DateTime value);
    static DateTime timePopRate();
    static void SetTimePopRate(DateTime value);
    static bool rateOnStore();
    static void SetRateOnStore(bool value);
    static std::string noteBackup();  ///< the date text of the last cloud backup
    static void SetNoteBackup(const std::string& value);
    static int countNoticeFirstReward();
    static void SetCountNoticeFirstReward(int value);
    static bool hasFirstReward();
    static void SetHasFirstReward(bool value);
    /// The step of the watch-ads ladder; stores, then posts IndexAdsRewardChanged with (value < 3).
    static int indexAdsReward();
    static void SetIndexAdsReward(int value);
    /// Stores, then posts TimeAdsRewardChanged with the date.
    static DateTime timeAdsReward();
    static void SetTimeAdsReward(DateTime value);
    static int adsRewardGoldStore();
    static void SetAdsRewardGoldStore(int value);
    static int adsRewardEnergyStore();
    static void SetAdsRewardEnergyStore(int value);
    static DateTime timeLifeBoxReserve();
    static void SetTimeLifeBoxReserve(DateTime value);
    static DateTime timeFirstOpen();
    static void SetTimeFirstOpen(DateTime value);
    static DateTime timeWatchInterstitial();
    static void SetTimeWatchInterstitial(DateTime value);
    static DateTime timePopBoardLevelupBattlePass();
    static void SetTimePopBoardLevelupBattlePass(DateTime value);
    static int countPopBoardLevelup();
    static void SetCountPopBoardLevelup(int value);
    static DateTime timePopSpecialPack();
    static void SetTimePopSpecialPack(DateTime value);
    static int countPopSpecialPack();
    static void SetCountPopSpecialPack(int value);
    static DateTime timeLifeDefeatBossPack();
    static void SetTimeLifeDefeatBossPack(DateTime value);
    static DateTime timeLifeBoardThankYou();
    static void SetTimeLifeBoardThankYou(DateTime value);
    static bool claimedBoardThankYou();
    static void SetClaimedBoardThankYou(bool value);
    static DateTime timeLifeBoardUpRankRaptor();
    static void SetTimeLifeBoardUpRankRaptor(DateTime value);
    static DateTime timePopBoardUpRankRaptor();
    static void SetTimePopBoardUpRankRaptor(DateTime value);
    static int countPopBoardUpRankRaptor();
    static void SetCountPopBoardUpRankRaptor(int value);
    static int versionMoreGameSettings();
    static void SetVersionMoreGameSettings(int value);
    static int countPopMoreGame();
    static void SetCountPopMoreGame(int value);
    static DateTime timePopMoreGame();
    static void SetTimePopMoreGame(DateTime value);

    /// The raptor up-rank offer runs now (local time), ends in less than 3 days, and raptor is below level 12.
    static bool openBoardUpRankRaptor();
    /// The offer is open, its board's wait has passed, and it has popped fewer than 3 times.
    static bool popBoardUpRankRaptor();
};

/// The settings of each launch, run once after the first scene has loaded.
class StaticInitial {
public:
    /// Records the first launch (network time) unless one is recorded. The frame rate is fixed by the engine.
    static void Init();
};

}  // namespace redoubt
