#pragma once
// What the arena and tournament boards both do to their laid-out rows and cells: texts set on the object
// or its first text below, shown or hidden parts, click handlers, rows kept in the order they were set up,
// and reward cells filled from a gift list. Each does nothing for a missing object.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "foundation/Gifts.h"

namespace engine {
class GameObject;
}

namespace redoubt::rows {

/// Sets the object's own text, or else the first text among its children (inactive ones too).
void SetText(engine::GameObject* o, const std::string& text);
void Show(engine::GameObject* o, bool on);
/// Adds a handler to the object's own button.
void Bind(engine::GameObject* o, std::function<void()> fn);
/// Shows the part named `names[i]` and hides the others (a row's alternating backgrounds).
void ShowOneOf(engine::GameObject& row, const std::vector<std::string>& names, int i);
/// Opens another player's profile over the board; nothing for an empty id.
void OpenProfile(const std::string& playerId);
/// Moves a row to the end of its parent's children, so rows stand in the order they were set up.
void ToEnd(engine::GameObject* row);
/// Hides every cell of the pool, then shows one cell per gift under `parent`, taken from the pool or made
/// from `source`, in the gifts' order; `freshScale` sets each cell's scale back to one.
void FillGifts(std::vector<engine::GameObject*>& pool, const engine::TemplateRef& source, engine::GameObject* parent,
               const GiftList& gifts, bool freshScale = false);

}  // namespace redoubt::rows
