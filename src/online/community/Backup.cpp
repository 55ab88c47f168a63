/*
 * Saves the player's progress as one cloud record and puts it back. The key lists decide what a
 * record holds: LoadData reads each listed key into three tables, GameCloud::Backup uploads them
 * under the player id, and GameCloud::Recover downloads a record, has Parse check it and lets
 * ForceData swap it in. Both cloud paths get their id through WithId, which signs in when needed.
 * ForceData clears the whole store first, so a saved key absent from the lists falls back to its
 * default after a restore. The two components confirm, block the screen while a request runs and
 * show its outcome.
 */
#include "online/community/Backup.h"

#include <ctime>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/Ids.h"
#include "foundation/Language.h"
#include "foundation/SavePrefs.h"
#include "foundation/SceneLoading.h"
#include "menus/MenuParts.h"
#include "menus/Quests.h"
#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"
#include "online/SignIn.h"
#include "platform/Device.h"
#include "tutorials/Lessons.h"

namespace redoubt {

REGISTER_COMPONENT(BackupTable)
REGISTER_COMPONENT(RecoverManager)

namespace {

constexpr const char* kLevels[] = {"normal", "hard", "veryHard"};

// Casts 0 to count - 1 to the enum, so AllOf<GunID>(13) gives the values 0 to 12. It relies on the
// enumerators running from 0 without gaps. The counts are written by hand at the calls: a new gun,
// hero or item gets no keys here until its count is raised, and a restore would then reset it.
template <class E>
std::vector<E> AllOf(int count) {
    std::vector<E> out;
    for (int i = 0; i < count; ++i) out.push_back(E(i));
    return out;
}

std::vector<const QuestData*> Quests() { return ResourcesData::Instance().GetQuestDatas<QuestData>(); }

// The key carries the quest's type and name, so renaming a quest changes its key, and progress in
// existing records stays under the former one.
std::string QuestKey(const char* prefix, const QuestData& q) { return prefix + NameOf(q.questType) + q.questName(); }

/// The short date of the device's way of writing dates.
std::string ShortDate() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    // %x follows the C locale set for the process; under the default "C" locale it gives
    // month/day/two-digit year.
    std::strftime(text, sizeof text, "%x", &tm);
    return text;
}

}  // namespace

// Built anew on each call, since the stage and quest keys come from the loaded resources. Each key
// must match, letter for letter, the one the rest of the game saves under: a misspelt key is
// backed up as its fallback and the real value is lost on restore.
std::vector<BackupStruct::IntKey> BackupStruct::IntKeys() {
    std::vector<IntKey> k{{"StageCurrent", 1}, {"StageUnlockCurrent", 0}, {"CountNoticeFirstReward", 0}, {"HasFirstReward", 0},
                          {"RemovedAds", 0}, {"CountClaimVideoGoldShop", 0}, {"IndexAdsReward", 1}};
    for (const char* key : {"AdsRewardGoldStore", "AdsRewardEnergyStore", "CountryCode", "CountPopSpecialPack",
                            "CountPopBoardUpRankRaptor", "VersionMoreGameSettings", "CountPopMoreGame", "ClaimedBoardThankYou"})
        k.push_back({key, 0});
    const int stages = ResourcesData::Instance().GetCountStage();
    // Stages count from 1 and each adds six keys, two per level, so 10 stages give 60. The two
    // patterns place level and stage in opposite order: stage 1 on normal gives
    // "StarsLevelnormalStage1" and "CountPlayNormalModeStage1Levelnormal".
    for (int n = 1; n <= stages; ++n)
        for (const char* level : kLevels) {
            k.push_back({fmt::format("StarsLevel{}Stage{}", level, n), 0});
            k.push_back({fmt::format("CountPlayNormalModeStage{}Level{}", n, level), 0});
        }
    k.push_back({"Gold", 0});
    k.push_back({"Energy", 0});
    k.push_back({"DayClaimGift", 1});
    for (GunID g : AllOf<GunID>(13)) {
        k.push_back({"UnlockGun" + NameOf(g), 0});
        k.push_back({"RankGun" + NameOf(g), 1});
    }
    // Nine keys per hero: four of its own and one for each of the five skills. Level, rank and the
    // intrinsic skills start at 1, while the first two skills start at 0.
    for (HeroID h : AllOf<HeroID>(9)) {
        const std::string n = NameOf(h);
        k.push_back({"UnlockHero" + n, 0});
        k.push_back({"LevelHero" + n, 1});
        k.push_back({"RankHero" + n, 1});
        k.push_back({"ExpHero" + n, 1});
        for (auto [skill, fallback] : {std::pair{"BaseStrength", 0}, {"MainSkill", 0}, {"Intrinsic1", 1}, {"Intrinsic2", 1}, {"Intrinsic3", 1}})
            k.push_back({fmt::format("LevelSkill{}Hero{}", skill, n), fallback});
    }
    for (ItemID i : AllOf<ItemID>(10)) k.push_back({"QuantityItem" + NameOf(i), 0});
    for (const QuestData* q : Quests()) {
        k.push_back({QuestKey("ClaimedQuest", *q), 0});
        k.push_back({QuestKey("ClaimedByAdsQuest", *q), 0});
    }
    for (const char* key : {"CountStageWinQuest", "CountUseItemQuest", "CountEarnGoldQuest", "CountEarnNewStarQuest", "CountKillEnemiesQuest"})
        k.push_back({key, 0});
    k.push_back({"CountLoginQuest", 1});
    for (const char* key : {"CountUseGoldQuest", "CountWinContinuousStageQuest", "CountCompleteAllQuest"}) k.push_back({key, 0});
    k.push_back({"BattlePassLevel", 1});
    k.push_back({"BattlePassPoint", 0});
    // Two claim marks per battle pass level, free and elite, for levels 1 to 60; a longer pass
    // needs this bound raised with it.
    for (int n = 1; n <= 60; ++n) {
        k.push_back({fmt::format("BattlePassEliteClaimedLevel{}", n), 0});
        k.push_back({fmt::format("BattlePassFreeClaimedLevel{}", n), 0});
    }
    k.push_back({"PlayerLevel", 0});
    k.push_back({"PlayerExpCurrent", 0});
    k.push_back({"Graphic", 3});
    // Saved values a restore would otherwise take back to their defaults, since it clears the store first:
    // the avatar, the quest points, the rating, the elite pass that was paid for, the pop counters, and the
    // lessons already done (a returning player is not led through the first battle again).
    for (const char* key : {"AvatarIndex", "QuestPoint", "RateOnStore", "IsBattlePassElite", "CountPopBoardLevelup"})
        k.push_back({key, 0});
    for (std::string_view key : {Lessons::kSpaceShooter, Lessons::kBuildGun, Lessons::kCallWave, Lessons::kUpgradeGun, Lessons::kHeroMove,
                                 Lessons::kHeroSkill, Lessons::kItem, Lessons::kFirstBattle, Lessons::kNewGun, Lessons::kLendHero,
                                 Lessons::kMenuStage2, Lessons::kMenuStage3})
        k.push_back({std::string(key), 0});
    return k;
}

std::vector<std::pair<std::string, float>> BackupStruct::FloatKeys() { return {{"VolumeMusic", 0.8f}, {"VolumeSound", 1.f}}; }

// A nullopt fallback marks a text that may be absent; LoadData then keeps an empty value as null.
// The lists in "GunsUsed" and its neighbours are JSON arrays stored as text.
std::vector<std::pair<std::string, std::optional<std::string>>> BackupStruct::StringKeys() {
    std::vector<std::pair<std::string, std::optional<std::string>>> k{{"Language", language::LanguageManager::language()}};
    for (const char* key : {"DateClaimGift", "TimeTargetWatchVideoGoldShop", "TimePopBeginerPack", "TimeLifeBeginerPack", "TimePopDailySale",
                            "TimeGetFirstReward", "TimePopRate", "TimeAdsReward", "TimeFirstOpen", "TimePopSpecialPack",
                            "TimeLifeDefeatBossPack", "TimeLifeBoardThankYou", "TimeLifeBoardUpRankRaptor", "TimePopBoardUpRankRaptor",
                            "TimePopMoreGame", "TimeLifeBoxReserve", "DateBackup"})
        k.push_back({key, std::nullopt});
    k.push_back({"GunsUsed", "[0, 3]"});
    k.push_back({"HeroesUsed", "[0]"});
    k.push_back({"ItemsUsed", "[8, 9]"});
    // The fallback is worked out on the device making the backup. A player who never chose a name
    // gets this device's name written into the record, and a restore elsewhere brings it along as
    // a saved name. The language behaves the same way.
    k.push_back({"PlayerName", platform::Device::DeviceName()});
    for (const QuestData* q : Quests()) k.push_back({QuestKey("DateTimeTarget", *q), std::nullopt});
    k.push_back({"TimeBattlePass", std::nullopt});
    for (const char* key : {"TimePopBoardLevelupBattlePass", "TimeWatchInterstitial"}) k.push_back({key, std::nullopt});
    return k;
}

void BackupStruct::LoadData() {
    keysInt.clear();
    keysFloat.clear();
    keysString.clear();
    version = kVersion;
    for (auto& [key, fallback] : IntKeys()) keysInt[key] = SavePrefs::GetInt(key, fallback);
    for (auto& [key, fallback] : FloatKeys()) keysFloat[key] = SavePrefs::GetFloat(key, fallback);
    for (auto& [key, fallback] : StringKeys()) {
        std::string v = SavePrefs::GetString(key, fallback.value_or(""));
        // Only an empty text without a fallback becomes null. An empty text under a key that has a
        // fallback stays "", so the two cases remain distinct in the record.
        keysString[key] = v.empty() && !fallback ? std::nullopt : std::optional<std::string>(v);
    }
}

void BackupStruct::ForceData() const {
    // The batch must open before the clearing, so that the deletion and all the writes belong to
    // it together. The clearing must precede the writes, or it would wipe the restored values.
    SaveBatch batch;
    SavePrefs::DeleteAll();
    for (auto& [key, v] : keysInt) SavePrefs::SetInt(key, v);
    for (auto& [key, v] : keysFloat) SavePrefs::SetFloat(key, v);
    // Null goes back as an empty text, which LoadData reads as null again, so a second backup
    // yields the same record.
    for (auto& [key, v] : keysString) SavePrefs::SetString(key, v.value_or(""));
}

std::optional<BackupStruct> BackupStruct::Parse(const platform::Value& value, std::string& why) {
    // Set ahead of the checks so that each early return already carries a reason; the newer-form
    // case replaces it and success clears it.
    why = "notice_backupDamaged";
    if (!value.is_object()) return std::nullopt;
    const auto v = value.find("version");
    // A record without a version counts as form 1. A version that is not a whole number becomes -1
    // and is refused as damaged, as 0 is; with kVersion at 1, a 2 is refused as newer.
    const int form = v == value.end() ? 1 : v->is_number_integer() ? v->get<int>() : -1;
    if (form < 1) return std::nullopt;
    if (form > kVersion) {
        why = "notice_backupNewer";
        return std::nullopt;
    }
    BackupStruct b;
    b.version = form;
    // Walks one table and hands each entry to `take`. A missing or null table passes as empty; a
    // table of another type, an empty key or a value `take` rejects fails the whole record.
    auto table = [&](const char* name, auto&& take) {
        auto t = value.find(name);
        if (t == value.end() || t->is_null()) return true;
        if (!t->is_object()) return false;
        for (auto& [key, x] : t->items())
            if (key.empty() || !take(key, x)) return false;
        return true;
    };
    const bool ok =
        table("keysInt",
              [&](const std::string& k, const platform::Value& x) {
                  if (!x.is_number_integer()) return false;
                  // Read as 64 bits before narrowing, so 2147483648 is refused instead of wrapping
                  // to a negative number.
                  const auto n = x.get<std::int64_t>();
                  if (n < INT32_MIN || n > INT32_MAX) return false;
                  b.keysInt[k] = int(n);
                  return true;
              }) &&
        table("keysFloat",
              [&](const std::string& k, const platform::Value& x) {
                  // Whole numbers pass too, since JSON may carry a volume of 1.0 as plain 1.
                  if (!x.is_number()) return false;
                  b.keysFloat[k] = x.get<float>();
                  return true;
              }) &&
        table("keysString", [&](const std::string& k, const platform::Value& x) {
            if (x.is_null()) {
                b.keysString[k] = std::nullopt;
                return true;
            }
            if (!x.is_string()) return false;
            b.keysString[k] = x.get<std::string>();
            return true;
        });
    // LoadData always fills the whole-number table, so a record without one did not come from it.
    // Accepting it would let ForceData clear the progress with next to nothing to put back.
    if (!ok || b.keysInt.empty()) return std::nullopt;
    why.clear();
    return b;
}

// ---- the client

std::string GameCloud::id() { return GameDatas::playerID(); }

namespace {

/// Runs `then` with a usable id: at once when signed in, after a sign-in otherwise; `fail` when none comes.
void WithId(std::function<void(const std::string&)> then, std::function<void()> fail) {
    if (!GameCloud::id().empty()) {
        then(GameCloud::id());
        return;
    }
    // Both callbacks are captured by copy because the answer may come after this function has
    // returned.
    GameService::SignInService(
        [then, fail] {
            // The id is checked again even after a successful sign-in: an empty one would make the
            // path just "Backup/", the parent of all the records.
            if (GameCloud::id().empty())
                fail();
            else
                then(GameCloud::id());
        },
        fail);
}

}  // namespace

void GameCloud::Backup(std::function<void(bool)> complete) {
    WithId(
        [complete](const std::string& id) {
            BackupStruct b;
            // The values are read once the id is known, so progress made during a sign-in is
            // included.
            b.LoadData();
            RealtimeDatabaseManager::UploadDatabaseJson(packupPath + id, JsonParse::ToJson(b), [complete](bool ok) {
                if (!ok) spdlog::warn("Backup: the record was not written: {}", RealtimeDatabaseManager::lastError());
                if (complete) complete(ok);
            });
        },
        [complete] {
            if (complete) complete(false);
        });
}

void GameCloud::Recover(std::function<void(const std::string&)> complete) {
    WithId(
        [complete](const std::string& id) {
            RealtimeDatabaseManager::DownloadDatabase(packupPath + id, [complete](Snapshot s) {
                // No snapshot and a snapshot without a value give the same notice, so a player who
                // never made a backup sees the general failure text.
                if (!s || !s->HasValue()) {
                    if (complete) complete("notice_recoverFail");
                    return;
                }
                std::string why;
                auto record = BackupStruct::Parse(s->value(), why);
                if (!record) {
                    spdlog::warn("Backup: the stored record was refused ({})", why);
                    if (complete) complete(why);
                    return;
                }
                // Reached only with a fully checked record. The progress is replaced before
                // `complete` runs, so callers may reload from the store at once.
                record->ForceData();
                if (complete) complete("");
            });
        },
        [complete] {
            if (complete) complete("notice_recoverFail");
        });
}

// ---- the panel

void BackupTable::Awake() {
    menus::Bind(gameObject(), buttonBackup, [this] { Backup(); });
    menus::Bind(gameObject(), buttonRecover, [this] { Recover(); });
}

void BackupTable::Setup() {
    menus::SetText(gameObject(), noteText, language::Format(menus::Text("backup_last"), {GameDatas::noteBackup()}));
}

void BackupTable::Backup() {
    onlineui::Confirm(onlineui::Text("notice_confirmBackup"), [this] { ConfirmBackup(); }, nullptr, false);
}

void BackupTable::ConfirmBackup() {
    onlineui::Busy(true);
    engine::ObjectId self = gameObject().id();
    // The player may close the panel during the upload. The date and the notice do not need it,
    // but Setup touches its text, so `this` is used only after the id proves the object still
    // lives.
    GameCloud::Backup([this, self](bool ok) {
        onlineui::Busy(false);
        if (!ok) {
            onlineui::Notice("notice_backupFail");
            return;
        }
        GameDatas::SetNoteBackup(ShortDate());
        if (engine::Scene::IsAlive(self)) Setup();
        onlineui::Notice("notice_backupSuccess");
    });
}

void BackupTable::Recover() {
    onlineui::Confirm(onlineui::Text("notice_confirmRecover"), [this] { ConfirmRecover(); }, nullptr, false);
}

void BackupTable::ConfirmRecover() {
    onlineui::Busy(true);
    // Captures nothing of the panel, so the answer can arrive after it is gone. The language is
    // among the restored keys and is reloaded before the scene, whose texts are then built in it.
    GameCloud::Recover([](const std::string& failure) {
        onlineui::Busy(false);
        if (!failure.empty()) {
            onlineui::Notice(failure);
            return;
        }
        language::LanguageManager::Reload();
        LoadingManager::Reload();
    });
}

// ---- the start scene's button

void RecoverManager::Awake() { menus::Bind(gameObject(), buttonRecover, [this] { Recover(); }); }

// Compares the two states every frame and calls SetActive only when they differ. If either object
// is not found, nothing changes.
void RecoverManager::Update() {
    engine::GameObject* play = gameObject().Find(showWith);
    engine::GameObject* button = gameObject().Find(buttonRecover);
    if (play && button && button->activeSelf() != play->activeSelf()) button->SetActive(play->activeSelf());
}

void RecoverManager::Recover() {
    RecoverOrGuest(nullptr);
}

// On failure a given `faild` replaces the notice, leaving the caller to decide how to go on;
// without one, as from the button, the reason is shown. Success loads the menu in both cases and
// `faild` is not called.
void RecoverManager::RecoverOrGuest(std::function<void()> faild) {
    onlineui::Busy(true);
    GameCloud::Recover([faild](const std::string& failure) {
        onlineui::Busy(false);
        if (failure.empty()) {
            language::LanguageManager::Reload();
            LoadingManager::LoadScene("GameMenu");
        } else if (faild) {
            faild();
        } else {
            onlineui::Notice(failure);
        }
    });
}

}  // namespace redoubt
