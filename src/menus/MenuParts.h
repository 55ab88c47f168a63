#pragma once
// Small helpers the menu boards share: they find their parts by child paths and bind the buttons there,
// as every board of the game does, and write the numbers their texts show.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/core/Fields.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

namespace redoubt::menus {

/// The descendant at the path; the object itself for an empty path; null (and a logged line) when missing.
engine::GameObject* Part(const engine::GameObject& root, std::string_view path);
/// The same without a log, for optional parts.
engine::GameObject* OptionalPart(const engine::GameObject& root, std::string_view path);
engine::Text* TextAt(const engine::GameObject& root, std::string_view path);
engine::Image* ImageAt(const engine::GameObject& root, std::string_view path);
void SetText(const engine::GameObject& root, std::string_view path, const std::string& text);
void SetImage(const engine::GameObject& root, std::string_view path, const engine::SpriteRef& sprite);
void Show(const engine::GameObject& root, std::string_view path, bool shown);
/// Adds the handler to the button at the path.
void Bind(const engine::GameObject& root, std::string_view path, std::function<void()> onClick);
/// A row of a list: the first switched-off one of the list's own rows, switched on, or a new copy of the
/// template under the parent, added to the rows. Rows stay under their parent in the order they were made.
engine::GameObject* TakeRow(std::vector<engine::GameObject*>& rows, const engine::TemplateRef& source,
                            engine::GameObject& parent);
/// Shows or hides an information panel, and the opposite for its sibling "Empty", the word shown in its
/// place while nothing is chosen.
void ShowPanel(engine::GameObject* panel, bool shown);
/// The language text of a key.
std::string Text(const std::string& key);
/// A number as the panels write it: at most `decimals` decimals, trailing zeros dropped.
std::string Number(float value, int decimals = 2);
/// The named sound once, through the audio manager.
void Sound(const std::string& key);

}  // namespace redoubt::menus
