#pragma once
// Another player's public profile over the board that lists them (the arena's rows): flag, name and id,
// level, stars per level, gold and energy, and the heroes and guns they own (owned first, the others
// locked). A player without a readable profile gets the notice "notice_noDataProfile".
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "online/Profile.h"

namespace redoubt {

class BoardProfilePlayer : public engine::Component, public IPopup {
public:
    engine::TemplateRef heroItemSource;
    engine::TemplateRef gunItemSource;
    std::string heroItemParent = "Frame/Heroes";
    std::string gunItemParent = "Frame/Guns";
    std::string buttonClose = "Frame/Close";
    FIELDS(heroItemSource, gunItemSource, heroItemParent, gunItemParent, buttonClose)

    std::string id;  ///< The player shown.

    void InitPopup() override {}
    void Awake() override;
    /// Reads the profile and shows it, or hides itself with a notice.
    void Setup(const std::string& playerId);
    void Show(const Profile& profile);

private:
    std::vector<engine::GameObject*> heroRows_, gunRows_;
};

}  // namespace redoubt
