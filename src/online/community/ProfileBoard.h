#pragma once
// The player's own profile board and what it shares with every list of players: the avatar (a national
// flag by its index in the catalog's avatar table), the profile view (name, id, level, stars, currencies,
// heroes, guns and VIP levels, owned ones first), and the flag picker that chooses the avatar.
//
// The own board renames the player when the name field is submitted, copies the id, saves a picture of
// itself for sharing, opens the makers' group and hosts the cloud-backup panel.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "online/Profile.h"

namespace redoubt {

/// Shows an avatar on its own image; an index beyond the table shows its last entry.
class ProfileAvatar : public engine::Component {
public:
    std::string loading;  ///< A child shown while the picture is set; empty: none.
    FIELDS(loading)
    int shown = -1;  ///< The avatar index shown.

    void SetNational(int index);
    void Loading(bool active);
};

/// The profile view of a board: fills its parts from a profile record.
class ProfileTable : public engine::Component {
public:
    engine::TemplateRef heroItemSource;
    engine::TemplateRef gunItemSource;
    engine::TemplateRef vipItemSource;
    std::string avatar = "Avatar";
    std::string playerNameInputField = "NameField";
    std::string idText = "Id";
    std::string countStageNormalText = "Stats/Normal";
    std::string countStageHardText = "Stats/Hard";
    std::string countStageVeryHardText = "Stats/VeryHard";
    std::string goldText = "Stats/Gold";
    std::string expText = "Stats/Energy";
    std::string vipLevelText = "VipName";
    std::string vipProcessText = "VipPoints";
    std::string vipProcess = "VipProgress";
    std::string vipIcon = "Vip";
    std::string heroItemParent = "Heroes";
    std::string gunItemParent = "Guns";
    std::string vipItemParent = "Vips";
    FIELDS(heroItemSource, gunItemSource, vipItemSource, avatar, playerNameInputField, idText, countStageNormalText,
           countStageHardText, countStageVeryHardText, goldText, expText, vipLevelText, vipProcessText, vipProcess,
           vipIcon, heroItemParent, gunItemParent, vipItemParent)

    std::string id;  ///< The id shown.

    void Start() override;
    /// Leaving the name field (a tap elsewhere) ends the editing as Return does.
    void Update() override;
    void Setup(const Profile& profile);
    /// The id as the board shows it: its head and tail about an ellipsis, which fits the card at every
    /// shape (the copy button copies it whole).
    static std::string ShownId(const std::string& id);
    /// Puts the id on the clipboard.
    void CopyId();
    /// The name field's submission: a name that passes `Profile::CheckName` is saved; any other gets a notice
    /// and the field shows the saved name again.
    void Rename(const std::string& entered);

private:
    std::vector<engine::GameObject*> heroRows_, gunRows_, vipRows_;
    bool editing_ = false;
};

class BackupTable;

/// The own profile board, opened from the header's player panel.
class BoardProfile : public engine::Component, public IBoard {
public:
    std::string profileTable = "Frame/Body";
    std::string backupTable = "Frame/Body/Backup";
    std::string buttonCopy = "Frame/Body/CopyId";
    std::string buttonShare = "Frame/Body/Buttons/Share";
    std::string buttonGroup = "Frame/Body/Buttons/Group";
    std::string buttonLeaderboard = "Frame/Body/Buttons/Leaderboard";
    std::string buttonFlag = "Frame/Body/ChangeFlag";
    FIELDS(profileTable, backupTable, buttonCopy, buttonShare, buttonGroup, buttonLeaderboard, buttonFlag)

    static constexpr const char* kShareFile = "myProfile.png";
    int shares = 0;  ///< Pictures saved for sharing.

    void Awake() override;
    void OnBegin() override;
    void OnClose() override {}
    void ProfileSetup();
    void BackupSetup();
    /// Saves a picture of the screen as "myProfile.png" in the player's folder and puts its path on the
    /// clipboard, the desktop's way of handing a picture to another program.
    void Share();
    void GoToGroup();

private:
    void Fill();
};

/// One flag of the picker; a tap makes it the player's avatar.
class FlagItem : public engine::Component {
public:
    std::string selectObj = "Select";
    std::string avatar = "Flag";
    FIELDS(selectObj, avatar)
    int avartarIndex = -1;

    void Awake() override;
    void Start() override;
    void SetCountry(int index);
    void Select();
};

/// The flag picker: one item per avatar of the catalog, made one a frame the first time it opens.
class BoardNationalFlag : public engine::Component, public IBoard {
public:
    engine::TemplateRef flagItemSource;
    std::string flagItemParent = "Frame/Body/List/Content";
    FIELDS(flagItemSource, flagItemParent)

    void Awake() override;
    void OnEnable() override;
    void OnBegin() override {}
    void OnClose() override {}

private:
    engine::Routine IESetup();
};

}  // namespace redoubt
