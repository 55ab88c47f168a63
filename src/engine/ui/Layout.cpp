/*
 * Places a group's children in columns, rows or grids, moves an element in when it is shown, and
 * matches an element's height to its text. FitSize settles a group's length first, through
 * ContentLength, which fits nested groups on its way; Arrange then reads the children's sizes and
 * writes their rectangles. Both use the same child list and column count, so the measured length
 * agrees with what is placed.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Time.h"
#include "engine/ui/Text.h"

namespace engine {

REGISTER_COMPONENT(LayoutGroup)
REGISTER_COMPONENT(SlideIn)
REGISTER_COMPONENT(FitToText)

std::vector<GameObject*> LayoutGroup::Children() const {
    std::vector<GameObject*> out;
    for (GameObject* c : gameObject().children())
        if (c->activeSelf() && !c->destroyed()) out.push_back(c);
    return out;
}

int LayoutGroup::Columns(float width) const {
    if (columns > 0) return columns;
    // One spacing is added because n cells have n - 1 gaps: without padding, a width of 320 with
    // cells of 100 and gaps of 10 gives 330 / 110 = 3. The result is at least 1, since callers
    // divide by it.
    float avail = width - 2 * padding.x + spacing;
    return std::max(1, int(std::floor(avail / std::max(1.f, cellSize.x + spacing))));
}

float LayoutGroup::ContentLength(const Rect& own) {
    auto kids = Children();
    if (direction == Direction::grid) {
        int cols = Columns(own.w);
        // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
        int rows = (int(kids.size()) + cols - 1) / cols;
        return 2 * padding.y + rows * cellSize.y + std::max(0, rows - 1) * spacing;
    }
    bool vert = direction == Direction::vertical;
    float total = 2 * (vert ? padding.y : padding.x);
    for (size_t i = 0; i < kids.size(); ++i) {
        RectTransform& rt = RectTransform::Of(*kids[i]);
        // A nested group is fitted before its sizeDelta is added below, or the total would use its
        // old length.
        if (auto* g = kids[i]->Get<LayoutGroup>(); g && g->enabled()) g->FitSize(rt, own);
        total += (vert ? rt.sizeDelta.y : rt.sizeDelta.x) + (i > 0 ? spacing : 0);
    }
    return total;
}

void LayoutGroup::FitSize(RectTransform& own, const Rect& parent) {
    if (!fit) return;
    // The span the anchors give is the parent's share; sizeDelta adds the rest.
    Rect now = own.Compute(parent);
    bool vert = direction != Direction::horizontal;
    float want = ContentLength(now);
    // Corrects by the difference: with 100 from the anchors and a sizeDelta of 20, a wanted 300
    // adds 180, and a second run adds 0.
    if (vert) own.sizeDelta.y += want - now.h;
    else own.sizeDelta.x += want - now.w;
}

void LayoutGroup::Arrange(const Rect& own) {
    auto kids = Children();
    auto place = [](RectTransform& rt, Vec2 at, Vec2 size) {
        rt.anchor = RectTransform::Anchor::none;
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
    };
    if (direction == Direction::grid) {
        int cols = Columns(own.w);
        float blockW = cols * cellSize.x + (cols - 1) * spacing;
        float x0 = padding.x;
        float room = own.w - 2 * padding.x - blockW;
        if (childAlign == Align::center) x0 += std::max(0.f, room / 2);
        if (childAlign == Align::end) x0 += std::max(0.f, room);
        for (size_t i = 0; i < kids.size(); ++i) {
            int col = int(i) % cols, row = int(i) / cols;
            place(RectTransform::Of(*kids[i]),
                  {x0 + col * (cellSize.x + spacing), padding.y + row * (cellSize.y + spacing)}, cellSize);
        }
        return;
    }
    bool vert = direction == Direction::vertical;
    float at = vert ? padding.y : padding.x;
    float crossRoom = vert ? own.w - 2 * padding.x : own.h - 2 * padding.y;
    for (GameObject* k : kids) {
        RectTransform& rt = RectTransform::Of(*k);
        // Read before place() overwrites sizeDelta; the length is written back unchanged, so
        // arranging again gives the same result.
        float along = vert ? rt.sizeDelta.y : rt.sizeDelta.x;
        float across = stretch ? crossRoom : (vert ? rt.sizeDelta.x : rt.sizeDelta.y);
        float off = childAlign == Align::start ? 0 : childAlign == Align::center ? (crossRoom - across) / 2 : crossRoom - across;
        if (vert) place(rt, {padding.x + off, at}, {across, along});
        else place(rt, {at, padding.y + off}, {along, across});
        at += along + spacing;
    }
}

// ---- SlideIn ------------------------------------------------------------------------------------

void SlideIn::OnEnable() {
    // Negative time counts off the delay, during which Clamp01 holds the start pose.
    t_ = -delay;
    Apply();
}

void SlideIn::Update() {
    if (t_ >= duration) return;
    t_ += Time::unscaledDeltaTime;
    Apply();
}

void SlideIn::Apply() {
    float u = duration > 0 ? Clamp01(t_ / duration) : 1.f;
    // Halfway, u = 0.5 gives e = 0.875, so a start offset of 40 is already down to 5.
    float e = 1 - (1 - u) * (1 - u) * (1 - u);  // ease out
    Vec2 off = from * (1 - e);
    transform().SetLocalX(off.x);
    transform().SetLocalY(off.y);
    if (auto* g = gameObject().Get<CanvasGroup>()) g->alpha = e;
}

void FitToText::LateUpdate() {
    auto* text = gameObject().Get<Text>();
    if (!text) return;
    RectTransform& rt = RectTransform::Of(gameObject());
    const float scale = rt.canvas() ? rt.canvas()->scale() : 1.f;
    if (scale <= 0) return;
    // The layout is in the canvas's pixels; only lines that hold something count.
    float top = 0, bottom = 0;
    bool any = false;
    for (const TextLine& line : text->layout().lines) {
        if (line.width <= 0) continue;
        top = any ? std::min(top, line.y) : line.y;
        bottom = any ? std::max(bottom, line.y + line.height) : line.y + line.height;
        any = true;
    }
    const float h = (any ? (bottom - top) / scale : 0.f) + extra;
    // Text's layout cache is keyed on the rectangle's height, so differences up to half a unit are
    // ignored to avoid needless new layouts.
    if (std::abs(rt.sizeDelta.y - h) > 0.5f) rt.sizeDelta.y = h;
}

}  // namespace engine
