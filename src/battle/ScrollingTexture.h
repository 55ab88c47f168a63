#pragma once
// A picture that flows: its texture slides through its own rectangle, wrapping round, at a steady rate
// (a river's current, a lava flow, a belt).
#include "engine/core/Math.h"
#include "engine/scene/Registry.h"

namespace engine {
class Sprite;
}

namespace redoubt {

/// Each frame the time it has run grows by the frame's time, and its sprite's texture offset becomes
/// `direction` × that time × `UVTime` (x to the right, y upwards; the sprite wraps it).
class UpdateUV : public engine::Component {
public:
    float UVTime = 0.1f;             ///< Scroll rate: pictures per second along `direction`.
    engine::Vec2 direction{1, 0};
    FIELDS(UVTime, direction)

    double animateUVTime = 0;

    /// The offset after `time` seconds, wrapped into [0, 1) on each axis.
    static engine::Vec2 Offset(engine::Vec2 direction, double time, float rate);

    void Awake() override;
    void Update() override;

private:
    engine::Sprite* ren_ = nullptr;
};

}  // namespace redoubt
