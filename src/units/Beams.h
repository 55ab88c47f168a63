#pragma once
// Shots drawn as light. A Laser is a short bolt that runs from where it was fired to the point its target
// stood and hurts the target only if it is still there (it never follows). A Plasma beam stands still with
// its light running along it and burns what touches it. Laser_FindTarget is the small finder a laser's
// template may carry to look around the point it strikes.
#include <functional>
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "battle/FindTarget.h"
#include "engine/physics/Collider.h"

namespace redoubt {

class Laser : public engine::Component {
public:
    float damage = 0;
    float speed = 5;   ///< Units a second, of the head and then of the tail.
    float length = 1;  ///< The bolt's length while it runs.
    FIELDS(damage, speed, length)

    bool isMove = false;
    engine::Vec3 from{0, 0, 0}, to{0, 0, 0};
    engine::Vec3 p1{0, 0, 0}, p2{0, 0, 0};  ///< Tail and head.
    engine::ObjectId target;
    engine::Vec3 offset{0, 0, 0};  ///< The target's position less `to` when fired.

    void Fire(engine::Vec3 to, engine::GameObject* target);
    /// Lays the bolt from `p1` to `p2`: turned along them, at their middle (keeping its own z), as long as they
    /// are apart.
    void Connect(engine::Vec3 p1, engine::Vec3 p2);
    void Update() override;

private:
    void HitTest();
};

class Laser_FindTarget : public Base_FindTarget {
public:
    std::vector<MovementType> TypeTargets{MovementType::road, MovementType::air};
    float Range = 0.5f;
    FIELDS_EXTEND(Base_FindTarget, TypeTargets, Range)

    float range() const override { return Range; }
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return TypeTargets; }
};

/// A standing beam. Its light runs along it at `speed` (the children of `scrollObj` slide along its x and
/// wrap round, one beam length apart); a collider of its target layers that touches it is hurt by `damage`
/// once on entering (`stay` false) or on every physics step it stays inside (`stay` true).
class Plasma : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    float damage = 999999;
    float speed = 10;
    bool stay = true;
    std::string scrollObj;  ///< Child path whose children are the running light; empty: none.
    FIELDS(layerTarget, damage, speed, stay, scrollObj)

    std::function<void(engine::GameObject*)> onDamaged;  ///< Told of every collider hurt; may be empty.
    float scroll = 0;  ///< How far the light has run, in beam lengths (wraps at 1).

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    void Hurt(engine::Collider& other);
    std::vector<float> homes_;
};

class BumerangMovement;

/// Satt's cog: it is thrown out through a point near its target and comes back to its thrower, cutting
/// every unit of its target layers that it newly touches on the way, both ways.
class CogSatt : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    FIELDS(layerTarget, damage)

    void Fire(engine::GameObject& root, engine::GameObject* target, engine::Vec3 offset);
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    BumerangMovement* bumerangMovement = nullptr;
    engine::ObjectId root_;
};

}  // namespace redoubt
