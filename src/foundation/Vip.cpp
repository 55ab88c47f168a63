/*
 * Works out what a VIP level grants and describes it in lines of rich text. GetBenefit adds up the
 * steps of the levels reached, GetDescribes turns the fields that are set into catalog texts, and
 * VIPDatabase::describes compares the lines of two neighbouring levels to find what the higher one
 * brings. Because finished lines are compared, wording and number format affect the result.
 */
#include "foundation/Vip.h"

#include <algorithm>
#include <fmt/format.h>

#include "foundation/CatalogLinks.h"
#include "foundation/GameDatas.h"
#include "foundation/TextTags.h"

namespace redoubt {

namespace {
constexpr const char* kMoneyIcon = "<sprite name=\"money\">";

// field is the tail of the text key: moneyAddition looks up vip_benefit_moneyAddition.
std::string Line(const char* field, const std::vector<std::string>& values = {}) {
    return tags::FormatText(CatalogLinks::Get().Text(fmt::format("vip_benefit_{}", field)), values);
}

std::string Percent(float ratio) { return tags::Number(ratio * 100); }
}  // namespace

// The tests are separate, not an else chain, so a level keeps what lower ones gave: at level 8,
// ratioDamageItem has 0.1 from level 5 and 0.1 from level 8. Levels above 14 add nothing more.
VipBenefit VipBenefit::GetBenefit(int vipLevel) {
    VipBenefit b;
    if (vipLevel >= 1) b.moneyAddition += 100;
    if (vipLevel >= 2) b.ratioReducePriceUpgradeHero += 0.1f;
    if (vipLevel >= 3) b.reduceTimeRebornHero += 4;
    if (vipLevel >= 4) b.timeSkillHeroAddition += 4;
    if (vipLevel >= 5) b.ratioDamageItem += 0.1f;
    if (vipLevel >= 6) b.ratioHpHero += 0.05f;
    if (vipLevel >= 7) b.rebornHeroImediate = true;
    if (vipLevel >= 8) b.ratioDamageItem += 0.1f;
    if (vipLevel >= 9) b.healthyNormalAddition += 3;
    if (vipLevel >= 10) b.healthyTournamentAddition += 3;
    if (vipLevel >= 11) b.x2ValueDailyGift = true;
    if (vipLevel >= 12) b.ratioValueGoldShop += 0.05f;
    if (vipLevel >= 13) b.reduceTimeRebornHero += 4;
    if (vipLevel >= 14) b.ratioPowerOfGun += 0.12f;
    return b;
}

VipBenefit VipBenefit::current() { return GetBenefit(GameDatas::playerLevel()); }

std::vector<std::string> VipBenefit::GetDescribes() const {
    std::vector<std::string> lines;
    // The order of these tests is the order of the lines, not that of the levels: the hero price
    // from level 2 comes before the money from level 1.
    if (ratioReducePriceUpgradeHero > 0) lines.push_back(Line("ratioReducePriceUpgradeHero", {Percent(ratioReducePriceUpgradeHero)}));
    if (moneyAddition > 0) lines.push_back(Line("moneyAddition", {tags::Number(moneyAddition), kMoneyIcon}));
    if (reduceTimeRebornHero > 0) lines.push_back(Line("reduceTimeRebornHero", {tags::Number(reduceTimeRebornHero)}));
    if (timeSkillHeroAddition > 0) lines.push_back(Line("timeSkillHeroAddition", {tags::Number(timeSkillHeroAddition)}));
    if (ratioDamageItem > 0) lines.push_back(Line("ratioDamageItem", {Percent(ratioDamageItem)}));
    if (ratioHpHero > 0) lines.push_back(Line("ratioHpHero", {Percent(ratioHpHero)}));
    if (rebornHeroImediate) lines.push_back(Line("rebornHeroImediate"));
    if (healthyNormalAddition > 0) lines.push_back(Line("healthyNormalAddition", {tags::Number(healthyNormalAddition)}));
    if (healthyTournamentAddition > 0)
        lines.push_back(Line("healthyTournamentAddition", {tags::Number(healthyTournamentAddition)}));
    if (x2ValueDailyGift) lines.push_back(Line("x2ValueDailyGift"));
    if (ratioValueGoldShop > 0) lines.push_back(Line("ratioValueGoldShop", {Percent(ratioValueGoldShop)}));
    if (ratioPowerOfGun > 0) lines.push_back(Line("ratioPowerOfGun", {Percent(ratioPowerOfGun)}));
    return lines;
}

std::string VIPDatabase::vipName() const { return fmt::format("VIP {}", level); }

std::vector<std::string> VIPDatabase::describes() const {
    std::vector<std::string> lines = VipBenefit::GetBenefit(level).GetDescribes();
    // Level 1 has no lower benefits to leave out, so its full list is returned without the closing
    // line.
    if (level < 2) return lines;
    std::vector<std::string> before = VipBenefit::GetBenefit(level - 1).GetDescribes();
    // A benefit that grew stays, because its number changed: item damage is 20 at level 8 against
    // 10 at level 7. That works only while the catalog text shows its {0}.
    std::erase_if(lines, [&](const std::string& l) { return std::find(before.begin(), before.end(), l) != before.end(); });
    lines.push_back(tags::Colored(CatalogLinks::Get().Text("vip_includePrevios"), tags::kGold));
    return lines;
}

REGISTER_DATA(VIPDatabase)

}  // namespace redoubt
