#pragma once
// The spiders' weapon pods: gun pods that pop out of the body and fire an ordinary enemy weapon while up,
// rocket pods that throw a ring of twenty curved rockets at a marked area of the map, and the aimed laser
// that turns the upper body toward a point while its animation plays. A pod that is destroyed blows up and
// is gone for the rest of the battle.
#include <functional>
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "enemies/EnemyAttack.h"

namespace redoubt {

class ClipAnimation;

/// The turn of a part about the screen axis toward an aim, at most `degreesPerSecond` a second: the
/// angle between two rotations, in degrees, is the shorter way round.
float SpiderTurnToward(float fromDegrees, float toDegrees, float maxStep);
float SpiderAngleBetween(float a, float b);
/// The local rotation of `part` that points its parent's forward axis (+x) at a world point; 0 when the
/// point lies on the part.
float SpiderAimAt(const engine::Transform& part, engine::Vec2 target);

/// A gun pod: raised ("Apear", then up once the clip's "OnShow" event comes) and lowered ("Hide"); a
/// target from its first rise on; its wreck and blast when destroyed, after which `parent` is off.
class SpiderGunAction : public engine::Component, public IVisible, public IObjectInit {
public:
    std::string destroyObj = "Wreck";  ///< Path of the wreck picture from the object that holds `parent`.
    engine::TemplateRef explosiveSource;
    std::string parent = ".";          ///< What goes when the pod is destroyed: "." the pod, ".." its holder, or a child path.
    std::string soundSetup = "spider_gun_setup";
    bool show = false;
    bool visible = false;
    FIELDS(destroyObj, explosiveSource, parent, soundSetup, show, visible)

    bool IsVisible() override { return visible; }
    void Init() override;
    void Show();
    void OnShow();
    void Hide();
    void OnHide() {}
    void DestroyGun();
    bool alive() const;
    engine::GameObject* parentObject() const;
    engine::GameObject* wreck() const;

    void Awake() override;
    void Start() override;

private:
    Base_Healthy* base_Healthy = nullptr;
    ClipAnimation* anim = nullptr;
};

/// A gun pod's laser: fires only while its pod is up.
class SpiderGun_Attack_LaserGun : public Enemy_Attack_LaserGun {
public:
    bool canAttack() const override;
    void Awake() override;

private:
    SpiderGunAction* gunAction = nullptr;
};

/// A gun pod's machine gun: fires only while its pod is up.
class SpiderGun_Attack_MachineGun : public Enemy_Attack_MachineGun {
public:
    bool canAttack() const override;
    void Awake() override;

private:
    SpiderGunAction* gunAction = nullptr;
};

/// A rocket pod: it opens ("Show"), throws its salvo 3.5 s later and closes 2 s after that.
class SpiderRocketAction : public engine::Component, public IVisible, public IObjectInit {
public:
    std::vector<std::string> layerTarget{"Gun", "Hero"};
    engine::TemplateRef rocketObjSource;
    std::string destroyObj = "Wreck";  ///< Path from the pod's parent of the wreck picture.
    engine::TemplateRef explosiveSource;
    std::string barrels = "Barrels";   ///< Child path; its children are the launch points.
    std::string targetsObj = "FlagSpiderRocket";  ///< The map object whose children are the target points.
    bool visible = false;
    FIELDS(layerTarget, rocketObjSource, destroyObj, explosiveSource, barrels, targetsObj, visible)

    std::vector<engine::Vec3> posTargets;

    bool IsVisible() override { return visible; }
    void Init() override;
    void Fire();
    void Attack();
    void Hide();
    void DestroyGun();
    bool alive() const;

    void Awake() override;
    void Start() override;

private:
    engine::Routine IEAction();
    void FindTargets();
    Base_Healthy* base_Healthy = nullptr;
    Base_Data* data = nullptr;
    ClipAnimation* anim = nullptr;
};

/// The aimed laser: the upper body turns toward a point at 10 degrees a second while the laser clip
/// plays, then back to rest.
class SpiderLaserAction : public engine::Component, public IObjectInit {
public:
    std::string bodyUp = "Body/Top";
    std::string stateAttackLaser = "laser";
    std::string stateAttackLaserEnd = "laser_end";
    bool isAction = false;
    float speedRotate = 10;
    FIELDS(bodyUp, stateAttackLaser, stateAttackLaserEnd, isAction, speedRotate)

    /// Replaces any shot under way; `end` plays the final shot's clip.
    void Fire(engine::Vec3 position, bool end);
    void Cancel();
    void Init() override { Cancel(); }
    engine::Transform* top() const;

    void Awake() override;

private:
    engine::Routine IEAction(engine::Vec3 position, bool end);
    ClipAnimation* clipAnimation = nullptr;
};

/// The gun pods' cycle of either spider, for as long as the routine runs: the pods rise two by two a second
/// apart, fire for 6 s, sink the same way and rest 5 s; a destroyed pod is left out.
engine::Routine CycleGunPods(std::function<size_t()> count, std::function<SpiderGunAction*(size_t)> pod);

}  // namespace redoubt
