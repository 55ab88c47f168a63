#include "online/Profile.h"

#include <spdlog/spdlog.h>

#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Settings.h"
#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"

namespace redoubt {

Profile Profile::GetMineProfile() {
    Profile p;
    p.id = GameDatas::playerID();
    p.playerName = GameDatas::playerName();
    p.playerAvtIndex = GameDatas::playerAvartarIndex();
    p.countryCode = int(GameDatas::countryCode());
    for (int stage = 1; stage <= GameDatas::stageMax(); ++stage) {
        p.starNormal += GameDatas::GetStarsStage(stage, GameLevel::normal);
        p.starHard += GameDatas::GetStarsStage(stage, GameLevel::hard);
        p.starVeryHard += GameDatas::GetStarsStage(stage, GameLevel::veryHard);
    }
    const ResourcesData& catalog = ResourcesData::Instance();
    for (const HeroDatabase* h : catalog.GetHeroDatabases())
        if (h && h->unlocked()) p.heroesPack.emplace_back(h->heroID, h->level());
    for (const GunDatabase* g : catalog.GetGunDatabases())
        if (g && g->unlocked()) p.gunsPack.emplace_back(g->gunID, g->rank());
    p.gold = GameDatas::Gold();
    p.energy = GameDatas::Energy();
    p.vipLevel = GameDatas::playerLevel();
    p.playerExpCurrent = GameDatas::playerExpCurrent();
    p.stars = p.starNormal + p.starHard + p.starVeryHard;
    p.heroesCount = int(p.heroesPack.size());
    return p;
}

void Profile::PushProfile(std::function<void(bool)> callback) const {
    if (GameSettings::OpenMap() || GameSettings::TestService()) {
        if (callback) callback(true);
        return;
    }
    PushProfile(*this, std::move(callback));
}

void Profile::PushProfile(const Profile& profile, std::function<void(bool)> callback) {
    if (profile.id.empty()) return;
    onlineui::Busy(true);
    RealtimeDatabaseManager::UploadDatabaseJson(std::string(dataPath) + profile.id, JsonParse::ToJson(profile),
                                                [callback](bool ok) {
                                                    onlineui::Busy(false);
                                                    if (callback) callback(ok);
                                                });
}

void Profile::GetProfile(const std::string& id, std::function<void(std::optional<Profile>)> callback) {
    if (id.empty()) {
        if (callback) callback(std::nullopt);
        return;
    }
    onlineui::Busy(true);
    RealtimeDatabaseManager::DownloadDatabase(std::string(dataPath) + id, [id, callback](Snapshot s) {
        onlineui::Busy(false);
        std::optional<Profile> p;
        if (s && s->value().is_object()) p = JsonParse::FromJson<Profile>(s->GetRawJsonValue());
        // A record filed under one player's key that claims to be another's is nobody's profile.
        if (p && p->id != id) {
            spdlog::warn("Profile: the record under '{}' claims the id '{}' and was refused", id, p->id);
            p.reset();
        }
        if (callback) callback(std::move(p));
    });
}

}  // namespace redoubt
