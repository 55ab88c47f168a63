#include "units/RocketGun.h"

#include "battle/Movers.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "foundation/Pooling.h"
#include "units/ContactEffects.h"
#include "units/Hitscan.h"
#include "units/RocketChase.h"

namespace redoubt {

REGISTER_COMPONENT(RocketGun_Attack)
REGISTER_COMPONENT(RocketGun_Skill)

using engine::GameObject;
using engine::Vec3;

namespace {
engine::Random& Rng() {
    static engine::Random fallback;
    return engine::Services::random ? *engine::Services::random : fallback;
}
}  // namespace

int RocketGun_Attack::SoundIndex(int count, engine::Random& random) {
    return count <= 1 ? 0 : random.Range(0, count - 1);
}

void RocketGun_Attack::Awake() {
    PartGunRotate_Attack::Awake();
    gun_Data = gameObject().GetInParent<Gun_Data>();
    if (!gunAnim.empty())
        if (GameObject* a = gameObject().Find(gunAnim)) anim_ = a->Get<GunAnim>();
}

void RocketGun_Attack::Attack(GameObject& target) { StartRoutine(IEShoots(target.id())); }

engine::Routine RocketGun_Attack::IEShoots(engine::ObjectId targetId) {
    for (const std::string& path : barrels) {
        // A gun that cannot act now (switched off, upgrading, hacked out) lets this barrel go at once.
        if (!gun_Attack || !gun_Attack->canAction()) continue;
        GameObject* muzzle = gameObject().Find(path);
        Vec3 at = muzzle ? muzzle->transform.position() : transform().position();
        GameObject* r = PoolingManager::GetObjectPooled(rocketSource, at);
        if (r) {
            r->transform.SetRotation(GunTrans().rotation());
            auto* rocket = r->Get<RocketChase>();
            if (rocket) {
                if (rocket->chaseMove()) rocket->chaseMove()->speedMove = speedMove;
                rocket->damage = damage();  // read at this launch: a hellfire begun mid-salvo counts
                rocket->findNewTarget = nullptr;
                rocket->Fire(engine::Scene::Get(targetId));
            }
        }
        if (anim_) anim_->Shot();
        if (!soundShoot.empty()) PlaySound(soundShoot[size_t(SoundIndex(int(soundShoot.size()), Rng()))]);
        float wait = 0;
        if (gun_Data)
            if (const auto* d = dynamic_cast<const RocketGunData*>(gun_Data->data())) wait = d->timeShoots;
        co_await engine::Seconds(wait);
    }
}

void RocketGun_Skill::OnSkillBegin() {
    GameObject* wave = damageWaveObj.empty() ? nullptr : gameObject().Find(damageWaveObj);
    if (!wave) return;
    auto* finder = Get<Gun_FindTarget>();
    if (auto* a = wave->Get<DamageAttacker>()) {
        a->layerTarget = LayerNamesOf(finder ? finder->LayerOpponent() : 0);
        a->damage = damage;
    }
    wave->SetActive(false);
    wave->SetActive(true);
}

}  // namespace redoubt
