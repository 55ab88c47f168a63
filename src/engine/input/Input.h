#pragma once
// Mouse and touch as one pointer model. The window (or the driver) feeds raw events; each frame the
// engine turns them into this frame's pointer phases, which the event system routes (interface first,
// then the world) and which game code may also poll.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PointerPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// One pointer (the mouse is id 0, fingers are 1 and up) as it stands in this frame.
struct Pointer {
    int id = 0;
    Vec2 position;       ///< Screen pixels from the top left.
    Vec2 delta;          ///< Movement since the last frame.
    Vec2 pressPosition;  ///< Where it went down.
    PointerPhase phase = PointerPhase::Stationary;
    bool down = false;
    double pressTime = 0;  ///< Unscaled time it went down.
};

/// A raw event as the window or the driver delivers it.
struct InputEvent {
    enum Kind : uint8_t { PointerDown, PointerMove, PointerUp, Wheel, KeyDown, KeyUp, Text };
    Kind kind;
    int pointer = 0;
    Vec2 position;
    float wheel = 0;
    std::string key;   ///< Key name for keys ("Escape", "Space", "A", "F1"), the text for Text.
};

class Input {
public:
    /// Queues a raw event for the next frame.
    void Push(InputEvent e) { queued_.push_back(std::move(e)); }
    /// Makes the queued events this frame's state; called by the engine at the start of each frame.
    void BeginFrame(double unscaledTime);

    const std::vector<Pointer>& pointers() const { return pointers_; }
    /// The pointers that are down, or that went up this frame.
    int touchCount() const;
    const Pointer* Get(int id) const;
    /// The mouse or the first finger.
    const Pointer* Primary() const;
    Vec2 mousePosition() const { return mouse_; }
    float wheel() const { return wheel_; }
    bool KeyDown(const std::string& key) const;     ///< Went down this frame.
    bool KeyHeld(const std::string& key) const;
    const std::string& typedText() const { return typed_; }
    const std::vector<std::string>& keysDown() const { return keysDown_; }
    /// This frame's raw events, in order (the event system routes them).
    const std::vector<InputEvent>& events() const { return frameEvents_; }

private:
    std::vector<InputEvent> queued_, frameEvents_;
    std::vector<Pointer> pointers_;
    std::vector<std::string> keysDown_, keysHeld_;
    std::string typed_;
    Vec2 mouse_{-1, -1};
    float wheel_ = 0;
};

}  // namespace engine
