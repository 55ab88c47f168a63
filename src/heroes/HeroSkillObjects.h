#pragma once
// The objects a hero's skill throws onto the field. The skill takes one from the pool, writes its values
// and fires it at the chosen point; from then on it flies and acts by itself, as every shot does.
#include <string>
#include <vector>

#include "battle/Combat.h"

namespace redoubt {

class BezierMovement;

/// A skill's great throw: it arcs from where it is over a point above the hero to its goal, showing its
/// flight's look on the way and, once down, its landing effect scaled to its radius, and acts there.
class ArcSkillObject : public engine::Component {
public:
    std::string particleObj = "Landed";  ///< Child path of the landing effect, scaled to the radius.
    std::string trailObj = "Flight";     ///< Child path of the flight's look.
    float timeLifeLanded = 1.2f;         ///< Seconds the landing effect stays before the object goes.
    FIELDS(particleObj, trailObj, timeLifeLanded)

    float range() const { return r_; }
    void SetRange(float value);
    /// Flies from where it is over `posUp` to `position`, and acts there.
    void Fire(engine::Vec3 position, engine::Vec3 posUp);
    void SetStateActive(bool landed);
    /// What it does where it lands.
    virtual void Action() = 0;
    void Awake() override;

protected:
    /// What of the layers stands within the radius.
    std::vector<engine::GameObject*> Within(const std::vector<std::string>& layers) const;

private:
    float r_ = 1;
    BezierMovement* bezierMovement = nullptr;
};

/// Dr. Lancer's charge: where it lands it freezes every enemy within its radius and, as the hero's
/// intrinsics allow, hurts them and shields and heals the allies there.
class DrLanceActiveSkill : public ArcSkillObject {
public:
    struct Freeze {
        std::vector<std::string> layers;
        float time = 0;
    };
    struct Damage {
        std::vector<std::string> layers;
        bool enabled = false;
        float damage = 0;
    };
    struct Shield {
        std::vector<std::string> layers;
        bool enabled = false;
        float time = 0;
    };
    struct Healing {
        std::vector<std::string> layers;
        bool enabled = false;
        float healOneSecond = 0;
        float time = 0;
    };

    std::string soundLand = "freeze_blast";
    FIELDS_EXTEND(ArcSkillObject, soundLand)

    Freeze freezeData;
    Damage damageData;
    Shield shieldData;
    Healing healingData;

    void Action() override;
    void FreezeAll();
    void TakeDamage();
    void BuffShield();
    void HealingAll();
};

class Zita_ActiveSkill;

/// Zita's thrown mine: it flies straight to its point and lays a mine there, of the plain, splitting or
/// heavy kind as her intrinsics allow, keeping at most her number of mines on the field.
class ZitaActiveSkill : public engine::Component {
public:
    std::vector<engine::TemplateRef> bombSources, bombSeparateSources, bombPowerSources;
    FIELDS(bombSources, bombSeparateSources, bombPowerSources)

    Zita_ActiveSkill* manager = nullptr;
    std::vector<std::string> layerTarget;
    float damage = 0;

    void Fire(engine::Vec3 goal);
    void SetBomb();
    void AddBombToQueue(engine::GameObject& bomb);
    void RemoveBomb(engine::GameObject& bomb);
    void Awake() override;

private:
    class PointMovement* pointMovement = nullptr;
};

}  // namespace redoubt
