#pragma once
// The curved rocket of skills, bosses and rocket pods: it waits hidden for its delay, then flies a Bezier
// curve through the firer's control points nose first, and at the last point blasts everything of its target
// layers within `range`.
#include <string>
#include <vector>

#include "battle/Combat.h"

namespace redoubt {

class BezierMovement;

class RocketBezier : public engine::Component {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    float range = 1;
    std::string bodyObj;                      ///< Child path of the visible rocket; empty: none.
    engine::TemplateRef effExplosiveSource;   ///< The blast, shown at one to two times its size.
    std::string soundExplosive = "rocket_explosive";
    FIELDS(layerTarget, damage, range, bodyObj, effExplosiveSource, soundExplosive)

    /// Starts the flight through `points` after `delay` seconds; a new Fire replaces a flight under way.
    void Fire(const std::vector<engine::Vec3>& points, float delay);
    /// The blast at the end of the flight.
    void Attack();
    BezierMovement* bezierMovement() const { return bezierMovement_; }
    void Awake() override;

private:
    engine::Routine IEFire(std::vector<engine::Vec3> points, float delay);
    void ShowBody(bool on);
    BezierMovement* bezierMovement_ = nullptr;
    engine::RoutineId fire_;
};

}  // namespace redoubt
