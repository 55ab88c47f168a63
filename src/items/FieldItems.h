#pragma once
// Field items that act beyond a single blast: the cluster bomb, which lays a pattern of contact mines
// that wait on the ground for enemies, and the two waves that sweep the whole map from left to right
// wherever they were dropped, one damaging (destruction) and one freezing (freeze) all it touches.
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "items/Items.h"

namespace redoubt {

class ClusterBombNode;

/// A dispenser of small contact mines. Dragged, the mines are shown but harmless; dropped, they are armed
/// and lie on the map until enemies set them off one by one; the cluster goes when the last has gone off.
class ClusterBomb : public Item {
public:
    std::vector<std::string> layerTarget{"Enemy"};
    FIELDS(layerTarget)

    int countNodeActive = 0;  ///< Mines not yet exploded.

    const std::vector<ClusterBombNode*>& nodes() const { return clusterBombNodes_; }
    void Awake() override;
    void OnBegin() override;
    void Action(engine::Vec3 pos) override;
    void OnNodeDestroyed();

private:
    std::vector<ClusterBombNode*> clusterBombNodes_;
};

/// One mine of a cluster bomb: it blows up on the first enemy of its kind that steps on it.
class ClusterBombNode : public engine::Component, public engine::ITriggerHandler {
public:
    float damage = 100;
    engine::TemplateRef explosiveSource;
    std::vector<MovementType> targetTypes{MovementType::road, MovementType::sea};
    FIELDS(damage, explosiveSource, targetTypes)

    std::function<void()> onDestroy;

    float Damage() const { return ItemDamage(damage); }
    /// Arms or disarms the mine (its trigger).
    void Active(bool on);
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    ClusterBomb* clusterBomb_ = nullptr;
    engine::Collider* col_ = nullptr;
};

/// The part the two waves share: dropped anywhere, the item becomes its wave and crosses the map along
/// y = 0 from x = -13 to x = 13 at `speed`, then is gone.
class SweepItem : public Item {
public:
    std::vector<std::string> layerTarget{"Enemy", "EnemyAir"};
    std::string body = "Body", waveObj = "Wave";

    static constexpr float kStartX = -13, kEndX = 13, kZ = -1;

    void OnBegin() override;
    void Action(engine::Vec3 pos) override;

protected:
    virtual float speed() const = 0;
    virtual const char* sound() const = 0;

private:
    engine::Routine IEAction();
};

/// Sweeps the map with a wall of fire that hurts every unit it passes.
class Destruction : public SweepItem {
public:
    float damage = 100;
    FIELDS(layerTarget, damage, body, waveObj)

    float Damage() const { return ItemDamage(damage); }

protected:
    float speed() const override { return 10; }
    const char* sound() const override { return "item_destruction_wave"; }
};

/// Sweeps the map with a front of frost that freezes every unit it passes, unharmed.
class Freeze : public SweepItem {
public:
    float timeFreeze = 5;
    FIELDS(layerTarget, timeFreeze, body, waveObj)

protected:
    float speed() const override { return 8; }
    const char* sound() const override { return "item_freeze_wave"; }
};

/// The contact face of a destruction wave: each collider of its item's target layers it reaches takes
/// the item's damage, once per entry.
class DestructionWave : public engine::Component, public engine::ITriggerHandler {
public:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    Destruction* destruction_ = nullptr;
};

/// The contact face of a freeze wave: each collider of its item's target layers it reaches is frozen for
/// the item's time, once per entry.
class FreezeWave : public engine::Component, public engine::ITriggerHandler {
public:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    Freeze* freeze_ = nullptr;
};

}  // namespace redoubt
