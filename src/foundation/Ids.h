#pragma once
// The identifiers of the game's kinds: guns, heroes, items, enemies, game modes and levels, quest groups
// and countries. Their numbers are stored in saved lists and online records, and their member names form
// saved keys ("UnlockGunminiGun", "StarsLevelhardStage3"), so neither may change once data is written:
// add new members at the end only.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"

namespace redoubt {

/// A gun kind. The saved default loadout is [0, 3]: the mini gun and the rocket gun.
enum class GunID : int {
    miniGun = 0,
    sMiniGun = 1,
    laserGun = 2,
    rocketGun = 3,
    lightningGun = 4,
    burnGun = 5,
    slowlyGun = 6,
    healGun = 7,
    sRocketGun = 8,
    lightBombGun = 9,
    sLightGun = 10,
    superGun = 11,  ///< the ready-built gun that the super-gun item sets on a gun point
    none = 12,
};

/// A hero. `none` sits among the heroes at 4, where it has always been.
enum class HeroID : int {
    scarlett = 0,
    drLancer = 1,
    raptor = 2,
    smaugs = 3,
    none = 4,
    zita = 5,
    satt = 6,
    loxus = 7,
    ben = 8,
};

/// A battlefield item. The saved default loadout is [8, 9]: the two free items.
enum class ItemID : int {
    clusterBomb = 0,
    bigBomb = 1,
    freeze = 2,
    b52 = 3,
    destruction = 4,
    superGun = 5,
    saw = 6,
    energyWave = 7,
    freeBomb = 8,
    freeB52 = 9,
};

/// An enemy kind. `none` (-1) marks "no enemy yet".
enum class EnemyID : int {
    none = -1,
    tk_t1,
    tk_t2,
    tk_t3,
    tk_t4,
    tk_t5,
    tk_t6,
    tk_t7,
    tk_t8,
    tk_t9,
    tk_t10,
    tk_t11,
    tk_t12,
    tk_t13,
    tk_t14,
    tk_t15,
    tk_t16,
    tk_t17,
    tk_t18,
    tk_t20,
    fleas,
    hexel,
    hooves,
    jyrex,
    pl_t1,
    pl_t2,
    pl_t3,
    pl_t4,
    tk_s0,
    tk_s1,
    tk_s2,
    tk_t0,
    spider_t1,
    spider_t2,
};

/// The kind of battle.
enum class GameMode : int { normal = 0, spaceShooter = 1, tournament = 2, arena = 3, tryHero = 4 };

/// The difficulty of a stage.
enum class GameLevel : int { normal = 0, hard = 1, veryHard = 2 };

/// A group of quests; `none` stands for every group.
enum class QuestType : int { none = -1, daily = 0, battle = 1, general = 2, heroes = 3 };

/// The player's country: `none`, then the two-letter country codes from 1.
enum class CountryCode : int {
    none = 0,
    AF = 1, AL, DZ, AS, AD, AO, AI, AQ, AG, AR, AM, AW, AU, AT, AZ, BS, BH, BD, BB, BY, BE, BZ, BJ, BM, BT, BO, BQ,
    BA, BW, BV, BR, IO, BN, BG, BF, BI, CV, KH, CM, CA, KY, CF, TD, CL, CN, CX, CC, CO, KM, CD, CG, CK, CR, HR,
    CU, CW, CY, CZ, CI, DK, DJ, DM, DO, EC, EG, SV, GQ, ER, EE, SZ, ET, FK, FO, FJ, FI, FR, GF, PF, TF, GA, GM,
    GE, DE, GH, GI, GR, GL, GD, GP, GU, GT, GG, GN, GW, GY, HT, HM, VA, HN, HK, HU, IS, IN, ID, IR, IQ, IE, IM,
    IL, IT, JM, JP, JE, JO, KZ, KE, KI, KP, KR, KW, KG, LA, LV, LB, LS, LR, LY, LI, LT, LU, MO, MG, MW, MY, MV,
    ML, MT, MH, MQ, MR, MU, YT, MX, FM, MD, MC, MN, ME, MS, MA, MZ, MM, NA, NR, NP, NL, NC, NZ, NI, NE, NG, NU,
    NF, MP, NO, OM, PK, PW, PS, PA, PG, PY, PE, PH, PN, PL, PT, PR, QA, MK, RO, RU, RW, RE, BL, SH, KN, LC, MF,
    PM, VC, WS, SM, ST, SA, SN, RS, SC, SL, SG, SX, SK, SI, SB, SO, ZA, GS, SS, ES, LK, SD, SR, SJ, SE, CH, SY,
    TW, TJ, TZ, TH, TL, TG, TK, TO, TT, TN, TR, TM, TC, TV, UG, UA, AE, GB, UM, US, UY, UZ, VU, VE, VN, VG, VI,
    WF, EH, YE, ZM, ZW, AX,
};

}  // namespace redoubt

ENUM_NAMES(redoubt::GunID, miniGun, sMiniGun, laserGun, rocketGun, lightningGun, burnGun, slowlyGun, healGun,
           sRocketGun, lightBombGun, sLightGun, superGun, none)
ENUM_NAMES(redoubt::HeroID, scarlett, drLancer, raptor, smaugs, none, zita, satt, loxus, ben)
ENUM_NAMES(redoubt::ItemID, clusterBomb, bigBomb, freeze, b52, destruction, superGun, saw, energyWave, freeBomb,
           freeB52)
ENUM_NAMES_FROM(redoubt::EnemyID, -1, none, tk_t1, tk_t2, tk_t3, tk_t4, tk_t5, tk_t6, tk_t7, tk_t8, tk_t9, tk_t10,
                tk_t11, tk_t12, tk_t13, tk_t14, tk_t15, tk_t16, tk_t17, tk_t18, tk_t20, fleas, hexel, hooves,
                jyrex, pl_t1, pl_t2, pl_t3, pl_t4, tk_s0, tk_s1, tk_s2, tk_t0, spider_t1, spider_t2)
ENUM_NAMES(redoubt::GameMode, normal, spaceShooter, tournament, arena, tryHero)
ENUM_NAMES(redoubt::GameLevel, normal, hard, veryHard)
ENUM_NAMES_FROM(redoubt::QuestType, -1, none, daily, battle, general, heroes)
ENUM_NAMES(redoubt::CountryCode, none,
           AF, AL, DZ, AS, AD, AO, AI, AQ, AG, AR, AM, AW, AU, AT, AZ, BS, BH, BD, BB, BY, BE, BZ, BJ, BM, BT, BO, BQ,
           BA, BW, BV, BR, IO, BN, BG, BF, BI, CV, KH, CM, CA, KY, CF, TD, CL, CN, CX, CC, CO, KM, CD, CG, CK, CR, HR,
           CU, CW, CY, CZ, CI, DK, DJ, DM, DO, EC, EG, SV, GQ, ER, EE, SZ, ET, FK, FO, FJ, FI, FR, GF, PF, TF, GA, GM,
           GE, DE, GH, GI, GR, GL, GD, GP, GU, GT, GG, GN, GW, GY, HT, HM, VA, HN, HK, HU, IS, IN, ID, IR, IQ, IE, IM,
           IL, IT, JM, JP, JE, JO, KZ, KE, KI, KP, KR, KW, KG, LA, LV, LB, LS, LR, LY, LI, LT, LU, MO, MG, MW, MY, MV,
           ML, MT, MH, MQ, MR, MU, YT, MX, FM, MD, MC, MN, ME, MS, MA, MZ, MM, NA, NR, NP, NL, NC, NZ, NI, NE, NG, NU,
           NF, MP, NO, OM, PK, PW, PS, PA, PG, PY, PE, PH, PN, PL, PT, PR, QA, MK, RO, RU, RW, RE, BL, SH, KN, LC, MF,
           PM, VC, WS, SM, ST, SA, SN, RS, SC, SL, SG, SX, SK, SI, SB, SO, ZA, GS, SS, ES, LK, SD, SR, SJ, SE, CH, SY,
           TW, TJ, TZ, TH, TL, TG, TK, TO, TT, TN, TR, TM, TC, TV, UG, UA, AE, GB, UM, US, UY, UZ, VU, VE, VN, VG, VI,
           WF, EH, YE, ZM, ZW, AX)

namespace redoubt {

/// Every member of an identifier enumeration, in value order.
template <class E>
int EnumCount() {
    return int(engine::EnumNames<E>::Get().size());
}

/// The member's name, as saved keys and texts use it; a value outside the enumeration gives its number.
template <class E>
    requires std::is_enum_v<E>
std::string NameOf(E e) {
    const auto& names = engine::EnumNames<E>::Get();
    int i = static_cast<int>(e) - engine::EnumFirst<E>();
    if (i >= 0 && size_t(i) < names.size()) return std::string(names[size_t(i)]);
    return std::to_string(static_cast<int>(e));
}

/// The member of that name, if there is one.
template <class E>
    requires std::is_enum_v<E>
std::optional<E> FromName(std::string_view name) {
    const auto& names = engine::EnumNames<E>::Get();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(int(i) + engine::EnumFirst<E>());
    return std::nullopt;
}

}  // namespace redoubt
