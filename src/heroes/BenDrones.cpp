/*
 * Runs the two timed launchers on Ben and the gun drone that one of them sends. Init starts the
 * shared loop only when the matching intrinsic is unlocked; the loop waits until Ben can act,
 * calls the launcher's Fire and rests. Fire asks the finder for targets, takes objects from the
 * pool and writes the damage from the level record into each before launching it. From then on a
 * drone steers itself through approach, strafe, dive and switch-off, and it holds its enemy by id
 * so that it can look it up again after every wait.
 */
#include "heroes/BenDrones.h"

#include <algorithm>
#include <cmath>

#include "battle/FindTarget.h"
#include "battle/Health.h"
#include "battle/Pool.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "foundation/Curves.h"
#include "foundation/Extensions.h"
#include "heroes/Ben.h"
#include "heroes/Hero.h"
#include "units/Projectiles.h"
#include "units/RocketBezier.h"

namespace redoubt {

REGISTER_COMPONENT(Ben_DroneAction)
REGISTER_COMPONENT(BenDrone)
REGISTER_COMPONENT(Ben_RocketAction)

using engine::GameObject;
using engine::ObjectId;
using engine::Vec2;
using engine::Vec3;

namespace {

// Null when there are no stats or the record is of another hero's type; both damage() methods then
// answer 0.
const BenData* LevelRecord(const Hero_Data* d) { return d ? dynamic_cast<const BenData*>(d->heroData()) : nullptr; }

bool Intrinsic(const Hero_Data* d, int n) {
    const HeroDatabase* db = d ? d->heroDatabase() : nullptr;
    return db && db->IsUnlockIntrinsic(n);
}

// Without a health component this stays false, so the launch loop waits on; without a motor Ben
// counts as standing still.
bool BenCanAct(Base_Healthy* health, Ben_Motor* motor) {
    return health && health->IsLife() && !(motor && motor->IsMoving);
}

Vec3 AimOf(GameObject& unit) { return Body::Anchor(unit).position(); }

}  // namespace

// ---- both launchers

void BenLauncher::Awake() {
    findTarget = Get<Base_FindTarget>();
    base_Data = Get<Hero_Data>();
    base_Healthy = Get<Base_Healthy>();
    ben_Motor = Get<Ben_Motor>();
}

bool BenLauncher::canAction() const { return BenCanAct(base_Healthy, ben_Motor); }

// The condition is checked before each launch, not during the rest, so a rest that ends in
// mid-jump runs on into the wait. The sound and the long random rest follow only a Fire that found
// targets; an empty reach is tried again after half a second.
engine::Routine BenLauncher::IELaunch(const char* sound, float restMin, float restMax) {
    while (true) {
        co_await engine::Until([this] { return canAction(); });
        if (Fire()) {
            PlaySound(sound);
            co_await engine::Seconds(engine::Rng().Range(restMin, restMax));
        } else {
            co_await engine::Seconds(0.5);
        }
    }
}

// ---- the drones

bool Ben_DroneAction::hasIntrinsic2() const { return Intrinsic(base_Data, 2); }

float Ben_DroneAction::damage() const {
    const BenData* rec = LevelRecord(base_Data);
    return rec ? rec->damageDroneIntrinsic2 : 0;
}

// Init can run again on the same object. Stopping the old loop first keeps two loops from
// launching side by side, and also ends launches if the intrinsic is no longer open.
void Ben_DroneAction::Init() {
    StopAllRoutines();
    if (hasIntrinsic2()) StartRoutine(IELaunch("hero_ben_droneAction", 10.f, 20.f));
}

bool Ben_DroneAction::Fire() {
    if (!findTarget) return false;
    std::vector<GameObject*> targets = findTarget->FindTargets();
    if (targets.empty()) return false;
    for (int i = 0; i < countDrone; ++i) {
        // Surplus drones go to the last target: with two targets, drone 0 takes the first and
        // drones 1 to 4 take the second. The empty check above matters here, as an empty list
        // would give index -1.
        GameObject* target = targets[size_t(std::min(i, int(targets.size()) - 1))];
        GameObject* o = PoolingManager::GetObjectPooled(droneSource, target->transform.position());
        auto* drone = o ? o->Get<BenDrone>() : nullptr;
        if (!drone) continue;
        drone->damage = damage();
        drone->Fire(*target);
    }
    return true;
}

void BenDrone::Awake() { pointMovement = Get<PointMovement>(); }

void BenDrone::TurnTo(Vec3 point) {
    if (GameObject* b = gameObject().Find(body)) Extensions::LookAt(*b, Vec2{0, 1}, point);
}

// A pooled drone may still carry an earlier flight, so its routines are stopped and its count is
// cleared before the new approach begins.
void BenDrone::Fire(GameObject& enemy) {
    StopAllRoutines();
    shots = 0;
    target = enemy.id();
    if (auto* a = gameObject().GetInChildren<engine::Animator>()) a->Play("idle", true);
    Vec3 t = enemy.transform.position();
    float angle = float(engine::Rng().Range(0, 360)) * engine::kDeg2Rad;
    Vec3 at{t.x + 3 * std::cos(angle), t.y + 3 * std::sin(angle), t.z};
    transform().SetPosition(at);
    TurnTo(t);
    Vec2 away = Vec2{at.x, at.y} - Vec2{t.x, t.y};
    float d = glm::length(away);
    // The stop lies on the line from the enemy to the start, 2 units out: with the enemy at (0, 0)
    // and an angle of 90 degrees the drone starts at (0, 3), d is 3 and it stops at (0, 2). The d
    // <= 2 branch also keeps a zero distance out of the division.
    Vec3 stop = d <= 2 ? at : Vec3{Vec2{t.x, t.y} + away / d * 2.f, at.z};
    // The strafe may begin only after the approach, when the enemy could be gone, so the callback
    // keeps the id and not the reference.
    ObjectId id = enemy.id();
    auto strafe = [this, id] { StartRoutine(IEAction(id)); };
    if (pointMovement) pointMovement->SetDestination(stop, strafe);
    else strafe();
}

engine::Routine BenDrone::IEAction(ObjectId id) {
    GameObject* t = engine::Scene::Get(id);
    // Taken once, as the strafe begins. The drone turns and later dives to this point even if the
    // enemy moves on, while each round is aimed at the enemy's anchor at that moment.
    Vec3 remembered = t ? AimOf(*t) : transform().position();
    // Asked again before each round, because the enemy may vanish during the pause; this is what
    // allows the lookup below to be dereferenced. An enemy without a health component counts as
    // alive.
    auto lives = [id] {
        GameObject* g = engine::Scene::Get(id);
        if (!g || g->destroyed() || !g->activeInHierarchy()) return false;
        auto* h = g->Get<IHealthy>();
        return !h || h->IsLife();
    };
    for (int i = 0; i < maxBullets && lives(); ++i) {
        TurnTo(remembered);
        Attack(*engine::Scene::Get(id));
        co_await engine::Seconds(0.05);
    }
    co_await engine::Seconds(0.5);
    if (auto* a = gameObject().GetInChildren<engine::Animator>()) a->Play("disapear", true);
    TurnTo(remembered);
    // The drone came from the pool, so it is switched off and not destroyed. The dive changes only
    // x and y and keeps the drone's own depth.
    auto off = [this] { gameObject().SetActive(false); };
    if (pointMovement) pointMovement->SetDestination(Vec3{remembered.x, remembered.y, transform().position().z}, off);
    else off();
}

void BenDrone::Attack(GameObject& target) {
    GameObject* muzzle = posAttack.empty() ? nullptr : gameObject().Find(posAttack);
    Vec3 from = muzzle ? muzzle->transform.position() : transform().position();
    GameObject* o = PoolingManager::GetObjectPooled(bulletSource, from);
    if (auto* bullet = o ? o->Get<Bullet>() : nullptr) {
        bullet->damage = damage;
        bullet->Fire(&target, AimOf(target), nullptr);
    }
    ++shots;
    PlaySound("mini_shoots");
}

// ---- the rockets

bool Ben_RocketAction::hasIntrinsic3() const { return Intrinsic(base_Data, 3); }

float Ben_RocketAction::damage() const {
    const BenData* rec = LevelRecord(base_Data);
    return rec ? rec->damageRocketIntrinsic3 : 0;
}

void Ben_RocketAction::Init() {
    StopAllRoutines();
    if (hasIntrinsic3()) StartRoutine(IELaunch("rocket_shoots", 5.f, 15.f));
}

bool Ben_RocketAction::Fire() {
    if (!findTarget) return false;
    std::vector<GameObject*> targets = findTarget->FindTargets();
    GameObject* pods = posAttack.empty() ? nullptr : gameObject().Find(posAttack);
    // The conditional yields a temporary list, which the const reference keeps alive to the end of
    // the method.
    const auto& points = pods ? pods->children() : std::vector<GameObject*>{};
    // Target i is paired with launch point i, so three targets and two points give two rockets.
    // Without any points nothing flies, yet the answer is still true when there were targets, and
    // the loop takes its long rest.
    size_t n = std::min(targets.size(), points.size());
    Vec3 me = transform().position();
    for (size_t i = 0; i < n; ++i) {
        GameObject* o = PoolingManager::GetObjectPooled(rocketSource, me);
        auto* rocket = o ? o->Get<RocketBezier>() : nullptr;
        if (!rocket) continue;
        Vec3 from = points[i]->transform.position();
        Vec3 aim = AimOf(*targets[i]);
        rocket->damage = damage();
        rocket->layerTarget = findTarget->layerOpponent;
        rocket->range = 1;
        // The path is given as three points: the launch point, a point 2 units above it and the
        // enemy's anchor at Ben's depth. The rocket gets that position and not the enemy, so a
        // target that moves after launch is not passed on to it.
        rocket->Fire({from, Vec3{from.x, from.y + 2, from.z}, Vec3{aim.x, aim.y, me.z}}, 0);
    }
    return !targets.empty();
}

}  // namespace redoubt
