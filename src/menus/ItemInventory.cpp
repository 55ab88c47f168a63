/*
 * Runs the item picker: a list of catalog items, an information panel for the chosen one, and a
 * row of loadout slots. The saved loadout, read through GameDatas, is the single source for both
 * views, so each change writes it first and then redraws cells and slots from it. Taps climb from
 * a cell or slot to its parent component, which decides what to do. The list is built by a routine
 * over several frames, and the position of a built row is also the index of its catalog entry.
 */
#include "menus/ItemInventory.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/Extensions.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/Pooling.h"
#include "foundation/TextTags.h"
#include "foundation/SavePrefs.h"
#include "menus/GunInventory.h"
#include "menus/MenuParts.h"

namespace redoubt::menus {

REGISTER_COMPONENT(ItemPreview)
REGISTER_COMPONENT(ItemInventoryItem)
REGISTER_COMPONENT(ItemInventoryTableItem)
REGISTER_COMPONENT(ItemInventoryTable)
REGISTER_COMPONENT(ItemInfomation)
REGISTER_COMPONENT(ItemInventory)

using engine::GameObject;
using language::TextIcon;

namespace {

// The list is kept in a local so that both iterators come from the same object.
bool InLoadout(ItemID id) {
    auto l = GameDatas::itemsUsed();
    return std::find(l.begin(), l.end(), id) != l.end();
}

}  // namespace

// An empty sprite hides the picture and the count together, which is how callers blank a cell or
// slot by passing an empty sprite and 0.
void ItemPreview::Setup(const engine::SpriteRef& iconSpr, int count) {
    if (auto* i = ImageAt(gameObject(), icon)) {
        i->image = iconSpr;
        i->SetEnabled(!iconSpr.empty());
    }
    if (GameObject* c = OptionalPart(gameObject(), countText)) {
        if (auto* t = c->Get<engine::Text>()) t->text = std::to_string(count);
        c->SetActive(!iconSpr.empty());
    }
}

void ItemInventoryItem::Awake() {
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([this] { OnSelect(); });
}

// Also serves as the refresh after a purchase or a loadout change, and clears any highlight left
// by Hint. A null item makes a blank cell: locked, not selected and not used.
void ItemInventoryItem::Setup(const ItemDatabase* item) {
    GameObject& g = gameObject();
    itemDatabase = item;
    Show(g, highLightObj, false);
    auto* p = Get<ItemPreview>();
    if (item) {
        if (p) p->Setup(item->icon, item->quantity());
        used = InLoadout(item->itemID);
        // Applies the present selection again, so a refresh does not lose the chosen cell's marks.
        Select(selecting);
    } else {
        if (p) p->Setup({}, 0);
        used = false;
        Select(false);
    }
    Show(g, usedObj, used);
    Show(g, Lock, !item);
}

void ItemInventoryItem::Select(bool selected) {
    selecting = selected;
    Show(gameObject(), selectObj, selected);
    Show(gameObject(), UnderSelectObj, selected);
}

void ItemInventoryItem::Hint() { Show(gameObject(), highLightObj, true); }

void ItemInventoryItem::OnSelect() {
    // Blank cells swallow the tap here, because ItemInventory::Select reads the item's id when the
    // same cell is tapped again.
    if (!itemDatabase) return;
    if (auto* o = gameObject().GetInParent<ItemInventory>()) o->Select(this);
}

void ItemInventoryTableItem::Awake() {
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([this] { OnSelect(); });
}

void ItemInventoryTableItem::Setup(const ItemDatabase* item) {
    itemDatabase = item;
    Show(gameObject(), highLightObj, false);
    if (OptionalPart(gameObject(), addObj)) Show(gameObject(), addObj, !item);
    if (auto* p = Get<ItemPreview>()) {
        if (item) p->Setup(item->icon, item->quantity());
        else p->Setup({}, 0);
    }
}

void ItemInventoryTableItem::Hint() { Show(gameObject(), highLightObj, true); }

void ItemInventoryTableItem::OnSelect() {
    if (auto* t = gameObject().GetInParent<ItemInventoryTable>()) t->SelectItemTableItem(this);
}

// Slots are collected in child order, and that order maps loadout entry i to slot i.
void ItemInventoryTable::Awake() {
    itemInventory = gameObject().GetInParent<ItemInventory>();
    itemInventoryTableItems.clear();
    for (GameObject* c : gameObject().children())
        if (auto* s = c->Get<ItemInventoryTableItem>()) itemInventoryTableItems.push_back(s);
}

// Slots past the end of the loadout get null and turn empty. With three slots and two items used,
// slots 0 and 1 show items and slot 2 shows its add mark.
void ItemInventoryTable::Setup() {
    auto loadout = GameDatas::itemsUsed();
    for (size_t i = 0; i < itemInventoryTableItems.size(); ++i)
        itemInventoryTableItems[i]->Setup(i < loadout.size() ? ResourcesData::Instance().GetItemDatabase(loadout[i]) : nullptr);
}

void ItemInventoryTable::Hint() {
    for (auto* s : itemInventoryTableItems) s->Hint();
}

// Finds the slot of the last loadout entry: with 2 items used, slot 1. Gives null for an empty
// loadout or one longer than the row of slots, so callers must check.
ItemInventoryTableItem* ItemInventoryTable::GetLastItem() {
    size_t n = GameDatas::itemsUsed().size();
    if (n == 0 || n > itemInventoryTableItems.size()) return nullptr;
    return itemInventoryTableItems[n - 1];
}

// A filled slot gives its item back; an empty one highlights the cells that could fill it.
void ItemInventoryTable::SelectItemTableItem(ItemInventoryTableItem* slot) {
    if (!itemInventory) return;
    if (slot->itemDatabase) itemInventory->RemoveItem(slot->itemDatabase->itemID);
    else itemInventory->Hint();
}

void ItemInfomation::Setup(const ItemDatabase& item) {
    GameObject& g = gameObject();
    SetImage(g, icon, item.icon);
    if (GameObject* l = OptionalPart(g, largePreview))
        if (auto* i = l->Get<engine::Image>()) i->image = item.largePreview.empty() ? item.icon : item.largePreview;
    SetText(g, mainPropertyText, item.describe());
    SetText(g, itemNameText, item.itemName);
    SetText(g, ownText, tags::FormatText(Text("own"), {Extensions::ForceSizeText(
                                                          Extensions::ForceColorText(item.quantity(), engine::Color{0, 1, 0, 1}), 25)}));
    SetText(g, priceText, fmt::format("{} {} {}", Text("buy"), TextIcon::gold, item.price));
    bool free = dynamic_cast<const ItemFreeDatabase*>(&item) != nullptr;
    Show(g, buttonBuy, !free);
    Show(g, freeObj, free);
}

// ---- the picker -----------------------------------------------------------------------------------

void ItemInventory::Awake() {
    gunInventory = Get<GunInventory>();
    Bind(gameObject(), buttonBuy, [this] { Buy(); });
    ShowPanel(OptionalPart(gameObject(), itemInfomation), false);
}

const ItemDatabase* ItemInventory::database() const { return itemInventoryItem ? itemInventoryItem->itemDatabase : nullptr; }

ItemInventoryTable* ItemInventory::table() const {
    GameObject* t = Part(gameObject(), itemInventoryTable);
    return t ? t->Get<ItemInventoryTable>() : nullptr;
}

// The last five catalog entries are kept out of the list: 12 entries offer 7. The size test
// matters because the subtraction is unsigned and would wrap to a huge number for fewer than five.
size_t ItemInventory::offered() const { return itemDatabases.size() > 5 ? itemDatabases.size() - 5 : 0; }

void ItemInventory::Setup() {
    ItemListSetup();
    if (auto* t = table()) t->Setup();
}

void ItemInventory::ItemListSetup() {
    itemDatabases = ResourcesData::Instance().GetItemDatabases();
    for (GameObject* o : itemObjs) o->SetActive(false);
    itemObjs.clear();
    // A build still in progress has to stop first, or two routines would append to itemObjs and
    // rows would no longer line up with catalog indices.
    if (generateItemList_) StopRoutine(generateItemList_);
    generateItemList_ = StartRoutine(IEGenerateItemList([this] { SetupItemList(); }));
}

engine::Routine ItemInventory::IEGenerateItemList(std::function<void()> callBack) {
    GameObject* parent = Part(gameObject(), itemInventoryParent);
    // Builds more cells than there are items to offer; the rest are blank. With 12 entries that is
    // 15 cells, 7 with items and 8 blank.
    size_t count = itemDatabases.size() + 3;
    for (size_t i = 0; parent && i < count; ++i) {
        GameObject* o = TakeRow(rows_, itemInventorySource, *parent);
        if (o) {
            o->transform.SetLocalScale({1, 1});
            itemObjs.push_back(o);
            if (auto* cell = o->Get<ItemInventoryItem>()) {
                if (i < offered()) {
                    cell->Setup(itemDatabases[i]);
                    // The first item appears in the panel while later rows are still being built,
                    // but only if no cell has been chosen yet.
                    if (!itemInventoryItem) ShowItem(cell);
                } else {
                    cell->Setup(nullptr);
                }
            }
        }
        // Adds one row per frame, so a long list does not stall a single frame.
        co_await engine::NextFrame();
    }
    // The handle is cleared before the callback, so a later ItemListSetup does not try to stop a
    // routine that has finished.
    generateItemList_ = {};
    if (callBack) callBack();
}

// Redraws the rows already built without creating any. Only cells holding an item enter
// itemInventoryItems, so Hint passes over the blank ones.
void ItemInventory::SetupItemList() {
    itemInventoryItems.clear();
    for (size_t i = 0; i < itemObjs.size(); ++i) {
        auto* cell = itemObjs[i]->Get<ItemInventoryItem>();
        if (!cell) continue;
        if (i < offered()) {
            cell->Setup(itemDatabases[i]);
            itemInventoryItems.push_back(cell);
        } else {
            cell->Setup(nullptr);
        }
    }
}

// Null hides the information panel and leaves the chosen cell recorded.
void ItemInventory::Select(ItemInventoryItem* cell) {
    ShowPanel(OptionalPart(gameObject(), itemInfomation), cell != nullptr);
    if (!cell) return;
    if (gunInventory) gunInventory->Select(nullptr);
    if (GameObject* s = OptionalPart(gameObject(), SlideInventory))
        if (auto* sl = s->Get<redoubt::menus::SlideInventory>()) sl->Slide(0);
    // A tap on the cell already chosen, including one the list chose by itself, puts its item into
    // the loadout; a tap on another cell just shows it.
    if (cell == itemInventoryItem) {
        InsertItem(cell->itemDatabase->itemID);
        Sound("click_select");
    } else {
        Sound("click1");
    }
    ShowItem(cell);
}

void ItemInventory::ShowItem(ItemInventoryItem* cell) {
    if (itemInventoryItem && itemInventoryItem != cell) itemInventoryItem->Select(false);
    itemInventoryItem = cell;
    if (!cell) return;
    cell->Select(true);
    SetupInfomation();
}

void ItemInventory::SetupInfomation() {
    const ItemDatabase* item = database();
    if (!item) return;
    if (GameObject* info = OptionalPart(gameObject(), itemInfomation)) {
        ShowPanel(info, true);
        if (auto* i = info->Get<ItemInfomation>()) i->Setup(*item);
    }
}

void ItemInventory::Hint() {
    for (auto* cell : itemInventoryItems)
        if (!cell->used) cell->Hint();
}

// Fullness is tested before duplicates, so with a full loadout even an item already in it makes
// the slots light up. Otherwise a duplicate is ignored silently.
void ItemInventory::InsertItem(ItemID id) {
    if (GameDatas::IsFullStackItems()) {
        if (auto* t = table()) t->Hint();
        return;
    }
    if (InLoadout(id)) return;
    GameDatas::AddItemUsed(id);
    SetupItemList();
    // The target slot is looked up after the item is added, since GetLastItem counts the saved
    // entries.
    ItemInventoryTable* t = table();
    ItemInventoryTableItem* target = t ? t->GetLastItem() : nullptr;
    GameObject* parent = OptionalPart(gameObject(), ghostParent);
    GameObject* ghost = ghostSource.empty() || !parent ? nullptr : PoolingManager::GetObjectPooled(ghostSource, *parent);
    auto* fly = ghost ? ghost->Get<LoadoutGhost>() : nullptr;
    // Without a slot, a ghost or a starting cell there is no flight, and the slots are redrawn at
    // once.
    if (!target || !fly || !itemInventoryItem) {
        if (ghost) ghost->SetActive(false);
        if (t) t->Setup();
        return;
    }
    const ItemDatabase* item = ResourcesData::Instance().GetItemDatabase(id);
    // The slots are redrawn by the callback handed to the flight, not here. The captured table
    // cannot be null, because the target slot came from it.
    fly->Fly(item ? item->icon : engine::SpriteRef{}, itemInventoryItem->gameObject(), target->gameObject(), [t] { t->Setup(); });
}

void ItemInventory::RemoveItem(ItemID id) {
    GameDatas::RemoveItemUsed(id);
    SetupItemList();
    if (auto* t = table()) t->Setup();
    Sound("click1");
}

void ItemInventory::Buy() {
    SaveBatch batch;  // the price and the item, as one
    const ItemDatabase* item = database();
    if (!item || dynamic_cast<const ItemFreeDatabase*>(item)) return;
    // Gold equal to the price is enough: with 100 gold and a price of 100 the purchase leaves 0
    // and adds one item.
    if (GameDatas::Gold() < item->price) {
        GameNoticePopup::PushNoticeNotEnoughGold();
        return;
    }
    GameDatas::SetGold(GameDatas::Gold() - item->price);
    item->SetQuantity(item->quantity() + 1);
    SetupItemList();
    // Showing the same cell again refreshes the owned count in the information panel; the slots
    // follow because the bought item may also be in the loadout.
    ShowItem(itemInventoryItem);
    if (auto* t = table()) t->Setup();
    Sound("gold");
}

}  // namespace redoubt::menus
