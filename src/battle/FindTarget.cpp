/*
 * Picks what a unit should attack: a physics query gathers nearby colliders, filters drop units
 * that may not be hit, and a sort by the chosen rule puts the best first. A unit the player has
 * clicked is shared through one static focus and comes before that ranking for every finder that
 * can accept and reach it. Lookups of a unit's components go through one cache, since the filters
 * and sort keys ask for them repeatedly.
 */
#include "battle/FindTarget.h"

#include <algorithm>
#include <unordered_map>

#include "battle/Hits.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace redoubt {

REGISTER_COMPONENT(Drone_FindTarget)
REGISTER_COMPONENT(SelectTarget)

using engine::GameObject;
using engine::Vec2;

namespace {

/// The faces of a unit that finders ask about, found once per object: every search looks at many units
/// and each of them at several faces, and looking a face up goes through all of a unit's components.
struct Faces {
    size_t components = 0;  ///< What the object had when they were found; another count finds them again.
    IHealthy* healthy = nullptr;
    IMovementData* movement = nullptr;
    IEnemyMovement* progress = nullptr;
    engine::Collider* collider = nullptr;
    std::vector<IVisible*> visibles;
};

// The reference points into the shared cache, so use it at once rather than keep it: a later sweep
// may erase the entry once its object is dead.
const Faces& FacesOf(GameObject& o) {
    static std::unordered_map<uint64_t, Faces> cache;
    // Without this sweep the static map would keep an entry for each object ever looked at.
    if (cache.size() > 4096)
        std::erase_if(cache, [](auto& e) {
            return !engine::Scene::IsAlive(engine::ObjectId{uint32_t(e.first >> 32), uint32_t(e.first)});
        });
    // Index in the high half, generation in the low half: index 3, generation 2 gives
    // 0x0000000300000002. An object that reuses an index under a new generation thus gets its own
    // entry.
    uint64_t key = (uint64_t(o.id().index) << 32) | o.id().generation;
    Faces& f = cache[key];
    if (f.components != o.components().size() || f.components == 0) {
        f = {};
        f.components = o.components().size();
        for (auto& c : o.components()) {
            if (c->destroyed()) continue;
            engine::Component* p = c.get();
            // The first component offering a face wins, but every IVisible is kept, because one of
            // them saying no is enough to hide the unit.
            if (!f.healthy) f.healthy = engine::As<IHealthy>(p);
            if (!f.movement) f.movement = engine::As<IMovementData>(p);
            if (!f.progress) f.progress = engine::As<IEnemyMovement>(p);
            if (!f.collider) f.collider = engine::As<engine::Collider>(p);
            if (auto* v = engine::As<IVisible>(p)) f.visibles.push_back(v);
        }
    }
    return f;
}

}  // namespace

uint32_t Base_FindTarget::LayerOpponent() const {
    // The mask is worked out again only when the layer names have changed since the last call.
    if (maskNames_ != layerOpponent) {
        maskNames_ = layerOpponent;
        mask_ = LayerMaskOf(layerOpponent);
    }
    return mask_;
}

// Measures to the collider's nearest point, so a large unit counts once its edge is inside: with
// range 5, a circle of radius 1 centred 5.5 away is 4.5 away. A distance equal to the range is
// outside.
bool Base_FindTarget::TargetInRange(GameObject& target) {
    Vec2 from = posCheck();
    Vec2 nearest = target.transform.position2();
    if (auto* c = FacesOf(target).collider)
        if (auto p = engine::Physics::ClosestPoint(*c, from)) nearest = *p;
    return glm::length(nearest - from) < range();
}

bool Base_FindTarget::AcceptTypeTarget(GameObject& target) {
    auto* m = FacesOf(target).movement;
    // A unit without movement data passes whatever the list says; an empty list refuses each unit
    // that has it.
    if (!m) return true;
    const auto& types = typeTargets();
    return std::find(types.begin(), types.end(), m->movementType()) != types.end();
}

bool Base_FindTarget::AcceptTarget(GameObject& target) {
    const Faces& f = FacesOf(target);
    for (IVisible* v : f.visibles)
        if (!v->IsVisible()) return false;
    IHealthy* h = f.healthy;
    if (!h) return false;
    if (!target.activeInHierarchy() || !engine::Layers::InMask(target.layer, LayerOpponent())) return false;
    if (!h->IsLife()) return false;
    if (!AcceptTypeTarget(target)) return false;
    // The inner dead zone is measured to the centre, not the edge: with `rangeExclude` 2, a unit
    // at 1.5 is refused and one at exactly 2 accepted.
    return glm::length(target.transform.position2() - posCheck()) >= rangeExclude;
}

std::vector<GameObject*> Base_FindTarget::FindTargets() {
    Vec2 at = posCheck();
    struct Candidate {
        GameObject* object;
        bool inRange;
        bool hasKey;
        float key;
    };
    std::vector<Candidate> found;
    // The circle is wider than the range by `rangeExtension`, so the result may hold units that
    // cannot be reached yet.
    for (engine::Collider* c : engine::Physics::OverlapCircle(scene(), at, range() + rangeExtension, LayerOpponent())) {
        GameObject& o = c->gameObject();
        if (!AcceptTarget(o)) continue;
        Candidate k{&o, TargetInRange(o), true, 0};
        switch (typeFindTarget) {
            case TypeFindTarget::nearest:
            case TypeFindTarget::farest: k.key = glm::length(o.transform.position2() - at); break;
            case TypeFindTarget::exitMost:
                if (auto* m = FacesOf(o).progress) k.key = m->distanceExit();
                else k.hasKey = false;
                break;
            case TypeFindTarget::weakest:
            // `healthy` cannot be null here, since AcceptTarget refuses units without it.
            case TypeFindTarget::strongest: k.key = FacesOf(o).healthy->GetCurrentHp(); break;
        }
        found.push_back(k);
    }
    bool largestFirst = typeFindTarget == TypeFindTarget::strongest || typeFindTarget == TypeFindTarget::farest;
    // A unit without road progress compares equal to every other under exitMost; the merge sort keeps such
    // candidates where the comparisons leave them.
    std::stable_sort(found.begin(), found.end(), [&](const Candidate& a, const Candidate& b) {
        // Reach outranks the key. Under exitMost, with A in range 8 from the exit, B in range 3
        // from it and C out of range 1 from it, the order is B, A, C.
        if (a.inRange != b.inRange) return a.inRange;
        if (!a.hasKey || !b.hasKey) return false;
        return largestFirst ? a.key > b.key : a.key < b.key;
    });
    std::vector<GameObject*> out;
    out.reserve(found.size());
    for (auto& k : found) out.push_back(k.object);
    return out;
}

GameObject* Base_FindTarget::FindTarget() {
    // The focus must be truly in range, while the unit returned below may lie in the extension
    // band when nothing is closer. A caller that needs reach has to ask TargetInRange.
    if (GameObject* focus = TargetManager::target())
        if (AcceptTarget(*focus) && TargetInRange(*focus)) return focus;
    auto all = FindTargets();
    return all.empty() ? nullptr : all.front();
}

// ---- Drone_FindTarget

float Data_FindTarget::range() const {
    const AttackData* a = data_ ? data_->attackData() : nullptr;
    return a ? a->range : 0.f;
}

const std::vector<MovementType>& Data_FindTarget::typeTargets() const {
    // Returned by reference, so the empty list has to outlive the call.
    static const std::vector<MovementType> none;
    const AttackData* a = data_ ? data_->attackData() : nullptr;
    return a ? a->typeTarget : none;
}

void Drone_FindTarget::Awake() {
    data_ = gameObject().GetInParent<Base_Data>();
    // With range 5, units up to 7 away are found, listed after those in range.
    rangeExtension = 2;
}

// ---- TargetManager and SelectTarget

GameObject* TargetManager::target() {
    GameObject* o = engine::Scene::Get(target_);
    // An object marked destroyed can still be found by its id, and must not count as the focus.
    return o && !o->destroyed() ? o : nullptr;
}

// The old mark goes before the new one appears, so choosing the same unit again simply renews its
// mark. `target_` changes last: during both calls target() still gives the old unit.
void TargetManager::Select(GameObject* unit) {
    if (GameObject* old = target())
        if (auto* t = old->Get<ITarget>()) t->Select(false);
    if (unit)
        if (auto* t = unit->Get<ITarget>()) t->Select(true);
    target_ = unit ? unit->id() : engine::ObjectId{};
}

GameObject* SelectTarget::mark() const { return engine::Scene::Get(eff_); }

void SelectTarget::Select(bool value) {
    if (value) {
        engine::Vec3 at = Body::Anchor(gameObject()).position();
        if (GameObject* e = PoolingManager::GetObjectPooled(std::string("TargetSelected"))) {
            e->transform.SetPosition(engine::Vec3{at.x, at.y, at.z - 0.1f});
            e->SetParent(&gameObject(), true);
            eff_ = e->id();
        }
    } else {
        if (GameObject* e = mark()) e->SetActive(false);
        // Forgetting the id keeps this unit from later switching off an effect the pool has given
        // to another.
        eff_ = {};
    }
}

void SelectTarget::OnPointerClick(engine::PointerEventData& e) {
    TargetManager::Select(&gameObject());
    e.used = true;
}

void SelectTarget::OnDisable() {
    // Only the focused unit may clear the focus; otherwise any unit being disabled would drop the
    // player's choice.
    if (TargetManager::target() == &gameObject()) TargetManager::Select(nullptr);
}

}  // namespace redoubt
