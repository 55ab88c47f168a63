#pragma once
// The guns that act on an area rather than along a line: the burn gun (a flame that sets everything in its
// cone alight), the slowly gun (a cold blast that slows and grazes everything in its area) and the heal gun
// (which heals every friendly unit around it). The burn and slowly skills switch on a wave that sweeps the
// field; the heal gun's skill turns it into a drain that hurts everything in its range once a second.
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "units/GunAttack.h"
#include "units/GunPowers.h"

namespace redoubt {

/// What the flame and the frost parts share: the blast they show while they fire (hidden by moving it
/// 1000 units back, its particles let die out), its looping sound, and the colliders of their area.
class AreaGunPart : public PartGunRotate_Attack, public IObjectDestroy {
public:
    std::vector<std::string> layerBarrier;  ///< Layers that stop the blast's line.
    std::string efxObj;                     ///< Child path of the blast's effect.
    std::string areaAttack;                 ///< Child path of the area's collider (kept out of the world between shots).
    FIELDS_EXTEND(PartGunRotate_Attack, layerBarrier, efxObj, areaAttack)

    int burnAudioSource = -1;  ///< The voice of the looping sound, -1 when it is not running.

    void Idle() override { Hide(); }
    void OnDestroyObject() override { Hide(); }
    void OnDisable() override;
    void Awake() override;

    /// The objects of every collider of the gun's current opponent layers that overlaps the area, one entry
    /// per collider.
    std::vector<engine::GameObject*> AreaOverlap();
    /// A clear line from the part to the object's aim point; a blocked one plays the barrier's hit.
    bool ClearLine(engine::GameObject& target);

protected:
    void Show();
    void Hide();
    void PlayLoop();
    Gun_FindTarget* gun_FindTarget = nullptr;
    Gun_Data* gun_Data = nullptr;
};

/// One level of the burn gun: every opponent in the flame with a clear line, of a kind the gun hits, burns
/// for the level's `timeBurn` at the gun's damage a second; the flame deals no other damage.
class BurnGun_Attack : public AreaGunPart {
public:
    void Attack(engine::GameObject& target) override;
};

/// One level of the slowly gun: every opponent in the blast of a kind the gun hits and with a clear line is
/// slowed by the level's `intensitySlow` for `timeSlow` and takes the gun's damage.
class SlowlyGun_Attack : public AreaGunPart {
public:
    void Attack(engine::GameObject& target) override;
};

/// One level of the heal gun: it heals every friendly unit its finder lists by the gun's damage, showing
/// its healing ring; the target it is given is not used.
class HealGun_Attack : public PartGun_Attack, public IObjectDestroy {
public:
    std::string healRangeObj;  ///< Child path of the healing ring.
    FIELDS(healRangeObj)

    void Attack(engine::GameObject& target) override;
    void OnDestroyObject() override;
    void Awake() override;

private:
    Gun_FindTarget* gun_FindTarget = nullptr;
};

/// The burn gun's skill: a wave of fire that burns every opponent it sweeps for 1200 over 8 s.
class BurnGun_Skill : public Gun_Skill {
public:
    std::string damageWaveObj;  ///< Child path of the wave carrying a BurnAttacker.
    FIELDS_EXTEND(Gun_Skill, damageWaveObj)

    float timeAction() const override { return 0.2f; }

protected:
    void OnSkillBegin() override;
};

/// The slowly gun's skill: a wave of frost that freezes every opponent it sweeps for 5 s.
class SlowlyGun_Skill : public Gun_Skill {
public:
    std::string freezeWaveObj;  ///< Child path of the wave carrying a FreezeAttacker.
    FIELDS_EXTEND(Gun_Skill, freezeWaveObj)

    float timeAction() const override { return 0.2f; }

protected:
    void OnSkillBegin() override;
};

/// The heal gun's skill: for 5 s it drains everything on `layerTarget` within the gun's range, `damage` at
/// once and then every second (five pulses).
class HealGun_Skill : public Gun_Skill {
public:
    std::vector<std::string> layerTarget;
    std::string absorbObj;  ///< Child path of the drain's effect.
    float damage = 2000;
    FIELDS_EXTEND(Gun_Skill, layerTarget, absorbObj, damage)

    float timeAction() const override { return 5; }

protected:
    void OnSkillBegin() override;
    void OnSkillEnd() override;

private:
    engine::Routine IEAttack();
    engine::RoutineId attack_;
};

}  // namespace redoubt
