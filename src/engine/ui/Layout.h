#pragma once
// Placing elements: rows and grids of children, and the motion of a board that is shown.
#include "engine/ui/Canvas.h"

namespace engine {

/// Lays its active children out in a column, a row or a grid, from its top-left inside `padding`
/// (canvas units at the left and right, x, and at the top and bottom, y). Rows keep their own length along
/// the line (their sizeDelta) and, with `stretch`, fill it across; grid cells are `cellSize`. With `fit`
/// the group's own length along the line (a grid's height) follows its children, as a scroll list's
/// content does. The group owns its children's anchors.
class LayoutGroup final : public Component {
public:
    enum class Direction : uint8_t { vertical, horizontal, grid };
    enum class Align : uint8_t { start, center, end };
    Direction direction = Direction::vertical;
    float spacing = 8;
    Vec2 padding{0, 0};
    Align childAlign = Align::start;  ///< Across the line (a grid: the whole block, horizontally).
    bool stretch = true;
    bool fit = false;
    Vec2 cellSize{100, 100};
    int columns = 0;  ///< Grid: 0 fits as many as the width holds.
    FIELDS(direction, spacing, padding, childAlign, stretch, fit, cellSize, columns)

    /// With `fit`, sets the group's sizeDelta so that its length follows its children; run before its
    /// own rectangle is computed (children that fit too are sized first).
    void FitSize(RectTransform& own, const Rect& parent);
    /// Sets the children's RectTransforms inside the group's rectangle.
    void Arrange(const Rect& own);
    /// The children's extent along the line, padding included (a grid: its height), in this rectangle.
    float ContentLength(const Rect& own);

    void Awake() override { RectTransform::Of(gameObject()); }

private:
    std::vector<GameObject*> Children() const;
    int Columns(float width) const;
};

/// Keeps its element as tall as the lines of its Text (an empty last line not counted) plus `extra`, so
/// that what a layout places below starts where the text ends, in every language and at every size. For a
/// wrapping text of fixed width without autoFit; the height follows one frame after the text changes.
class FitToText final : public Component {
public:
    float extra = 0;  ///< Canvas units added below the last line.
    FIELDS(extra)

    void LateUpdate() override;
};

/// Slides its object in from `from` (canvas units) and fades its CanvasGroup up, each time it is shown.
class SlideIn final : public Component {
public:
    Vec2 from{0, 40};
    float duration = 0.28f;  ///< Real seconds: boards move while the game is paused.
    float delay = 0;
    FIELDS(from, duration, delay)

    void OnEnable() override;
    void Update() override;
    bool done() const { return t_ >= duration; }

private:
    void Apply();
    float t_ = 0;
};

}  // namespace engine

ENUM_NAMES(engine::LayoutGroup::Direction, vertical, horizontal, grid)
ENUM_NAMES(engine::LayoutGroup::Align, start, center, end)
