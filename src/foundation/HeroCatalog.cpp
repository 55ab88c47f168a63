/*
 * Works out a hero's stats from authored data and saved progress, and writes the texts that
 * describe them. GetData copies the hero's base record, adds the shared growth and lets the hero's
 * own GrowMainSkill raise its main skill. The text methods put numbers from such records into
 * localized lines, found by a key made of the hero's prefix, a suffix and sometimes an index.
 * Progress is kept in GameDatas; most setters here save first and then post events, so that
 * listeners read the new state. Some game modes replace saved levels with fixed ones, which also
 * changes stats and texts.
 */
#include "foundation/HeroCatalog.h"

#include <fmt/format.h>

#include "foundation/CatalogLinks.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/TextTags.h"

namespace redoubt {

using tags::Number;

namespace {
CatalogLinks& Links() { return CatalogLinks::Get(); }
// None of these helpers scales its value, so a share meant as a percentage has to be multiplied by
// 100 by the caller.
std::string Red(float v) { return tags::Colored(Number(v), tags::kRed); }
std::string Gold(float v) { return tags::Colored(Number(v), tags::kGold); }
std::string Cyan(float v) { return tags::Colored(Number(v), tags::kCyan); }
std::string Damage(float v) { return tags::Damage(Number(v)); }
std::string Time(float v) { return tags::Time(Number(v)); }
std::string Hp(float v) { return tags::Hp(Number(v)); }
/// The short property line of a skill: "120 dmg", wholly in damage colour.
std::string DamageProperty(float v) { return tags::Damage(fmt::format("{} dmg", Number(v))); }
}  // namespace

// ---- the shared rules

std::unique_ptr<HeroData> HeroDatabase::GetData(int level) const {
    // The copy has to keep the hero's own record class, because GrowMainSkill casts it to that
    // class without a check.
    auto copy = CloneOf(BaseRecord());
    // The level passed in moves only the health; damage follows the basic strength level. With
    // hpForLevel 20, level 5 adds 4 × 20 = 80 health, while a basic strength level of 0 adds no
    // damage.
    copy->damage = copy->damage + damageForLevel * float(levelBasicStrength());
    copy->maxHp = copy->maxHp + hpForLevel * float(level - 1);
    GrowMainSkill(*copy, levelMainSkill());
    return copy;
}

void HeroDatabase::Unlock() const {
    // An owned hero, including one with unlockAwake, leaves here, so the events are posted only
    // for a real unlock.
    if (unlocked()) return;
    GameDatas::UnlockHero(heroID);
    EventDispatcher<>::PostEvent(EventID::UnlockHeroChanged, heroID);
    PostEventPointUpgradeChanged();
}

int HeroDatabase::level() const {
    auto& l = Links();
    GameMode mode = l.Mode();
    // Two modes lend a hero level 20 and leave the saved level alone. A tried hero has it only in
    // the GamePlay scene; a tournament hero needs Myrdex() to hold, and then has it in that scene
    // or while the tournament board is open.
    if (mode == GameMode::tryHero && l.ActiveScene() == "GamePlay") return 20;
    if (mode == GameMode::tournament && l.Myrdex() && (l.BoardOpen("BoardTournament") || l.ActiveScene() == "GamePlay"))
        return 20;
    return GameDatas::GetLevelHero(heroID);
}

void HeroDatabase::SetLevel(int value) const {
    // Saved before the events are posted, so a listener that calls level() does not read the old
    // value.
    GameDatas::SetLevelHero(heroID, value);
    PostEventPointUpgradeChanged();
    EventDispatcher<>::PostEvent(EventID::HeroLevelChanged);
}

int HeroDatabase::exp() const { return GameDatas::GetExpHero(heroID); }

void HeroDatabase::SetExp(int value) const {
    // Experience counts from the start of the current level, and any excess carries over. If
    // levels 1 and 2 need 100 and 150, a value of 300 at level 1 leaves 200 at level 2, then 50 at
    // level 3. A value equal to the need does not raise the level yet.
    while (ExpForLevel(level()) < value) {
        // The need must be subtracted before the level is raised, since ExpForLevel(level()) gives
        // another amount afterwards.
        value -= ExpForLevel(level());
        SetLevel(level() + 1);
    }
    GameDatas::SetExpHero(heroID, value);
}

int HeroDatabase::rank() const { return GameDatas::GetRankHero(heroID); }
void HeroDatabase::SetRank(int value) const { GameDatas::SetRankHero(heroID, value); }

int HeroDatabase::levelBasicStrength() const {
    // Here the trial mode alone decides, in any scene, unlike in level().
    if (Links().Mode() == GameMode::tryHero) return 10;
    return GameDatas::GetLevelSkillHero(heroID, "BaseStrength", 0);
}
void HeroDatabase::SetLevelBasicStrength(int value) const {
    // The skill name is the key of the saved value and must match the one the getter reads; the
    // main skill and the intrinsics follow the same rule.
    GameDatas::SetLevelSkillHero(heroID, "BaseStrength", value);
    PostEventPointUpgradeChanged();
}

int HeroDatabase::levelMainSkill() const {
    if (Links().Mode() == GameMode::tryHero) return 10;
    return GameDatas::GetLevelSkillHero(heroID, "MainSkill", 0);
}
void HeroDatabase::SetLevelMainSkill(int value) const {
    GameDatas::SetLevelSkillHero(heroID, "MainSkill", value);
    PostEventPointUpgradeChanged();
}

int HeroDatabase::GetLevelIntrinsic(int index) const {
    return GameDatas::GetLevelSkillHero(heroID, fmt::format("Intrinsic{}", index), 1);
}
void HeroDatabase::SetLevelIntrinsic(int index, int value) const {
    GameDatas::SetLevelSkillHero(heroID, fmt::format("Intrinsic{}", index), value);
}

bool HeroDatabase::unlocked() const { return unlockAwake || GameDatas::IsUnlockHero(heroID); }
// Compares the stage only; whether the hero is owned already is a question for unlocked().
bool HeroDatabase::canUnlock() const { return GameDatas::StageCurrent() >= stageUnlock; }

bool HeroDatabase::IsUnlockIntrinsic(int index) const {
    if (index < 1 || index > int(levelUnlockIntrinsics.size())) return false;
    // Because this asks level(), a lent level of 20 also opens the intrinsics that need 20 or
    // less. Index 1 reads the first entry of the list.
    return level() >= levelUnlockIntrinsics[size_t(index - 1)];
}

engine::SpriteRef HeroDatabase::GetIntrinsicIcon(int index) const {
    if (index < 1 || index > int(iconIntrinsics.size())) return {};
    return iconIntrinsics[size_t(index - 1)];
}

void HeroDatabase::PostEventPointUpgradeChanged() const {
    // The flag is worked out at the moment of posting, so callers must have saved their change by
    // then.
    EventDispatcher<>::PostEvent(EventID::PointsUpgradeSkillHeroChanged, std::pair<HeroID, bool>(heroID, hasPointUpgrade()));
}

// ---- texts

std::string HeroDatabase::Format(const std::string& key, const std::vector<std::string>& values) const {
    return tags::FormatText(Links().Text(key), values);
}

// This key starts with the hero's identifier, while the main skill and intrinsic keys start with
// TextPrefix().
std::string HeroDatabase::nameSpecialSkill() const { return Links().Text(NameOf(heroID) + "_nameSpecialSkill"); }
std::string HeroDatabase::GetNameBasicStrength() const { return Links().Text("hero_nameBasicStrength"); }

std::string HeroDatabase::GetDescribeBasicStrength(int lv) const {
    // A negative lv stands for the hero's current level.
    return Format("hero_describeBasicStrength", {Damage(GetData(lv < 0 ? level() : lv)->damage)});
}
std::string HeroDatabase::GetSortDescribeBasicStrength(int lv) const {
    return Format("hero_sortDescribeBasicStrength", {Damage(GetData(lv < 0 ? level() : lv)->damage)});
}
std::string HeroDatabase::GetSortDescribePropertyBasicStrength(int lv) const {
    return DamageProperty(GetData(lv)->damage);
}

std::string HeroDatabase::GetDescribeToUnlockIntrinsic(int index) const {
    if (index < 1 || index > int(levelUnlockIntrinsics.size())) return {};
    return Format("hero_describeToUnlockIntrinsic", {Number(levelUnlockIntrinsics[size_t(index - 1)])});
}

std::string HeroDatabase::GetNameMainSkill() const { return Links().Text(std::string(TextPrefix()) + "_mainSkillName"); }

std::string HeroDatabase::GetIntrinsicName(int index) const {
    if (index < 1 || index > 3) return {};
    return Links().Text(fmt::format("{}_nameIntrinsic{}", TextPrefix(), index));
}

namespace {
/// The key of a hero's text: prefix + suffix (+ the intrinsic's index).
std::string Key(std::string_view prefix, const char* suffix, int index = 0) {
    // Prefix "p", suffix "_describeIntrinsic" and index 2 give "p_describeIntrinsic2"; index 0
    // means that no number is added.
    return index ? fmt::format("{}{}{}", prefix, suffix, index) : fmt::format("{}{}", prefix, suffix);
}
}  // namespace

// ---- Scarlett: rockets, a super rocket now and then, mines

void ScarlettDatabase::GrowMainSkill(HeroData& copy, int lv) const {
    // The unchecked cast holds because GetData passes a copy of this hero's own base record. The
    // same goes for the other heroes below.
    auto& d = static_cast<ScarlettData&>(copy);
    // The whole skill level counts, not level - 1: growth of 15 at level 3 adds 45, and level 0
    // leaves the authored value.
    d.damageRocketMainSkill = d.damageRocketMainSkill + damageRocketMainSkillForLevel * float(lv);
}
std::string ScarlettDatabase::GetDescribeMainSkill() const {
    return Format(Key(TextPrefix(), "_describeMainSkill"), {Damage(DataNow()->damageRocketMainSkill)});
}
std::string ScarlettDatabase::GetSortDescribeMainSkill(int lv) const {
    return Format(Key(TextPrefix(), "_sortDescribeMainSkill"), {Damage(DataAt(lv)->damageRocketMainSkill)});
}
std::string ScarlettDatabase::GetSortDescribePropertyMainSkill(int lv) const {
    return DamageProperty(DataAt(lv)->damageRocketMainSkill);
}
std::string ScarlettDatabase::GetDescribeIntrinsic(int index) const {
    auto d = DataNow();
    std::string key = Key(TextPrefix(), "_describeIntrinsic", index);
    switch (index) {
        // The chance is stored as a percentage and shown as it is, while the damage factor is a
        // share: 1.5 is shown as 150.
        case 1: return Format(key, {Red(d->percentageIntrinsic1), Damage(d->xDamageRocketIntrinsic1 * 100)});
        // Shows the resulting damage rather than the factor: 40 damage with a factor of 0.5 reads
        // 20.
        case 2: return Format(key, {Damage(d->damage * d->xDamageSpreadIntrinsic2)});
        case 3:
            return Format(key, {Time(d->timeLoadIntrinsic3), Damage(d->damageBombIntrinsic3), Number(d->maxBombIntrinsic3)});
    }
    // An index other than 1 to 3 ends here with an empty text, as it does for the other heroes.
    return {};
}

// ---- Dr. Lancer: freezing shots, a freeze field, shields and healing

void DrLancerDatabase::GrowMainSkill(HeroData& copy, int lv) const {
    auto& d = static_cast<DrLancerData&>(copy);
    // This main skill grows in freezing time, not in damage, so its property line below is in
    // seconds.
    d.timeFreezeMainSkill = d.timeFreezeMainSkill + timeFreezeSkillForLevel * float(lv);
}
std::string DrLancerDatabase::GetDescribeMainSkill() const {
    return Format(Key(TextPrefix(), "_describeMainSkill"), {Hp(DataNow()->timeFreezeMainSkill)});
}
std::string DrLancerDatabase::GetSortDescribeMainSkill(int lv) const {
    return Format(Key(TextPrefix(), "_sortDescribeMainSkill"), {Time(DataAt(lv)->timeFreezeMainSkill)});
}
std::string DrLancerDatabase::GetSortDescribePropertyMainSkill(int lv) const {
    // The unit is joined to the number before tagging, so that both fall inside the tag.
    return tags::Time(fmt::format("{} s", Number(DataAt(lv)->timeFreezeMainSkill)));
}
std::string DrLancerDatabase::GetDescribeIntrinsic(int index) const {
    auto d = DataNow();
    std::string key = Key(TextPrefix(), "_describeIntrinsic", index);
    switch (index) {
        case 1: return Format(key, {Damage(d->damageIntrinsic1)});
        case 2: return Format(key, {Time(d->timeShieldIntrinsic2)});
        case 3: return Format(key, {Time(d->timeHealingIntrinsic3), Hp(d->damageHealingOneSecondIntrinsic3)});
    }
    return {};
}

// ---- Raptor: lasers, a shock wave, stuns

void RaptorDatabase::GrowMainSkill(HeroData& copy, int lv) const {
    auto& d = static_cast<RaptorData&>(copy);
    d.damageWaveMainSkill = d.damageWaveMainSkill + damageWaveSkillForLevel * float(lv);
}
std::string RaptorDatabase::GetDescribeMainSkill() const {
    return Format(Key(TextPrefix(), "_describeMainSkill"), {Damage(DataNow()->damageWaveMainSkill)});
}
std::string RaptorDatabase::GetSortDescribeMainSkill(int lv) const {
    return Format(Key(TextPrefix(), "_sortDescribeMainSkill"), {Damage(DataAt(lv)->damageWaveMainSkill)});
}
std::string RaptorDatabase::GetSortDescribePropertyMainSkill(int lv) const {
    return DamageProperty(DataAt(lv)->damageWaveMainSkill);
}
std::string RaptorDatabase::GetDescribeIntrinsic(int index) const {
    auto d = DataNow();
    std::string key = Key(TextPrefix(), "_describeIntrinsic", index);
    switch (index) {
        // This text takes no values, so it is used as found, without Format.
        case 1: return Links().Text(key);
        // The time shown is the hero's ordinary timeAttack, so changing that field changes this
        // text as well.
        case 2: return Format(key, {Damage(d->damageLaserIntrinsic2), Time(d->timeAttack)});
        case 3: return Format(key, {Time(d->timeStunIntrinsic3)});
    }
    return {};
}

void RaptorDatabase::Unlock() const {
    // For an owned hero the base call returns early, but the lines below still run and start the
    // board's count and times anew.
    HeroDatabase::Unlock();
    GameDatas::SetCountPopBoardUpRankRaptor(0);
    // The board's life is measured from its first showing, not from the unlock: an unlock at 12:00
    // gives 12:15 for the showing and 12:15 three days later for the end.
    DateTime pop = DateTime::Now() + TimeSpan::FromMinutes(15);
    GameDatas::SetTimePopBoardUpRankRaptor(pop);
    GameDatas::SetTimeLifeBoardUpRankRaptor(pop + TimeSpan::FromDays(3));
}

// ---- Smaugs: fire, burning, vulnerability, gold from kills

void SmaugsDatabase::GrowMainSkill(HeroData& copy, int lv) const {
    auto& d = static_cast<SmaugsData&>(copy);
    // The hit and the burn grow by separate steps, both from the one main skill level; the burning
    // time stays as authored.
    d.damageMainSkill = d.damageMainSkill + damageMainForLevel * float(lv);
    d.damageBurnMainSkill = d.damageBurnMainSkill + damageBurnMainForLevel * float(lv);
}
std::string SmaugsDatabase::GetDescribeMainSkill() const {
    auto d = DataNow();
    // The burn is stored per second and shown as a total beside the hit: 4 seconds at 10 read as
    // 40.
    return Format(Key(TextPrefix(), "_describeMainSkill"),
                  {Damage(d->damageMainSkill), Time(d->timeBurnMainSkill), Damage(d->timeBurnMainSkill * d->damageBurnMainSkill)});
}
std::string SmaugsDatabase::GetSortDescribeMainSkill(int lv) const {
    auto d = DataAt(lv);
    // The short text merges both parts into one number: a hit of 100 and a burn of 10 over 4
    // seconds give 140. The property line below uses the same sum.
    return Format(Key(TextPrefix(), "_sortDescribeMainSkill"),
                  {Damage(d->damageMainSkill + d->damageBurnMainSkill * d->timeBurnMainSkill)});
}
std::string SmaugsDatabase::GetSortDescribePropertyMainSkill(int lv) const {
    auto d = DataAt(lv);
    return DamageProperty(d->damageMainSkill + d->damageBurnMainSkill * d->timeBurnMainSkill);
}
std::string SmaugsDatabase::GetDescribeIntrinsic(int index) const {
    auto d = DataNow();
    std::string key = Key(TextPrefix(), "_describeIntrinsic", index);
    switch (index) {
        case 1: return Format(key, {Time(d->timeBurnIntrinsic1), Damage(d->damageBurnOneSecondIntrinsic1 * d->timeBurnIntrinsic1)});
        case 2: return Format(key, {Red(d->vulnerableValueIntrinsic2), Time(d->timeVulnerableIntrinsic2)});
        // Only the gain above 1 is shown, cut to a whole percentage: a factor of 1.5 reads 50, and
        // 1.255 reads 25.
        case 3: return Format(key, {Gold(float(int((d->xGoldKillEnemyIntrinsic3 - 1) * 100)))});
    }
    return {};
}

// ---- Zita: rocket volleys, bombs

void ZitaDatabase::GrowMainSkill(HeroData& copy, int lv) const {
    auto& d = static_cast<ZitaData&>(copy);
    d.damageBombMainSkill = d.damageBombMainSkill + damageBombMainSkillForLevel * float(lv);
}
// With a maxSkill of 3 and a bomb count of 2, this gives 5 once intrinsic 1 is open and 3 before.
// The count comes straight from the authored record, as GrowMainSkill does not change it.
int ZitaDatabase::GetMaxSkill() const { return maxSkill + (IsUnlockIntrinsic(1) ? heroData.countBombIntrinsic1 : 0); }
std::string ZitaDatabase::GetDescribeMainSkill() const {
    return Format(Key(TextPrefix(), "_describeMainSkill"), {Damage(DataNow()->damageBombMainSkill)});
}
std::string ZitaDatabase::GetSortDescribeMainSkill(int lv) const {
    return Format(Key(TextPrefix(), "_sortDescribeMainSkill"), {Damage(DataAt(lv)->damageBombMainSkill)});
}
std::string ZitaDatabase::GetSortDescribePropertyMainSkill(int lv) const {
    return DamageProperty(DataAt(lv)->damageBombMainSkill);
}
std::string ZitaDatabase::GetDescribeIntrinsic(int index) const {
    auto d = DataNow();
    std::string key = Key(TextPrefix(), "_describeIntrinsic", index);
    switch (index) {
        case 1: return Format(key, {Damage(float(d->countBombIntrinsic1))});
        case 2: return Links().Text(key);
        // Shows the extra damage only, so a factor of 1.25 reads 25; the fraction is not cut off
        // here.
        case 3: return Format(key, {Damage((d->xDamageBombIntrinsic3 - 1) * 100)});
    }
    return {};
}

// ---- Satt: shadows

void SattDatabase::GrowMainSkill(HeroData& copy, int lv) const {
    auto& d = static_cast<SattData&>(copy);
    d.damageMainSkill = d.damageMainSkill + damageMainSkillForLevel * float(lv);
}
std::string SattDatabase::GetDescribeMainSkill() const {
    auto d = DataNow();
    // The time comes first and the damage second, in the order the values are handed to the text;
    // only the damage grows with the skill level.
    return Format(Key(TextPrefix(), "_describeMainSkill"), {Time(d->timeLifeMainSkill), Damage(d->damageMainSkill)});
}
std::string SattDatabase::GetSortDescribeMainSkill(int lv) const {
    return Format(Key(TextPrefix(), "_sortDescribeMainSkill"), {Damage(DataAt(lv)->damageMainSkill)});
}
std::string SattDatabase::GetSortDescribePropertyMainSkill(int lv) const {
    return DamageProperty(DataAt(lv)->damageMainSkill);
}
std::string SattDatabase::GetDescribeIntrinsic(int index) const {
    auto d = DataNow();
    std::string key = Key(TextPrefix(), "_describeIntrinsic", index);
    switch (index) {
        case 1: return Format(key, {Cyan(float(d->countShadowIntrinsic1))});
        // As with Zita's bombs, this is the part above 1: a factor of 1.5 reads 50.
        case 2: return Format(key, {Damage((d->xDamageShadowIntrinsic2 - 1) * 100)});
        case 3: return Format(key, {Time(float(d->shadowTimeLifeIntrincis3))});
    }
    return {};
}

// ---- Loxus: a laser, healing, gold, critical hits

void LoxusDatabase::GrowMainSkill(HeroData& copy, int lv) const {
    auto& d = static_cast<LoxusData&>(copy);
    d.damageLaserActiveSkill = d.damageLaserActiveSkill + damageLaserActiveSkillForLevel * float(lv);
}
std::string LoxusDatabase::GetDescribeMainSkill() const {
    return Format(Key(TextPrefix(), "_describeMainSkill"), {Damage(DataNow()->damageLaserActiveSkill)});
}
std::string LoxusDatabase::GetSortDescribeMainSkill(int lv) const {
    return Format(Key(TextPrefix(), "_sortDescribeMainSkill"), {Damage(DataAt(lv)->damageLaserActiveSkill)});
}
std::string LoxusDatabase::GetSortDescribePropertyMainSkill(int lv) const {
    return DamageProperty(DataAt(lv)->damageLaserActiveSkill);
}
std::string LoxusDatabase::GetDescribeIntrinsic(int index) const {
    auto d = DataNow();
    std::string key = Key(TextPrefix(), "_describeIntrinsic", index);
    switch (index) {
        // The healing ratio is a share, so 0.25 is shown as 25.
        case 1: return Format(key, {Time(d->timeHealIntrinsic1), Hp(d->ratioHealIntrinsic1 * 100)});
        case 2: return Format(key, {Gold(float(d->goldBonusIntrinsic2))});
        // The chance is already a percentage. The damage factor is shown whole here, not as a
        // gain, so 2 reads 200.
        case 3: return Format(key, {Damage(float(d->pecentageIntrinsic3)), Damage(d->xDamageIntrinsic3 * 100)});
    }
    return {};
}

// ---- Ben: drones and rockets

void BenDatabase::GrowMainSkill(HeroData& copy, int lv) const {
    auto& d = static_cast<BenData&>(copy);
    // Two fields share this name: the one in the record is the skill's damage, and the bare one
    // belongs to this entry and is the growth for each level.
    d.damageLaserActivateSkill = d.damageLaserActivateSkill + damageLaserActivateSkill * float(lv);
}
std::string BenDatabase::GetDescribeMainSkill() const {
    return Format(Key(TextPrefix(), "_describeMainSkill"), {Damage(DataNow()->damageLaserActivateSkill)});
}
std::string BenDatabase::GetSortDescribeMainSkill(int lv) const {
    return Format(Key(TextPrefix(), "_sortDescribeMainSkill"), {Damage(DataAt(lv)->damageLaserActivateSkill)});
}
std::string BenDatabase::GetSortDescribePropertyMainSkill(int lv) const {
    return DamageProperty(DataAt(lv)->damageLaserActivateSkill);
}
std::string BenDatabase::GetDescribeIntrinsic(int index) const {
    auto d = DataNow();
    std::string key = Key(TextPrefix(), "_describeIntrinsic", index);
    switch (index) {
        case 1: return Links().Text(key);
        case 2: return Format(key, {Damage(d->damageDroneIntrinsic2)});
        case 3: return Format(key, {Damage(d->damageRocketIntrinsic3)});
    }
    return {};
}

// Each hero above takes two lines in this list, one for its record class and one for its entry
// class; HeroData is the record class they share as a base.
REGISTER_DATA(HeroData)
REGISTER_DATA(ScarlettData)
REGISTER_DATA(DrLancerData)
REGISTER_DATA(RaptorData)
REGISTER_DATA(SmaugsData)
REGISTER_DATA(ZitaData)
REGISTER_DATA(SattData)
REGISTER_DATA(LoxusData)
REGISTER_DATA(BenData)
REGISTER_DATA(ScarlettDatabase)
REGISTER_DATA(DrLancerDatabase)
REGISTER_DATA(RaptorDatabase)
REGISTER_DATA(SmaugsDatabase)
REGISTER_DATA(ZitaDatabase)
REGISTER_DATA(SattDatabase)
REGISTER_DATA(LoxusDatabase)
REGISTER_DATA(BenDatabase)

}  // namespace redoubt
