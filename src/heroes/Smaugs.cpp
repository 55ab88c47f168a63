/*
 * Turns a hero's level record into two attacks whose effects come at the landing, not at the
 * throw. A plain shot takes a ball from the pool, sends it along a curve and, when the flight
 * ends, applies the unlocked intrinsics and then the damage to the unit picked at the throw. The
 * skill loads a pooled object with the record's numbers and launches it from the head; that object
 * does the hurting where it comes down. Without a level record the shot lands without effect and
 * the skill carries zeros.
 */
#include "heroes/Smaugs.h"

#include "battle/Enemy.h"
#include "battle/GamePlay.h"
#include "battle/Movers.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "heroes/Hero.h"
#include "heroes/HeroMotor.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(Smaugs_Attack)
REGISTER_COMPONENT(Smaugs_ActiveSkill)
REGISTER_COMPONENT(SmaugsActiveSkill)

using engine::GameObject;
using engine::ObjectId;
using engine::Vec3;

namespace {

using engine::Rng;

const SmaugsData* LevelRecord(const Hero_Data* d) { return d ? dynamic_cast<const SmaugsData*>(d->heroData()) : nullptr; }
bool Intrinsic(const Hero_Data* d, int n) {
    const HeroDatabase* db = d ? d->heroDatabase() : nullptr;
    return db && db->IsUnlockIntrinsic(n);
}

}  // namespace

// ---- the fireball

Vec3 Smaugs_Attack::MiddlePoint(Vec3 s, Vec3 e, float bend) {
    // The offset is the chord turned by a quarter, so it grows with distance. From (0, 0) to (4,
    // 0) with a bend of 0.5 the middle (2, 0) moves to (2, 2); a negative bend curves to the other
    // side.
    Vec3 m = (s + e) * 0.5f;
    return Vec3{m.x - bend * (e.y - s.y), m.y + bend * (e.x - s.x), (s.z + e.z) * 0.5f};
}

void Smaugs_Attack::Attack(GameObject& target) {
    Hero_Attack::Attack(target);
    GameObject* hand = gameObject().Find(posAttack);
    GameObject* o = PoolingManager::GetObjectPooled(bulletSource, hand ? hand->transform.position() : transform().position());
    auto* move = o ? o->Get<BezierMovement>() : nullptr;
    if (!move) return;
    Vec3 s = o->transform.position();
    Vec3 e = Body::Anchor(target).position();
    Vec3 m = MiddlePoint(s, e, Rng().Range(-2.f, 2.f));
    // Ids are kept, not pointers, because either object can vanish during the flight; the landing
    // looks both up again.
    ObjectId id = target.id(), ball = o->id();
    move->SetPoints({s, m, Vec3{e.x, e.y, s.z}}, nullptr, [this, id, ball] {
        Land(engine::Scene::Get(id));
        if (GameObject* b = engine::Scene::Get(ball)) {
            PoolingManager::GetObjectPooled(explosiveSource, b->transform.position());
            b->SetActive(false);
        }
    });
    PlaySound("rocket_shoots");
}

void Smaugs_Attack::Land(GameObject* target) {
    const auto* rec = LevelRecord(hero_Data);
    if (!target || !rec) return;
    if (Intrinsic(hero_Data, 1))
        if (auto* b = target->Get<IBurn>()) b->Burn(rec->damageBurnOneSecondIntrinsic1, rec->timeBurnIntrinsic1);
    // Applied before the damage below, so the unit already carries the effect when this hit
    // arrives.
    if (Intrinsic(hero_Data, 2))
        if (auto* v = target->Get<IVulnerable>()) v->Vulnerable(rec->timeVulnerableIntrinsic2, rec->vulnerableValueIntrinsic2);
    if (auto* d = target->Get<IDamageable>()) d->TakeDamage(this, damage());
    if (!Intrinsic(hero_Data, 3)) return;
    // The payment is the surplus over one price, cut to whole coins: a factor of 1.5 on a price of
    // 25 gives 0.5 * 25 = 12.5, so 12 is added.
    auto* health = target->Get<IHealthy>();
    auto* enemy = target->Get<Enemy_Data>();
    const EnemyData* kind = enemy ? enemy->enemyData() : nullptr;
    // A target that another attacker finished during the flight pays as well.
    if (health && !health->IsLife() && kind)
        GamePlay_Data::SetMoney(GamePlay_Data::Money() + int((rec->xGoldKillEnemyIntrinsic3 - 1) * float(kind->price)));
}

// ---- the skill

void Smaugs_ActiveSkill::Awake() {
    Hero_ActiveSkill::Awake();
    hero_Motor = Get<Hero_Motor>();
}

float Smaugs_ActiveSkill::damage() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->damageMainSkill : 0;
}
float Smaugs_ActiveSkill::damageBurn() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->damageBurnMainSkill : 0;
}
float Smaugs_ActiveSkill::timeBurn() const {
    const auto* rec = LevelRecord(hero_Data);
    return rec ? rec->timeBurnMainSkill : 0;
}

void Smaugs_ActiveSkill::Action(Vec3 position, std::function<void(float)> callBack) {
    Hero_ActiveSkill::Action(position, std::move(callBack));
    GameObject* o = PoolingManager::GetObjectPooled(skillSource, transform().position());
    auto* skill = o ? o->Get<SmaugsActiveSkill>() : nullptr;
    if (!skill) return;
    // Range and numbers are written before Fire, since a pooled object may still hold those of an
    // earlier throw.
    skill->SetRange(range());
    skill->data = {layerTarget, damage(), damageBurn(), timeBurn()};
    engine::Transform* head = hero_Motor ? hero_Motor->headTransform() : &transform();
    skill->Fire(position, head->position());
    PlaySound("hero_skill_smaugs");
}

void SmaugsActiveSkill::Action() {
    for (GameObject* o : Within(data.layers)) {
        // Damage and burning are asked for separately, so a unit that supports just one of them
        // still gets that one.
        if (auto* d = o->Get<IDamageable>()) d->TakeDamage(this, data.damage);
        if (auto* b = o->Get<IBurn>()) b->Burn(data.burnDamage, data.burnTime);
    }
    PlaySound("explosive_1");
}

}  // namespace redoubt
