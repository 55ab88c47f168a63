#pragma once
// The item picker beside the gun picker: the battlefield items for sale with the count owned, and the six
// slots of the saved item loadout that the battle's item bar offers. A tap shows an item in the panel, a
// second tap puts it into the loadout (a ghost of its icon flies to its slot), a tap on a filled slot takes
// it out. Items are bought one at a time with gold. Only the catalog's items before its last five are
// for sale here; loadout items beyond them still show in their slots.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {
class ItemDatabase;
}

namespace redoubt::menus {

class GunInventory;
class ItemInventory;
class SlideInventory;

/// An item's icon and count.
class ItemPreview : public engine::Component {
public:
    std::string icon = "Icon", countText = "Count";
    FIELDS(icon, countText)
    void Setup(const engine::SpriteRef& iconSpr, int count);
};

class ItemInventoryItem : public engine::Component {
public:
    std::string selectObj = "Select", UnderSelectObj = "Under", usedObj = "Used", highLightObj = "Hint", Lock = "Lock";
    FIELDS(selectObj, UnderSelectObj, usedObj, highLightObj, Lock)
    const ItemDatabase* itemDatabase = nullptr;
    bool used = false;
    bool selecting = false;

    void Awake() override;
    void Setup(const ItemDatabase* item);
    void Select(bool selected);
    void Hint();
    void OnSelect();
};

class ItemInventoryTableItem : public engine::Component {
public:
    std::string highLightObj = "Hint", addObj = "Add";
    FIELDS(highLightObj, addObj)
    const ItemDatabase* itemDatabase = nullptr;
    void Awake() override;
    void Setup(const ItemDatabase* item);
    void Hint();
    void OnSelect();
};

class ItemInventoryTable : public engine::Component {
public:
    std::vector<ItemInventoryTableItem*> itemInventoryTableItems;
    ItemInventory* itemInventory = nullptr;
    void Awake() override;
    void Setup();
    void Hint();
    ItemInventoryTableItem* GetLastItem();
    void SelectItemTableItem(ItemInventoryTableItem* slot);
};

class ItemInfomation : public engine::Component {
public:
    std::string icon = "Icon", largePreview = "Picture/Art", itemNameText = "Name", mainPropertyText = "Describe",
                ownText = "Own", priceText = "Buy/Label", buttonBuy = "Buy", freeObj = "Free";
    FIELDS(icon, largePreview, itemNameText, mainPropertyText, ownText, priceText, buttonBuy, freeObj)
    void Setup(const ItemDatabase& item);
};

class ItemInventory : public engine::Component {
public:
    std::string itemInventoryParent = "Frame/Body/Pickers/Pages/Items/List/Content";
    engine::TemplateRef itemInventorySource{"menus/item_cell"};
    std::string itemInfomation = "Frame/Body/Pickers/Pages/Items/Info",
                itemInventoryTable = "Frame/Body/Pickers/Pages/Items/Slots/Row",
                buttonBuy = "Frame/Body/Pickers/Pages/Items/Info/Buy";
    std::string ghostParent = "";
    engine::TemplateRef ghostSource{"menus/ItemGhost"};
    std::string SlideInventory = "Frame/Body/Pickers";
    FIELDS(itemInventoryParent, itemInventorySource, itemInfomation, itemInventoryTable, buttonBuy, ghostParent,
           ghostSource, SlideInventory)

    std::vector<const ItemDatabase*> itemDatabases;
    std::vector<engine::GameObject*> itemObjs;
    ItemInventoryItem* itemInventoryItem = nullptr;
    std::vector<ItemInventoryItem*> itemInventoryItems;
    GunInventory* gunInventory = nullptr;

    /// The selected cell's item, or null.
    const ItemDatabase* database() const;

    void Awake() override;
    void Setup();
    void Select(ItemInventoryItem* cell);
    void Buy();
    void Hint();
    void InsertItem(ItemID id);
    void RemoveItem(ItemID id);
    void ShowItem(ItemInventoryItem* cell);
    void SetupInfomation();
    ItemInventoryTable* table() const;
    /// How many of the catalog's items are for sale here.
    size_t offered() const;

private:
    void ItemListSetup();
    void SetupItemList();
    engine::Routine IEGenerateItemList(std::function<void()> callBack);
    engine::RoutineId generateItemList_{};
    std::vector<engine::GameObject*> rows_;
};

}  // namespace redoubt::menus
