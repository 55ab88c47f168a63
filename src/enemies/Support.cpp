/*
 * Each weapon puts its effect into the hooks of the shared attack loop: Attack acts once per shot,
 * Idle takes down what is shown, and OnWaiting drives the charge lights. Effects reach units
 * through the interfaces they carry, so a unit without the right one is passed over. Beams and
 * radar end in delayed calls, which hold ids and Refs instead of bare pointers and look the object
 * up again when they run.
 */
#include "enemies/Support.h"

#include "battle/Hits.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "enemies/Schedule.h"
#include "units/GunStates.h"

namespace redoubt {

REGISTER_COMPONENT(Enemy_Attack_Heal)
REGISTER_COMPONENT(TKT18_Heal)
REGISTER_COMPONENT(Enemy_Attack_DeactivateGun)
REGISTER_COMPONENT(Enemy_Attack_Dizzy)
REGISTER_COMPONENT(Rada_Dizzy)
REGISTER_COMPONENT(GenerateDeactiveGunPoint)

using engine::GameObject;
using engine::Vec3;

// ---- healers

GameObject* Enemy_Attack_Heal::Aura() const { return healObj.empty() ? nullptr : gameObject().Find(healObj); }

void Enemy_Attack_Heal::Start() {
    if (GameObject* a = Aura()) {
        float r = base_FindTarget ? base_FindTarget->GetRange() : 1.f;
        // The range is read once, at start, and becomes the local scale; without a finder the
        // scale is 1.
        a->transform.SetLocalScale({r, r});
    }
}

// The loop's target only triggers the shot; the healing goes to everything the finder returns at
// that moment.
void Enemy_Attack_Heal::Attack(GameObject&) {
    if (GameObject* a = Aura()) a->SetActive(true);
    if (!base_FindTarget) return;
    for (GameObject* o : base_FindTarget->FindTargets())
        if (auto* h = o->Get<IHeal>()) h->Heal(heal());
    PlaySound("enemy_heal");
}

void Enemy_Attack_Heal::Idle() {
    if (GameObject* a = Aura()) a->SetActive(false);
}

void TKT18_Heal::OnWaiting(float progress) {
    Enemy_Attack_Heal::OnWaiting(progress);
    // Light i comes on at a progress of (i + 1) / 5: the first at 0.2, the fourth at 0.8, a fifth
    // only at 1. When progress falls back after a heal, the same test switches them off.
    for (size_t i = 0; i < healNodes.size(); ++i)
        if (GameObject* n = Root()->Find(healNodes[i])) n->SetActive(progress * 5 - 1 >= float(i));
}

// ---- the jammer

float Enemy_Attack_DeactivateGun::timeDeactivate() const {
    const auto* e = dynamic_cast<const EnemyData*>(base_Data ? base_Data->currentData.get() : nullptr);
    return e ? e->timeDeactivate : 0.f;
}

void Enemy_Attack_DeactivateGun::Init() {
    // Beams left from the enemy's previous use are switched off before the loop restarts.
    Idle();
    Enemy_Attack::Init();
}

Vec3 Enemy_Attack_DeactivateGun::From() const {
    if (!posAttack.empty())
        if (GameObject* p = Root()->Find(posAttack)) return p->transform.position();
    return const_cast<Enemy_Attack_DeactivateGun*>(this)->transform().position();
}

void Enemy_Attack_DeactivateGun::Attack(GameObject& target) {
    if (auto* d = target.Get<IDeactivate>()) d->Deactivate(timeDeactivate());
    PlaySound(sound);
    fire_ = StartRoutine(FireLaser(AimPoint(target)));
}

// The end point is fixed when the shot is made, while each beam's start follows the muzzle. Beams
// leave at 0, 0.1 and so on up to 1.9 s, so the last goes out at about 2.1 s and neighbours
// overlap.
engine::Routine Enemy_Attack_DeactivateGun::FireLaser(Vec3 position) {
    engine::Random* r = engine::Services::random;
    for (int i = 0; i < 20; ++i) {
        if (GameObject* o = PoolingManager::GetObjectPooled(lineSource, From())) {
            if (auto* line = o->Get<Line>()) {
                lasers.push_back(o->id());
                // Each beam ends up to 0.3 off the aim point on both axes, so the burst spreads
                // over the gun.
                Vec3 end = position + Vec3{r ? r->Range(-0.3f, 0.3f) : 0.f, r ? r->Range(-0.3f, 0.3f) : 0.f, 0};
                const double made = engine::Time::time;
                engine::ObjectId id = o->id();
                engine::Ref<Enemy_Attack_DeactivateGun> self(this);
                line->Connect([self, end] { return self ? self->From() : end; }, [end] { return end; },
                              [made] { return engine::Time::time - made < 0.2; },
                              [self, id] {
                                  if (GameObject* b = engine::Scene::Get(id)) b->SetActive(false);
                                  if (auto* me = self.Get()) std::erase(me->lasers, id);
                              });
            } else {
                o->SetActive(false);
            }
        }
        if (i < 19) co_await engine::Seconds(0.1f);
    }
}

void Enemy_Attack_DeactivateGun::Idle() {
    for (engine::ObjectId id : lasers)
        if (GameObject* b = engine::Scene::Get(id)) b->SetActive(false);
    lasers.clear();
}

// ---- the hacker

GameObject* Enemy_Attack_Dizzy::Radar() const { return radaObj.empty() ? nullptr : gameObject().Find(radaObj); }

void Enemy_Attack_Dizzy::Attack(GameObject&) {
    GameObject* radar = Radar();
    if (!radar) return;
    if (!radar->activeSelf()) PlaySound("hack_scan");
    radar->SetActive(true);
    // Each shot takes a new number, and only the newest switch-off acts. With shots at 0 and 1.5
    // s, the call due at 2 s finds 2 instead of its own 1 and does nothing; the one at 3.5 s turns
    // the radar off.
    const uint32_t mine = ++pending_;
    engine::Ref<Enemy_Attack_Dizzy> self(this);
    // Runs even when the hacker has gone back to the pool meanwhile.
    RunLater(2, [self, mine] {
        if (auto* me = self.Get(); me && me->pending_ == mine) me->TurnOffRada();
    });
}

void Enemy_Attack_Dizzy::TurnOffRada() {
    if (GameObject* radar = Radar()) radar->SetActive(false);
}


void Rada_Dizzy::OnTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (!engine::Layers::InMask(o.layer, LayerMaskOf(layerTarget))) return;
    auto* d = o.Get<IDizzy>();
    if (!d) return;
    d->Dizzy(timeDizzy);
    ++hacked;
}

}  // namespace redoubt
