/*
 * The attack part takes one pooled LightBall per shot, gives it the gun's opponent layers, damage
 * and barriers and fires it at the target. The skill does the like with LightBall_Straight, once
 * for each point of a star around the gun, using layers, range and damage read once before the
 * loop. Both write a ball's values before its Fire, and both go on to their sound even when no
 * ball came from the pool.
 */
#include "units/SLightGun.h"

#include <cmath>

#include "battle/Pool.h"
#include "engine/scene/Scene.h"
#include "foundation/GunCatalog.h"
#include "foundation/Pooling.h"
#include "units/ContactEffects.h"
#include "units/Hitscan.h"
#include "units/LightBall.h"

namespace redoubt {

REGISTER_COMPONENT(SLightGun_Attack)
REGISTER_COMPONENT(SLightGun_Skill)

using engine::GameObject;
using engine::Vec3;

void SLightGun_Attack::Awake() {
    PartGunRotate_Attack::Awake();
    gun_Data = gameObject().GetInParent<Gun_Data>();
    if (!gunAnim.empty())
        if (GameObject* a = gameObject().Find(gunAnim)) anim_ = a->Get<GunAnim>();
}

void SLightGun_Attack::Attack(GameObject& target) {
    GameObject* muzzle = posAttack.empty() ? nullptr : gameObject().Find(posAttack);
    Vec3 at = muzzle ? muzzle->transform.position() : transform().position();
    GameObject* b = PoolingManager::GetObjectPooled(lightBallSource, at);
    auto* ball = b ? b->Get<LightBall>() : nullptr;
    if (ball) {
        auto* finder = gun_Attack ? gun_Attack->gun_FindTarget : nullptr;
        ball->layerTarget = LayerNamesOf(finder ? finder->LayerOpponent() : 0);
        ball->damage = damage();
        // Without SLightGunData the ball keeps the spread it came with.
        if (gun_Data)
            if (const auto* d = dynamic_cast<const SLightGunData*>(gun_Data->data())) ball->spread = d->countSpread;
        ball->layerBarrier = layerBarrier;
        ball->Fire(&target);
    }
    if (anim_) anim_->Shot();
    if (!soundShoot.empty()) PlaySound(soundShoot);
}

std::vector<Vec3> SLightGun_Skill::StarPoints(Vec3 c, float range) {
    std::vector<Vec3> out;
    // The end is inclusive, so the loop gives nine points. With range 2 around (0, 0), 45 degrees
    // gives about (1.41, 1.41), and 360 falls on the same spot as 0, so two balls share that path.
    for (int deg = 0; deg <= 360; deg += 45) {
        float a = float(deg) * 3.14159265f / 180.f;
        out.push_back(Vec3{c.x + std::cos(a) * range, c.y + std::sin(a) * range, c.z});
    }
    return out;
}

void SLightGun_Skill::OnSkillBegin() {
    auto* finder = Get<Gun_FindTarget>();
    Vec3 at = transform().position();
    float range = finder ? finder->GetRange() : 0;
    std::vector<std::string> layers = LayerNamesOf(finder ? finder->LayerOpponent() : 0);
    float damage = gun_Attack ? gun_Attack->damage() : 0;
    for (Vec3 goal : StarPoints(at, range)) {
        GameObject* b = PoolingManager::GetObjectPooled(lightBombStraightSource, at);
        auto* ball = b ? b->Get<LightBall_Straight>() : nullptr;
        if (!ball) continue;
        ball->layerTarget = layers;
        ball->layerBarrier = layerBarrier;
        ball->damage = damage;
        ball->Fire(goal);
    }
    if (!soundShoot.empty()) PlaySound(soundShoot);
}

}  // namespace redoubt
