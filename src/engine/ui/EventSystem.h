#pragma once
// Pointer routing: turns each frame's pointers into the interface's events.
//
// A pointer that goes down is ray-cast against the canvases from the top: the topmost raycast target under
// it is hit, and each event goes to the nearest object, from the one hit up through its parents, that has a
// component taking it. Only when no interface element is under the pointer is the world asked, through
// `worldHit`, and the world's objects then get the same events. Each pointer is routed on its own:
//
//   down    when it goes down                 up     when it goes up, to the object that got down
//   click   up on the object that got down, without having moved past the drag threshold
//   begin-drag, drag, end-drag                once it has moved past the threshold, to the nearest
//                                             drag handler (an object that got down then gets its up)
//   enter, exit                               the mouse's hover; a finger enters at down, exits at up
//   scroll                                    the wheel, to the scroll handler under the mouse
//
// Two fingers down at once also make a pinch, for the camera.
#include <functional>

#include "engine/input/Pointer.h"
#include "engine/scene/Scene.h"

namespace engine {

/// Two fingers down at once: how far apart they went and where their middle is.
struct Pinch {
    bool active = false;
    bool overUi = false;     ///< One of the two fingers went down on the interface.
    float ratio = 1;         ///< Distance of the fingers now over their distance when it began.
    float frameRatio = 1;    ///< The same since the last frame.
    Vec2 center{0, 0};       ///< Between the fingers, screen pixels.
    Vec2 centerDelta{0, 0};  ///< Its movement since the last frame.
};

class EventSystem {
public:
    /// The world object under a screen point, set by physics; null, or answering null: nothing there.
    static inline std::function<GameObject*(Vec2 screen)> worldHit;

    /// The two-finger gesture as it stands this frame.
    static inline Pinch pinch;

    /// How far a pointer moves before it drags instead of clicking, in reference pixels.
    static inline float dragThreshold = 10;

    /// Routes this frame's input; the engine calls it after input, before the scene's Update.
    static void Process(Scene& scene, const Input& input);
    /// Forgets every pointer (a new engine, a test).
    static void Reset();

    /// Whether the pointer is the interface's: for one that is down (or just went up), whether it went
    /// down on the interface; for the hovering mouse, whether the interface is under it.
    static bool IsPointerOverUi(int pointerId);
    /// The topmost interface object under a screen point that takes the pointer, or null.
    static GameObject* RaycastUi(Scene& scene, Vec2 screen);
    /// The interface first, then the world.
    static GameObject* Raycast(Scene& scene, Vec2 screen);

    /// The object last pressed (what a tap chose); text inputs take the keyboard while they are it.
    static GameObject* selected();
    static void SetSelected(GameObject* o);
};

}  // namespace engine
