#pragma once
// Balls of light. A LightBall homes onto its target for at most `timeOut` seconds, then rides on it and, every
// 0.2 s for `timeAction` seconds, zaps up to `spread` colliders within `range` with lightning lines, `damage`
// a second each. A LightBall_Straight flies in a straight line and becomes a homing LightBall on the first
// enemy it touches. Both vanish on a barrier they touch, chipping it.
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "engine/physics/Collider.h"

namespace redoubt {

class PointMovement;
class TargetMovement;

class LightBall : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    std::vector<std::string> layerBarrier;
    float timeAction = 5;   ///< How long it zaps once it sits on its target.
    float timeOut = 2;      ///< How long it may chase.
    float damage = 0;       ///< Per second, on each collider zapped.
    float range = 2;        ///< Zap radius.
    int spread = 4;         ///< Most colliders zapped per tick.
    engine::TemplateRef lineSource;  ///< The lightning line of one zap.
    engine::Vec3 offset{0, 0, -1};
    FIELDS(layerTarget, layerBarrier, timeAction, timeOut, damage, range, spread, lineSource, offset)

    bool isFollow = false;

    void Fire(engine::GameObject* target);
    void Action();
    /// The zaps of the last tick, for whoever watches.
    int zapsLastTick() const { return zapsLastTick_; }
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    engine::Routine IEAction();
    bool TargetLives() const;
    void ClearLines();
    TargetMovement* targetMovement = nullptr;
    engine::ObjectId target_, targetTrans_;
    std::vector<engine::ObjectId> lines_;
    engine::RoutineId action_;
    int zapsLastTick_ = 0;
};

class LightBall_Straight : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    std::vector<std::string> layerBarrier;
    float damage = 0;
    FIELDS(layerTarget, layerBarrier, damage)

    /// Flies straight to `position` and goes there, unless it meets an enemy or a barrier first.
    void Fire(engine::Vec3 position);
    bool flying() const { return flying_; }
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    PointMovement* pointMovement = nullptr;
    LightBall* lightBall = nullptr;
    bool flying_ = false;
};

/// Chips the barrier of `other` when it is on one of `layers`, and tells whether it was.
bool HitBarrier(engine::Collider& other, const std::vector<std::string>& layers);

}  // namespace redoubt
