#pragma once
// Effects that act on what comes into their trigger shape: they sit on wave objects that a skill switches
// on, and treat each collider once per entry (one that leaves and comes back is treated again).
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "engine/physics/Collider.h"

namespace redoubt {

/// Hurts every unit of its target layers that its wave sweeps over.
class DamageAttacker : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    FIELDS(layerTarget, damage)

    void OnTriggerEnter(engine::Collider& other) override;
};

/// Sets alight every unit of its target layers that its wave sweeps over.
class BurnAttacker : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    float damageBurn = 0;
    float timeBurn = 0;
    FIELDS(layerTarget, damageBurn, timeBurn)

    void OnTriggerEnter(engine::Collider& other) override;
};

/// Freezes every unit of its target layers that its wave sweeps over.
class FreezeAttacker : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    float timeFreeze = 0;
    FIELDS(layerTarget, timeFreeze)

    void OnTriggerEnter(engine::Collider& other) override;
};

/// Hurts every unit of its target layers that its wave sweeps over and, with `hasStun`, stuns it.
class LightWave : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    bool hasStun = false;
    float timeStun = 0;
    FIELDS(layerTarget, damage, hasStun, timeStun)

    void OnTriggerEnter(engine::Collider& other) override;
};

/// The names of the physics layers of a mask, for shots whose target layers are written as names.
std::vector<std::string> LayerNamesOf(uint32_t mask);

}  // namespace redoubt

namespace redoubt {

/// Spreads its object out from `startScale` to `endScale` over `time` seconds, fading its sprites, then
/// switches it off: the sweep of a skill's wave.
class WaveSweep : public engine::Component {
public:
    float startScale = 0.2f;
    float endScale = 4;
    float time = 0.6f;
    FIELDS(startScale, endScale, time)

    float t = 0;
    void OnEnable() override;
    void Update() override;
};

}  // namespace redoubt
