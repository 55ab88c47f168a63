/*
 * Gives the burn, slow and heal guns their area attacks and their skills. The burn and slow guns
 * share AreaGunPart: an attack shows the flame, keeps one looped sound going, and asks a normally
 * disabled collider which opponents it covers. Targets are gathered as ids before any effect is
 * applied and looked up again one by one. The burn and slow skills load their values into a wave
 * object and restart it, while the heal gun's skill runs its own once-a-second damage loop.
 */
#include "units/AreaGuns.h"

#include "battle/Affect.h"
#include "battle/FindTarget.h"
#include "battle/Hits.h"
#include "battle/Pool.h"
#include "engine/anim/Particles.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "units/ContactEffects.h"
#include "units/Hitscan.h"

namespace redoubt {

REGISTER_COMPONENT(BurnGun_Attack)
REGISTER_COMPONENT(SlowlyGun_Attack)
REGISTER_COMPONENT(HealGun_Attack)
REGISTER_COMPONENT(BurnGun_Skill)
REGISTER_COMPONENT(SlowlyGun_Skill)
REGISTER_COMPONENT(HealGun_Skill)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

GameObject* Child(engine::Component& c, const std::string& path) {
    return path.empty() ? nullptr : c.gameObject().Find(path);
}

/// Every particle system of an effect's group, so the whole blast starts and stops together.
template <class F>
void EachParticles(GameObject& root, F&& f) {
    // Visits the root and then all its descendants, however deep.
    if (auto* p = root.Get<engine::ParticleSystem>()) f(*p);
    for (GameObject* c : root.children()) EachParticles(*c, f);
}

/// Switches a wave object on anew, so that its sweep starts over and it meets every unit again.
void Restart(GameObject& wave) {
    wave.SetActive(false);
    wave.SetActive(true);
}

}  // namespace

// ---- AreaGunPart

void AreaGunPart::Awake() {
    // The base part is set up first; the finder and the gun data are then taken from the parents,
    // where the attacks expect them.
    PartGunRotate_Attack::Awake();
    gun_FindTarget = gameObject().GetInParent<Gun_FindTarget>();
    gun_Data = gameObject().GetInParent<Gun_Data>();
    // The area is a shape to ask about, not a body in the world: out of it, it never takes a tap meant for
    // the units under the flame.
    if (GameObject* a = Child(*this, areaAttack))
        if (auto* c = a->Get<engine::Collider>()) c->SetEnabled(false);
    Hide();
}

void AreaGunPart::OnDisable() {
    PartGunRotate_Attack::OnDisable();
    Hide();
}

void AreaGunPart::Show() {
    GameObject* e = Child(*this, efxObj);
    if (!e) return;
    e->transform.SetLocalPosition(Vec3{0, 0, 0});
    EachParticles(*e, [](engine::ParticleSystem& p) {
        // Attacks repeat while the flame is up. Systems already emitting are left running, so the
        // flame does not start over with each shot.
        if (!p.emitting()) p.Play();
    });
}

void AreaGunPart::Hide() {
    if (GameObject* e = Child(*this, efxObj)) {
        e->transform.SetLocalPosition(Vec3{0, 0, -1000});
        EachParticles(*e, [](engine::ParticleSystem& p) { p.Stop(); });
    }
    // A voice of -1 means no loop is playing. The closing sound is therefore heard once per burst,
    // not on every Hide.
    if (burnAudioSource >= 0) {
        StopSound(burnAudioSource);
        burnAudioSource = -1;
        PlaySound("burn_shoots_end");
    }
}

void AreaGunPart::PlayLoop() {
    if (burnAudioSource < 0) burnAudioSource = PlaySoundVoice("burn_shoots_loop");
}

std::vector<GameObject*> AreaGunPart::AreaOverlap() {
    std::vector<GameObject*> out;
    GameObject* a = Child(*this, areaAttack);
    auto* c = a ? a->Get<engine::Collider>() : nullptr;
    if (!c || !gun_FindTarget) return out;
    // Enabled just for the query and disabled again before returning. The result can list a unit
    // more than once if several of its colliders overlap.
    c->SetEnabled(true);
    for (engine::Collider* o : engine::Physics::OverlapCollider(*c, gun_FindTarget->LayerOpponent(), true))
        out.push_back(&o->gameObject());
    c->SetEnabled(false);
    return out;
}

bool AreaGunPart::ClearLine(GameObject& target) {
    return SightLine(scene(), transform().position2(), target, LayerMaskOf(layerBarrier), nullptr);
}

// ---- BurnGun_Attack

void BurnGun_Attack::Attack(GameObject&) {
    Show();
    PlayLoop();
    // Null when there is no gun data or it belongs to another kind of gun; the burn time is then
    // 0.
    const auto* d = gun_Data ? dynamic_cast<const BurnGunData*>(gun_Data->data()) : nullptr;
    float time = d ? d->timeBurn : 0, amount = damage();
    std::vector<engine::ObjectId> ids;
    for (GameObject* g : AreaOverlap()) ids.push_back(g->id());
    for (engine::ObjectId id : ids) {
        GameObject* g = engine::Scene::Get(id);
        // gun_FindTarget needs no null check here: without a finder AreaOverlap returns an empty
        // list and the loop body never runs.
        if (!g || !ClearLine(*g) || !gun_FindTarget->AcceptTypeTarget(*g)) continue;
        if (auto* b = g->Get<IBurn>()) b->Burn(amount, time);
    }
}

// ---- SlowlyGun_Attack

void SlowlyGun_Attack::Attack(GameObject&) {
    Show();
    const auto* d = gun_Data ? dynamic_cast<const SlowlyGunData*>(gun_Data->data()) : nullptr;
    // Without matching gun data the slow falls back to 0.5 for 5 seconds.
    float time = d ? d->timeSlow : 5, intensity = d ? d->intensitySlow : 0.5f, amount = damage();
    std::vector<engine::ObjectId> ids;
    for (GameObject* g : AreaOverlap()) ids.push_back(g->id());
    for (engine::ObjectId id : ids) {
        // Looked up again each time: the damage dealt to one unit may take another off the field.
        GameObject* g = engine::Scene::Get(id);
        if (!g || !gun_FindTarget->AcceptTypeTarget(*g) || !ClearLine(*g)) continue;
        if (auto* s = g->Get<ISlow>()) s->Slow(intensity, time);
        if (auto* h = g->Get<IDamageable>()) h->TakeDamage(this, amount);
    }
    PlayLoop();
}

// ---- HealGun_Attack

void HealGun_Attack::Awake() {
    PartGun_Attack::Awake();
    gun_FindTarget = gameObject().GetInParent<Gun_FindTarget>();
}

// Ignores the unit passed in and heals whatever the finder lists. The wave is only the visible
// part, restarted with each attack.
void HealGun_Attack::Attack(GameObject&) {
    if (GameObject* r = Child(*this, healRangeObj)) Restart(*r);
    if (gun_FindTarget) {
        float amount = damage();
        std::vector<engine::ObjectId> ids;
        for (GameObject* g : gun_FindTarget->FindTargets()) ids.push_back(g->id());
        for (engine::ObjectId id : ids)
            if (GameObject* g = engine::Scene::Get(id))
                if (auto* h = g->Get<IHeal>(); h && h->CanHeal()) h->Heal(amount);
    }
    PlaySound("heal_shoots");
}

void HealGun_Attack::OnDestroyObject() {
    if (GameObject* r = Child(*this, healRangeObj)) r->SetActive(false);
}

// ---- Skills

void BurnGun_Skill::OnSkillBegin() {
    GameObject* wave = Child(*this, damageWaveObj);
    if (!wave) return;
    auto* finder = Get<Gun_FindTarget>();
    if (auto* a = wave->Get<BurnAttacker>()) {
        // Without a finder the mask is 0, which names no layer.
        a->layerTarget = LayerNamesOf(finder ? finder->LayerOpponent() : 0);
        a->damageBurn = 1200;
        a->timeBurn = 8;
    }
    // The values are set first because the restart begins the sweep, which should meet units with
    // the new damage and time.
    Restart(*wave);
    PlaySound("explosive_1");
}

void SlowlyGun_Skill::OnSkillBegin() {
    GameObject* wave = Child(*this, freezeWaveObj);
    if (!wave) return;
    auto* finder = Get<Gun_FindTarget>();
    if (auto* a = wave->Get<FreezeAttacker>()) {
        a->layerTarget = LayerNamesOf(finder ? finder->LayerOpponent() : 0);
        a->timeFreeze = 5;
    }
    Restart(*wave);
    PlaySound("explosive_absorb");
}

void HealGun_Skill::OnSkillBegin() {
    if (GameObject* a = Child(*this, absorbObj)) a->SetActive(true);
    // Ends a loop left from an earlier activation, so that two never deal damage side by side.
    StopRoutine(attack_);
    attack_ = StartRoutine(IEAttack());
}

void HealGun_Skill::OnSkillEnd() {
    if (GameObject* a = Child(*this, absorbObj)) a->SetActive(false);
    StopRoutine(attack_);
    attack_ = {};
}

engine::Routine HealGun_Skill::IEAttack() {
    auto* finder = Get<Gun_FindTarget>();
    // Counts down by 1 per pulse: hits fall at 0, 1, 2, 3 and 4 seconds, five in all, unless
    // OnSkillEnd stops the routine sooner.
    float remaining = 5;
    while (remaining > 0) {
        // Read anew for each pulse, so a range that changes during the skill counts from the next
        // hit on.
        float range = finder ? finder->GetRange() : 0;
        std::vector<engine::ObjectId> ids;
        for (engine::Collider* c :
             engine::Physics::OverlapCircle(scene(), transform().position2(), range, LayerMaskOf(layerTarget), true))
            ids.push_back(c->gameObject().id());
        for (engine::ObjectId id : ids)
            if (GameObject* g = engine::Scene::Get(id))
                if (auto* d = g->Get<IDamageable>()) d->TakeDamage(this, damage);
        remaining -= 1;
        co_await engine::Seconds(1);
    }
}

}  // namespace redoubt
