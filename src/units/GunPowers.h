#pragma once
// The two charged powers of every gun. The hellfire (from level 2) makes the gun hit harder, fire faster
// and take no damage for a while; the first is ready the moment the gun reaches level 2, later ones load.
// The skill (once the gun's rank reaches 5) runs the family's special action for its time; every skill
// takes a full load. Both load again after use, also while the gun is switched off, hacked or upgrading.
#include "battle/Combat.h"

namespace redoubt {

class Gun_Attack;
class Gun_Data;
class Gun_Deactivate;

class Gun_HellFire : public engine::Component, public IObjectInit, public IObjectDestroy {
public:
    std::string hintHellFireObj, hintHellFiringObj;  ///< Child paths; may be empty.
    FIELDS(hintHellFireObj, hintHellFiringObj)

    Multicast<float> onHellFireLoading;  ///< Loading progress 0..1, every frame of a load, 1 at its end.
    Multicast<float> onHellFireAction;   ///< Remaining share of a running hellfire.
    Multicast<bool> onHellFireChanged;   ///< A hellfire has become loaded (true) or been used (false).
    bool AutoHellFire = false;
    bool isHellFiring = false;
    bool hasHellFire = false;

    void SetHasHellFire(bool value);
    void SetIsHellFiring(bool value);
    bool IsHellFiring() const { return isHellFiring; }
    bool HasHellFire() const { return hasHellFire; }
    /// From level 2.
    bool canAction() const;
    float timeLoad() const;
    float timeAction() const;

    void Init() override;
    /// Fires a loaded hellfire unless the gun is switched off.
    void Action();
    void OnDestroyObject() override;
    void Awake() override;

private:
    engine::Routine IECharge();
    engine::Routine IEAction();
    engine::RoutineId action_;
    Gun_Attack* gun_Attack = nullptr;
    Gun_Data* gun_Data = nullptr;
    Gun_Deactivate* gun_Deactivate = nullptr;
};

/// The skill of a gun family: the family's parts read IsSkilling and act differently while it runs.
class Gun_Skill : public engine::Component, public IObjectInit, public IObjectDestroy {
public:
    std::string hintSkillObj, hintSkillingObj;
    FIELDS(hintSkillObj, hintSkillingObj)

    Multicast<float> onSkillLoading;
    Multicast<float> onSkillAction;
    bool AutoSkill = true;
    bool isSkilling = false;
    bool hasSkill = false;

    void SetHasSkill(bool value);
    void SetIsSkilling(bool value);
    bool IsSkilling() const { return isSkilling; }
    bool HasSkill() const { return hasSkill; }
    bool IsUnlockSkill() const;
    float timeLoad() const;
    /// Seconds the family's action lasts.
    virtual float timeAction() const = 0;

    void Init() override;
    void Action();
    void OnDestroyObject() override;
    void Awake() override;

protected:
    virtual void OnSkillBegin() {}
    /// Also called when loading starts and on removal: harmless when nothing runs.
    virtual void OnSkillEnd() {}
    Gun_Attack* gun_Attack = nullptr;
    Gun_Data* gun_Data = nullptr;
    Gun_Deactivate* gun_Deactivate = nullptr;

private:
    engine::Routine IECharge();
    engine::Routine IEAction();
};

}  // namespace redoubt
