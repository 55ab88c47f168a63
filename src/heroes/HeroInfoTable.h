#pragma once
// The hero panel: a tap on a selected hero's slot fills it with the hero's name, level, portrait, health
// with the repair price, the movement types it can hit and the choice of target order. It repairs the
// hero in full for money and changes its target order, and forgets the hero at any touch outside it.
#include <string>

#include "battle/FindTarget.h"
#include "engine/scene/Registry.h"

namespace redoubt {

class Base_Healthy;
class Hero_Data;
class Hero_FindTarget;
class Hero_Attack;
class HeroDatabase;
class TypeFindTargetItem;

class HeroInfoTable : public engine::Component {
public:
    std::string panel = "Panel";  ///< Child path of what is shown while a hero is set.
    std::string nameText = "Panel/Name", levelText = "Panel/Level", fixText = "Panel/ButtonFix/FixText";
    std::string avatar = "Panel/Avatar", bloodBar = "Panel/Blood/Fill", buttonFix = "Panel/ButtonFix";
    std::string targetDisplay = "Panel/Types", findTargetDisplay = "Panel/Targets";
    FIELDS(panel, nameText, levelText, fixText, avatar, bloodBar, buttonFix, targetDisplay, findTargetDisplay)

    static HeroInfoTable* Instance() { return instance_; }
    /// Shows a hero, but only while its range circle is shown (its slot or figure is selected); otherwise,
    /// and for null, clears the panel.
    static void SetHero(engine::GameObject* heroObj);
    engine::GameObject* heroObj() const;

    void Setup(engine::GameObject* heroObj);
    /// A full repair at the shown price, when the battle's money covers it; nothing otherwise.
    void Repair();
    void ChangeTarget(TypeFindTargetItem& item);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    Base_Healthy* base_Healthy = nullptr;
    Hero_Data* hero_Data = nullptr;
    Hero_FindTarget* hero_FindTarget = nullptr;
    Hero_Attack* hero_Attack = nullptr;
    const HeroDatabase* database = nullptr;

private:
    void OnHpChanged(float current, float max);
    /// Lights the choice of the hero's order.
    void MarkTarget(TypeFindTarget order);
    engine::GameObject* Part(const std::string& path) const;
    engine::ObjectId hero_;
    std::vector<engine::ObjectId> subscribed_;
    static inline HeroInfoTable* instance_ = nullptr;
};

}  // namespace redoubt
