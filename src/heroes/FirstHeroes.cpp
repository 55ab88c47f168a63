/*
 * Turns the attacks of two heroes into pooled shots, and one hero's skill into a thrown object
 * loaded with several effects. Each attack first runs the shared hero step, which rearms
 * self-repair and kicks the animation, then places a shot at the muzzle, writes its damage and
 * fires it. Scarlett works from intrinsics and multipliers copied in Awake, while Dr. Lancer's
 * times and amounts are looked up in the level record at each use. Missing muzzles fall back to
 * the hero's own position.
 */
#include "heroes/FirstHeroes.h"

#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "heroes/Hero.h"
#include "heroes/HeroMotor.h"
#include "heroes/HeroSkillObjects.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(Scarlett_Attack)
REGISTER_COMPONENT(DrLancer_Attack)
REGISTER_COMPONENT(DrLancer_ActiveSkill)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Rng;

namespace {

/// Shows a muzzle flash from its start (its own life switches it off again).
void Flash(GameObject& owner, const std::string& path) {
    if (path.empty()) return;
    if (GameObject* f = owner.Find(path)) {
        // Switching it off first makes a flash that is still showing start over on the next shot.
        f->SetActive(false);
        f->SetActive(true);
    }
}

Vec3 AimPoint(GameObject& target) { return Body::Anchor(target).position(); }

template <class T>
const T* RecordOf(const Hero_Data* d) {
    return d ? dynamic_cast<const T*>(d->heroData()) : nullptr;
}

}  // namespace

// ---- Scarlett

void Scarlett_Attack::Awake() {
    // Must come first: the base looks up hero_Data, which everything below reads.
    Hero_Attack::Awake();
    // Taken when created: the record as authored, and the intrinsics open at the hero's level now.
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    // Without a matching record the defaults stay, a chance of 0 and a multiplier of 1, so a shot
    // is never a super rocket.
    if (const auto* rec = RecordOf<ScarlettData>(hero_Data)) {
        percentIntrinsic1 = rec->percentageIntrinsic1;
        xDamageIntrinsic1 = rec->xDamageRocketIntrinsic1;
        xDamageIntrinsic2 = rec->xDamageSpreadIntrinsic2;
    }
    hasIntrinsic1 = db && db->IsUnlockIntrinsic(1);
    hasIntrinsic2 = db && db->IsUnlockIntrinsic(2);
}

void Scarlett_Attack::Attack(GameObject& target) {
    Hero_Attack::Attack(target);
    PlaySound("mini_shoots");
    FireTarget(target);
}

void Scarlett_Attack::FireTarget(GameObject& target) {
    // The chance is on a scale of 0 to 100: at 25, draws below 25 give a super rocket. No number
    // is drawn while the intrinsic is locked.
    bool super = hasIntrinsic1 && Rng().Range(0, 100) < percentIntrinsic1;
    float dmg = damage() * (super ? xDamageIntrinsic1 : 1.f);
    const engine::TemplateRef& source = super ? superRocketSource : rocketSource;
    int i = fireIndex;
    // Flipped before the early returns below, so the barrels keep alternating 0, 1, 0 even when no
    // rocket could be had.
    fireIndex = 1 - fireIndex;
    GameObject* barrel = i < int(posAttacks.size()) ? gameObject().Find(posAttacks[size_t(i)]) : nullptr;
    if (i < int(shoots.size())) Flash(gameObject(), shoots[size_t(i)]);
    Vec3 from = barrel ? barrel->transform.position() : transform().position();
    // Both barrels fire parallel: each aims off the target by its own offset from the barrels' middle.
    Vec3 mid = from;
    GameObject* b0 = posAttacks.size() > 0 ? gameObject().Find(posAttacks[0]) : nullptr;
    GameObject* b1 = posAttacks.size() > 1 ? gameObject().Find(posAttacks[1]) : nullptr;
    if (b0 && b1) mid = (b0->transform.position() + b1->transform.position()) * 0.5f;
    // With barrels at x = -0.5 and 0.5 the middle is 0, so the second barrel aims at 4.5 for a
    // target at x = 4. If either barrel is missing, mid equals from and the shot is aimed straight
    // at the target.
    Vec3 aim = AimPoint(target) + (from - mid);
    GameObject* rocket = PoolingManager::GetObjectPooled(source, from);
    if (!rocket) return;
    auto* bullet = rocket->Get<Bullet>();
    if (!bullet) return;
    bullet->damage = dmg;
    // The aim takes the rocket's own depth, so the flight stays in its plane.
    bullet->Fire(&target, Vec3{aim.x, aim.y, rocket->transform.position().z}, nullptr);
}

// ---- Dr. Lancer

float DrLancer_Attack::timeFreeze() const {
    const auto* rec = RecordOf<DrLancerData>(hero_Data);
    return rec ? rec->timeFreezeNormal : 0;
}

void DrLancer_Attack::Attack(GameObject& target) {
    Hero_Attack::Attack(target);
    GameObject* muzzle = gameObject().Find(posAttack);
    Vec3 from = muzzle ? muzzle->transform.position() : transform().position();
    Flash(gameObject(), shoot);
    GameObject* shot = PoolingManager::GetObjectPooled(bulletSource, from);
    if (auto* bullet = shot ? shot->Get<Bullet>() : nullptr) {
        bullet->damage = damage();
        // The freeze waits for the callback, so its length is read from the record at the hit and
        // not at the launch.
        bullet->Fire(&target, AimPoint(target), [this](GameObject* t) { OnCollision(t); });
    }
    PlaySound("strong_shoots");
}

void DrLancer_Attack::OnCollision(GameObject* target) {
    // The callback may come without a target, and a target that has no IFreeze is left as it is.
    if (!target) return;
    if (auto* f = target->Get<IFreeze>()) f->Freeze(timeFreeze());
}

void DrLancer_ActiveSkill::Awake() {
    Hero_ActiveSkill::Awake();
    hero_Motor = Get<Hero_Motor>();
}

void DrLancer_ActiveSkill::Action(Vec3 position, std::function<void(float)> callBack) {
    // The base reports the skill's duration through callBack at once, so the caller hears it even
    // if no skill object can be had below. callBack is moved from here on and must not be used
    // again.
    Hero_ActiveSkill::Action(position, std::move(callBack));
    const auto* rec = RecordOf<DrLancerData>(hero_Data);
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    GameObject* o = PoolingManager::GetObjectPooled(skillSource, transform().position());
    auto* skill = o ? o->Get<DrLanceActiveSkill>() : nullptr;
    if (!skill) return;
    skill->SetRange(range());
    // All four sets are written at each cast, before Fire, since a pooled object may hold values
    // of an earlier one. The freeze carries no unlock flag; damage, shield and healing carry those
    // of intrinsics 1, 2 and 3. Without a record the amounts and times are 0.
    skill->freezeData = {layerEnemy, rec ? rec->timeFreezeMainSkill : 0};
    skill->damageData = {layerEnemy, db && db->IsUnlockIntrinsic(1), rec ? rec->damageIntrinsic1 : 0};
    skill->shieldData = {layerAlly, db && db->IsUnlockIntrinsic(2), rec ? rec->timeShieldIntrinsic2 : 0};
    skill->healingData = {layerAlly, db && db->IsUnlockIntrinsic(3), rec ? rec->damageHealingOneSecondIntrinsic3 : 0,
                          rec ? rec->timeHealingIntrinsic3 : 0};
    engine::Transform* head = hero_Motor ? hero_Motor->headTransform() : &transform();
    skill->Fire(position, head->position());
    PlaySound("hero_skill_drlancer");
}

}  // namespace redoubt
