#pragma once
// The clean-up of banned players: the profile and both tournament results of every player the ban list
// holds are removed. An operator runs it on a server's store with `redoubt-server --data DIR
// --clear-banned` (the server stopped, since the store is its alone), or on the embedded store of a
// player's folder from the developer scene "BannedTool", whose one button is "Clear banned profile".
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"

namespace database {
class Database;
}

namespace redoubt {

/// What one clean-up did.
struct BannedCleanup {
    std::vector<std::string> ids;  ///< the banned players, in the list's order
    int removed = 0;               ///< records removed
    std::vector<std::string> errors;
};

/// The records of a banned player that the clean-up removes, in its order.
std::vector<std::string> BannedRecordPaths(const std::string& id);
/// Runs the whole clean-up as the store's operator.
BannedCleanup ClearBannedProfiles(database::Database& db);

/// The developer scene's tool: one button while no clean-up runs.
class PlayerBannedManager : public engine::Component {
public:
    std::string button = "Panel/Clear";
    std::string status = "Panel/Status";
    FIELDS(button, status)

    bool loading = false;
    int runs = 0;

    void Awake() override;
    void Update() override;
    void ClearBannedProfile();

private:
    engine::Routine IEClearProfiles(std::vector<std::string> ids);
};

}  // namespace redoubt
