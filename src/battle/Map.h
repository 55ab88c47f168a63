#pragma once
// The map's roads and the points where guns are built.
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace redoubt {

enum class MovementType { road, air, sea, underground };
enum class WayType { normal, special };

/// A road as the map draws it: its own waypoints, with every corner rounded by `cornerRadius` exactly as
/// the map's picture rounds it, so that what walks the road stays on the picture's road. Distances are
/// world units along the rounded line.
class Path : public engine::Component {
public:
    MovementType movement = MovementType::road;
    WayType way = WayType::normal;
    std::vector<engine::Vec2> points;
    float cornerRadius = 0.9f;
    FIELDS(movement, way, points, cornerRadius)

    void Awake() override;
    float Length() const { return cumulative_.empty() ? 0 : cumulative_.back(); }
    /// The place at a distance along the road (clamped to its ends) and the direction of travel there.
    engine::Vec2 PointAt(float distance, engine::Vec2* direction = nullptr) const;
    /// The rounded line, sampled finely; rebuilt when the points change.
    const std::vector<engine::Vec2>& Samples() const { return samples_; }
    void Rebuild();

private:
    std::vector<engine::Vec2> samples_;
    std::vector<float> cumulative_;
};

/// Marks the map template for the build's map painter: which world's ground and rocks to draw.
class MapArt : public engine::Component {
public:
    std::string world = "desert";
    int seed = 1;
    FIELDS(world, seed)
};

}  // namespace redoubt

ENUM_NAMES(redoubt::MovementType, road, air, sea, underground)
ENUM_NAMES(redoubt::WayType, normal, special)
