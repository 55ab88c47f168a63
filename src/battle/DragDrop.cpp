/*
 * Lets the player drag something from an interface slot onto the map. A press on a slot selects it
 * through SelectItem; leaving the slot with the press held, or pressing a catch panel, calls
 * ForceAction, which gets the object from the slot. Pointer events then go through OnDrag until
 * OnEndDrag drops or cancels, and EndDrag clears the state. GetObject holds that state for slots
 * and panels alike and allows one drag at a time, led by one pointer.
 */
#include "battle/DragDrop.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "battle/BattleCamera.h"
#include "battle/BattleLinks.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace redoubt {

using engine::GameObject;
using engine::PointerEventData;
using engine::Vec2;
using engine::Vec3;

REGISTER_COMPONENT(GetObject)
REGISTER_COMPONENT(GetMovement)
REGISTER_COMPONENT(PanelBG)
REGISTER_COMPONENT(ObjectsManager)

// ---- the controller

void GetObject::Awake() {
    if (instance_ && instance_ != this) spdlog::warn("A second drag controller: {}", gameObject().Path());
    // The newest controller takes over, even after the warning.
    instance_ = this;
}

void GetObject::Start() {
    // The map neither scrolls by drag nor zooms while something is dragged onto it.
    auto free = [this] { return !isAction(); };
    if (auto* m = Camera_Movement::Instance()) m->conditions.push_back(free);
    if (auto* z = Camera_Zoom::Instance()) z->conditions.push_back(free);
    if (auto* p = Panel(panelMain)) p->SetActive(false);
    if (auto* p = Panel(panelUI)) p->SetActive(false);
}

void GetObject::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
    // EndDrag will not run any more, so the slowing of the battle is taken back here.
    if (isAction() && drag_ && drag_->SlowsBattle()) BattleLinks::setPlacing(false);
}

GameObject* GetObject::Panel(const std::string& path) const {
    if (path.empty()) return nullptr;
    // A panel below the controller is preferred to one of the same path elsewhere in the scene.
    if (GameObject* o = gameObject().Find(path)) return o;
    return scene().Find(path);
}

// Looked up by id each time, so an object destroyed in mid-drag gives null instead of a dangling
// pointer.
GameObject* GetObject::objDrag() const { return objDrag_ ? engine::Scene::Get(objDrag_) : nullptr; }

void GetObject::SelectItem(ObjectItem* item) {
    // The selection is frozen during a drag, because the drag depends on the slot it came from.
    if (isAction()) return;
    if (item == objectItem_) item = nullptr;  // a second press deselects
    std::string id = item ? item->camView : "";
    // The panel shown depends on the item's camView, which the slot has to set before it calls
    // this. With no item both panels go off.
    if (auto* p = Panel(panelMain)) p->SetActive(item && id == "main");
    if (auto* p = Panel(panelUI)) p->SetActive(item && id == "ui");
    if (objectItem_) objectItem_->OnSelect(false);
    if (item) item->OnSelect(true);
    objectItem_ = item;
}

void GetObject::ForceAction(const PointerEventData* e) {
    // Needs a selected slot and no drag under way, so callers may call it on any press or move.
    if (!objectItem_ || isAction() || !e) return;
    GameObject* o = objectItem_->CreateObject();
    if (!o) {
        SelectItem(nullptr);
        return;
    }
    drag_ = nullptr;
    for (auto& c : o->components())
        if (auto* d = dynamic_cast<IObjectDrag*>(c.get())) {
            // The first component that takes a drag leads it; others on the same object are not
            // told.
            drag_ = d;
            break;
        }
    if (!drag_) {
        spdlog::error("{} was given to drag but has nothing that takes a drag", o->Path());
        SelectItem(nullptr);
        return;
    }
    objDrag_ = o->id();
    drag_->OnBegin();
    if (drag_->SlowsBattle()) BattleLinks::setPlacing(true);
    cameraView = objectItem_->GetCameraControl();
    usingItem_ = objectItem_->gameObject().id();
    // From here on, events of other fingers neither move nor end this drag.
    pointerId_ = e->pointer;
}

Vec3 GetObject::WorldPoint(const PointerEventData& e) const {
    // Without a camera the screen position is used unchanged.
    Vec2 w = cameraView ? cameraView->ScreenToWorld(e.position) : e.position;
    return {w.x, w.y, -10};
}

bool GetObject::HoversSource(const PointerEventData& e) const {
    GameObject* source = usingItem_ ? engine::Scene::Get(usingItem_) : nullptr;
    if (!source) return false;
    // Goes up from the interface element under the pointer, so a picture or caption inside the
    // slot counts as the slot.
    for (GameObject* o = engine::EventSystem::RaycastUi(scene(), e.position); o; o = o->parent())
        if (o == source) return true;
    return false;
}

void GetObject::OnDrag(const PointerEventData* e) {
    if (!e) return;
    // Kept for UpdateDrag, which repeats the last event while the pointer sends none.
    eventDragData_ = *e;
    GameObject* o = objDrag();
    if (!o || e->pointer != pointerId_) return;
    Vec3 w = WorldPoint(*e);
    o->transform.SetPosition(w);
    drag_->OnDrag(w);
    // Hidden over its own slot, where a release would cancel the drag.
    o->SetActive(!HoversSource(*e));
    // The dragged part can end the drag itself by turning inactive; that counts as a cancel, not a
    // drop.
    if (!drag_->Active()) {
        drag_->OnCancel();
        EndDrag();
    }
}

void GetObject::UpdateDrag() {
    if (eventDragData_) {
        // A copy, because OnDrag writes to eventDragData_ while it reads the event it was given.
        PointerEventData e = *eventDragData_;
        OnDrag(&e);
    }
}

void GetObject::OnEndDrag(const PointerEventData* e) {
    // A release without a drag changes nothing: after a plain tap the slot stays selected, and a
    // press on a catch panel can then start the drag.
    if (!e || !isAction() || e->pointer != pointerId_) return;
    if (HoversSource(*e)) drag_->OnCancel();
    else drag_->OnDrop(WorldPoint(*e));
    EndDrag();
}

void GetObject::EndDrag() {
    // Read before drag_ is cleared, so each setPlacing(true) gets its matching false.
    bool slowed = drag_ && drag_->SlowsBattle();
    objDrag_ = {};
    drag_ = nullptr;
    if (slowed) BattleLinks::setPlacing(false);
    // Comes after the state is cleared, since SelectItem does nothing while a drag is under way.
    SelectItem(nullptr);
}

// ---- slots

void ObjectItem::Awake() { getObject = GetObject::Instance(); }

void ObjectItem::Update() {
    // The slot's own picture takes presses only while it is interactable.
    if (auto* g = Get<engine::Graphic>()) g->raycastTarget = interactable;
}

engine::Camera* ObjectItem::GetCameraControl() { return CameraManager::GetCamera("main"); }

void ObjectItem::OnSelect(bool selected) {
    if (GameObject* o = selectObj.empty() ? nullptr : gameObject().Find(selectObj)) o->SetActive(selected);
}

void ObjectItem::OnPointerDown(PointerEventData& e) {
    // The controller may have awoken after this slot, so it is looked up again on the first press.
    if (!getObject) getObject = GetObject::Instance();
    if (!getObject || !IsActivate()) return;
    // Has to precede SelectItem, which chooses the catch panel by it.
    camView = pressCamera;
    getObject->SelectItem(this);
}

void ObjectItem::OnPointerExit(PointerEventData& e) {
    // Leaving the slot with the press still held starts the drag from it.
    const engine::Input* input = engine::Services::input;
    const engine::Pointer* p = input ? input->Get(e.pointer) : nullptr;
    // The slot must still be the selected one: a press that has just deselected it starts no drag.
    if (getObject && IsActivate() && p && p->down && getObject->objectItem() == this) getObject->ForceAction(&e);
}

void ObjectItem::OnBeginDrag(PointerEventData& e) { OnDrag(e); }

void ObjectItem::OnDrag(PointerEventData& e) {
    if (!getObject || !IsActivate()) return;
    // Remembered so that OnDisable can end the drag at this point.
    eventData = e;
    // A finger has no hover: leaving the slot shows in its drag instead.
    if (!getObject->isAction() && getObject->objectItem() == this) {
        bool over = false;
        for (GameObject* o = engine::EventSystem::RaycastUi(scene(), e.position); o; o = o->parent())
            if (o == &gameObject()) over = true;
        if (!over) getObject->ForceAction(&e);
    }
    // Follows ForceAction in the same event, so a new object is placed under the finger at once.
    getObject->OnDrag(&e);
}

void ObjectItem::OnPointerUp(PointerEventData& e) {
    if (getObject && IsActivate()) getObject->OnEndDrag(&e);
}

void ObjectItem::OnDisable() {
    // Switched off in mid-drag: the drag ends as if released where it last was.
    if (getObject && eventData && getObject->objectItem() == this) getObject->OnEndDrag(&*eventData);
}

// Nothing is created: an object already in the scene is found by its path and switched on. An
// empty path or a missing object gives null, and ForceAction then deselects the slot.
GameObject* GetMovement::CreateObject() {
    if (controlMovementObject.empty()) return nullptr;
    GameObject* o = scene().Find(controlMovementObject);
    if (o) o->SetActive(true);
    return o;
}

// ---- catch panels and named objects

void PanelBG::OnPointerDown(PointerEventData& e) {
    if (auto* g = GetObject::Instance()) {
        // Starts the drag and, with the next call, places the object at the press without waiting
        // for a move. With no slot selected, no drag starts.
        g->ForceAction(&e);
        g->OnDrag(&e);
    }
}

void PanelBG::OnDrag(PointerEventData& e) {
    if (auto* g = GetObject::Instance()) g->OnDrag(&e);
}

void PanelBG::OnPointerUp(PointerEventData& e) {
    if (auto* g = GetObject::Instance()) g->OnEndDrag(&e);
}

void ObjectsManager::Awake() {
    instance_ = this;
    // Only direct children present now are registered; of two with the same name the later one
    // wins.
    for (GameObject* c : gameObject().children()) dic_[c->name] = c->id();
}

void ObjectsManager::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

// Throws when the registry or the name is unknown, but answers null for a registered object that
// has since been destroyed, so callers must allow for both.
GameObject* ObjectsManager::GetObject(const std::string& name) {
    if (!instance_) throw std::out_of_range("no named-object registry in the scene");
    auto it = instance_->dic_.find(name);
    if (it == instance_->dic_.end()) throw std::out_of_range("no named scene object \"" + name + "\"");
    return engine::Scene::Get(it->second);
}

}  // namespace redoubt
