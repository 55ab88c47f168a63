/*
 * Moves shots to a point and applies their effect on arrival. Awake secures a PointMovement, Fire
 * gives it a destination with a callback, and that callback leads to the hit, except in the
 * piercing shot, whose damage is left to ObjectCollisionUpdate. Area shots share CircleHit, which
 * reads the radius and layers at the moment of the burst. Since the objects are pooled, fields not
 * written before Fire carry over from the previous use.
 */
#include "units/Projectiles.h"

#include "battle/Hits.h"
#include "battle/Pool.h"
#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "foundation/Extensions.h"

namespace redoubt {

REGISTER_COMPONENT(Bullet)
REGISTER_COMPONENT(BulletCannons)
REGISTER_COMPONENT(BulletThrough)
REGISTER_COMPONENT(StraightRocket)
REGISTER_COMPONENT(B52Bomb)
REGISTER_COMPONENT(FreezeBomb)
REGISTER_COMPONENT(LightBomb)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

std::vector<engine::Collider*> CircleHit(engine::Scene& scene, Vec2 at, float radius,
                                         const std::vector<std::string>& layers) {
    uint32_t mask = LayerMaskOf(layers);
    // No layers means no hits, and the physics world is not asked at all.
    if (mask == 0) return {};
    return engine::Physics::OverlapCircle(scene, at, radius, mask);
}

// The rotation is set outright, not added to the present one: a point straight to the right gives
// a quarter turn clockwise from up, whatever way the object faced before. The length test avoids
// dividing by zero.
void FacePoint(engine::Transform& t, Vec3 point) {
    Vec2 v = Vec2{point.x, point.y} - t.position2();
    float n = glm::length(v);
    Vec2 dir = n < 0.00001f ? Vec2{0, 0} : v / n;
    t.SetRotation(Quaternion2D::FromToRotation(Vec2{0, 1}, dir));
}

GameObject* PlaceEffect(const engine::TemplateRef& source, Vec3 at) {
    if (source.name.empty()) return nullptr;
    return PoolingManager::GetObjectPooled(source, at);
}

namespace {

// Adds the mover when the template has none, so Fire can use the pointer without a test once Awake
// has run.
PointMovement* Mover(engine::Component& c) {
    auto* m = c.Get<PointMovement>();
    if (!m) m = c.gameObject().Add<PointMovement>();
    return m;
}

/// The goal at the shot's own depth.
Vec3 AtOwnDepth(engine::Component& c, Vec3 p) { return Vec3{p.x, p.y, c.transform().position().z}; }

/// Hides a shot whose blast must be seen behind the field, and switches it off two seconds later.
void HideThenOff(GameObject& g) {
    Vec3 p = g.transform.position();
    g.transform.SetPosition(Vec3{p.x, p.y, p.z - 1000});
    Extensions::SetOff(g, 2);
}

}  // namespace

// ---- Bullet

void Bullet::Awake() { pointMovement = Mover(*this); }

// The target and the flight's goal are separate: the goal is fixed now, while the target is kept
// as an id and looked up on arrival.
void Bullet::Fire(GameObject* t, Vec3 position, std::function<void(GameObject*)> cb) {
    target = t ? t->id() : engine::ObjectId{};
    callBack = std::move(cb);
    FacePoint(transform(), position);
    pointMovement->SetDestination(AtOwnDepth(*this, position), [this] { Explosive(); });
}

void Bullet::Explosive() {
    GameObject* t = engine::Scene::Get(target);
    // A bullet never misses: its target is hurt wherever it has gone; a dead or hidden one is its health's
    // concern.
    if (t)
        if (auto* d = t->Get<IDamageable>()) d->TakeDamage(this, damage);
    Vec3 p = transform().position();
    PlaceEffect(hitEffSource, Vec3{p.x, p.y, p.z - 0.1f});
    // Called through a copy, so a callback that replaces callBack does not destroy the function
    // being run. It gets null when the target no longer exists, and runs while the bullet is still
    // active.
    if (auto cb = callBack) cb(t);
    gameObject().SetActive(false);
}

// ---- BulletCannons

void BulletCannons::Awake() { pointMovement = Mover(*this); }

void BulletCannons::Fire(Vec3 position) {
    FacePoint(transform(), position);
    pointMovement->SetDestination(AtOwnDepth(*this, position), [this] { Explosive(); });
}

// Damage does not fall off with distance. It goes by collider, so an object with two colliders in
// the circle takes 10 twice from a shell of 10.
void BulletCannons::Explosive() {
    Vec3 p = transform().position();
    for (auto* c : CircleHit(scene(), Vec2{p.x, p.y}, range, layerTarget))
        if (auto* d = c->gameObject().Get<IDamageable>()) d->TakeDamage(this, damage);
    gameObject().SetActive(false);
    PlaceEffect(explosiveSource, Vec3{p.x, p.y, p.z - 0.1f});
}

// ---- BulletThrough

void BulletThrough::Awake() {
    pointMovement = Mover(*this);
    objectCollision = Get<ObjectCollisionUpdate>();
}

void BulletThrough::Fire(Vec3 position) {
    // The values are copied before the flight starts, so contacts on the way use this shot's
    // damage and layers and not those of the last use.
    if (objectCollision) {
        objectCollision->damage = damage;
        objectCollision->layerTarget = layerTarget;
    }
    FacePoint(transform(), position);
    // The goal keeps the caller's z, so this shot may change depth on its way. Arrival only starts
    // the delay before it is switched off.
    pointMovement->SetDestination(position, [this] { Extensions::SetOff(gameObject(), timeDelayDestroy); });
}

// ---- StraightRocket

void StraightRocket::Awake() { pointMovement = Mover(*this); }

void StraightRocket::Fire(Vec3 position, std::function<void(GameObject*)> cb) {
    callBack = std::move(cb);
    FacePoint(transform(), position);
    pointMovement->SetDestination(AtOwnDepth(*this, position), [this] { Explosive(); });
}

// The callback runs once for each collider found, after its damage, and also for those that cannot
// be damaged. With nothing in range it is not called.
void StraightRocket::Explosive() {
    Vec3 p = transform().position();
    auto cb = callBack;
    for (auto* c : CircleHit(scene(), Vec2{p.x, p.y}, range, layerTarget)) {
        GameObject& o = c->gameObject();
        if (auto* d = o.Get<IDamageable>()) d->TakeDamage(this, damage);
        if (cb) cb(&o);
    }
    PlaceEffect(hitEffSource, Vec3{p.x, p.y, p.z - 0.1f});
    gameObject().SetActive(false);
}

// ---- B52Bomb

void B52Bomb::Awake() { pointMovement = Mover(*this); }

void B52Bomb::Fire(Vec3 to) {
    // Only the named child is turned, which leaves the bomb's other parts upright. A path that
    // finds nothing skips the turn, but the bomb still flies.
    GameObject* b = body.empty() ? &gameObject() : gameObject().Find(body);
    if (b) FacePoint(b->transform, to);
    pointMovement->SetDestination(to, [this] { Explosive(); });
}

void B52Bomb::Explosive() {
    // Read before the bomb is hidden, as HideThenOff moves the object itself and the blast must
    // appear where it landed.
    Vec3 p = transform().position();
    for (auto* c : CircleHit(scene(), Vec2{p.x, p.y}, range, layerTarget))
        if (auto* d = c->gameObject().Get<IDamageable>()) d->TakeDamage(this, damage);
    if (auto* blast = PoolingManager::GetObjectPooled(std::string("Explosive_type5"), Vec3{p.x, p.y, p.z - 1}))
        (void)blast;
    HideThenOff(gameObject());
    if (!soundName.empty()) PlaySound(soundName);
}

// ---- FreezeBomb

void FreezeBomb::Awake() { pointMovement = Mover(*this); }

void FreezeBomb::Fire(Vec3 position) {
    pointMovement->SetDestination(position, [this] { Explosive(); });
}

// Only objects with IFreeze are touched, and a freeze lasts timeFreeze seconds as written by
// whoever fired.
void FreezeBomb::Explosive() {
    Vec3 p = transform().position();
    for (auto* c : CircleHit(scene(), Vec2{p.x, p.y}, range, layerTarget))
        if (auto* f = c->gameObject().Get<IFreeze>()) f->Freeze(timeFreeze);
    // Shown at the bomb's own depth, not in front of it.
    PlaceEffect(explosiveSource, p);
    gameObject().SetActive(false);
}

// ---- LightBomb

void LightBomb::Awake() {
    pointMovement = Mover(*this);
    anim = Get<engine::Animator>();
}

void LightBomb::Fire(Vec3 to) {
    // A burst still waiting from an earlier use would otherwise go off during the new flight.
    StopRoutine(idle_);
    pointMovement->SetDestination(to, [this] { idle_ = StartRoutine(IEExplosive()); });
    // The marker's local scale is set to the range, so 2 draws it at twice its unit size. This is
    // done at each Fire because the range may differ between uses.
    if (GameObject* r = rangeObj.empty() ? nullptr : gameObject().Find(rangeObj))
        r->transform.SetLocalScale(Vec2{range, range});
}

// The wait starts on landing, not at launch, so the length of the flight does not shorten it.
engine::Routine LightBomb::IEExplosive() {
    co_await engine::Seconds(timeIdle);
    Explosive();
}

// The two effects are independent: a collider with only ISlow is slowed unhurt, and one with only
// IDamageable is hurt without slowing. Damage comes first where both are present.
void LightBomb::Explosive() {
    Vec3 p = transform().position();
    for (auto* c : CircleHit(scene(), Vec2{p.x, p.y}, range, layerTarget)) {
        GameObject& o = c->gameObject();
        if (auto* d = o.Get<IDamageable>()) d->TakeDamage(this, damage);
        if (auto* s = o.Get<ISlow>()) s->Slow(intensitySlow, timeSlow);
    }
    if (!soundName.empty()) PlaySound(soundName);
    // The blast's animation switches the bomb off when it ends; a bomb without one goes at once rather than
    // staying out of its pool for good.
    if (!anim || !anim->Play("Explosive", true)) gameObject().SetActive(false);
}

}  // namespace redoubt
