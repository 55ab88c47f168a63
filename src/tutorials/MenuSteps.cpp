/*
 * Leads the player through picking a stage, taking or unlocking a gun, spending a skill point and
 * pressing play, as coroutines that poll the scene. The steps share one process-wide table of held
 * buttons, so successive ActiveOnly calls build on each other and one ActiveAll undoes them
 * together. A step narrows input to a button, points the hand at it, and polls the game's own
 * state, not the click, to learn that the press took effect. Board, button and scroll objects are
 * found by scene path when needed, and a missing one is read as null.
 */
#include "tutorials/MenuSteps.h"

#include <algorithm>
#include <map>

#include "engine/app/Engine.h"
#include "engine/core/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "foundation/HeroCatalog.h"
#include "foundation/ScrollWidgets.h"
#include "menus/GunInventory.h"
#include "menus/HeroInventory.h"
#include "menus/SelectStage.h"
#include "menus/WorldMap.h"
#include "tutorials/Hand.h"

namespace redoubt {

REGISTER_COMPONENT(GameTutorial_Menu_StageHandle)
REGISTER_COMPONENT(GameTutorial_Menu_GunInventoryHandle)
REGISTER_COMPONENT(GameTutorial_Menu_HeroHandle)
REGISTER_COMPONENT(GameTutorial_Menu_PlayHandle)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---- one button usable

namespace {

// A button's own settings as they stood before the first hold. ActiveOnly overwrites the live
// values, so this copy is the one record of them until it is given back.
struct Held {
    engine::Scene* scene = nullptr;
    bool interactable = true;
    bool greyWhenDisabled = true;
    engine::Color disabledColor;
};

/// What ActiveOnly changed, by button object, to give back.
std::map<uint64_t, Held>& HeldButtons() {
    static std::map<uint64_t, Held> held;
    return held;
}

uint64_t Key(const engine::Button& b) {
    engine::ObjectId id = b.gameObject().id();
    // Generation in the high half, index in the low: generation 2 with index 5 gives 0x200000005.
    // A later object that takes over a destroyed button's index has another generation, so it does
    // not match the old entry.
    return (uint64_t(id.generation) << 32) | id.index;
}

engine::Scene* CurrentScene() { return engine::Services::engine ? &engine::Services::engine->scene() : nullptr; }

}  // namespace

size_t UIActivateTutorial::held() { return HeldButtons().size(); }

// Can be called again without ActiveAll in between. After ActiveOnly(A) then ActiveOnly(B), A is
// held with its original values saved, B has its own back and has left the table, and the rest
// stay as they were saved the first time. A null button matches nothing, so every active button is
// held.
void UIActivateTutorial::ActiveOnly(GameObject* button) {
    engine::Scene* scene = CurrentScene();
    if (!scene) return;
    auto& held = HeldButtons();
    for (engine::Button* b : scene->FindObjectsOfType<engine::Button>()) {
        uint64_t k = Key(*b);
        auto it = held.find(k);
        if (&b->gameObject() == button) {
            // The chosen button gets back its own settings rather than a forced true: one that was
            // unusable before the hold stays unusable.
            if (it != held.end()) {
                b->interactable = it->second.interactable;
                b->greyWhenDisabled = it->second.greyWhenDisabled;
                b->disabledColor = it->second.disabledColor;
                held.erase(it);
            }
            continue;
        }
        // Saved on the first hold only. Saving again on a later call would record the held values
        // as the originals, and ActiveAll would then leave the button dead.
        if (it == held.end()) held[k] = {scene, b->interactable, b->greyWhenDisabled, b->disabledColor};
        // Unusable, but drawn as it was: the one usable button is told by the hand, not by dimming the rest.
        b->interactable = false;
        b->greyWhenDisabled = false;
        b->disabledColor = b->normalColor;
    }
}

void UIActivateTutorial::ActiveAll() {
    engine::Scene* scene = CurrentScene();
    auto& held = HeldButtons();
    if (scene)
        for (engine::Button* b : scene->FindObjectsOfType<engine::Button>(true)) {
            auto it = held.find(Key(*b));
            if (it == held.end()) continue;
            b->interactable = it->second.interactable;
            b->greyWhenDisabled = it->second.greyWhenDisabled;
            b->disabledColor = it->second.disabledColor;
        }
    // Drops the entries of destroyed buttons as well, which the loop above cannot meet.
    held.clear();
}

// ---- shared

Hand* MenuStep::GetHand() const {
    // The hand at the configured path comes first; without one there, whichever Hand::Find gives
    // for the scene is used.
    GameObject* o = Object(hand);
    if (Hand* h = o ? o->Get<Hand>() : nullptr) return h;
    return Hand::Find(scene());
}

GameObject* MenuStep::Object(const std::string& path) const { return path.empty() ? nullptr : scene().Find(path); }

void MenuStep::HintButton(GameObject* button) {
    // The narrowing happens even when the button is null. In that case all active buttons are held
    // and no hand is shown.
    UIActivateTutorial::ActiveOnly(button);
    if (Hand* h = GetHand(); h && button) h->Hint(HintSpace::Of(*button), 2);
}

void MenuStep::HideHand() {
    if (Hand* h = GetHand()) h->Off();
}

namespace {

// Null counts as not shown, so a wait for a board to appear also covers the time before it can be
// found.
bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }

ScrollRectFixed* ScrollAt(GameObject* o) { return o ? o->Get<ScrollRectFixed>() : nullptr; }

}  // namespace

// ---- the stage

engine::RoutineId GameTutorial_Menu_StageHandle::SelectStage(int stage, GameLevel gameLevel) {
    return StartRoutine(IESelectStage(stage, gameLevel));
}

// Holds the map still, selects the stage's target, then points at the level button until the
// stage-select board comes up.
engine::Routine GameTutorial_Menu_StageHandle::IESelectStage(int stage, GameLevel gameLevel) {
    co_await engine::Seconds(0.4);
    ScrollRectFixed* scroll = ScrollAt(Object(scrollRectStage));
    // The hand is given one fixed position further down, so the map must not be dragged away from
    // under it.
    if (scroll) scroll->SetEnabled(false);
    UIActivateTutorial::ActiveOnly(nullptr);
    GameObject* tableObj = Object(stageTargetTable);
    StageTargetTable* table = tableObj ? tableObj->Get<StageTargetTable>() : nullptr;
    StageTarget* target = table ? table->GetStageTarget(stage) : nullptr;
    // Without a target for the stage there is nothing to point at, so both the button hold and the
    // scroll lock are undone before leaving.
    if (!target) {
        UIActivateTutorial::ActiveAll();
        if (scroll) scroll->SetEnabled(true);
        co_return;
    }
    // The target can be destroyed while its opening is awaited. The Ref then yields null, where
    // the raw pointer would dangle.
    engine::Ref<StageTarget> ref(target);
    co_await engine::Until([ref] { return !ref.Get() || !ref->opening; });
    if (!ref.Get()) co_return;
    table->SelectTarget(target);
    StageLevel* level = target->GetStageLevel(gameLevel);
    GameObject* levelObj = level ? &level->gameObject() : nullptr;
    UIActivateTutorial::ActiveOnly(levelObj);
    // The level button's place is read once, after this. Reading it while the map still glides
    // would point the hand at where the button had been.
    co_await engine::Until([scroll] { return !scroll || !scroll->IsMoving(); });
    co_await engine::Seconds(0.5);
    // The level button sits on the map's canvas, so its drawn middle is already a place on the screen.
    if (Hand* h = GetHand(); h && levelObj) h->Hint(HintSpace::Of(*levelObj), 2);
    co_await engine::Until([this] { return Shown(Object(boardSelectStage)); });
    UIActivateTutorial::ActiveAll();
    HideHand();
    if (scroll) scroll->SetEnabled(true);
}

// ---- the gun list of the stage-select board

namespace {

menus::GunInventory* GunsOf(GameObject* board) {
    auto* b = board ? board->Get<menus::BoardSelectStage>() : nullptr;
    return b ? b->gunInventory : nullptr;
}

// Fetches the loadout afresh on each call, which lets the waits below use it as their condition.
bool InLoadout(GunID id) {
    auto used = GameDatas::gunsUsed();
    return std::find(used.begin(), used.end(), id) != used.end();
}

}  // namespace

engine::RoutineId GameTutorial_Menu_GunInventoryHandle::SelectGun(GunID gunID) { return StartRoutine(IESelectGun(gunID)); }
engine::RoutineId GameTutorial_Menu_GunInventoryHandle::UnlockGun(GunID gunID) { return StartRoutine(IEUnlockGun(gunID)); }

engine::Routine MenuStep::IEWaitGunList(std::string board) {
    GameObject* boardObj = Object(board);
    auto* group = boardObj ? boardObj->Get<engine::CanvasGroup>() : nullptr;
    if (group) group->interactable = false;
    // The condition points at the frame's own copy of the path rather than holding a copy: GCC 12
    // destroys the temporaries of an awaited expression twice, harmless only for captures that own nothing.
    const std::string* path = &board;
    co_await engine::Until([this, path] {
        menus::GunInventory* g = GunsOf(Object(*path));
        // A board or inventory that cannot be found ends the wait too; otherwise the caller would
        // hang on a list that will never be built.
        return !g || g->generateGunListSuccess;
    });
    if (group) group->interactable = true;
}

engine::Routine GameTutorial_Menu_GunInventoryHandle::IEWaitGunGenerateSuccess() { return IEWaitGunList(boardSelectStage); }

// Watches the inventory's current pick, so a cell that is already picked passes at once, and a
// destroyed cell ends the wait as well. It returns with every active button held: the caller must
// open the next one with HintButton and finish with ActiveAll.
engine::Routine GameTutorial_Menu_GunInventoryHandle::IEHintUntilPicked(engine::Ref<menus::GunInventoryItem> cell) {
    if (cell.Get()) HintButton(&cell->gameObject());
    co_await engine::Until([this, cell] {
        menus::GunInventory* g = GunsOf(Object(boardSelectStage));
        return !cell.Get() || (g && g->gunInventoryItem == cell.Get());
    });
    HideHand();
    UIActivateTutorial::ActiveOnly(nullptr);
    co_await engine::Seconds(0.5);
}

void GameTutorial_Menu_GunInventoryHandle::BringIntoView(GameObject& cell) {
    GameObject* scrollObj = Object(scrollRectGunInventory);
    ScrollRectFixed* scroll = ScrollAt(scrollObj);
    if (!scroll) return;
    Vec3 view = HintSpace::Of(*scrollObj), at = HintSpace::Of(cell);
    // Shifts the list by the horizontal gap between its middle and the cell's. With the list at x
    // 1 and the cell at x 3.5 the force is (1 - 3.5) * 100 = -250; a cell left of the middle gives
    // a positive one.
    scroll->Force(Vec2{(view.x - at.x) * 100.f, 0});
    // Stays off so the cell keeps its place under the hand; ScrollOn is the counterpart that
    // callers run at the end.
    scroll->SetEnabled(false);
}

void GameTutorial_Menu_GunInventoryHandle::ScrollOn() {
    if (ScrollRectFixed* scroll = ScrollAt(Object(scrollRectGunInventory))) scroll->SetEnabled(true);
}

// Takes two presses on the same cell: the first picks it in the list, the second puts the gun into
// the loadout.
engine::Routine GameTutorial_Menu_GunInventoryHandle::IESelectGun(GunID gunID) {
    // Checked before anything is held, so a gun already in the loadout leaves the menu untouched.
    if (InLoadout(gunID)) co_return;
    co_await IEWaitGunGenerateSuccess();
    menus::GunInventory* guns = GunsOf(Object(boardSelectStage));
    menus::GunInventoryItem* cell = guns ? guns->GetGunInventoryItem(gunID) : nullptr;
    if (!cell) co_return;
    engine::Ref<menus::GunInventoryItem> ref(cell);
    BringIntoView(cell->gameObject());
    // Leaves the list time to move before IEHintUntilPicked reads the cell's place for the hand.
    co_await engine::Seconds(1);
    if (!ref.Get()) co_return;
    co_await IEHintUntilPicked(ref);
    if (ref.Get()) HintButton(&ref->gameObject());
    co_await engine::Until([gunID, ref] { return !ref.Get() || InLoadout(gunID); });
    HideHand();
    UIActivateTutorial::ActiveAll();
    ScrollOn();
}

// Goes through three presses: the gun's cell, the unlock button, then the confirmation popup's
// button. An unknown or already unlocked gun ends it before anything is held.
engine::Routine GameTutorial_Menu_GunInventoryHandle::IEUnlockGun(GunID gunID) {
    const GunDatabase* db = ResourcesData::Instance().GetGunDatabase(gunID);
    if (!db || db->unlocked()) co_return;
    co_await IEWaitGunGenerateSuccess();
    menus::GunInventory* guns = GunsOf(Object(boardSelectStage));
    menus::GunInventoryItem* cell = guns ? guns->GetGunInventoryItem(gunID) : nullptr;
    if (!cell) co_return;
    engine::Ref<menus::GunInventoryItem> ref(cell);
    BringIntoView(cell->gameObject());
    co_await IEHintUntilPicked(ref);
    HintButton(Object(buttonUnlock));
    // The popup's button coming into view is the sign that unlock was pressed.
    co_await engine::Until([this] { return Shown(Object(buttonConfirm)); });
    HideHand();
    UIActivateTutorial::ActiveOnly(nullptr);
    co_await engine::Seconds(0.5);
    HintButton(Object(buttonConfirm));
    // Waits on the gun's record rather than the press, so the hold lasts until the unlock has
    // really gone through.
    co_await engine::Until([db] { return db->unlocked(); });
    HideHand();
    UIActivateTutorial::ActiveAll();
    ScrollOn();
}

// ---- the hero's first skill point

void GameTutorial_Menu_HeroHandle::Awake() { Instance = this; }

void GameTutorial_Menu_HeroHandle::OnDestroy() {
    // If another handle has taken over Instance since, destroying this one must not clear it.
    if (Instance == this) Instance = nullptr;
}

engine::RoutineId GameTutorial_Menu_HeroHandle::UpgradeSkill(HeroID heroID) { return StartRoutine(IEUpgradeSkill(heroID)); }

namespace {

menus::HeroInventory* HeroesOf(GameObject* board) {
    auto* b = board ? board->Get<menus::BoardHero>() : nullptr;
    return b ? b->heroInventory : nullptr;
}

}  // namespace

// Returns with every active button held, the hero list built and the board on screen;
// IEUpgradeSkill goes on from that state.
engine::Routine GameTutorial_Menu_HeroHandle::IEOpenBoardHero(HeroID) {
    HintButton(Object(buttonHero));
    co_await engine::Until([this] { return Shown(Object(boardHero)); });
    HideHand();
    co_await engine::Until([this] {
        menus::HeroInventory* inv = HeroesOf(Object(boardHero));
        return !inv || inv->generateHeroesListSuccess;
    });
    UIActivateTutorial::ActiveOnly(nullptr);
    co_await engine::Seconds(1);
}

engine::Routine GameTutorial_Menu_HeroHandle::IEUpgradeSkill(HeroID heroID) {
    const HeroDatabase* hero = ResourcesData::Instance().GetHeroDatabase(heroID);
    // Runs only with a point to spend and the basic skill still at level 0. With 1 point and level
    // 0 it starts; with level 1 it ends here, however many points are left.
    if (!hero || hero->pointsUpgradeSkill() <= 0 || hero->levelBasicStrength() != 0) co_return;
    co_await engine::EndOfFrame();
    co_await IEOpenBoardHero(heroID);
    // The hero is selected by code, so the upgrade button acts on the right hero without the
    // player having to tap the cell.
    if (menus::HeroInventory* inv = HeroesOf(Object(boardHero)))
        if (menus::HeroInventoryItem* cell = inv->GetHeroInventoryItem(heroID)) inv->Select(cell);
    HintButton(Object(buttonUpgradeSkill));
    int level = hero->levelBasicStrength();
    // Leaving the board without spending the point ends the step too: nothing is left held.
    co_await engine::Until([this, hero, level] {
        return hero->levelBasicStrength() > level || !Shown(Object(boardHero));
    });
    HideHand();
    UIActivateTutorial::ActiveAll();
    // The buttons are given back before this wait because the player needs them to close the
    // board. Whoever awaits the step goes on only once Board_UIs no longer reports the board as
    // opening.
    co_await engine::Until([this] {
        GameObject* board = Object(boardHero);
        return !board || !Board_UIs::Instance || !Board_UIs::Instance->IsBoardOpening(board);
    });
}

// ---- play

engine::RoutineId GameTutorial_Menu_PlayHandle::Play() { return StartRoutine(IEPlay()); }

engine::Routine GameTutorial_Menu_PlayHandle::IEWaitGunGenerateSuccess() { return IEWaitGunList(boardSelectStage); }

engine::Routine GameTutorial_Menu_PlayHandle::IEPlay() {
    co_await IEWaitGunGenerateSuccess();
    GameObject* play = Object(buttonPlay);
    // Play is already usable during the pause before the hand appears. An early press sets the
    // board's play flag, and the wait below then passes at once.
    UIActivateTutorial::ActiveOnly(play);
    co_await engine::Seconds(1);
    if (Hand* h = GetHand(); h && play) h->Hint(HintSpace::Of(*play), 2);
    co_await engine::Until([this] {
        GameObject* board = Object(boardSelectStage);
        auto* b = board ? board->Get<menus::BoardSelectStage>() : nullptr;
        return !b || b->play;
    });
    HideHand();
}

}  // namespace redoubt
