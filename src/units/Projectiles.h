#pragma once
// Shots that fly in a straight line to a point and hit there.
//
// Every shot in the game is used the same way. Whoever fires takes it from the pool by its template and
// places it; writes the values it needs (damage, target layers, radius, effect times, callbacks: what it
// does not write keeps what the template or the last use left); and calls Fire once. From then on the shot
// runs by itself and knows nothing of its firer: it damages only through IDamageable::TakeDamage with
// itself as the taker, gives effects only through the effect faces, and ends by switching itself off
// (back into its pool), or, when its blast must be seen first, by hiding 1000 units behind the field and
// switching off two seconds later.
//
// A circle hit asks the physics world for every collider of the target layers that overlaps the circle
// around the shot, and treats each collider once in the order the query gives; a collider without the
// face it needs is skipped. Hit sparks show at the shot's z − 0.1, blasts at z − 1.
#include <functional>
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "battle/Hits.h"
#include "foundation/Curves.h"

namespace engine {
class Animator;
}

namespace redoubt {

/// The colliders of `layers` overlapping the circle, in the query's order.
std::vector<engine::Collider*> CircleHit(engine::Scene& scene, engine::Vec2 at, float radius,
                                         const std::vector<std::string>& layers);
/// Turns the object so that its up axis points from it to `point` (no turn for a point on top of it).
void FacePoint(engine::Transform& t, engine::Vec3 point);
/// A pooled effect at a point; nothing when the template is empty.
engine::GameObject* PlaceEffect(const engine::TemplateRef& source, engine::Vec3 at);

/// A shot that never misses: it flies to where its target was and hurts the target wherever it is now.
class Bullet : public engine::Component {
public:
    engine::TemplateRef hitEffSource;
    float damage = 0;
    FIELDS(hitEffSource, damage)

    engine::ObjectId target;
    std::function<void(engine::GameObject*)> callBack;

    void Fire(engine::GameObject* target, engine::Vec3 position, std::function<void(engine::GameObject*)> callBack);
    void Explosive();
    void Awake() override;

private:
    PointMovement* pointMovement = nullptr;
};

/// A shell that bursts where it lands, hurting everything of its target layers in `range`.
class BulletCannons : public engine::Component {
public:
    engine::TemplateRef explosiveSource;
    std::vector<std::string> layerTarget;
    float damage = 0;
    float range = 1;
    FIELDS(explosiveSource, layerTarget, damage, range)

    void Fire(engine::Vec3 position);
    void Explosive();
    void Awake() override;

private:
    PointMovement* pointMovement = nullptr;
};

/// A piercing shot: it hurts each collider of its target layers once as it passes through, stays a while
/// where it ends and goes.
class BulletThrough : public engine::Component {
public:
    float damage = 0;
    std::vector<std::string> layerTarget;
    float timeDelayDestroy = 0;
    FIELDS(damage, layerTarget, timeDelayDestroy)

    void Fire(engine::Vec3 position);
    void Awake() override;

private:
    PointMovement* pointMovement = nullptr;
    ObjectCollisionUpdate* objectCollision = nullptr;
};

/// A rocket that bursts where it lands, hurting and telling about everything of its target layers in range.
class StraightRocket : public engine::Component {
public:
    engine::TemplateRef hitEffSource;
    float range = 1;
    float damage = 0;
    std::vector<std::string> layerTarget;
    FIELDS(hitEffSource, range, damage, layerTarget)

    std::function<void(engine::GameObject*)> callBack;

    void Fire(engine::Vec3 position, std::function<void(engine::GameObject*)> callBack);
    void Explosive();
    void Awake() override;

private:
    PointMovement* pointMovement = nullptr;
};

/// A falling bomb: a big blast with its sound where it lands; it stays hidden two seconds after.
class B52Bomb : public engine::Component {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    float range = 1;
    std::string body;       ///< Child path of the part turned to face the goal; empty: this object.
    std::string soundName;  ///< Sound key of the blast.
    FIELDS(layerTarget, damage, range, body, soundName)

    void Fire(engine::Vec3 to);
    void Explosive();
    void Awake() override;

private:
    PointMovement* pointMovement = nullptr;
};

/// A bomb that freezes, and never hurts, what is near where it lands.
class FreezeBomb : public engine::Component {
public:
    std::vector<std::string> layerTarget;
    float timeFreeze = 0;
    float range = 2;
    engine::TemplateRef explosiveSource;
    FIELDS(layerTarget, timeFreeze, range, explosiveSource)

    void Fire(engine::Vec3 position);
    void Explosive();
    void Awake() override;

private:
    PointMovement* pointMovement = nullptr;
};

/// A bomb that lands, shows its reach for `timeIdle` seconds, then bursts, hurting and slowing what is in
/// range. Its "Explosive" animation switches it off when it ends.
class LightBomb : public engine::Component {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    float range = 1;
    float timeSlow = 0;
    float intensitySlow = 0;
    std::string rangeObj;  ///< Child path of the range marker.
    float timeIdle = 0;
    std::string soundName;  ///< Sound key of the burst; empty: none.
    FIELDS(layerTarget, damage, range, timeSlow, intensitySlow, rangeObj, timeIdle, soundName)

    void Fire(engine::Vec3 to);
    void Explosive();
    void Awake() override;

private:
    engine::Routine IEExplosive();
    PointMovement* pointMovement = nullptr;
    engine::Animator* anim = nullptr;
    engine::RoutineId idle_;
};

}  // namespace redoubt
