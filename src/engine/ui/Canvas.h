#pragma once
// The interface's space: canvases, and the rectangles of the elements inside them.
//
// A Canvas is a root of interface objects laid out on a reference canvas 1280x720 units large, y down,
// scaled to match the screen's height: a 4:3 screen shows a canvas 960 wide, a 21:9 one 1680, so that
// anything anchored to an edge stays on that edge. It draws its objects in hierarchy order (children over
// their parents) at the screen's real pixel scale, so text stays sharp on dense screens. Canvases draw
// over the world by their sortOrder, the highest on top, and take the pointer in the same order.
//
// An object's RectTransform places it in its parent's rectangle. Its Transform adds a visual offset
// (localPosition, canvas units) and a scale about its middle (localScale) that change what is drawn without
// moving the layout: a button gives under the pointer, a board slides in.
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutGroup;

/// A component the theme styles: the layout pass applies its style before anything is measured.
struct IStyled {
    virtual ~IStyled() = default;
    virtual void EnsureStyle() = 0;
    /// Whether the style named now is the one applied: a layout is due when it is not.
    virtual bool StyleApplied() const = 0;
};

/// Where an element sits in its parent, in canvas units with y down. The anchors are fractions of the
/// parent's rectangle (0,0 its top-left, 1,1 its bottom-right); the pivot a fraction of the element's own.
/// anchoredPosition moves the pivot from the anchors' reference point, and sizeDelta is what the element
/// adds to the anchors' span: with anchors apart it stretches, and a negative sizeDelta insets it.
/// `anchor` names a common placement and, when set, decides anchorMin, anchorMax and pivot.
class RectTransform final : public Component {
public:
    enum class Anchor : uint8_t {
        none, topLeft, top, topRight, left, center, right, bottomLeft, bottom, bottomRight,
        stretch, stretchTop, stretchMiddle, stretchBottom, stretchLeft, stretchCenter, stretchRight,
    };
    Anchor anchor = Anchor::none;
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    FIELDS(anchor, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)

    /// The object's RectTransform, added (filling its parent) when it has none.
    static RectTransform& Of(GameObject& o);

    /// The rectangle in this parent rectangle (both in canvas units).
    Rect Compute(const Rect& parent) const;
    /// Sets the anchors and pivot that a named placement stands for.
    void SetAnchor(Anchor a);

    // Filled by the canvas's layout pass. Nothing lays the interface out every frame when no one reads it
    // (a headless frame without pointers): the first read after the scene's last frame ended lays out the
    // element's canvas when something the layout reads has changed since it last did (Canvas::Changed).
    const Rect& rect() const { return Fresh().rect_; }  ///< Canvas units, from the canvas's top-left.
    Rect screenRect() const;                             ///< Drawn, screen pixels (with offset and scale).
    Rect hitRect() const;                                ///< Taken by the pointer: with offset, without scale.
    bool clipped() const { return Fresh().clipped_; }
    const Rect& clip() const { return Fresh().clip_; }  ///< Screen pixels, when clipped.
    float alpha() const { return Fresh().alpha_; }       ///< Of the enclosing groups.
    bool groupInteractable() const { return Fresh().interactable_; }
    bool blocksRaycasts() const { return Fresh().blocks_; }
    Canvas* canvas() const { return Fresh().canvas_; }
    /// Maps canvas units of this element to screen pixels as drawn.
    Vec2 ToScreen(Vec2 canvasPoint) const {
        const RectTransform& f = Fresh();
        return canvasPoint * f.scale_ + f.offset_;
    }
    Vec2 drawScale() const { return Fresh().scale_; }

private:
    friend class Canvas;
    /// This element, after its canvas's layout is brought up to date.
    const RectTransform& Fresh() const;
    Rect rect_;
    Vec2 scale_{1, 1}, offset_{0, 0};     // canvas units to drawn screen pixels
    Vec2 hitScale_{1, 1}, hitOffset_{0, 0};
    Rect clip_;
    bool clipped_ = false, interactable_ = true, blocks_ = true;
    float alpha_ = 1;
    Canvas* canvas_ = nullptr;
    uint64_t canvasLosses_ = 0;  ///< Canvas::losses_ when canvas_ was last found live.
};

/// A root of the interface; see the top of this file.
class Canvas final : public Component, public Renderable {
public:
    int sortOrder = 0;
    FIELDS(sortOrder)

    static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

    /// Screen pixels per canvas unit.
    float scale() const;
    /// The canvas in its own units: 720 high, as wide as the screen's shape makes it.
    Vec2 size() const;

    /// Lays the tree out: rectangles, groups, masks, layout groups, styles, whatever has changed.
    void Layout();
    /// Lays the tree out when it has changed since the last layout (Changed), as the drawing, the pointer
    /// routing and the queries of the interface do; answers whether it did.
    bool LayoutIfChanged();
    /// LayoutIfChanged, unless the canvas was laid out or looked at after the scene's last frame ended: a
    /// read of a rectangle looks once a frame, as a still pointer does.
    void LayoutIfStale();
    /// Whether a layout now could place anything otherwise than the last one did: the canvas is marked (an
    /// object below it was switched on or off, gained, switched or lost a component, or changed parent,
    /// see GameObject::NoteLayoutChange), the screen's size differs, or an element's placement, offset or
    /// scale, a group's fade or switches, a layout group's settings or a style differ from what the last
    /// layout read. The writes through public fields are found by that comparison, so nothing that sets
    /// them needs to tell.
    bool Changed() const;
    /// Objects in drawing order, as of the last layout.
    const std::vector<GameObject*>& drawOrder() const { return order_; }
    /// The topmost object under a screen point that takes the pointer (a raycast target), or null. A control
    /// (a Selectable) smaller than kMinTap pixels also takes the point within its TapRect, where nothing
    /// drawn over it and no other control takes the point itself.
    GameObject* Raycast(Vec2 screen) const;
    /// The least size, in screen pixels, of the area that takes a tap on a control.
    static constexpr float kMinTap = 44;
    /// A control's tap area: its hit rectangle, grown about its middle to at least kMinTap each way.
    static Rect TapRect(const Rect& hit);

    /// Every enabled canvas of the scene, lowest sortOrder first.
    static std::vector<Canvas*> All(Scene& scene);
    /// The screen size the interface lays out for, in pixels.
    static Vec2 ScreenSize();
    /// A screen size to lay out for instead of the screen's, while not zero: a check that looks at the
    /// interface at other screen shapes than the one at hand.
    static inline Vec2 layoutSize{0, 0};

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Render(RenderContext& ctx) override;
    bool IsUi() const override { return true; }

    /// A layout group's settings as the last layout read them.
    struct LayoutGroupRead {
        const LayoutGroup* group;
        uint8_t direction, childAlign;
        float spacing;
        Vec2 padding;
        bool stretch, fit;
        Vec2 cellSize;
        int columns;
        bool operator==(const LayoutGroupRead&) const = default;
    };

private:
    void Visit(GameObject& o, const Rect& parent, Vec2 scale, Vec2 offset, Vec2 hitOffset, float alpha, bool interactable,
               bool blocks, bool clipped, Rect clip);
    /// What the last layout read of each object it placed (order_'s order), to compare with the present.
    struct Placed {
        const GameObject* object;
        const RectTransform* rt;  ///< Null for an object without one.
        RectTransform::Anchor anchor;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vec2 localPosition, localScale;
    };
    struct GroupRead {
        const CanvasGroup* group;
        float alpha;
        bool interactable, blocksRaycasts;
    };
    void Remember();
    std::vector<GameObject*> order_;
    std::vector<RectTransform*> rts_;  ///< Beside order_: the RectTransform of each, or null.
    std::vector<Placed> placed_;
    std::vector<GroupRead> groups_;
    std::vector<LayoutGroupRead> layoutGroups_;
    std::vector<const IStyled*> styled_;
    Vec2 laidOutFor_{0, 0};               ///< The screen size of the last layout.
    uint32_t mark_ = GameObject::NewLayoutMark();
    uint64_t checkedAfter_ = UINT64_MAX;  ///< The scene's count of finished frames at the last look.
    friend class RectTransform;
    static inline uint64_t losses_ = 0;  ///< Canvases destroyed so far: an element's canvas may be gone.
};

/// Fades, and stops the pointer at, a whole board: alpha multiplies everything drawn below it.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;    ///< False: controls below take no input and show disabled.
    bool blocksRaycasts = true;  ///< False: the pointer passes through everything below.
    FIELDS(alpha, interactable, blocksRaycasts)

    /// Whether the enabled groups from `o` up to its canvas leave its controls interactable, as the layout
    /// finds them, read now without laying anything out.
    static bool InteractableAt(const GameObject& o);
};

/// What CanvasGroup::InteractableAt answers for one object, with the groups above it remembered while the
/// tree keeps its shape (GameObject::shapeChanges): a control asks every frame, and the walk up through
/// every component of every level is then done only after the tree has changed.
class GroupsAbove {
public:
    bool Interactable(const GameObject& o);

private:
    std::vector<const CanvasGroup*> groups_;  ///< The first live group of each level, nearest first.
    bool inCanvas_ = false;
    uint64_t shape_ = 0;
};

/// Clips everything below it to its rectangle, for drawing and for the pointer (scroll lists).
class RectMask final : public Component {
public:
    void Awake() override { RectTransform::Of(gameObject()); }
};

/// The overlap of two rectangles (empty ones have no width or height).
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace engine

ENUM_NAMES(engine::RectTransform::Anchor, none, topLeft, top, topRight, left, center, right, bottomLeft, bottom,
           bottomRight, stretch, stretchTop, stretchMiddle, stretchBottom, stretchLeft, stretchCenter, stretchRight)
