#pragma once
// Colliders: shapes on scene objects that queries find and triggers report. There are no dynamics;
// a collider goes where its object goes.
//
// A collider takes its object's physics layer and world transform, scale included, and is in the
// scene's physics world while it is enabled and its object active. Shape fields may change at run time
// (a tower's range grows with its level); the world notices on its next sync.
#include <cstdint>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class PhysicsWorld;

/// A collider's shape in world coordinates, as its class builds it: a circle (points[0] and radius) or
/// the corners of a polygon (any winding; the world takes their convex hull).
struct ColliderShape {
    bool circle = false;
    int count = 0;
    Vec2 points[8];
    float radius = 0;
};

class Collider : public Component {
public:
    bool isTrigger = false;  ///< Reports overlaps to ITriggerHandler components rather than blocking rays.
    FIELDS(isTrigger)

    Collider() : serial_(++lastSerial_) {}
    ~Collider() override;

    int layer() const { return gameObject().layer; }
    /// The order colliders were created in; results and callbacks come in this order.
    uint64_t serial() const { return serial_; }
    /// Whether it is in its scene's physics world now.
    bool registered() const { return world_ != nullptr; }
    /// The world rectangle around the shape as it is now (empty when not registered or degenerate).
    Rect bounds();

    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Whether a shape field differs from what the last BuildShape used.
    virtual bool ShapeChanged() const = 0;
    /// Writes the shape under this world transform and remembers the fields it used. False when the
    /// shape has no area (zero radius or size, too few points): the collider then takes part in nothing.
    virtual bool BuildShape(const Affine& world, ColliderShape& out) = 0;

private:
    friend class PhysicsWorld;
    static inline uint64_t lastSerial_ = 0;
    PhysicsWorld* world_ = nullptr;
    uint32_t slot_ = 0;
    uint64_t serial_;
};

/// A circle around the object's origin plus `offset` (in the object's own axes). Under a scale that
/// differs between x and y the circle takes the larger of the two.
class CircleCollider : public Collider {
public:
    float radius = 0.5f;
    Vec2 offset{0, 0};
    FIELDS_EXTEND(Collider, radius, offset)

protected:
    bool ShapeChanged() const override { return radius != builtRadius_ || offset != builtOffset_; }
    bool BuildShape(const Affine& world, ColliderShape& out) override;

private:
    float builtRadius_ = 0;
    Vec2 builtOffset_{0, 0};
};

/// A rectangle of `size` centred on the object's origin plus `offset`; it turns and scales with the object.
class BoxCollider : public Collider {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    FIELDS_EXTEND(Collider, size, offset)

protected:
    bool ShapeChanged() const override { return size != builtSize_ || offset != builtOffset_; }
    bool BuildShape(const Affine& world, ColliderShape& out) override;

private:
    Vec2 builtSize_{0, 0};
    Vec2 builtOffset_{0, 0};
};

/// A convex polygon of up to eight points in the object's own coordinates, in either winding. Points
/// beyond the eighth are ignored; a concave outline is treated as its convex hull.
class PolygonCollider : public Collider {
public:
    std::vector<Vec2> points;
    FIELDS_EXTEND(Collider, points)

protected:
    bool ShapeChanged() const override { return points != builtPoints_; }
    bool BuildShape(const Affine& world, ColliderShape& out) override;

private:
    std::vector<Vec2> builtPoints_;
    bool warned_ = false;
};

/// Receives the overlaps of the colliders on its object with other colliders, where at least one of the
/// two is a trigger. For each overlapping pair: Enter once, then Stay every frame of the overlap (the
/// first included), then Exit once when the overlap ends or either collider leaves the world. The
/// argument is always the other object's collider. Colliders on the same object never pair.
///
/// Callbacks come before Update, in the order the colliders were created. When a collider leaves the
/// world (disabled, deactivated, destroyed), the handlers on the other side get Exit at once, while the
/// collider is still valid; the handlers on its own object get theirs at the start of the next frame, and
/// only if that object still exists.
class ITriggerHandler {
public:
    virtual ~ITriggerHandler() = default;
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
};

}  // namespace engine
