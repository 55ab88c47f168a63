#pragma once
// The mini gun family: a turning twin barrel that hits its kept target on every shot, behind a clear line
// of sight; while its skill runs (5 s) it also holds a burning beam on the target that adds 150 a shot.
#include <string>
#include <vector>

#include "units/GunAttack.h"
#include "units/GunPowers.h"

namespace engine {
class Random;
}

namespace redoubt {

class GunAnim;

/// The part of one mini gun level.
class MiniGun_Attack : public PartGunRotate_Attack, public IObjectDestroy {
public:
    std::vector<std::string> layerBarrier;  ///< Layers that stop a line of sight.
    std::vector<std::string> soundShoot;    ///< Sound keys; the last entry is never chosen when there are more.
    std::string gunAnim;                    ///< Child path of the head's firing look; empty: none.
    engine::TemplateRef laserSource;        ///< The skill's beam.
    FIELDS_EXTEND(PartGunRotate_Attack, layerBarrier, soundShoot, gunAnim, laserSource)

    static constexpr float kSkillDamage = 150;
    engine::ObjectId laserObj;

    void Attack(engine::GameObject& target) override;
    void Idle() override;
    void OnDestroyObject() override { Idle(); }
    void Awake() override;

    /// The point a line from `from` to the target stops at, and whether it reached the target.
    static bool LineOfSight(engine::Scene& scene, engine::Vec2 from, engine::GameObject& target, uint32_t barriers,
                            engine::Vec3* hitPoint);
    /// The index of the shot sound: any entry but the last, or the only one.
    static int SoundIndex(int count, engine::Random& random);

private:
    GunAnim* anim_ = nullptr;
    Gun_Skill* gun_Skill = nullptr;
};

class MiniGun_Skill : public Gun_Skill {
public:
    float timeAction() const override { return 5; }
};

}  // namespace redoubt
