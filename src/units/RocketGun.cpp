/*
 * Attack starts a salvo routine that takes one pooled rocket per barrel, turns it like the gun and
 * passes it to the virtual Launch, which sets the damage and calls Fire. The base Launch arms a
 * RocketChase that gets no finder for another target; the super gun's arms a RocketChaseAOE with
 * the gun's opponent layers and target types and a way to pick a new mark. The skill is separate:
 * it loads a damage wave child and switches it on.
 */
#include "units/RocketGun.h"

#include "battle/Movers.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "foundation/Pooling.h"
#include "units/ContactEffects.h"
#include "units/Hitscan.h"
#include "units/RocketChase.h"

namespace redoubt {

REGISTER_COMPONENT(RocketGun_Attack)
REGISTER_COMPONENT(RocketGun_Skill)
REGISTER_COMPONENT(SRocketGun_Attack)
REGISTER_COMPONENT(SRocketGun_Skill)

using engine::GameObject;
using engine::Vec3;
using engine::Rng;

int RocketGun_Attack::SoundIndex(int count, engine::Random& random) {
    // Range leaves out its upper bound here, so a count of 3 yields 0 or 1. A count of 1 or less
    // skips the draw and gives 0.
    return count <= 1 ? 0 : random.Range(0, count - 1);
}

void RocketGun_Attack::Awake() {
    PartGunRotate_Attack::Awake();
    gun_Data = gameObject().GetInParent<Gun_Data>();
    if (!gunAnim.empty())
        if (GameObject* a = gameObject().Find(gunAnim)) anim_ = a->Get<GunAnim>();
}

// The salvo outlives this call, so it carries the target's id; each barrel looks it up anew, and
// Launch gets whatever the scene still holds.
void RocketGun_Attack::Attack(GameObject& target) { StartRoutine(IEShoots(target.id())); }

engine::Routine RocketGun_Attack::IEShoots(engine::ObjectId targetId) {
    for (const std::string& path : barrels) {
        // A gun that cannot act now (switched off, upgrading, hacked out) lets this barrel go at once.
        if (!gun_Attack || !gun_Attack->canAction()) continue;
        GameObject* muzzle = gameObject().Find(path);
        Vec3 at = muzzle ? muzzle->transform.position() : transform().position();
        GameObject* r = PoolingManager::GetObjectPooled(rocketSource, at);
        if (r) {
            r->transform.SetRotation(GunTrans().rotation());
            Launch(*r, engine::Scene::Get(targetId));
        }
        if (anim_) anim_->Shot();
        PlayShootSound();
        // Read again after each shot, so changed gun data applies to the next gap; without
        // RocketGunData the wait is 0.
        float wait = 0;
        if (gun_Data)
            if (const auto* d = dynamic_cast<const RocketGunData*>(gun_Data->data())) wait = d->timeShoots;
        co_await engine::Seconds(wait);
    }
}

void RocketGun_Attack::Launch(GameObject& r, GameObject* target) {
    auto* rocket = r.Get<RocketChase>();
    if (!rocket) return;
    if (rocket->chaseMove()) rocket->chaseMove()->speedMove = speedMove;
    rocket->damage = damage();  // read at this launch: a hellfire begun mid-salvo counts
    // Rockets are reused, so a finder left by an earlier firer is cleared before Fire.
    rocket->findNewTarget = nullptr;
    rocket->Fire(target);
}

void RocketGun_Attack::PlayShootSound() {
    if (!soundShoot.empty()) PlaySound(soundShoot[size_t(SoundIndex(int(soundShoot.size()), Rng()))]);
}

GameObject* SRocketGun_Attack::NearestCandidate(Base_FindTarget& finder, engine::Vec2 from) {
    GameObject* best = nullptr;
    float bestD = 0;
    for (GameObject* c : finder.FindTargets()) {
        float d = glm::length(c->transform.position2() - from);
        // The strict comparison keeps the earlier candidate on a tie: distances 3, 2, 2 pick the
        // second.
        if (!best || d < bestD) best = c, bestD = d;
    }
    return best;
}

void SRocketGun_Attack::Launch(GameObject& r, GameObject* target) {
    auto* rocket = r.Get<RocketChaseAOE>();
    if (!rocket) return;
    auto* finder = gun_Attack ? gun_Attack->gun_FindTarget : nullptr;
    rocket->damage = damage();
    rocket->layerOpponent = LayerNamesOf(finder ? finder->LayerOpponent() : 0);
    if (finder) rocket->TypeTargets = finder->GetTypeTargets();
    rocket->Fire(target);
    // Asked from wherever the rocket flies when its mark is lost; a gun sold meanwhile has no candidates.
    engine::ObjectId gunId = gun_Attack ? gun_Attack->gameObject().id() : engine::ObjectId{};
    engine::ObjectId rocketId = r.id();
    rocket->findNewTarget = [gunId, rocketId]() -> GameObject* {
        GameObject* g = engine::Scene::Get(gunId);
        GameObject* me = engine::Scene::Get(rocketId);
        if (!g || !me || !g->activeInHierarchy()) return nullptr;
        auto* f = g->Get<Gun_FindTarget>();
        return f ? NearestCandidate(*f, me->transform.position2()) : nullptr;
    };
}

void SRocketGun_Attack::PlayShootSound() { PlaySound("rocket_shoots"); }

void RocketGun_Skill::OnSkillBegin() {
    GameObject* wave = damageWaveObj.empty() ? nullptr : gameObject().Find(damageWaveObj);
    if (!wave) return;
    auto* finder = Get<Gun_FindTarget>();
    if (auto* a = wave->Get<DamageAttacker>()) {
        a->layerTarget = LayerNamesOf(finder ? finder->LayerOpponent() : 0);
        a->damage = damage;
    }
    // The wave's values are written first; switching it off before on makes this a fresh
    // activation even if it was still active.
    wave->SetActive(false);
    wave->SetActive(true);
}

}  // namespace redoubt
