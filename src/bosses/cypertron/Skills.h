#pragma once
// The CyberTron's four skills: a piercing cannon shot aimed at a target, a wave that switches the guns it
// sweeps over off for a while, a salvo of curved rockets from its shoulder racks, and a sweep of its arm
// straight ahead. Each plays a state of the robot's ClipAnimation; the cannon, the rockets and the arm let
// go at an authored event of their state, the wave acts through the wave object that its state sends out.
// The cannon and the wave turn the robot's upper body toward the target (at most `turnSpeed` degrees a
// second) and back to the robot's own rotation afterwards. A body at rotation 0 faces -y.
#include <string>
#include <vector>

#include "bosses/cypertron/CyperTron.h"
#include "engine/physics/Collider.h"

namespace engine {
class Random;
}

namespace redoubt {

class CollisionCatcher;

/// Turns `body` toward the world rotation `target` by at most `maxStep` degrees; true once within 1 degree.
bool TurnBody(engine::Transform& body, float target, float maxStep);
/// The world rotation at which a body at `from` faces `aim` (its -y axis toward it); `current` when they meet.
float FacingRotation(engine::Vec2 from, engine::Vec2 aim, float current);
/// The point `distance` from `from` along the transform's -y axis in the world.
engine::Vec3 AheadOf(const engine::Transform& axes, engine::Vec3 from, float distance);

/// One rocket of a salvo: the rack it is set down at, its three control points and its delay.
struct SalvoRocket {
    engine::Vec3 from, p0, p1, aim;
    float delay = 0;
};
/// A salvo on `target` from racks at `racks`, each with its launch points: for launch point k of n in a rack,
/// the second control point lies 3 units out at k × 360 / n degrees; the first rocket falls on the target,
/// every later one 1 to 2 units around it; each is set down at a rack drawn at random, after 0 to 2 s.
std::vector<SalvoRocket> PlanSalvo(const std::vector<engine::Vec3>& racks,
                                   const std::vector<std::vector<engine::Vec3>>& launchPoints, engine::Vec2 target,
                                   engine::Random& random);

/// The cannon: aims while its fire state charges, and at the state's event sends a piercing shot 20 units
/// along its muzzle.
class CyperTron_BulletAction : public CyperTron_SkillAction {
public:
    std::string bodyRotate = "Body/Torso";
    std::string stateFire = "fire";
    std::string eventFire = "fire";
    engine::TemplateRef bulletSource;
    std::string posAttack;
    float turnSpeed = 20;
    bool isAction = false;  ///< The fire state has begun and the shot has not gone yet.
    FIELDS_EXTEND(CyperTron_SkillAction, bodyRotate, stateFire, eventFire, bulletSource, posAttack, turnSpeed, isAction)

    engine::ObjectId targetObj;
    float damage() const { return data() ? data()->damageBullet : 0.f; }
    void Stop() override;
    void Fire();

    void Start() override;
    void OnDestroy() override;

protected:
    engine::Routine IEAction() override;

private:
    int startToken_ = 0;
};

/// The switch-off wave: the body turns to the target, then the wave state sends the wave object out.
class CyperTron_DeactivateAction : public CyperTron_SkillAction {
public:
    std::string bodyRotate = "Body/Torso";
    std::string stateAction = "deactivate";
    std::string cyperTronDeactivate;  ///< Child path of the wave object.
    float turnSpeed = 20;
    FIELDS_EXTEND(CyperTron_SkillAction, bodyRotate, stateAction, cyperTronDeactivate, turnSpeed)

    void Stop() override;

protected:
    engine::Routine IEAction() override;
};

/// The rocket salvo: at its state's event every launch point of every rack sends a curved rocket that
/// first fans out in a star around its rack and then falls on the target, the first one exactly, the
/// others scattered 1 to 2 units around it.
class CyperTron_RocketAction : public CyperTron_SkillAction {
public:
    std::string stateFireRocket = "rocket";
    std::string eventFireRocket = "launch";
    engine::TemplateRef rocketSource;
    std::vector<std::string> posAttacks;  ///< Child paths of the racks; a rack's children are its launch points.
    FIELDS_EXTEND(CyperTron_SkillAction, stateFireRocket, eventFireRocket, rocketSource, posAttacks)

    float damage() const { return data() ? data()->damageRocket : 0.f; }
    void Fire();

    void Start() override;

protected:
    engine::Routine IEAction() override;
};

/// The arm sweep: at its state's event a piercing blow runs 20 units straight ahead of the robot, wherever
/// the target stands.
class CyperTron_SwingArmAction : public CyperTron_SkillAction {
public:
    std::string stateSwingArm = "swing";
    std::string eventSwingArm = "swing";
    engine::TemplateRef bulletSource;
    std::string posAttack;
    FIELDS_EXTEND(CyperTron_SkillAction, stateSwingArm, eventSwingArm, bulletSource, posAttack)

    float damage() const { return data() ? data()->damageSwingArm : 0.f; }
    void Fire();

    void Start() override;

protected:
    engine::Routine IEAction() override;
};

/// The wave object: every gun whose collider it newly touches is switched off for `timeDeactivate` seconds.
class CyperTronDeactivate : public engine::Component {
public:
    float timeDeactivate = 4;
    FIELDS(timeDeactivate)

    void OnCollision(engine::Collider* col);
    void Awake() override;
    void Start() override;

private:
    CollisionCatcher* catcher_ = nullptr;
};

}  // namespace redoubt
