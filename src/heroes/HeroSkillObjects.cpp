/*
 * Carries out what a thrown skill does between leaving the hero and taking effect. An
 * ArcSkillObject flies a curve, swaps its flight look for the landing one, runs its Action and is
 * switched off after a delay; DrLanceActiveSkill fills that Action with effects on whatever stands
 * in the radius. ZitaActiveSkill flies straight and is replaced by a mine from the pool. The skill
 * must write the values before the object arrives, since they are read only then. The list of
 * mines belongs to the manager, not to the thrown object, so it outlasts each throw.
 */
#include "heroes/HeroSkillObjects.h"

#include <algorithm>

#include "battle/Movers.h"
#include "battle/Pool.h"
#include "engine/scene/Scene.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "foundation/Curves.h"
#include "heroes/LaterHeroes.h"
#include "units/AreaEffects.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(DrLanceActiveSkill)
REGISTER_COMPONENT(ZitaActiveSkill)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---- ArcSkillObject

void ArcSkillObject::Awake() {
    bezierMovement = Get<BezierMovement>();
    if (!bezierMovement) bezierMovement = gameObject().Add<BezierMovement>();
}

// One value sets both the scale of the landing effect and the radius that Within searches, so the
// two change together.
void ArcSkillObject::SetRange(float value) {
    r_ = value;
    if (GameObject* p = gameObject().Find(particleObj)) p->transform.SetLocalScale({value, value});
}

void ArcSkillObject::SetStateActive(bool landed) {
    if (GameObject* p = gameObject().Find(particleObj)) {
        // Its bursts switch themselves off when they have played; a landing shows them all anew.
        if (landed)
            for (GameObject* c : p->children()) c->SetActive(true);
        p->SetActive(landed);
    }
    if (GameObject* t = gameObject().Find(trailObj)) t->SetActive(!landed);
}

void ArcSkillObject::Fire(Vec3 position, Vec3 posUp) {
    // An object used before may still show its last landing, so the flight look is restored first.
    SetStateActive(false);
    Vec3 from = transform().position();
    // All three points take the object's own z, which keeps the flight in its plane.
    bezierMovement->SetPoints({from, Vec3{posUp.x, posUp.y, from.z}, Vec3{position.x, position.y, from.z}}, nullptr,
                              [this] {
                                  SetStateActive(true);
                                  Action();
                                  SwitchOffLater(gameObject(), timeLifeLanded);
                              });
}

// Searches around where the object is at the moment of the call, so it gives the landing area only
// once the flight is over.
std::vector<GameObject*> ArcSkillObject::Within(const std::vector<std::string>& layers) const {
    std::vector<GameObject*> out;
    for (auto* c : CircleHit(scene(), transform().position2(), r_, layers)) out.push_back(&c->gameObject());
    return out;
}

// ---- DrLanceActiveSkill

void DrLanceActiveSkill::Action() {
    // The freeze has no switch, unlike the three effects after it. Each effect makes its own
    // search with its own layers, so one landing can reach enemies and allies alike.
    FreezeAll();
    if (damageData.enabled) TakeDamage();
    if (shieldData.enabled) BuffShield();
    if (healingData.enabled) HealingAll();
    PlaySound(soundLand);
}

void DrLanceActiveSkill::FreezeAll() {
    for (GameObject* o : Within(freezeData.layers))
        if (auto* f = o->Get<IFreeze>()) f->Freeze(freezeData.time);
}

void DrLanceActiveSkill::TakeDamage() {
    for (GameObject* o : Within(damageData.layers))
        if (auto* d = o->Get<IDamageable>()) d->TakeDamage(this, damageData.damage);
}

void DrLanceActiveSkill::BuffShield() {
    for (GameObject* o : Within(shieldData.layers))
        if (auto* s = o->Get<IShield>()) s->BuffShield(shieldData.time);
}

void DrLanceActiveSkill::HealingAll() {
    for (GameObject* o : Within(healingData.layers))
        if (auto* h = o->Get<IHealing>()) h->Healing(healingData.healOneSecond, healingData.time);
}

// ---- ZitaActiveSkill

void ZitaActiveSkill::Awake() {
    pointMovement = Get<PointMovement>();
    if (!pointMovement) pointMovement = gameObject().Add<PointMovement>();
}

void ZitaActiveSkill::Fire(Vec3 goal) {
    Vec3 p = transform().position();
    pointMovement->SetDestination(Vec3{goal.x, goal.y, p.z}, [this] { SetBomb(); });
}

void ZitaActiveSkill::SetBomb() {
    // The thrown object is done once it arrives, even if no mine can be laid below.
    gameObject().SetActive(false);
    if (!manager || bombSources.empty()) return;
    const std::vector<engine::TemplateRef>* list = &bombSources;
    // A special list is used only if it is as long as the plain one, because the index is drawn
    // from the plain list's size. Power is checked last and so wins over separate when both apply.
    if (manager->separate() && bombSeparateSources.size() == bombSources.size()) list = &bombSeparateSources;
    if (manager->power() && bombPowerSources.size() == bombSources.size()) list = &bombPowerSources;
    engine::Random fallback;
    engine::Random& r = engine::Services::random ? *engine::Services::random : fallback;
    const engine::TemplateRef& source = (*list)[size_t(r.Range(0, int(bombSources.size())))];
    Vec3 p = transform().position();
    GameObject* o = PoolingManager::GetObjectPooled(source, Vec3{p.x, p.y, 1});
    auto* bomb = o ? o->Get<Bombs>() : nullptr;
    if (!bomb) return;
    // The factor depends on power() alone: damage 40 with a factor of 2.5 gives 100.
    bomb->damage = damage * (manager->power() ? manager->xDamagePower() : 1.f);
    bomb->layerOpponent = layerTarget;
    bomb->Action();
    engine::ObjectId id = o->id();
    Zita_ActiveSkill* m = manager;
    // Holds the manager and the mine's id, not this object, which is already switched off and may
    // be thrown again with other values.
    bomb->onExplosive = [m, id] { std::erase_if(m->bombObjs, [&](engine::ObjectId b) { return b == id; }); };
    AddBombToQueue(*o);
}

// Needs a manager, which SetBomb has checked. With a limit of zero or less the new mine itself is
// set off.
void ZitaActiveSkill::AddBombToQueue(GameObject& bomb) {
    std::vector<engine::ObjectId>& list = manager->bombObjs;
    list.push_back(bomb.id());
    while (int(list.size()) > std::max(0, manager->maxBomb())) {
        engine::ObjectId first = list.front();
        GameObject* oldest = engine::Scene::Get(first);
        if (auto* b = oldest ? oldest->Get<Bombs>() : nullptr; b && oldest->activeInHierarchy()) b->DestroyBomb();
        // DestroyBomb may already have removed the id through onExplosive. Comparing the front
        // with the saved id prevents a second, still valid mine from being dropped: with 1, 2, 3
        // and a limit of 2, only 1 goes.
        if (!list.empty() && list.front() == first) list.erase(list.begin());
    }
}

void ZitaActiveSkill::RemoveBomb(GameObject& bomb) {
    if (manager) std::erase_if(manager->bombObjs, [&](engine::ObjectId b) { return b == bomb.id(); });
}

}  // namespace redoubt
