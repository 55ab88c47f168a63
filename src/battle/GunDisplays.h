#pragma once
// Small displays of the gun bar, the built-gun panel and the gun cards: rank and level marks, a gun's
// figures, the upgrade button's look, the movement types a unit can hit and the target-order choices.
#include <string>
#include <vector>

#include "battle/FindTarget.h"
#include "battle/Map.h"
#include "engine/scene/Registry.h"
#include "foundation/UnitData.h"

namespace redoubt {

/// Mark i shows exactly when i < the rank. Without listed marks, the children in order.
class GunRankDisplay : public engine::Component {
public:
    std::vector<std::string> rankObjs;
    FIELDS(rankObjs)
    void SetRank(int rank);
};

class GunLevelDisplay : public engine::Component {
public:
    std::vector<std::string> levelObjs;
    FIELDS(levelObjs)
    void SetLevel(int level);
};

/// Damage, range, attacks per second (two decimals) and maximum health; each text may be absent.
class GunPropertiesDisplay : public engine::Component {
public:
    std::string damageText, rangeText, speedText, hpText;
    FIELDS(damageText, rangeText, speedText, hpText)
    void Setup(const AttackData& gunData);
    /// 1 / seconds between attacks, rounded to 2 decimals with halves to the even neighbour.
    static float AttacksPerSecond(float timeAttack);
    static std::string Number(float v);
};

/// The look of the panel's upgrade button.
class ButtonUpgradeGun : public engine::Component {
public:
    std::string image, text, upgradeEffect, Price;
    engine::SpriteRef Normal, Max;
    FIELDS(image, text, upgradeEffect, Price, Normal, Max)
    void SetActiveState(bool active, bool canUpgrade);
    void SetVisualMaxUpgrade(bool max);
};

/// One movement type: its name, its icon, and a strike-through when the unit cannot hit it.
class TypeTargetItem : public engine::Component {
public:
    std::string icon, line, type;
    std::vector<engine::SpriteRef> iconSprs;  ///< By movement type.
    FIELDS(icon, line, type, iconSprs)
    void Active(bool active, MovementType movementType);
};

struct TypeTargetStruct {
    MovementType movementType = MovementType::road;
    std::string typeTargetItem;  ///< Child path.
    FIELDS(movementType, typeTargetItem)
};

class TypeTargetDisplay : public engine::Component {
public:
    std::vector<TypeTargetStruct> structs;
    FIELDS(structs)
    void Setup(const std::vector<MovementType>& typeTargets);
};

/// A target-order choice, drawn as an icon; the panel's handler reads its order when it is pressed.
/// `nameKey` is the language key of the order's word.
class TypeFindTargetItem : public engine::Component {
public:
    TypeFindTarget typeFindTarget = TypeFindTarget::nearest;
    std::string text, nameKey;
    FIELDS(typeFindTarget, text, nameKey)
    void Active(bool) {}
};

/// The row of target orders. Five words side by side do not fit a panel at a readable size, so the row
/// shows icons and `chosenText` names the chosen order once.
class TypeFindTargetDisplay : public engine::Component {
public:
    std::string chosenText;  ///< Child path of the chosen order's word.
    FIELDS(chosenText)
    std::vector<TypeFindTargetItem*> typeFindTargetItems;
    /// The items below it, collected on first use: a panel may bind them before the row first wakes.
    const std::vector<TypeFindTargetItem*>& Items();
    void Setup(TypeFindTarget) {}
    /// Rings the chosen order's icon and names it.
    void ShowChosen(TypeFindTarget order);
    void Awake() override;
};

}  // namespace redoubt
