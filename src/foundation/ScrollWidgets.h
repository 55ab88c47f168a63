#pragma once
// The scroll view the menus use, and the pieces that make a list snap to its items: the world map moves
// world by world, the inventories scroll home when shown.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace redoubt {

/// Keeps a list's own row in sight: while `row` is scrolled out of `view`, the copy `pin` stands inside the
/// list's frame at the edge the row left by (in the coordinates of the copy's parent); otherwise, or without
/// a shown row, the copy is hidden.
void PinRowAtEdge(engine::GameObject* pin, engine::GameObject* view, engine::GameObject* row);

/// A scroll view that one finger drives: the finger that pressed it owns the drag, and a second one put
/// down meanwhile neither takes over nor moves it. Code may also move it: at once, or gliding.
/// Positions are the content's anchored position, in canvas units.
class ScrollRectFixed : public engine::ScrollView {
public:
    int pointerID = -1;          ///< The pointer that pressed it last.
    bool isForceAction = false;  ///< A glide started by Force is under way.

    void StopMovement() override;
    /// Moves the content by `force` at once.
    void Force(engine::Vec2 force);
    /// Glides the content by `force`: each frame it goes clamp01(speed × real frame time) of the rest of
    /// the way, until it is within 0.1 of its goal.
    void Force(float speed, engine::Vec2 force);
    /// Still coasting, or gliding after a Force.
    bool IsMoving() const;
    /// Shows the far end at once, then after half a second glides back to the start (top left).
    void MoveToHome();
    /// Glides the content's anchored position to `pos`, a fifth of a second's worth of the rest each frame.
    void SetContentLocalPosition(engine::Vec3 pos);
    /// 0..1 on each axis: x from the left, y from the bottom (1 is the top).
    engine::Vec2 normalizedPosition();
    void SetNormalizedPosition(engine::Vec2 n);

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

private:
    void Glide(engine::Routine r);
    engine::Routine IEForce(float speed, engine::Vec2 target);
    engine::Routine IEHome();
    engine::Routine IEContent(engine::Vec2 target);
    engine::RoutineId glide_;
};

/// Moves a ScrollRectFixed item by item among the children of its content. `Worlds` lists the items
/// the list opens on by progress: the world of the current stage, ten stages a world.
class ScrollRectSnap : public engine::Component {
public:
    std::vector<std::string> Worlds;  ///< Child paths of the items, in order.
    FIELDS(Worlds)

    std::vector<std::function<void(engine::GameObject*)>> onCenter;
    engine::ObjectId itemCurrent;
    ScrollRectFixed* scrollRect = nullptr;

    void Next();
    void Previos();
    /// Makes `item` current and glides the content until it sits in the middle of the view.
    void SetItem(engine::GameObject* item);
    void Center(engine::GameObject* item);

    void Awake() override;
    void Start() override;

private:
    engine::Routine IEOpen();
    void Step(int by);
};

/// An item of a snapping list: once it comes within `distance` of the view's middle it is centred and
/// tells the list, once each time it comes.
class ScrollRectSnapItem : public engine::Component {
public:
    float distance = 150;  ///< Canvas units.
    FIELDS(distance)

    bool center = false;
    void LateUpdate() override;
};

/// Scrolls its ScrollRectFixed home whenever it is shown, with `scrollToHome`.
class ScrollRectPhase : public engine::Component {
public:
    bool scrollToHome = false;
    FIELDS(scrollToHome)
    void OnEnable() override;
};

}  // namespace redoubt
