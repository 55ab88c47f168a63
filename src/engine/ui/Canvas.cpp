/*
 * Lays out the objects under a canvas, draws them and finds the one under a point. Layout walks
 * the tree from the canvas down: Visit hands each child its parent's rect with the scale, offset,
 * alpha and clip gathered so far, and stores the results in the RectTransforms. The walk also
 * records the objects in drawing order, which Render follows forwards and Raycast backwards.
 * Remember keeps the values the pass read and Changed compares them with the present ones, so an
 * unchanged canvas is not laid out again. Reading a screen rect can itself bring the layout up to
 * date, through Fresh.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Services.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

REGISTER_COMPONENT(RectTransform)
REGISTER_COMPONENT(Canvas)
REGISTER_COMPONENT(CanvasGroup)
REGISTER_COMPONENT(RectMask)

namespace {

/// The scene's enabled canvases, in the order they were enabled.
struct CanvasList {
    explicit CanvasList(Scene& s) : scene(s) {}
    // Canvases of objects kept across a scene change went with them: they join the new scene's list.
    ~CanvasList() {
        for (Canvas* c : list)
            if (&c->scene() != &scene) c->scene().Ext<CanvasList>().list.push_back(c);
    }
    Scene& scene;
    std::vector<Canvas*> list;
};

// Fills in the anchors and pivot of a named preset. The three outputs keep their values for
// `none`, so hand-set anchors survive.
void Preset(RectTransform::Anchor a, Vec2& min, Vec2& max, Vec2& pivot) {
    using A = RectTransform::Anchor;
    struct P {
        Vec2 min, max, pivot;
    };
    // Indexed by the enum's value, so the rows must follow the order of Anchor. y runs downwards:
    // 0 is the top edge, 1 the bottom. Equal min and max pin the rect to a point or line of the
    // parent; different ones stretch it between them.
    static const P table[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},  // none (unused)
        {{0, 0}, {0, 0}, {0, 0}},                    // topLeft
        {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}},           // top
        {{1, 0}, {1, 0}, {1, 0}},                    // topRight
        {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}},           // left
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},  // center
        {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}},           // right
        {{0, 1}, {0, 1}, {0, 1}},                    // bottomLeft
        {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}},           // bottom
        {{1, 1}, {1, 1}, {1, 1}},                    // bottomRight
        {{0, 0}, {1, 1}, {0.5f, 0.5f}},              // stretch
        {{0, 0}, {1, 0}, {0.5f, 0}},                 // stretchTop
        {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}},        // stretchMiddle
        {{0, 1}, {1, 1}, {0.5f, 1}},                 // stretchBottom
        {{0, 0}, {0, 1}, {0, 0.5f}},                 // stretchLeft
        {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}},        // stretchCenter
        {{1, 0}, {1, 1}, {1, 0.5f}},                 // stretchRight
    };
    if (a == A::none || size_t(a) >= std::size(table)) return;
    const P& p = table[size_t(a)];
    min = p.min, max = p.max, pivot = p.pivot;
}

}  // namespace

// Rects that do not meet give a size of zero, never a negative one: spans 0 to 10 and 20 to 30
// give x 20 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// ---- RectTransform ------------------------------------------------------------------------------

RectTransform& RectTransform::Of(GameObject& o) {
    // An existing RectTransform is returned untouched; a new one is set to fill its parent.
    if (auto* rt = o.Get<RectTransform>()) return *rt;
    auto* rt = o.Add<RectTransform>();
    rt->SetAnchor(Anchor::stretch);
    rt->sizeDelta = {0, 0};
    return *rt;
}

void RectTransform::SetAnchor(Anchor a) {
    anchor = a;
    Preset(a, anchorMin, anchorMax, pivot);
}

// The preset is applied to copies on each call, so a named anchor wins over anchor and pivot
// fields changed after SetAnchor.
Rect RectTransform::Compute(const Rect& parent) const {
    Vec2 amin = anchorMin, amax = anchorMax, pv = pivot;
    Preset(anchor, amin, amax, pv);
    float x0 = parent.x + amin.x * parent.w, x1 = parent.x + amax.x * parent.w;
    float y0 = parent.y + amin.y * parent.h, y1 = parent.y + amax.y * parent.h;
    // sizeDelta is added to the stretch between the anchors. In a 400 by 300 parent at the origin,
    // stretchTop with sizeDelta (-20, 50) and anchoredPosition (0, 10) gives a size of 380 by 50
    // and a pivot point at (200, 10), so the rect is (10, 10, 380, 50).
    Vec2 size{x1 - x0 + sizeDelta.x, y1 - y0 + sizeDelta.y};
    Vec2 at{x0 + (x1 - x0) * pv.x + anchoredPosition.x, y0 + (y1 - y0) * pv.y + anchoredPosition.y};
    return {at.x - pv.x * size.x, at.y - pv.y * size.y, size.x, size.y};
}

// Brings the canvas's layout up to date before its results are read. Where no listed canvas can be
// asked, the last stored values stand.
const RectTransform& RectTransform::Fresh() const {
    Canvas* c = canvas_;
    if (!c) {
        // Never laid out yet: the canvas above it, if it is under one.
        if (destroyed() || !gameObject().activeInHierarchy()) return *this;
        c = gameObject().GetInParent<Canvas>();
        if (!c) return *this;
    } else if (canvasLosses_ != Canvas::losses_) {
        // A canvas has gone since: this one is still to be trusted only while the scene lists it.
        auto& l = scene().Ext<CanvasList>().list;
        // Compares the pointer without following it, since the canvas may be the one that was
        // destroyed. A disabled canvas is off the list too, and the element keeps its last values.
        if (std::find(l.begin(), l.end(), c) == l.end()) return *this;
        // Noted so that the list is searched once for each loss, not at each read.
        const_cast<RectTransform*>(this)->canvasLosses_ = Canvas::losses_;
    }
    // After the first check in a frame further reads cost one comparison. Changes made later in
    // that frame show in these rects only once something calls LayoutIfChanged or Layout.
    if (c->checkedAfter_ != c->scene().framesRun() && c->isActiveAndEnabled()) c->LayoutIfStale();
    return *this;
}

// Where the element is drawn, with the local scales of its ancestors and itself.
Rect RectTransform::screenRect() const {
    Fresh();
    return {rect_.x * scale_.x + offset_.x, rect_.y * scale_.y + offset_.y, rect_.w * scale_.x, rect_.h * scale_.y};
}

// Where the element takes the pointer: it follows the local positions but leaves local scales out,
// so an element that shrinks or grows on screen keeps its touch area.
Rect RectTransform::hitRect() const {
    Fresh();
    return {rect_.x * hitScale_.x + hitOffset_.x, rect_.y * hitScale_.y + hitOffset_.y, rect_.w * hitScale_.x,
            rect_.h * hitScale_.y};
}

// ---- Canvas -------------------------------------------------------------------------------------

Vec2 Canvas::ScreenSize() {
    // An explicit layoutSize comes first, then the renderer's size, then the reference size, so
    // layout also works without a renderer.
    if (layoutSize.x > 0 && layoutSize.y > 0) return layoutSize;
    if (Services::renderer) return {float(Services::renderer->width()), float(Services::renderer->height())};
    return {kReferenceWidth, kReferenceHeight};
}

// Depends on the height alone; a wider screen gives more canvas width, not larger elements.
float Canvas::scale() const { return ScreenSize().y / kReferenceHeight; }

Vec2 Canvas::size() const {
    Vec2 s = ScreenSize();
    // The height is the reference height on any screen. At twice that height the scale is 2, and a
    // screen 2400 wide makes a canvas 1200 wide.
    return {s.x / scale(), kReferenceHeight};
}

void Canvas::OnEnable() {
    // Marks the canvas so that the next check finds it changed and lays it out.
    GameObject::SetLayoutMark(mark_);
    scene().AddRenderable(this);
    scene().Ext<CanvasList>().list.push_back(this);
}

void Canvas::OnDisable() {
    scene().RemoveRenderable(this);
    // Leaving the list also tells Fresh, after any canvas has been destroyed, not to follow
    // pointers to this one.
    auto& l = scene().Ext<CanvasList>().list;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

std::vector<Canvas*> Canvas::All(Scene& scene) {
    std::vector<Canvas*> out = scene.Ext<CanvasList>().list;
    // Works on a copy, so the scene's list keeps its order of enabling. The stable sort keeps that
    // order among canvases with equal sortOrder.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

// The count is shared by all canvases: each loss makes the RectTransforms check their stored
// canvas pointer once more.
void Canvas::OnDestroy() { ++losses_; }

// Answers from the present state of the tree, without needing a layout. One group that is not
// interactable is enough to make the answer false.
bool CanvasGroup::InteractableAt(const GameObject& o) {
    bool interactable = true;
    for (const GameObject* at = &o; at; at = at->parent()) {
        // The first live group of each object counts, as in the layout.
        CanvasGroup* group = nullptr;
        bool root = false;
        for (auto& up : at->components()) {
            Component* c = up.get();
            if (c->destroyed()) continue;
            root = root || As<Canvas>(c);
            if (!group) group = As<CanvasGroup>(c);
        }
        // The first live group is taken before its switch is looked at, so a disabled one is
        // ignored and still hides a second group on the same object.
        if (group && group->enabled()) interactable = interactable && group->interactable;
        // Tested after the group, so a group on the canvas object itself counts.
        if (root) return interactable;
    }
    // Outside every canvas nothing lays it out, and it keeps the interactable it starts with.
    return true;
}

// Gives the answer of CanvasGroup::InteractableAt but keeps the groups it found until the count of
// shape changes moves. The cache does not record whose groups they are, so one instance must be
// used for one object.
bool GroupsAbove::Interactable(const GameObject& o) {
    if (shape_ != GameObject::shapeChanges()) {
        shape_ = GameObject::shapeChanges();
        groups_.clear();
        inCanvas_ = false;
        for (const GameObject* at = &o; at && !inCanvas_; at = at->parent()) {
            const CanvasGroup* group = nullptr;
            for (auto& up : at->components()) {
                Component* c = up.get();
                if (c->destroyed()) continue;
                inCanvas_ = inCanvas_ || As<Canvas>(c);
                if (!group) group = As<CanvasGroup>(c);
            }
            if (group) groups_.push_back(group);
        }
    }
    if (!inCanvas_) return true;
    // The switches are read at each call; only the list of groups is cached.
    for (const CanvasGroup* g : groups_)
        if (g->enabled() && !g->interactable) return false;
    return true;
}

namespace {
/// A layout group's settings, as a layout reads them.
Canvas::LayoutGroupRead ReadOf(const LayoutGroup& g) {
    return {&g, uint8_t(g.direction), uint8_t(g.childAlign), g.spacing, g.padding, g.stretch, g.fit, g.cellSize, g.columns};
}
}  // namespace

// Checks at most once per frame count, which keeps repeated rect reads cheap. LayoutIfChanged
// compares at each call.
void Canvas::LayoutIfStale() {
    if (checkedAfter_ == scene().framesRun()) return;
    checkedAfter_ = scene().framesRun();
    LayoutIfChanged();
}

bool Canvas::LayoutIfChanged() {
    checkedAfter_ = scene().framesRun();
    if (!Changed()) return false;
    Layout();
    return true;
}

// Compares what the last pass read with the values now. A field that Visit starts to read must be
// recorded in Remember and compared here, or changing it will not cause a new layout.
bool Canvas::Changed() const {
    if (GameObject::LayoutMarked(mark_) || ScreenSize() != laidOutFor_) return true;
    for (const Placed& p : placed_) {
        // Only x and y are compared, as the layout does not read z.
        const Transform& t = p.object->transform;
        if (t.localPosition().x != p.localPosition.x || t.localPosition().y != p.localPosition.y ||
            t.localScale() != p.localScale)
            return true;
        if (const RectTransform* rt = p.rt)
            if (rt->anchor != p.anchor || rt->anchorMin != p.anchorMin || rt->anchorMax != p.anchorMax ||
                rt->pivot != p.pivot || rt->anchoredPosition != p.anchoredPosition || rt->sizeDelta != p.sizeDelta)
                return true;
    }
    for (const GroupRead& g : groups_)
        if (g.group->alpha != g.alpha || g.group->interactable != g.interactable ||
            g.group->blocksRaycasts != g.blocksRaycasts)
            return true;
    for (const LayoutGroupRead& g : layoutGroups_)
        if (!(ReadOf(*g.group) == g)) return true;
    for (const IStyled* st : styled_)
        if (!st->StyleApplied()) return true;
    return false;
}

void Canvas::Layout() {
    // Set before the walk: Visit reads the screenRect of masks, and Fresh would otherwise start
    // another layout inside this one.
    checkedAfter_ = scene().framesRun();
    order_.clear();
    rts_.clear();
    groups_.clear();
    layoutGroups_.clear();
    styled_.clear();
    float s = scale();
    Vec2 sz = size();
    laidOutFor_ = ScreenSize();
    // The root rect is in canvas units from the top left; the scale turns it into screen pixels.
    Visit(gameObject(), {0, 0, sz.x, sz.y}, {s, s}, {0, 0}, {0, 0}, 1, true, true, false, {});
    // Runs after the walk because the pass itself can change what it reads, through styles,
    // FitSize and Arrange. Recording earlier values would make the next check see a change that
    // the layout had made.
    Remember();
    // What the pass did itself (a part it added, a style it applied) is in what it read.
    GameObject::TakeLayoutMark(mark_);
}

void Canvas::Remember() {
    placed_.clear();
    placed_.reserve(order_.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        const GameObject* o = order_[i];
        Placed p{o, rts_[i], {}, {}, {}, {}, {}, {}, {o->transform.localPosition().x, o->transform.localPosition().y},
                 o->transform.localScale()};
        if (const RectTransform* rt = p.rt) {
            p.anchor = rt->anchor, p.anchorMin = rt->anchorMin, p.anchorMax = rt->anchorMax, p.pivot = rt->pivot;
            p.anchoredPosition = rt->anchoredPosition, p.sizeDelta = rt->sizeDelta;
        }
        placed_.push_back(p);
    }
    // Visit adds the canvas groups with placeholder values; the real ones are filled in here.
    for (GroupRead& g : groups_) g = {g.group, g.group->alpha, g.group->interactable, g.group->blocksRaycasts};
    for (LayoutGroupRead& g : layoutGroups_) g = ReadOf(*g.group);
}

// Places one object, then its children, so a parent comes before its children in the order.
// `parent` is in canvas units, `clip` in screen pixels. The scale, offsets and the rest are passed
// by value, so what one child adds does not reach its siblings.
void Canvas::Visit(GameObject& o, const Rect& parent, Vec2 scale, Vec2 offset, Vec2 hitOffset, float alpha,
                   bool interactable, bool blocks, bool clipped, Rect clip) {
    if (!o.activeInHierarchy()) return;
    bool root = &o == &gameObject();
    // Goes by index and reads the size afresh, because applying a style can add components and so
    // invalidate iterators. The search for parts below is a separate loop so that it also finds
    // those added here.
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (auto* st = As<IStyled>(c); st && !c->destroyed()) {
            st->EnsureStyle();
            styled_.push_back(st);
        }
    }
    // The parts the layout reads, found in one pass over the components (the first live one of each).
    RectTransform* rt = nullptr;
    LayoutGroup* group = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    RectMask* mask = nullptr;
    for (auto& up : o.components()) {
        Component* c = up.get();
        if (c->destroyed()) continue;
        if (!rt) rt = As<RectTransform>(c);
        if (!group) group = As<LayoutGroup>(c);
        if (!canvasGroup) canvasGroup = As<CanvasGroup>(c);
        if (!mask) mask = As<RectMask>(c);
    }
    if (group && !group->enabled()) group = nullptr;
    if (group) layoutGroups_.push_back(ReadOf(*group));
    if (canvasGroup) groups_.push_back({canvasGroup, 0, false, false});
    // Comes before Compute so that the fitted size counts in this same pass.
    if (group && rt && !root) group->FitSize(*rt, parent);
    // The canvas's own object takes the whole area, whatever its RectTransform says.
    Rect r = root || !rt ? parent : rt->Compute(parent);

    if (!root) {
        float s = this->scale();
        Vec2 lp{o.transform.localPosition().x, o.transform.localPosition().y};
        // The drawn offset grows by the scale gathered so far, the hit offset by the canvas scale
        // alone, so a scaled ancestor does not move the touch areas.
        offset += scale * lp;
        hitOffset += Vec2{s, s} * lp;
        Vec2 k = o.transform.localScale();
        if (k != Vec2{1, 1}) {
            Vec2 at = r.Center();  // about the middle, wherever the pivot is
            // Keeps the centre in place. With scale 2, a centre at 100 and a local scale of 0.5
            // the offset grows by 2 * 100 * 0.5 = 100, and the centre still lands at 100 * 1 + 100
            // = 200.
            offset += scale * at * (Vec2{1, 1} - k);
            scale *= k;
        }
    }
    if (auto* g = canvasGroup; g && g->enabled()) {
        // Alphas multiply, so 0.5 inside 0.5 gives 0.25. The two switches can only be turned off
        // on the way down: a group cannot bring back what one above it took away.
        alpha *= g->alpha;
        interactable = interactable && g->interactable;
        blocks = blocks && g->blocksRaycasts;
    }
    if (rt) {
        float s = this->scale();
        rt->rect_ = r;
        rt->scale_ = scale;
        rt->offset_ = offset;
        rt->hitScale_ = {s, s};
        rt->hitOffset_ = hitOffset;
        rt->alpha_ = alpha;
        rt->interactable_ = interactable;
        rt->blocks_ = blocks;
        rt->clipped_ = clipped;
        // The clip is the one from above, stored before this object's own mask is added: a mask
        // cuts off its children, not itself.
        rt->clip_ = clip;
        rt->canvas_ = this;
        rt->canvasLosses_ = losses_;
    }
    // order_ and rts_ share their indices; an object without a RectTransform holds a null in rts_.
    order_.push_back(&o);
    rts_.push_back(rt);
    o.SetLayoutMarkOf(mark_);
    if (auto* m = mask; m && m->enabled() && rt) {
        // Needs the scale and offset stored just above. Nested masks narrow the clip to the area
        // they share.
        Rect sr = rt->screenRect();
        clip = clipped ? Intersect(clip, sr) : sr;
        clipped = true;
    }
    // Runs once the object's own rect is known and before the children are visited, so they are
    // placed with what it sets.
    if (group) group->Arrange(r);
    // A child that carries a Canvas is left out with all below it; that canvas lays out its own
    // tree.
    for (size_t i = 0; i < o.children().size(); ++i) {
        GameObject* ch = o.children()[i];
        // A switched-off child is passed over before its components are looked at: pooled pops and rows
        // gather by the hundred under a canvas.
        if (ch->destroyed() || !ch->activeInHierarchy() || ch->Get<Canvas>()) continue;
        Visit(*ch, r, scale, offset, hitOffset, alpha, interactable, blocks, clipped, clip);
    }
}

namespace {

// An object without an active graphic that accepts raycasts cannot be hit, even if it has a rect.
bool TakesPointer(GameObject& o) {
    for (auto& c : o.components())
        if (auto* g = As<Graphic>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled()) return true;
    return false;
}

/// Whether the object is a control or part of one, up to its canvas.
bool InControl(GameObject* o) {
    // Stops at the canvas object without looking for a control on it.
    for (; o && !o->Get<Canvas>(); o = o->parent())
        if (auto* s = o->Get<Selectable>(); s && s->isActiveAndEnabled()) return true;
    return false;
}

// Zero inside the rect. For a rect from x 10 to 20 and a point at x 25 within its height, dx is
// max(-15, 0, 5) = 5 and dy is 0.
float Distance(const Rect& r, Vec2 p) {
    float dx = std::max({r.x - p.x, 0.f, p.x - (r.x + r.w)}), dy = std::max({r.y - p.y, 0.f, p.y - (r.y + r.h)});
    return std::hypot(dx, dy);
}

}  // namespace

// Widens each side to at least kMinTap around the same centre; a side that is already longer
// stays. One that is 10 short gains 5 at each end.
Rect Canvas::TapRect(const Rect& hit) {
    float w = std::max(hit.w, kMinTap), h = std::max(hit.h, kMinTap);
    return {hit.x + (hit.w - w) / 2, hit.y + (hit.h - h) / 2, w, h};
}

// Searches twice from the topmost element down: first for the rect that really holds the point,
// then, unless that belongs to a control, for a control whose widened rect holds it. Returns null
// when neither finds anything.
GameObject* Canvas::Raycast(Vec2 p) const {
    // The elements as the last layout placed them: whoever asks has brought it up to date.
    auto reaches = [&](size_t i, bool tap) -> RectTransform* {
        GameObject* o = order_[i];
        RectTransform* rt = rts_[i];
        if (!rt || o->destroyed() || !o->activeInHierarchy() || rt->destroyed() || !rt->blocks_) return nullptr;
        Rect hit{rt->rect_.x * rt->hitScale_.x + rt->hitOffset_.x, rt->rect_.y * rt->hitScale_.y + rt->hitOffset_.y,
                 rt->rect_.w * rt->hitScale_.x, rt->rect_.h * rt->hitScale_.y};
        if (!(tap ? TapRect(hit) : hit).Contains(p)) return nullptr;
        // The clip applies to the widened rect too, so a control does not take taps outside the
        // mask it lies in.
        if (rt->clipped_ && !rt->clip_.Contains(p)) return nullptr;
        return TakesPointer(*o) ? rt : nullptr;
    };
    // One past the index of the exact hit, so the second search covers only what is drawn above
    // it. It stays 0 without a hit, and all elements are then searched.
    size_t under = 0;
    GameObject* exact = nullptr;
    for (size_t i = order_.size(); i-- > 0;)
        if (reaches(i, false)) {
            exact = order_[i], under = i + 1;
            break;
        }
    if (exact && InControl(exact)) return exact;
    // A control smaller than a fingertip also takes the taps just around it, where nothing drawn over it and
    // no other control lies; of two, the nearer.
    GameObject* best = nullptr;
    float nearest = kMinTap;
    for (size_t i = order_.size(); i-- > under;) {
        GameObject* o = order_[i];
        auto* s = o->Get<Selectable>();
        if (!s || !s->isActiveAndEnabled()) continue;
        if (RectTransform* rt = reaches(i, true)) {
            float d = Distance(rt->hitRect(), p);
            // The strict comparison leaves an equal distance to the control found first, which is
            // the one drawn later.
            if (d < nearest) nearest = d, best = o;
        }
    }
    return best ? best : exact;
}

void Canvas::Render(RenderContext& ctx) {
    // Compares again even if a check ran in this frame, so changes made since then are drawn.
    LayoutIfChanged();
    UiBatch batch(ctx, SortKey{sortOrder, 0, 0, 0});
    for (GameObject* o : order_) {
        RectTransform* rt = o->Get<RectTransform>();
        // The alpha already includes the groups above, so everything in a fully faded group is
        // skipped here.
        if (!rt || rt->alpha() <= 0) continue;
        for (size_t i = 0; i < o->components().size(); ++i)
            if (auto* g = As<Graphic>(o->components()[i].get()); g && g->isActiveAndEnabled()) {
                // Set for each graphic, null included, so that no clip carries over from the
                // element before.
                batch.SetClip(rt->clipped() ? &rt->clip() : nullptr);
                g->Draw(batch);
                // Each graphic queues its own runs: one that spans two controls would keep the renderer from
                // joining the second's pictures to a batch drawn before the first's text.
                batch.Flush();
            }
    }
}

}  // namespace engine
