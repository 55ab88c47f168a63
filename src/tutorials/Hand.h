#pragma once
// The hint hand of every guided step: a pointing hand that taps again and again on one place (the tap
// hint), or presses on one place, slides to another and lifts, with a dotted trail behind it from where it
// pressed (the drag hint). It lives on an interface canvas of its own over everything the player may be
// asked to press. While it shows, the battle camera cannot be dragged.
//
// Positions are "hint points": canvas units of the hand's canvas, measured from the canvas's middle and
// divided by 100, y up. `HintSpace` turns interface elements, screen pixels and points of the battle
// world into hint points.
#include <functional>
#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace engine {
class SkeletonAnimator;
class Canvas;
}  // namespace engine

namespace redoubt {

struct HintSpace {
    /// The size of the interface in canvas units: 720 high, as wide as the screen's shape makes it.
    static engine::Vec2 CanvasSize();
    static engine::Vec3 FromScreen(engine::Vec2 screen);
    static engine::Vec2 ToScreen(engine::Vec3 hint);
    /// From canvas units (y down, from the top left) and back.
    static engine::Vec3 FromCanvas(engine::Vec2 canvas);
    static engine::Vec2 ToCanvas(engine::Vec3 hint);
    /// The drawn middle of an interface element, or, for an object of the battle world, its place as the
    /// world camera shows it.
    static engine::Vec3 Of(engine::GameObject& o);
    /// A point of the battle world as the world camera ("main") shows it.
    static engine::Vec3 ChangePositionToUI(engine::Vec3 world);
};

/// The trail of a drag hint: dots from `from()` to `to()`, laid out again every frame while it shows.
class HandLine : public engine::Component {
public:
    std::string dots = "Dots";  ///< Child whose children are the dots, placed along the line in order.
    float spacing = 0.22f;      ///< Hint units between two dots.
    FIELDS(dots, spacing)

    std::function<engine::Vec2()> from, to;
    /// As laid out by the last Connect: the middle, the angle from the x axis in degrees, the length.
    engine::Vec2 middle{0, 0};
    float angle = 0, length = 0;

    void Connect(std::function<engine::Vec2()> from, std::function<engine::Vec2()> to);
    void Connect();
    void LateUpdate() override { Connect(); }
};

class Hand : public engine::Component {
public:
    std::string stateUp = "up", stateDown = "down";
    std::string handLine = "Line";  ///< Path below the hand's parent.
    float mirrorX = 4;              ///< Targets right of this hint x get the hand mirrored.
    /// Targets above this hint y get the hand reaching up from below, so it stays on the screen.
    float reachUpY = 2.4f;
    /// The hand's pictures: reaching down onto its target, mirrored, and reaching up, mirrored.
    std::string body = "Body", bodyMirror = "BodyMirror", bodyUp = "BodyUp", bodyUpMirror = "BodyUpMirror";
    FIELDS(stateUp, stateDown, handLine, mirrorX, reachUpY, body, bodyMirror, bodyUp, bodyUpMirror)

    engine::Vec3 posHint{0, 0, 0};
    bool activeCameraMove = false;
    bool mirrored = false;
    bool reachingUp = false;
    int sortingOrder = 0;
    /// The canvas the hand draws on; its sort order follows the hint (`baseSortOrder` + order).
    engine::Canvas* sortingGroup = nullptr;
    int baseSortOrder = 44;
    engine::SkeletonAnimator* skeletonAnim = nullptr;

    void Hint(engine::Vec3 position, int sortingOrder);
    void Hint(engine::Vec2 position1, engine::Vec2 position2, int sortingOrder);
    void Off();
    /// Whether the hand shows now.
    bool showing() const;
    /// Where the hand stands now, in hint points.
    engine::Vec3 position() const;
    bool dragging() const { return dragging_; }
    engine::Vec2 dragFrom() const { return dragFrom_; }
    engine::Vec2 dragTo() const { return dragTo_; }

    engine::Routine HandUp();
    engine::Routine HandDown();

    /// The scene's hand, or null.
    static Hand* Find(engine::Scene& scene);

    void Awake() override;
    /// Out of sight while the player has paused the battle: the pause board lies over what it points at.
    void LateUpdate() override;

private:
    void Begin(int sortingOrder);
    void MoveTo(engine::Vec3 p);
    void Pose(bool mirror, bool up);
    HandLine* line() const;
    engine::Routine IEHint(engine::Vec3 position);
    engine::Routine IEHint(engine::Vec2 position1, engine::Vec2 position2);
    engine::Routine IEHandAnimation(std::string animationName);

    engine::Vec3 at_{0, 0, 0};
    engine::Vec2 dragFrom_{0, 0}, dragTo_{0, 0};
    bool dragging_ = false;
};

}  // namespace redoubt
