/*
 * Fires single pooled rounds, burns with an aimed beam and heals on a timer, with numbers read
 * from the hero's data records. Aiming and burning form one busy state,
 * Loxus_ActiveSkill::activate(), which the gun asks before firing and the walk before turning.
 * Rounds and beam report what they hurt through callbacks that end in the same bounty helper.
 * Sibling components are looked up once in Awake, while level values are read again at each use.
 */
#include "heroes/Loxus.h"

#include "battle/GamePlay.h"
#include "battle/Health.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/scene/Scene.h"
#include "heroes/Hero.h"
#include "units/Beams.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(Loxus_Attack)
REGISTER_COMPONENT(Loxus_ActiveSkill)
REGISTER_COMPONENT(Loxus_Motor)
REGISTER_COMPONENT(Loxus_AutoHeal)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// The cast gives null for a missing component, a missing record or another hero's record, so
// callers test this one pointer before reading a field.
const LoxusData* LevelRecord(const Hero_Data* d) { return d ? dynamic_cast<const LoxusData*>(d->heroData()) : nullptr; }
bool Intrinsic(const Hero_Data* d, int n) {
    const HeroDatabase* db = d ? d->heroDatabase() : nullptr;
    return db && db->IsUnlockIntrinsic(n);
}

/// The bounty of the second intrinsic, for whatever a round or the beam has just hurt.
void PayBounty(GameObject* obj, bool has, int gold) {
    if (!has || !obj) return;
    // The life test reads the state at the moment of the call, so the damage must already be
    // applied: a target hurt but still alive pays nothing.
    auto* health = obj->Get<IHealthy>();
    if (health && !health->IsLife()) GamePlay_Data::SetMoney(GamePlay_Data::Money() + gold);
}

}  // namespace

// ---- the rounds

void Loxus_Attack::Awake() {
    Hero_Attack::Awake();
    loxus_ActiveSkill = Get<Loxus_ActiveSkill>();
}

bool Loxus_Attack::hasIntrinsic2() const { return Intrinsic(hero_Data, 2); }
int Loxus_Attack::goldBonus() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->goldBonusIntrinsic2 : 0;
}
bool Loxus_Attack::hasIntrinsic3() const { return Intrinsic(hero_Data, 3); }
int Loxus_Attack::percentIntrinsic3() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->pecentageIntrinsic3 : 0;
}
float Loxus_Attack::xDamageIntrinsic3() const {
    const auto* rec = LevelRecord(hero_Data);
    // The fallback is 1, not 0, because this value multiplies the damage.
    return rec ? rec->xDamageIntrinsic3 : 1;
}

bool Loxus_Attack::canAttack() const {
    return Hero_Attack::canAttack() && !(loxus_ActiveSkill && loxus_ActiveSkill->activate());
}

void Loxus_Attack::Attack(GameObject& target) {
    Hero_Attack::Attack(target);
    PlaySound("mini_shoots");
    FireTarget(target);
}

Bullet* Loxus_Attack::FireTarget(GameObject& target) {
    GameObject* o = PoolingManager::GetObjectPooled(bulletSource);
    // Switching off and on makes the flash start afresh even if the last shot left it active.
    if (GameObject* f = shoot.empty() ? nullptr : gameObject().Find(shoot)) {
        f->SetActive(false);
        f->SetActive(true);
    }
    auto* bullet = o ? o->Get<Bullet>() : nullptr;
    if (!bullet) return nullptr;
    Vec3 aim = Body::Anchor(target).position();
    GameObject* muzzle = gameObject().Find(posAttack);
    o->transform.SetPosition(muzzle ? muzzle->transform.position() : transform().position());
    // A fresh roll for every round; it counts only once the third intrinsic is open.
    int roll = engine::Rng().Range(0, 100);
    // With a chance of 15, rolls 0 to 14 are critical and 15 is not; with 0 none is. A critical
    // factor of 2 turns 40 damage into 80.
    bool critical = hasIntrinsic3() && roll < percentIntrinsic3();
    bullet->damage = damage() * (critical ? xDamageIntrinsic3() : 1.f);
    // The aim takes the round's own z, so start and aim share one depth. Damage is written before
    // this call because a pooled round may carry a value from earlier use.
    bullet->Fire(&target, Vec3{aim.x, aim.y, o->transform.position().z}, [this](GameObject* t) { OnDamaged(t); });
    return bullet;
}

void Loxus_Attack::OnDamaged(GameObject* obj) { PayBounty(obj, hasIntrinsic2(), goldBonus()); }

// ---- the laser lance

void Loxus_ActiveSkill::Awake() {
    Hero_ActiveSkill::Awake();
    GameObject* beam = Child(laser);
    plasma_ = beam ? beam->GetInChildren<Plasma>(true) : nullptr;
    if (plasma_) {
        plasma_->stay = false;
        // The beam's burn is fixed when the hero is made, from the record before levels.
        const auto* rec = hero_Data && hero_Data->heroDatabase()
                              ? dynamic_cast<const LoxusData*>(&hero_Data->heroDatabase()->BaseRecord())
                              : nullptr;
        plasma_->damage = rec ? rec->damageLaserActiveSkill : 0;
        plasma_->layerTarget = layerTarget;
        plasma_->onDamaged = [this](GameObject* o) { OnDamaged(o); };
    }
    // The beam must start switched off: activate() reads its active flag, so a beam left on would
    // hold the gun from the start.
    if (beam) beam->SetActive(false);
    if (GameObject* hint = Child(laserHint)) hint->SetActive(false);
}

GameObject* Loxus_ActiveSkill::Child(const std::string& path) const {
    return path.empty() ? nullptr : gameObject().Find(path);
}

// Burning is read from the beam object itself, so switching the beam off is all it takes to free
// the gun and the walk.
bool Loxus_ActiveSkill::activate() const {
    GameObject* beam = Child(laser);
    return control || (beam && beam->activeSelf());
}

float Loxus_ActiveSkill::damage() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->damageLaserActiveSkill : 0;
}
bool Loxus_ActiveSkill::hasIntrinsic2() const { return Intrinsic(hero_Data, 2); }
int Loxus_ActiveSkill::goldBonus() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->goldBonusIntrinsic2 : 0;
}

void Loxus_ActiveSkill::Begin() {
    control = true;
    if (GameObject* hint = Child(laserHint)) hint->SetActive(true);
    PlaySound("hero_skill_loxus_begin");
}

// Only stores the point; LateUpdate does the turning. Setting control here lets a drag count as
// aiming even without Begin().
void Loxus_ActiveSkill::Drag(Vec3 position) {
    posTarget = position;
    control = true;
}

// Ends the aiming half only. A beam already burning keeps activate() true until it is switched
// off.
void Loxus_ActiveSkill::End() {
    control = false;
    if (GameObject* hint = Child(laserHint)) hint->SetActive(false);
}

void Loxus_ActiveSkill::Action(Vec3 position, std::function<void(float)> callBack) {
    Hero_ActiveSkill::Action(position, std::move(callBack));
    // A routine left from an earlier use would switch the new beam off too soon: with a 4 second
    // beam used again after 3, it would go dark after 1.
    StopAllRoutines();
    StartRoutine(IELaser());
    PlaySound("hero_skill_loxus");
}

engine::Routine Loxus_ActiveSkill::IELaser() {
    GameObject* beam = Child(laser);
    if (!beam) co_return;
    beam->SetActive(true);
    co_await engine::Seconds(timeAction());
    if (GameObject* b = Child(laser)) b->SetActive(false);
}

// Clears both conditions that activate() tests, the flag through End() and the beam directly.
void Loxus_ActiveSkill::OnDestroyObject() {
    End();
    if (GameObject* beam = Child(laser)) beam->SetActive(false);
}

void Loxus_ActiveSkill::LateUpdate() {
    if (!control) return;
    GameObject* b = Child(body);
    engine::Transform& t = b ? b->transform : transform();
    Vec2 d = Vec2{posTarget} - t.position2();
    // The limit applies to the squared length, so a point closer than 0.00001 units gives no turn;
    // normalising a zero vector has no valid result.
    if (glm::dot(d, d) < 1e-10f) return;
    t.SetRotation(UpToDirection(glm::normalize(d)));
}

void Loxus_ActiveSkill::OnDamaged(GameObject* obj) { PayBounty(obj, hasIntrinsic2(), goldBonus()); }

// ---- the walk

void Loxus_Motor::Awake() {
    Hero_Motor::Awake();
    skill_ = Get<Loxus_ActiveSkill>();
}

bool Loxus_Motor::canRotate() const { return Hero_Motor::canRotate() && !(skill_ && skill_->activate()); }

// ---- the mending light

void Loxus_AutoHeal::Awake() {
    base_Data = Get<Base_Data>();
    base_Healthy = Get<Base_Healthy>();
}

// On an object whose stats are not a Hero_Data the cast gives null, which counts as locked.
bool Loxus_AutoHeal::hasIntrinsic1() const { return Intrinsic(dynamic_cast<Hero_Data*>(base_Data), 1); }

float Loxus_AutoHeal::timeHeal() const {
    const auto* rec = LevelRecord(dynamic_cast<Hero_Data*>(base_Data));
    return rec ? rec->timeHealIntrinsic1 : 0;
}

float Loxus_AutoHeal::damageHeal() const {
    const auto* rec = LevelRecord(dynamic_cast<Hero_Data*>(base_Data));
    // With 500 maximum health and a ratio of 0.02, each pulse heals 10.
    return rec ? rec->maxHp * rec->ratioHealIntrinsic1 : 0;
}

void Loxus_AutoHeal::Init() {
    // Without this, a repeated Init would leave two loops healing side by side. The intrinsic is
    // tested only here, so one opened later takes effect at the next Init.
    StopAllRoutines();
    if (hasIntrinsic1()) StartRoutine(IEHeal());
}

engine::Routine Loxus_AutoHeal::IEHeal() {
    // Life is tested again after each wait, so a hero who fell during the interval is not healed.
    // The loop then ends, and only Init starts it again.
    while (base_Healthy && base_Healthy->IsLife()) {
        base_Healthy->Heal(damageHeal());
        // A zero interval would heal every frame; the least wait is one frame.
        if (timeHeal() > 0) co_await engine::Seconds(timeHeal());
        else co_await engine::NextFrame();
    }
}

}  // namespace redoubt
