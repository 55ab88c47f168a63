#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace engine {

REGISTER_COMPONENT(ScrollView)

namespace {

/// How far content dragged `excess` past an edge shows: less and less, never more than the frame.
float Rubber(float excess, float frame) {
    if (frame <= 0) return 0;
    float s = excess < 0 ? -1.f : 1.f;
    return s * (1 - 1 / (std::fabs(excess) * 0.55f / frame + 1)) * frame;
}

}  // namespace

RectTransform* ScrollView::contentRect() {
    GameObject* c = gameObject().Find(content);
    return c ? &RectTransform::Of(*c) : nullptr;
}

Vec2 ScrollView::position() {
    RectTransform* c = contentRect();
    return c ? c->anchoredPosition : Vec2{0, 0};
}

void ScrollView::SetPosition(Vec2 p) {
    if (RectTransform* c = contentRect()) c->anchoredPosition = p;
}

void ScrollView::Bounds(Vec2& min, Vec2& max) {
    min = max = position();
    RectTransform* c = contentRect();
    if (!c) return;
    Rect view = RectTransform::Of(gameObject()).rect();
    // The content's rectangle now (the last layout may predate a move this frame).
    GameObject* parent = c->gameObject().parent();
    Rect cr = c->Compute(parent ? RectTransform::Of(*parent).rect() : view);
    Vec2 p = c->anchoredPosition;
    // Where the content's top-left would be at position 0.
    Vec2 base{cr.x - p.x, cr.y - p.y};
    for (int axis = 0; axis < 2; ++axis) {
        float viewStart = axis ? view.y : view.x, viewLen = axis ? view.h : view.w;
        float b = axis ? base.y : base.x, len = axis ? cr.h : cr.w;
        float hi = viewStart - b;                   // content's start at the frame's start
        float lo = viewStart + viewLen - len - b;   // content's end at the frame's end
        if (lo > hi) lo = hi;                       // shorter than the frame: rests at the start
        bool on = axis ? vertical : horizontal;
        (axis ? min.y : min.x) = on ? lo : (axis ? p.y : p.x);
        (axis ? max.y : max.x) = on ? hi : (axis ? p.y : p.x);
    }
}

Vec2 ScrollView::SnapTarget(Vec2 from, Vec2 v) {
    Vec2 lo, hi;
    Bounds(lo, hi);
    RectTransform* c = contentRect();
    if (!c) return from;
    // Each child's start brought to the frame's start is a resting place.
    Rect cr = c->rect();
    std::vector<Vec2> stops;
    for (GameObject* ch : c->gameObject().children()) {
        if (!ch->activeSelf()) continue;
        Rect r = RectTransform::Of(*ch).rect();
        stops.push_back(glm::clamp(hi - Vec2{r.x - cr.x, r.y - cr.y}, lo, hi));
    }
    // A fling goes on to the next stop in its direction; otherwise the nearest stop wins.
    Vec2 dir = Mask(v);
    bool fling = glm::length(dir) > 2;
    Vec2 best = glm::clamp(from, lo, hi);
    float bestD = 1e30f;
    for (Vec2 stop : stops) {
        Vec2 d = Mask(stop - from);
        if (fling && glm::dot(d, dir) <= 0.5f) continue;
        if (glm::length(d) < bestD) bestD = glm::length(d), best = stop;
    }
    if (fling && bestD == 1e30f) return SnapTarget(from, {0, 0});  // already at the last one
    return best;
}

void ScrollView::Update() {
    RectTransform* c = contentRect();
    if (!c) return;
    if (dragging_) {
        velocity_ = Mask(velocity_ * 0.4f + frameMove_ * 0.6f);
        frameMove_ = {0, 0};
        return;
    }
    Vec2 lo, hi;
    Bounds(lo, hi);
    Vec2 p = c->anchoredPosition;
    if (snapping_) {
        Vec2 d = snapTarget_ - p;
        if (glm::length(d) < 0.5f) {
            p = snapTarget_;
            snapping_ = false;
        } else {
            p += d * 0.25f;
        }
        velocity_ = {0, 0};
        c->anchoredPosition = p;
        return;
    }
    for (int axis = 0; axis < 2; ++axis) {
        float& x = axis ? p.y : p.x;
        float& v = axis ? velocity_.y : velocity_.x;
        float l = axis ? lo.y : lo.x, h = axis ? hi.y : hi.x;
        if (x < l || x > h) {
            float edge = x < l ? l : h;
            // Moving further out: the edge brakes hard; otherwise the spring pulls it home.
            if ((x - edge) * v > 0) v *= 0.5f;
            else v = 0;
            x += v;
            x = edge + (x - edge) * (1 - elasticity);
            if (std::fabs(x - edge) < 0.5f) x = edge, v = 0;
        } else if (inertia && v != 0) {
            x = std::clamp(x + v, l - 1e6f, h + 1e6f);
            v *= friction;
            if (std::fabs(v) < 0.05f) v = 0;
        } else {
            v = 0;
        }
    }
    c->anchoredPosition = p;
}

void ScrollView::StopMovement() {
    velocity_ = {0, 0};
    snapping_ = false;
}

void ScrollView::OnPointerDown(PointerEventData&) {
    // A finger on a moving list catches it.
    velocity_ = {0, 0};
    snapping_ = false;
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
    dragging_ = true;
    snapping_ = false;
    velocity_ = frameMove_ = {0, 0};
    dragStartPointer_ = e.pressPosition;  // the content keeps under the finger from where it went down
    dragStartContent_ = position();
}

void ScrollView::OnDrag(PointerEventData& e) {
    RectTransform* c = contentRect();
    if (!c || !dragging_) return;
    RectTransform& self = RectTransform::Of(gameObject());
    float s = self.canvas() ? self.canvas()->scale() : 1.f;
    Vec2 want = dragStartContent_ + Mask((e.position - dragStartPointer_) / s);
    Vec2 lo, hi;
    Bounds(lo, hi);
    Rect view = self.rect();
    if (want.x < lo.x) want.x = lo.x + Rubber(want.x - lo.x, view.w);
    if (want.x > hi.x) want.x = hi.x + Rubber(want.x - hi.x, view.w);
    if (want.y < lo.y) want.y = lo.y + Rubber(want.y - lo.y, view.h);
    if (want.y > hi.y) want.y = hi.y + Rubber(want.y - hi.y, view.h);
    frameMove_ += want - c->anchoredPosition;
    c->anchoredPosition = want;
}

void ScrollView::OnEndDrag(PointerEventData&) {
    dragging_ = false;
    if (!inertia) velocity_ = {0, 0};
    if (snap) {
        snapTarget_ = SnapTarget(position(), velocity_);
        snapping_ = true;
    }
}

void ScrollView::OnScroll(PointerEventData&, float amount) {
    Vec2 lo, hi;
    Bounds(lo, hi);
    Vec2 step = vertical ? Vec2{0, amount * wheelStep} : Vec2{amount * wheelStep, 0};
    Vec2 from = snapping_ ? snapTarget_ : position();
    if (snap) {
        snapTarget_ = SnapTarget(from, step);
        snapping_ = true;
    } else {
        SetPosition(glm::clamp(from + step, lo, hi));
        velocity_ = {0, 0};
    }
}

}  // namespace engine
