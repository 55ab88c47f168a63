#pragma once
// What the interface draws: the batch it draws into, and the pictures.
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"

namespace engine {

/// Collects one canvas's triangles, clipped to the current mask, and hands each run of one texture to the
/// renderer as one draw. Texture -1 draws flat colour.
class UiBatch {
public:
    UiBatch(RenderContext& ctx, SortKey key) : ctx_(ctx), key_(key) {}
    ~UiBatch() { Flush(); }
    UiBatch(const UiBatch&) = delete;

    RenderContext& context() const { return ctx_; }
    /// A half-plane of what is kept: dot(normal, p) >= offset.
    struct Plane {
        Vec2 normal;
        float offset;
    };
    /// Clips what follows to this screen rectangle (null: no clip).
    void SetClip(const Rect* clip);
    /// Further clipping for one element (fills); replaces the previous set.
    void SetPlanes(std::vector<Plane> planes) { extra_ = std::move(planes); }
    /// An axis-aligned quad in screen pixels, uv in 0..1; `bottom` colours its lower edge.
    void Quad(int texture, const Rect& screen, const Rect& uv, Color top, Color bottom);
    void Quad(int texture, const Rect& screen, const Rect& uv, Color c) { Quad(texture, screen, uv, c, c); }
    void Triangles(int texture, const Vertex* v, int nv, const int* idx, int ni);
    void Flush();

private:
    void Begin(int texture);
    RenderContext& ctx_;
    SortKey key_;
    int texture_ = -2;
    std::vector<Vertex> v_;
    std::vector<int> i_;
    std::vector<Plane> clip_, extra_, all_;
    std::vector<Vertex> poly_, next_;
};

/// An element that draws. Its colour is multiplied by `tint` (which controls set as they are pressed or
/// disabled) and by the alpha of the groups above it. `style` names an entry of the interface theme that
/// fills the fields this element's content left at their defaults.
class Graphic : public Component, public IStyled {
public:
    std::string style;
    Color color;
    bool raycastTarget = true;  ///< Takes the pointer (and so blocks what lies below).
    bool grey = false;          ///< Drawn without colour, as a thing that cannot be had.
    FIELDS(style, color, raycastTarget, grey)

    Color tint{1, 1, 1, 1};  ///< Not content: set by controls.

    RectTransform& rectTransform() { return RectTransform::Of(gameObject()); }
    /// Applies `style` once per name; the layout pass calls it.
    void EnsureStyle() override;
    bool StyleApplied() const override { return style == appliedStyle_; }
    /// Queues the element; the canvas calls it in drawing order, after layout.
    virtual void Draw(UiBatch& batch) = 0;

    void Awake() override { rectTransform(); }

protected:
    /// color x tint x group alpha, greyed when `grey` (unless the picture drawn is grey already).
    Color Final(Color c, bool desaturate = true) const;

private:
    std::string appliedStyle_;
};

/// A picture from an atlas, or without one a flat shape: a rectangle with cut corners, or a circle, with
/// an optional vertical gradient, edge line and drop shadow (the panels and buttons draw so until their
/// art lands). Borders keep a sprite's edges unstretched (9-slice); fill draws part of it, for cooldowns.
class Image final : public Graphic {
public:
    enum class Fill : uint8_t { none, horizontal, vertical, radial };
    enum class Shape : uint8_t { rect, circle };
    enum class Corners : uint8_t { all, diagonal, top, bottom, left, right };

    SpriteRef image;
    Vec2 border{0, 0};        ///< Source pixels kept unscaled at the left and right (x), top and bottom (y).
    float borderScale = 1;    ///< Canvas units per source pixel of the borders.
    bool preserveAspect = false;
    Fill fill = Fill::none;
    float fillAmount = 1;     ///< 0..1: the share drawn; radial goes clockwise from twelve o'clock.
    bool fillReverse = false; ///< From the right, the bottom, or counter-clockwise.
    Shape shape = Shape::rect;
    float chamfer = 0;        ///< Canvas units cut off the corners named by `corners`.
    Corners corners = Corners::diagonal;
    Color colorBottom{0, 0, 0, 0};  ///< When visible, the fill fades to it from `color` at the top.
    Color edgeColor{0, 0, 0, 0};
    float edgeWidth = 0;      ///< Canvas units.
    Color shadowColor{0, 0, 0, 0};
    Vec2 shadowOffset{0, 4};
    FIELDS_EXTEND(Graphic, image, border, borderScale, preserveAspect, fill, fillAmount, fillReverse, shape, chamfer,
                  corners, colorBottom, edgeColor, edgeWidth, shadowColor, shadowOffset)

    /// The atlas picture, or null while there is none (drawn as a shape).
    const SpriteFrame* frame();
    void Draw(UiBatch& batch) override;

private:
    void DrawSprite(UiBatch& b, const SpriteFrame& f, const Rect& r, Color c);
    void DrawShape(UiBatch& b, const Rect& r, float scale, Color top, Color bottom, Color edge, bool withEdge);
    std::string resolved_;
    const SpriteFrame* frame_ = nullptr;
    const SpriteFrame* greyFrame_ = nullptr;
};

}  // namespace engine

ENUM_NAMES(engine::Image::Fill, none, horizontal, vertical, radial)
ENUM_NAMES(engine::Image::Shape, rect, circle)
ENUM_NAMES(engine::Image::Corners, all, diagonal, top, bottom, left, right)
