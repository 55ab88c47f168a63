/*
 * Runs a burst of pooled bolts with a standing beam, a charged wave that grows frame by frame, and
 * a companion drone. Work that spans frames keeps its targets as ObjectId and resolves them
 * through Scene::Get at each use, where null means the object is gone. The drone splits its work
 * among three components: one follows the owner, one searches around that owner, and one turns and
 * fires. The follower must know its owner before the drone is initialised, because the finder
 * copies the owner's id at that moment.
 */
#include "heroes/Raptor.h"

#include <algorithm>

#include "battle/CameraViews.h"
#include "battle/Line.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"
#include "engine/scene/Scene.h"
#include "heroes/Hero.h"
#include "units/Beams.h"
#include "units/ContactEffects.h"

namespace redoubt {

REGISTER_COMPONENT(Raptor_Attack)
REGISTER_COMPONENT(Raptor_ActiveSkill)
REGISTER_COMPONENT(Raptor_DroneSpawner)
REGISTER_COMPONENT(RaptorDrone_Follow)
REGISTER_COMPONENT(RaptorDrone_FindTarget)
REGISTER_COMPONENT(RaptorDrone_Attack)

using engine::GameObject;
using engine::ObjectId;
using engine::Vec2;
using engine::Vec3;

namespace {

using engine::Rng;

Vec3 AimPoint(GameObject& target) { return Body::Anchor(target).position(); }

const RaptorData* LevelRecord(const Hero_Data* d) { return d ? dynamic_cast<const RaptorData*>(d->heroData()) : nullptr; }
// Reads the record behind Source(), where LevelRecord reads heroData(). The wave's setup uses this
// one, and the skill's damage() the other.
const RaptorData* AuthoredRecord(const Hero_Data* d) { return d ? dynamic_cast<const RaptorData*>(d->Source()) : nullptr; }

void Flash(GameObject& owner, const std::string& path) {
    if (GameObject* f = path.empty() ? nullptr : owner.Find(path)) {
        f->SetActive(false);
        f->SetActive(true);
    }
}

}  // namespace

// ---- the burst and the beam

bool Raptor_Attack::hasIntrinsic2() const {
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    return db && db->IsUnlockIntrinsic(2);
}

float Raptor_Attack::damageLaserIntrinsic2() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->damageLaserIntrinsic2 : 0;
}

int Raptor_Attack::countLaser() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->countLaser : 0;
}

// An id that still resolves is not enough: a beam object that has been switched off counts as not
// shown.
bool Raptor_Attack::beamShown() const {
    GameObject* b = engine::Scene::Get(laserLineObj);
    return b && b->activeInHierarchy();
}

void Raptor_Attack::Attack(GameObject& target) {
    Hero_Attack::Attack(target);
    StartRoutine(IEBurst(target.id()));
}

engine::Routine Raptor_Attack::IEBurst(ObjectId id) {
    GameObject* first = engine::Scene::Get(id);
    if (!first) co_return;
    // The aim is taken once, so all four bolts go toward the place where the target stood when the
    // burst began. The target itself is looked up again for each bolt and may be null by then.
    Vec3 aim = AimPoint(*first);
    for (int i = 0; i < kBolts; ++i) {
        GameObject* t = engine::Scene::Get(id);
        GameObject* muzzle = gameObject().Find(posAttack);
        Vec3 from = muzzle ? muzzle->transform.position() : transform().position();
        Flash(gameObject(), shoot);
        GameObject* o = PoolingManager::GetObjectPooled(laserSource, from);
        if (auto* laser = o ? o->Get<Laser>() : nullptr) {
            laser->damage = damage();
            // Each axis strays by at most 0.2 units; a draw of -0.5 shifts the bolt by -0.1.
            laser->Fire(aim + Vec3{0.2f * Rng().Range(-1.f, 1.f), 0.2f * Rng().Range(-1.f, 1.f), 0}, t);
        }
        PlaySound("mini_shoots");
        // The wait follows the last bolt too, so the beam comes about 0.4 seconds after the first
        // one.
        co_await engine::Seconds(0.1);
    }
    if (!hasIntrinsic2()) co_return;
    // A beam still standing from an earlier burst is kept, not doubled. The damage below is dealt
    // once per burst in either case, provided the target still exists.
    if (!beamShown()) ShowBeam(id);
    if (GameObject* t = engine::Scene::Get(id))
        if (auto* d = t->Get<IDamageable>()) d->TakeDamage(this, damageLaserIntrinsic2());
}

void Raptor_Attack::ShowBeam(ObjectId id) {
    GameObject* t = engine::Scene::Get(id);
    if (!t) return;
    GameObject* muzzle = gameObject().Find(posAttack);
    engine::Transform* from = muzzle ? &muzzle->transform : &transform();
    GameObject* o = PoolingManager::GetObjectPooled(laserLineSource, from->position());
    Line* line = o ? o->Get<Line>() : nullptr;
    if (!line) return;
    // The id is stored before Connect: if the closing callback ran inside that call, a later store
    // would bring back the id it had just cleared.
    laserLineObj = o->id();
    Vec3 last = AimPoint(*t);
    // The second callback remembers the last aim point, so the line keeps an end even after its
    // target is gone. The third holds true only while the target exists, Raptor can attack and the
    // finder accepts the target in range.
    line->Connect([from] { return from->position(); },
                  [id, last]() mutable {
                      if (GameObject* g = engine::Scene::Get(id)) last = AimPoint(*g);
                      return last;
                  },
                  [this, id] {
                      GameObject* g = engine::Scene::Get(id);
                      return g && canAttack() && base_FindTarget && base_FindTarget->TargetAcceptInRange(*g);
                  },
                  [this] { laserLineObj = {}; });
}

// ---- the skill

void Raptor_ActiveSkill::Awake() {
    Hero_ActiveSkill::Awake();
    // Hiding comes before the wave lookup, so both parts are off even when the early return below
    // leaves the wave without settings.
    ShowParts(false, false);
    // The wave is set up once, from the record as authored.
    GameObject* w = gameObject().Find(lightWaveObj);
    auto* wave = w ? w->Get<LightWave>() : nullptr;
    if (!wave) return;
    const auto* rec = AuthoredRecord(hero_Data);
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    wave->layerTarget = layerTarget;
    wave->damage = rec ? rec->damageWaveMainSkill : 0;
    // The unlock is sampled here, when the component wakes, and not again at each use of the
    // skill.
    wave->hasStun = db && db->IsUnlockIntrinsic(3);
    wave->timeStun = rec ? rec->timeStunIntrinsic3 : 0;
}

float Raptor_ActiveSkill::damage() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->damageWaveMainSkill : 0;
}

void Raptor_ActiveSkill::ShowParts(bool absorb, bool wave) {
    if (GameObject* a = gameObject().Find(energyAbsorbObj)) a->SetActive(absorb);
    if (GameObject* w = gameObject().Find(lightWaveObj)) w->SetActive(wave);
}

void Raptor_ActiveSkill::Action(Vec3 position, std::function<void(float)> callBack) {
    Hero_ActiveSkill::Action(position, std::move(callBack));
    // Two runs at once would both write the wave's scale, and the older would hide it while the
    // newer was still growing.
    StopAllRoutines();
    StartRoutine(IESkill());
}

engine::Routine Raptor_ActiveSkill::IESkill() {
    ShowParts(true, false);
    PlaySound("hero_skill_raptor");
    co_await engine::Seconds(kCharge);
    PlaySound("hero_skill_raptor_action");
    Camera_Vibrate::Vibrate(0.5f);
    ShowParts(false, true);
    GameObject* w = gameObject().Find(lightWaveObj);
    // The scale grows by 30 per second from 0.2 to 20, which takes about 0.66 seconds at any frame
    // rate. The limit is tested before the scale is applied: with steps of 0.5 the last size shown
    // is 19.7. No wait lies between showing the wave and setting its first size, so the size left
    // from the last use does not linger for a frame.
    float r = 0.2f;
    while (r < kEnd) {
        if (w) w->transform.SetLocalScale(Vec2{r, r});
        r += engine::Time::deltaTime * kGrowth;
        co_await engine::NextFrame();
    }
    ShowParts(false, false);
}

void Raptor_ActiveSkill::OnDestroyObject() {
    End();
    // The routine must stop before the parts are hidden, or a charge under way would still release
    // its wave afterwards.
    StopAllRoutines();
    ShowParts(false, false);
}

// ---- the drone

void Raptor_DroneSpawner::Awake() { hero_Data = Get<Hero_Data>(); }

void Raptor_DroneSpawner::Init() {
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    if (db && db->IsUnlockIntrinsic(1)) SpawnDrone();
}

void Raptor_DroneSpawner::OnDestroyObject() {
    if (GameObject* d = engine::Scene::Get(droneObj)) d->SetActive(false);
    // Dropping the id keeps a later call from switching off an object that the pool may have given
    // out again.
    droneObj = {};
}

void Raptor_DroneSpawner::SpawnDrone() {
    Vec3 p = transform().position();
    // The offset of 1 equals the follow range set below, so the drone starts at its resting
    // distance.
    GameObject* d = PoolingManager::GetObjectPooled(droneSource, Vec3{p.x + 1, p.y, p.z});
    if (!d) return;
    droneObj = d->id();
    if (auto* f = d->Get<RaptorDrone_Follow>()) f->SetTarget(gameObject(), 1);
    // Init follows SetTarget because RaptorDrone_FindTarget::Init copies the follower's target;
    // the other way round, a reused drone could search around its former owner.
    if (auto* i = d->Get<ObjectInit>()) i->Init();
}

void RaptorDrone_Follow::Awake() { base_Data = Get<Base_Data>(); }

float RaptorDrone_Follow::speed() const {
    return base_Data && base_Data->currentData ? base_Data->currentData->speedMovement : 0;
}

void RaptorDrone_Follow::SetTarget(GameObject& t, float r) {
    target = t.id();
    range = r;
}

void RaptorDrone_Follow::LateUpdate() {
    GameObject* t = engine::Scene::Get(target);
    if (!t) return;
    Vec2 me = transform().position2(), him = t->transform.position2();
    Vec2 d = me - him;
    float dist = glm::length(d);
    // The slack of 0.1 lets the drone rest at distances up to 1.1 when the range is 1. It also
    // keeps a zero distance away from the division below.
    if (dist <= range + 0.1f) return;
    // The goal lies on the drone's own side of the owner: with the owner at (0, 0), the drone at
    // (4, 0) and range 1, it is (1, 0).
    Vec2 goal = him + d / dist * range;
    if (GameObject* b = gameObject().Find(body)) b->transform.SetRotation(UpToDirection(goal - me));
    // Speed acts as a rate of approach, not as units per second: at 3 with a 0.1 second frame the
    // drone covers 30 percent of the way, from 4 to 3.1. The clamp stops a long frame from
    // overshooting the goal.
    Vec2 next = me + (goal - me) * std::clamp(speed() * engine::Time::deltaTime, 0.f, 1.f);
    transform().SetPosition(Vec3{next, transform().position().z});
}

void RaptorDrone_FindTarget::Awake() { base_Data = Get<Base_Data>(); }

void RaptorDrone_FindTarget::Init() {
    if (auto* f = Get<RaptorDrone_Follow>()) targetFollow = f->target;
}

float RaptorDrone_FindTarget::range() const {
    const AttackData* d = base_Data ? base_Data->attackData() : nullptr;
    return d ? d->range : 0;
}

// If the owner is gone, the search falls back to the drone's own place.
Vec2 RaptorDrone_FindTarget::posCheck() const {
    GameObject* t = engine::Scene::Get(targetFollow);
    return t ? t->transform.position2() : transform().position2();
}

const std::vector<MovementType>& RaptorDrone_FindTarget::typeTargets() const {
    const AttackData* d = base_Data ? base_Data->attackData() : nullptr;
    // The function returns a reference, so the empty list has to be a member; a local one would be
    // gone on return.
    return d ? d->typeTarget : none_;
}

void RaptorDrone_Attack::Awake() {
    finder = Get<RaptorDrone_FindTarget>();
    base_Data = Get<Base_Data>();
}

void RaptorDrone_Attack::Init() {
    StopAllRoutines();
    // A reused drone must not begin with the target of its last use.
    target = {};
    StartRoutine(IEAttack());
}

engine::Routine RaptorDrone_Attack::IEAttack() {
    while (true) {
        GameObject* t = engine::Scene::Get(target);
        if (t && finder && finder->TargetAcceptInRange(*t)) {
            Fire(*t);
            const AttackData* d = base_Data ? base_Data->attackData() : nullptr;
            // The floor of 0.05 seconds caps the rate at about 20 shots per second, even for an
            // attack time of 0. Without attack data the drone waits 1 second.
            co_await engine::Seconds(std::max(0.05f, d ? d->timeAttack : 1.f));
            continue;
        }
        GameObject* found = finder ? finder->FindTarget() : nullptr;
        target = found ? found->id() : ObjectId{};
        // Nothing found, or a find still out of range, is retried after half a second; one in
        // range is tested for firing on the next frame. Every pass through this endless loop has
        // to wait somewhere, or it would never hand control back.
        if (!found || !finder->TargetInRange(*found)) co_await engine::Seconds(0.5);
        else co_await engine::NextFrame();
    }
}

void RaptorDrone_Attack::Fire(GameObject& t) {
    GameObject* muzzle = gameObject().Find(posAttack);
    Vec3 from = muzzle ? muzzle->transform.position() : transform().position();
    GameObject* o = PoolingManager::GetObjectPooled(laserSource, from);
    if (auto* laser = o ? o->Get<Laser>() : nullptr) {
        const AttackData* d = base_Data ? base_Data->attackData() : nullptr;
        laser->damage = d ? d->damage : 0;
        laser->Fire(AimPoint(t), &t);
    }
    PlaySound("strong_shoots");
}

// Turning runs every frame, apart from the firing loop, so the body keeps tracking its target
// between shots.
void RaptorDrone_Attack::Update() {
    GameObject* t = engine::Scene::Get(target);
    GameObject* b = gameObject().Find(body);
    if (!t || !b) return;
    Vec2 d = t->transform.position2() - b->transform.position2();
    if (glm::length(d) < 1e-5f) return;
    // The last argument is the blend weight for this frame: a speedRotate of 5 and a 0.02 second
    // frame give 0.1.
    b->transform.SetRotation(BlendRotation(b->transform.rotation(), UpToDirection(d), speedRotate * engine::Time::deltaTime));
}

}  // namespace redoubt
