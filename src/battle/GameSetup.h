#pragma once
// What kind of battle comes next: the only hand-over from the menus to a battle.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "battle/TournamentKind.h"
#include "foundation/Ids.h"

namespace redoubt {

/// The arena rank of the room the next arena battle is for, 1 to 10; the arena board writes it.
struct ArenaSetup {
    static inline int rankCurrent = 1;
};

/// The remotely configured damage roll of a stage: a hit is multiplied by `ratioDamage` with a chance of
/// `ratio` percent. The remote balance fills `dic` under "Map" and the stage number; the online side
/// (online/GameBalance.cpp) loads and writes it.
struct GameBalance {
    struct EnemyBalance {
        int ratio = 0;           ///< percent chance, 0..100
        float ratioDamage = 1;   ///< the multiplier
        FIELDS(ratio, ratioDamage)
    };
    static constexpr const char* path = "GameBalance/Map/EnemyBalance/";
    static inline std::map<std::string, EnemyBalance> dic;

    /// Downloads the whole table; a snapshot with a value replaces `dic`, anything else leaves it.
    static void LoadBalance(std::function<void(bool)> onSuccess);
    static void UpBalance(int map, const EnemyBalance& enemyBalance, std::function<void(bool)> onSuccess);
};

/// The static parameters of the next (or running) battle and the rules that follow from them. The menus,
/// the start scene, the arena and tournament boards and the hero trial write the fields before they load
/// "GamePlay"; nothing in the battle writes them, and nothing resets them between battles. Every derived
/// value is read afresh from the fields, the saved progress and the player's VIP benefits.
class GameSetup : public engine::Component {
public:
    static inline int stageSelect = 1;
    static inline GameLevel gameLevel = GameLevel::normal;
    static inline GameMode gameMode = GameMode::normal;
    static inline std::vector<HeroID> heroesUsedTryhero;
    static inline std::vector<HeroID> heroesUsedMyrdexTournament;
    static inline int maxCountItemUsing = 10;

    /// A normal battle on stage 1, whatever the level: the forced first loadout.
    static bool IsStage1Normal() { return gameMode == GameMode::normal && stageSelect == 1; }
    static bool isNormalGame() { return gameMode == GameMode::normal; }
    static std::vector<HeroID> heroesUsed();
    static std::vector<GunID> gunsUsed();
    static std::vector<ItemID> itemsUsed();
    static bool canUseItem() { return !IsStage1Normal(); }
    /// Seconds a wave waits for its call.
    static float timeNextWave() { return IsStage1Normal() ? 20.f : 40.f; }
    /// Starting money.
    static int Money();
    /// Starting base lives.
    static int Healthy();
    /// The lives below the three-star mark that still earn two stars.
    static int GetHealthy2Star(GameLevel level);

    /// A normal battle on stage 1 at the normal level: what a player who has not yet won stage 1 goes
    /// into from the start scene.
    static void SetUpFirstBattle();
    /// Tells the catalog what the battle set-up answers for it.
    static void Link();
};

}  // namespace redoubt

