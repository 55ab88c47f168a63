/*
 * Turns the raw events queued since the last frame into the state that game code polls during this
 * one. BeginFrame first drops ended pointers and resets per-frame values, then replays the events
 * in order, so a later event builds on what an earlier one left. Pointers that have not ended and
 * held keys carry over between frames; the const queries only read the result.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

void Input::BeginFrame(double now) {
    // Pointers that ended last frame are gone; the rest stand still unless an event moves them.
    pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                   [](const Pointer& p) { return p.phase == PointerPhase::Ended || p.phase == PointerPhase::Canceled; }),
                    pointers_.end());
    for (auto& p : pointers_) {
        p.phase = PointerPhase::Stationary;
        p.delta = {0, 0};
    }
    keysDown_.clear();
    typed_.clear();
    wheel_ = 0;
    frameEvents_ = std::move(queued_);
    // A moved-from vector has unspecified content, so it is cleared before new events arrive.
    queued_.clear();
    for (const auto& e : frameEvents_) {
        auto find = [&](int id) -> Pointer* {
            for (auto& p : pointers_)
                if (p.id == id) return &p;
            return nullptr;
        };
        switch (e.kind) {
            case InputEvent::PointerDown: {
                Pointer* p = find(e.pointer);
                // A hovering mouse already has an entry, which the press reuses, so no id appears
                // twice.
                if (!p) {
                    pointers_.push_back({});
                    p = &pointers_.back();
                    p->id = e.pointer;
                }
                p->delta = {0, 0};
                p->position = p->pressPosition = e.position;
                p->phase = PointerPhase::Began;
                p->down = true;
                p->pressTime = now;
                if (e.pointer == 0) mouse_ = e.position;
                break;
            }
            case InputEvent::PointerMove: {
                if (e.pointer == 0) mouse_ = e.position;
                Pointer* p = find(e.pointer);
                if (!p) {
                    if (e.pointer != 0) break;
                    // The mouse hovers without a button: a pointer that is up.
                    pointers_.push_back({});
                    p = &pointers_.back();
                    p->id = 0;
                    // Starting at the event's position makes the first delta zero instead of a
                    // jump from the origin.
                    p->position = e.position;
                }
                // Several moves in a frame add up: from x 100 to 110 and then 125 gives a delta of
                // 25.
                p->delta += e.position - p->position;
                p->position = e.position;
                // Began and Ended outrank Moved: a press followed by a move in the same frame
                // still reads as Began.
                if (p->phase == PointerPhase::Stationary) p->phase = PointerPhase::Moved;
                break;
            }
            case InputEvent::PointerUp: {
                Pointer* p = find(e.pointer);
                if (!p) break;
                p->delta += e.position - p->position;
                p->position = e.position;
                p->phase = PointerPhase::Ended;
                p->down = false;
                if (e.pointer == 0) mouse_ = e.position;
                break;
            }
            case InputEvent::Wheel: wheel_ += e.wheel; break;
            case InputEvent::KeyDown:
                keysDown_.push_back(e.key);
                // A repeated key-down is listed again in keysDown_ but only once in keysHeld_.
                if (!KeyHeld(e.key)) keysHeld_.push_back(e.key);
                break;
            case InputEvent::KeyUp:
                keysHeld_.erase(std::remove(keysHeld_.begin(), keysHeld_.end(), e.key), keysHeld_.end());
                break;
            case InputEvent::Text: typed_ += e.key; break;
        }
    }
}

int Input::touchCount() const {
    // A hovering mouse has an entry too, but it is neither down nor ended, so it isn't counted.
    int n = 0;
    for (auto& p : pointers_)
        if (p.down || p.phase == PointerPhase::Ended) ++n;
    return n;
}

const Pointer* Input::Get(int id) const {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

const Pointer* Input::Primary() const {
    for (auto& p : pointers_)
        if (p.down || p.phase == PointerPhase::Ended) return &p;
    return nullptr;
}

bool Input::KeyDown(const std::string& key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}
bool Input::KeyHeld(const std::string& key) const {
    return std::find(keysHeld_.begin(), keysHeld_.end(), key) != keysHeld_.end();
}

}  // namespace engine
