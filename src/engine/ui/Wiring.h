#pragma once
// Two small helpers for code that fills in and wires up a laid-out interface: each does nothing when the
// object is missing or lacks the control.
#include <functional>
#include <string>

#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"

namespace engine {

/// Sets the text of the object's own Text.
inline void SetText(GameObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->Get<Text>()) t->text = text;
}

/// Adds a handler to the object's own Button.
inline void OnClick(GameObject* o, std::function<void()> fn) {
    if (!o) return;
    if (auto* b = o->Get<Button>()) b->onClick.push_back(std::move(fn));
}

}  // namespace engine
