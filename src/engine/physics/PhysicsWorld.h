#pragma once
// The physics world of a scene: every registered collider in a bounding-volume tree, the queries that
// run through it, and the trigger pairs. `scene.Ext<PhysicsWorld>()` makes it on first use.
//
// Once a frame, before Update, the engine steps the world of its scene: colliders whose world transform
// or shape changed are brought up to date (each sits in the tree with a margin, so a small move costs
// only the rebuild of its shape, not a move in the tree), then the trigger pairs are found and reported. Queries bring moved colliders up
// to date first too, so they see whatever moved earlier in the same frame.
//
// Every result lists colliders in creation order (rays: nearest first, then creation order), whatever
// the tree's inner order; shapes that only touch count as overlapping.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class Scene;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec2 point{0, 0};
    Vec2 normal{0, 0};  ///< Unit normal of the surface hit; against the ray when it starts inside.
    float distance = 0;
};

/// Counters for the benchmark and the tests. The per-frame ones restart at each Step.
struct PhysicsStats {
    int proxies = 0;      ///< Colliders in the tree.
    int treeHeight = 0;
    int pairs = 0;        ///< Trigger pairs overlapping now.
    int queries = 0;      ///< Queries this frame.
    int candidates = 0;   ///< Tree leaves the queries of this frame visited.
    int synced = 0;       ///< Collider shapes rebuilt this frame.
    int reinserted = 0;   ///< Of those, the ones that left their margin and moved in the tree.
};

class PhysicsWorld {
public:
    static constexpr uint32_t kAllLayers = ~0u;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene& scene() const { return scene_; }

    /// The frame's work: pending exits, sync, trigger pairs and their callbacks.
    void Step();
    /// Brings every moved or reshaped collider up to date; queries call it themselves. The world watches
    /// its colliders' objects, so only what lies below the transforms that moved since is rebuilt; the
    /// shape fields are still compared for every collider.
    void Sync();

    std::vector<Collider*> OverlapCircle(Vec2 center, float radius, uint32_t layerMask = kAllLayers,
                                         bool includeTriggers = true);
    /// A rectangle of `size` centred on `center`, turned by `angle` degrees.
    std::vector<Collider*> OverlapBox(Vec2 center, Vec2 size, float angle = 0, uint32_t layerMask = kAllLayers,
                                      bool includeTriggers = true);
    std::vector<Collider*> OverlapPoint(Vec2 point, uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    /// The nearest collider along the ray. A collider the ray starts in is hit at distance 0.
    std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, float maxDistance = kInfinity,
                                      uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    std::optional<RaycastHit> Linecast(Vec2 from, Vec2 to, uint32_t layerMask = kAllLayers,
                                       bool includeTriggers = true);
    /// Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(Vec2 origin, Vec2 direction, float maxDistance = kInfinity,
                                       uint32_t layerMask = kAllLayers, bool includeTriggers = true);

    /// Every collider whose shape overlaps that of `self` (which must be in this world), `self` left out.
    std::vector<Collider*> OverlapCollider(Collider& self, uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    /// The point of a collider's shape nearest to `point`: the point itself when it lies inside. Nothing
    /// when the collider is not in this world (switched off, or a shape without area).
    std::optional<Vec2> ClosestPoint(Collider& collider, Vec2 point);

    /// The object under a screen position (pixels) seen through the main camera: of the colliders on any
    /// layer that hold the point, the one with the lowest z, and of equal z the latest created.
    GameObject* PickAt(Vec2 screenPos);

    PhysicsStats Stats() const;

    /// Whether colliders of two layers form trigger pairs; all layers do until told otherwise. Queries
    /// filter by their own mask instead. Shared by every scene.
    static void SetLayerCollision(int layerA, int layerB, bool collide);
    static bool LayersCollide(int layerA, int layerB);

    struct Impl;  ///< The tree and the slots; opaque outside the physics sources.

private:
    friend class Collider;
    void Add(Collider* c);
    /// Takes the collider out; with `notify`, the pairs it was in end with their Exit callbacks.
    void Remove(Collider* c, bool notify = true);
    Rect Bounds(Collider* c);
    enum class Callback { Enter, Stay, Exit };
    /// Calls the trigger handlers on `self`'s object about `other`, if both objects still exist.
    void Deliver(Callback kind, Collider* self, ObjectId selfObject, Collider* other, ObjectId otherObject);

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
};

/// The queries of a scene's world, for game code: `Physics::OverlapCircle(scene(), pos, range, mask)`.
struct Physics {
    static constexpr uint32_t kAllLayers = PhysicsWorld::kAllLayers;
    static std::vector<Collider*> OverlapCircle(Scene& s, Vec2 center, float radius, uint32_t layerMask = kAllLayers,
                                                bool includeTriggers = true);
    static std::vector<Collider*> OverlapBox(Scene& s, Vec2 center, Vec2 size, float angle = 0,
                                             uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    static std::vector<Collider*> OverlapPoint(Scene& s, Vec2 point, uint32_t layerMask = kAllLayers,
                                               bool includeTriggers = true);
    static std::vector<Collider*> OverlapCollider(Collider& self, uint32_t layerMask = kAllLayers,
                                                  bool includeTriggers = true);
    static std::optional<Vec2> ClosestPoint(Collider& collider, Vec2 point);
    static std::optional<RaycastHit> Raycast(Scene& s, Vec2 origin, Vec2 direction,
                                             float maxDistance = PhysicsWorld::kInfinity,
                                             uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    static std::optional<RaycastHit> Linecast(Scene& s, Vec2 from, Vec2 to, uint32_t layerMask = kAllLayers,
                                              bool includeTriggers = true);
    static std::vector<RaycastHit> RaycastAll(Scene& s, Vec2 origin, Vec2 direction,
                                              float maxDistance = PhysicsWorld::kInfinity,
                                              uint32_t layerMask = kAllLayers, bool includeTriggers = true);
};

/// The pointer's world hit for the event system: the object under a screen position in the engine's
/// current scene, or null. Assign it to the event system's world hook.
std::function<GameObject*(Vec2)> WorldPicker();

}  // namespace engine
