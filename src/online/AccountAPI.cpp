/*
 * Reads and writes the ban list through the realtime database and turns what comes back into plain
 * ids or a yes or no. Each request raises the busy state before it is sent and lowers it first
 * thing in its answer, before the caller hears the result.
 */
#include "online/AccountAPI.h"

#include <spdlog/spdlog.h>

#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"

namespace redoubt {

void AccountAPI::GetListBanned(std::function<void(std::vector<std::string>)> callback) {
    onlineui::Busy(true);
    RealtimeDatabaseManager::DownloadDatabase(path, [callback](Snapshot s) {
        onlineui::Busy(false);
        std::vector<std::string> ids;
        if (s && s->value().is_object())
            for (auto& [id, v] : s->value().items())
                if (v.is_boolean() && v.get<bool>()) ids.push_back(id);
        if (callback) callback(std::move(ids));
    });
}

void AccountAPI::Ban(const std::string& id) {
    if (id.empty()) {
        spdlog::warn("Ban list: no player id given; nothing written");
        return;
    }
    onlineui::Busy(true);
    RealtimeDatabaseManager::UploadDatabase(std::string(path) + id, true, [id](bool ok) {
        onlineui::Busy(false);
        // Only the store's operator writes the list: a player's ban is refused and says so in the log.
        if (!ok) spdlog::warn("Ban list: banning {} was refused: {}", id, RealtimeDatabaseManager::lastError());
    });
}

void AccountAPI::IsBanned(const std::string& id, std::function<void(bool)> callback) {
    // With an empty id the path would name the whole list, so the answer is given at once and no
    // request is made.
    if (id.empty()) {
        if (callback) callback(false);
        return;
    }
    onlineui::Busy(true);
    RealtimeDatabaseManager::DownloadDatabase(std::string(path) + id, [callback](Snapshot s) {
        onlineui::Busy(false);
        // The type is tested before the value is read, so a stored number or text counts as not
        // banned.
        bool banned = s && s->value().is_boolean() && s->value().get<bool>();
        if (callback) callback(banned);
    });
}

}  // namespace redoubt
