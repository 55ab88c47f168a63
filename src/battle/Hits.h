#pragma once
// Contact turned into damage or cover: the hit flash, damage dealt by touching, newcomer detection for
// piercing shots and sweeping waves, and hiding behind terrain drawn in front of a unit.
#include <algorithm>
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "engine/physics/Collider.h"

namespace redoubt {

class Base_Healthy;

/// A layer mask written in content as physics layer names.
uint32_t LayerMaskOf(const std::vector<std::string>& layers);

/// Flashes the sprite of its object for 0.2 s whenever the unit's health takes a hit; hits during a flash
/// neither restart nor lengthen it.
class ObjectHit : public engine::Component, public IObjectInit {
public:
    bool isBlinking = false;
    FIELDS(isBlinking)

    void Init() override { SetLight(10); }
    /// The sprite's light: 10 is its own look, 0 the full flash.
    void SetLight(float value);
    void Blink();

    void Awake() override;
    void Start() override;
    void OnDisable() override { isBlinking = false; }

private:
    engine::Routine IEBlink();
    Base_Healthy* healthy_ = nullptr;
};

/// Damages what touches its trigger: once on entry, or, with `stay`, every `timeDelay` seconds while the
/// contact lasts (one timer for all contacts).
class ObjectCollision : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    bool stay = true;
    float timeDelay = 0;
    float t = 0;
    FIELDS(layerTarget, damage, stay, timeDelay, t)

    void Damage(engine::Collider& other);
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
};

/// The colliders overlapping a collider this frame that did not overlap it in the last frame with any
/// overlap: a frame without any overlap forgets nothing.
class NewcomerList {
public:
    template <class F>
    void Update(const std::vector<engine::Collider*>& now, F&& onNew) {
        if (now.empty()) return;
        std::vector<uint64_t> serials;
        serials.reserve(now.size());
        for (auto* c : now) serials.push_back(c->serial());
        // The remembered list is replaced before the callbacks run, which may change what overlaps.
        std::vector<uint64_t> old = std::move(old_);
        old_ = serials;
        for (size_t i = 0; i < now.size(); ++i)
            if (std::find(old.begin(), old.end(), serials[i]) == old.end()) onNew(*now[i]);
    }
    void Clear() { old_.clear(); }

private:
    std::vector<uint64_t> old_;  // collider serials, which are never reused
};

/// Hits each collider of its target layers once when it comes into its own collider: direct damage, or
/// the whole damage spread as a burn over `timeBurn` seconds, with a hit effect where they meet.
class ObjectCollisionUpdate : public engine::Component {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    engine::TemplateRef collisionEffectSource;
    bool burn = false;
    float timeBurn = 10;
    FIELDS(layerTarget, damage, collisionEffectSource, burn, timeBurn)

    void TriggerEnter2D(engine::Collider& other);
    void Awake() override;
    void Update() override;

private:
    engine::Collider* col_ = nullptr;
    NewcomerList newcomers_;
};

/// Raises `onCollision` for each collider that comes into its own collider; triggers count only when its
/// own collider is one.
class CollisionCatcher : public engine::Component {
public:
    Multicast<engine::Collider*> onCollision;
    void Awake() override;
    void Update() override;

private:
    engine::Collider* col_ = nullptr;
    NewcomerList newcomers_;
};

/// Hides a unit from targeting and damage while it is inside terrain drawn in front of it (an object on the
/// "TerrainMask" layer with a smaller z).
class ObjectInsideTerrain : public engine::Component,
                            public IVisible,
                            public IObjectDestroy,
                            public engine::ITriggerHandler {
public:
    bool insideTerrain = false;
    FIELDS(insideTerrain)

    bool IsVisible() override { return !insideTerrain; }
    void OnDestroyObject() override { insideTerrain = false; }
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace redoubt
