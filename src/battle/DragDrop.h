#pragma once
// Dragging things onto the map: building a gun, using an item, sending a hero, aiming a skill. The player
// presses a slot and drags out of it, or taps the slot and then presses on the map; an object shows under
// the finger, follows it, and is dropped or cancelled. One controller per battle (`GetObject`) runs every
// such drag; what a drop does is the dragged object's own business (`IObjectDrag`).
#include <map>
#include <optional>
#include <string>

#include "engine/input/Pointer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace redoubt {

/// What every object dragged onto the map does. Positions are world points with z = -10.
class IObjectDrag {
public:
    virtual ~IObjectDrag() = default;
    virtual void OnBegin() = 0;
    virtual void OnCancel() = 0;
    virtual void OnDrag(engine::Vec3 pos) = 0;
    virtual void OnDrop(engine::Vec3 pos) = 0;
    /// Whether the drag may go on; false during a drag cancels it.
    virtual bool Active() = 0;
    /// A gun being placed slows the battle while it is dragged.
    virtual bool SlowsBattle() const { return false; }
};

class ObjectItem;

/// The battle's single drag controller: the selected slot, the object being dragged and the pointer
/// that owns it.
class GetObject : public engine::Component {
public:
    std::string panelMain = "PanelMain";  ///< Catch panel shown while a slot pressed through the map's camera is selected.
    std::string panelUI = "PanelUI";      ///< The same for slots pressed through the interface's camera.
    FIELDS(panelMain, panelUI)

    static GetObject* Instance() { return instance_; }

    void SelectItem(ObjectItem* item);
    void ForceAction(const engine::PointerEventData* e);
    void OnDrag(const engine::PointerEventData* e);
    /// Puts the dragged object under the finger again (the camera calls it after scrolling under a drag).
    void UpdateDrag();
    void OnEndDrag(const engine::PointerEventData* e);
    bool isAction() const { return objDrag() != nullptr; }

    engine::GameObject* objDrag() const;
    ObjectItem* objectItem() const { return objectItem_; }
    IObjectDrag* drag() const { return objDrag() ? drag_ : nullptr; }
    int pointerId() const { return pointerId_; }
    engine::Camera* cameraView = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::GameObject* Panel(const std::string& path) const;
    engine::Vec3 WorldPoint(const engine::PointerEventData& e) const;
    bool HoversSource(const engine::PointerEventData& e) const;
    void EndDrag();
    engine::ObjectId objDrag_{}, usingItem_{};
    IObjectDrag* drag_ = nullptr;
    ObjectItem* objectItem_ = nullptr;
    int pointerId_ = 0;
    std::optional<engine::PointerEventData> eventDragData_;
    static inline GetObject* instance_ = nullptr;
};

/// A pressable slot that starts a drag through the controller: a gun of the build bar, an item, a hero.
class ObjectItem : public engine::Component, public engine::IPointerDown, public engine::IPointerExit,
                   public engine::IBeginDrag, public engine::IDrag, public engine::IPointerUp {
public:
    std::string selectObj = "Select";  ///< Child shown while the slot is selected.
    bool interactable = true;          ///< While false, presses pass through the slot.
    std::string pressCamera = "ui";    ///< Registry id of the camera through which presses reach the slot.

    std::string camView;  ///< The camera id of the last press.

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

    virtual void OnSelect(bool selected);
    /// The object to drag, or null when the slot cannot be used now.
    virtual engine::GameObject* CreateObject() = 0;
    /// The camera that turns pointer positions into world points for this drag.
    virtual engine::Camera* GetCameraControl();
    virtual bool IsActivate() { return true; }

    void Awake() override;
    void OnDisable() override;
    void Update() override;

protected:
    GetObject* getObject = nullptr;
    std::optional<engine::PointerEventData> eventData;
};

/// A slot whose object is a fixed scene object (the hero's move marker, say).
class GetMovement : public ObjectItem {
public:
    std::string controlMovementObject;  ///< Scene path of the object dragged.
    FIELDS(selectObj, interactable, pressCamera, controlMovementObject)
    engine::GameObject* CreateObject() override;
};

/// A full-screen catch panel: a press on it starts the selected slot's drag there.
class PanelBG : public engine::Component, public engine::IPointerDown, public engine::IBeginDrag,
                public engine::IDrag, public engine::IPointerUp {
public:
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override {}
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};

/// Named scene objects: every direct child, under its name.
class ObjectsManager : public engine::Component {
public:
    static ObjectsManager* Instance() { return instance_; }
    /// The registered object of that name; a name no child carries is a set-up error.
    static engine::GameObject* GetObject(const std::string& name);
    void Awake() override;
    void OnDestroy() override;

private:
    std::map<std::string, engine::ObjectId> dic_;
    static inline ObjectsManager* instance_ = nullptr;
};

}  // namespace redoubt
