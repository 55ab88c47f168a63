#pragma once
// Status effects: slow, burn, freeze, stun, shield, healing and vulnerability on a unit, and the tints that
// show a frozen unit or a hacked gun.
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "engine/anim/Animator.h"


namespace redoubt {

/// The effects on one unit. Applications of one effect overlap and are counted; the effect runs while its
/// count is above 0, for the union of the applications' times. One pooled effect object per running effect
/// sits on the unit's body ("IceSlow", "IceFreeze", "Stun", "Shield", "Burn", "Vulnerable"); a unit immune to
/// an effect shows "Immunity" instead. A slowed unit animates at half speed and moves at 0.3 of its speed
/// (whatever intensity the attacker passes); a frozen or stunned one stands still. Burn and healing tick
/// once a second, the first tick at once.
class Base_Affect : public engine::Component,
                    public IAffect,
                    public ISlow,
                    public IBurn,
                    public IFreeze,
                    public IStun,
                    public IShield,
                    public IHealing,
                    public IVulnerable,
                    public IObjectDestroy {
public:
    bool canSlow = true, canBurn = true, canStun = true, canFreeze = true, canVulnerable = true;
    int countSlow = 0, countBurn = 0, countFreeze = 0, countStun = 0, countShield = 0;
    std::vector<float> vulnerableValues;  ///< One per vulnerability since the list was emptied; 0 once over.
    int countVulnerable = 0;
    int countHealing = 0;
    FIELDS(canSlow, canBurn, canStun, canFreeze, canVulnerable, countSlow, countBurn, countFreeze, countStun,
           countShield, vulnerableValues, countVulnerable, countHealing)

    static constexpr const char* kSlow = "IceSlow";
    static constexpr const char* kFreeze = "IceFreeze";
    static constexpr const char* kStun = "Stun";
    static constexpr const char* kShield = "Shield";
    static constexpr const char* kBurn = "Burn";
    static constexpr const char* kVulnerable = "Vulnerable";
    static constexpr const char* kImmunity = "Immunity";

    void CleanAffects() override;
    void Slow(float intensity, float time) override;
    bool IsSlow() const override { return countSlow > 0; }
    void Burn(float damage, float time) override;
    bool IsBurn() const override { return countBurn > 0; }
    void Freeze(float time) override;
    bool IsFreeze() const override { return countFreeze > 0; }
    void Stun(float time) override;
    bool IsStun() const override { return countStun > 0; }
    void BuffShield(float time) override;
    void Healing(float healOneSecond, float time) override;
    void Vulnerable(float time, float vulnerableValue) override;
    void OnDestroyObject() override { CleanAffects(); }

    bool IsShield() const { return countShield > 0; }
    bool IsVulnerable() const { return countVulnerable > 0; }
    bool IsHealing() const { return countHealing > 0; }
    /// The largest vulnerability running, 0 when none is.
    float vulnerableValue() const;
    /// The effect object shown for an effect, or null.
    engine::GameObject* effectObject(const char* name) const;
    engine::GameObject* effectImmunity() const;

    void Awake() override;

private:
    enum Timed { kSlowed, kFrozen, kStunned, kShielded, kTimedCount };
    int& Count(Timed t);
    void StartTimed(Timed t, float time);
    void EndTimed(Timed t);
    void EndBurn();
    void EndVulnerable();
    void EndHealing() { --countHealing; }
    bool Alive() const;
    void ShowImmunity();
    engine::GameObject* Attach(const char* name);
    /// Takes an effect object off the unit: moved 1000 units back and switched off 2 s later, or at once.
    void Detach(engine::ObjectId& effect, bool later);
    void ApplyAnimationSpeeds();
    engine::Routine IEEnd(Timed t, float time);
    engine::Routine IEBurn(float damage, float time);
    engine::Routine IEVulnerable(float time, float value);
    engine::Routine IEHealing(float healOneSecond, float time);

    engine::ObjectId effects_[kTimedCount];
    engine::ObjectId effectBurn_, effectVulnerable_, effectImmunity_;
    std::vector<engine::RoutineId> ends_[kTimedCount];
    std::vector<engine::Ref<engine::Animator>> animators_;
    IDamageable* damageable_ = nullptr;
    IHealthy* healthy_ = nullptr;
    IHeal* heal_ = nullptr;
    uint64_t cleanings_ = 0;  ///< Counts clean-ups, so a routine that a clean-up stopped mid-step ends there.
};

/// The frozen look of a unit: the sprites of its body (and the overlay renderers of its Body) tinted icy.
/// Added on demand to the body anchor's object.
class FrozenFace : public engine::Component {
public:
    engine::Color c{0, 0.101960786f, 0.6039216f, 1};
    FIELDS(c)

    static void Force(engine::GameObject& target);
    static void Clean(engine::GameObject& target);
    void SetFrozen(float strength);
};

/// The hacked look of a gun: its sprites tinted red. Added on demand like FrozenFace.
class OverHitFace : public engine::Component {
public:
    engine::Color c{1, 0, 0, 1};
    FIELDS(c)

    static void Force(engine::GameObject& target);
    static void Clean(engine::GameObject& target);
    void SetOverHit(float strength);

private:
    struct Kept {
        engine::ObjectId object;
        engine::Color color;
    };
    std::vector<Kept> kept_;  ///< Each tinted sprite's own colour, to blend from.
};

}  // namespace redoubt
