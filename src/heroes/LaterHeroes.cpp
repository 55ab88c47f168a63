/*
 * Gives Scarlett her rocket skill and her timed mines, and Zita her rocket volleys and thrown
 * mine. Numbers come from the hero's data record and unlocks from its database, with fallbacks
 * when either is absent. The shots are taken from the pool, have their values written and are then
 * fired, in that order, because a pooled object may carry values from earlier use. Mines are
 * tracked by id, oldest first, so that one that has gone can be noticed and dropped.
 */
#include "heroes/LaterHeroes.h"

#include <algorithm>
#include <cmath>

#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "heroes/Hero.h"
#include "heroes/HeroMotor.h"
#include "heroes/HeroSkillObjects.h"
#include "units/AreaEffects.h"
#include "units/RocketBezier.h"
#include "units/RocketChase.h"

namespace redoubt {

REGISTER_COMPONENT(Scarlett_ActiveSkill)
REGISTER_COMPONENT(Scarlett_ThrowBomb)
REGISTER_COMPONENT(Zita_Attack)
REGISTER_COMPONENT(Zita_ActiveSkill)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Rng;

namespace {

// Gives null both when there is no hero data and when the record belongs to another kind of hero,
// so callers need a single check.
template <class T>
const T* RecordOf(const Hero_Data* d) {
    return d ? dynamic_cast<const T*>(d->heroData()) : nullptr;
}

/// Removes a mine from a list of ids, and forgets the ones that are gone.
void Forget(std::vector<engine::ObjectId>& list, engine::ObjectId id) {
    std::erase_if(list, [&](engine::ObjectId o) { return o == id || !engine::Scene::Get(o); });
}

/// Appends a mine; past `max`, the oldest goes off harmlessly, and its explosion takes it off the list.
void Enqueue(std::vector<engine::ObjectId>& list, GameObject& bomb, int max) {
    list.push_back(bomb.id());
    while (int(list.size()) > std::max(0, max)) {
        engine::ObjectId first = list.front();
        GameObject* oldest = engine::Scene::Get(first);
        // An id whose object is gone or inactive has nothing to set off and is simply dropped from
        // the list.
        if (auto* b = oldest ? oldest->Get<Bombs>() : nullptr; b && oldest->activeInHierarchy()) b->DestroyBomb();
        // The explosion may have removed the id already; erasing without this comparison would
        // lose the next mine too.
        if (!list.empty() && list.front() == first) list.erase(list.begin());
    }
}

}  // namespace

// ---- Scarlett's skill

float Scarlett_ActiveSkill::damage() const {
    const auto* rec = RecordOf<ScarlettData>(hero_Data);
    return rec ? rec->damageRocketMainSkill : 0;
}

// Each rocket gets its own direction u: the one with i = 3 goes at 108 degrees. Its curve bends 1
// to 3 units from the hero along u and ends 0.2 to 1 unit from the chosen point along the same u.
// Random bends and delays of up to half a second keep the ten from flying as one.
void Scarlett_ActiveSkill::Action(Vec3 position, std::function<void(float)> callBack) {
    Hero_ActiveSkill::Action(position, std::move(callBack));
    Vec3 p = transform().position();
    for (int i = 0; i < 10; ++i) {
        float a = float(i) * 36 * engine::kDeg2Rad;
        Vec3 u{std::cos(a), std::sin(a), 0};
        float r1 = Rng().Range(1.f, 3.f);
        float r2 = Rng().Range(0.2f, range());
        float delay = Rng().Range(0.f, 0.5f);
        GameObject* o = PoolingManager::GetObjectPooled(rocketSource, p);
        auto* rocket = o ? o->Get<RocketBezier>() : nullptr;
        // An empty answer from the pool costs one rocket, not the rest of the salvo.
        if (!rocket) continue;
        rocket->range = 0.5f;
        rocket->damage = damage();
        rocket->layerTarget = layerTarget;
        Vec3 end = position + u * r2;
        rocket->Fire({p, p + u * r1, Vec3{end.x, end.y, p.z}}, delay);
    }
    PlaySound("hero_skill_scarlett");
}

// ---- Scarlett's mines

void Scarlett_ThrowBomb::Awake() {
    hero_Data = Get<Hero_Data>();
    hero_FindTarget = Get<Hero_FindTarget>();
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    // The unlock and the numbers are read once here, so a change made later does not reach this
    // component until Awake runs again.
    hasIntrinsic3 = db && db->IsUnlockIntrinsic(3);
    if (const auto* rec = RecordOf<ScarlettData>(hero_Data)) {
        timeAction = rec->timeLoadIntrinsic3;
        maxBomb = rec->maxBombIntrinsic3;
        damage = rec->damageBombIntrinsic3;
    }
}

void Scarlett_ThrowBomb::Init() {
    if (hasIntrinsic3) {
        // A repeated Init would otherwise leave two loops running and lay mines twice as often.
        StopAllRoutines();
        StartRoutine(IEThrow());
    }
}

engine::Routine Scarlett_ThrowBomb::IEThrow() {
    while (true) {
        // The wait comes first, so no mine appears at the moment of Init. The floor of 0.1 s keeps
        // a time of zero, as when there is no record, from laying a mine every frame.
        co_await engine::Seconds(std::max(0.1f, timeAction));
        GameObject* at = gameObject().Find(posThrowBomb);
        Vec3 p = at ? at->transform.position() : transform().position();
        GameObject* o = PoolingManager::GetObjectPooled(bombSource, Vec3{p.x, p.y, 0});
        auto* bomb = o ? o->Get<Bombs>() : nullptr;
        if (!bomb) continue;
        bomb->damage = damage;
        if (hero_FindTarget) bomb->layerOpponent = hero_FindTarget->layerOpponent;
        engine::ObjectId id = o->id();
        // Keeps the id instead of a pointer and looks the mine up when it explodes. If it can no
        // longer be found, its id stays until a later Forget or Enqueue clears it.
        bomb->onExplosive = [this, id] {
            if (GameObject* b = engine::Scene::Get(id)) RemoveBomb(*b);
        };
        bomb->Action();
        AddBombToQueue(*o);
    }
}

void Scarlett_ThrowBomb::AddBombToQueue(GameObject& bomb) { Enqueue(bombObjs, bomb, maxBomb); }
void Scarlett_ThrowBomb::RemoveBomb(GameObject& bomb) { Forget(bombObjs, bomb.id()); }

// ---- Zita's volley

int Zita_Attack::seed() const {
    const auto* rec = RecordOf<ZitaData>(hero_Data);
    return rec ? rec->countRocketSeed : 0;
}

void Zita_Attack::Attack(GameObject& target) {
    // The volley runs beside the base attack as a routine of its own, since it is spread over
    // several frames.
    Hero_Attack::Attack(target);
    StartRoutine(IEVolley());
}

// Five rockets leave at 0, 0.1, 0.2, 0.3 and 0.4 s. The target and the count are read anew for
// each one, so a change of target in mid-volley turns the remaining rockets.
engine::Routine Zita_Attack::IEVolley() {
    for (int i = 0; i < seed(); ++i) {
        GameObject* t = target();
        GameObject* at = gameObject().Find(posAttack);
        engine::Transform& from = at ? at->transform : transform();
        // A shift of up to 0.3 on each axis keeps the rockets from starting on top of each other.
        Vec3 p = from.position() + Vec3{Rng().Range(-0.3f, 0.3f), Rng().Range(-0.3f, 0.3f), 0};
        GameObject* o = PoolingManager::GetObjectPooled(bulletSource, p);
        if (auto* rocket = o ? o->Get<RocketChaseAOE>() : nullptr) {
            o->transform.SetRotation(from.rotation());
            rocket->Range = 1;
            rocket->damage = damage();
            if (base_FindTarget) {
                rocket->layerOpponent = base_FindTarget->layerOpponent;
                rocket->TypeTargets = base_FindTarget->GetTypeTargets();
            }
            rocket->Fire(t);
            PlaySound("rocket_shoots");
        }
        // Stands outside the check above, so a rocket the pool could not give still takes its 0.1
        // s.
        co_await engine::Seconds(0.1);
    }
}

// ---- Zita's skill

void Zita_ActiveSkill::Awake() {
    Hero_ActiveSkill::Awake();
    hero_Motor = Get<Hero_Motor>();
}

int Zita_ActiveSkill::maxBomb() const {
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    // Without a database she may keep one mine.
    return db ? db->GetMaxSkill() : 1;
}

bool Zita_ActiveSkill::separate() const {
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    return db && db->IsUnlockIntrinsic(2);
}

bool Zita_ActiveSkill::power() const {
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    return db && db->IsUnlockIntrinsic(3);
}

float Zita_ActiveSkill::xDamagePower() const {
    const auto* rec = RecordOf<ZitaData>(hero_Data);
    // A factor of 1 leaves the damage unchanged when there is no record.
    return rec ? rec->xDamageBombIntrinsic3 : 1;
}

float Zita_ActiveSkill::damage() const {
    const auto* rec = RecordOf<ZitaData>(hero_Data);
    return rec ? rec->damageBombMainSkill : 0;
}

Vec3 Zita_ActiveSkill::StandPoint(Vec3 hero, Vec3 target) {
    Vec2 d{hero.x - target.x, hero.y - target.y};
    float len = glm::length(d);
    // Returning her exact place makes the gap in Action zero, so she throws without walking. It
    // also keeps a target right under her, at length 0, from reaching the division.
    if (len <= kReach) return hero;
    // With her at (10, 0) and the target at (0, 0), the length is 10 and she stands at (6, 0).
    Vec2 at = Vec2{target.x, target.y} + d / len * kReach;
    return Vec3{at.x, at.y, hero.z};
}

void Zita_ActiveSkill::Action(Vec3 position, std::function<void(float)> callBack) {
    Vec3 here = transform().position();
    Vec3 stand = StandPoint(here, position);
    // Serves both ways to the throw and copies the point and callBack, because after a walk it
    // runs many frames later. A refused walk passes false and spends nothing, and a walk replaced
    // by another order never gets here.
    auto fire = [this, position, callBack](bool ok) {
        if (!ok) return;
        Hero_ActiveSkill::Action(position, callBack);
        ThrowBomb(position);
    };
    Vec3 gap = stand - here;
    // With no walk to make, CanAction() gives the answer the motor would otherwise give.
    if (glm::dot(gap, gap) < 1e-10f || !hero_Motor) fire(CanAction());
    else hero_Motor->SetDestination(stand, fire);
}

void Zita_ActiveSkill::ThrowBomb(Vec3 position) {
    // The throw starts from where she is now, not from the computed stand point: the motor reports
    // arrival with up to about a unit of the curve still to go.
    GameObject* o = PoolingManager::GetObjectPooled(weaponObjSource, transform().position());
    auto* w = o ? o->Get<ZitaActiveSkill>() : nullptr;
    if (!w) return;
    // The damage is fixed at the throw, while the manager is asked for the kind of mine and its
    // factor only when the object lands. All three values must be set before Fire, as the last
    // user's may still be there.
    w->damage = damage();
    w->manager = this;
    w->layerTarget = layerTarget;
    w->Fire(position);
    PlaySound("putDown_bomb");
}

}  // namespace redoubt
