#pragma once
// Ben: lasting laser beams on up to seven enemies at once, each beam free to leap on along a chain of
// enemies close behind one another; barriers stop them. His skill overcharges the lasers for a while: more
// damage, longer chains, wider leaps. He does not walk but jumps: he fades out, is put down at the goal and
// fades in while the rotors of his rig spin up. His drones and rockets are in heroes/BenDrones.h.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "heroes/HeroAttack.h"
#include "heroes/HeroMotor.h"

namespace redoubt {

class Ben_ActiveSkill;
class Ben_Motor;
class Ben_Rotate;
class ClipAnimation;

/// Ben's lasers. Every attack tick damages every linked enemy once; the beams are shown in between.
class Ben_Attack : public Drone_Attack {
public:
    static constexpr int maxAttack = 7;
    std::vector<std::string> layerBarrier;        ///< What stops a beam.
    engine::TemplateRef laserSource{"fx/heroes/BenLaser"};  ///< One beam (a Line).
    std::string posAttack = "Body/Emitter";        ///< Where the beams start.
    FIELDS_EXTEND(Drone_Attack, layerBarrier, laserSource, posAttack)

    std::vector<engine::ObjectId> targetsActive;  ///< The primaries, in the order they were taken.
    /// Each primary's chain; the primary is its first link.
    std::map<uint64_t, std::vector<engine::ObjectId>> targetsActiveSpread;
    /// The beam shown for each link of each primary's chain.
    std::map<uint64_t, std::map<uint64_t, engine::ObjectId>> laserActivateSpread;

    float damage() const override;
    bool canAttack() const override;
    bool hasIntrinsic1() const;
    /// The longest leap from one link to the next: 1, or twice the finder's range while overcharged.
    float distanceSpread() const;
    /// The chain held for a primary, or null.
    const std::vector<engine::ObjectId>* ChainOf(engine::ObjectId primary) const;
    /// Beams shown now.
    int BeamCount() const;
    void CancelFire() {}

    /// Starts afresh: whatever he held before he was knocked down is let go.
    void Init() override;
    void Awake() override;

protected:
    void Attack(engine::GameObject& target) override;
    void OnIdle() override;

private:
    void ChainStep(engine::ObjectId primary);
    /// Hits one link from a point (linking its beam first); false when a barrier took the hit.
    bool HitLink(engine::ObjectId primary, size_t index, engine::Vec3 from);
    void Dropped(engine::ObjectId primary, engine::ObjectId link, engine::ObjectId beam);
    engine::Vec3 EmitterPosition() const;

    Ben_ActiveSkill* activeSkill = nullptr;
    Hero_Data* hero_Data = nullptr;
    Ben_Motor* ben_Motor = nullptr;
    Hero_AutoHeal* hero_AutoHeal = nullptr;
    uint32_t barriers_ = 0;
};

/// The overcharge: used by a tap; for the skill's time in use the lasers hit harder and reach further.
class Ben_ActiveSkill : public Hero_ActiveSkill {
public:
    engine::TemplateRef shockwaveSource{"fx/heroes/BenShockwave"};
    FIELDS(voice, shockwaveSource)

    bool IsSkill = false;

    float range() const override { return 0; }
    void Action(engine::Vec3 position, std::function<void(float)> callBack) override;
    void OnDestroyObject() override;

private:
    engine::Routine IEOvercharge(float seconds);
};

/// Ben's jump: fade out, put down at the goal, fade in. A move order always re-picks his targets.
class Ben_Motor : public Base_Motor, public IMovement {
public:
    std::string stateIdle = "idle", stateFadeIn = "fadeIn", stateFadeOut = "fadeOut";
    std::vector<std::string> voices;  ///< Sound keys; one is played at each order.
    FIELDS_EXTEND(Base_Motor, stateIdle, stateFadeIn, stateFadeOut, voices)

    bool IsMoving = false;

    void SetDestination(engine::Vec3 goal, std::function<void(bool)> callBack) override;
    bool CanMove() override { return true; }

    void Awake() override;

protected:
    void OnDestroyMotor() override { IsMoving = false; }

private:
    engine::Routine IEJump(engine::Vec3 goal, std::function<void(bool)> callBack);
    /// Plays a state on the first three animations and answers the first one's clip length.
    float PlayAll(const std::string& state);

    std::vector<ClipAnimation*> clipAnimations;
    Drone_Attack* attack = nullptr;
    std::vector<Ben_Rotate*> ben_Rotates;
};

/// A rotor of Ben's rig: it cruises, bursts for two seconds after each jump and slows back to cruise.
class Ben_Rotate : public engine::Component {
public:
    float maxSpeed = 20;
    FIELDS(maxSpeed)

    float speed = 20;
    float timeSpeedUp = 0;

    void SpeedUp();
    void Awake() override { speed = maxSpeed; }
    void Update() override;
};

}  // namespace redoubt
