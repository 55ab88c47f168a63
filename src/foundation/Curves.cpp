/*
 * Samples Bezier curves into lists of points, turns control points into lines and dots to draw,
 * walks an object to a goal and measures the turn between two directions. Both samplers go through
 * Sample, which weighs the control points with Combination. PointMovement has two states:
 * SetDestination arms it and Update then takes one step a frame. The Update that finds the object
 * at its goal disarms it and runs the callback.
 */
#include "foundation/Curves.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(BezierBehavior)
REGISTER_COMPONENT(BezierGizmos)
REGISTER_COMPONENT(PointMovement)

using engine::Vec2;
using engine::Vec3;

namespace {

/// Samples one curve of degree `n` through points [first, first + n].
void Sample(const std::vector<Vec3>& pts, size_t first, int n, float jump, std::vector<Vec3>& out) {
    // Degree 0 is what GetBezier4Point passes for a leftover end point, and it adds nothing. A
    // jump of 0 would never end the loop; the negated test turns away NaN as well.
    if (n < 1 || !(jump > 0)) return;
    float z = pts[first + size_t(n)].z;
    for (float t = 0; t < 1; t += jump) {
        float x = 0, y = 0;
        for (int i = 0; i <= n; ++i) {
            // For n = 2 and t = 0.5 the weights are 0.25, 0.5 and 0.25. At t = 0, pow(0, 0) is 1,
            // so the curve starts exactly on its first point.
            float w = Bezier::Combination(n, i) * std::pow(1 - t, float(n - i)) * std::pow(t, float(i));
            x += w * pts[first + size_t(i)].x;
            y += w * pts[first + size_t(i)].y;
        }
        out.push_back({x, y, z});
    }
}

}  // namespace

std::vector<Vec3> Bezier::GetBezier(const std::vector<Vec3>& listPoint, float jump) {
    std::vector<Vec3> out;
    if (listPoint.size() < 2) return out;
    Sample(listPoint, 0, int(listPoint.size()) - 1, jump, out);
    return out;
}

std::vector<Vec3> Bezier::GetBezier4Point(const std::vector<Vec3>& listPoint, float jump) {
    std::vector<Vec3> out;
    if (listPoint.size() < 2) return out;
    int count = int(listPoint.size());
    // Seven points give the pieces 0-3 and 3-6, then an empty one at 6; six points give a cubic
    // over 0-3 and a quadratic over 3-5.
    for (int s = 0; s < count; s += 3) Sample(listPoint, size_t(s), std::min(count - 1 - s, 3), jump, out);
    return out;
}

float Bezier::Factorial(int a) {
    // 0 and 1 both give 1. A float stays finite up to 34!, which bounds the degree of a curve.
    float f = 1;
    for (int i = 2; i <= a; ++i) f *= float(i);
    return f;
}

float Bezier::Combination(int n, int k) { return Factorial(n) / (Factorial(k) * Factorial(n - k)); }

// ---- BezierGizmos -------------------------------------------------------------------------------

void BezierGizmos::Shapes(std::vector<Line>& lines, std::vector<Dot>& dots) {
    auto* be = gameObject().Get<BezierBehavior>();
    if (!be || be->listPoint.size() < 2) return;
    const auto& p = be->listPoint;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (i % 3 == 0 || (i + 1) % 3 == 0) lines.push_back({p[i], p[i + 1], c_line});
    for (size_t i = 0; i < p.size(); ++i) dots.push_back({p[i], be->sizePoint, i % 3 == 0 ? c_point : c_pointHold});
    auto curve = be->GetBezier();
    for (size_t i = 0; i + 1 < curve.size(); ++i) lines.push_back({curve[i], curve[i + 1], c_point});
}

// ---- PointMovement ------------------------------------------------------------------------------

void PointMovement::SetDestination(Vec3 position, std::function<void()> callBack) {
    root = transform().position();
    goal = position;
    isMove = true;
    moveComplete = std::move(callBack);
}

uint32_t PointMovement::BlockMask() const {
    uint32_t mask = 0;
    for (auto& name : layerBlock)
        if (int l = engine::Layers::Physics(name); l >= 0) mask |= 1u << l;
    return mask;
}

void PointMovement::Update() {
    if (!isMove) return;
    Vec3 pos = transform().position();
    Vec3 toGoal = goal - pos;
    if (glm::dot(toGoal, toGoal) < 1e-10f) {
        // Cleared before the callback, which may call SetDestination and set it again. The copy
        // keeps the running function alive while moveComplete is being replaced.
        isMove = false;
        if (moveComplete) {
            auto done = moveComplete;
            done();
        }
        return;
    }
    float step = speed * engine::Time::deltaTime;
    float dist = glm::length(toGoal);
    // The last step lands exactly on the goal: with 0.15 left and a step of 0.2 it takes the goal
    // itself instead of passing it.
    Vec3 next = dist <= step ? goal : pos + toGoal / dist * step;
    if (useBlock) {
        if (auto hit = engine::Physics::Linecast(scene(), {pos.x, pos.y}, {next.x, next.y}, BlockMask()))
            next = {hit->point.x, hit->point.y, 0};
    }
    transform().SetPosition(next);
    if (!progress.empty()) {
        float whole = glm::length(goal - root);
        // With 10 units in all and 4 left this is 0.6. Listeners run from a copy, so they may
        // change the list.
        float p = whole > 0 ? 1 - glm::length(goal - next) / whole : 1.f;
        auto listeners = progress;
        for (auto& l : listeners)
            if (l) l(p);
    }
}

// ---- Quaternion2D -------------------------------------------------------------------------------

float Quaternion2D::FromToRotation(Vec2 from, Vec2 to) {
    float d = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (d < 1e-15f) return 0;
    // Rounding can push the cosine of parallel directions just past 1, where acos gives NaN.
    double c = std::clamp(double(glm::dot(from, to)) / double(d), -1.0, 1.0);
    float angle = float(std::acos(c) * 180.0 / 3.14159265358979323846);
    // The sign of the cross product picks the side: (1, 0) to (0, 1) is 90, (1, 0) to (0, -1) is
    // -90, and opposite directions give 180.
    return from.x * to.y - from.y * to.x < 0 ? -angle : angle;
}

}  // namespace redoubt
