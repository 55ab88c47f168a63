/*
 * Fills rows and cells that boards reuse: FillGifts hides the whole pool, takes one cell per gift,
 * and has ToEnd put each at the back so the cells follow the list. The helpers test what they look
 * up for null, so a layout lacking a part loses just that part. Nothing is stored here; the pool
 * belongs to the caller.
 */
#include "online/BoardRows.h"

#include "engine/scene/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/GiftScreens.h"
#include "menus/MenuParts.h"
#include "online/ProfilePlayer.h"

namespace redoubt::rows {

using engine::GameObject;

void SetText(GameObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->Get<engine::Text>()) t->text = text;
    else if (auto* c = o->GetInChildren<engine::Text>(true)) c->text = text;
}

void Show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// An index outside the list hides every named part, since no k equals it.
void ShowOneOf(GameObject& row, const std::vector<std::string>& names, int i) {
    for (int k = 0; k < int(names.size()); ++k) Show(row.Find(names[k]), k == i);
}

void OpenProfile(const std::string& playerId) {
    if (playerId.empty()) return;
    if (auto* popup = PopupManager::OpenPopup<BoardProfilePlayer>("BoardProfilePlayer")) popup->Setup(playerId);
}

void Bind(GameObject* o, std::function<void()> fn) {
    if (auto* b = o ? o->Get<engine::Button>() : nullptr) b->onClick.push_back(std::move(fn));
}

void ToEnd(GameObject* row) {
    GameObject* parent = row ? row->parent() : nullptr;
    if (!parent) return;
    // Detaching first makes the second call add the row anew, behind its siblings.
    row->SetParent(nullptr, false);
    row->SetParent(parent, false);
}

void FillGifts(std::vector<GameObject*>& pool, const engine::TemplateRef& source, GameObject* parent,
               const GiftList& gifts, bool freshScale) {
    // This runs before the parent check, so cells of an earlier, longer list vanish even without a
    // parent.
    for (GameObject* o : pool)
        if (o) o->SetActive(false);
    if (!parent) return;
    for (const auto& g : gifts) {
        if (!g) continue;
        GameObject* cell = menus::TakeRow(pool, source, *parent);
        if (!cell) continue;
        if (freshScale) cell->transform.SetLocalScale({1, 1});
        ToEnd(cell);
        if (auto* p = cell->Get<GiftPreview>()) p->Setup(*g);
    }
}

}  // namespace redoubt::rows
