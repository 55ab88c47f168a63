#pragma once
// A hero on the battlefield: a combat unit the player brings into the battle, moves and aims, and that
// otherwise fights on its own. One object made from the template its catalog entry names, of small
// components: the root (`Hero`: the idle hint and the range circle), its stats for its level (`Hero_Data`),
// its health (`Hero_Healthy`) with slow self-repair (`Hero_AutoHeal`), what its knock-down does
// (`Hero_Destroy`), its finder (`Hero_FindTarget`), a motor, an attack and an active skill.
//
// A hero object is made once per battle and slot and never destroyed during the battle: knocked down, it is
// switched off, and the hero bar brings the same object back where it fell when the reborn wait is over.
#include <string>

#include "battle/FindTarget.h"
#include "battle/Health.h"
#include "foundation/HeroCatalog.h"

namespace redoubt {

class Hero_Data;

/// The root of a hero: shows its idle hint after each initialisation and 5 s after the player last picked
/// or dropped it, and its range circle while it is selected.
class Hero : public engine::Component, public IObjectInit, public IObjectDestroy {
public:
    std::string rangeObj = "Range";  ///< Child path of the range circle.
    std::string hintObj = "Hint";    ///< Child path of the idle hint marker.
    FIELDS(rangeObj, hintObj)

    bool isShowRange() const;
    void ShowRange(bool active);
    void Hint();

    void Init() override;
    void OnDestroyObject() override;
    void Awake() override;

    Hero_Data* hero_Data = nullptr;

private:
    engine::Routine IEHint();
    engine::RoutineId hint_;
};

/// Scales the range circle to the hero's attack range when it first starts.
class HeroRangeObject : public engine::Component {
public:
    void Awake() override;
    void Start() override;

private:
    Hero_Data* hero_Data = nullptr;
};

/// The hero's stats: at every initialisation a fresh copy of its record at its level and skill levels,
/// its health raised by the VIP benefit once.
class Hero_Data : public Base_Data, public IObjectInit, public IMovementData {
public:
    std::string database;  ///< The hero's catalog entry (a HeroDatabase asset).
    FIELDS_EXTEND(Base_Data, database)

    const HeroDatabase* heroDatabase() const;
    const HeroData* heroData() const { return dynamic_cast<const HeroData*>(currentData.get()); }
    MovementType movementType() const override;
    /// The repair price: (1 − hp / max) × 0.7 × 200 in single precision, truncated.
    int costFix() const;
    static int CostFix(float currentHp, float maxHp);

    const BaseData* Source() const override;
    void Init() override;
    void Awake() override;

private:
    mutable const HeroDatabase* database_ = nullptr;
    Base_Healthy* base_Healthy = nullptr;
};

class Hero_AutoHeal;

/// A hero's health: every hit, counted or not, restarts the wait before self-repair.
class Hero_Healthy : public Base_Healthy {
public:
    void TakeDamage(engine::Component* taker, float loss) override;
    void Awake() override;

private:
    Hero_AutoHeal* hero_AutoHeal = nullptr;
};

/// Self-repair: 2 % of maximum health a second, from 5 s after the last hit taken or attack made.
class Hero_AutoHeal : public engine::Component, public IObjectDestroy {
public:
    static constexpr float kWait = 5, kTick = 1, kShare = 0.02f;
    /// (Re)arms the timer: the first tick 5 s from now, then one a second.
    void Action();
    void Heal();
    bool armed() const { return bool(timer_); }
    void OnDestroyObject() override;
    void Awake() override;

private:
    engine::Routine IEHeal();
    engine::RoutineId timer_;
    Base_Healthy* base_Healthy = nullptr;
};

/// At knock-down the hero is cleaned up and switched off, with a blast and its sound where it stood.
class Hero_Destroy : public engine::Component {
public:
    engine::TemplateRef effect{"fx/Explosive_type5"};
    std::string sound = "explosive_1";
    FIELDS(effect, sound)

    void Awake() override;
    void Start() override;
    void OnKnockedDown();

private:
    Base_Healthy* base_Healthy = nullptr;
};

/// The hero's finder: its level record's range and target types, around the hero.
class Hero_FindTarget : public Data_FindTarget {
public:
    void Awake() override;
};

}  // namespace redoubt
