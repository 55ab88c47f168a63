/*
 * Finds the parts of a board by child path and reads or changes what sits there. The text, image,
 * visibility and button helpers go through one logged lookup, so a wrong path leaves a line in the
 * log and the call has no effect. The other helpers reuse list rows, switch panels and format
 * numbers.
 */
#include "menus/MenuParts.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/scene/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/AudioManager.h"
#include "foundation/Language.h"

namespace redoubt::menus {

using engine::GameObject;

GameObject* OptionalPart(const GameObject& root, std::string_view path) {
    // The root comes in as const while callers want a part they can change, hence the cast.
    if (path.empty()) return const_cast<GameObject*>(&root);
    return root.Find(path);
}

GameObject* Part(const GameObject& root, std::string_view path) {
    GameObject* o = OptionalPart(root, path);
    if (!o) spdlog::error("{}: no part at '{}'", root.name, path);
    return o;
}

// Null has two causes: no object at the path, which Part logs, or an object without a Text, which
// is not logged.
engine::Text* TextAt(const GameObject& root, std::string_view path) {
    GameObject* o = Part(root, path);
    return o ? o->Get<engine::Text>() : nullptr;
}

engine::Image* ImageAt(const GameObject& root, std::string_view path) {
    GameObject* o = Part(root, path);
    return o ? o->Get<engine::Image>() : nullptr;
}

void SetText(const GameObject& root, std::string_view path, const std::string& text) {
    if (auto* t = TextAt(root, path)) t->text = text;
}

void SetImage(const GameObject& root, std::string_view path, const engine::SpriteRef& sprite) {
    if (auto* i = ImageAt(root, path)) i->image = sprite;
}

void Show(const GameObject& root, std::string_view path, bool shown) {
    if (GameObject* o = Part(root, path)) o->SetActive(shown);
}

void Bind(const GameObject& root, std::string_view path, std::function<void()> onClick) {
    GameObject* o = Part(root, path);
    auto* b = o ? o->Get<engine::Button>() : nullptr;
    if (!b) {
        spdlog::error("{}: no button at '{}'", root.name, path);
        return;
    }
    // Handlers add up: binding the same button twice makes one press run both.
    b->onClick.push_back(std::move(onClick));
}

// To refill a list, switch its rows off first; each call then wakes the first one still off. A row
// left on is not handed out again.
GameObject* TakeRow(std::vector<GameObject*>& rows, const engine::TemplateRef& source, GameObject& parent) {
    for (GameObject* o : rows)
        if (o && !o->activeSelf()) {
            o->SetActive(true);
            return o;
        }
    GameObject* made = engine::Content::Get().Instantiate(parent.scene(), source.name, &parent);
    if (!made) {
        spdlog::error("No row template '{}'", source.name);
        return nullptr;
    }
    made->SetActive(true);
    rows.push_back(made);
    return made;
}

void ShowPanel(GameObject* panel, bool shown) {
    if (!panel) return;
    panel->SetActive(shown);
    if (GameObject* p = panel->parent())
        if (GameObject* e = p->Find("Empty")) e->SetActive(!shown);
}

std::string Text(const std::string& key) { return language::LanguageManager::GetText(key); }

// With two decimals, 1.50 becomes 1.5 and 2.00 becomes 2. Zeros go only when there is a decimal
// point, so 100 with no decimals stays 100.
std::string Number(float value, int decimals) {
    std::string s = fmt::format("{:.{}f}", value, decimals);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.001 prints as -0.00 and is trimmed to -0.
    if (s == "-0") s = "0";
    return s;
}

void Sound(const std::string& key) { AudioManager::PlaySoundStatic(key); }

}  // namespace redoubt::menus
