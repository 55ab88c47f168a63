#pragma once
// Questions about this frame's touches: whether some touch is in a phase, and whether the pointer lies
// over the interface. Without touch support the mouse stands in for a single finger; with it, only
// fingers count and a mouse click is never a touch.
#include "engine/input/Input.h"

namespace engine {
class GameObject;
}

namespace redoubt {

struct PhaseInput {
    /// Whether the device takes touches; the desktop does not, a test may say it does.
    static inline bool touchSupported = false;

    static bool IsTouch(engine::PointerPhase phase);
    static bool IsTouchDown() { return IsTouch(engine::PointerPhase::Began); }
    static bool IsTouchUp() { return IsTouch(engine::PointerPhase::Ended); }

    /// An interface element under a touch (or the mouse) is `target` or lies below it.
    static bool IsPointerOverGameObject(const engine::GameObject* target);
    /// Any interface element lies under a touch (or the mouse).
    static bool IsPointerOverGameObject();
    /// An interface element under a touch (or the mouse) is on a layer of `layerMask`; an empty mask never is.
    static bool IsPointerOverGameObject(uint32_t layerMask);

    /// The screen positions examined: every finger, or the mouse.
    static std::vector<engine::Vec2> Positions();
};

}  // namespace redoubt
