#pragma once
// Curves and straight moves: Bezier sampling, a mover that goes straight to a point at a steady speed,
// and the turn about the screen axis from one direction to another.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt {

/// Bezier curves sampled at a fixed step of the curve parameter, t from 0 while t < 1 (t itself summed
/// in single precision, so the last point falls a hair short of the curve's end). Each point takes the
/// z of the last control point.
class Bezier {
public:
    /// One curve of degree count − 1 through all the points; fewer than two give nothing. `jump` > 0.
    static std::vector<engine::Vec3> GetBezier(const std::vector<engine::Vec3>& listPoint, float jump = 0.01f);
    /// A chain of pieces of degree 3 or less starting at points 0, 3, 6, ...; neighbours share a point.
    static std::vector<engine::Vec3> GetBezier4Point(const std::vector<engine::Vec3>& listPoint, float jump = 0.01f);
    static float Combination(int n, int k);
    static float Factorial(int a);
};

/// Control points kept on an object, for curves laid out in content.
class BezierBehavior : public engine::Component {
public:
    std::vector<engine::Vec3> listPoint;
    float sizePoint = 0.2f;  ///< Radius of a drawn control point, world units.
    FIELDS(listPoint, sizePoint)

    std::vector<engine::Vec3> GetBezier() const { return Bezier::GetBezier(listPoint, 0.01f); }
};

/// What an editing view draws of the BezierBehavior beside it: control lines to and from every third
/// point (the segment ends), the points as circles, and the curve.
class BezierGizmos : public engine::Component {
public:
    engine::Color c_pointHold{1, 1, 1, 1};  ///< Control points inside a segment.
    engine::Color c_point{1, 1, 1, 1};      ///< Segment ends, and the curve.
    engine::Color c_line{1, 1, 1, 1};       ///< Control lines.
    engine::Color c_Cuver{1, 1, 1, 1};
    FIELDS(c_pointHold, c_point, c_line, c_Cuver)

    struct Line {
        engine::Vec3 a, b;
        engine::Color color;
    };
    struct Dot {
        engine::Vec3 at;
        float radius;
        engine::Color color;
    };
    /// The lines and dots to draw; nothing with fewer than two points.
    void Shapes(std::vector<Line>& lines, std::vector<Dot>& dots);
};

/// Moves its object in a straight line to a goal at `speed` world units per second of game time,
/// telling `progress` listeners how far along it is (0 at the start, 1 at the goal) after each step and
/// calling back one frame after it arrived. With `useBlock`, the first collider on `layerBlock` across
/// the way holds it at the hit point until the way clears.
class PointMovement : public engine::Component {
public:
    bool useBlock = false;
    std::vector<std::string> layerBlock;  ///< Physics layer names.
    float speed = 2;
    bool isMove = false;
    engine::Vec3 goal{0, 0, 0};
    engine::Vec3 root{0, 0, 0};
    FIELDS(useBlock, layerBlock, speed, isMove, goal, root)

    std::vector<std::function<void(float)>> progress;
    std::function<void()> moveComplete;

    /// Starts a move from where the object is now, replacing any move under way and its callback.
    void SetDestination(engine::Vec3 position, std::function<void()> callBack);
    /// Ends the move where the object is, without the callback.
    void Stop() { isMove = false; }

    void Update() override;

private:
    uint32_t BlockMask() const;
};

/// The turn about the screen axis that brings one 2D direction onto another.
struct Quaternion2D {
    /// Degrees, counter-clockwise positive; 0 when either direction has no length.
    static float FromToRotation(engine::Vec2 fromDirection, engine::Vec2 toDirection);
};

}  // namespace redoubt
