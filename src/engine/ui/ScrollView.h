#pragma once
// A list larger than its frame, moved by dragging, flinging and the wheel.
#include <string>

#include "engine/input/Pointer.h"
#include "engine/ui/Canvas.h"

namespace engine {

/// Scrolls its `content` child inside its own rectangle (put a RectMask beside it to clip). A drag moves
/// the content with the pointer; let go, it coasts on, keeping `friction` of its speed each frame. Past an
/// edge it stretches (half-heartedly while dragged) and springs back, taking `elasticity` of the overshoot
/// back each frame. With `snap` it comes to rest with a child at the start of the frame: a paged list,
/// where a fling or a wheel notch turns one page. Speeds count canvas units per frame.
class ScrollView : public Component, public IPointerDown, public IBeginDrag, public IDrag, public IEndDrag,
                         public IScroll {
public:
    std::string content = "Content";
    bool horizontal = false, vertical = true;
    bool inertia = true;
    float friction = 0.93f;
    float elasticity = 0.2f;
    bool snap = false;
    float wheelStep = 60;  ///< Canvas units a wheel notch moves.
    FIELDS(content, horizontal, vertical, inertia, friction, elasticity, snap, wheelStep)

    RectTransform* contentRect();
    /// The content's anchoredPosition.
    Vec2 position();
    void SetPosition(Vec2 p);
    Vec2 velocity() const { return velocity_; }
    /// Stops the coasting and the snapping where the content is now.
    virtual void StopMovement();
    bool dragging() const { return dragging_; }
    /// The range the content's position may take when at rest.
    void Bounds(Vec2& min, Vec2& max);
    /// Where snapping rests after a release at `from` with speed `v`: the nearest stop (a child's start
    /// at the frame's start), or after a fling the next stop on in its direction.
    Vec2 SnapTarget(Vec2 from, Vec2 v);

    void Awake() override { RectTransform::Of(gameObject()); }
    void Update() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e, float amount) override;

private:
    Vec2 Mask(Vec2 v) const { return {horizontal ? v.x : 0, vertical ? v.y : 0}; }
    Vec2 velocity_{0, 0}, frameMove_{0, 0};
    Vec2 dragStartPointer_{0, 0}, dragStartContent_{0, 0};
    Vec2 snapTarget_{0, 0};
    bool dragging_ = false, snapping_ = false;
};

}  // namespace engine
