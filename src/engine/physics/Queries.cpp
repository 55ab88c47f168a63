/*
 * Answers overlap, ray, nearest-point and picking questions about a scene's colliders. Overlap and
 * ray queries bring moved colliders up to date and count themselves, then the tree proposes slots
 * by bounding box, and each proposed collider is tested for layer, trigger flag and exact shape.
 * Query shapes and stored shapes are both in world coordinates, so Box2D is handed identity
 * transforms throughout. Sorting happens last, which keeps the tree's visiting order out of the
 * results. The static Physics functions forward to the world of a scene, and picking builds on the
 * point query.
 */
#include <algorithm>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>

#include "engine/app/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/WorldImpl.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace {

/// Rays longer than this are cut to it: nothing in a map lies so far, and the tree needs a finite segment.
constexpr float kLongestRay = 1e5f;
// A reach below this yields no hits, because Box2D's tree needs a segment of nonzero length to
// derive a direction from.
constexpr float kShortestRay = 1e-6f;

// The default constructor of b2Transform leaves its fields unset, so the identity has to be
// written explicitly.
b2Transform Identity() {
    b2Transform t;
    t.SetIdentity();
    return t;
}

bool Accept(const Collider* c, uint32_t mask, bool triggers) {
    return Layers::InMask(c->layer(), mask) && (triggers || !c->isTrigger);
}

void SortBySerial(std::vector<Collider*>& v) {
    std::sort(v.begin(), v.end(), [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
}

}  // namespace

namespace {

// `query` must already be in world coordinates. Its bounding box only picks candidates;
// b2TestOverlap decides, and it counts the shapes' radii, so a gap of about zero still overlaps.
std::vector<Collider*> OverlapShape(PhysicsWorld::Impl& w, const b2Shape& query, uint32_t mask, bool triggers) {
    std::vector<Collider*> out;
    b2AABB box;
    b2Transform id = Identity();
    query.ComputeAABB(&box, id, 0);
    w.Query(
        box,
        [&](uint32_t i) {
            Collider* c = w.slots[i].collider;
            if (Accept(c, mask, triggers) && b2TestOverlap(&query, 0, &w.bodies[i].shape(), 0, id, id))
                out.push_back(c);
        },
        true);
    SortBySerial(out);
    return out;
}

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapCircle(Vec2 center, float radius, uint32_t mask, bool triggers) {
    Impl& w = *impl_;
    w.SyncAll();
    ++w.queries;
    ColliderShape s;
    s.circle = true;
    s.count = 1;
    s.points[0] = center;
    s.radius = radius;
    ColliderBody body;
    // A shape that MakeBody turns down gives an empty result, though the query has been counted by
    // then.
    if (!MakeBody(s, body)) return {};
    return OverlapShape(w, body.shape(), mask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vec2 center, Vec2 size, float angle, uint32_t mask, bool triggers) {
    Impl& w = *impl_;
    w.SyncAll();
    ++w.queries;
    // Scaling by half the size lets the corners be written as plus and minus 1: size (4, 2) at
    // (10, 5) with angle 0 runs from (8, 4) to (12, 6).
    Affine a = Affine::TRS(center, angle, size * 0.5f);
    ColliderShape s;
    s.count = 4;
    s.points[0] = a.Apply({-1, -1});
    s.points[1] = a.Apply({1, -1});
    s.points[2] = a.Apply({1, 1});
    s.points[3] = a.Apply({-1, 1});
    ColliderBody body;
    if (!MakeBody(s, body)) return {};
    return OverlapShape(w, body.shape(), mask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapPoint(Vec2 point, uint32_t mask, bool triggers) {
    Impl& w = *impl_;
    w.SyncAll();
    ++w.queries;
    std::vector<Collider*> out;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return out;
    b2Vec2 p(point.x, point.y);
    // A box of zero size reaches each leaf whose enlarged bounds hold the point; TestPoint then
    // checks the real shape.
    b2AABB box{p, p};
    b2Transform id = Identity();
    w.Query(
        box,
        [&](uint32_t i) {
            Collider* c = w.slots[i].collider;
            if (Accept(c, mask, triggers) && w.bodies[i].shape().TestPoint(id, p)) out.push_back(c);
        },
        true);
    SortBySerial(out);
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapCollider(Collider& self, uint32_t mask, bool triggers) {
    Impl& w = *impl_;
    w.SyncAll();
    ++w.queries;
    // The world is compared first because slot_ is only meaningful as an index into the slots of
    // the collider's own world. A null proxy means the collider has a slot but is not in the tree.
    if (self.world_ != this || w.slots[self.slot_].proxy == b2_nullNode) return {};
    const ColliderBody& body = w.bodies[self.slot_];
    std::vector<Collider*> out = OverlapShape(w, body.shape(), mask, triggers);
    // The collider's own shape is the query, so it finds itself whenever its layer and trigger
    // flag pass the filter; otherwise this removes nothing.
    out.erase(std::remove(out.begin(), out.end(), &self), out.end());
    return out;
}

std::optional<Vec2> PhysicsWorld::ClosestPoint(Collider& c, Vec2 point) {
    Impl& w = *impl_;
    if (c.world_ != this) return std::nullopt;
    w.SyncOne(c.slot_);  // only this collider's shape is asked about
    if (w.slots[c.slot_].proxy == b2_nullNode) return std::nullopt;
    const b2Shape& shape = w.bodies[c.slot_].shape();
    b2Vec2 p(point.x, point.y);
    b2Transform id = Identity();
    if (shape.TestPoint(id, p)) return point;
    b2CircleShape dot;
    dot.m_p = p;
    dot.m_radius = 0;
    b2DistanceInput in;
    in.proxyA.Set(&dot, 0);
    in.proxyB.Set(&shape, 0);
    in.transformA = id;
    in.transformB = id;
    // With radii the result lies on the surface. For a circle of radius 2 at the origin and the
    // point (5, 0) it is (2, 0); without them it would be the centre.
    in.useRadii = true;
    b2SimplexCache cache;
    // A zero count tells b2Distance to start afresh instead of reading the cache's unset fields.
    cache.count = 0;
    b2DistanceOutput outp;
    b2Distance(&outp, &cache, &in);
    return Vec2{outp.pointB.x, outp.pointB.y};
}

namespace {

/// Every hit along the ray, nearest first; with `nearestOnly` the tree stops looking past the best one.
std::vector<RaycastHit> Cast(PhysicsWorld::Impl& w, Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask,
                             bool triggers, bool nearestOnly) {
    w.SyncAll();
    ++w.queries;
    float len = glm::length(direction);
    // Written as a negation so that a NaN length is refused along with a zero one.
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return {};
    Vec2 d = direction / len;
    // Fractions are relative to this shortened reach, not to maxDistance. A NaN maxDistance passes
    // through std::min and fails the next test, as negative values do.
    float reach = std::min(maxDistance, kLongestRay);
    if (!(reach >= kShortestRay)) return {};

    struct Hit {
        uint32_t slot;
        float fraction;
        b2Vec2 normal;
    };
    std::vector<Hit> hits;
    b2RayCastInput full;
    full.p1 = {origin.x, origin.y};
    full.p2 = {origin.x + d.x * reach, origin.y + d.y * reach};
    full.maxFraction = 1;
    b2Transform id = Identity();

    // The tree calls this for each leaf the ray may cross and takes the return value as the new
    // maximum fraction. Returning clipped.maxFraction leaves the search as it was, so a filtered
    // or missed collider never shortens the ray.
    struct Callback {
        PhysicsWorld::Impl& w;
        const b2RayCastInput& full;
        const b2Transform& id;
        std::vector<Hit>& hits;
        uint32_t mask;
        bool triggers, nearestOnly;
        float RayCastCallback(const b2RayCastInput& clipped, int32 proxy) {
            ++w.candidates;
            // The tree's user data holds a slot index stored in a pointer, not an address.
            uint32_t i = uint32_t(reinterpret_cast<uintptr_t>(w.tree.GetUserData(proxy)));
            if (!Accept(w.slots[i].collider, mask, triggers)) return clipped.maxFraction;
            // Each shape is tested against the whole segment, so its distance does not depend on the
            // order the tree visits in; the clip only prunes the tree.
            const b2Shape& shape = w.bodies[i].shape();
            b2RayCastOutput out;
            float fraction;
            b2Vec2 normal;
            if (shape.RayCast(&out, full, id, 0)) {
                fraction = out.fraction;
                normal = out.normal;
            } else if (shape.TestPoint(id, full.p1)) {
                fraction = 0;
                normal = full.p1 - full.p2;
                normal.Normalize();
            } else {
                return clipped.maxFraction;
            }
            hits.push_back({i, fraction, normal});
            if (!nearestOnly) return clipped.maxFraction;
            // Never 0, which would end the search before an equal hit of an earlier collider is seen.
            return std::max(std::min(fraction, clipped.maxFraction), 1e-7f);
        }
    } cb{w, full, id, hits, mask, triggers, nearestOnly};
    w.tree.RayCast(&cb, full);

    std::sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return w.slots[a.slot].collider->serial() < w.slots[b.slot].collider->serial();
    });
    // Farther hits found before the nearest are still listed: fractions 0.6 and then 0.2 both get
    // in, and sorting puts 0.2 first.
    if (nearestOnly && hits.size() > 1) hits.resize(1);
    std::vector<RaycastHit> out;
    out.reserve(hits.size());
    for (const Hit& h : hits) {
        // A fraction of 0.25 with a reach of 40 is a distance of 10.
        float dist = h.fraction * reach;
        out.push_back({w.slots[h.slot].collider, origin + d * dist, {h.normal.x, h.normal.y}, dist});
    }
    return out;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask,
                                                bool triggers) {
    auto hits = Cast(*impl_, origin, direction, maxDistance, mask, triggers, true);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::optional<RaycastHit> PhysicsWorld::Linecast(Vec2 from, Vec2 to, uint32_t mask, bool triggers) {
    // The length of the difference serves as the maximum distance, so the ray stops at `to`. Equal
    // end points give a zero direction and therefore no hit, even inside a collider.
    return Raycast(from, to - from, glm::length(to - from), mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask,
                                                 bool triggers) {
    return Cast(*impl_, origin, direction, maxDistance, mask, triggers, false);
}

// ---- Picking --------------------------------------------------------------------------------------

GameObject* PhysicsWorld::PickAt(Vec2 screenPos) {
    Camera* cam = Camera::main();
    // A main camera belonging to another scene would map the pixel into the wrong world, so it
    // counts as none.
    if (cam && &cam->scene() != &scene_) cam = nullptr;
    Vec2 world;
    if (cam) {
        world = cam->ScreenToWorld(screenPos);
    } else {
        // The view the scene is drawn with when it has no camera.
        Vec2 screen = Camera::ScreenSize();
        // On an 800 by 600 screen, pixel (500, 200) becomes (1, 1): 100 pixels per unit, origin at
        // the centre, y upwards.
        world = Affine{100, 0, 0, -100, screen.x / 2, screen.y / 2}.Inverse().Apply(screenPos);
    }
    GameObject* best = nullptr;
    float bestZ = 0;
    uint64_t bestSerial = 0;
    for (Collider* c : OverlapPoint(world)) {
        float z = c->transform().position().z;
        // The first candidate is taken whatever its z, so the initial bestZ never competes. With z
        // 0 for serials 3 and 7 and z 1 for serial 9, serial 7 wins.
        if (!best || z < bestZ || (z == bestZ && c->serial() > bestSerial)) {
            best = &c->gameObject();
            bestZ = z;
            bestSerial = c->serial();
        }
    }
    return best;
}

std::function<GameObject*(Vec2)> WorldPicker() {
    // Nothing is captured: engine and scene are looked up at each call, so the function follows a
    // change of scene. FindExt can return null, and a scene without a physics world then yields no
    // object.
    return [](Vec2 screenPos) -> GameObject* {
        Engine* e = Engine::Get();
        if (!e) return nullptr;
        auto* w = e->scene().FindExt<PhysicsWorld>();
        return w ? w->PickAt(screenPos) : nullptr;
    };
}

// ---- Physics --------------------------------------------------------------------------------------

std::vector<Collider*> Physics::OverlapCircle(Scene& s, Vec2 center, float radius, uint32_t mask, bool triggers) {
    return s.Ext<PhysicsWorld>().OverlapCircle(center, radius, mask, triggers);
}
std::vector<Collider*> Physics::OverlapBox(Scene& s, Vec2 center, Vec2 size, float angle, uint32_t mask,
                                           bool triggers) {
    return s.Ext<PhysicsWorld>().OverlapBox(center, size, angle, mask, triggers);
}
std::vector<Collider*> Physics::OverlapPoint(Scene& s, Vec2 point, uint32_t mask, bool triggers) {
    return s.Ext<PhysicsWorld>().OverlapPoint(point, mask, triggers);
}
std::vector<Collider*> Physics::OverlapCollider(Collider& self, uint32_t mask, bool triggers) {
    // The world comes from the collider's own scene, so callers pass no scene here or to
    // ClosestPoint.
    return self.scene().Ext<PhysicsWorld>().OverlapCollider(self, mask, triggers);
}
std::optional<Vec2> Physics::ClosestPoint(Collider& c, Vec2 point) { return c.scene().Ext<PhysicsWorld>().ClosestPoint(c, point); }
std::optional<RaycastHit> Physics::Raycast(Scene& s, Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask,
                                           bool triggers) {
    return s.Ext<PhysicsWorld>().Raycast(origin, direction, maxDistance, mask, triggers);
}
std::optional<RaycastHit> Physics::Linecast(Scene& s, Vec2 from, Vec2 to, uint32_t mask, bool triggers) {
    return s.Ext<PhysicsWorld>().Linecast(from, to, mask, triggers);
}
std::vector<RaycastHit> Physics::RaycastAll(Scene& s, Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask,
                                            bool triggers) {
    return s.Ext<PhysicsWorld>().RaycastAll(origin, direction, maxDistance, mask, triggers);
}

}  // namespace engine
