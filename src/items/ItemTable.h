#pragma once
// The item bar: one slot for each item the player took into the battle, in loadout order, each with the
// uses left. Dragging a slot onto the map makes that item; when the item acts, the slot's count drops and
// a bought item leaves the saved stock too. Free items own nothing and reload during the battle instead.
// The bar slides in and out with its swap button, and stays away on the first stage of a normal battle.
#include <string>

#include "battle/DragDrop.h"
#include "foundation/Ids.h"

namespace redoubt {

class ItemDatabase;
class ItemTableItem;

class ItemTable : public engine::Component {
public:
    std::string buttonSwap = "Swap";  ///< The show/hide button; it stays in place.
    std::string items = "Bar/Slots";  ///< Parent of the slots, in bar order.
    std::string slide = "Bar";        ///< The part that slides out of sight when hidden.
    float hideOffset = -88;           ///< Interface units it moves sideways when hidden.
    FIELDS(buttonSwap, items, slide, hideOffset)

    bool canControl = true;
    bool showItem = false;
    bool active = false;

    static ItemTable* Instance() { return instance_; }
    void Active(bool value);
    void Swap();
    void ShowItem(bool show);
    ItemTableItem* GetAndSetOnlyItemTableItem(ItemID itemID);
    void Refresh();
    std::vector<ItemTableItem*> Slots() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    float shown_ = 0;  ///< 0 hidden .. 1 out, eased towards showItem.
    float baseX_ = 0;
    static inline ItemTable* instance_ = nullptr;
};

class ItemTableItem : public ObjectItem {
public:
    std::string icon = "Icon", load = "Load", countText = "Count/Text", ratioText = "Ratio", loadedObj = "Loaded";
    FIELDS(selectObj, interactable, pressCamera, icon, load, countText, ratioText, loadedObj)

    bool consumable = true;
    bool pinPosition = false;
    engine::Vec3 positionAnchor{0, 0, 0};

    void Setup(const ItemDatabase* database);
    int count() const { return c_; }
    void SetCount(int value);
    ItemID GetItemID() const { return itemID_; }
    const ItemDatabase* database() const { return itemDatabase_; }
    void Highlight();
    /// One item of this slot was used.
    void OnUseItem();
    void setRatioText(float value);

    engine::GameObject* CreateObject() override;
    engine::Camera* GetCameraControl() override;
    void OnSelect(bool selected) override;
    void Awake() override;
    void Start() override;

private:
    engine::GameObject* Part(const std::string& path) const;
    engine::Routine IELoad();
    void SetLoad(float fill);
    int c_ = 0;
    ItemID itemID_ = ItemID::clusterBomb;
    const ItemDatabase* itemDatabase_ = nullptr;
    engine::Camera* cameraView = nullptr;
};

/// Whether an item is ready for the battle: its catalog entry names the template the bar makes.
bool ItemInBattle(const ItemDatabase* database);

}  // namespace redoubt
