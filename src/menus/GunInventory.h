#pragma once
// The gun picker of the stage-select board and the inventory board, with its two information panels.
//
// A scrolling list shows every gun the catalog offers and three empty cells; five slots show the saved gun
// loadout. A tap shows a gun in the panels, a second tap on the same owned gun puts it into the loadout (a
// ghost of its card flies to its slot), a tap on a filled slot takes the gun out. Locked guns are bought
// with gold after a confirmation; owned guns climb one rank at a time up to rank 5 with gold, through a
// button that shows the next rank's gains first and buys on the second press. The gun side and the item
// side share one panel area through the slider (1: guns, 0: items).
//
// The components find their parts by child paths, bound in code; the fields name those paths.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {
class GunDatabase;
class GunData;
}  // namespace redoubt

namespace redoubt::menus {

class GunInventory;
class ItemInventory;

/// Up to five rank stars: star i shows while i < the rank.
class GunRankDisplay : public engine::Component {
public:
    void SetRank(int rank);
    int rank = 0;
};

/// A gun's card: its picture, rank stars and battle price; grey without a picture (an empty cell).
class GunPreview : public engine::Component {
public:
    std::string icon = "Icon", rankDisplay = "Rank", priceText = "Price", bg = "Bg";
    FIELDS(icon, rankDisplay, priceText, bg)
    void Setup(const engine::SpriteRef& iconSpr, int rank, int price);
};

/// Moves the slider that chooses the gun side (1) or the item side (0) over 0.3 s of real time, and keeps
/// the pages under it in step with its value.
class SlideInventory : public engine::Component {
public:
    std::string pages = "";       ///< An object whose children are the item page (0) and the gun page (1).
    std::string slider = "Switch";
    std::string gunTab = "Switch/Guns", itemTab = "Switch/Items";
    float pageWidth = 920;
    FIELDS(pages, slider, gunTab, itemTab, pageWidth)

    void Awake() override;
    void LateUpdate() override;
    void Slide(float value);
    float value() const;
    void SetValue(float v);

private:
    engine::Routine IESlide(float from, float to);
    engine::RoutineId running_{};
};

/// One stat bar of tiers: each fill image spans the whole bar in its tier's look; the value picks the first
/// tier whose threshold holds it.
class GunPropertyItem : public engine::Component {
public:
    std::vector<std::string> fillImages{"Fill1", "Fill2", "Fill3"};
    std::string Value = "Value";
    std::vector<float> maxValues{50, 100, 200};
    FIELDS(fillImages, Value, maxValues)

    float maxVale = 0;
    float valueFill = 0;
    int currentFillIndex = 0;

    void Setup(float currentValue);
    /// The threshold for the value: the first that holds it. A value above the last keeps the tier in use
    /// and its threshold, so the bar shows full on it.
    float SetMaxValue(float currentValue);

private:
    engine::Routine IEFill(int lower, int upper, float amount);
    engine::RoutineId tween_{};
};

/// One level row of the rank detail panel.
class GunProperty : public engine::Component {
public:
    std::string damageText = "Damage", speedAttackText = "Speed", rangeText = "Range", hpText = "Hp";
    FIELDS(damageText, speedAttackText, rangeText, hpText)
    void Setup(const GunData& gunData);
    void Setup(const GunData& gunData, const GunData& nextData);
};

/// The information panel: the gun's pictures, name, targets and level-1 stats at its rank, or the gains of
/// the rank being previewed.
class GunInfomation : public engine::Component {
public:
    std::string gunPreview = "Card", iconFeatured = "Featured", largePreview = "Picture", gunNameText = "Name";
    std::string damageText = "Stats/Damage/Value", healthyText = "Stats/Health/Value", rangeText = "Stats/Range/Value",
                speedAttackText = "Stats/Speed/Value";
    std::string damageProperty = "Stats/Damage/Bar", healthyProperty = "Stats/Health/Bar",
                speedAttackProperty = "Stats/Speed/Bar";
    std::string targetDisplay = "Targets", bg = "Bg";
    FIELDS(gunPreview, iconFeatured, largePreview, gunNameText, damageText, healthyText, rangeText, speedAttackText,
           damageProperty, healthyProperty, speedAttackProperty, targetDisplay, bg)
    void Setup(const GunDatabase& gun, int nextRank);
};

/// The rank detail panel: every level's stats at the current rank or with the previewed rank's gains, the
/// gun's special skill, and the rank stars stepping up to the previewed rank.
class GunInfomationDetail : public engine::Component {
public:
    std::string icon = "Frame/Icon", gunNameText = "Frame/Name", rankText = "Frame/RankText",
                gunSkillDescribeText = "Frame/Skill", rankDisplay = "Frame/Rank", levels = "Frame/Levels",
                closeButton = "Frame/Close";
    FIELDS(icon, gunNameText, rankText, gunSkillDescribeText, rankDisplay, levels, closeButton)

    int nextRank = 0;
    const GunDatabase* gunDatabase = nullptr;
    GunInventory* gunInventory = nullptr;

    void Awake() override;
    void Setup(const GunDatabase& gun, int nextRank);
    void Open();
    void Close();
    void ShowRankDisplay(int current, int next);
    bool isOpen() const;

private:
    engine::Routine IEShowRank(int current, int next);
    engine::RoutineId showRank_{};
};

/// One list cell.
class GunInventoryItem : public engine::Component {
public:
    std::string lockObj = "Lock", selectObj = "Select", underSelectObj = "Under", selectHightlight = "TapAgain",
                usedObj = "Used", highLightObj = "Hint";
    engine::SpriteRef iconAnonymos;
    FIELDS(lockObj, selectObj, underSelectObj, selectHightlight, usedObj, highLightObj, iconAnonymos)

    const GunDatabase* gunDatabase = nullptr;
    bool used = false;
    bool selecting = false;

    void Awake() override;
    void Setup(const GunDatabase* gun);
    void Select(bool selected);
    void Hint();
    void OnSelect();
    GunInventory* owner() const;
};

/// One loadout slot.
class GunInventoryTableItem : public engine::Component {
public:
    std::string addObj = "Add", highLightObj = "Hint";
    FIELDS(addObj, highLightObj)
    const GunDatabase* gunDatabase = nullptr;
    void Awake() override;
    void Setup(const GunDatabase* gun);
    void Hint();
    void OnSelect();
};

/// The five loadout slots: the children that carry a slot, in order.
class GunInventoryTable : public engine::Component {
public:
    std::vector<GunInventoryTableItem*> gunInventoryTableItems;
    GunInventory* gunInventory = nullptr;
    void Awake() override;
    /// Fills the slots from the saved loadout; a loadout longer than the slots is cut and saved.
    void Setup();
    void Hint();
    GunInventoryTableItem* GetLastItem();
    void SelectGunTableItem(GunInventoryTableItem* slot);
};

/// A ghost card flying straight from a cell to a slot, in canvas units of its board.
class LoadoutGhost : public engine::Component {
public:
    std::string icon = "Icon";
    float speed = 2400;  ///< Canvas units a real second.
    FIELDS(icon, speed)
    void Fly(const engine::SpriteRef& sprite, engine::GameObject& from, engine::GameObject& to, std::function<void()> onArrive);

private:
    engine::Routine IEFly(engine::ObjectId to, std::function<void()> onArrive);
};

class GunInventory : public engine::Component {
public:
    std::string gunItemParent = "Frame/Body/Pickers/Pages/Guns/List/Content";
    engine::TemplateRef gunItemSource{"menus/gun_cell"};
    std::string gunInfomation = "Frame/Body/Pickers/Pages/Guns/Info",
                gunInfomationDetail = "Frame/Body/Pickers/Pages/Guns/Detail",
                medalObj = "Frame/Body/Pickers/Pages/Guns/Info/Medal",
                gunInventoryTable = "Frame/Body/Pickers/Pages/Guns/Slots/Row";
    std::string buttonUnlockByGold = "Frame/Body/Pickers/Pages/Guns/Info/Unlock",
                buttonUpgradeByGold = "Frame/Body/Pickers/Pages/Guns/Info/Upgrade",
                buttonInfo = "Frame/Body/Pickers/Pages/Guns/Info/More",
                maximumObj = "Frame/Body/Pickers/Pages/Guns/Info/Maximum";
    std::string highlightEffect = "Frame/Body/Pickers/Pages/Guns/Info/Glow",
                unlockedEffect = "Frame/Body/Pickers/Pages/Guns/Info/Unlocked";
    std::string unlockPriceText = "Frame/Body/Pickers/Pages/Guns/Info/Unlock/Label",
                upgradePriceText = "Frame/Body/Pickers/Pages/Guns/Info/Upgrade/Label";
    std::string ghostParent = "";  ///< Where the flying ghost is drawn: a stretched object of the board.
    engine::TemplateRef ghostSource{"menus/GunGhost"};
    std::string SlideInventory = "Frame/Body/Pickers";
    FIELDS(gunItemParent, gunItemSource, gunInfomation, gunInfomationDetail, medalObj, gunInventoryTable,
           buttonUnlockByGold, buttonUpgradeByGold, buttonInfo, maximumObj, highlightEffect, unlockedEffect,
           unlockPriceText, upgradePriceText, ghostParent, ghostSource, SlideInventory)

    bool generateGunListSuccess = false;
    GunInventoryItem* gunInventoryItem = nullptr;
    std::vector<const GunDatabase*> gunDatabases;
    std::vector<engine::GameObject*> itemObjs;
    std::vector<GunInventoryItem*> gunInventoryItems;
    std::function<void()> onShowMedal;
    ItemInventory* itemInventory = nullptr;

    void Awake() override;
    void Setup();
    void Select(GunInventoryItem* cell);
    void Hint();
    GunInventoryItem* GetGunInventoryItem(GunID id);
    void SetupInfomation(int nextRank);
    void UnlockByGold();
    void UpgradeByGold();
    void ShowInfomationDetail();
    void RemoveGun(GunID id);
    void InsertGun(GunID id);
    void ShowMedal(int level, std::function<void()> callback);

    GunInventoryTable* table() const;
    GunInfomationDetail* detail() const;
    redoubt::menus::SlideInventory* slide() const;

private:
    void GunListSetup();
    void SetupGunList();
    void ShowGun(GunInventoryItem* cell);
    void SetupUI();
    void Unlock();
    engine::GameObject* GetItemObj();
    engine::Routine IEGenerateGunList(std::function<void()> callBack);
    engine::Routine IEMedal();
    engine::RoutineId generateGunList_{};
    std::vector<engine::GameObject*> rows_;
};

}  // namespace redoubt::menus

namespace redoubt::menus {

/// A flash that marks an unlock or a rank-up: when switched on it grows and fades over `seconds` of real
/// time and then switches itself off.
class FlashEffect : public engine::Component {
public:
    float seconds = 0.8f;
    float grow = 0.25f;
    FIELDS(seconds, grow)
    void OnEnable() override;

private:
    engine::Routine IEFlash();
};

}  // namespace redoubt::menus
