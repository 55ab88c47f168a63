/*
 * Builds the player's profile from the saved progress and writes, reads, ranks and deletes
 * profiles in the online database. Requests are asynchronous: the busy overlay goes up before one
 * starts and comes down in its answer, ahead of the caller's callback. Records read back are
 * accepted only if the id inside matches the key they lie under. The name rules at the end serve
 * both the profile and the check of a newly typed name.
 */
#include "online/Profile.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Settings.h"
#include "engine/text/Utf8.h"
#include "online/AccountAPI.h"
#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"

namespace redoubt {

Profile Profile::GetMineProfile() {
    Profile p;
    p.id = GameDatas::playerID();
    // A name saved before names were checked may hold what the database refuses; the profile carries it clean.
    p.playerName = CleanName(GameDatas::playerName());
    // A saved name made only of blanks or control characters is empty once cleaned, so the profile
    // gets this fallback.
    if (p.playerName.empty()) p.playerName = "Commander";
    p.playerAvtIndex = GameDatas::playerAvartarIndex();
    p.countryCode = int(GameDatas::countryCode());
    // Stages count from 1 and the highest one is included; with a stageMax of 0 all three sums
    // stay 0.
    for (int stage = 1; stage <= GameDatas::stageMax(); ++stage) {
        p.starNormal += GameDatas::GetStarsStage(stage, GameLevel::normal);
        p.starHard += GameDatas::GetStarsStage(stage, GameLevel::hard);
        p.starVeryHard += GameDatas::GetStarsStage(stage, GameLevel::veryHard);
    }
    const ResourcesData& catalog = ResourcesData::Instance();
    // Null catalog entries and locked heroes are skipped, which keeps the catalog order of the
    // rest.
    for (const HeroDatabase* h : catalog.GetHeroDatabases())
        if (h && h->unlocked()) p.heroesPack.emplace_back(h->heroID, h->level());
    for (const GunDatabase* g : catalog.GetGunDatabases())
        if (g && g->unlocked()) p.gunsPack.emplace_back(g->gunID, g->rank());
    p.gold = GameDatas::Gold();
    p.energy = GameDatas::Energy();
    p.vipLevel = GameDatas::playerLevel();
    p.playerExpCurrent = GameDatas::playerExpCurrent();
    // Needs the finished sums from the loop above: 10 normal, 4 hard and 1 very hard stars give
    // 15. The total and the hero count are stored as fields of their own because a leaderboard
    // query can order only by a field of the record.
    p.stars = p.starNormal + p.starHard + p.starVeryHard;
    p.heroesCount = int(p.heroesPack.size());
    return p;
}

void Profile::PushProfile(std::function<void(bool)> callback) const {
    if (GameSettings::OpenMap() || GameSettings::TestService()) {
        // Reports success although nothing was written, so the caller carries on as after a real
        // upload.
        if (callback) callback(true);
        return;
    }
    PushProfile(*this, std::move(callback));
}

void Profile::PushProfile(const Profile& profile, std::function<void(bool)> callback) {
    // An empty id would make the path "Profile/", the folder of all players, and not one record in
    // it.
    if (profile.id.empty()) return;
    onlineui::Busy(true);
    RealtimeDatabaseManager::UploadDatabaseJson(std::string(dataPath) + profile.id, JsonParse::ToJson(profile),
                                                [callback](bool ok) {
                                                    // Hidden before the callback runs: if the callback
                                                    // starts another request, that request's overlay is
                                                    // not taken down by this one.
                                                    onlineui::Busy(false);
                                                    if (callback) callback(ok);
                                                });
}

void Profile::GetProfile(const std::string& id, std::function<void(std::optional<Profile>)> callback) {
    // Unlike the upload and the deletion, an empty id is answered here, with an empty result.
    if (id.empty()) {
        if (callback) callback(std::nullopt);
        return;
    }
    onlineui::Busy(true);
    RealtimeDatabaseManager::DownloadDatabase(std::string(dataPath) + id, [id, callback](Snapshot s) {
        onlineui::Busy(false);
        std::optional<Profile> p;
        // A failed download, a missing record and a value that is not an object all leave p empty.
        if (s && s->value().is_object()) p = JsonParse::FromJson<Profile>(s->GetRawJsonValue());
        // A record filed under one player's key that claims to be another's is nobody's profile.
        if (p && p->id != id) {
            spdlog::warn("Profile: the record under '{}' claims the id '{}' and was refused", id, p->id);
            p.reset();
        }
        if (callback) callback(std::move(p));
    });
}

void Profile::GetTopProfiles(const std::string& property, std::function<void(std::vector<Profile>)> callback) {
    auto ref = RealtimeDatabaseManager::GetReference(dataPath);
    // Answered before the overlay goes up, so there is nothing to hide on this path.
    if (!ref) {
        if (callback) callback({});
        return;
    }
    onlineui::Busy(true);
    // Ascending order with the limit at the end keeps the 50 highest values, the highest last.
    RealtimeDatabaseManager::DownloadQuery(ref->OrderByChild(property).LimitToLast(50), [callback](Snapshot s) {
        onlineui::Busy(false);
        if (!s || !s->value().is_object() || s->value().empty()) {
            if (callback) callback({});
            return;
        }
        std::vector<Profile> profiles;
        for (auto& [key, v] : s->value().items()) {
            if (!v.is_object()) continue;
            // Turned back into text because the parser takes a string.
            Profile p = JsonParse::FromJson<Profile>(v.dump());
            if (p.id != key) {
                spdlog::warn("Leaderboard: the record under '{}' claims the id '{}' and was left out", key, p.id);
                continue;
            }
            profiles.push_back(std::move(p));
        }
        // The list is moved into the closure to wait for the ban list; mutable lets it be filtered
        // and moved out again.
        AccountAPI::GetListBanned([callback, profiles = std::move(profiles)](std::vector<std::string> banned) mutable {
            // Bans are applied after the limit of 50, so two banned players among 50 records leave
            // 48.
            std::erase_if(profiles, [&](const Profile& p) { return std::find(banned.begin(), banned.end(), p.id) != banned.end(); });
            if (callback) callback(std::move(profiles));
        });
    });
}

void Profile::DeleteProfile(const std::string& id, std::function<void(bool)> callback) {
    // As with the upload, an empty id would address the whole folder, here for deletion.
    if (id.empty()) return;
    onlineui::Busy(true);
    RealtimeDatabaseManager::DeleteDatabase(std::string(dataPath) + id, [callback](bool ok) {
        onlineui::Busy(false);
        if (callback) callback(ok);
    });
}

std::string Profile::CleanName(const std::string& name) { return engine::utf8::PlainLine(name); }

std::string Profile::CheckName(const std::string& name) {
    // The cleaned name is judged, so blanks at the ends do not count towards the limit and a name
    // of blanks alone is reported as empty.
    const std::string clean = CleanName(name);
    if (clean.empty()) return "notice_nameEmpty";
    size_t count = 0;
    // Next moves i past one whole character, so characters are counted and not bytes: "Zoé" has 4
    // bytes in UTF-8 but counts 3. A name of 24 passes, one of 25 is too long.
    for (size_t i = 0; i < clean.size(); ++count) engine::utf8::Next(clean, i);
    if (count > size_t(kMaxName)) return "notice_nameTooLong";
    return {};
}

}  // namespace redoubt
