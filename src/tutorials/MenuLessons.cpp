/*
 * Leads the player from the menu into stage 2, and later into stage 3, by awaiting the menu's
 * guided steps one after another. Each lesson starts only when its stage is the current one and
 * its key is unset, so at most one of the two starts on a visit. The key is set at the very end,
 * so a lesson left early starts over from its first step.
 */
#include "tutorials/MenuLessons.h"

#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "menus/WorldMap.h"
#include "tutorials/Lessons.h"
#include "tutorials/MenuSteps.h"

namespace redoubt {

REGISTER_COMPONENT(Tutorial_Menu_EndStage1)
REGISTER_COMPONENT(Tutorial_Menu_EndStage2)

namespace {

// A menu without a board manager counts as having no board open, so the lessons do not wait on it.
bool BoardOpen() { return Board_UIs::Instance && Board_UIs::Instance->IsBoardOpening(); }

}  // namespace

// ---- after stage 1

void Tutorial_Menu_EndStage1::Awake() {
    stageHandle = Get<GameTutorial_Menu_StageHandle>();
    gunInventoryHandle = Get<GameTutorial_Menu_GunInventoryHandle>();
    playHandle = Get<GameTutorial_Menu_PlayHandle>();
}

void Tutorial_Menu_EndStage1::Start() {
    if (GameDatas::StageCurrent() == 2 && !Lessons::Done(Lessons::kMenuStage2)) StartRoutine(IEAction());
}

engine::Routine Tutorial_Menu_EndStage1::IEAction() {
    step = 1;
    co_await engine::EndOfFrame();
    step = 2;
    // The guided steps begin only once no board is open.
    co_await engine::Until([] { return !BoardOpen(); });
    step = 3;
    // The burn gun is the reward of the first battle: handed over on every visit until the lesson is done.
    if (const GunDatabase* burn = ResourcesData::Instance().GetGunDatabase(GunID::burnGun)) burn->Unlock();
    // Handles come from the same object and may be absent; a null one skips its step and the
    // script goes on.
    if (stageHandle) co_await stageHandle->IESelectStage(2, GameLevel::normal);
    step = 4;
    if (gunInventoryHandle) co_await gunInventoryHandle->IESelectGun(GunID::burnGun);
    step = 5;
    if (playHandle) co_await playHandle->IEPlay();
    // Marked only after the play step has finished: marking sooner would lose the remaining steps
    // for a player who leaves half way.
    Lessons::Mark(Lessons::kMenuStage2);
    step = 6;
}

// ---- after stage 2

void Tutorial_Menu_EndStage2::Awake() {
    stageHandle = Get<GameTutorial_Menu_StageHandle>();
    heroHandle = Get<GameTutorial_Menu_HeroHandle>();
    playHandle = Get<GameTutorial_Menu_PlayHandle>();
}

void Tutorial_Menu_EndStage2::Start() {
    if (GameDatas::StageCurrent() == 3 && !Lessons::Done(Lessons::kMenuStage3)) StartRoutine(IEAction());
}

engine::Routine Tutorial_Menu_EndStage2::IEAction() {
    step = 1;
    co_await engine::EndOfFrame();
    step = 2;
    co_await engine::Until([] { return !BoardOpen(); });
    step = 3;
    // Buttons are held from here, through the wait and the hero step, until ActiveAll gives them
    // back.
    UIActivateTutorial::ActiveOnly(nullptr);
    engine::GameObject* tableObj = stageHandle ? stageHandle->Object(stageHandle->stageTargetTable) : nullptr;
    StageTargetTable* table = tableObj ? tableObj->Get<StageTargetTable>() : nullptr;
    // Without a table, or a target for the current stage, there is no opening to wait for and the
    // hero step follows at once.
    if (StageTarget* target = table ? table->GetStageTarget(GameDatas::StageCurrent()) : nullptr) {
        // The target may be destroyed during the wait, so it is held by a reference that can be
        // tested; a target that is gone ends the wait just as one that has finished opening does.
        engine::Ref<StageTarget> ref(target);
        co_await engine::Until([ref] { return !ref.Get() || !ref->opening; });
    }
    step = 4;
    if (heroHandle) co_await heroHandle->IEUpgradeSkill(HeroID::scarlett);
    // A hero step that found nothing to do leaves the buttons held: they are given back before the map.
    UIActivateTutorial::ActiveAll();
    step = 5;
    if (stageHandle) co_await stageHandle->IESelectStage(3, GameLevel::normal);
    step = 6;
    if (playHandle) co_await playHandle->IEPlay();
    Lessons::Mark(Lessons::kMenuStage3);
    step = 7;
}

}  // namespace redoubt
