#pragma once
// Another player's public profile over the board that lists them (arena, tournament and leaderboard rows):
// the same profile view as the own board (flag, name and id, level, stars per level, gold and energy, the
// heroes, guns and levels, owned ones first), without the own board's editing. A player without a readable
// profile gets the notice "notice_noDataProfile".
#include <string>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "online/Profile.h"

namespace redoubt {

class BoardProfilePlayer : public engine::Component, public IPopup {
public:
    std::string profileTable = "Frame";  ///< The child that carries the profile view.
    std::string buttonClose = "Frame/Close";
    FIELDS(profileTable, buttonClose)

    std::string id;  ///< The player shown.

    void InitPopup() override {}
    void Awake() override;
    /// Reads the profile and shows it, or hides itself with a notice.
    void Setup(const std::string& playerId);
    void Show(const Profile& profile);
};

}  // namespace redoubt
