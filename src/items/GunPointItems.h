#pragma once
// The items that are built on a free gun point instead of being dropped on the road. While one is dragged
// every gun point shows, and the item jumps onto a free one under the finger; let go there, it is built on
// the point and stays for the rest of the battle, working like a small gun the player fires by tapping it.
// Let go anywhere else, it costs nothing and the gun points hide again.
//
// The energy wave charges a shock wave and releases it on a tap; the saw charges a cog that, on a tap, tours
// every enemy in reach and comes back; the super gun is a ready-built gun at level 5 that only shoots while
// its hellfire runs.
#include <functional>
#include <vector>

#include "battle/FindTarget.h"
#include "engine/input/Pointer.h"
#include "items/Items.h"
#include "units/Gun.h"
#include "units/GunAttack.h"
#include "units/GunPowers.h"

namespace engine {
class Animator;
}

namespace redoubt {

class GunPoint;

class ItemPushOnGunPoint : public Item {
public:
    /// Shows every gun point.
    void OnBegin() override;
    /// Switched off, and the gun points hidden again.
    void OnCancel() override;
    /// Snaps to the first free gun point within 0.5 of the finger, or follows the finger.
    void OnDrag(engine::Vec3 pos) override;
    /// Built on the point under it, or cancelled without one.
    void Action(engine::Vec3 pos) override;
    /// The item's own work, once it stands on its point.
    virtual void Action() = 0;

    GunPoint* gunPoint() const { return gunPoint_.Get(); }
    bool built() const { return built_; }

protected:
    void BuildOn(GunPoint& point);
    engine::Ref<GunPoint> gunPoint_;
    bool built_ = false;
};

/// Charges a shock wave every `timeLoad` seconds (up to `max` held) and releases one on a tap.
class EnergyWave : public ItemPushOnGunPoint, public engine::IPointerClick {
public:
    std::string highLightObj = "Ready";           ///< Shown while a charge is held.
    std::vector<std::string> nodeObjs;            ///< The charge lights, in the order they come on.
    std::vector<std::string> layerTarget{"Enemy"};
    float timeLoad = 20, damage = 50;
    int max = 1;
    std::string anim = "Core";                    ///< Child path of the animator with the "attack" state.
    FIELDS(highLightObj, nodeObjs, layerTarget, timeLoad, damage, max, anim)

    float Damage() const { return ItemDamage(damage); }
    int count() const { return c_; }
    void SetCount(int value);

    using ItemPushOnGunPoint::Action;
    void OnBegin() override;
    void Action() override;
    void OnPointerClick(engine::PointerEventData& e) override;
    /// How many charge lights are on at `t` seconds into a charge.
    static int LightsOn(float t, float timeLoad, int lights);

    void Awake() override;

private:
    engine::Routine IEAction();
    void ShowLights(int on);
    int c_ = 0;
    engine::Animator* anim_ = nullptr;
};

/// The energy wave's animation events: the charge drawn in, then the wave let go.
class EnergyWaveAnimation : public engine::Component {
public:
    std::string wave = "Wave";  ///< Child path (from the item) of the shock wave the clip lets go.
    FIELDS(wave)

    void OnAbsorb();
    void OnShockWave();
    void Awake() override;

private:
    EnergyWave* energyWave = nullptr;
};

/// The shock wave: a ring that grows from the item to `radius`, hitting each unit it reaches once.
class EnergyWave_Wave : public engine::Component {
public:
    float radius = 3.4f;  ///< World units the ring reaches.
    float time = 0.45f;   ///< Seconds it takes to get there.
    FIELDS(radius, time)

    std::vector<engine::ObjectId> targets;

    /// A unit touched by the ring: hit once if it is on the item's target layers.
    void OnTouch(engine::GameObject& unit);
    void OnEnable() override;
    void Awake() override;

private:
    engine::Routine IEGrow();
    EnergyWave* energyWave = nullptr;
};

/// Finds every enemy on the map the saw's cog can reach.
class Saw_FindTarget : public Base_FindTarget {
public:
    std::vector<MovementType> movementTypes{MovementType::road, MovementType::sea};
    FIELDS_EXTEND(Base_FindTarget, movementTypes)

    float range() const override { return 30; }
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return movementTypes; }
};

/// Charges a cog every `timeLoad` seconds; a tap sends it round every enemy in reach and back.
class Saw : public ItemPushOnGunPoint, public engine::IPointerClick {
public:
    engine::TemplateRef cogObjSource;
    float timeLoad = 20, damage = 50;
    std::string anim = "Housing";  ///< Child path of the animator with the "Open" and "Close" states.
    FIELDS(cogObjSource, timeLoad, damage, anim)

    float Damage() const { return ItemDamage(damage); }
    bool HasSaw() const { return hasSaw_; }
    /// Opens the housing for true, closes it for false.
    void SetHasSaw(bool value);
    bool action() const { return action_; }
    engine::GameObject* cogObj() const;

    using ItemPushOnGunPoint::Action;
    void OnBegin() override;
    void Action() override;
    void OnPointerClick(engine::PointerEventData& e) override;
    /// Sends the cog when one is ready and an enemy is in reach.
    void SendCog();
    /// Mounts a cog from the pool on the saw, or takes the mounted one away.
    void ActiveCog(bool value);
    void OnCogReturn();

    void Awake() override;

private:
    engine::Routine IEAction();
    bool hasSaw_ = false;
    bool action_ = false;
    engine::ObjectId cog_;
    Saw_FindTarget* saw_FindTarget = nullptr;
    engine::Animator* anim_ = nullptr;
};

/// The saw's animation events: the cog is mounted as the housing opens and taken away as it closes.
class SawAnimation : public engine::Component {
public:
    void ActiveCog(int value);
    void Awake() override;

private:
    Saw* saw = nullptr;
};

/// The saw's cog: visits each target in turn at `speed`, cutting it, then flies home.
class Cog : public engine::Component {
public:
    float speed = 5;
    engine::TemplateRef hitSource;  ///< The spark of a cut; may be empty.
    FIELDS(speed, hitSource)

    float damage = 0;
    void Attack(std::vector<engine::GameObject*> targets, std::function<void()> callBack);

private:
    engine::Routine IEAttack(std::vector<engine::ObjectId> targets, std::function<void()> callBack);
};

/// A ready-built gun at level 5 on the point: it shoots only while its hellfire runs, which it fires by
/// itself whenever a charge is ready; a gauge under it fills while the hellfire loads and empties as it runs.
class SuperGun : public ItemPushOnGunPoint, public IObjectDestroy, public engine::IPointerClick, public IVisible,
                 public IRangeDisplay {
public:
    std::string load = "Gauge/Fill";    ///< The hellfire gauge.
    std::string preview = "Preview";    ///< What is shown while it is dragged.
    std::string rangerObj = "Range";
    FIELDS(load, preview, rangerObj)

    using ItemPushOnGunPoint::Action;
    void OnBegin() override;
    void Action() override;
    void SetProcess(float value);
    float process() const { return process_; }
    void OnDestroyObject() override;
    void OnPointerClick(engine::PointerEventData& e) override;
    bool IsVisible() override { return built_; }
    void ShowRange(bool show) override;

    void Awake() override;
    void Start() override;

private:
    Gun_HellFire* gun_HellFire = nullptr;
    float process_ = 1;
};

class SuperGun_Attack : public Gun_Attack {
public:
    /// It needs no land of its own, unlike a bought gun, but a wrecked one falls silent like any other.
    bool canAction() const override;
    /// Only while the hellfire runs, or when one is ready to fire by itself.
    bool canAttack() const override;
};

class SuperGun_Data : public Gun_Data {
public:
    void Init() override;
};

class SuperGun_Skill : public Gun_Skill {
public:
    float timeAction() const override { return 0; }

protected:
    void OnSkillBegin() override {}
    void OnSkillEnd() override {}
};

}  // namespace redoubt
