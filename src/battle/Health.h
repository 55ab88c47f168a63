#pragma once
// Health: the one place where damage becomes lost hit points, and the small bar above a unit.
#include <string>
#include <vector>

#include "battle/Combat.h"

namespace redoubt {

class Base_Affect;

/// The hit points of every combat unit. It decides which hits count (not off the map, not hidden, not down,
/// not immortal, not shielded), raises hits on vulnerable units, keeps the points within 0 and the maximum
/// (`maxHp` of the unit's data copy, read on every use), and tells its listeners of every change, hit and
/// knock-down. A unit carries Base_Data and Base_Affect beside it.
class Base_Healthy : public engine::Component,
                     public IObjectInit,
                     public IObjectDestroy,
                     public IHealthy,
                     public IDamageable,
                     public IHeal {
public:
    std::string healName;  ///< The pooled effect shown on each heal; empty: none.
    bool Immortal = false;
    float hp = 0;
    FIELDS(healName, Immortal, hp)

    /// (hit points as requested, before clamping; the maximum).
    Multicast<float, float> onHpChanged;
    Multicast<> onKnockedDown;
    Multicast<engine::GameObject*> onKnockedDownDynamic;
    Multicast<> onTakeDamage;

    /// The map's bounds for damage: |x| up to 10.24 and |y| up to 7.68, or 10.24 on the stages of the
    /// taller maps, which the battle camera lists (`Camera_Movement::LevelsExtra`).
    static constexpr float kHalfWidth = 10.24f, kHalfHeight = 7.68f, kHalfHeightTall = 10.24f;

    float maxHp() const;
    float currentHp() const { return hp; }
    /// Sets the points through the unit's own setter (which subclasses may change) without any
    /// knock-down.
    void SetCurrentHp(float value) { SetHp(value); }
    bool IsMaxHp() const { return hp >= maxHp(); }
    bool IsOutScreen() const;
    /// Kills the unit outright: points to 0, then the knock-down callbacks; nothing when it is down.
    void KnockedDown();

    void Init() override;
    void OnDestroyObject() override;
    float GetCurrentHp() override { return hp; }
    bool IsLife() override { return hp > 0; }
    void TakeDamage(engine::Component* taker, float loss) override;
    void Heal(float damageHeal) override;
    bool CanHeal() override { return hp > 0; }

    void Awake() override;

protected:
    /// The setter of the points: stores them clamped, then tells `onHpChanged` the value as requested.
    virtual void SetHp(float value);
    /// What a hit does once a subclass has had its say.
    void ApplyDamage(float loss);

    Base_Data* base_Data = nullptr;
    Base_Affect* base_Affect = nullptr;
    std::vector<IVisible*> visibles;
};

/// The health bar above a unit: shown while the unit is hurt but alive (or always), its fill the share of
/// health left, and a warning once it is down to a fifth.
class BloodBar : public engine::Component {
public:
    std::string bloodBar = "Fill";  ///< Child path of the sprite whose fill shows the health.
    std::string sosObj;             ///< Child path of the low-health warning; may be empty.
    bool showAlways = false;
    FIELDS(bloodBar, sosObj, showAlways)

    void Awake() override;
    virtual void OnHpChanged(float currentHp, float maxHp);
};

}  // namespace redoubt
