/*
 * Reads and writes the player's progress as separate saved values, each under a text key, with no
 * copy held in memory between calls. Getters supply the default for a key not yet saved; setters
 * save and, for many values, post an event on the shared bus so that screens can refresh. Some
 * setters do more: gold and stars feed the quest counters, and experience and battle pass points
 * turn into levels. What this code can't know itself, such as the stage count or the signed-in
 * user, comes through callbacks in links(), which may be unset. At the first scene load the date
 * of first opening is recorded once.
 */
#include "foundation/GameDatas.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <memory>
#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "foundation/Events.h"
#include "foundation/JsonParse.h"
#include "foundation/QuestValue.h"
#include "foundation/SavePrefs.h"

namespace redoubt {

namespace {

using Bus = EventDispatcher<>;

// An unset link counts as a closed map. When open, it changes only the defaults of unsaved values:
// stages read as won with three stars.
bool OpenMap() {
    auto& l = GameDatas::links();
    return l.openMap && l.openMap();
}

// Exactly 1 reads as true; any other saved number is false, whatever the default.
bool GetFlag(std::string_view key, bool def = false) { return SavePrefs::GetInt(key, def ? 1 : 0) == 1; }
void SetFlag(std::string_view key, bool v) { SavePrefs::SetInt(key, v ? 1 : 0); }

// Stage 3 on normal gives "StarsLevelnormalStage3". The level's name is part of the key, so
// renaming an enumerator would cut players off from their saved stars.
std::string StarsKey(int stage, GameLevel level) { return fmt::format("StarsLevel{}Stage{}", NameOf(level), stage); }

// A loadout list: the default text when the key is missing, an empty list for an empty text.
template <class Id>
std::vector<Id> ReadList(std::string_view key, std::string_view def) {
    // Parsed afresh on every call, so the caller gets its own list and must write it back for a
    // change to last.
    return JsonParse::FromJson<std::vector<Id>>(SavePrefs::GetString(key, def));
}
template <class Id>
void WriteList(std::string_view key, const std::vector<Id>& list) {
    SavePrefs::SetString(key, JsonParse::ToJson(list));
}
template <class Id>
bool Contains(const std::vector<Id>& list, Id id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
// An id that isn't in the list leaves it unchanged; of duplicates only the first goes.
template <class Id>
void RemoveFirst(std::vector<Id>& list, Id id) {
    if (auto it = std::find(list.begin(), list.end(), id); it != list.end()) list.erase(it);
}

constexpr const char* kGunsUsed = "GunsUsed";
constexpr const char* kHeroesUsed = "HeroesUsed";
constexpr const char* kItemsUsed = "ItemsUsed";

}  // namespace

GameDataLinks& GameDatas::links() {
    // Built on first use, so a link can be set from any start-up code without depending on the
    // order in which globals are made.
    static GameDataLinks l;
    return l;
}

// 0 stands for an unknown count: callers then skip their upper limit, and Stars() adds up nothing.
int GameDatas::stageMax() {
    auto& l = links();
    return l.stageCount ? l.stageCount() : 0;
}

// ---- currencies, stages and counts

int GameDatas::Gold() { return SavePrefs::GetInt("Gold", 0); }
void GameDatas::SetGold(int value) {
    // The old amount has to be read before the save, as the quest counters take the difference:
    // 1200 to 1450 adds 250 earned, 1450 to 1400 adds 50 used. An equal amount touches neither
    // counter but still posts the event.
    int old = Gold();
    if (value > old) QuestValue::SetCountEarnGoldQuest(QuestValue::countEarnGoldQuest() + (value - old));
    else if (value < old) QuestValue::SetCountUseGold(QuestValue::countUseGold() + (old - value));
    SavePrefs::SetInt("Gold", value);
    Bus::PostEvent(EventID::GoldChanged, value);
}

int GameDatas::Energy() { return SavePrefs::GetInt("Energy", 0); }
void GameDatas::SetEnergy(int value) {
    // The event carries the new amount itself; Energy() returns it only after the save below.
    Bus::PostEvent(EventID::EnergyChanged, value);
    SavePrefs::SetInt("Energy", value);
}

// A getter that can write: if the saved stage has a star on normal, it moves one stage on and
// saves that, one step per call. With 10 stages, a won stage 4 becomes 5. A won stage 10 is saved
// as 11 but returned as 10, and later calls leave the 11 alone.
int GameDatas::StageCurrent() {
    int max = stageMax();
    // With nothing saved, an open map starts at the last stage, otherwise at stage 1.
    int stage = SavePrefs::GetInt("StageCurrent", OpenMap() ? max : 1);
    // Past the last stage there is nothing to step to; with every stage open that would count up forever.
    if (GetStarsStage(stage, GameLevel::normal) > 0 && (max <= 0 || stage <= max)) {
        ++stage;
        SavePrefs::SetInt("StageCurrent", stage);
    }
    return max > 0 ? std::min(stage, max) : stage;
}
void GameDatas::SetStageCurrent(int value) { SavePrefs::SetInt("StageCurrent", value); }

int GameDatas::StageUnlockCurrent() { return SavePrefs::GetInt("StageUnlockCurrent", OpenMap() ? stageMax() : 0); }
void GameDatas::SetStageUnlockCurrent(int value) {
    int max = stageMax();
    // Capped at the last stage when the count is known; there is no lower limit.
    SavePrefs::SetInt("StageUnlockCurrent", max > 0 ? std::min(value, max) : value);
}

int GameDatas::GetStarsStage(int stage, GameLevel level) {
    // The three stars of an open map are a default only: a saved result, even 0, takes precedence.
    return SavePrefs::GetInt(StarsKey(stage, level), OpenMap() ? 3 : 0);
}
// Compares the star total before and after, so only a net gain counts for the quest: going from 1
// to 3 stars adds 2, while a worse replay that lowers the saved stars adds nothing. Stages outside
// 1 to stageMax() are saved but don't move the total.
void GameDatas::SetStarsStage(int stage, GameLevel level, int stars) {
    int before = Stars();
    SavePrefs::SetInt(StarsKey(stage, level), stars);
    int after = Stars();
    if (after > before) QuestValue::SetCountEarnNewStar(QuestValue::countEarnNewStar() + (after - before));
}

// Sums three levels per stage, so 10 stages hold at most 90 when each result is 0 to 3. Every term
// is a separate saved-value lookup.
int GameDatas::Stars() {
    int sum = 0, max = stageMax();
    for (int stage = 1; stage <= max; ++stage)
        for (GameLevel level : {GameLevel::normal, GameLevel::hard, GameLevel::veryHard})
            sum += GetStarsStage(stage, level);
    return sum;
}

// Normal needs a star on the stage before, and stage 1 is always open. Hard needs exactly three
// stars on the same stage's normal level, and very hard the same on its hard level.
bool GameDatas::IsUnlockStage(int stage, GameLevel level) {
    switch (level) {
        case GameLevel::normal: return stage < 2 || GetStarsStage(stage - 1, GameLevel::normal) > 0;
        case GameLevel::hard: return GetStarsStage(stage, GameLevel::normal) == 3;
        case GameLevel::veryHard: return GetStarsStage(stage, GameLevel::hard) == 3;
    }
    return false;
}

int GameDatas::GetCountPlayStage(int stage, GameLevel level) {
    // The key says NormalMode whatever the level; the level's name at its end keeps the counts
    // apart. The setter must build the identical text.
    return SavePrefs::GetInt(fmt::format("CountPlayNormalModeStage{}Level{}", stage, NameOf(level)), 0);
}
void GameDatas::SetCountPlayStage(int stage, GameLevel level, int value) {
    SavePrefs::SetInt(fmt::format("CountPlayNormalModeStage{}Level{}", stage, NameOf(level)), value);
}

// ---- the player

std::string GameDatas::playerID() {
    auto& l = links();
    if (!l.localUser) return {};
    PlatformUser u = l.localUser();
    // Empty when no one is signed in, even if the platform still supplies an id.
    return u.signedIn ? u.id : std::string();
}

std::string GameDatas::playerName() {
    auto& l = links();
    // The platform's name is a fallback until the player saves one, and it isn't stored here.
    return SavePrefs::GetString("PlayerName", l.localUser ? l.localUser().name : std::string());
}
void GameDatas::SetPlayerName(const std::string& value) {
    Bus::PostEvent(EventID::PlayerNameChanged, value);
    SavePrefs::SetString("PlayerName", value);
}

// Saved as the enumerator's number, so renumbering the codes would change the country of existing
// saves.
CountryCode GameDatas::countryCode() { return static_cast<CountryCode>(SavePrefs::GetInt("CountryCode", 0)); }
void GameDatas::SetCountryCode(CountryCode value) {
    Bus::PostEvent(EventID::CountryCodeChanged, value);
    SavePrefs::SetInt("CountryCode", static_cast<int>(value));
}

int GameDatas::playerAvartarIndex() { return SavePrefs::GetInt("AvatarIndex", 0); }
void GameDatas::SetPlayerAvartarIndex(int value) {
    Bus::PostEvent(EventID::AvatarChanged, value);
    SavePrefs::SetInt("AvatarIndex", value);
}

int GameDatas::playerLevel() { return SavePrefs::GetInt("PlayerLevel", 0); }
void GameDatas::SetPlayerLevel(int value) { SavePrefs::SetInt("PlayerLevel", value); }

int GameDatas::playerExpCurrent() { return SavePrefs::GetInt("PlayerExpCurrent", 0); }
// Takes the experience counted from the start of the current level and turns any surplus into
// levels. At level 0, 1400 pays 300 for level 1, then 1050 for level 2, and 50 is saved. Reaching
// the need exactly is enough to rise. The levels are saved first, and the event carries what is
// left.
void GameDatas::SetPlayerExpCurrent(int value) {
    for (int need = ExpPlayerForLevel(playerLevel()); value >= need; need = ExpPlayerForLevel(playerLevel())) {
        value -= need;
        SetPlayerLevel(playerLevel() + 1);
    }
    SavePrefs::SetInt("PlayerExpCurrent", value);
    Bus::PostEvent(EventID::PlayerExpCurrentChanged, value);
}

// Level 0 needs 300, level 1 needs 1050 and level 2 needs 2175. The added 300 keeps the need above
// zero from level 0 on, without which the loop in SetPlayerExpCurrent would not end.
int GameDatas::ExpPlayerForLevel(int level) {
    float grown = (std::pow(1.5f, static_cast<float>(level)) - 1.0f) * 1500.0f;
    return static_cast<int>(grown) + 300;
}

int GameDatas::QuestPoint() { return SavePrefs::GetInt("QuestPoint", 0); }
void GameDatas::SetQuestPoint(int value) {
    SavePrefs::SetInt("QuestPoint", value);
    Bus::PostEvent(EventID::QuestDailyChanged, value);
}

int GameDatas::Graphic() { return SavePrefs::GetInt("Graphic", 3); }
void GameDatas::SetGraphic(int value) {
    Bus::PostEvent(EventID::GraphicChanged, value);
    SavePrefs::SetInt("Graphic", value);
}

// ---- battle pass

DateTime GameDatas::timeBattlePass() { return GetTimeSave("TimeBattlePass"); }
void GameDatas::SetTimeBattlePass(DateTime value) { SetTimeSave("TimeBattlePass", value); }

// The pass starts at level 1, whereas the player's own level starts at 0.
int GameDatas::battlePassLevel() { return SavePrefs::GetInt("BattlePassLevel", 1); }
void GameDatas::SetBattlePassLevel(int value) {
    SavePrefs::SetInt("BattlePassLevel", value);
    Bus::PostEvent(EventID::BattlePassLevelChanged, value);
}

bool GameDatas::IsEliteBattlePass() { return GetFlag("IsBattlePassElite"); }
void GameDatas::SetIsEliteBattlePass(bool value) {
    SetFlag("IsBattlePassElite", value);
    // Elite has no event of its own: the level event is posted with the level unchanged, so its
    // listeners also hear of this switch.
    Bus::PostEvent(EventID::BattlePassLevelChanged, battlePassLevel());
}

int GameDatas::battlePassPoint() { return SavePrefs::GetInt("BattlePassPoint", 0); }
// At level 1, 200 points pay 75, then 100 at level 2, and 25 are saved at level 3. The comparison
// is strict: exactly 75 at level 1 stays there as 75. Each step saves its level and posts the
// level event before the remaining points are saved.
void GameDatas::SetBattlePassPoint(int value) {
    // There is no top level: points keep raising it.
    for (int need = GetBattlePassPointForLevel(battlePassLevel()); value > need;
         need = GetBattlePassPointForLevel(battlePassLevel())) {
        value -= need;
        SetBattlePassLevel(battlePassLevel() + 1);
    }
    SavePrefs::SetInt("BattlePassPoint", value);
    Bus::PostEvent(EventID::BattlePassPointChanged, value);
}

// 75 points at level 1, 100 at level 2, then 25 more for each further level.
int GameDatas::GetBattlePassPointForLevel(int level) {
    return static_cast<int>((static_cast<float>(level) * 0.5f + 1.0f) * 50.0f);
}

bool GameDatas::GetBattlePassEliteClaimed(int level) {
    return GetFlag(fmt::format("BattlePassEliteClaimedLevel{}", level));
}
// Takes a number, but only 1 reads back as claimed.
void GameDatas::SetBattlePassEliteClaimed(int level, int value) {
    SavePrefs::SetInt(fmt::format("BattlePassEliteClaimedLevel{}", level), value);
}
bool GameDatas::GetBattlePassFreeClaimed(int level) {
    return GetFlag(fmt::format("BattlePassFreeClaimedLevel{}", level));
}
void GameDatas::SetBattlePassFreeClaimed(int level, int value) {
    SavePrefs::SetInt(fmt::format("BattlePassFreeClaimedLevel{}", level), value);
}

// Claims are cleared from level 1 up to the current level, so this must come before the level is
// set back to 1; otherwise the loop would reach level 1 alone.
void GameDatas::ResetBattlePass() {
    for (int level = 1, last = battlePassLevel(); level <= last; ++level) {
        SetBattlePassEliteClaimed(level, 0);
        SetBattlePassFreeClaimed(level, 0);
    }
    SetBattlePassLevel(1);
    SetBattlePassPoint(0);
    SetIsEliteBattlePass(false);
}

// ---- guns, heroes and items owned

bool GameDatas::IsUnlockGun(GunID gun) { return GetFlag("UnlockGun" + NameOf(gun)); }
// One way: no function here locks a gun again. The key holds the gun's name, so renaming an
// enumerator would lose its unlock and rank.
void GameDatas::UnlockGun(GunID gun) { SavePrefs::SetInt("UnlockGun" + NameOf(gun), 1); }
int GameDatas::GetRankGun(GunID gun) { return SavePrefs::GetInt("RankGun" + NameOf(gun), 1); }
void GameDatas::SetRankGun(GunID gun, int value) { SavePrefs::SetInt("RankGun" + NameOf(gun), value); }

bool GameDatas::IsUnlockHero(HeroID hero) { return GetFlag("UnlockHero" + NameOf(hero)); }
void GameDatas::UnlockHero(HeroID hero) { SavePrefs::SetInt("UnlockHero" + NameOf(hero), 1); }
int GameDatas::GetLevelHero(HeroID hero) { return SavePrefs::GetInt("LevelHero" + NameOf(hero), 1); }
void GameDatas::SetLevelHero(HeroID hero, int value) { SavePrefs::SetInt("LevelHero" + NameOf(hero), value); }
int GameDatas::GetRankHero(HeroID hero) { return SavePrefs::GetInt("RankHero" + NameOf(hero), 1); }
void GameDatas::SetRankHero(HeroID hero, int value) { SavePrefs::SetInt("RankHero" + NameOf(hero), value); }
int GameDatas::GetExpHero(HeroID hero) { return SavePrefs::GetInt("ExpHero" + NameOf(hero), 1); }
void GameDatas::SetExpHero(HeroID hero, int value) { SavePrefs::SetInt("ExpHero" + NameOf(hero), value); }

// levelInit is returned until a level is saved, and isn't saved itself, so the caller must pass
// the same starting level each time.
int GameDatas::GetLevelSkillHero(HeroID hero, std::string_view skillName, int levelInit) {
    return SavePrefs::GetInt(fmt::format("LevelSkill{}Hero{}", skillName, NameOf(hero)), levelInit);
}
void GameDatas::SetLevelSkillHero(HeroID hero, std::string_view skillName, int value) {
    SavePrefs::SetInt(fmt::format("LevelSkill{}Hero{}", skillName, NameOf(hero)), value);
}

int GameDatas::GetQuantityItem(ItemID item) { return SavePrefs::GetInt("QuantityItem" + NameOf(item), 0); }
// Sets the total rather than adding to it. The event carries the item together with its new total.
void GameDatas::SetQuantityItem(ItemID item, int value) {
    Bus::PostEvent(EventID::ItemChanged, std::pair<ItemID, int>(item, value));
    SavePrefs::SetInt("QuantityItem" + NameOf(item), value);
}

// ---- loadout

std::vector<GunID> GameDatas::gunsUsed() { return ReadList<GunID>(kGunsUsed, "[0, 3]"); }
// The default loadouts are written as enumerator numbers, so renumbering GunID, HeroID or ItemID
// would change what a new player starts with.
void GameDatas::SetGunsUsed(const std::vector<GunID>& value) { WriteList(kGunsUsed, value); }
std::vector<HeroID> GameDatas::heroesUsed() { return ReadList<HeroID>(kHeroesUsed, "[0]"); }
void GameDatas::SetHeroesUsed(const std::vector<HeroID>& value) { WriteList(kHeroesUsed, value); }
std::vector<ItemID> GameDatas::itemsUsed() { return ReadList<ItemID>(kItemsUsed, "[8, 9]"); }
void GameDatas::SetItemsUsed(const std::vector<ItemID>& value) { WriteList(kItemsUsed, value); }

// Full at five guns. AddGunUsed repeats this limit as its own number, so the two must change
// together; the same holds for items, full at six.
bool GameDatas::IsFullStackGuns() { return gunsUsed().size() > 4; }
bool GameDatas::IsFullStackItems() { return itemsUsed().size() > 5; }

// Adds at the end of the list, if there is room and the gun isn't there yet. Room is tested first,
// so with five guns a repeated one is logged as full. A refused gun neither saves nor posts.
void GameDatas::AddGunUsed(GunID gun) {
    auto list = gunsUsed();
    if (list.size() > 4) {
        spdlog::info("Full stack guns");
        return;
    }
    if (Contains(list, gun)) {
        spdlog::info("The gun {} has exits", NameOf(gun));
        return;
    }
    list.push_back(gun);
    SetGunsUsed(list);
    Bus::PostEvent(EventID::GunsUsedChanged, list);
}

// Saves and posts even when the gun wasn't in the list. Removing the last gun saves an empty list,
// and as the key now exists the default guns don't come back.
void GameDatas::RemoveGunUsed(GunID gun) {
    auto list = gunsUsed();
    RemoveFirst(list, gun);
    SetGunsUsed(list);
    Bus::PostEvent(EventID::GunsUsedChanged, list);
}

// At most two heroes. Unlike the gun list, the hero and item lists post no event, so a screen
// showing them has to read them again itself.
void GameDatas::AddHeroUsed(HeroID hero) {
    auto list = heroesUsed();
    if (list.size() > 1) {
        spdlog::info("Full stack hero");
        return;
    }
    if (Contains(list, hero)) {
        spdlog::info("The hero {} has exits", NameOf(hero));
        return;
    }
    list.push_back(hero);
    SetHeroesUsed(list);
}

void GameDatas::RemoveHeroUsed(HeroID hero) {
    auto list = heroesUsed();
    RemoveFirst(list, hero);
    SetHeroesUsed(list);
}

void GameDatas::AddItemUsed(ItemID item) {
    auto list = itemsUsed();
    if (list.size() > 5) {
        spdlog::info("Full stack items");
        return;
    }
    if (Contains(list, item)) {
        spdlog::info("The item {} has exits", NameOf(item));
        return;
    }
    list.push_back(item);
    SetItemsUsed(list);
}

void GameDatas::RemoveItemUsed(ItemID item) {
    auto list = itemsUsed();
    RemoveFirst(list, item);
    SetItemsUsed(list);
}

// ---- dates

void GameDatas::SetTimeSave(std::string_view key, DateTime value) {
    // A zero date is written as empty text instead of JSON, which is how a caller clears a date.
    SavePrefs::SetString(key, value.IsZero() ? std::string() : JsonParse::ToJson(value));
}

// Start-up relies on a date never saved reading back as zero.
DateTime GameDatas::GetTimeSave(std::string_view key) { return JsonParse::FromJson<DateTime>(SavePrefs::GetString(key)); }

// ---- offers, boards and rewards

#define SAVED_INT(get, set, key, def)                              \
    int GameDatas::get() { return SavePrefs::GetInt(key, def); } \
    void GameDatas::set(int value) { SavePrefs::SetInt(key, value); }
// Accessors made by these macros post no event; a setter that has to tell listeners is written out
// by hand.
#define SAVED_FLAG(get, set, key)                \
    bool GameDatas::get() { return GetFlag(key); } \
    void GameDatas::set(bool value) { SetFlag(key, value); }
#define SAVED_DATE(get, set, key)                        \
    DateTime GameDatas::get() { return GetTimeSave(key); } \
    void GameDatas::set(DateTime value) { SetTimeSave(key, value); }

// The project's default applies until a value is saved; after that a saved false outweighs a
// default of true.
bool GameDatas::removedAds() { return GetFlag("RemovedAds", ProjectDefaultValue::removeAdsDefault); }
void GameDatas::SetRemovedAds(bool value) {
    SetFlag("RemovedAds", value);
    Bus::PostEvent(EventID::RemoveAdsChanged);
}

SAVED_INT(dayClaimGift, SetDayClaimGift, "DayClaimGift", 1)
SAVED_DATE(dateClaimGift, SetDateClaimGift, "DateClaimGift")
SAVED_DATE(timeTargetWatchVideoGoldShop, SetTimeTargetWatchVideoGoldShop, "TimeTargetWatchVideoGoldShop")
SAVED_INT(countClaimVideoGoldShop, SetCountClaimVideoGoldShop, "CountClaimVideoGoldShop", 0)
SAVED_DATE(timePopBeginerPack, SetTimePopBeginerPack, "TimePopBeginerPack")

DateTime GameDatas::timeLifeBeginerPack() { return GetTimeSave("TimeLifeBeginerPack"); }
void GameDatas::SetTimeLifeBeginerPack(DateTime value) {
    SetTimeSave("TimeLifeBeginerPack", value);
    // Posted without a value, so listeners must read the date back; that is why the save comes
    // first.
    Bus::PostEvent(EventID::TimeLifeBeginerChanged);
}

SAVED_DATE(timePopDailySale, SetTimePopDailySale, "TimePopDailySale")
SAVED_DATE(timeGetFirstReward, SetTimeGetFirstReward, "TimeGetFirstReward")
SAVED_DATE(timePopRate, SetTimePopRate, "TimePopRate")
SAVED_FLAG(rateOnStore, SetRateOnStore, "RateOnStore")

std::string GameDatas::noteBackup() { return SavePrefs::GetString("DateBackup"); }
// The key differs from the function's name and has to stay, or notes already saved would no longer
// be found.
void GameDatas::SetNoteBackup(const std::string& value) { SavePrefs::SetString("DateBackup", value); }

SAVED_INT(countNoticeFirstReward, SetCountNoticeFirstReward, "CountNoticeFirstReward", 0)
SAVED_FLAG(hasFirstReward, SetHasFirstReward, "HasFirstReward")

int GameDatas::indexAdsReward() { return SavePrefs::GetInt("IndexAdsReward", 1); }
void GameDatas::SetIndexAdsReward(int value) {
    SavePrefs::SetInt("IndexAdsReward", value);
    // The event carries whether the index is still below 3, not the index itself: 2 posts true, 3
    // posts false.
    Bus::PostEvent(EventID::IndexAdsRewardChanged, value < 3);
}

DateTime GameDatas::timeAdsReward() { return GetTimeSave("TimeAdsReward"); }
void GameDatas::SetTimeAdsReward(DateTime value) {
    SetTimeSave("TimeAdsReward", value);
    Bus::PostEvent(EventID::TimeAdsRewardChanged, value);
}

SAVED_INT(adsRewardGoldStore, SetAdsRewardGoldStore, "AdsRewardGoldStore", 0)
SAVED_INT(adsRewardEnergyStore, SetAdsRewardEnergyStore, "AdsRewardEnergyStore", 0)
SAVED_DATE(timeLifeBoxReserve, SetTimeLifeBoxReserve, "TimeLifeBoxReserve")
SAVED_DATE(timeFirstOpen, SetTimeFirstOpen, "TimeFirstOpen")
SAVED_DATE(timeWatchInterstitial, SetTimeWatchInterstitial, "TimeWatchInterstitial")
SAVED_DATE(timePopBoardLevelupBattlePass, SetTimePopBoardLevelupBattlePass, "TimePopBoardLevelupBattlePass")
SAVED_INT(countPopBoardLevelup, SetCountPopBoardLevelup, "CountPopBoardLevelup", 0)
SAVED_DATE(timePopSpecialPack, SetTimePopSpecialPack, "TimePopSpecialPack")
SAVED_INT(countPopSpecialPack, SetCountPopSpecialPack, "CountPopSpecialPack", 0)
SAVED_DATE(timeLifeDefeatBossPack, SetTimeLifeDefeatBossPack, "TimeLifeDefeatBossPack")
SAVED_DATE(timeLifeBoardThankYou, SetTimeLifeBoardThankYou, "TimeLifeBoardThankYou")
SAVED_FLAG(claimedBoardThankYou, SetClaimedBoardThankYou, "ClaimedBoardThankYou")
SAVED_DATE(timeLifeBoardUpRankRaptor, SetTimeLifeBoardUpRankRaptor, "TimeLifeBoardUpRankRaptor")
SAVED_DATE(timePopBoardUpRankRaptor, SetTimePopBoardUpRankRaptor, "TimePopBoardUpRankRaptor")
SAVED_INT(countPopBoardUpRankRaptor, SetCountPopBoardUpRankRaptor, "CountPopBoardUpRankRaptor", 0)
SAVED_INT(versionMoreGameSettings, SetVersionMoreGameSettings, "VersionMoreGameSettings", 0)
SAVED_INT(countPopMoreGame, SetCountPopMoreGame, "CountPopMoreGame", 0)
SAVED_DATE(timePopMoreGame, SetTimePopMoreGame, "TimePopMoreGame")

#undef SAVED_INT
#undef SAVED_FLAG
#undef SAVED_DATE

bool GameDatas::openBoardUpRankRaptor() {
    DateTime now = DateTime::Now();
    DateTime end = timeLifeBoardUpRankRaptor();
    auto& l = links();
    // The linked level takes precedence; the saved one serves when no link is set.
    int raptor = l.raptorLevel ? l.raptorLevel() : GetLevelHero(HeroID::raptor);
    // Open only during the last three days before the end: with 71 hours left it is, with 72 it
    // isn't yet. An end already past, or a raptor at level 12 or above, closes it.
    return now < end && end - now < TimeSpan::FromDays(3) && raptor < 12;
}

// Adds two limits to the open test: the saved time must have passed, and the count must be under
// 3. It only answers; whoever shows the board must move the count and time on.
bool GameDatas::popBoardUpRankRaptor() {
    return openBoardUpRankRaptor() && DateTime::Now() > timePopBoardUpRankRaptor() && countPopBoardUpRankRaptor() < 3;
}

// ---- start-up

void StaticInitial::Init() {
    // An existing date is kept, so this takes effect on the first launch and not on later ones.
    if (!GameDatas::timeFirstOpen().IsZero()) return;
    auto& l = GameDatas::links();
    // Network time is preferred; the device's UTC time stands in when no link is set.
    GameDatas::SetTimeFirstOpen(l.networkTime ? l.networkTime() : DateTime::UtcNow());
}

// The start-up settings run once per launch, when the first scene has loaded.
namespace {
// Wraps the scene-loaded handler already in place instead of replacing it: the earlier one still
// runs for every scene, and first.
void RunStartUpOnFirstScene(engine::Engine& e) {
    auto earlier = std::move(e.onSceneLoaded);
    // Shared because a std::function may be copied: all copies then see the same flag, and the
    // start-up can't run a second time through another copy.
    auto done = std::make_shared<bool>(false);
    e.onSceneLoaded = [earlier, done](engine::Scene& s) {
        if (earlier) earlier(s);
        if (*done) return;
        *done = true;
        StaticInitial::Init();
    };
}
}  // namespace
REGISTER_SYSTEM(Init, 1, RunStartUpOnFirstScene)

}  // namespace redoubt
