#pragma once
// The ban list: "PlayerBanned/" holds, per player id, true for a banned player (false counts as not banned).
// Only the operator writes it (content/database/rules.yaml); the game reads it to keep banned players out of
// the arena and the top lists.
#include <functional>
#include <string>
#include <vector>

namespace redoubt {

class AccountAPI {
public:
    static constexpr const char* path = "PlayerBanned/";

    /// The ids stored with true, in stored order; empty when nothing could be read.
    static void GetListBanned(std::function<void(std::vector<std::string>)> callback);
    /// Writes true under the id; no callback. An empty id writes nothing (it would name the whole list).
    static void Ban(const std::string& id);
    /// The stored flag, false when nothing was read.
    static void IsBanned(const std::string& id, std::function<void(bool)> callback);
};

}  // namespace redoubt
