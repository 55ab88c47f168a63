/*
 * Fills a row of slots from the battle's chosen items, slides that row in and out, and turns a
 * dragged slot into a pooled battlefield object. Awake gives each slot a catalog entry or null
 * through Setup, Start decides whether the bar can be used at all, and Update eases the slide.
 * CreateObject hands the spawned item a hook to OnUseItem, so a count falls when the item acts and
 * not when the drag starts. Free items are refilled by the IELoad routine, which ends whenever its
 * slot is set up again.
 */
#include "items/ItemTable.h"

#include <algorithm>
#include <fmt/format.h>

#include "battle/BattleCamera.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "foundation/Pooling.h"
#include "heroes/HeroBar.h"
#include "items/Items.h"

namespace redoubt {

REGISTER_COMPONENT(ItemTable)
REGISTER_COMPONENT(ItemTableItem)

using engine::GameObject;

bool ItemInBattle(const ItemDatabase* database) { return database && !database->source.empty(); }

namespace {

// Gives null both for a missing catalog entry and for one without a template, so callers need a
// single check.
const ItemDatabase* Entry(ItemID id) {
    const ItemDatabase* db = ResourcesData::Instance().GetItemDatabase(id);
    return ItemInBattle(db) ? db : nullptr;
}

}  // namespace

// ---- ItemTable

std::vector<ItemTableItem*> ItemTable::Slots() const {
    std::vector<ItemTableItem*> out;
    // An empty path means the slots hang directly under this object. A path that finds nothing
    // yields an empty list.
    GameObject* parent = items.empty() ? &gameObject() : gameObject().Find(items);
    if (!parent) return out;
    for (GameObject* child : parent->children())
        if (auto* s = child->Get<ItemTableItem>()) out.push_back(s);
    return out;
}

void ItemTable::Awake() {
    instance_ = this;
    // The loadout's items in order; one the battle cannot field yet is left out of the bar.
    std::vector<const ItemDatabase*> list;
    for (ItemID id : GameSetup::itemsUsed())
        if (const ItemDatabase* db = Entry(id)) list.push_back(db);
    auto slots = Slots();
    // Left-out items leave no gap: if the second of three cannot be fielded, slots 0 and 1 hold
    // the first and third, and the remaining slots get null, which deactivates them.
    for (size_t i = 0; i < slots.size(); ++i) slots[i]->Setup(i < list.size() ? list[i] : nullptr);
    // The resting place has to be read before Update first moves the bar, because each later
    // position is an offset from it.
    if (GameObject* bar = slide.empty() ? nullptr : gameObject().Find(slide))
        baseX_ = engine::RectTransform::Of(*bar).anchoredPosition.x;
}

void ItemTable::Start() {
    if (GameObject* b = buttonSwap.empty() ? nullptr : gameObject().Find(buttonSwap))
        if (auto* button = b->Get<engine::Button>()) button->onClick.push_back([this] { Swap(); });
    bool any = false;
    for (auto* s : Slots()) any = any || s->database();
    // Must come before ShowItem, which masks its argument with active.
    Active(GameSetup::canUseItem() && any);
    ShowItem(active);
    // Jumps straight to the end state, so the bar does not slide at the start of the battle.
    shown_ = showItem ? 1.f : 0.f;
}

void ItemTable::OnDestroy() {
    // A newer table may have registered itself already, and its pointer must survive this one's
    // end.
    if (instance_ == this) instance_ = nullptr;
}

// Switching on only brings the swap button back; the slots stay hidden until ShowItem or Swap.
// Switching off hides both.
void ItemTable::Active(bool value) {
    active = value;
    if (GameObject* b = buttonSwap.empty() ? nullptr : gameObject().Find(buttonSwap)) b->SetActive(value);
    if (!value) ShowItem(false);
}

void ItemTable::Swap() {
    if (canControl) ShowItem(!showItem);
}

void ItemTable::ShowItem(bool show) {
    showItem = show && active;
    for (auto* s : Slots()) s->interactable = showItem;
}

void ItemTable::Update() {
    float goal = showItem ? 1.f : 0.f;
    // Unscaled time keeps the slide independent of the battle's speed. At 6 per second a full
    // slide takes a sixth of a second.
    float step = engine::Time::unscaledDeltaTime * 6;
    shown_ = shown_ < goal ? std::min(goal, shown_ + step) : std::max(goal, shown_ - step);
    GameObject* bar = slide.empty() ? nullptr : gameObject().Find(slide);
    if (!bar) return;
    // Smoothstep, slow at both ends. With shown_ at 0.25, e is 0.15625, so a hideOffset of -88
    // leaves the bar 74.25 units left of its resting place.
    float e = shown_ * shown_ * (3 - 2 * shown_);
    engine::RectTransform::Of(*bar).anchoredPosition.x = baseX_ + (1 - e) * hideOffset;
}

ItemTableItem* ItemTable::GetAndSetOnlyItemTableItem(ItemID itemID) {
    // Every slot is emptied, also on a battle that took no items at all; the first one holds the item.
    std::vector<ItemTableItem*> slots = Slots();
    if (slots.empty()) return nullptr;
    for (auto* s : slots) s->Setup(nullptr);
    // The entry is passed on unfiltered. A null one leaves the slot inactive, yet the slot is
    // still returned.
    slots.front()->Setup(ResourcesData::Instance().GetItemDatabase(itemID));
    return slots.front();
}

// Brings newly gained b52 stock into a running bar. A slot that already holds it is set up again,
// otherwise the item joins the saved list if needed and takes the first empty slot.
void ItemTable::Refresh() {
    auto saved = GameDatas::itemsUsed();
    const ItemDatabase* b52 = Entry(ItemID::b52);
    if (!b52) return;
    auto slots = Slots();
    // Slots follow the fielded items of the saved list, so the b52's slot is found by item, not index.
    for (auto* s : slots)
        if (s->database() && s->GetItemID() == ItemID::b52) {
            // Setting the same entry again re-reads the owned quantity into the count.
            s->Setup(b52);
            return;
        }
    if (std::find(saved.begin(), saved.end(), ItemID::b52) == saved.end()) {
        if (GameDatas::IsFullStackItems()) return;  // the saved list refuses a seventh item
        GameDatas::AddItemUsed(ItemID::b52);
    }
    for (auto* s : slots)
        if (!s->database()) {
            s->Setup(b52);
            break;
        }
    // A bar that was off for want of items gets its swap button now, but stays slid out until the
    // player opens it.
    if (!active && GameSetup::canUseItem()) Active(true);
}

// ---- ItemTableItem

GameObject* ItemTableItem::Part(const std::string& path) const { return path.empty() ? nullptr : gameObject().Find(path); }

void ItemTableItem::Awake() {
    ObjectItem::Awake();
    cameraView = CameraManager::GetCamera("main");
}

void ItemTableItem::Start() {
    if (!getObject) getObject = GetObject::Instance();
    if (!cameraView) cameraView = CameraManager::GetCamera("main");
    // The bar fills its slots before they run, so a free item's reload begins here.
    if (dynamic_cast<const ItemFreeDatabase*>(itemDatabase_)) {
        // Setup may already have started a reload. Two loops side by side would each add to the
        // count.
        StopAllRoutines();
        StartRoutine(IELoad());
    }
}

void ItemTableItem::Setup(const ItemDatabase* database) {
    // Ends the previous item's reload, which would otherwise go on adding to the new item's count.
    StopAllRoutines();
    itemDatabase_ = database;
    gameObject().SetActive(database != nullptr);
    // Each setup resets this, so a caller that wants to spare the saved stock has to clear it
    // afterwards.
    consumable = true;
    if (!database) return;
    if (GameObject* i = Part(icon))
        if (auto* im = i->Get<engine::Image>()) im->image = database->icon;
    SetLoad(0);
    setRatioText(0);
    if (GameObject* l = Part(loadedObj)) l->SetActive(false);
    itemID_ = database->itemID;
    if (dynamic_cast<const ItemFreeDatabase*>(database)) {
        SetCount(0);
        StartRoutine(IELoad());
    } else {
        // The cap limits what one battle can use, not what is owned: with 7 owned and a cap of 5,
        // the slot starts at 5.
        SetCount(std::min(database->quantity(), GameSetup::maxCountItemUsing));
    }
}

void ItemTableItem::SetCount(int value) {
    c_ = value;
    if (GameObject* t = Part(countText))
        if (auto* tx = t->Get<engine::Text>()) tx->text = fmt::format("{}", value);
    if (GameObject* i = Part(icon))
        if (auto* im = i->Get<engine::Image>()) im->grey = value == 0;
}

void ItemTableItem::SetLoad(float fill) {
    if (GameObject* l = Part(load))
        if (auto* im = l->Get<engine::Image>()) im->fillAmount = fill;
}

void ItemTableItem::setRatioText(float value) {
    GameObject* r = Part(ratioText);
    if (!r) return;
    // Strictly between the ends, so the text is hidden at 0, both on a reload's first frame and
    // after the reset.
    r->SetActive(value > 0 && value < 1);
    if (auto* t = r->Get<engine::Text>()) t->text = HeroUI_SkillManager::RatioText(value);
}

void ItemTableItem::Highlight() {
    if (GameObject* l = Part(loadedObj)) {
        // Switching it off first makes the activation happen again even if the object is still on
        // from the last reload.
        l->SetActive(false);
        l->SetActive(true);
    }
    PlaySound("item_loaded");
}

engine::Routine ItemTableItem::IELoad() {
    auto* free = dynamic_cast<const ItemFreeDatabase*>(itemDatabase_);
    if (!free) co_return;
    int max = free->maxCount;
    float period = free->timeLoadItem;
    // Reloading holds until the first wave has begun. Without battle data there is no wave to wait
    // for and it starts at once.
    if (GamePlay_Data::Instance()) co_await engine::Until([] { return GamePlay_Data::WaveCurrent() > 0; });
    while (true) {
        // A full slot parks the loop here; using an item lowers c_ and lets the next reload start
        // from zero.
        co_await engine::Until([this, max] { return c_ < max; });
        float t = period;
        while (t > 0) {
            // With a period of 10 and 4 seconds left the fill is 0.6. A period of zero skips this
            // loop and adds the item without a wait.
            float fill = period > 0 ? 1 - t / period : 1;
            SetLoad(fill);
            setRatioText(fill);
            t -= engine::Time::deltaTime;
            co_await engine::NextFrame();
        }
        SetLoad(0);
        setRatioText(0);
        Highlight();
        SetCount(c_ + 1);
    }
}

void ItemTableItem::OnUseItem() {
    SetCount(c_ - 1);
    if (consumable && itemDatabase_) itemDatabase_->SetQuantity(itemDatabase_->quantity() - 1);
}

void ItemTableItem::OnSelect(bool value) { ObjectItem::OnSelect(value); }

engine::Camera* ItemTableItem::GetCameraControl() {
    if (!cameraView) cameraView = CameraManager::GetCamera("main");
    return cameraView ? cameraView : engine::Camera::main();
}

GameObject* ItemTableItem::CreateObject() {
    if (c_ <= 0 || !itemDatabase_ || itemDatabase_->source.empty()) return nullptr;
    if (GamePlay_Controller::EndCalled()) return nullptr;
    GameObject* g = PoolingManager::GetObjectPooled(itemDatabase_->source);
    if (!g) return nullptr;
    if (auto* item = g->Get<Item>()) {
        // The hook keeps a bare pointer to this slot, so the slot must live until the item is
        // used. Assigning it here also replaces a hook left on a pooled item by a cancelled drag,
        // which OnCancel does not clear.
        item->onDrop = [this] { OnUseItem(); };
        item->pinPosition = pinPosition;
        item->postionAnchor = positionAnchor;
    }
    return g;
}

}  // namespace redoubt
