/*
 * Walks the canvases of a scene and reports the texts that show and the controls a tap would
 * reach. Both queries lay the canvases out first, then go through them in reverse of the order
 * Canvas::All gives, testing each element by the part of it inside the screen and its clip. The
 * tap query also asks EventSystem what lies at the centre of that part, so a covered control drops
 * out.
 */
#include "engine/ui/UiQuery.h"

#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

Rect Screen() {
    Vec2 s = Canvas::ScreenSize();
    return {0, 0, s.x, s.y};
}

/// The part of an element that shows: inside its masks and the screen.
Rect Shown(const RectTransform& rt, const Rect& r) {
    Rect out = Intersect(r, Screen());
    return rt.clipped() ? Intersect(out, rt.clip()) : out;
}

}  // namespace

std::vector<TextInfo> UiQuery::VisibleTexts(Scene& scene) {
    std::vector<TextInfo> out;
    auto canvases = Canvas::All(scene);
    for (Canvas* c : canvases) c->LayoutIfChanged();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        for (GameObject* o : (*it)->drawOrder())
            for (Text* t : o->GetAll<Text>()) {
                if (!t->isActiveAndEnabled()) continue;
                RectTransform& rt = t->rectTransform();
                // The three alphas multiply, so 0.5 * 0.1 * 0.1 = 0.005 is left out although none
                // of them is zero.
                if (rt.alpha() * t->color.a * t->tint.a <= 0.01f) continue;
                std::string plain = t->plainText();
                if (plain.find_first_not_of(" \t\n") == std::string::npos) continue;
                Rect r = t->textRect();
                Rect shown = Shown(rt, r);
                if (shown.w <= 0 || shown.h <= 0) continue;
                // The full text rectangle is reported; the clipped one only decided whether the
                // text shows.
                out.push_back({plain, o->Path(), r, t->overflows(), t->smallestOnScreen()});
            }
    return out;
}

std::vector<ButtonInfo> UiQuery::TappableControls(Scene& scene) {
    std::vector<ButtonInfo> out;
    auto canvases = Canvas::All(scene);
    for (Canvas* c : canvases) c->LayoutIfChanged();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        for (GameObject* o : (*it)->drawOrder())
            for (Selectable* s : o->GetAll<Selectable>()) {
                if (!s->IsInteractable()) continue;
                RectTransform& rt = RectTransform::Of(*o);
                Rect shown = Shown(rt, rt.hitRect());
                if (shown.w < 1 || shown.h < 1) continue;
                Vec2 at = shown.Center();
                // Reached only when a tap there comes to this control first.
                GameObject* hit = EventSystem::RaycastUi(scene, at);
                // A hit on a label or icon inside a control climbs to the nearest Selectable, the
                // hit object included. Interactability is not asked, so a disabled control in
                // front still hides the one behind.
                GameObject* taker = hit;
                while (taker && !taker->Get<Selectable>()) taker = taker->parent();
                if (taker != o) continue;
                ButtonInfo b;
                b.name = o->name;
                b.path = o->Path();
                b.id = o->id();
                if (Text* label = o->GetInChildren<Text>()) b.label = label->plainText();
                b.actions = s->actions;
                b.screen = at;
                Rect tap = Shown(rt, Canvas::TapRect(rt.hitRect()));
                b.size = {tap.w, tap.h};
                out.push_back(std::move(b));
            }
    return out;
}

}  // namespace engine
