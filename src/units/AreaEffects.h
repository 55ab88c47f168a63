#pragma once
// Effects that stay where they are put: a field that hurts and slows what is near it once a second for its
// lifetime, and a mine that lies on the map and blows up when an opponent touches it.
#include <functional>
#include <vector>

#include "battle/FindTarget.h"
#include "engine/physics/Collider.h"

namespace redoubt {

/// A field that, from `Action` on, hurts every unit its finder lists by `damage` and slows it (0.5 for
/// 1.2 s) once a second, the first pulse at once, for `timeLife` seconds; then it switches off. A unit with
/// two colliders in reach is hit once a pulse.
class BatArea : public Base_FindTarget {
public:
    std::vector<MovementType> TypeTargets{MovementType::road};
    float damage = 0;
    float timeLife = 3;
    FIELDS_EXTEND(Base_FindTarget, TypeTargets, damage, timeLife)

    float range() const override { return 1; }
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return TypeTargets; }

    void Action();
    /// Pulses so far since the last Action.
    int pulses = 0;

private:
    engine::Routine IEAction();
};

/// A mine. When anything of the finder's opponent layers touches it, every unit the finder lists takes
/// `damage` and the mine goes off; a mine blown by its thrower (`DestroyBomb`) goes off without harm.
/// Going off shows the explosion, tells `onExplosive`, plays its sound and switches the mine off.
class Bombs : public Base_FindTarget, public engine::ITriggerHandler {
public:
    engine::TemplateRef explosiveSource;
    std::vector<MovementType> TypeTargets{MovementType::road, MovementType::sea};
    float damage = 0;
    FIELDS_EXTEND(Base_FindTarget, explosiveSource, TypeTargets, damage)

    std::function<void()> onExplosive;

    float range() const override { return 1.5f; }
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return TypeTargets; }

    /// Lays the mine: the landing smoke at its position.
    void Action();
    void DestroyBomb();
    void OnTriggerEnter(engine::Collider& other) override;
    void OnEnable() override { gone_ = false; }

private:
    bool gone_ = false;  ///< Gone off: a second touch in the same frame does nothing.
};

/// The units a finder lists, each once (a unit with two colliders in reach is listed twice by the finder).
std::vector<engine::GameObject*> DistinctTargets(Base_FindTarget& finder);

}  // namespace redoubt
