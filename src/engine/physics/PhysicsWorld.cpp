#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <box2d/b2_collision.h>

#include "engine/app/Engine.h"
#include "engine/physics/WorldImpl.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

/// Grows with every change of the table below, so each world knows when its pairs need a full search.
uint64_t layerCollisionVersion = 0;

std::array<uint32_t, 32>& LayerCollision() {
    static std::array<uint32_t, 32> m = [] {
        std::array<uint32_t, 32> a;
        a.fill(~0u);
        return a;
    }();
    return m;
}

float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

/// The convex hull of up to eight points, counter-clockwise, without repeated or collinear points.
int ConvexHull(const Vec2* in, int n, Vec2* out) {
    if (n < 3) return 0;
    Vec2 p[8];
    std::copy(in, in + n, p);
    std::sort(p, p + n, [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    Vec2 h[17];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    int m = k - 1;  // the last point repeats the first
    if (m < 3) return 0;
    std::copy(h, h + m, out);
    return m;
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

bool MakeBody(const ColliderShape& in, ColliderBody& out) {
    for (int i = 0; i < in.count; ++i)
        if (!Finite(in.points[i])) return false;
    if (in.circle) {
        if (in.count < 1 || !(in.radius > 0) || !std::isfinite(in.radius)) return false;
        out.circle = true;
        out.circleShape.m_p = {in.points[0].x, in.points[0].y};
        out.circleShape.m_radius = in.radius;
        out.aabb.lowerBound = {in.points[0].x - in.radius, in.points[0].y - in.radius};
        out.aabb.upperBound = {in.points[0].x + in.radius, in.points[0].y + in.radius};
        return true;
    }
    Vec2 hull[8];
    int n = ConvexHull(in.points, std::min(in.count, 8), hull);
    if (n < 3) return false;
    float area2 = 0;
    for (int i = 0; i < n; ++i) area2 += Cross(hull[0], hull[i], hull[(i + 1) % n]);
    if (!(area2 > 1e-9f)) return false;
    b2PolygonShape& poly = out.polygon;
    poly.m_count = n;
    poly.m_radius = 0;  // exact outlines: no skin
    Vec2 lo = hull[0], hi = hull[0], sum{0, 0};
    for (int i = 0; i < n; ++i) {
        Vec2 v = hull[i], e = hull[(i + 1) % n] - v;
        poly.m_vertices[i] = {v.x, v.y};
        b2Vec2 normal(e.y, -e.x);
        normal.Normalize();
        poly.m_normals[i] = normal;
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
        sum += v;
    }
    poly.m_centroid = {sum.x / n, sum.y / n};
    out.circle = false;
    out.aabb.lowerBound = {lo.x, lo.y};
    out.aabb.upperBound = {hi.x, hi.y};
    return true;
}

// ---- Sync -----------------------------------------------------------------------------------------

// Each collider's object is watched, so the scene lists every transform that moved at or above one; a sync
// marks fresh the colliders below those and rebuilds what is fresh, or has a shape field changed.

void PhysicsWorld::Impl::MarkFresh(uint32_t index) {
    ColliderSlot& s = slots[index];
    if (s.fresh) return;
    s.fresh = true;
    freshSlots.push_back(index);
}

void PhysicsWorld::Impl::MarkBelow(const GameObject& o) {
    if (o.transform.watchedHere() && o.id().index < firstOnObject.size())
        for (uint32_t i = firstOnObject[o.id().index]; i != UINT32_MAX; i = slots[i].nextOnObject) MarkFresh(i);
    for (const GameObject* ch : o.children())
        if (ch->transform.watchedBelow()) MarkBelow(*ch);
}

void PhysicsWorld::Impl::Rebuild(uint32_t index) {
    ColliderSlot& s = slots[index];
    ColliderBody& body = bodies[index];
    const GameObject& o = s.collider->gameObject();
    s.fresh = false;
    s.moved = true;
    ++synced;

    b2Vec2 oldCenter = body.aabb.GetCenter();
    ColliderShape shape;
    bool ok = s.collider->BuildShape(o.transform.World(), shape);
    ok = ok && MakeBody(shape, body);
    if (!ok) {
        if (s.proxy != b2_nullNode) {
            tree.DestroyProxy(s.proxy);
            s.proxy = b2_nullNode;
            --proxies;
        }
        return;
    }
    if (s.proxy == b2_nullNode) {
        s.proxy = tree.CreateProxy(body.aabb, reinterpret_cast<void*>(uintptr_t(index)));
        ++proxies;
    } else if (tree.MoveProxy(s.proxy, body.aabb, body.aabb.GetCenter() - oldCenter)) {
        ++reinserted;
    }
}

void PhysicsWorld::Impl::SyncOne(uint32_t index) {
    scene.TakeMoved(moved);
    for (ObjectId id : moved)
        if (const GameObject* o = Scene::Get(id)) MarkBelow(*o);
    ColliderSlot& s = slots[index];
    if (s.fresh || s.collider->ShapeChanged()) Rebuild(index);
}

void PhysicsWorld::Impl::SyncAll() {
    scene.TakeMoved(moved);
    for (ObjectId id : moved)
        if (const GameObject* o = Scene::Get(id)) MarkBelow(*o);
    // In slot order, as a full pass would take them.
    std::sort(freshSlots.begin(), freshSlots.end());
    for (uint32_t i : freshSlots)
        if (slots[i].collider && slots[i].fresh) Rebuild(i);
    freshSlots.clear();
    for (uint32_t i = 0, n = uint32_t(slots.size()); i < n; ++i)
        if (slots[i].collider && slots[i].collider->ShapeChanged()) Rebuild(i);
}

// ---- Registration ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(scene)) {}

PhysicsWorld::~PhysicsWorld() {
    // Objects kept across a scene change took their colliders along; they join the new scene's world.
    std::vector<Collider*> movedOn;
    for (auto& s : impl_->slots) {
        if (!s.collider) continue;
        s.collider->world_ = nullptr;
        s.collider->transform().Watch(-1);
        if (&s.collider->gameObject().scene() != &scene_) movedOn.push_back(s.collider);
    }
    impl_.reset();
    for (Collider* c : movedOn) c->scene().Ext<PhysicsWorld>().Add(c);
}

void PhysicsWorld::Add(Collider* c) {
    if (c->world_) return;
    Impl& w = *impl_;
    uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = uint32_t(w.slots.size());
        w.slots.emplace_back();
        w.bodies.emplace_back();
    }
    ColliderSlot& s = w.slots[index];
    s.collider = c;
    s.fresh = true;
    s.handlers.clear();
    s.object = c->gameObject().id().index;
    if (s.object >= w.firstOnObject.size()) w.firstOnObject.resize(s.object + 1, UINT32_MAX);
    s.nextOnObject = w.firstOnObject[s.object];
    w.firstOnObject[s.object] = index;
    s.handlersOf = SIZE_MAX;
    c->world_ = this;
    c->slot_ = index;
    c->transform().Watch(1);
    w.Rebuild(index);
}

void PhysicsWorld::Remove(Collider* c, bool notify) {
    if (c->world_ != this) return;
    Impl& w = *impl_;
    uint32_t index = c->slot_;
    ColliderSlot& s = w.slots[index];
    SlotHandle h{index, s.generation};
    if (s.proxy != b2_nullNode) {
        w.tree.DestroyProxy(s.proxy);
        --w.proxies;
    }

    // Each pair it was in ends: the other side hears of it now, while this collider is still whole.
    std::vector<TriggerPair> ended;
    auto it = std::remove_if(w.pairs.begin(), w.pairs.end(), [&](const TriggerPair& p) {
        if (!(p.a == h || p.b == h)) return false;
        if (p.entered) ended.push_back(p);
        return true;
    });
    w.pairs.erase(it, w.pairs.end());

    for (uint32_t* at = &w.firstOnObject[s.object]; *at != UINT32_MAX; at = &w.slots[*at].nextOnObject)
        if (*at == index) {
            *at = s.nextOnObject;
            break;
        }
    s.nextOnObject = UINT32_MAX;
    s.collider = nullptr;
    s.generation++;
    s.proxy = b2_nullNode;
    s.fresh = false;
    s.handlers.clear();
    s.handlersOf = SIZE_MAX;
    w.freeSlots.push_back(index);
    c->world_ = nullptr;
    c->transform().Watch(-1);

    if (!notify) return;
    for (const TriggerPair& p : ended) {
        bool selfIsA = p.a == h;
        Collider* other = selfIsA ? p.cb : p.ca;
        ObjectId otherObject = selfIsA ? p.ob : p.oa;
        ObjectId selfObject = selfIsA ? p.oa : p.ob;
        w.owedExits.push_back({c, selfObject, other, otherObject});
        Deliver(Callback::Exit, other, otherObject, c, selfObject);
    }
}

Rect PhysicsWorld::Bounds(Collider* c) {
    Impl& w = *impl_;
    w.SyncOne(c->slot_);
    if (w.slots[c->slot_].proxy == b2_nullNode) return {};
    const b2AABB& b = w.bodies[c->slot_].aabb;
    return {b.lowerBound.x, b.lowerBound.y, b.upperBound.x - b.lowerBound.x, b.upperBound.y - b.lowerBound.y};
}

void PhysicsWorld::Sync() { impl_->SyncAll(); }

PhysicsStats PhysicsWorld::Stats() const {
    const Impl& w = *impl_;
    PhysicsStats s;
    s.proxies = w.proxies;
    s.treeHeight = w.tree.GetHeight();
    s.pairs = int(w.pairs.size());
    s.queries = w.queries;
    s.candidates = w.candidates;
    s.synced = w.synced;
    s.reinserted = w.reinserted;
    return s;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    auto& m = LayerCollision();
    ++layerCollisionVersion;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (LayerCollision()[a] >> b) & 1u;
}

// ---- Triggers -------------------------------------------------------------------------------------

namespace {

void Gather(const GameObject& owner, std::vector<TriggerHandlerRef>& out) {
    for (auto& c : owner.components())
        if (auto* t = As<ITriggerHandler>(c.get())) out.push_back({c.get(), t});
}

}  // namespace

void PhysicsWorld::Deliver(Callback kind, Collider* self, ObjectId selfObject, Collider* other,
                           ObjectId otherObject) {
    if (!Scene::IsAlive(selfObject) || !Scene::IsAlive(otherObject)) return;
    Impl& w = *impl_;
    const GameObject& owner = self->gameObject();
    // The handlers come from the slot's list while the collider is in this world: components are only
    // added, so the list holds while the count of components is the one it was made for, and during a step
    // it stays as the step first used it. A collider that has left gathers them afresh.
    std::vector<TriggerHandlerRef> gathered;
    const std::vector<TriggerHandlerRef>* list = &gathered;
    if (self->world_ == this && w.slots[self->slot_].collider == self) {
        ColliderSlot& s = w.slots[self->slot_];
        bool fixed = w.delivering && s.handlersStep == w.steps;
        if (!fixed && s.handlersOf != owner.components().size()) {
            s.handlers.clear();
            Gather(owner, s.handlers);
            s.handlersOf = owner.components().size();
        }
        if (w.delivering) s.handlersStep = w.steps;
        list = &s.handlers;
    } else {
        Gather(owner, gathered);
    }
    size_t n = list->size();
    if (n == 0) return;
    // A copy: a callback may add handlers to this very object, or colliders to this world.
    TriggerHandlerRef few[8];
    std::vector<TriggerHandlerRef> many;
    const TriggerHandlerRef* handlers = few;
    if (n <= std::size(few)) {
        std::copy(list->begin(), list->end(), few);
    } else {
        many = *list;
        handlers = many.data();
    }
    for (size_t i = 0; i < n; ++i) {
        TriggerHandlerRef h = handlers[i];
        if (!Scene::IsAlive(selfObject) || !Scene::IsAlive(otherObject)) return;
        if (h.component->destroyed() || !h.component->isActiveAndEnabled()) continue;
        switch (kind) {
            case Callback::Enter: h.handler->OnTriggerEnter(*other); break;
            case Callback::Stay: h.handler->OnTriggerStay(*other); break;
            case Callback::Exit: h.handler->OnTriggerExit(*other); break;
        }
    }
}

void PhysicsWorld::Step() {
    Impl& w = *impl_;
    w.queries = w.candidates = w.synced = w.reinserted = 0;
    w.delivering = true;
    ++w.steps;

    // Exits owed to colliders that left since the last step, for their own objects if those still exist.
    auto owed = std::move(w.owedExits);
    w.owedExits.clear();
    for (auto& e : owed) Deliver(Callback::Exit, e.self, e.selfObject, e.other, e.otherObject);

    w.SyncAll();

    // Every overlap of a trigger with another collider, each pair once. A pair of two colliders that have
    // not moved since the last step stands as it was; the others are looked for around each collider that
    // moved (or joined, or changed its trigger flag or layer).
    bool everything = w.layerVersion != layerCollisionVersion;
    w.layerVersion = layerCollisionVersion;
    for (ColliderSlot& s : w.slots) {
        if (!s.collider) continue;
        bool trigger = s.collider->isTrigger;
        int layer = s.collider->layer();
        if (everything || trigger != s.trigger || layer != s.layer) s.moved = true;
        s.trigger = trigger;
        s.layer = layer;
    }
    std::vector<TriggerPair>& found = w.found;
    found.clear();
    for (const TriggerPair& p : w.pairs)
        if (!w.slots[p.a.slot].moved && !w.slots[p.b.slot].moved) found.push_back(p);
    b2Transform id;
    id.SetIdentity();
    // The trigger tests against the other; of two triggers, the earlier created finds the pair.
    auto test = [&](uint32_t ti, uint32_t ui) {
        Collider* t = w.slots[ti].collider;
        Collider* u = w.slots[ui].collider;
        if (!LayersCollide(t->layer(), u->layer())) return;
        if (!b2TestOverlap(&w.bodies[ti].shape(), 0, &w.bodies[ui].shape(), 0, id, id)) return;
        bool tFirst = t->serial() < u->serial();
        Collider* a = tFirst ? t : u;
        Collider* b = tFirst ? u : t;
        found.push_back({a->serial(), b->serial(), w.HandleOf(a), w.HandleOf(b), a, b, a->gameObject().id(),
                         b->gameObject().id(), false});
    };
    // The tree is searched around whichever are fewer: the colliders that moved, or the triggers.
    int moving = 0, triggers = 0;
    for (const ColliderSlot& s : w.slots)
        if (s.collider && s.proxy != b2_nullNode) {
            moving += s.moved;
            triggers += s.collider->isTrigger;
        }
    for (uint32_t i = 0, n = uint32_t(w.slots.size()); i < n; ++i) {
        const ColliderSlot& s = w.slots[i];
        if (!s.collider || s.proxy == b2_nullNode) continue;
        Collider* c = s.collider;
        if (moving <= triggers ? !s.moved : !c->isTrigger) continue;
        w.Query(
            w.bodies[i].aabb,
            [&](uint32_t j) {
                const ColliderSlot& other = w.slots[j];
                Collider* o = other.collider;
                if (j == i || &o->gameObject() == &c->gameObject()) return;
                if (!s.moved && !other.moved) return;  // a standing pair, carried over above
                if (moving <= triggers) {
                    if (!c->isTrigger && !o->isTrigger) return;
                    if (other.moved && j < i) return;  // the pair is the other one's to find
                    bool cTests = c->isTrigger && (!o->isTrigger || c->serial() < o->serial());
                    if (cTests) test(i, j);
                    else test(j, i);
                } else {
                    if (o->isTrigger && o->serial() < c->serial()) return;
                    test(i, j);
                }
            },
            false);
    }
    for (ColliderSlot& s : w.slots) s.moved = false;
    std::sort(found.begin(), found.end());

    // Against the pairs of the last step: what began, what ended.
    std::vector<TriggerPair>& next = w.next;
    std::vector<TriggerPair>& ended = w.ended;
    std::vector<std::pair<uint64_t, uint64_t>>& began = w.began;
    next.clear();
    ended.clear();
    began.clear();
    size_t i = 0, j = 0;
    while (i < w.pairs.size() || j < found.size()) {
        if (j == found.size() || (i < w.pairs.size() && w.pairs[i] < found[j])) {
            if (w.pairs[i].entered) ended.push_back(w.pairs[i]);
            ++i;
        } else if (i == w.pairs.size() || found[j] < w.pairs[i]) {
            began.push_back({found[j].serialA, found[j].serialB});
            next.push_back(found[j++]);
        } else {
            next.push_back(w.pairs[i++]);
            ++j;
        }
    }
    std::swap(w.pairs, next);

    // Callbacks may enable, disable and destroy colliders; each looks its pair up again first.
    auto find = [&](uint64_t sa, uint64_t sb) -> TriggerPair* {
        TriggerPair key;
        key.serialA = sa;
        key.serialB = sb;
        auto it = std::lower_bound(w.pairs.begin(), w.pairs.end(), key);
        return it != w.pairs.end() && it->serialA == sa && it->serialB == sb ? &*it : nullptr;
    };
    for (const TriggerPair& p : ended) {
        Deliver(Callback::Exit, p.ca, p.oa, p.cb, p.ob);
        Deliver(Callback::Exit, p.cb, p.ob, p.ca, p.oa);
    }
    for (auto [sa, sb] : began) {
        TriggerPair* p = find(sa, sb);
        if (!p) continue;
        p->entered = true;
        TriggerPair copy = *p;
        Deliver(Callback::Enter, copy.ca, copy.oa, copy.cb, copy.ob);
        if (find(sa, sb)) Deliver(Callback::Enter, copy.cb, copy.ob, copy.ca, copy.oa);
    }
    std::vector<std::pair<uint64_t, uint64_t>>& staying = w.staying;
    staying.clear();
    for (const TriggerPair& p : w.pairs)
        if (p.entered) staying.push_back({p.serialA, p.serialB});
    // Most colliders have no handler on their object: while a pair stands both are in this world, so the
    // slot's list answers for that side without a look at either object. Deliver would use the same list
    // (unchanged components, or fixed for the step) and find nothing to call.
    auto silent = [&](Collider* c) {
        if (c->world_ != this || w.slots[c->slot_].collider != c) return false;
        ColliderSlot& s = w.slots[c->slot_];
        bool fixed = s.handlersStep == w.steps;
        if (!s.handlers.empty() || (!fixed && s.handlersOf != c->gameObject().components().size())) return false;
        s.handlersStep = w.steps;
        return true;
    };
    for (auto [sa, sb] : staying) {
        TriggerPair* p = find(sa, sb);
        if (!p || !p->entered) continue;
        TriggerPair copy = *p;
        if (!silent(copy.ca)) Deliver(Callback::Stay, copy.ca, copy.oa, copy.cb, copy.ob);
        if (find(sa, sb) && !silent(copy.cb)) Deliver(Callback::Stay, copy.cb, copy.ob, copy.ca, copy.oa);
    }

    w.delivering = false;
}

REGISTER_SYSTEM(BeforeUpdate, 0, [](Engine& e) {
    if (auto* w = e.scene().FindExt<PhysicsWorld>()) w->Step();
})

}  // namespace engine
