/*
 * Throws cogs from the launch points, sends out a carrier that leaves a bat field, and places a
 * shadow at each move order. Satt_Motor keeps the shadows' ids in order of age, and a shadow whose
 * time is up asks its master's motor to remove it, so that the list follows the scene. Pooled
 * objects get their lifetime and damage values before their starting call, since that call puts
 * them to use.
 */
#include "heroes/Satt.h"

#include "battle/Health.h"
#include "battle/Movers.h"
#include "foundation/Curves.h"
#include "battle/Pool.h"
#include "engine/scene/Scene.h"
#include "units/AreaEffects.h"
#include "units/Beams.h"

namespace redoubt {

REGISTER_COMPONENT(Satt_Attack)
REGISTER_COMPONENT(Satt_ActiveSkill)
REGISTER_COMPONENT(Satt_Motor)
REGISTER_COMPONENT(SattShadow)
REGISTER_COMPONENT(SattShadow_Data)
REGISTER_COMPONENT(SattActiveSkill)

using engine::GameObject;
using engine::ObjectId;
using engine::Vec3;

namespace {

const SattData* LevelRecord(const Hero_Data* d) { return d ? dynamic_cast<const SattData*>(d->heroData()) : nullptr; }
bool Intrinsic(const Hero_Data* d, int n) {
    const HeroDatabase* db = d ? d->heroDatabase() : nullptr;
    return db && db->IsUnlockIntrinsic(n);
}

}  // namespace

// ---- the cogs

void Satt_Attack::Attack(GameObject& target) {
    Hero_Attack::Attack(target);
    StartRoutine(IECogs(target.id()));
}

engine::Routine Satt_Attack::IECogs(ObjectId id) {
    for (const std::string& path : posAttacks) {
        // Launch point and target are looked up again for each cog, because Satt may have moved or
        // the target vanished in the 0.1 seconds between throws.
        GameObject* at = gameObject().Find(path);
        Vec3 p = at ? at->transform.position() : transform().position();
        GameObject* o = PoolingManager::GetObjectPooled(bulletSource, p);
        if (auto* cog = o ? o->Get<CogSatt>() : nullptr) {
            cog->damage = damage();
            if (base_FindTarget) cog->layerTarget = base_FindTarget->layerOpponent;
            // The last argument is the launch point's offset from Satt: a launch at (3, 1) with
            // Satt at (2, 1) gives (1, 0). A missing launch point gives zero.
            cog->Fire(gameObject(), engine::Scene::Get(id), p - transform().position());
            PlaySound("bumerang_shoots");
        }
        co_await engine::Seconds(0.1);
    }
}

// ---- the skill

float Satt_ActiveSkill::timeSkillLife() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->timeLifeMainSkill : 0;
}

float Satt_ActiveSkill::damage() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->damageMainSkill : 0;
}

void Satt_ActiveSkill::Action(Vec3 position, std::function<void(float)> callBack) {
    Hero_ActiveSkill::Action(position, std::move(callBack));
    GameObject* o = PoolingManager::GetObjectPooled(skillSource, transform().position());
    auto* skill = o ? o->Get<SattActiveSkill>() : nullptr;
    if (!skill) return;
    // Life and damage are fixed at the throw; the carrier keeps them in flight and hands them to
    // the bat field on landing.
    skill->timeSkill = timeSkillLife();
    skill->damage = damage();
    skill->Fire(position);
}

void SattActiveSkill::Awake() { pointMovement = Get<PointMovement>(); }

void SattActiveSkill::Fire(Vec3 position) {
    Vec3 p = transform().position();
    // Reads the carrier's position when it runs, so the field appears where the carrier then is.
    // Without a PointMovement it runs at once, on the spot.
    auto land = [this] {
        GameObject* o = PoolingManager::GetObjectPooled(batAreaSource, transform().position());
        if (auto* bats = o ? o->Get<BatArea>() : nullptr) {
            bats->damage = damage;
            bats->timeLife = timeSkill;
            bats->Action();
        }
        StartRoutine(IEOff());
    };
    if (pointMovement) pointMovement->SetDestination(Vec3{position.x, position.y, p.z}, land);
    else land();
}

engine::Routine SattActiveSkill::IEOff() {
    // The carrier is switched off 2 seconds after landing. The bat field is an object of its own
    // with its own lifetime, so this does not cut it short.
    co_await engine::Seconds(2);
    gameObject().SetActive(false);
}

// ---- the shadows

void Satt_Motor::Awake() {
    Hero_Motor::Awake();
    hero_Data = Get<Hero_Data>();
}

int Satt_Motor::maxShadow() const {
    const auto* rec = LevelRecord(hero_Data);
    if (!rec) return 0;
    // With a base count of 2 and an extra 1 from the first intrinsic, three shadows may stand at
    // once.
    return rec->countShadow + (Intrinsic(hero_Data, 1) ? rec->countShadowIntrinsic1 : 0);
}

float Satt_Motor::xDamageShadow() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec && Intrinsic(hero_Data, 2) ? rec->xDamageShadowIntrinsic2 : 1;
}

int Satt_Motor::shadowTimeLife() const {
    const auto* rec = LevelRecord(hero_Data);
    if (!rec) return 0;
    return rec->shadowTimeLife + (Intrinsic(hero_Data, 3) ? rec->shadowTimeLifeIntrincis3 : 0);
}

void Satt_Motor::SetDestination(Vec3 goal, std::function<void(bool)> callBack) {
    Hero_Motor::SetDestination(goal, std::move(callBack));
    AddShadow();  // Satt has not left yet: the shadow stays where the order found him
}

void Satt_Motor::AddShadow() {
    GameObject* o = PoolingManager::GetObjectPooled(shadowSource, transform().position());
    if (!o) return;
    GameObject* myBody = gameObject().Find(body);
    if (GameObject* b = o->Find("Body"); b && myBody) b->transform.SetRotation(myBody->transform.rotation());
    if (auto* s = o->Get<SattShadow>()) {
        // These values must be in place before Init below: the shadow's timer starts from
        // timeLife, and its stats are multiplied by xDamage.
        s->timeLife = float(shadowTimeLife());
        s->SetMaster(gameObject());
    }
    if (auto* d = o->Get<SattShadow_Data>()) d->xDamage = xDamageShadow();
    if (auto* i = o->Get<ObjectInit>()) i->Init();
    shadows.push_back(o->id());
    // The new shadow is already in the list, so with a limit of 2 a third pushes out the oldest,
    // and with 0 the new one goes at once. Raising a negative limit to 0 matters, as the loop
    // would otherwise call front() on an empty list.
    while (int(shadows.size()) > std::max(0, maxShadow())) {
        ObjectId first = shadows.front();
        if (GameObject* old = engine::Scene::Get(first)) RemoveShadow(*old);
        // RemoveShadow normally erases the id itself. This covers an id that no longer resolves,
        // which would keep the loop going forever; the comparison protects the next shadow when
        // the first is already gone.
        if (!shadows.empty() && shadows.front() == first) shadows.erase(shadows.begin());
    }
}

void Satt_Motor::RemoveShadow(GameObject& shadow) {
    if (auto* i = shadow.Get<ObjectInit>()) i->DestroyObject();
    else shadow.SetActive(false);
    std::erase(shadows, shadow.id());
}

void SattShadow::SetMaster(GameObject& m) { master = m.id(); }

void SattShadow::Init() {
    // A timer left from an earlier use would remove a reused shadow too early.
    StopAllRoutines();
    StartRoutine(IELife());
}

engine::Routine SattShadow::IELife() {
    co_await engine::Seconds(timeLife);
    GameObject* m = engine::Scene::Get(master);
    if (auto* motor = m ? m->Get<Satt_Motor>() : nullptr) motor->RemoveShadow(gameObject());
    else gameObject().SetActive(false);
}

void SattShadow_Data::Init() {
    Hero_Data::Init();
    // Scaling follows the base Init so that it acts on the stats prepared there. With 50 damage
    // and a factor of 1.5 the shadow deals 60; with a factor of 1 it deals 40.
    if (auto* d = dynamic_cast<AttackData*>(currentData.get())) d->damage *= xDamage * 0.8f;
    if (auto* h = Get<Base_Healthy>()) h->Init();
}

}  // namespace redoubt
