#pragma once
// The leaderboards: the public profiles of all players ranked by gold, owned heroes, stars or level, one
// tab page each, the 50 highest without banned players. The own row, when listed, wears a frame and stays
// in view at the list's edge while scrolled away; a tap on a row opens that player's profile; moderators
// (test builds) see a button that bans the player.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "online/Profile.h"

namespace redoubt {

/// One row: place or medal, flag, level badge, name and the value ranked by.
class PlayerLeaderboardItem : public engine::Component {
public:
    std::string rankIcon = "Medal";
    std::string rankText = "Place";
    std::string nameText = "Name";
    std::string valueText = "Value";
    std::string avatar = "Avatar";
    std::string vipIcon = "Vip";
    std::string borderMineObj = "Mine";
    std::string buttonBan = "Ban";
    std::vector<std::string> backgrounds{"BackMine", "BackGold", "BackSilver", "BackBronze", "Back"};
    FIELDS(rankIcon, rankText, nameText, valueText, avatar, vipIcon, borderMineObj, buttonBan, backgrounds)

    std::string id;
    bool mine = false;
    int background = -1;

    void Awake() override;
    void Start() override;
    void Setup(int rank, const Profile& data, LeaderboardType type);
    void SetBackground(int index);
    void ShowProfile();
    void Ban();
    /// The value line of a type: "<gold> 1,250", "Heroes: 3", "<star> 40", "VIPs: 2".
    static std::string ValueText(const Profile& data, LeaderboardType type);
};

/// A tab page: reads the ranking of its type and lists it, highest first.
class LeaderboardGenerator : public engine::Component {
public:
    LeaderboardType type = LeaderboardType::gold;
    engine::TemplateRef itemObjSource;
    std::string itemParent = "List/Content";
    std::string list = "List";
    std::string pinnedRow = "Pinned";
    std::string noticeNoData = "NoData";
    FIELDS(type, itemObjSource, itemParent, list, pinnedRow, noticeNoData)

    int fillings = 0;  ///< Readings answered.
    std::vector<Profile> shown;

    void Setup();
    void Generate(std::vector<Profile> profiles);
    void LateUpdate() override;

private:
    std::vector<engine::GameObject*> itemObjs_;
    engine::GameObject* ownRow_ = nullptr;
    int asked_ = 0;
};

class BoardLeaderboard : public engine::Component, public IBoard {
public:
    std::vector<std::string> tabs;        ///< Child paths of the pages; a page is named by its object's name.
    std::vector<std::string> buttonTabs;  ///< Their tab buttons, in the same order.
    FIELDS(tabs, buttonTabs)

    void Awake() override;
    void OnBegin() override;
    void OnClose() override {}
    void SetTab(const std::string& tabName);
};

}  // namespace redoubt
