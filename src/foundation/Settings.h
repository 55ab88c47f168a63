#pragma once
// Settings assets, each loaded by name on first use: the game's test switches and advertisement timings,
// the alien-ship boss's damage factor, and the enemy factors of the two tournaments.
#include "engine/scene/Registry.h"

namespace redoubt {

/// "GameSettings". `openMap` opens every stage with three stars; `testService` signs in a fixed test user and
/// shows moderation buttons; while either is on, profile uploads are skipped.
class GameSettings : public engine::DataAsset {
public:
    bool openMap = false;
    bool testService = false;
    int timeOutShowAds = 3;    ///< Hours, read by the thank-you board's pop rule.
    int timeDelayShowAds = 10; ///< Read by nothing.
    FIELDS(openMap, testService, timeOutShowAds, timeDelayShowAds)

    /// The loaded asset; defaults (after a logged error) when it cannot be loaded.
    static const GameSettings& Instance();
    static bool OpenMap();
    static bool TestService();
    static int TimeOutShowAds();
    static int TimeDelayShowAds();
    /// Overrides the two switches for the rest of the run, without saving them; the asset stays as
    /// authored and the getters answer the overrides.
    static void SetValue(bool openMap, bool testService);
    /// Drops the overrides.
    static void ClearValues();
};

/// "AlienShipSettings": the factor on every damage of the alien-ship boss level.
class AlienShipSettings : public engine::DataAsset {
public:
    float ratioDamage = 1;
    FIELDS(ratioDamage)
    static const AlienShipSettings& Instance();
};

/// "EnemyDataTournamentFixed": factors on enemy damage and health in the endless (`normal`) tournament
/// and in the fair (`myrdex`) one, after the tournament's own ramp.
class EnemyDataTournamentFixed : public engine::DataAsset {
public:
    struct Value {
        float xDamage = 1;
        float xHp = 1;
        FIELDS(xDamage, xHp)
    };
    Value valueEndlessRanking;
    Value valueFairRanking;
    FIELDS(valueEndlessRanking, valueFairRanking)
    static const EnemyDataTournamentFixed& Instance();
};

}  // namespace redoubt
