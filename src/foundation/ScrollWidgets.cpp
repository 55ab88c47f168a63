/*
 * Scrolls UI content by finger, by code or item by item, and pins a copy of a row that has left
 * its list's view. A scroll view keeps one glide routine at a time: starting another, stopping
 * movement or an accepted press cancels it. Snapping builds on that glide: SetItem turns an item's
 * offset from the view's middle into a content position to glide to, while the items measure their
 * own distance in LateUpdate and report arrival through Center to the onCenter listeners.
 */
#include "foundation/ScrollWidgets.h"

#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "foundation/GameDatas.h"

namespace redoubt {

void PinRowAtEdge(engine::GameObject* pin, engine::GameObject* view, engine::GameObject* row) {
    if (!pin || !view) return;
    if (!row || !row->activeInHierarchy()) {
        if (pin->activeSelf()) pin->SetActive(false);
        return;
    }
    const engine::Rect& v = engine::RectTransform::Of(*view).rect();
    const engine::Rect& r = engine::RectTransform::Of(*row).rect();
    // A row that is only partly cut off already counts as out. With a view from y 100 to 500, a
    // 60-high row at y 450 ends at 510 and is below. A row taller than the view can be both, and
    // then the top edge wins.
    const bool above = r.y < v.y, below = r.y + r.h > v.y + v.h;
    if (!above && !below) {
        if (pin->activeSelf()) pin->SetActive(false);
        return;
    }
    engine::GameObject* holder = pin->parent();
    if (!holder) return;
    const engine::Rect& h = engine::RectTransform::Of(*holder).rect();
    auto& pr = engine::RectTransform::Of(*pin);
    pr.SetAnchor(engine::RectTransform::Anchor::topLeft);
    pr.sizeDelta = {v.w - 16, r.h};
    // Subtracting the holder's corner turns the rects' common coordinates into the copy's own. The
    // copy keeps 8 units free at each side, hence the 16 off its width, and 4 at the edge: in the
    // example above it stands at y 100 + 400 - 60 - 4 = 436, less h.y.
    pr.anchoredPosition = {v.x - h.x + 8, (above ? v.y + 4 : v.y + v.h - r.h - 4) - h.y};
    if (!pin->activeSelf()) pin->SetActive(true);
}

REGISTER_COMPONENT(ScrollRectFixed)
REGISTER_COMPONENT(ScrollRectSnap)
REGISTER_COMPONENT(ScrollRectSnapItem)
REGISTER_COMPONENT(ScrollRectPhase)

using engine::GameObject;
using engine::Vec2;

namespace {

Vec2 LerpV(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

// Real frame time, so glides keep running while game time is slowed or paused.
float Dt() { return engine::Time::unscaledDeltaTime; }

}  // namespace

// ---- ScrollRectFixed ----------------------------------------------------------------------------

void ScrollRectFixed::StopMovement() {
    ScrollView::StopMovement();
    StopRoutine(glide_);
    glide_ = {};
    // A cancelled IEForce never reaches its own last line, so the flag has to be cleared here or
    // IsMoving would go on answering true.
    isForceAction = false;
}

void ScrollRectFixed::Glide(engine::Routine r) {
    StopRoutine(glide_);
    glide_ = StartRoutine(std::move(r));
}

void ScrollRectFixed::Force(Vec2 force) { SetPosition(position() + force); }

void ScrollRectFixed::Force(float speed, Vec2 force) {
    StopRoutine(glide_);
    isForceAction = true;
    Glide(IEForce(speed, position() + force));
}

// The goal is fixed when Force is called, but each step starts from the present position. At speed
// 5 and a 0.02 s frame a step covers a tenth of the rest: 100 units left become 90, then 81. The
// clamp keeps a long frame from overshooting.
engine::Routine ScrollRectFixed::IEForce(float speed, Vec2 target) {
    while (glm::length(target - position()) > 0.1f) {
        SetPosition(LerpV(position(), target, engine::Clamp01(speed * Dt())));
        co_await engine::NextFrame();
    }
    isForceAction = false;
}

bool ScrollRectFixed::IsMoving() const {
    Vec2 v = velocity();
    // The squared speed is compared, so the limit stands for a speed of 0.00001. Glides home or to
    // an item do not set isForceAction.
    return glm::dot(v, v) >= 1e-10f || isForceAction;
}

Vec2 ScrollRectFixed::normalizedPosition() {
    Vec2 lo, hi;
    Bounds(lo, hi);
    Vec2 p = position();
    // The content moves left and up as the view goes right and down.
    float nx = hi.x > lo.x ? (hi.x - p.x) / (hi.x - lo.x) : 0.f;
    // An axis without room to scroll answers the start, x 0 or y 1, which also avoids dividing by
    // zero. With x bounds -300 to 0, a content position of -75 gives 75 / 300 = 0.25.
    float ny = hi.y > lo.y ? (p.y - lo.y) / (hi.y - lo.y) : 1.f;
    return {nx, ny};
}

// The inverse of normalizedPosition: x 0.25 in bounds of -300 to 0 gives -75. The input is not
// clamped here.
void ScrollRectFixed::SetNormalizedPosition(Vec2 n) {
    Vec2 lo, hi;
    Bounds(lo, hi);
    SetPosition({hi.x - n.x * (hi.x - lo.x), lo.y + n.y * (hi.y - lo.y)});
}

void ScrollRectFixed::MoveToHome() {
    StopMovement();
    Glide(IEHome());
}

// Interpolates the normalized position, not the content's, so the bounds are read anew each frame
// and the glide still ends at the top left if the content changes size on the way.
engine::Routine ScrollRectFixed::IEHome() {
    Vec2 n{1, 0};
    SetNormalizedPosition(n);
    co_await engine::RealSeconds(0.5);
    const Vec2 home{0, 1};
    while (glm::length(n - home) > 1e-5f) {
        n = LerpV(n, home, engine::Clamp01(2 * Dt()));
        SetNormalizedPosition(n);
        co_await engine::NextFrame();
    }
}

// Only x and y are used. Since the earlier glide is stopped first, the last of several requests in
// one frame wins.
void ScrollRectFixed::SetContentLocalPosition(engine::Vec3 pos) {
    StopMovement();
    Glide(IEContent({pos.x, pos.y}));
}

engine::Routine ScrollRectFixed::IEContent(Vec2 target) {
    // From the next frame, so that several moves asked for in one frame all start from one layout.
    co_await engine::NextFrame();
    while (glm::length(position() - target) > 1e-5f) {
        SetPosition(LerpV(position(), target, engine::Clamp01(5 * Dt())));
        co_await engine::NextFrame();
    }
}

// pointerID is kept after the finger lifts, so ownership is decided by whether that pointer is
// still down, not by the id alone.
void ScrollRectFixed::OnPointerDown(engine::PointerEventData& e) {
    // A second finger while the first is still down leaves the drag to the first.
    if (pointerID >= 0 && pointerID != e.pointer)
        if (auto* in = engine::Services::input)
            if (const engine::Pointer* owner = in->Get(pointerID); owner && owner->down) return;
    ScrollView::OnPointerDown(e);
    // A drag still open from the previous owner is closed before the new pointer takes over; its
    // own end event would no longer pass the pointerID check in OnEndDrag.
    if (dragging()) ScrollView::OnEndDrag(e);
    pointerID = e.pointer;
    StopRoutine(glide_);
    glide_ = {};
    isForceAction = false;
}

void ScrollRectFixed::OnBeginDrag(engine::PointerEventData& e) {
    if (e.pointer == pointerID) ScrollView::OnBeginDrag(e);
}

void ScrollRectFixed::OnDrag(engine::PointerEventData& e) {
    if (e.pointer == pointerID) ScrollView::OnDrag(e);
}

void ScrollRectFixed::OnEndDrag(engine::PointerEventData& e) {
    if (e.pointer == pointerID) ScrollView::OnEndDrag(e);
}

// ---- ScrollRectSnap -----------------------------------------------------------------------------

void ScrollRectSnap::Awake() {
    scrollRect = gameObject().Get<ScrollRectFixed>();
    // Only logged: Step and SetItem return early without a scroll view.
    if (!scrollRect) spdlog::error("ScrollRectSnap on '{}' has no ScrollRectFixed beside it", gameObject().Path());
    // The arrows of the list, when it has them, step one item.
    for (auto [path, by] : {std::pair{"Next", 1}, std::pair{"Previous", -1}})
        if (GameObject* o = gameObject().Find(path))
            if (auto* b = o->Get<engine::Button>()) b->onClick.push_back([this, by] { by > 0 ? Next() : Previos(); });
}

void ScrollRectSnap::Start() { StartRoutine(IEOpen()); }

engine::Routine ScrollRectSnap::IEOpen() {
    co_await engine::Seconds(0.1);
    if (Worlds.empty()) co_return;
    // Stages 1 to 9 open on the first world, 10 to 19 on the second.
    int stage = GameDatas::StageCurrent();
    // The index may pass the end of the list: stage 25 gives 2, which needs three worlds.
    // Otherwise nothing is selected, and the arrows do nothing until SetItem names an item.
    size_t index = size_t(std::max(0, stage / 10));
    if (index < Worlds.size())
        if (GameObject* item = gameObject().Find(Worlds[index])) SetItem(item);
}

void ScrollRectSnap::Step(int by) {
    GameObject* cur = engine::Scene::Get(itemCurrent);
    if (!cur || !scrollRect || scrollRect->IsMoving() || !cur->parent()) return;
    const auto& sib = cur->parent()->children();
    auto it = std::find(sib.begin(), sib.end(), cur);
    // Signed, so that stepping back from the first item gives -1 and is caught by the range check.
    // The list does not wrap round.
    long i = long(it - sib.begin()) + by;
    if (i < 0 || i >= long(sib.size())) return;
    SetItem(sib[size_t(i)]);
}

void ScrollRectSnap::Next() { Step(1); }
void ScrollRectSnap::Previos() { Step(-1); }

void ScrollRectSnap::SetItem(GameObject* item) {
    if (!item || !scrollRect) return;
    // Recorded before the rects are checked, so the item becomes current even when no glide can be
    // worked out.
    itemCurrent = item->id();
    auto* view = gameObject().Get<engine::RectTransform>();
    auto* rt = item->Get<engine::RectTransform>();
    if (!view || !rt) return;
    // The content has to move by the gap between the two middles: view at x 400 and item at x 650
    // give -250, so content at -100 glides to -350. An axis the view does not scroll keeps its
    // position.
    Vec2 d = view->rect().Center() - rt->rect().Center();
    if (!scrollRect->horizontal) d.x = 0;
    if (!scrollRect->vertical) d.y = 0;
    Vec2 target = scrollRect->position() + d;
    scrollRect->SetContentLocalPosition({target.x, target.y, 0});
}

void ScrollRectSnap::Center(GameObject* item) {
    // Works on a copy, so a listener may add or remove listeners during the call.
    auto listeners = onCenter;
    for (auto& l : listeners)
        if (l) l(item);
}

// ---- ScrollRectSnapItem, ScrollRectPhase --------------------------------------------------------

void ScrollRectSnapItem::LateUpdate() {
    auto* view = gameObject().GetInParent<ScrollRectFixed>();
    auto* snap = gameObject().GetInParent<ScrollRectSnap>();
    auto* rt = gameObject().Get<engine::RectTransform>();
    if (!view || !rt) return;
    Vec2 viewAt = engine::RectTransform::Of(view->gameObject()).rect().Center();
    bool near = glm::length(viewAt - rt->rect().Center()) < distance;
    if (near && !center) {
        center = true;
        if (snap) snap->Center(&gameObject());
    } else if (!near) {
        center = false;
    }
}

void ScrollRectPhase::OnEnable() {
    if (!scrollToHome) return;
    if (auto* s = gameObject().Get<ScrollRectFixed>()) s->MoveToHome();
}

}  // namespace redoubt
