#pragma once
// The battle screen's safe area: the places of a map the player must always see (its roads and sea paths
// inside the map box, its gun points, hero points and base), the rectangles the interface keeps on the
// screen, and the camera's view that shows the one clear of the other at any screen shape from 4:3 to
// 21:9. Views are in world units (a centre and half the visible height); the interface is in canvas units
// (720 high, as wide as the screen's shape makes it).
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace redoubt {

/// A place of the field that must stay in sight: a circle in world units.
struct FieldMark {
    engine::Vec2 at;
    float radius = 0;
    std::string what;  ///< What it is, for messages: "Road0", "Point3", "Hero1", "Base".
};

/// The marks of a map template or of a placed map: every road and sea path sampled every half unit while
/// inside the box (air paths cross everything and are not kept clear), each gun point, hero point and base.
std::vector<FieldMark> FieldMarks(engine::GameObject& map, engine::Vec2 boxCenter, engine::Vec2 boxExtents);

/// On a child of a canvas that comes and goes during a battle (the supplies bar, the extra-lives button):
/// its rectangle is kept clear of the field whether it shows or not.
class HudReserve : public engine::Component {};

/// What the interface keeps on the screen, in canvas units, as of the canvases' last layout: every drawn
/// element of the canvases under the boards, but the wave markers (which stand on the entrances on
/// purpose), elements hidden by their own alpha, and the transparent catch panels; and the rectangle of
/// every `HudReserve`.
std::vector<engine::Rect> HudRects(engine::Scene& scene, int boardsOrder = 20);

/// A view of the battle camera.
struct FieldView {
    engine::Vec2 center;
    float size = 0;      ///< Half the visible height, world units.
    bool clear = false;  ///< Every mark is on the screen and clear of the interface.
};

/// The closest view, no closer than `minSize` and no farther than `maxSize`, that shows every mark on a
/// canvas of that size and clear of every rectangle, with `margin` canvas units to spare; the view at
/// `maxSize` that hides the fewest marks when there is none.
FieldView FrameField(const std::vector<FieldMark>& marks, const std::vector<engine::Rect>& hud, engine::Vec2 canvas,
                     float minSize, float maxSize, float margin = 4);

/// The marks a view hides: off the canvas or under a rectangle.
std::vector<const FieldMark*> HiddenMarks(const std::vector<FieldMark>& marks, const std::vector<engine::Rect>& hud,
                                          engine::Vec2 canvas, const FieldView& view, float margin = 0);

}  // namespace redoubt
