#pragma once
// The guided steps of the menu: each dims and disables every button but the one the player must press,
// points at it with the hint hand and waits until the press has had its effect. Scripts and the menu's
// free-hero notice await the routines.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "foundation/Ids.h"

namespace engine {
class Button;
}

namespace redoubt {

namespace menus {
class GunInventoryItem;
}

class Hand;

/// Only one button usable: the others are made unusable while keeping their normal look, and given back
/// as they were by ActiveAll. Buttons on objects switched off at the time are left alone.
struct UIActivateTutorial {
    static void ActiveOnly(engine::GameObject* button);
    static void ActiveAll();
    /// Buttons made unusable so far, for ActiveAll to give back.
    static size_t held();
};

/// Shared by the menu steps: the hand and the tap hint on a button.
class MenuStep : public engine::Component {
public:
    std::string hand = "Hints/Hand";
    FIELDS(hand)
    Hand* GetHand() const;
    void HintButton(engine::GameObject* button);
    void HideHand();
    engine::GameObject* Object(const std::string& path) const;

protected:
    /// Holds the stage-select board at `board` unusable until its gun list is built. The path is taken
    /// by value: the routine's frame keeps its own copy for as long as it waits.
    engine::Routine IEWaitGunList(std::string board);
};

class GameTutorial_Menu_StageHandle : public MenuStep {
public:
    std::string stageTargetTable = "WorldMap/Scroll/Content", scrollRectStage = "WorldMap/Scroll",
                boardSelectStage = "Boards/BoardSelectStage";
    FIELDS_EXTEND(MenuStep, stageTargetTable, scrollRectStage, boardSelectStage)
    engine::RoutineId SelectStage(int stage, GameLevel gameLevel);
    engine::Routine IESelectStage(int stage, GameLevel gameLevel);
};

class GameTutorial_Menu_GunInventoryHandle : public MenuStep {
public:
    std::string boardSelectStage = "Boards/BoardSelectStage";
    std::string buttonUnlock = "Boards/BoardSelectStage/Frame/Body/Pickers/Pages/Guns/Info/Unlock";
    std::string buttonConfirm = "Popups/BoardConfirm/Frame/OK";
    std::string scrollRectGunInventory = "Boards/BoardSelectStage/Frame/Body/Pickers/Pages/Guns/List";
    FIELDS_EXTEND(MenuStep, boardSelectStage, buttonUnlock, buttonConfirm, scrollRectGunInventory)
    engine::RoutineId SelectGun(GunID gunID);
    engine::RoutineId UnlockGun(GunID gunID);
    engine::Routine IESelectGun(GunID gunID);
    engine::Routine IEUnlockGun(GunID gunID);
    engine::Routine IEWaitGunGenerateSuccess();

private:
    void BringIntoView(engine::GameObject& cell);
    void ScrollOn();
    /// Points at the cell until the player has picked it in the list, then holds every button for a moment.
    engine::Routine IEHintUntilPicked(engine::Ref<menus::GunInventoryItem> cell);
};

class GameTutorial_Menu_HeroHandle : public MenuStep {
public:
    std::string boardHero = "Boards/BoardHero", buttonHero = "Menu/Bar/Heroes",
                buttonUpgradeSkill = "Boards/BoardHero/Frame/Body/Skills/Basic/Upgrade";
    FIELDS_EXTEND(MenuStep, boardHero, buttonHero, buttonUpgradeSkill)

    static inline GameTutorial_Menu_HeroHandle* Instance = nullptr;
    engine::RoutineId UpgradeSkill(HeroID heroID);
    engine::Routine IEUpgradeSkill(HeroID heroID);
    engine::Routine IEOpenBoardHero(HeroID heroID);

    void Awake() override;
    void OnDestroy() override;
};

class GameTutorial_Menu_PlayHandle : public MenuStep {
public:
    std::string boardSelectStage = "Boards/BoardSelectStage", buttonPlay = "Boards/BoardSelectStage/Frame/Body/Top/Play";
    FIELDS_EXTEND(MenuStep, boardSelectStage, buttonPlay)
    engine::RoutineId Play();
    engine::Routine IEPlay();
    engine::Routine IEWaitGunGenerateSuccess();
};

}  // namespace redoubt
