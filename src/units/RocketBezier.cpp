/*
 * Fire drives one flight at a time through the IEFire routine, which hands the points to a
 * BezierMovement on the same object along with two callbacks: one turns the rocket toward its next
 * point, the other calls Attack. Attack deals the damage and shows the blast, then parks the
 * rocket out of view until it is switched off. Awake has to come before Fire, because it finds or
 * adds the mover that Fire uses.
 */
#include "units/RocketBezier.h"

#include "battle/Movers.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "foundation/Extensions.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(RocketBezier)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

void RocketBezier::Awake() {
    bezierMovement_ = Get<BezierMovement>();
    if (!bezierMovement_) bezierMovement_ = gameObject().Add<BezierMovement>();
}

void RocketBezier::ShowBody(bool on) {
    if (bodyObj.empty()) return;
    if (GameObject* b = gameObject().Find(bodyObj)) b->SetActive(on);
}

void RocketBezier::Fire(const std::vector<Vec3>& points, float delay) {
    // The earlier flight may be in either stage, so both are stopped: the routine still waiting
    // out its delay and the mover already on its curve.
    StopRoutine(fire_);
    bezierMovement_->Stop();
    fire_ = StartRoutine(IEFire(points, delay));
}

engine::Routine RocketBezier::IEFire(std::vector<Vec3> points, float delay) {
    ShowBody(false);
    if (delay > 0) co_await engine::Seconds(delay);
    ShowBody(true);
    PlaySound("rocket_shoots");
    bezierMovement_->SetPoints(points, [this](Vec3 next) { FacePoint(transform(), next); }, [this] { Attack(); });
}

void RocketBezier::Attack() {
    Vec3 p = transform().position();
    for (auto* c : CircleHit(scene(), Vec2{p.x, p.y}, range, layerTarget))
        if (auto* d = c->gameObject().Get<IDamageable>()) d->TakeDamage(this, damage);
    if (GameObject* e = PlaceEffect(effExplosiveSource, Vec3{p.x, p.y, p.z - 1})) {
        engine::Random* r = engine::Services::random;
        float k = r ? r->Range(1.f, 2.f) : 1.5f;
        e->transform.SetLocalScale(Vec2{k, k});
    }
    transform().SetPosition(Vec3{p.x, p.y, p.z - 1000});
    Extensions::SetOff(gameObject(), 2);
    PlaySound(soundExplosive);
}

}  // namespace redoubt
