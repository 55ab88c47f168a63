#pragma once
// The alien ship's weapons: the rocket pods of its first phase, and the bubble and alien spawners of its
// middle phase, which take turns: neither opens while the other is open.
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "engine/physics/Collider.h"

namespace engine {
class Animator;
}

namespace redoubt {

/// A row of lights that fills up in order: node i is lit exactly when n × value > i.
class AlienShipWeaponLoader : public engine::Component {
public:
    std::vector<std::string> nodes;  ///< Child paths, in filling order.
    FIELDS(nodes)

    void SetValue(float value);
    float value() const { return value_; }

private:
    float value_ = 0;
};

/// A rocket pod: shows its warning hint, then lays a carpet of 35 curved rockets across the place of the
/// first hero on the field (the map's origin without one), and recharges while its gauge fills, over and
/// over until it is destroyed.
class AlienShipRocket : public engine::Component, public IObjectInit {
public:
    std::vector<std::string> layerTarget;
    engine::TemplateRef rocketSource;
    std::string posAttack = "Muzzle";
    std::string loader = "Loader";   ///< Path from the pod's parent.
    std::string hintObj = "Hint";    ///< Path from the pod's parent; it must switch itself off.
    std::string soundWarn = "alienship_rocket_warn";
    std::string soundFire = "alienship_rocket_launch";
    FIELDS(layerTarget, rocketSource, posAttack, loader, hintObj, soundWarn, soundFire)

    float timeAttack() const;
    float damage() const;
    /// The centre of the next carpet.
    static engine::Vec3 AttackCentre();
    /// The point of rocket `k` (0..4) of volley `v` (0..6) around `centre`, at angle `degrees`.
    static engine::Vec3 CarpetPoint(engine::Vec3 centre, int v, int degrees);

    void Init() override;
    engine::Routine IEAttack();
    void Fire(engine::Vec3 position);

    void Awake() override;

private:
    engine::Routine IEAction();
    Base_Data* data_ = nullptr;
};

/// A part of a pod that can be hit only once `dependent` (a path from its parent: the armour over it) has
/// fallen.
class AlienShipRocketElement : public engine::Component, public IVisible {
public:
    std::string dependent;
    FIELDS(dependent)
    bool IsVisible() override;
};

class AlienShipAlienSpawner;

/// The bubble spawner: opens its shield, sprays slow bubbles that are drawn to guns and heroes, and closes
/// again; its weak points are exposed one after another and can be hit only while the shield is open.
class AlienShipBubbleSpawner : public engine::Component, public IObjectInit {
public:
    std::string anim = "Shield";               ///< Child path of the shield; every animator at or below it plays.
    std::vector<std::string> elements;         ///< Child paths of the weak points, in exposure order.
    engine::TemplateRef bubbleSource;
    std::string posAttack = "Mouth";
    std::string alienSpawner = "AlienSpawner";  ///< Path from the spawner's parent.
    std::vector<std::string> layerTarget;
    float damage = 1000;
    std::string soundOpen = "spider_rocket_setup";
    std::string soundBubble = "bubble";
    bool action = false;
    FIELDS(anim, elements, bubbleSource, posAttack, alienSpawner, layerTarget, damage, soundOpen, soundBubble, action)

    /// An element is up, or still waits its turn.
    bool activate() const;
    bool canAction() const;

    void Init() override;
    engine::Routine IESpawnBubble();
    void Awake() override;

private:
    engine::Routine IEAction();
    engine::Routine IEActivateElement();
    AlienShipAlienSpawner* partner() const;
    std::vector<engine::Animator*> animators_;
    bool exposing_ = false;
};

/// The alien spawner: opens its doors and sends aliens out of every door still standing; its doors can be
/// hit only while they are open. Its aliens are not on the field's count.
class AlienShipAlienSpawner : public engine::Component, public IObjectInit {
public:
    std::string anim;  ///< Child path of the doors; every animator at or below it plays (empty: the spawner's).
    std::vector<std::string> elements;
    engine::TemplateRef alienSource;
    std::string bubbleSpawner = "BubbleSpawner";  ///< Path from the spawner's parent.
    std::string soundOpen = "alienship_doors";
    bool action = false;
    FIELDS(anim, elements, alienSource, bubbleSpawner, soundOpen, action)

    std::vector<engine::ObjectId> aliens;
    bool activate() const;
    bool canAction() const;
    /// How many passes a release makes now: i runs while i < 20 − aliens ÷ 2.
    bool MayPass(int i) const { return i < 20 - int(aliens.size()) / 2; }

    void Init() override;
    engine::Routine IESpawnAlien();
    void RemoveAlien(engine::GameObject* e);
    void Awake() override;

private:
    engine::Routine IEAction();
    AlienShipBubbleSpawner* partner() const;
    void Prune();
    std::vector<engine::Animator*> animators_;
    std::vector<engine::ObjectId> subscribed_;
};

/// Whether a spawner object of the ship (bubble or alien) still has an element up or to come.
bool SpawnerActive(engine::GameObject* spawner);

/// A bubble: drifts slowly toward `to` and vanishes there; drawn to the last gun or hero in its reach, it
/// closes in ever faster and bursts on it.
class Bubble : public engine::Component, public engine::ITriggerHandler {
public:
    engine::TemplateRef explosiveSource;
    std::vector<std::string> layerTarget;
    float damage = 0;
    engine::Vec3 to{0, 0, 0};
    std::string soundBurst = "enemies_explosive_3";
    FIELDS(explosiveSource, layerTarget, damage, to, soundBurst)

    engine::ObjectId target;
    uint32_t targetMask = 0;  ///< `layerTarget` as a mask, set with it.
    void SetPoint(engine::Vec3 point) { to = point; }

    void Awake() override;
    void OnEnable() override { target = {}; }
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

/// A weak point of the bubble spawner: seen and hurt only while the shield is open.
class BubbleElement : public engine::Component, public IVisible {
public:
    bool IsVisible() override;
    void Awake() override;

private:
    AlienShipBubbleSpawner* spawner_ = nullptr;
};

/// A door of the alien spawner: seen and hurt only while the doors are open.
class AlienSpawnerElement : public engine::Component, public IVisible {
public:
    bool IsVisible() override;
    void Awake() override;

private:
    AlienShipAlienSpawner* spawner_ = nullptr;
};

}  // namespace redoubt
