#include "menus/MenuScene.h"

#include "battle/GameSetup.h"
#include "foundation/Boards.h"
#include "foundation/SceneLoading.h"

namespace redoubt {

REGISTER_COMPONENT(GameMenu_Controller)

Board_UIs* GameMenu_Controller::board_UIs() const { return Board_UIs::Instance; }

void GameMenu_Controller::Awake() { Instance = this; }

void GameMenu_Controller::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void GameMenu_Controller::SelectStage(int stage, GameLevel gameLevel) {
    if (Instance) Instance->OpenBoardSelectStage(stage, gameLevel);
}

void GameMenu_Controller::OpenBoardSelectStage(int stage, GameLevel gameLevel) {
    GameSetup::stageSelect = stage;
    GameSetup::gameLevel = gameLevel;
    GameSetup::gameMode = GameMode::normal;
    if (Board_UIs* b = board_UIs()) b->OpenBoard("BoardSelectStage");
}

void GameMenu_Controller::LoadGameStart() { LoadingManager::LoadScene("GameLoadStart"); }

}  // namespace redoubt
