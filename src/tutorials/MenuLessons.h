#pragma once
// The menu's lessons after the first two battles, chains of the menu steps of MenuSteps.h. After stage 1
// the burn gun is handed over and the player is led to stage 2, to put the burn gun into the loadout and
// to press play; after stage 2 the player spends Scarlett's skill point, then goes to stage 3 and plays.
// Each waits until the boards the menu opens at its start are closed, runs while the highest stage
// reached is the one it leads to, and is saved as done once the player presses play.
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace redoubt {

class GameTutorial_Menu_StageHandle;
class GameTutorial_Menu_GunInventoryHandle;
class GameTutorial_Menu_HeroHandle;
class GameTutorial_Menu_PlayHandle;

class Tutorial_Menu_EndStage1 : public engine::Component {
public:
    GameTutorial_Menu_StageHandle* stageHandle = nullptr;
    GameTutorial_Menu_GunInventoryHandle* gunInventoryHandle = nullptr;
    GameTutorial_Menu_PlayHandle* playHandle = nullptr;
    int step = 0;  ///< The step under way (0 before it starts), for the driver and the tests.
    FIELDS(step)

    void Awake() override;
    void Start() override;
    engine::Routine IEAction();
};

class Tutorial_Menu_EndStage2 : public engine::Component {
public:
    GameTutorial_Menu_StageHandle* stageHandle = nullptr;
    GameTutorial_Menu_HeroHandle* heroHandle = nullptr;
    GameTutorial_Menu_PlayHandle* playHandle = nullptr;
    int step = 0;
    FIELDS(step)

    void Awake() override;
    void Start() override;
    engine::Routine IEAction();
};

}  // namespace redoubt
