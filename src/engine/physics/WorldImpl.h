#pragma once
// The inside of PhysicsWorld, shared by its two source files.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>
#include <cstdint>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

/// A trigger handler on a collider's object.
struct TriggerHandlerRef {
    Component* component;
    ITriggerHandler* handler;
};

/// A collider's place in the world. Slots are reused; the generation tells an old handle from a new one.
struct ColliderSlot {
    Collider* collider = nullptr;  ///< Null when free.
    uint32_t generation = 1;
    int32_t proxy = b2_nullNode;   ///< Its leaf in the tree; none while the shape is degenerate.
    bool fresh = true;             ///< Rebuild at the next sync: added, or its object or one above it moved.
    /// Rebuilt, added, or its trigger flag or layer changed since the last step looked for pairs: only
    /// such colliders can begin or end a pair, so only they are looked up in the tree.
    bool moved = true;
    uint32_t object = 0;           ///< Its object's index in the table of objects.
    uint32_t nextOnObject = UINT32_MAX;  ///< The next slot of a collider on the same object.
    bool trigger = false;          ///< The trigger flag and layer the last pair search saw.
    int layer = 0;
    /// The trigger handlers of the object, as they were when it had `handlersOf` components (components
    /// are only ever added, so the count tells whether the list still holds), and the step that last used it.
    std::vector<TriggerHandlerRef> handlers;
    size_t handlersOf = SIZE_MAX;
    uint64_t handlersStep = 0;
};

/// The world shape of a slot, with identity transform.
struct ColliderBody {
    bool circle = true;
    b2CircleShape circleShape;
    b2PolygonShape polygon;
    b2AABB aabb{};
    const b2Shape& shape() const {
        return circle ? static_cast<const b2Shape&>(circleShape) : static_cast<const b2Shape&>(polygon);
    }
};

struct SlotHandle {
    uint32_t slot = 0, generation = 0;
    bool operator==(const SlotHandle&) const = default;
};

/// Two colliders that overlap, at least one a trigger; `a` is the earlier created.
struct TriggerPair {
    uint64_t serialA = 0, serialB = 0;
    SlotHandle a, b;
    Collider* ca = nullptr;
    Collider* cb = nullptr;
    ObjectId oa, ob;
    bool entered = false;  ///< Enter has been sent; Exit is owed.
    bool operator<(const TriggerPair& o) const {
        return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB;
    }
};

struct PhysicsWorld::Impl {
    explicit Impl(Scene& s) : scene(s) {}
    Scene& scene;
    b2DynamicTree tree;
    std::vector<ColliderSlot> slots;
    std::vector<ColliderBody> bodies;  ///< Indexed like slots; kept apart so the sync pass stays compact.
    std::vector<uint32_t> freeSlots;
    /// The fresh slots, each once: a slot is fresh only while it is on this list.
    std::vector<uint32_t> freshSlots;
    std::vector<ObjectId> moved;  ///< Scratch for the scene's list of moved transforms.
    /// By an object's index in the table of objects: the first slot of a collider on it, or UINT32_MAX.
    std::vector<uint32_t> firstOnObject;
    int proxies = 0;

    std::vector<TriggerPair> pairs;  ///< Sorted by the serials.
    /// The step's own lists, kept between steps so that a step allocates nothing.
    std::vector<TriggerPair> found, next, ended;
    std::vector<std::pair<uint64_t, uint64_t>> began, staying;
    /// Exits owed to the handlers on a collider's own object after it left the world.
    struct OwedExit {
        Collider* self;
        ObjectId selfObject;
        Collider* other;
        ObjectId otherObject;
    };
    std::vector<OwedExit> owedExits;

    /// While a step delivers, a slot's handler list stays as the step first found it.
    bool delivering = false;
    uint64_t steps = 0;
    /// The layer collision table's version the last pair search saw; a change searches every collider again.
    uint64_t layerVersion = 0;

    // Counters of this frame.
    int queries = 0, candidates = 0, synced = 0, reinserted = 0;

    bool Live(SlotHandle h) const {
        return h.slot < slots.size() && slots[h.slot].collider && slots[h.slot].generation == h.generation;
    }
    SlotHandle HandleOf(const Collider* c) const { return {c->slot_, slots[c->slot_].generation}; }

    /// Calls `fn(slot)` for every leaf whose margin box overlaps `box`.
    template <class F>
    void Query(const b2AABB& box, F&& fn, bool count) {
        struct Callback {
            const b2DynamicTree* tree;
            F* fn;
            int* counter;
            bool QueryCallback(int32 id) {
                if (counter) ++*counter;
                (*fn)(uint32_t(reinterpret_cast<uintptr_t>(tree->GetUserData(id))));
                return true;
            }
        } cb{&tree, &fn, count ? &candidates : nullptr};
        tree.Query(&cb, box);
    }

    void MarkFresh(uint32_t index);
    /// Marks fresh every collider of this world on `o` and below it.
    void MarkBelow(const GameObject& o);
    void Rebuild(uint32_t index);
    void SyncAll();
    void SyncOne(uint32_t index);
};

/// Converts a built shape into the body's Box2D shape and box; false when it has no area.
bool MakeBody(const ColliderShape& in, ColliderBody& out);

}  // namespace engine
