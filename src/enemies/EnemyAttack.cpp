/*
 * Runs the search, aim and fire cycle shared by the enemy guns and gives each weapon its own way
 * of shooting. IEAttack, started by Init, keeps the target up to date and calls CallAttack; Update
 * turns the body toward that target and sets lookingTarget, which decides whether a turning gun
 * fires. The subclasses supply Attack: a shell, laser bolt or rocket taken from the pool, or
 * damage dealt on the spot. Two of them also count shots through EnemyBurst, whose reloads are
 * worked off in Update. Apart from play, a rule registered at start-up checks what weapon
 * templates hold.
 */
#include "enemies/EnemyAttack.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "battle/Affect.h"
#include "battle/Health.h"
#include "battle/Motor.h"
#include "battle/Pool.h"
#include "battle/Waves.h"
#include "engine/anim/Animator.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "units/Beams.h"
#include "units/Hitscan.h"
#include "units/Projectiles.h"
#include "units/RocketChase.h"

namespace redoubt {

REGISTER_COMPONENT(Enemy_FindTarget)
REGISTER_COMPONENT(Enemy_Attack_CannonsGun)
REGISTER_COMPONENT(Enemy_Attack_LaserGun)
REGISTER_COMPONENT(Enemy_Attack_MachineGun)
REGISTER_COMPONENT(Enemy_Attack_RocketGun)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

/// The angle in degrees between two vectors; `none` when either has no length.
float AngleBetween(Vec2 u, Vec2 v, float none) {
    float lengths = std::sqrt(glm::dot(u, u) * glm::dot(v, v));
    // Callers pick the fallback to suit them: PosInFront passes -1 to recognise the case, Update
    // passes 0 so a target right on top of the gun counts as faced.
    if (lengths < 1e-15f) return none;
    return std::acos(std::clamp(glm::dot(u, v) / lengths, -1.f, 1.f)) * 57.29578f;
}

Vec2 Normalised(Vec2 d) {
    float n = glm::length(d);
    return n <= 0.00001f ? Vec2{0, 0} : d / n;
}

float Offset(float half) {
    engine::Random* r = engine::Services::random;
    return r ? r->Range(-half, half) : 0.f;
}

/// What an armed kind's template must hold: each weapon a finder beside it and a shot of the class it fires.
std::string CheckWeapons(GameObject& root, const EnemyDatabase&, engine::DataCheck& check) {
    std::vector<Enemy_Attack*> weapons;
    root.GetAllInChildren(weapons, true);
    std::string faults;
    auto fault = [&](const std::string& s) { faults += (faults.empty() ? "" : "; ") + s; };
    for (Enemy_Attack* w : weapons) {
        std::string where = w->gameObject().name;
        if (!w->gameObject().Get<Base_FindTarget>()) fault(fmt::format("has a weapon on {} with no target finder beside it", where));
        auto shot = [&](const engine::TemplateRef& source, const char* field, bool (*fits)(GameObject&), const char* needs) {
            if (source.empty()) {
                fault(fmt::format("has a weapon on {} that fires nothing: `{}` is empty", where, field));
                return;
            }
            GameObject* s = check.Build(source.name);
            if (s && !fits(*s)) fault(fmt::format("has a weapon on {} whose `{}` {} is no {}", where, field, source.name, needs));
        };
        // The machine gun has no branch, since it takes no shot template and hurts its target
        // directly.
        if (auto* c = dynamic_cast<Enemy_Attack_CannonsGun*>(w))
            shot(c->rocketSource, "rocketSource", [](GameObject& o) { return o.Get<BulletCannons>() != nullptr; }, "BulletCannons shell");
        else if (auto* l = dynamic_cast<Enemy_Attack_LaserGun*>(w))
            shot(l->laserSource, "laserSource", [](GameObject& o) { return o.Get<Laser>() != nullptr; }, "Laser bolt");
        else if (auto* r = dynamic_cast<Enemy_Attack_RocketGun*>(w))
            shot(r->rocketSource, "rocketSource", [](GameObject& o) { return o.Get<RocketChase>() != nullptr; }, "RocketChase rocket");
    }
    return faults;
}

// The constant exists for its initialiser, which adds the rule while the program's globals are
// being set up.
const bool kWeaponRule = [] {
    DataSpawnEnemy::KindRules().push_back(&CheckWeapons);
    return true;
}();

}  // namespace

// ---- Enemy_FindTarget

void Enemy_FindTarget::Awake() { data_ = gameObject().GetInParent<Base_Data>(); }

// ---- Enemy_Attack

void Enemy_Attack::Awake() {
    // These may sit on a parent, but the finder has to be on the weapon's own object. base_Data
    // comes before the paths below because Root() starts from it.
    base_Healthy = gameObject().GetInParent<Base_Healthy>();
    base_Data = gameObject().GetInParent<Base_Data>();
    base_Affect = gameObject().GetInParent<Base_Affect>();
    base_FindTarget = Get<Base_FindTarget>();
    if (!gunAnim.empty())
        if (GameObject* g = Root()->Find(gunAnim)) gunAnim_ = g->Get<GunAnim>();
    body_ = body.empty() ? nullptr : Root()->Find(body);
    head_ = head.empty() ? nullptr : Root()->Find(head);
}

GameObject* Enemy_Attack::Root() const { return base_Data ? &base_Data->gameObject() : &gameObject(); }

GameObject* Enemy_Attack::target() const {
    GameObject* t = engine::Scene::Get(target_);
    return t && !t->destroyed() ? t : nullptr;
}

engine::Transform& Enemy_Attack::BodyTransform() const {
    return body_ ? body_->transform : const_cast<Enemy_Attack*>(this)->transform();
}

Vec3 Enemy_Attack::AimPoint(GameObject& unit) { return Body::Anchor(unit).position(); }

bool Enemy_Attack::freezeAction() const { return base_Affect && (base_Affect->IsFreeze() || base_Affect->IsStun()); }

bool Enemy_Attack::canAttack() const {
    return gameObject().activeInHierarchy() && base_Healthy && base_Healthy->hp > 0 && !freezeAction();
}

float Enemy_Attack::damage() const {
    const AttackData* a = base_Data ? base_Data->attackData() : nullptr;
    return a ? a->damage : 0.f;
}

float Enemy_Attack::timeAttack() const {
    const AttackData* a = base_Data ? base_Data->attackData() : nullptr;
    return a ? a->timeAttack : 1.f;
}

void Enemy_Attack::Init() {
    if (!gameObject().activeInHierarchy()) return;
    // A second Init without this would leave two firing loops running side by side.
    StopAllRoutines();
    StartRoutine(IEAttack());
}

void Enemy_Attack::OnDestroyObject() { Idle(); }

void Enemy_Attack::CallAttack(GameObject& t) {
    // A turning gun holds its fire until Update has seen it face the target, and IEAttack waits
    // the full timeAttack all the same before it tries again. A gun that does not rotate skips the
    // test.
    if (lookingTarget || !rotate) Attack(t);
}

bool Enemy_Attack::PosInFront(Vec2 pos) const {
    Vec2 from = BodyTransform().position2();
    Vec2 ahead = head_ ? head_->transform.position2() : from;
    float a = AngleBetween(pos - from, ahead - from, -1);
    // No head, or a target at the body's own position, gives no angle and passes for any viewAngle
    // above 0. Otherwise viewAngle counts to each side, so 30 opens a cone of 60 degrees.
    if (a < 0) return viewAngle > 0;
    return a < viewAngle;
}

bool Enemy_Attack::IsOutScreen() const {
    Vec3 p = const_cast<Enemy_Attack*>(this)->transform().position();
    // The gun's own position is tested, not the target's: at x = 10 it may fire, at x = 10.5 it
    // may not.
    return std::abs(p.x) > 10.24f || std::abs(p.y) > 7.68f;
}

void Enemy_Attack::ShotLook() {
    if (gunAnim_) gunAnim_->Shot();
}

void Enemy_Attack::Update() {
    if (!rotate || freezeAction()) return;
    engine::Transform& b = BodyTransform();
    Vec2 from = b.position2();
    GameObject* t = target();
    Vec2 d;
    if (!t || !canAttack()) {
        Vec2 ahead = head_ ? head_->transform.position2() : from;
        d = Normalised(ahead - from);
    } else {
        d = Normalised(t->transform.position2() - from);
    }
    // The body faces startDirection at rotation 0, so that angle is taken off: 180 for the target
    // and 90 for startDirection give 90. A zero direction, as when there is neither target nor
    // head, turns the body back to 0.
    float want = d == Vec2{0, 0} ? 0.f : engine::AngleOf(d) - engine::AngleOf(startDirection);
    b.SetRotation(BlendRotation(b.rotation(), want, std::clamp(speedRotate * engine::Time::deltaTime, 0.f, 1.f)));
    if (t && canAttack()) lookingTarget = std::abs(AngleBetween(b.right(), d, 0)) < 20;
}

engine::Routine Enemy_Attack::IEAttack() {
    OnWaiting(1);
    while (true) {
        if (!canAttack()) {
            Idle();
            co_await engine::Until([this] { return canAttack(); });
        }
        Base_FindTarget* finder = base_FindTarget;
        GameObject* t = target();
        if (t && finder && finder->TargetAcceptInRange(*t) && PosInFront(t->transform.position2()) && !IsOutScreen()) {
            CallAttack(*t);
            float wait = timeAttack(), passed = 0;
            // The body runs at least once, so a timeAttack of 0 still yields a frame; otherwise
            // the outer loop could spin without end. With a wait of 1 s and frames of 0.25 s,
            // OnWaiting gets 0.25, 0.5, 0.75 and 1.
            do {
                passed += engine::Time::deltaTime;
                OnWaiting(wait > 0 ? std::clamp(passed / wait, 0.f, 1.f) : 1.f);
                co_await engine::NextFrame();
            } while (passed < wait);
            if (dontSaveTarget) SetTarget(nullptr);
            continue;
        }
        t = finder ? finder->FindTarget() : nullptr;
        if (t && !PosInFront(t->transform.position2())) t = nullptr;
        // Set even when it is out of range, so Update already turns the gun toward it while the
        // loop waits.
        SetTarget(t);
        // A non-null t proves that finder is not null. A target in range is tried on the next
        // frame; otherwise the half second keeps the search from running every frame.
        if (t && finder->TargetInRange(*t)) {
            co_await engine::NextFrame();
        } else {
            Idle();
            co_await engine::Seconds(0.5f);
        }
    }
}

// ---- Enemy_Attack_CannonsGun

void Enemy_Attack_CannonsGun::Attack(GameObject& t) {
    GameObject* muzzle = posAttack.empty() ? &gameObject() : Root()->Find(posAttack);
    if (!muzzle) muzzle = &gameObject();
    GameObject* shell = PoolingManager::GetObjectPooled(rocketSource, muzzle->transform.position());
    auto* b = shell ? shell->Get<BulletCannons>() : nullptr;
    if (!b) return;
    shell->transform.SetRotation(muzzle->transform.rotation());
    if (base_FindTarget) b->layerTarget = base_FindTarget->layerOpponent;
    b->damage = damage();
    Vec3 to = t.transform.position();
    // The shell gets the point where the target stands now, at the shell's own depth, and not the
    // unit itself.
    b->Fire(Vec3{to.x, to.y, shell->transform.position().z});
    ShotLook();
    if (!sound.empty()) PlaySound(sound);
}

// ---- bursts

void EnemyBurst::Count(int& countFire, int countFireMaxInTurn, float timeReload) {
    countFire += 1;
    // Each shot at or past the limit books a reload of its own. With a limit of 3 and a timeReload
    // of 2, a third shot at 10 s books 12 s and a fourth at 11 s books 13 s.
    if (countFire >= countFireMaxInTurn) reloads_.push_back(engine::Time::time + timeReload);
}

void EnemyBurst::Tick(int& countFire) {
    if (reloads_.empty()) return;
    size_t before = reloads_.size();
    // A reload due in this very frame runs in it, whatever the rounding of the game clock.
    std::erase_if(reloads_, [](double due) { return due <= engine::Time::time + 1e-5; });
    // Several reloads due together reset the count once; one still pending resets it again later,
    // even partway through a new burst.
    if (reloads_.size() != before) countFire = 0;
}

// ---- Enemy_Attack_LaserGun

void Enemy_Attack_LaserGun::Update() {
    burst_.Tick(countFire);
    Enemy_Attack::Update();
}

void Enemy_Attack_LaserGun::Attack(GameObject& t) {
    if (countFire > countFireMaxInTurn) return;
    GameObject* muzzle = posAttack.empty() ? &gameObject() : Root()->Find(posAttack);
    if (!muzzle) muzzle = &gameObject();
    Vec3 at = muzzle->transform.position();
    GameObject* bolt = PoolingManager::GetObjectPooled(laserSource, Vec3{at.x, at.y, at.z - 1});
    if (auto* l = bolt ? bolt->Get<Laser>() : nullptr) {
        l->damage = damage();
        l->Fire(AimPoint(t), &t);
    }
    ShotLook();
    PlaySound("laser_one_shoots");
    burst_.Count(countFire, countFireMaxInTurn, timeReload);
}

// ---- Enemy_Attack_MachineGun

void Enemy_Attack_MachineGun::Awake() {
    Enemy_Attack::Awake();
    if (!skeletalAnim.empty())
        if (GameObject* g = Root()->Find(skeletalAnim)) skeletal_ = g->Get<engine::Animator>();
}

void Enemy_Attack_MachineGun::Update() {
    burst_.Tick(countFire);
    Enemy_Attack::Update();
}

void Enemy_Attack_MachineGun::Attack(GameObject& t) {
    if (countFire > countFireMaxInTurn) {
        // IEAttack keeps calling during a reload, so the firing look has to be ended here.
        Idle();
        return;
    }
    if (gunAnim_) gunAnim_->SetBool("attack", true);
    if (skeletal_ && skeletal_->HasState("attack")) skeletal_->Play("attack");
    if (!soundShoot.empty()) PlaySound(soundShoot);
    // The damage lands at once and does not depend on the scatter below, which moves just the hit
    // effect and the trace by up to 0.15 on each axis.
    if (auto* d = t.Get<IDamageable>()) d->TakeDamage(this, damage());
    Vec3 at = AimPoint(t);
    Vec3 hit{at.x + Offset(0.15f), at.y + Offset(0.15f), at.z - 0.1f};
    PoolingManager::GetObjectPooled(std::string("BulletHit"), hit);
    ShotLook();
    if (gunAnim_) gunAnim_->Trace(hit);
    burst_.Count(countFire, countFireMaxInTurn, timeReload);
}

void Enemy_Attack_MachineGun::Idle() {
    if (gunAnim_) gunAnim_->SetBool("attack", false);
    if (skeletal_ && skeletal_->HasState("run")) skeletal_->Play("run");
}

// ---- Enemy_Attack_RocketGun

void Enemy_Attack_RocketGun::Attack(GameObject& t) {
    GameObject* muzzle = posAttack.empty() ? &gameObject() : Root()->Find(posAttack);
    if (!muzzle) muzzle = &gameObject();
    Vec3 at = muzzle->transform.position();
    GameObject* rocket = PoolingManager::GetObjectPooled(rocketSource, Vec3{at.x + Offset(0.2f), at.y + Offset(0.2f), at.z});
    auto* r = rocket ? rocket->Get<RocketChase>() : nullptr;
    if (!r) return;
    rocket->transform.SetRotation(muzzle->transform.rotation());
    r->damage = damage();
    // The search function outlives this call, and either object may be gone when it runs, so it
    // holds ids and looks both up again.
    engine::ObjectId weapon = gameObject().id(), self = rocket->id();
    r->findNewTarget = [weapon, self]() -> GameObject* {
        GameObject* w = engine::Scene::Get(weapon);
        GameObject* me = engine::Scene::Get(self);
        auto* finder = w && !w->destroyed() ? w->Get<Base_FindTarget>() : nullptr;
        if (!finder || !me) return nullptr;
        Vec2 from = me->transform.position2();
        GameObject* best = nullptr;
        float bestDistance = 0;
        // The weapon's finder supplies the candidates, but the nearest to the rocket wins:
        // distances 4, 2 and 2 give the second, as a tie keeps the earlier one.
        for (GameObject* o : finder->FindTargets()) {
            float d = glm::length(o->transform.position2() - from);
            if (!best || d < bestDistance) best = o, bestDistance = d;
        }
        return best;
    };
    r->Fire(&t);
    ShotLook();
    if (!sound.empty()) PlaySound(sound);
}

}  // namespace redoubt
