#pragma once
// The shield-dropping enemy: dying, it leaves a shield bomb on the road. The bomb shows its bubble, bursts
// 3.5 s later and shields the enemies around it, and fades 9.5 s after the burst.
#include <string>
#include <vector>

#include "battle/Enemy.h"

namespace engine {
class Animator;
}

namespace redoubt {

/// Drops the bomb where its enemy falls, a little in front of the road.
class TKT21_Shield : public engine::Component {
public:
    engine::TemplateRef shieldSource;
    FIELDS(shieldSource)

    static constexpr float timeShield = 8;

    void OnKnockDown();
    void Awake() override;
    void Start() override;

private:
    Base_Healthy* base_Healthy = nullptr;
};

/// The bomb's timing: the bubble turned at random, the burst after 3.5 s with its sound, then `time` + 1.5 s
/// later the animator's "disapear", whose end switches the bomb off.
class BombShield : public engine::Component {
public:
    engine::TemplateRef explosive;
    std::string shield = "Shield";  ///< Child path of the bubble.
    FIELDS(explosive, shield)

    void Action(float time) { StartRoutine(IEAction(time)); }
    engine::Routine IEAction(float time);
    void Awake() override;

private:
    engine::Animator* anim = nullptr;
};

/// The burst of a shield bomb: as it appears, every enemy of its layers within `range` is shielded for
/// `time` seconds.
class ShieldPulse : public engine::Component {
public:
    std::vector<std::string> layerTarget{"Enemy", "EnemyAir"};
    float range = 1.8f;
    float time = TKT21_Shield::timeShield;
    FIELDS(layerTarget, range, time)

    int shielded = 0;  ///< How many units the last burst shielded.

    /// The burst comes in the first frame after it is switched on, once the pool has placed it.
    void OnEnable() override { pending_ = true; }
    void Update() override;

private:
    bool pending_ = false;
};

}  // namespace redoubt
