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
class Canvas;
class DataCheck;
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

/// On a part of the battle's interface that must never cover the field: the panels and buttons always
/// shown, and those that come and go (the supplies bar, the extra-lives button), whose rectangle is kept
/// clear whether they show or not. The content check looks at these alone.
class HudReserve : public engine::Component {};

/// What the interface keeps on the screen, in canvas units, as of the canvases' last layout: every drawn
/// element of the canvases under the boards, but the wave markers (which stand on the entrances on
/// purpose), elements hidden by their own alpha, and the transparent catch panels; and the rectangle of
/// every `HudReserve`.
std::vector<engine::Rect> HudRects(engine::Scene& scene, int boardsOrder = 20);
/// The same on given canvases; with `reservedOnly`, the `HudReserve` rectangles alone (for an interface
/// built where no code has run, which still shows what the battle hides as it starts).
std::vector<engine::Rect> HudRects(const std::vector<engine::Canvas*>& canvases, int boardsOrder = 20,
                                   bool reservedOnly = false);

/// The screen shapes the battle is checked at: 960x600, 960x720, 1280x720, 1680x720 and 1920x1080.
const std::vector<engine::Vec2>& SupportedScreens();

/// The content check's side: each map framed at every supported screen shape against the interface of
/// the battle scene as it lays out there; a mark the closest clear view cannot show is an error in the
/// map's file.
void CheckSafeArea(engine::DataCheck& check, const std::vector<std::string>& maps);

/// A view of the battle camera.
struct FieldView {
    engine::Vec2 center;
    float size = 0;      ///< Half the visible height, world units.
    bool clear = false;  ///< Every mark is on the screen and clear of the interface.
};

/// The closest view, no closer than `minSize` and no farther than `maxSize`, that shows every mark on a
/// canvas of that size and clear of every rectangle, with `margin` canvas units to spare; the view at
/// `maxSize` that hides the fewest marks when there is none. Given the world box the map's picture covers
/// (`art`, empty: no preference), a clear view inside the picture wins over a clear one of the same size
/// that shows past its edge.
FieldView FrameField(const std::vector<FieldMark>& marks, const std::vector<engine::Rect>& hud, engine::Vec2 canvas,
                     float minSize, float maxSize, float margin = 4, engine::Rect art = {});

/// How far, in world units, a view shows past the edges of a box (0: it stays inside, or the box is empty).
float Overhang(const FieldView& view, engine::Vec2 canvas, const engine::Rect& box);

/// The marks a view hides: off the canvas or under a rectangle.
std::vector<const FieldMark*> HiddenMarks(const std::vector<FieldMark>& marks, const std::vector<engine::Rect>& hud,
                                          engine::Vec2 canvas, const FieldView& view, float margin = 0);

}  // namespace redoubt
