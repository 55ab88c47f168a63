/*
 * Rebuilds a pod's stats, multiplying its health and damage by the factors of the nearest
 * Enemy_Data above it.
 */
#include "bosses/spider/SpiderData.h"

namespace redoubt {

REGISTER_COMPONENT(SpiderPartData)

void SpiderPartData::Init() {
    // Has to precede the scaling, which would otherwise compound: 100 health at factor 1.5 would
    // become 150, then 225.
    ResetData();
    EnemyID kind = EnemyID::none;
    for (engine::GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* d = p->Get<Enemy_Data>()) {
            if (d->entry()) kind = d->entry()->enemyID;
            break;
        }
    EnemyScale k = Enemy_Data::Scale(Enemy_Data::BattleInput(kind));
    if (auto* a = dynamic_cast<AttackData*>(currentData.get())) a->damage *= k.damage;
    if (currentData) currentData->maxHp *= k.hp;
    if (auto* h = Get<Base_Healthy>()) h->Init();
}

}  // namespace redoubt
