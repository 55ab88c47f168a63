/*
 * Ties colliders to their scene's physics world and builds their world-space shapes. Enabling adds
 * a collider to the world and disabling removes it; the world calls BuildShape, and each version
 * records the fields it used so that ShapeChanged can tell when another build is due.
 */
#include "engine/physics/Collider.h"

#include <spdlog/spdlog.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace engine {

REGISTER_COMPONENT(CircleCollider)
REGISTER_COMPONENT(BoxCollider)
REGISTER_COMPONENT(PolygonCollider)

Collider::~Collider() {
    // Only reached registered when the object was never disabled; too late for callbacks.
    if (world_) world_->Remove(this, false);
}

void Collider::OnEnable() { scene().Ext<PhysicsWorld>().Add(this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(this);
}

Rect Collider::bounds() { return world_ ? world_->Bounds(this) : Rect{}; }

bool CircleCollider::BuildShape(const Affine& world, ColliderShape& out) {
    builtRadius_ = radius;
    builtOffset_ = offset;
    // The lengths of the transformed axes: the scale each way, whatever the rotation.
    float sx = std::hypot(world.a, world.b), sy = std::hypot(world.c, world.d);
    out.circle = true;
    out.count = 1;
    out.points[0] = world.Apply(offset);
    // Rotated by 90 degrees and scaled by (2, 3), the axes have lengths 2 and 3, so a radius of
    // 0.5 becomes 1.5.
    out.radius = radius * std::max(sx, sy);
    return out.radius > 0;
}

bool BoxCollider::BuildShape(const Affine& world, ColliderShape& out) {
    builtSize_ = size;
    builtOffset_ = offset;
    Vec2 h = size * 0.5f;
    out.circle = false;
    out.count = 4;
    out.points[0] = world.Apply(offset + Vec2{-h.x, -h.y});
    out.points[1] = world.Apply(offset + Vec2{h.x, -h.y});
    out.points[2] = world.Apply(offset + Vec2{h.x, h.y});
    out.points[3] = world.Apply(offset + Vec2{-h.x, h.y});
    // The fields are recorded even when this is false, so an unchanged empty box isn't rebuilt on
    // every sync.
    return size.x > 0 && size.y > 0;
}

bool PolygonCollider::BuildShape(const Affine& world, ColliderShape& out) {
    // All points are remembered, even those past the eighth, so changing one of those also causes
    // a rebuild.
    builtPoints_ = points;
    if (points.size() > 8 && !warned_) {
        warned_ = true;
        spdlog::warn("PolygonCollider on '{}' has {} points; only the first 8 count", gameObject().Path(),
                     points.size());
    }
    out.circle = false;
    out.count = int(std::min<size_t>(points.size(), 8));
    for (int i = 0; i < out.count; ++i) out.points[i] = world.Apply(points[i]);
    return out.count >= 3;
}

}  // namespace engine
