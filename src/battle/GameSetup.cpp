/*
 * Works out what a battle starts with, from heroes and guns to money and lives, out of static
 * parameters, saved progress and VIP additions. Values are computed at the call, so a field
 * written later changes the next answer. A normal battle on stage 1 replaces the usual hero, gun
 * and money rules with its own. Init hands the answers to the catalog and the scene loading as
 * callbacks.
 */
#include "battle/GameSetup.h"

#include "foundation/SceneLoading.h"
#include "foundation/StartScene.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "foundation/CatalogLinks.h"
#include "foundation/GameDatas.h"
#include "foundation/Vip.h"

namespace redoubt {

REGISTER_COMPONENT(GameSetup)

std::vector<HeroID> GameSetup::heroesUsed() {
    // Stage 1 is tested first, so its fixed hero wins over the saved choice; a tournament of
    // another type falls through to the saved heroes.
    if (IsStage1Normal()) return {HeroID::scarlett};
    if (gameMode == GameMode::tournament && GameTournamentSetup::tournamentType == TournamentType::myrdex)
        return heroesUsedMyrdexTournament;
    if (gameMode == GameMode::tryHero) return heroesUsedTryhero;
    return GameDatas::heroesUsed();
}

std::vector<GunID> GameSetup::gunsUsed() {
    std::vector<GunID> guns = GameDatas::gunsUsed();
    if (IsStage1Normal()) {
        // Each missing gun goes to the front, so with both missing the list starts miniGun,
        // rocketGun; a gun already there keeps its place.
        for (GunID g : {GunID::rocketGun, GunID::miniGun})
            if (std::find(guns.begin(), guns.end(), g) == guns.end()) guns.insert(guns.begin(), g);
    }
    return guns;
}

std::vector<ItemID> GameSetup::itemsUsed() { return GameDatas::itemsUsed(); }

int GameSetup::Money() {
    if (IsStage1Normal()) return 500;
    // Whole division raises the sum every third stage: stage 7 gives 400 + 75 * 2 = 550 before the
    // VIP addition.
    return 400 + 75 * (stageSelect / 3) + VipBenefit::current().moneyAddition;
}

int GameSetup::Healthy() {
    VipBenefit vip = VipBenefit::current();
    switch (gameMode) {
        case GameMode::normal:
            switch (gameLevel) {
                case GameLevel::normal: return 20 + vip.healthyNormalAddition;
                case GameLevel::hard: return 10 + vip.healthyNormalAddition;
                case GameLevel::veryHard: return 3 + vip.healthyNormalAddition;
            }
            return 20;
        case GameMode::tournament: return 3 + vip.healthyTournamentAddition;
        // The arena shares the tournament's VIP addition; modes under default get 20 without one.
        case GameMode::arena: return 9 + vip.healthyTournamentAddition;
        default: return 20;
    }
}

int GameSetup::GetHealthy2Star(GameLevel level) {
    switch (level) {
        case GameLevel::normal: return 15;
        case GameLevel::hard: return 5;
        case GameLevel::veryHard: return 1;
    }
    return 0;
}

void GameSetup::SetUpFirstBattle() {
    stageSelect = 1;
    gameMode = GameMode::normal;
    gameLevel = GameLevel::normal;
}

void GameSetup::Link() {
    auto& links = CatalogLinks::Get();
    links.gameMode = [] { return gameMode; };
    links.gameLevel = [] { return gameLevel; };
    links.healthy2Star = [](GameLevel l) { return GetHealthy2Star(l); };
    links.myrdexTournament = [] { return GameTournamentSetup::tournamentType == TournamentType::myrdex; };
}

REGISTER_SYSTEM(Init, 0, [](engine::Engine&) {
    GameSetup::Link();
    // The start scene sends a player who has not won stage 1 straight into it; a reload of the menu
    // resets the mode, a reload of the battle keeps it.
    GameLoadStart_Controller::setUpFirstBattle = GameSetup::SetUpFirstBattle;
    LoadingManager::resetGameMode = [] { GameSetup::gameMode = GameMode::normal; };
})

}  // namespace redoubt
