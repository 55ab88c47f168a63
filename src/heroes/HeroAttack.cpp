/*
 * Supplies what hero attacks and skills share: the parts they look up, the conditions for acting
 * and the steps common to each use. Concrete heroes call these versions first and then add their
 * own shots or effects.
 */
#include "heroes/HeroAttack.h"

#include "battle/Health.h"
#include "battle/Pool.h"
#include "foundation/Vip.h"
#include "heroes/Hero.h"
#include "heroes/HeroMotor.h"

namespace redoubt {

// ---- Hero_Attack

void Hero_Attack::Awake() {
    Drone_Attack::Awake();
    hero_Motor = Get<Hero_Motor>();
    hero_AutoHeal = Get<Hero_AutoHeal>();
    hero = Get<Hero>();
    // Relies on the base Awake above having set base_Data; null if the stats are of another kind.
    hero_Data = dynamic_cast<Hero_Data*>(base_Data);
}

bool Hero_Attack::canAttack() const { return Drone_Attack::canAttack() && !(hero_Motor && hero_Motor->IsMoving); }

void Hero_Attack::Attack(engine::GameObject&) {
    if (hero_AutoHeal) hero_AutoHeal->Action();
    if (auto* a = Get<HeroAnimate>()) a->Kick();
}

// ---- Hero_ActiveSkill

void Hero_ActiveSkill::Awake() {
    base_Healthy = Get<Base_Healthy>();
    hero_Data = Get<Hero_Data>();
}

bool Hero_ActiveSkill::CanAction() { return base_Healthy && base_Healthy->IsLife(); }

float Hero_ActiveSkill::timeAction() const {
    const HeroData* d = hero_Data ? hero_Data->heroData() : nullptr;
    // The VIP addition counts even when there is no level record.
    return VipBenefit::current().timeSkillHeroAddition + (d ? d->timeMainSkill : 0);
}

void Hero_ActiveSkill::Action(engine::Vec3, std::function<void(float)> callBack) {
    PlaySound(voice);
    if (auto* a = Get<HeroAnimate>()) a->Cast();
    // Called at once with the duration, not when the skill ends.
    if (callBack) callBack(timeAction());
}

}  // namespace redoubt
