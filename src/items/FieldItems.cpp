/*
 * Runs field items whose effect comes from trigger contacts after the drop. The cluster arms its
 * child mines when it is laid, and each mine reports back as it explodes, so that a shared count
 * can switch the cluster off. A sweeping item swaps its body for a wave and moves itself across
 * the map in a routine; the wave component below it turns contacts into damage or frost, using the
 * layers and values of its item. OnBegin resets the state, so it has to run before Action.
 */
#include "items/FieldItems.h"

#include <algorithm>
#include <cmath>

#include "battle/Hits.h"
#include "battle/Pool.h"
#include "engine/core/Layers.h"
#include "engine/scene/Time.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(ClusterBomb)
REGISTER_COMPONENT(ClusterBombNode)
REGISTER_COMPONENT(Destruction)
REGISTER_COMPONENT(Freeze)
REGISTER_COMPONENT(DestructionWave)
REGISTER_COMPONENT(FreezeWave)

using engine::GameObject;
using engine::Vec3;

namespace {

bool InLayers(const GameObject& g, const std::vector<std::string>& layers) {
    return engine::Layers::InMask(g.layer, LayerMaskOf(layers));
}

void Show(GameObject& owner, const std::string& path, bool on) {
    if (path.empty()) return;
    if (GameObject* g = owner.Find(path)) g->SetActive(on);
}

}  // namespace

// ---- ClusterBomb

void ClusterBomb::Awake() {
    clusterBombNodes_.clear();
    std::vector<ClusterBombNode*> found;
    gameObject().GetAllInChildren(found, true);
    for (ClusterBombNode* n : found) {
        clusterBombNodes_.push_back(n);
        // The mines know nothing of the count; this callback is how an explosion reaches it.
        n->onDestroy = [this] { OnNodeDestroyed(); };
    }
}

void ClusterBomb::OnBegin() {
    // Dragged: every mine is on show but none can go off until the cluster is dropped.
    for (ClusterBombNode* n : clusterBombNodes_) {
        n->gameObject().SetActive(true);
        n->Active(false);
    }
    // Counted afresh for every drag, matching the mines switched on again above; a count left at 0
    // would hide the cluster at the first explosion.
    countNodeActive = int(clusterBombNodes_.size());
}

void ClusterBomb::Action(Vec3 pos) {
    Used();
    Lay(pos);
    for (ClusterBombNode* n : clusterBombNodes_) n->Active(true);
    PlaySound("putDown_bomb");
    // With no mines there is no explosion to end the cluster, so it goes at once.
    if (clusterBombNodes_.empty()) gameObject().SetActive(false);
}

void ClusterBomb::OnNodeDestroyed() {
    // With three mines the count runs 2, 1, 0, and the third explosion hides the cluster.
    if (--countNodeActive <= 0) gameObject().SetActive(false);
}

// ---- ClusterBombNode

void ClusterBombNode::Awake() {
    col_ = Get<engine::Collider>();
    clusterBomb_ = gameObject().parent() ? gameObject().parent()->GetInParent<ClusterBomb>() : nullptr;
}

void ClusterBombNode::Active(bool on) {
    // Just the collider is switched, so a disarmed mine stays visible while it is dragged.
    if (col_) col_->SetEnabled(on);
}

void ClusterBombNode::OnTriggerEnter(engine::Collider& other) {
    // A mine that has just gone off (two enemies stepping on it in one frame) is spent.
    if (!gameObject().activeSelf() || !col_ || !col_->enabled()) return;
    if (!clusterBomb_ || !InLayers(other.gameObject(), clusterBomb_->layerTarget)) return;
    GameObject& unit = other.gameObject();
    if (!AcceptItemTarget(unit, targetTypes)) return;
    // Disarmed before the damage goes out, so a further contact is turned away by the check at the
    // top.
    col_->SetEnabled(false);
    if (auto* d = unit.Get<IDamageable>()) d->TakeDamage(this, Damage());
    Vec3 p = transform().position();
    PlaceEffect(explosiveSource, Vec3{p.x, p.y, p.z - 1});
    if (onDestroy) onDestroy();
    gameObject().SetActive(false);
    PlaySound("item_clusterBomb_explosive");
}

// ---- The sweeping waves

void SweepItem::OnBegin() {
    // Ends a crossing still under way, which would otherwise go on moving the item during the
    // drag.
    StopAllRoutines();
    Show(gameObject(), body, true);
    Show(gameObject(), waveObj, false);
}

void SweepItem::Action(Vec3) {
    // Where it was dropped only says that it is used: the wave always crosses the whole map.
    Used();
    Show(gameObject(), body, false);
    Show(gameObject(), waveObj, true);
    PlaySound(sound());
    StartRoutine(IEAction());
}

// Covers the 26 units at a steady speed whatever the frame rate: 2.6 seconds at speed 10, 3.25 at
// speed 8.
engine::Routine SweepItem::IEAction() {
    const Vec3 goal{kEndX, 0, kZ};
    transform().SetPosition(Vec3{kStartX, 0, kZ});
    while (true) {
        Vec3 at = transform().position();
        if (at == goal) break;
        float step = speed() * engine::Time::deltaTime, left = goal.x - at.x;
        float dy = goal.y - at.y, dz = goal.z - at.z;
        float dist = std::sqrt(left * left + dy * dy + dz * dz);
        // A step that would pass the goal is cut to the goal itself, which the equality tests need
        // in order to end the loop. The division is sound because a position equal to the goal has
        // already left the loop.
        transform().SetPosition(dist <= step ? goal
                                             : Vec3{at.x + left / dist * step, at.y + dy / dist * step, at.z + dz / dist * step});
        if (transform().position() == goal) break;
        co_await engine::NextFrame();
    }
    gameObject().SetActive(false);
}

void DestructionWave::Awake() { destruction_ = gameObject().GetInParent<Destruction>(); }

void DestructionWave::OnTriggerEnter(engine::Collider& other) {
    if (!destruction_ || !InLayers(other.gameObject(), destruction_->layerTarget)) return;
    // The item, not the wave, is named as the source of the damage.
    if (auto* d = other.gameObject().Get<IDamageable>()) d->TakeDamage(destruction_, destruction_->Damage());
}

void FreezeWave::Awake() { freeze_ = gameObject().GetInParent<Freeze>(); }

void FreezeWave::OnTriggerEnter(engine::Collider& other) {
    if (!freeze_ || !InLayers(other.gameObject(), freeze_->layerTarget)) return;
    if (auto* f = other.gameObject().Get<IFreeze>()) f->Freeze(freeze_->timeFreeze);
}

}  // namespace redoubt
