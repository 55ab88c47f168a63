/*
 * Deletes the stored records of the players whose entry under "PlayerBanned" is true, either in
 * one call on a given store or one player per frame from a scene's button. Both ways take their
 * ids from BannedIds and delete through ClearOne, so they agree on who is banned and what goes.
 * The list itself is only read. While the button's routine runs, loading greys the button out and
 * turns further calls away.
 */
#include "online/community/BannedTool.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "database/Database.h"
#include "engine/ui/Controls.h"
#include "menus/MenuParts.h"
#include "online/OnlinePlatform.h"

namespace redoubt {

REGISTER_COMPONENT(PlayerBannedManager)

using engine::GameObject;

namespace {

// Only the boolean true bans: an id set to false, to a number or to a string is passed over. A
// missing list gives no ids.
std::vector<std::string> BannedIds(database::Database& db) {
    std::vector<std::string> ids;
    auto list = db.Get(database::Auth::Operator(), "PlayerBanned");
    if (list && list->is_object())
        for (auto& [id, v] : list->items())
            if (v.is_boolean() && v.get<bool>()) ids.push_back(id);
    return ids;
}

/// Removes one banned player's records; the number removed, and what failed.
int ClearOne(database::Database& db, const std::string& id, std::vector<std::string>& errors) {
    int removed = 0;
    for (const std::string& path : BannedRecordPaths(id)) {
        // Read before the removal, so that only records that were there count: a profile and one
        // tournament result make 2, though three paths are tried.
        auto had = db.Get(database::Auth::Operator(), path);
        if (auto failed = db.Remove(database::Auth::Operator(), path)) {
            errors.push_back(path + ": " + failed.Text());
            // A failed path does not stop the others.
            continue;
        }
        if (had && !had->is_null()) ++removed;
    }
    spdlog::info("delete success: {}", id);
    return removed;
}

}  // namespace

std::vector<std::string> BannedRecordPaths(const std::string& id) {
    return {"Profile/" + id, "Tournament/normal/playerDatas/" + id, "Tournament/myrdex/playerDatas/" + id};
}

BannedCleanup ClearBannedProfiles(database::Database& db) {
    BannedCleanup done;
    done.ids = BannedIds(db);
    for (const std::string& id : done.ids) done.removed += ClearOne(db, id, done.errors);
    return done;
}

void PlayerBannedManager::Awake() { menus::Bind(gameObject(), button, [this] { ClearBannedProfile(); }); }

void PlayerBannedManager::Update() {
    if (GameObject* b = gameObject().Find(button))
        if (auto* control = b->Get<engine::Button>()) control->interactable = !loading;
}

void PlayerBannedManager::ClearBannedProfile() {
    if (loading) return;
    database::Database* db = OnlinePlatform::Get().embedded();
    if (!db) {
        menus::SetText(gameObject(), status, "A server's store is cleaned on the server: redoubt-server --data DIR --clear-banned");
        return;
    }
    StartRoutine(IEClearProfiles(BannedIds(*db)));
}

// The ids come by value because the routine outlives the call; a reference would dangle after the
// first wait.
engine::Routine PlayerBannedManager::IEClearProfiles(std::vector<std::string> ids) {
    loading = true;
    int removed = 0;
    std::vector<std::string> errors;
    for (const std::string& id : ids) {
        // Fetched again for each player, since a frame passes between two turns and the store may
        // have gone meanwhile.
        database::Database* db = OnlinePlatform::Get().embedded();
        if (!db) break;
        removed += ClearOne(*db, id, errors);
        menus::SetText(gameObject(), status, fmt::format("Cleared {}", id));
        co_await engine::NextFrame();
    }
    ++runs;
    loading = false;
    menus::SetText(gameObject(), status,
                   errors.empty() ? fmt::format("{} banned players, {} records removed", ids.size(), removed)
                                  : fmt::format("{} records removed; failed: {}", removed, errors.front()));
}

}  // namespace redoubt
