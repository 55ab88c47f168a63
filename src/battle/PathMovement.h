#pragma once
// Walking a list of points, normally one lane of a road.
#include <functional>
#include <string>
#include <vector>

#include "battle/Combat.h"

namespace redoubt {

/// Walks its object along a list of points, point after point, at `speed` times the owner's factor, asked
/// every frame; a negative speed walks the list backwards. At most one point is passed a frame and a step
/// never goes beyond the point it heads for. It tells every step (the position about to be taken), the
/// arrival at the last point and the passing of the first one backwards. With a `source`, the points
/// travel with it.
class PathMovement : public engine::Component {
public:
    std::string source;  ///< Path of a scene object the points move with; empty: fixed in the world.
    float speed = 1;
    float currentSpeed = 0;  ///< The speed applied in the last frame; 0 when it did not move.
    int currentIndex = 0;    ///< The point being walked to.
    float speedOld = 0;      ///< The last non-zero speed, to notice a change of direction.
    bool moving = false;
    engine::Vec3 offset{0, 0, 0};
    FIELDS(source, speed, currentSpeed, currentIndex, speedOld, moving, offset)

    Multicast<engine::Vec3> moveNext;
    Multicast<> end;
    Multicast<> endRevert;
    std::function<float()> speedMultiply;

    /// Takes the list (shared, not copied) and the point to walk to first; the unit walks there from where
    /// it stands.
    void SetPath(const std::vector<engine::Vec3>* points, int currentIndex);
    void Stop() { moving = false; }
    bool isEnded() const { return points_ && currentIndex == int(points_->size()); }
    /// The road left: straight to the point walked to, then along the rest of the list.
    float distanceToEnd() const;
    /// Whether the road left to the last point is shorter than `distance`; stops adding as soon as it is not.
    bool IsNearEnd(float distance) const;
    const std::vector<engine::Vec3>* points() const { return points_; }

    void Update() override;

private:
    engine::Vec3 Shift() const;
    const std::vector<engine::Vec3>* points_ = nullptr;
};

}  // namespace redoubt
