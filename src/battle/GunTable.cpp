/*
 * Deals the battle's guns out to the slots under the bar and keeps each slot's look in step with
 * the battle's money. The bar does its part once, in Awake: it sorts the gun databases, passes one
 * to each slot through Setup and remembers which slot got which gun. From Start on, each slot
 * follows the money by itself. The flag it sets on every change decides both how it looks and
 * whether a drag gets a gun from CreateObject.
 */
#include "battle/GunTable.h"

#include <algorithm>
#include <fmt/format.h>

#include "battle/BattleCamera.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "battle/GunDisplays.h"
#include "battle/Map.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"

namespace redoubt {

REGISTER_COMPONENT(GunTable)
REGISTER_COMPONENT(GunTableItem)

using engine::GameObject;

// ---- GunTable

void GunTable::Awake() {
    instance_ = this;
    std::vector<const GunDatabase*> guns;
    const ResourcesData& catalog = ResourcesData::Instance();
    for (GunID id : GameSetup::gunsUsed())
        if (const GunDatabase* db = catalog.GetGunDatabase(id)) guns.push_back(db);
    // The sort is stable, so guns of equal price keep the order in which gunsUsed lists them.
    std::stable_sort(guns.begin(), guns.end(), [](auto* a, auto* b) { return a->price() < b->price(); });
    size_t i = 0;
    for (GameObject* child : gameObject().children()) {
        auto* slot = child->Get<GunTableItem>();
        if (!slot) continue;
        // The index counts slots, not children, so a child without a GunTableItem uses up no gun.
        // Slots left over get null and switch themselves off; guns beyond the last slot get
        // neither a slot nor a map entry.
        if (i < guns.size()) {
            slot->Setup(guns[i]);
            gunTableItems[guns[i]->gunID] = slot;
        } else {
            slot->Setup(nullptr);
        }
        ++i;
    }
}

void GunTable::OnDestroy() {
    // Clears the pointer only if it is still this bar's, so a bar that registered later stays
    // reachable.
    if (instance_ == this) instance_ = nullptr;
}

GunTableItem* GunTable::GetGunTableItem(GunID gunID) const {
    auto it = gunTableItems.find(gunID);
    return it == gunTableItems.end() ? nullptr : it->second;
}

void GunTable::ActiveOnly(GunID gunID) {
    for (GameObject* child : gameObject().children())
        if (auto* slot = child->Get<GunTableItem>())
            slot->interactable = slot->gunDatabase && slot->gunDatabase->gunID == gunID;
}

void GunTable::ActiveAll() {
    for (GameObject* child : gameObject().children())
        if (auto* slot = child->Get<GunTableItem>()) slot->interactable = true;
}

bool GunTable::IsSelectGunTableItem() const {
    for (auto& [id, slot] : gunTableItems)
        if (slot->selected) return true;
    return false;
}

// ---- GunTableItem

GameObject* GunTableItem::Part(const std::string& path) const { return path.empty() ? nullptr : gameObject().Find(path); }

void GunTableItem::Awake() {
    ObjectItem::Awake();
    cameraView = CameraManager::GetCamera("main");
}

void GunTableItem::Start() {
    if (!getObject) getObject = GetObject::Instance();
    if (!cameraView) cameraView = CameraManager::GetCamera("main");
    GamePlay_Data::OnMoneyChanged() += [this](int money) { OnMoneyChanged(money); };
    // Gives the slot its look for the money already there, without waiting for the next change.
    OnMoneyChanged(GamePlay_Data::Money());
}

void GunTableItem::Setup(const GunDatabase* database) {
    gunDatabase = database;
    gameObject().SetActive(database != nullptr);
    if (!database) return;
    if (GameObject* i = Part(icon))
        if (auto* im = i->Get<engine::Image>()) im->image = database->iconOnTable;
    price = database->price();
    // The text drops the sign, while the comparison with the money uses the price as stored.
    if (GameObject* p = Part(priceText))
        if (auto* t = p->Get<engine::Text>()) t->text = fmt::format("{}", std::abs(price));
    if (GameObject* r = Part(rankDisplay))
        if (auto* d = r->Get<GunRankDisplay>()) d->SetRank(database->rank());
}

void GunTableItem::OnMoneyChanged(int money) {
    // Money equal to the price is enough: at price 100, 100 lights the slot and 99 masks it.
    active = money >= price;
    if (GameObject* m = Part(maskObj)) m->SetActive(money < price);
    if (GameObject* h = Part(highlight)) h->SetActive(active);
    if (GameObject* b = Part(Base)) engine::RectTransform::Of(*b).anchoredPosition = {0, active ? -raise : 0};
    if (GameObject* i = Part(icon))
        if (auto* im = i->Get<engine::Image>()) im->grey = !active;
    if (GameObject* p = Part(priceText))
        if (auto* t = p->Get<engine::Text>()) t->color = active ? colorActive : colorDisative;
}

void GunTableItem::OnSelect(bool value) {
    ObjectItem::OnSelect(value);
    Map::ShowGunPoints(value);
    selected = value;
}

engine::Camera* GunTableItem::GetCameraControl() {
    if (!cameraView) cameraView = CameraManager::GetCamera("main");
    return cameraView ? cameraView : engine::Camera::main();
}

GameObject* GunTableItem::CreateObject() {
    // Relies on the flag from the last money change and takes no money here. An empty source also
    // yields null, before the pool is asked.
    if (!active || !gunDatabase || gunDatabase->source.empty()) return nullptr;
    if (GamePlay_Controller::EndCalled()) return nullptr;
    return PoolingManager::GetObjectPooled(gunDatabase->source);
}

}  // namespace redoubt
