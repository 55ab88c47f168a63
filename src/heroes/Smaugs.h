#pragma once
// Smaugs: curved fireballs that, by his intrinsics, set their target burning, leave it open to harder
// hits and pay more gold for a kill; his skill throws one great fireball over his head onto a point.
#include <string>
#include <vector>

#include "heroes/HeroAttack.h"
#include "heroes/HeroSkillObjects.h"

namespace redoubt {

class Smaugs_Attack : public Hero_Attack {
public:
    std::string posAttack = "Body/Hand";
    engine::TemplateRef bulletSource{"fx/heroes/SmaugsFireball"}, explosiveSource{"fx/explosion_small"};
    FIELDS_EXTEND(Drone_Attack, posAttack, bulletSource, explosiveSource)

    /// The middle control point: the chord's middle, pushed sideways by `bend` times the chord.
    static engine::Vec3 MiddlePoint(engine::Vec3 s, engine::Vec3 e, float bend);
    /// What a fireball does where it lands, to the target chosen when it was thrown.
    void Land(engine::GameObject* target);

protected:
    void Attack(engine::GameObject& target) override;
};

class Smaugs_ActiveSkill : public Hero_ActiveSkill {
public:
    std::vector<std::string> layerTarget;
    engine::TemplateRef skillSource{"fx/heroes/SmaugsSkill"};
    FIELDS(voice, layerTarget, skillSource)

    float range() const override { return 2.6f; }
    float damage() const;
    float damageBurn() const;
    float timeBurn() const;
    void Action(engine::Vec3 position, std::function<void(float)> callBack) override;
    void Awake() override;

private:
    class Hero_Motor* hero_Motor = nullptr;
};

/// Smaugs' great fireball: where it lands it hurts and sets burning everything of its layers within its
/// radius.
class SmaugsActiveSkill : public ArcSkillObject {
public:
    struct Data {
        std::vector<std::string> layers;
        float damage = 0, burnDamage = 0, burnTime = 0;
    };
    Data data;
    void Action() override;
};

}  // namespace redoubt
