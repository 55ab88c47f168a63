#pragma once
// Two small enemy behaviours: the convoy truck, which never overtakes its own kind (it stops and waggles
// while one stands in front of it), with a death of its own; and the boomer, whose wreck blows up
// shortly after it goes, hurting every gun and hero around it.
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "engine/physics/Collider.h"

namespace engine {
class Animator;
}

namespace redoubt {

/// On a child with a trigger ahead of the truck: holds the truck while another truck stands in front of it
/// inside the trigger, and lets it go when any truck leaves the trigger.
class SET1Collision : public engine::Component, public engine::ITriggerHandler, public IObjectDestroy {
public:
    std::string head = "Body/Head";  ///< Path, from the enemy, of a point ahead that gives the forward direction.
    std::string anim = "Body/Signal";  ///< Path, from the enemy, of the animator that shows the wait.
    bool isCollision = false;
    FIELDS(head, anim, isCollision)

    bool IsCollision() const { return isCollision; }
    /// Stores the value and plays "waggle" (true) or "idle" (false) on the truck's animator.
    void SetCollision(bool value);
    /// Whether a point lies ahead: not within 0.2 of this trigger, and less than 90 degrees off the forward
    /// direction.
    bool PosInFront(engine::Vec3 pos) const;

    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDestroyObject() override { SetCollision(false); }
    void Awake() override;

private:
    engine::Animator* animator_ = nullptr;
    engine::GameObject* root_ = nullptr;
};

/// The truck's motor: it stands while its trigger holds it.
class SET1_Motor : public Enemy_Motor {
public:
    float speedCurrent() const override;
    void Awake() override;

private:
    SET1Collision* sET1Collision = nullptr;
};

/// The truck's death: pays its price as it stands (no stage bonus and no coin), one enemy less on the
/// field, then a blast at each point 0.5 s apart, left behind when the truck goes back to the pool.
class SET1_Destroy : public engine::Component {
public:
    engine::TemplateRef effSouce;
    std::vector<std::string> posExplosives;
    std::vector<std::string> sounds;
    FIELDS(effSouce, posExplosives, sounds)

    void OnKnockedDown();
    void Awake() override;
    void Start() override;

private:
    engine::Routine IEDestroy();
    Base_Healthy* base_Healthy = nullptr;
    Base_Data* base_Data = nullptr;
};

/// The boomer's blast: when its enemy is cleaned up into the pool, a blast effect where it was and, 0.75 s
/// later, `damage` to every gun and hero its finder accepts within `rangeExplosive` (and the finder's
/// extension) of that spot. A boomer that leaves by the road's end is not cleaned up and does not blow.
class Enemy_ExplosiveOnDie : public Base_FindTarget, public IObjectDestroy {
public:
    engine::TemplateRef explosiveSource;  ///< Shown where it fell as it goes; may be empty.
    engine::TemplateRef burstSource;      ///< Shown at the blast itself; may be empty.
    float damage = 0;
    float rangeExplosive = 1;
    FIELDS_EXTEND(Base_FindTarget, explosiveSource, burstSource, damage, rangeExplosive)

    float range() const override { return rangeExplosive; }
    engine::Vec2 posCheck() const override { return blasting_ ? blastAt_ : transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override;

    void OnDestroyObject() override;
    /// Hurts what is around `at` now; answers how many took the blast.
    int Explosive(engine::Vec2 at);
    void Awake() override;

private:
    Base_Healthy* base_Healthy = nullptr;
    Base_Data* base_Data = nullptr;
    bool fell_ = false;  ///< Knocked down in this life: only a fallen boomer blows.
    bool blasting_ = false;
    engine::Vec2 blastAt_{0, 0};
};

}  // namespace redoubt
