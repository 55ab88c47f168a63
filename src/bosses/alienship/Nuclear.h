#pragma once
// The alien ship's last phase: its nuclear core arms itself while the camera closes in, and its gauge
// fills over `timeDestroy` seconds. Destroyed in time, the core breaks apart in a chain of explosions;
// otherwise it becomes untouchable and detonates, and its shock wave hurts guns and heroes. Either way its
// end takes the ship off the field's count.
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "engine/physics/Collider.h"

namespace engine {
class Animator;
}

namespace redoubt {

class AlienShip;

class AlienShipNuclear : public engine::Component, public IObjectInit, public IVisible {
public:
    std::string loader = "Loader";
    std::string shieldObj = "CoreShield";  ///< Found from the core upwards: it covers the core until the phase.
    float timeDestroy = 30;
    std::string soundArm = "spider_rocket_setup";
    bool action = false;  ///< The countdown has ended: the core can no longer be hit.
    FIELDS(loader, shieldObj, timeDestroy, soundArm, action)

    void Init() override;
    bool IsVisible() override { return !action; }
    /// Plays the detonation.
    void Explosive();
    /// Takes the ship off the field's count, once.
    void Release();
    /// Sends the camera back out when the core goes while it has it closed in (destroyed as it arms).
    void EndView();

    void Awake() override;

private:
    engine::Routine IEAction();
    engine::Routine IEView(bool in, engine::Vec3 at);
    engine::Animator* anim_ = nullptr;
    bool viewedIn_ = false;  ///< The camera is closed in on the core, or going there.
    engine::Vec3 viewAt_{0, 0, 0};
};

/// The core's animated part: the events of its clips call these by name.
class AlienShipNuclearElement : public engine::Component {
public:
    engine::TemplateRef explosive;
    std::string soundActivate = "spider_gun_setup";
    std::string soundAbsorb = "explosive_absorb";
    std::string soundExplosive = "enemies_explosive_boss_2";
    FIELDS(explosive, soundActivate, soundAbsorb, soundExplosive)

    void SoundActivate();
    void SoundAbsorb();
    void SoundExplosive();
    void CallExplosive();
    void DestroyNuclear();
    /// Runs the operation an animation event names.
    void OnEvent(const std::string& name);

    void Awake() override;
};

/// The detonation's shock wave: guns on `layerTarget` take `damage`, heroes on `layerHero` `damageHero`,
/// both times `ratioDamage`.
class AlienShipNuclearWave : public engine::Component, public engine::ITriggerHandler {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    std::vector<std::string> layerHero;
    float damageHero = 0;
    FIELDS(layerTarget, damage, layerHero, damageHero)

    void OnTriggerEnter(engine::Collider& other) override;
};

/// The core destroyed in time: a chain of explosions over its points, 0.5 s apart, the final blast, and
/// 2 s later the core is gone.
class AlienShipNuclearDestroy : public Object_Destroy {
protected:
    void OnKnockedDown() override;

private:
    engine::Routine IEDestroyCore();
};

}  // namespace redoubt
