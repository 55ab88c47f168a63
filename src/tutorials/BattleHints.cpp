#include "tutorials/BattleHints.h"

#include <algorithm>

#include "battle/CameraViews.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "battle/Map.h"
#include "battle/WaveMarkers.h"
#include "tutorials/BattleSteps.h"
#include "tutorials/Lessons.h"
#include "units/GunPoint.h"

namespace redoubt {

REGISTER_COMPONENT(GamePlay_NewGunHandle)
REGISTER_COMPONENT(Tutorial_Map2)
REGISTER_COMPONENT(Tutorial_HintNextWave)

// ---- the burn gun's introduction

void GamePlay_NewGunHandle::Awake() { gunHandle = Get<GameTutorials_GunHandle>(); }

void GamePlay_NewGunHandle::Start() {
    if (GameSetup::gameLevel != GameLevel::normal) return;
    StartRoutine(IEStart());
}

engine::Routine GamePlay_NewGunHandle::IEStart() {
    co_await engine::EndOfFrame();
    co_await engine::Until([] { return !Camera_ViewStart::Instance() || Camera_ViewStart::Instance()->complete; });
    std::vector<GunID> guns = GameSetup::gunsUsed();
    if (GameSetup::stageSelect != 2 || std::find(guns.begin(), guns.end(), GunID::burnGun) == guns.end()) co_return;
    if (Lessons::Done(Lessons::kNewGun)) co_return;
    GamePlay_Controller* controller = GamePlay_Controller::Instance();
    GamePlay_UIs* uis = GamePlay_UIs::Instance();
    // Without the board the introduction would hold the battle with nothing to close: only the hint then.
    bool board = uis && !uis->boardNoticeNewGun.empty() && scene().Find(uis->boardNoticeNewGun);
    if (controller && board) {
        introduced = true;
        bool closed = false;
        controller->ShowGunIntroduce(GunID::burnGun, [&closed] { closed = true; });
        co_await engine::Until([&closed] { return closed; });
        Lessons::Mark(Lessons::kNewGun);
    }
    if (gunHandle) co_await gunHandle->IEHintBuild(GunID::burnGun);
}

// ---- stage 2: a player who has built nothing

void Tutorial_Map2::Awake() { gunHandle = Get<GameTutorials_GunHandle>(); }

void Tutorial_Map2::Start() {
    if (GameSetup::gameMode == GameMode::normal && GameSetup::stageSelect == 2) StartRoutine(IEAction());
}

engine::Routine Tutorial_Map2::IEAction() {
    if (Lessons::Done(Lessons::kHintRocket)) co_return;
    co_await engine::Seconds(10);
    if (gunHandle && GameTutorials_GunHandle::GetGunBuildingOn() <= 0) co_await gunHandle->IEHintBuild(GunID::rocketGun);
    // A player who has built a gun here, with the hint or without it, needs it no more (a point the hard
    // level switches off is no gun built).
    co_await engine::Until([] {
        for (GunPoint* p : Map::GetGunPoint())
            if (p && p->occupied()) return true;
        return false;
    });
    Lessons::Mark(Lessons::kHintRocket);
}

// ---- a wave left waiting

void Tutorial_HintNextWave::Awake() { nextWave = Get<GameTutorials_NextWave>(); }

void Tutorial_HintNextWave::Start() {
    if (GameSetup::gameMode != GameMode::normal) return;
    if (std::find(stageTutorials.begin(), stageTutorials.end(), GameSetup::stageSelect) == stageTutorials.end()) return;
    if (Lessons::Done(Lessons::kHintWave)) return;
    StartRoutine(IEAction());
}

engine::Routine Tutorial_HintNextWave::IEAction() {
    while (true) {
        co_await engine::Until([] { return !DirectManager::IsAction(); });
        co_await engine::Until([] { return DirectManager::IsAction(); });
        co_await engine::Seconds(5);
        if (DirectManager::IsAction() && nextWave) {
            ++hints;
            co_await nextWave->IENextWave(false);
            // A tap on the marker ends the hint as it goes down and picks the marker as it lifts (a
            // second tap calls the wave): a marker picked, or the wave called, at once after the hint was
            // the player's answer, and the hint has taught its lesson.
            co_await engine::RealSeconds(0.5);
            DirectShowEnemies* panel = DirectShowEnemies::Instance();
            if (!DirectManager::IsAction() || (panel && panel->direct())) {
                Lessons::Mark(Lessons::kHintWave);
                co_return;
            }
        }
    }
}

}  // namespace redoubt
