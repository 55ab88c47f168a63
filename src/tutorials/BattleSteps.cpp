/*
 * Leads the player through building, upgrading and calling a wave with coroutines that all follow
 * one pattern: point the hand at a control, wait until the battle's own state shows the action was
 * taken, then put the controls back. The steps keep almost nothing themselves; they act through
 * shared battle objects such as the gun bar, the gun panel, the money and the tutorial hold. Those
 * objects may vanish during a wait, so pointers are fetched again or checked before use. What a
 * step restricts must be released on its way out, or the battle stays held after it.
 */
#include "tutorials/BattleSteps.h"

#include <algorithm>

#include "battle/BattleCamera.h"
#include "battle/CameraViews.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "battle/GunInfoTable.h"
#include "battle/GunTable.h"
#include "battle/Map.h"
#include "battle/PhaseInput.h"
#include "battle/WaveMarkers.h"
#include "engine/ui/Controls.h"
#include "foundation/Catalog.h"
#include "foundation/GunCatalog.h"
#include "online/GameAnalytics.h"
#include "tutorials/Hand.h"
#include "tutorials/Talk.h"
#include "units/GunAttack.h"
#include "units/GunPoint.h"
#include "units/GunUpgrade.h"

namespace redoubt {

REGISTER_COMPONENT(GameTutorials_GunHandle)
REGISTER_COMPONENT(GameTutorials_NextWave)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// An empty path, a missing object and an object without a Hand all fall back to whichever hand the
// scene has. The result can still be null, so callers check it.
Hand* HandAt(engine::Scene& scene, const std::string& path) {
    GameObject* o = path.empty() ? nullptr : scene.Find(path);
    if (Hand* h = o ? o->Get<Hand>() : nullptr) return h;
    return Hand::Find(scene);
}

void Freeze(bool on) {
    if (GamePlay_State* s = GamePlay_State::Instance()) s->SetIsTutorial(on);
}

// Compares squared distance, so 1e-8 means the two points lie less than 0.0001 apart. This avoids
// an exact comparison of floats.
bool SameHint(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-8f;
}

}  // namespace

// The id only tells whether a view was started; the wait itself watches the shared Camera_View. A
// null id or a missing camera ends it at once, so no step hangs for want of a view.
engine::Routine WaitCameraView(engine::RoutineId view) {
    if (!view) co_return;
    co_await engine::Until([] { return !Camera_View::Instance() || !Camera_View::Instance()->running(); });
}

// ---- guns

void GameTutorials_GunHandle::Awake() { talkHandle = Get<GameTutorials_TalkHandle>(); }

Hand* GameTutorials_GunHandle::GetHand() const { return HandAt(scene(), hand); }

int GameTutorials_GunHandle::GetGunBuildingOn() {
    int n = 0;
    for (GunPoint* p : Map::GetGunPoint())
        if (p && p->IsDeactivate()) ++n;
    return n;
}

std::string GameTutorials_GunHandle::GetTextBuildGun(GunID gunID) {
    switch (gunID) {
        case GunID::miniGun: return "girl_Talk10";
        case GunID::rocketGun: return "girl_Talk11";
        default: return "girl_Talk12";
    }
}

engine::RoutineId GameTutorials_GunHandle::HintBuild(GunID gunID) { return StartRoutine(IEHintBuild(gunID)); }

engine::Routine GameTutorials_GunHandle::IEHintBuild(GunID gunID) {
    co_await engine::Seconds(0.5);
    std::vector<GunPoint*> points = Map::GetGunPoint();
    // all_of is true for an empty list, so a map without gun points ends here too, as does one
    // with no free point left.
    if (std::all_of(points.begin(), points.end(), [](GunPoint* p) { return !p || p->IsDeactivate(); })) co_return;
    GunTable* bar = GunTable::Instance();
    GunTableItem* slot = bar ? bar->GetGunTableItem(gunID) : nullptr;
    Hand* h = GetHand();
    if (!slot || !h) co_return;
    Vec3 at = HintSpace::Of(slot->gameObject());
    h->Hint(at, 2);
    // The step recognises its own hint by the position it gave the hand. Once the hand is hidden,
    // aimed elsewhere or used for a drag, it belongs to another step.
    auto takenOver = [h, at] { return !h->showing() || !SameHint(h->posHint, at) || h->dragging(); };
    co_await engine::Until([takenOver] { return takenOver() || PhaseInput::IsTouchDown(); });
    // A hand another step has taken over (a tap hint elsewhere, or a drag hint) stays with that step.
    if (!takenOver()) h->Off();
    Camera_Movement::SetActive(true);
    GameAnalytics::LogEventTutorialStage1("build gun tutorial 2");
}

engine::RoutineId GameTutorials_GunHandle::BuildGun(GunID gunID, GunPoint* gunPoint, std::vector<GunPoint*> gunPoints) {
    std::vector<GunID> used = GameSetup::gunsUsed();
    if (std::find(used.begin(), used.end(), gunID) == used.end()) return {};
    return StartRoutine(IEBuildGun(gunID, gunPoint, std::move(gunPoints)));
}

// The list is taken by value so that it lives in the coroutine's frame through every wait,
// whatever the caller does with its own.
engine::Routine GameTutorials_GunHandle::IEBuildGun(GunID gunID, GunPoint* gunPoint, std::vector<GunPoint*> gunPoints) {
    if (GamePlay_UIs* uis = GamePlay_UIs::Instance()) uis->SetActiveUI(true);
    Camera_Movement::SetActive(false);
    Freeze(true);
    Map::HighLightGunPoint(&gunPoints);
    if (gunPoint) co_await WaitCameraView(Camera_View::ViewOut(gunPoint->transform().position()));
    // With every lit point built already there is nothing to lead to: no line, no gift of money, no hand
    // on a built point, and the step closes at once.
    std::vector<engine::Ref<GunPoint>> free;
    // Only points still free at this moment can end the step. They are held as Refs because a
    // point may be destroyed while the step waits.
    for (GunPoint* p : gunPoints)
        if (p && !p->IsDeactivate()) free.emplace_back(p);
    if (talkHandle && !free.empty()) co_await talkHandle->Talk(GetTextBuildGun(gunID), TypeCharacterTalk::girl);

    bool cameraMove = Camera_Movement::Active();
    GunTable* bar = GunTable::Instance();
    if (!free.empty()) {
        // Adds the gun's full price on top of what the player holds, so the gun is affordable in
        // any case: with 30 held and a price of 70, the total becomes 100.
        if (const GunDatabase* db = ResourcesData::Instance().GetGunDatabase(gunID))
            GamePlay_Data::SetMoney(GamePlay_Data::Money() + db->price());
        if (bar) bar->ActiveOnly(gunID);
        GunTableItem* slot = bar ? bar->GetGunTableItem(gunID) : nullptr;
        Hand* h = GetHand();
        // The requested point may have been built on during the camera move or the talk; the first
        // free point then takes its place.
        GunPoint* target = gunPoint && !gunPoint->IsDeactivate() ? gunPoint : free.front().Get();
        if (h && slot && target) {
            Vec3 a = HintSpace::Of(slot->gameObject());
            Vec3 b = HintSpace::ChangePositionToUI(target->transform().position());
            h->Hint(Vec2{a.x, a.y}, Vec2{b.x, b.y}, 2);
        }
        // Building on any one of the free points is enough, not just the one the hand shows. A
        // destroyed point also ends the wait, so the battle is not held for good.
        co_await engine::Until([&free] {
            return std::any_of(free.begin(), free.end(), [](const engine::Ref<GunPoint>& p) { return !p.Get() || p->IsDeactivate(); });
        });
    }

    // The release runs with or without a free point, because the highlight and the hold were set
    // before that was known.
    if ((bar = GunTable::Instance())) bar->ActiveAll();
    Map::HighLightGunPoint(nullptr);
    if (Hand* h = GetHand()) h->Off();
    Freeze(false);
    co_await engine::Seconds(2);
    Camera_Movement::SetActive(cameraMove);
}

engine::RoutineId GameTutorials_GunHandle::UpgradeGun(GunPoint* gunPoint) { return StartRoutine(IEUpgradeGun(gunPoint)); }

engine::Routine GameTutorials_GunHandle::IEUpgradeGun(GunPoint* gunPoint) {
    GameObject* gun = gunPoint ? gunPoint->gun() : nullptr;
    Gun_Data* data = gun ? gun->Get<Gun_Data>() : nullptr;
    // These exits come before the hold is set, so there is nothing to undo.
    if (!data || data->IsMaxLevel()) co_return;
    // The gun can be sold or destroyed during the waits below, so it is looked up by id each time.
    // The data pointer belongs to the same object and is read only after that lookup succeeds.
    engine::ObjectId gunId = gun->id();
    auto gunRef = [gunId] { return engine::Scene::Get(gunId); };
    GunInfoTable* table = GunInfoTable::Instance();
    if (table) table->Lock(false);
    Freeze(true);
    co_await WaitCameraView(Camera_View::ViewOut(gun->transform.position()));
    co_await engine::RealSeconds(1);

    Hand* h = GetHand();
    if (!gunRef()) {
        Freeze(false);
        co_return;
    }
    if (h) h->Hint(HintSpace::ChangePositionToUI(gunRef()->transform.position()), 2);
    // Passes when the gun panel shows this very gun; selecting another one does not count.
    co_await engine::Until([gunRef] { return !gunRef() || GunInfoTable::GetGunObj() == gunRef(); });

    if (h) h->Off();
    // Pays for the next level: a gun at level 1 receives the price stored for level 2. Without
    // data for that level nothing is added.
    if (gunRef() && data->gunDatabase())
        if (auto next = data->gunDatabase()->GetData(data->level + 1)) GamePlay_Data::SetMoney(GamePlay_Data::Money() + next->price);
    engine::Button* upgrade = nullptr;
    if ((table = GunInfoTable::Instance())) {
        upgrade = table->GetButton("ButtonUpgradeLevel");
        table->ActiveOnly(upgrade);
        table->Lock(true);
    }
    // No gun in the bar stays usable, so the money just added cannot go into a new gun.
    if (GunTable* bar = GunTable::Instance()) bar->ActiveOnly(GunID::none);
    co_await engine::RealSeconds(0.5);

    if (h && upgrade) h->Hint(HintSpace::Of(upgrade->gameObject()), 2);
    // Ends as soon as the upgrade starts, not when it finishes. A lost gun ends it as well.
    co_await engine::Until([gunRef] {
        Gun_Upgrade* up = gunRef() ? gunRef()->Get<Gun_Upgrade>() : nullptr;
        return !up || up->upgrading;
    });

    if ((table = GunInfoTable::Instance())) {
        table->ActiveAll();
        table->Lock(false);
    }
    GunInfoTable::SetGun(nullptr);
    if (GunTable* bar = GunTable::Instance()) bar->ActiveAll();
    if (h) h->Off();
    Freeze(false);
}

// ---- the next wave

engine::RoutineId GameTutorials_NextWave::NextWave(bool force) { return StartRoutine(IENextWave(force)); }

engine::Routine GameTutorials_NextWave::IENextWave(bool force) {
    co_await engine::Until([] { return DirectManager::IsAction(); });
    Direct* marker = scene().FindObjectOfType<Direct>();
    Hand* h = HandAt(scene(), hand);
    if (!marker || !h) co_return;
    co_await engine::EndOfFrame();
    h->Hint(HintSpace::Of(marker->gameObject()), 1);
    // With force, only the wave ceasing to be on offer ends the hint; without it, a touch anywhere
    // does too.
    co_await engine::Until([force] { return !DirectManager::IsAction() || (!force && PhaseInput::IsTouchDown()); });
    h->Off();
}

}  // namespace redoubt
