#pragma once
// The parts both spider bosses are built of: a pod that guns aim at as if it were the spider, the blasts
// that break out of the hull as its health falls, the long death that leaves a wreck on the field, the
// road's end that takes every life, and the handlers of the spiders' animation events.
#include <string>
#include <vector>

#include "battle/Enemy.h"

namespace redoubt {

class ClipAnimation;
class PathMovement;

/// Lets a pod be found and ordered by target finders exactly as the spider that carries it.
class Spider_Element : public engine::Component, public IMovementData, public IEnemyMovement {
public:
    MovementType movementType() const override;
    float distanceExit() override;
    void Awake() override;

private:
    IMovementData* movementData = nullptr;
    IEnemyMovement* enemyMovement = nullptr;
};

/// A blast on the hull at each tenth of health lost, at most one per change of health.
class Spider_Hit : public engine::Component, public IObjectInit {
public:
    engine::TemplateRef explosiveSource;
    std::string posExplosive = "Body/Blasts";  ///< Child path; its children are the blast points.
    float hpMark = 0;                          ///< Health below which the next blast comes.
    FIELDS(explosiveSource, posExplosive, hpMark)

    void Init() override;
    void Awake() override;
    void Start() override;
    void OnHpChanged(float currentHp, float maxHp);

private:
    Base_Healthy* base_Healthy = nullptr;
};

/// The spider's death: the die animation, a chain of blasts along its body half a second apart, the final
/// blast, then the wreck, and a second later it leaves the enemy count and freezes where it fell.
class Spider_Destroy : public engine::Component, public IObjectInit {
public:
    engine::TemplateRef effSouce;
    engine::TemplateRef effEndSource;
    std::string brokenObj = "Body/Wreck";        ///< Child path of the wreck picture.
    std::vector<std::string> posExplosives;      ///< Child paths, in order.
    std::vector<std::string> sounds;
    std::string stateDie = "die";
    std::vector<std::string> hideOnWreck;        ///< Child paths of the live parts the wreck replaces.
    bool dying = false;
    FIELDS(effSouce, effEndSource, brokenObj, posExplosives, sounds, stateDie, hideOnWreck, dying)

    void Init() override;
    void Awake() override;
    void Start() override;
    void OnKnockedDown();

private:
    engine::Routine IEDestroy();
    Base_Healthy* base_Healthy = nullptr;
    ClipAnimation* clipAnimation = nullptr;
};

/// A spider at the end of its road takes every life the base has left and stays where it stands; near the
/// end it sounds the alarm as any enemy does.
class Spider_EndRoad : public Enemy_EndRoad {
protected:
    void OnEnd() override;
};

/// What the spider's animation events do: "Vibrate <intensity>" shakes the battle camera for half a second,
/// "PlaySound <key>" plays a sound, "LaserOn <path>" and "LaserOff <path>" switch the SpiderLaser of a
/// child. When a clip that does not loop ends, the walk (`idleState`) plays again, except for the states
/// that hold their last frame (the death).
class SpiderAnimationEvent : public engine::Component {
public:
    std::string idleState = "walk";
    std::vector<std::string> holdStates{"die"};
    FIELDS(idleState, holdStates)

    static void Vibrate(float intensity);
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnEvent(const std::string& event);
    ClipAnimation* clipAnimation = nullptr;
    int eventToken_ = 0, completeToken_ = 0;
};

/// A beam that shows while the component is switched on: the animation switches it. Each spawn starts
/// with it off.
class SpiderLaser : public engine::Component, public IObjectInit {
public:
    std::string laserObj = "Beam";  ///< Child path of the beam picture.
    FIELDS(laserObj)

    void Init() override { SetEnabled(false); Show(false); }
    void OnEnable() override { Show(true); }
    void OnDisable() override { Show(false); }
    /// Switches the beam of the part at `path` below `root` off.
    static void Off(engine::GameObject& root, const std::string& path);

private:
    void Show(bool on);
};

/// The harm of a spider's beam: while its object is on, every `interval` seconds it hurts each gun and
/// hero whose collider lies within `width` of the beam's line, from the object's position along its +x
/// axis for `length` units, by `damage` (or the spider's attack damage when 0) times the interval.
class SpiderBeam : public engine::Component {
public:
    std::vector<std::string> layerTarget{"Gun", "Hero"};
    float length = 18;
    float width = 0.45f;
    float damage = 0;   ///< Per second; 0: the spider's attack damage.
    float interval = 0.25f;
    std::string hitObj = "Hit";  ///< Child path of the glow placed where the beam first meets a target.
    FIELDS(layerTarget, length, width, damage, interval, hitObj)

    void OnEnable() override;

private:
    engine::Routine IEBurn();
    float DamagePerSecond() const;
};

}  // namespace redoubt
