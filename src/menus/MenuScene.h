#pragma once
// The menu scene's own components: the way from the world map into the stage-select board and back to
// the start scene.
#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {

class Board_UIs;

/// The menu's entry point from the world map into the stage-select board.
class GameMenu_Controller : public engine::Component {
public:
    static inline GameMenu_Controller* Instance = nullptr;
    Board_UIs* board_UIs() const;

    /// Sets up a normal battle on that stage and level and opens the stage-select board.
    static void SelectStage(int stage, GameLevel gameLevel);
    void OpenBoardSelectStage(int stage, GameLevel gameLevel);
    /// Back to the start scene, after an interstitial where one is due.
    void LoadGameStart();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace redoubt
