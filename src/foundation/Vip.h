#pragma once
// The VIP ladder. The player's level is also the VIP level; each VIP level grants a fixed set of benefits
// that add up, step by step, to level 14. The battle and the menus read them through one record.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt {

/// The benefits of one VIP level, made fresh on every request.
struct VipBenefit {
    float ratioReducePriceUpgradeHero = 0;  ///< Share taken off the energy price of a hero's level-up.
    int moneyAddition = 0;                  ///< Battle money added at the start of every battle.
    float reduceTimeRebornHero = 0;         ///< Seconds taken off a hero's reborn time.
    float timeSkillHeroAddition = 0;        ///< Seconds added to a hero's active skill.
    float ratioDamageItem = 0;              ///< Items deal damage × (1 + this).
    float ratioHpHero = 0;                  ///< Heroes' health × (1 + this).
    bool rebornHeroImediate = false;        ///< A knocked-down hero returns at once, once per battle and slot.
    int healthyNormalAddition = 0;          ///< Base lives added in normal battles.
    int healthyTournamentAddition = 0;      ///< Base lives added in tournament and arena battles.
    bool x2ValueDailyGift = false;          ///< The daily gift counts double.
    float ratioValueGoldShop = 0;           ///< The shop's gold offers give × (1 + this).
    float ratioPowerOfGun = 0;              ///< Added to the guns' power factor.
    FIELDS(ratioReducePriceUpgradeHero, moneyAddition, reduceTimeRebornHero, timeSkillHeroAddition, ratioDamageItem,
           ratioHpHero, rebornHeroImediate, healthyNormalAddition, healthyTournamentAddition, x2ValueDailyGift,
           ratioValueGoldShop, ratioPowerOfGun)

    /// The benefits of a VIP level: nothing at 0 or below, the level-14 set above 14.
    static VipBenefit GetBenefit(int vipLevel);
    /// The benefits of the player's level, read afresh.
    static VipBenefit current();
    /// One line per benefit that is set, in field order, from the language tables.
    std::vector<std::string> GetDescribes() const;
};

/// One VIP level of the catalog: its badge, and the lines the VIP board shows for it.
class VIPDatabase : public engine::DataAsset {
public:
    int level = 0;
    engine::SpriteRef icon;
    FIELDS(level, icon)

    /// "VIP 3".
    std::string vipName() const;
    /// Levels 0 and 1 list all their benefits; later levels list only what is new or changed since the
    /// level below, then a closing line saying that the earlier benefits are included.
    std::vector<std::string> describes() const;
};

}  // namespace redoubt
