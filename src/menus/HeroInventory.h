#pragma once
// The hero board ("BoardHero"): a list of every hero of the catalog and a panel for the one chosen, with
// its portrait, level and experience, rank stars, skills and intrinsics, and the actions its state allows:
// unlock with gold, try it in a trial battle, raise its level with energy and its rank with gold, spend
// and reset skill points, and put it into or take it out of the lineup of at most two heroes.
//
// All hero progress lives in the saved data behind the catalog entries; the board only reads it and
// changes it through their setters.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/Ids.h"
#include "foundation/Notices.h"

namespace redoubt {
class HeroDatabase;
}

namespace redoubt::menus {

class HeroInventory;

/// The emblems of a hero's skills and intrinsics: the hero's own, else the menus' common ones.
engine::SpriteRef StrengthIcon(const HeroDatabase& hero);
engine::SpriteRef SkillIcon(const HeroDatabase& hero);
engine::SpriteRef IntrinsicIcon(const HeroDatabase& hero, int index);

/// The rank slots and filled stars of a hero: children "Star1".. each with a "Full" child.
class HeroRankDisplay : public engine::Component {
public:
    void Setup(const HeroDatabase& hero);
    void Setup(int current, int max);
};

/// The large portrait with the hero's name, level and experience bar.
class HeroPreview : public engine::Component {
public:
    std::string icon = "Portrait", iconGray = "Grey/Portrait", expBar = "Exp/Fill", heroNameText = "Name",
                heroLevelText = "Level", expProgressText = "Exp/Text", lockObj = "Lock", grayObj = "Grey",
                previewObj = "Portrait";
    FIELDS(icon, iconGray, expBar, heroNameText, heroLevelText, expProgressText, lockObj, grayObj, previewObj)

    int level = 0;
    int exp = 0;
    const HeroDatabase* database = nullptr;

    void Setup(const HeroDatabase& hero);
    void ShowUnlockAnimation();
    void PingHero();
    void DisplayExp(const HeroDatabase& hero);

private:
    engine::Routine IEDisplayExp(const HeroDatabase* hero);
    engine::Routine IEUnlock();
    engine::Routine IEPingHero();
    engine::RoutineId displayExp_{};
};

/// The floating information of a skill or intrinsic.
class PopupInfoSkillHero : public engine::Component {
public:
    std::string titleText = "Board/Title", describeText = "Board/Text", board = "Board";
    FIELDS(titleText, describeText, board)
    void Awake() override;
    void Setup(const std::string& title, const std::string& describe, engine::Vec3 position, engine::Vec3 offset);
};

/// The glow pulse on an upgraded skill's icon: the glow falls, the picture changes, the glow rises.
class IconBloom : public engine::Component {
public:
    float bloom = 10;
    void Highlight();
    void ChangeSprite(const engine::SpriteRef& sprite);

private:
    engine::Routine IEAction(engine::SpriteRef sprite);
    void Apply();
};

/// One skill row: icon, rank of the skill, ten point dots, short description, upgrade and info buttons.
class HeroInventorySkill : public engine::Component {
public:
    std::string icon = "Icon", upgradeHighlightObj = "Glow", maskUpgrade = "Upgrade/Mask", pointParent = "Dots",
                rankText = "RankPlate/Rank", describeText = "Describe", nameText = "Name", upgradeButton = "Upgrade",
                infoButton = "Info", popupInfoSkillHero = "SkillInfo";
    FIELDS(icon, upgradeHighlightObj, maskUpgrade, pointParent, rankText, describeText, nameText, upgradeButton,
           infoButton, popupInfoSkillHero)

    std::function<void()> onUpgrade;
    std::string skillName, describe;

    void Awake() override;
    void Setup(const engine::SpriteRef& iconSpr, int level, const std::string& skillName, const std::string& describe,
               const std::string& sortDescribe, bool activeUpgrade, std::function<void()> onUpgrade);
    void Upgrade();
    void ShowInfo();
    void Highlight();
};

/// One intrinsic row.
class HeroInventoryIntrinsic : public engine::Component {
public:
    std::string nameText = "Name", describeToUnlockText = "Unlock", levelText = "Level", icon = "Icon",
                background = "", activeObj = "Active", lockObj = "Lock", popupInfoSkillHero = "SkillInfo";
    FIELDS(nameText, describeToUnlockText, levelText, icon, background, activeObj, lockObj, popupInfoSkillHero)

    std::string skillName, describe;

    void Awake() override;
    void Setup(const std::string& skillName, const std::string& describe, const engine::SpriteRef& iconSpr,
               const std::string& describeToUnlock, bool unlocked, int level);
    void ShowInfo();
};

/// One list cell.
class HeroInventoryItem : public engine::Component {
public:
    std::string selectObj = "Select", usedObj = "Used", lockObj = "Lock", icon = "Icon", iconGray = "IconGrey",
                noticeUnlockText = "Notice", levelText = "Level", noticeNode = "Dot";
    engine::SpriteRef iconAnonymous;
    FIELDS(selectObj, usedObj, lockObj, icon, iconGray, noticeUnlockText, levelText, noticeNode, iconAnonymous)

    const HeroDatabase* heroDatabase = nullptr;

    void Awake() override;
    void Setup(const HeroDatabase* hero);
    void Select(bool selected);
    void OnSelect();
    void UpdateLeevelText(const std::any&);
    void OnPointsChanged(const std::any& payload);
};

class HeroUsedTableItem : public engine::Component {
public:
    std::string icon = "Icon", nameText = "Name";
    FIELDS(icon, nameText)
    HeroID heroID = HeroID::none;
    void Awake() override;
    void OnSelect();
};

/// The lineup picker shown when the lineup is full: a tap on one of the two heroes replaces it.
class HeroUsedTable : public engine::Component {
public:
    std::string rows = "Frame/Rows", closeButton = "Frame/Close";
    FIELDS(rows, closeButton)
    std::function<void(HeroID)> callBack;
    void Awake() override;
    void Open(std::function<void(HeroID)> callBack);
    void Select(HeroUsedTableItem* row);
};

class HeroInventory : public engine::Component {
public:
    std::string heroItemParent = "Frame/Body/List/Content";
    engine::TemplateRef heroItemSource{"menus/hero_cell"};
    std::string heroPreview = "Frame/Body/Hero/Preview", heroRankDisplay = "Frame/Body/Hero/Rank";
    std::string buttonUnlockByGold = "Frame/Body/Hero/Actions/Unlock", buttonTry = "Frame/Body/Hero/Actions/Try",
                buttonUpgrade = "Frame/Body/Hero/Actions/Upgrade", buttonUpgradeRank = "Frame/Body/Hero/Actions/UpgradeRank",
                buttonSelect = "Frame/Body/Hero/Actions/Use", buttonRemove = "Frame/Body/Hero/Actions/Remove",
                buttonReset = "Frame/Body/Skills/Points/Reset";
    std::string noticeUnlock = "Frame/Body/Hero/NoticeUnlock";
    std::string upgradeText = "Frame/Body/Hero/Actions/Upgrade/Label",
                upgradeRankText = "Frame/Body/Hero/Actions/UpgradeRank/Label",
                noticeUnlockText = "Frame/Body/Hero/NoticeUnlock/Text",
                unlockByGoldText = "Frame/Body/Hero/Actions/Unlock/Label";
    std::string heroUsedTable = "LineupPicker";
    std::string basicSkill = "Frame/Body/Skills/Basic", mainSkill = "Frame/Body/Skills/Main";
    std::string pointsUpgradeSkillText = "Frame/Body/Skills/Points/Value";
    std::vector<std::string> heroInventoryIntrinsics{"Frame/Body/Skills/Intrinsics/Intrinsic1",
                                                     "Frame/Body/Skills/Intrinsics/Intrinsic2",
                                                     "Frame/Body/Skills/Intrinsics/Intrinsic3"};
    FIELDS(heroItemParent, heroItemSource, heroPreview, heroRankDisplay, buttonUnlockByGold, buttonTry, buttonUpgrade,
           buttonUpgradeRank, buttonSelect, buttonRemove, buttonReset, noticeUnlock, upgradeText, upgradeRankText,
           noticeUnlockText, unlockByGoldText, heroUsedTable, basicSkill, mainSkill, pointsUpgradeSkillText,
           heroInventoryIntrinsics)

    HeroID heroIDInit = HeroID::scarlett;
    bool generateHeroesListSuccess = false;
    std::vector<const HeroDatabase*> heroDatabases;
    std::vector<engine::GameObject*> itemObjs;
    HeroInventoryItem* heroInventoryItem = nullptr;
    std::vector<HeroInventoryItem*> heroInventoryItems;

    void Awake() override;
    void Setup() { HeroListSetup(); }
    void HeroListSetup();
    void Select(HeroInventoryItem* cell);
    HeroInventoryItem* GetHeroInventoryItem(HeroID id);
    /// The shown hero, or null.
    const HeroDatabase* hero() const;

    void UnlockByGold();
    void Try();
    void Upgrade();
    void UpgradeRank();
    void UseHero();
    void RemoveHero();
    void RemoveHero(HeroID id);
    void ResetLevelSkill();
    void UpgradeBasicStrength();
    void UpgradeMainSkill();
    int expForUpgradeLevel() const;

    void ShowHero(HeroInventoryItem* cell);

private:
    void SetupHeroList();
    void UISetup();
    void SkillSetup();
    void IntrinsicSetup();
    void NoticeUpgradeRank();
    void InsertHero(HeroID id);
    void UpgradeSkill(bool basic);
    engine::Routine IEGenerateHeroList(std::function<void()> callBack);
    engine::RoutineId generateHeroList_{};
    std::vector<engine::GameObject*> rows_;
};

/// The board "BoardHero": the hero inventory on its own object.
class BoardHero : public BasicBoard, public IBoardBack {
public:
    HeroInventory* heroInventory = nullptr;
    void Awake() override;
    void OnBegin() override;
    /// Opens the board on that hero: the list is built again and shows it.
    void SelectHero(HeroID heroID);
    /// Escape closes a skill's information, then the lineup picker, before the board.
    bool OnBack() override;
};

/// The confirmation that offers a hero (the popup "BoardConfirmUnlockHero"): a plain confirmation with the
/// hero's picture beside the question.
class BoardNoticeUnlockHero : public BoardConfirm {
public:
    std::string image = "Frame/Hero";
    FIELDS_EXTEND(BoardConfirm, image)
    void SetHero(HeroID heroID);
};

}  // namespace redoubt::menus
