#include "heroes/HeroSkillObjects.h"

#include <algorithm>

#include "battle/Movers.h"
#include "battle/Pool.h"
#include "engine/scene/Scene.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(DrLanceActiveSkill)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---- DrLanceActiveSkill

void DrLanceActiveSkill::Awake() {
    bezierMovement = Get<BezierMovement>();
    if (!bezierMovement) bezierMovement = gameObject().Add<BezierMovement>();
}

void DrLanceActiveSkill::SetRange(float value) {
    r_ = value;
    if (GameObject* p = gameObject().Find(particleObj)) p->transform.localScale = {value, value};
}

void DrLanceActiveSkill::SetStateActive(bool landed) {
    if (GameObject* p = gameObject().Find(particleObj)) {
        // Its bursts switch themselves off when they have played; a landing shows them all anew.
        if (landed)
            for (GameObject* c : p->children()) c->SetActive(true);
        p->SetActive(landed);
    }
    if (GameObject* t = gameObject().Find(trailObj)) t->SetActive(!landed);
}

void DrLanceActiveSkill::Fire(Vec3 position, Vec3 posUp) {
    SetStateActive(false);
    Vec3 from = transform().position();
    bezierMovement->SetPoints({from, Vec3{posUp.x, posUp.y, from.z}, Vec3{position.x, position.y, from.z}}, nullptr,
                              [this] {
                                  SetStateActive(true);
                                  Action();
                                  SwitchOffLater(gameObject(), timeLifeLanded);
                              });
}

std::vector<GameObject*> DrLanceActiveSkill::Within(const std::vector<std::string>& layers) const {
    std::vector<GameObject*> out;
    for (auto* c : CircleHit(scene(), transform().position2(), r_, layers)) out.push_back(&c->gameObject());
    return out;
}

void DrLanceActiveSkill::Action() {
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

}  // namespace redoubt
