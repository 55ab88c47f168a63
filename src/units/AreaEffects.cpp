/*
 * Deals area damage around a fixed spot, as a repeating field and as a touch-triggered mine. Both
 * take their targets through DistinctTargets, turn them into ids, and look each id up again just
 * before the hit, because one hit may remove another target.
 */
#include "units/AreaEffects.h"

#include <algorithm>

#include "battle/Pool.h"
#include "engine/core/Layers.h"
#include "engine/scene/Scene.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(BatArea)
REGISTER_COMPONENT(Bombs)

using engine::GameObject;
using engine::Vec3;

std::vector<GameObject*> DistinctTargets(Base_FindTarget& finder) {
    std::vector<GameObject*> out;
    for (GameObject* g : finder.FindTargets())
        if (std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    return out;
}

void BatArea::Action() {
    StopAllRoutines();
    pulses = 0;
    StartRoutine(IEAction());
}

engine::Routine BatArea::IEAction() {
    // A timeLife of 3 pulses at 0, 1 and 2 seconds and switches off at 3; 2.5 does the same, since
    // the last part of a second still gets a full pulse.
    float remaining = timeLife;
    while (remaining > 0) {
        ++pulses;
        // Ids, not pointers: a unit this pulse kills may go back to its pool before the next one is served.
        std::vector<engine::ObjectId> ids;
        for (GameObject* g : DistinctTargets(*this)) ids.push_back(g->id());
        for (engine::ObjectId id : ids) {
            GameObject* g = engine::Scene::Get(id);
            if (!g) continue;
            if (auto* d = g->Get<IDamageable>()) d->TakeDamage(this, damage);
            if (auto* s = g->Get<ISlow>()) s->Slow(0.5f, 1.2f);
        }
        remaining -= 1;
        co_await engine::Seconds(1);
    }
    gameObject().SetActive(false);
}

void Bombs::Action() {
    PoolingManager::GetObjectPooled(std::string("Smoke_type2"), transform().position());
}

void Bombs::OnTriggerEnter(engine::Collider& other) {
    if (gone_ || !gameObject().activeInHierarchy()) return;
    if (!engine::Layers::InMask(other.gameObject().layer, LayerOpponent())) return;
    std::vector<engine::ObjectId> ids;
    for (GameObject* g : DistinctTargets(*this)) ids.push_back(g->id());
    for (engine::ObjectId id : ids)
        if (GameObject* g = engine::Scene::Get(id))
            if (auto* d = g->Get<IDamageable>()) d->TakeDamage(this, damage);
    DestroyBomb();
}

void Bombs::DestroyBomb() {
    if (gone_) return;
    // Set before the callback, so an onExplosive that calls DestroyBomb again returns at once.
    // OnEnable clears it for the next use.
    gone_ = true;
    Vec3 p = transform().position();
    PlaceEffect(explosiveSource, Vec3{p.x, p.y, p.z - 1});
    // Runs a copy, so the callback may replace or clear onExplosive while it is running.
    if (auto cb = onExplosive) cb();
    PlaySound("item_bigBomb_explosive");
    gameObject().SetActive(false);
}

}  // namespace redoubt
