/*
 * Fills and ages an arena room from a test scene. On start it posts a series of results for the
 * player through the normal ArenaAPI path, one after another, while the buttons add rivals or move
 * the room's creation time back. Those two actions write straight into the embedded store with
 * operator rights, so they refuse to run against a remote one, and both need the player's entry to
 * name a room. Progress and refusals go to the log and the status text.
 */
#include "online/arena/ArenaBots.h"

#include <spdlog/spdlog.h>

#include "database/Database.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/GameDatas.h"
#include "foundation/SceneLoading.h"
#include "online/OnlinePlatform.h"
#include "online/Profile.h"
#include "online/arena/ArenaAPI.h"

namespace redoubt {

REGISTER_COMPONENT(GameArenaServerManager)

namespace {

int Draw(int lo, int hi) {
    engine::Random* r = engine::Services::random;
    // Without a random service every draw gives lo. The lookup in kNames passes the array's size
    // as hi, so hi itself has to stay outside the range.
    return r ? r->Range(lo, hi) : lo;
}

void BindAt(engine::GameObject& scope, const std::string& path, std::function<void()> fn) {
    // The path is looked up in the whole scene, not below scope. A missing object or button is
    // skipped, so a scene may leave some of them out.
    if (engine::GameObject* o = scope.scene().Find(path))
        if (auto* b = o->Get<engine::Button>()) b->onClick.push_back(std::move(fn));
}

const char* kNames[] = {"Vanguard", "Ironclad", "Bastion", "Sentinel", "Rampart", "Warden", "Citadel", "Bulwark",
                        "Palisade", "Outpost", "Garrison", "Trench", "Parapet", "Keep", "Watchtower", "Moat"};

}  // namespace

void GameArenaServerManager::Start() {
    BindAt(gameObject(), "Menu/Panel/Buttons/Rivals9", [this] { AddRivals(9); });
    BindAt(gameObject(), "Menu/Panel/Buttons/Rivals45", [this] { AddRivals(45); });
    BindAt(gameObject(), "Menu/Panel/Buttons/Age", [this] { AgeRoom(); });
    BindAt(gameObject(), "Menu/Panel/Buttons/Menu", [this] { BackToMenu(); });
    // Posting begins at once and runs alongside the buttons.
    StartRoutine(IEPostBot());
}

void GameArenaServerManager::Status(const std::string& text) {
    // Logged first, so the message is kept even when the scene has no status text.
    spdlog::info("Arena bots: {}", text);
    if (engine::GameObject* o = gameObject().scene().Find(statusText))
        if (auto* t = o->Get<engine::Text>()) t->text = text;
}

engine::Routine GameArenaServerManager::IEPostBot() {
    loading = true;
    for (int i = 0; i < posts; ++i) {
        Arena::RankData::Room::PlayerData data;
        data.countryCode = GameDatas::countryCode();
        data.heroesUsed = GameDatas::heroesUsed();
        // All posts carry the player's own id, so they compete for one record in the room, and a
        // post that does not beat the stored result leaves it unchanged.
        data.id = GameDatas::playerID();
        data.playerName = "Player - " + std::to_string(Draw(9999, 99999));
        data.time = TimeSpan::FromMinutes(Draw(10, 20));
        data.vipLevel = GameDatas::playerLevel();
        data.avartaIndex = GameDatas::playerAvartarIndex();
        data.wave = 8;
        bool answered = false;
        // Success and failure both count as an answer, so one failed post does not hold up the
        // rest.
        ArenaAPI::PostData(std::move(data), [&answered](bool) { answered = true; });
        // Waiting here keeps the posts in sequence. The first may still have to place the player
        // in a room, and the next should find that entry already written. The flag is a local of
        // this suspended routine, so the callback can set it by reference.
        co_await engine::Until([&answered] { return answered; });
        posted = i + 1;
        Status(fmt::format("Posted {} of {} results", posted, posts));
    }
    loading = false;
}

void GameArenaServerManager::AddRivals(int count) {
    OnlinePlatform& platform = OnlinePlatform::Get();
    database::Database* db = platform.embedded();
    // The writes below need direct access to the store, which a remote server does not give.
    if (platform.remote() || !db) {
        Status("Rivals are written into the embedded store only");
        return;
    }
    ArenaAPI::GetPlayerData(GameDatas::playerID(), [this, count, db](Arena::PlayerData entry) {
        if (entry.room < 0) {
            Status("You have no room yet: open the arena board first");
            return;
        }
        for (int i = 0; i < count; ++i) {
            // Draws from this range have seven digits, as in bot1234567. A repeated id overwrites
            // the earlier rival, so the room can gain fewer members than count.
            const std::string id = fmt::format("bot{:07d}", Draw(1000000, 9999999));
            Arena::RankData::Room::PlayerData bot;
            bot.id = id;
            bot.playerName = fmt::format("{} {}", kNames[Draw(0, int(std::size(kNames)))], Draw(10, 100));
            bot.vipLevel = Draw(0, 10);
            bot.avartaIndex = Draw(0, 40);
            bot.countryCode = CountryCode(Draw(1, 250));
            bot.heroesUsed = {HeroID(Draw(0, 8))};
            bot.wave = Draw(1, 25);
            bot.time = TimeSpan::FromSeconds(Draw(60, 1800));
            const std::string room = ArenaAPI::RoomPath(entry.rank, entry.room);
            // The records go through the same JsonParse::ToJson that ArenaAPI uses for its
            // uploads, so rivals are read back like real players.
            auto member = database::Value::parse(JsonParse::ToJson(bot));
            // The rival's own league entry, pointing at the same rank and room as the player's.
            auto place = database::Value::parse(JsonParse::ToJson(Arena::PlayerData{id, entry.rank, entry.room}));
            // A public profile too, so the row opens one.
            Profile profile;
            profile.id = id;
            profile.playerName = bot.playerName;
            profile.playerAvtIndex = bot.avartaIndex;
            profile.countryCode = int(bot.countryCode);
            profile.starNormal = Draw(10, 120);
            // Hard stars reach at most half the normal ones: 31 normal stars give Draw(0, 16), so
            // up to 15.
            profile.starHard = Draw(0, profile.starNormal / 2 + 1);
            profile.stars = profile.starNormal + profile.starHard;
            profile.heroesPack = {{bot.heroesUsed[0], Draw(1, 40)}};
            profile.gunsPack = {{GunID::miniGun, Draw(1, 6)}, {GunID::laserGun, Draw(1, 6)}};
            profile.gold = Draw(100, 90000);
            profile.energy = Draw(0, 400);
            profile.vipLevel = bot.vipLevel;
            profile.heroesCount = 1;
            auto card = database::Value::parse(JsonParse::ToJson(profile));
            // Set returns something that tests true on refusal, so the chain stops at the first
            // refused write. Rivals and records written before that stay in the store.
            if (db->Set(database::Auth::Operator(), room + "/playerDatas/" + id, member) ||
                db->Set(database::Auth::Operator(), std::string(Profile::dataPath) + id, card) ||
                db->Set(database::Auth::Operator(), std::string(ArenaAPI::root) + "playerDatas/" + id, place)) {
                Status("The store refused a rival");
                return;
            }
        }
        Status(fmt::format("{} rivals joined rank {}, room {}", count, entry.rank, entry.room));
    });
}

void GameArenaServerManager::AgeRoom() {
    OnlinePlatform& platform = OnlinePlatform::Get();
    database::Database* db = platform.embedded();
    if (platform.remote() || !db) {
        Status("Rooms are aged in the embedded store only");
        return;
    }
    ArenaAPI::GetPlayerData(GameDatas::playerID(), [this, db](Arena::PlayerData entry) {
        if (entry.room < 0) {
            Status("You have no room yet: open the arena board first");
            return;
        }
        Arena::RankData::Room::Info info;
        // 26 hours back puts a room with a duration of 24 two hours past it, so PostData no longer
        // places new players there.
        info.setTimeCreated(DateTime::UtcNow() - TimeSpan::FromHours(26));
        // Just the timestamp is replaced; the map stored beside it in the room's info stays as it
        // was.
        const std::string path = ArenaAPI::RoomPath(entry.rank, entry.room) + "/info/timeCreatedJson";
        // A true value means the store refused the write, as in AddRivals.
        if (db->Set(database::Auth::Operator(), path, info.timeCreatedJson)) {
            Status("The store refused the change");
            return;
        }
        Status(fmt::format("Rank {}, room {} is now past its closing time", entry.rank, entry.room));
    });
}

void GameArenaServerManager::BackToMenu() { LoadingManager::LoadScene("GameMenu"); }

}  // namespace redoubt
