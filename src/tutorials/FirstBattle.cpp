/*
 * Runs the first battle as one long scripted coroutine that holds back heroes, waves and items and
 * releases each when its lesson comes. Tutorial_Map1 awaits the step components found on its own
 * object, and Guided saves a key after each lesson so that a replay skips it. Since objects can
 * die or be switched off during a wait, the script keeps ids and looks them up again afterwards.
 * Update watches for the battle ending early and then clears the screen of whatever a step left
 * open. A separate, shorter script lends a hero on stage 5.
 */
#include "tutorials/FirstBattle.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleCamera.h"
#include "battle/CameraViews.h"
#include "battle/Enemy.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "battle/GunInfoTable.h"
#include "battle/Health.h"
#include "battle/Map.h"
#include "battle/Props.h"
#include "battle/Waves.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/scene/Time.h"
#include "foundation/Catalog.h"
#include "foundation/HeroCatalog.h"
#include "foundation/SavePrefs.h"
#include "heroes/HeroBar.h"
#include "heroes/HeroMotor.h"
#include "items/ItemTable.h"
#include "online/GameAnalytics.h"
#include "tutorials/BattleSteps.h"
#include "tutorials/Hand.h"
#include "tutorials/Lessons.h"
#include "tutorials/Talk.h"
#include "units/GunPoint.h"

namespace redoubt {

REGISTER_COMPONENT(GameTutorials_HeroHandle)
REGISTER_COMPONENT(GameTutorials_ItemsHandle)
REGISTER_COMPONENT(Tutorial_Map1)
REGISTER_COMPONENT(Tutorial_Map5)

using engine::GameObject;
using engine::ObjectId;
using engine::Vec2;
using engine::Vec3;

// A key that was never saved reads as 0, so an unseen lesson counts as not done.
bool Lessons::Done(std::string_view key) { return SavePrefs::GetInt(key, 0) != 0; }
void Lessons::Mark(std::string_view key) { SavePrefs::SetInt(key, 1); }

namespace {

Hand* HandOf(engine::Scene& scene, const std::string& path) {
    GameObject* o = path.empty() ? nullptr : scene.Find(path);
    if (Hand* h = o ? o->Get<Hand>() : nullptr) return h;
    return Hand::Find(scene);
}

void Freeze(bool on) {
    if (GamePlay_State* s = GamePlay_State::Instance()) s->SetIsTutorial(on);
}

// Returns null without a bar or for an index out of range: with three slots, 0 to 2 are valid and
// 3 gives null.
HeroUI* Slot(int index) {
    HeroTable* bar = HeroTable::Instance();
    if (!bar) return nullptr;
    std::vector<HeroUI*> slots = bar->slots();
    return index >= 0 && index < int(slots.size()) ? slots[index] : nullptr;
}

/// Distance in x and y.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// An object that is switched off counts as gone, just like a destroyed one, so waits built on this
// end in both cases.
GameObject* Live(ObjectId id) {
    GameObject* o = engine::Scene::Get(id);
    return o && !o->destroyed() && o->activeInHierarchy() ? o : nullptr;
}

// A missing or inactive object, and one without health, count as dead. A wait for a death
// therefore cannot hang on an enemy that has left the scene.
bool Dead(ObjectId id) {
    GameObject* o = Live(id);
    Base_Healthy* h = o ? o->Get<Base_Healthy>() : nullptr;
    return !h || !h->IsLife();
}

}  // namespace

// ---- the hero steps

void GameTutorials_HeroHandle::Awake() { talkHandle = Get<GameTutorials_TalkHandle>(); }

engine::RoutineId GameTutorials_HeroHandle::SetDestination(int index, Vec3 position) {
    return StartRoutine(IESetDestination(index, position));
}

// The position is in world space and is converted here for the hand. The hero bar must already
// allow heroes to appear, or the first wait never ends.
engine::Routine GameTutorials_HeroHandle::IESetDestination(int index, Vec3 position) {
    co_await WaitCameraView(Camera_View::ViewIn(Map::GetHeroPoint(0)));
    // The slot makes its hero once the bar may: the step waits for it, then for the walk to its point.
    co_await engine::Until([index] {
        HeroUI* s = Slot(index);
        return s && s->hero();
    });
    ObjectId hero = Slot(index)->hero()->id();
    // Looks the hero up anew on each call, since it may be knocked down between two frames of a
    // wait.
    auto motor = [hero] {
        GameObject* h = Live(hero);
        return h ? h->Get<Hero_Motor>() : nullptr;
    };
    // The hero's first walk must be over before the lesson starts, because the later wait takes
    // any movement as the player's order. It does not check where the hero is sent.
    co_await engine::Until([motor] { return !motor() || !motor()->IsMoving; });
    if (talkHandle) co_await talkHandle->Talk("girl_Talk2", TypeCharacterTalk::man);
    co_await WaitCameraView(Camera_View::ViewOut(Map::GetHeroPoint(0)));
    if (!Live(hero)) co_return;

    Freeze(true);
    Hand* h = HandOf(scene(), hand);
    Vec3 a = HintSpace::ChangePositionToUI(Live(hero)->transform.position());
    Vec3 b = HintSpace::ChangePositionToUI(position);
    if (h) h->Hint(Vec2{a.x, a.y}, Vec2{b.x, b.y}, 2);
    // A hero that is gone (knocked down meanwhile) cannot be sent: the step lets the battle go on.
    co_await engine::Until([motor] { return !motor() || motor()->IsMoving; });
    if ((h = HandOf(scene(), hand))) h->Off();
    Freeze(false);
    co_await engine::NextFrame();
}

engine::RoutineId GameTutorials_HeroHandle::UseSkill(int index, Vec3 position) {
    return StartRoutine(IEUseSkill(index, position));
}

// Here the position must already be in the hand's space, unlike in the hero and item steps that
// take world positions; it goes to the hand unconverted.
engine::Routine GameTutorials_HeroHandle::IEUseSkill(int index, Vec3 position) {
    HeroUI* slot = Slot(index);
    if (!slot) co_return;
    ObjectId slotId = slot->gameObject().id();
    auto slotNow = [slotId] {
        GameObject* o = Live(slotId);
        return o ? o->Get<HeroUI>() : nullptr;
    };
    // Cuts a running revival short, so the player need not sit through it before the lesson.
    if (slot->heroUI_Reborn && slot->heroUI_Reborn->running) slot->heroUI_Reborn->SkipReborn();
    // Waits for a living, active hero in the slot. If the slot itself disappears, the wait ends
    // and the step gives up before holding the battle.
    co_await engine::Until([slotNow] {
        HeroUI* s = slotNow();
        GameObject* h = s ? s->hero() : nullptr;
        Base_Healthy* life = h ? h->Get<Base_Healthy>() : nullptr;
        return !s || (life && life->IsLife() && h->activeInHierarchy());
    });
    if (!slotNow()) co_return;
    if (talkHandle) co_await talkHandle->Talk("girl_Talk1", TypeCharacterTalk::man);
    slot = slotNow();
    HeroUI_SkillManager* skills = slot ? slot->heroUI_SkillManager : nullptr;
    GameObject* button = slot ? slot->gameObject().Find(slot->skillObj) : nullptr;
    if (!skills || !button) co_return;

    Hand* h = HandOf(scene(), hand);
    Vec3 a = HintSpace::Of(*button);
    if (h) h->Hint(Vec2{a.x, a.y}, Vec2{position.x, position.y}, 2);
    // Fills the skill to its maximum so it can be used at once. The count is read back and the
    // step ends when it falls below that: with a maximum of 3, at 2.
    skills->SetCount(skills->max);
    int charges = skills->count();
    Freeze(true);
    co_await engine::Until([slotNow, charges] {
        HeroUI* s = slotNow();
        return !s || !s->heroUI_SkillManager || s->heroUI_SkillManager->count() < charges;
    });
    Freeze(false);
    if ((h = HandOf(scene(), hand))) h->Off();
}

// ---- the item step

ItemTableItem* GameTutorials_ItemsHandle::ShowOnlyItem(ItemID itemID) {
    // Prepares the slot ahead of the lesson: no stock, hidden and outside the player's control.
    // The script shows the item when its lesson comes and hands control back at its last step.
    ItemTable* bar = ItemTable::Instance();
    ItemTableItem* slot = bar ? bar->GetAndSetOnlyItemTableItem(itemID) : nullptr;
    if (!slot) return nullptr;
    slot->SetCount(0);
    bar->canControl = false;
    bar->Active(true);
    bar->ShowItem(false);
    slot->consumable = false;
    return slot;
}

engine::RoutineId GameTutorials_ItemsHandle::UseItems(ItemID itemID, Vec3 position) {
    return StartRoutine(IEUseItems(itemID, position));
}

engine::Routine GameTutorials_ItemsHandle::IEUseItems(ItemID itemID, Vec3 position) {
    ItemTable* bar = ItemTable::Instance();
    if (!bar) co_return;
    // The slot ShowOnlyItem prepared stays free of the saved stock through the new set-up.
    bool consumable = true;
    // The flag has to be read before the bar is set up again below. If no slot holds the item yet,
    // it counts as ordinary stock.
    for (ItemTableItem* s : bar->Slots())
        if (s->database() && s->GetItemID() == itemID) consumable = s->consumable;
    ItemTableItem* slot = bar->GetAndSetOnlyItemTableItem(itemID);
    if (!slot) co_return;
    slot->consumable = consumable;
    ObjectId slotId = slot->gameObject().id();
    auto slotNow = [slotId] {
        GameObject* o = Live(slotId);
        return o ? o->Get<ItemTableItem>() : nullptr;
    };
    Freeze(true);
    // Fixes the target of this one use to the given position; both the pin and the free use are
    // withdrawn once the item is spent.
    slot->pinPosition = true;
    slot->positionAnchor = position;
    // Gives one use and waits for it to be spent: a slot prepared with 0 goes to 1, and the step
    // ends when it is back at 0.
    slot->SetCount(slot->count() + 1);
    int uses = slot->count();
    slot->Highlight();
    // Counts real time, because the battle is held at this point.
    co_await engine::RealSeconds(0.5);

    Hand* h = HandOf(scene(), hand);
    if ((slot = slotNow()) && h) {
        Vec3 a = HintSpace::Of(slot->gameObject());
        Vec3 b = HintSpace::ChangePositionToUI(position);
        h->Hint(Vec2{a.x, a.y}, Vec2{b.x, b.y}, 2);
    }
    co_await engine::Until([slotNow, uses] { return !slotNow() || slotNow()->count() < uses; });
    if ((slot = slotNow())) {
        slot->consumable = true;
        slot->pinPosition = false;
    }
    if ((h = HandOf(scene(), hand))) h->Off();
    Freeze(false);
}

// ---- the first battle

bool Tutorial_Map1::Runs() {
    // The last key is saved only once every enemy of the battle is gone. A player who leaves
    // earlier gets the script again, with the finished lessons skipped.
    return GameSetup::gameMode == GameMode::normal && GameSetup::stageSelect == 1 &&
           GameSetup::gameLevel == GameLevel::normal && !Lessons::Done(Lessons::kFirstBattle);
}

void Tutorial_Map1::Awake() {
    // Any of these may be missing from the object; the script checks each before use and passes
    // over its lessons.
    gunHandle = Get<GameTutorials_GunHandle>();
    nextWave = Get<GameTutorials_NextWave>();
    heroHandle = Get<GameTutorials_HeroHandle>();
    talkHandle = Get<GameTutorials_TalkHandle>();
    itemsHandle = Get<GameTutorials_ItemsHandle>();
}

void Tutorial_Map1::Start() {
    if (Runs()) action_ = StartRoutine(IEAction());
}

// Acts once, and only while the script is between its first and last step. The routines are
// stopped before the cleanup, so that none of them can show a hand or hold the battle again
// afterwards.
void Tutorial_Map1::Update() {
    if (!running) return;
    GamePlay_Controller* c = GamePlay_Controller::Instance();
    if (!c || !c->callEndGame) return;
    running = false;
    StopAllRoutines();
    if (Hand* h = Hand::Find(scene())) h->Off();
    for (CharacterTalk* talk : scene().FindObjectsOfType<CharacterTalk>()) {
        talk->active = false;
        talk->gameObject().SetActive(false);
    }
    if (GunInfoTable* table = GunInfoTable::Instance()) table->Lock(false);
    if (GamePlay_UIs* uis = GamePlay_UIs::Instance()) uis->SetActiveUI(true);
    Freeze(false);
}

// The caller builds the routine, and evaluates its arguments, even when the lesson is done; it is
// then dropped without being awaited. The key is saved whenever the routine returns, including by
// an early exit.
engine::Routine Tutorial_Map1::Guided(std::string_view key, engine::Routine routine) {
    if (Lessons::Done(key)) co_return;
    co_await std::move(routine);
    Lessons::Mark(key);
}

engine::Routine Tutorial_Map1::IEAction() {
    running = true;
    step = 1;
    co_await engine::EndOfFrame();

    step = 2;
    GamePlay_SpawnEnemies* waves = GamePlay_SpawnEnemies::Instance();
    HeroTable* heroTable = HeroTable::Instance();
    // Heroes, skills and waves are held back through the opening. Each flag is set again further
    // down, just before the lesson that needs it.
    if (heroTable) heroTable->canInitHero = false;
    if (heroTable) heroTable->ActiveSkillHeroes(false);
    if (waves) waves->canCallWave = false;
    Map::ShowGunPoints(false);
    if (GamePlay_UIs* uis = GamePlay_UIs::Instance()) uis->SetActiveUI(false);
    // A battle without an opening camera view counts as having finished it.
    co_await engine::Until([] { return !Camera_ViewStart::Instance() || Camera_ViewStart::Instance()->complete; });

    step = 3;
    Camera_Movement::SetActive(false);
    const std::vector<const Lanes*>& paths = Map::GetPaths(WayType::normal, MovementType::road);
    co_await engine::Seconds(7.4);

    step = 4;
    motors.clear();
    // The column comes on in parallel with the script, one vehicle each half second, so about four
    // are on the road when the next step halts it.
    if (!paths.empty()) StartRoutine(IECallEnemiesBegin());
    co_await engine::Seconds(2);

    step = 5;
    // Goes by id, because a vehicle may be gone by the time the column is halted or released.
    auto pauseGroup = [this](bool on) {
        for (ObjectId id : motors)
            if (GameObject* e = Live(id))
                if (auto* m = e->Get<Enemy_Motor>()) m->pause = on;
    };
    // Two switches are needed: this one stops the vehicles already on the road, the flag below
    // stops new ones from coming.
    pauseGroup(true);
    pauseCallEnemiesBegin = true;
    co_await WaitCameraView(Camera_View::ViewOut({0, 0, 0}));

    step = 6;
    pauseGroup(false);
    pauseCallEnemiesBegin = false;
    if (GunInfoTable* table = GunInfoTable::Instance()) table->Lock(true);
    Freeze(false);
    std::vector<GunPoint*> points;
    // Names the map does not know are left out, so the list holds no null.
    for (const std::string& name : gunPoints)
        if (GunPoint* p = Map::GetGunPoint(name)) points.push_back(p);
    GunPoint* miniPoint = Map::GetGunPoint(miniGunPoint);
    // The id and the position are kept apart: later steps still measure distances to this spot
    // even if the point itself has gone.
    ObjectId miniPointId = miniPoint ? miniPoint->gameObject().id() : ObjectId{};
    Vec3 miniAt = miniPoint ? miniPoint->transform().position() : Vec3{0, 0, 0};
    std::vector<GunID> guns = GameSetup::gunsUsed();
    if (gunHandle && std::find(guns.begin(), guns.end(), GunID::miniGun) != guns.end())
        co_await Guided(Lessons::kBuildGun, gunHandle->IEBuildGun(GunID::miniGun, miniPoint, points));
    // The build step shows the interface itself, but it is skipped when its lesson is done;
    // without this line the interface hidden at step 2 would stay hidden.
    if (GamePlay_UIs* uis = GamePlay_UIs::Instance()) uis->SetActiveUI(true);

    step = 7;
    GameAnalytics::LogEventTutorialStage1("build mini gun tutorial");
    co_await engine::Seconds(3);

    step = 8;
    Freeze(false);
    co_await engine::Seconds(0.5);

    step = 9;
    // Collected first and looked up by id later, since building goes on over several waits. They
    // are then built one after another, half a second apart.
    std::vector<ObjectId> builders;
    for (GunPoint* p : Map::GetGunPoint())
        if (p && p->Get<GunPointBuilder>()) builders.push_back(p->gameObject().id());
    if (builders.empty()) {
        co_await WaitCameraView(Camera_View::ViewOut({0, 5, 0}));
    } else {
        co_await engine::Seconds(0.5);
        step = 10;
        for (ObjectId id : builders) {
            if (GameObject* o = Live(id))
                if (auto* b = o->Get<GunPointBuilder>()) b->Build();
            co_await engine::Seconds(0.5);
        }
        step = 11;
        co_await engine::Seconds(2);
        co_await WaitCameraView(Camera_View::ViewOut({0, 5, 0}));
    }

    step = 12;
    // Must come before the hint, which begins by waiting for a wave to be on offer.
    if ((waves = GamePlay_SpawnEnemies::Instance())) waves->canCallWave = true;
    if (nextWave) co_await Guided(Lessons::kCallWave, nextWave->IENextWave(true));

    step = 13;
    co_await WaitCameraView(Camera_View::ViewOut({0, 0, 0}));
    step = 14;
    Camera_Movement::SetActive(true);
    co_await engine::Seconds(2);

    step = 15;
    // The lesson's bonus, paid once: a player who comes back to the lesson has had it.
    if (!Lessons::Done(Lessons::kCallWave) || !Lessons::Done(Lessons::kUpgradeGun))
        GamePlay_Data::SetMoney(GamePlay_Data::Money() + 100);
    if (nextWave && !Lessons::Done(Lessons::kUpgradeGun)) co_await nextWave->IENextWave(true);
    co_await engine::Seconds(5);

    step = 17;
    // Started but not awaited, so the hint runs beside the script. It is given with up to four
    // points taken; with five the player needs no help.
    if (gunHandle && GameTutorials_GunHandle::GetGunBuildingOn() <= 4) gunHandle->HintBuild(GunID::rocketGun);
    co_await engine::Until([] { return Enemy_Tag::enemyID == EnemyID::tk_t6 && Enemy_Tag::target(); });

    step = 18;
    ObjectId tank = Enemy_Tag::target()->id();
    // Waits until the tank is less than 5.2 units from the mini gun, measured in x and y only, or
    // has died on the way.
    co_await engine::Until([tank, miniAt] {
        GameObject* e = Live(tank);
        return Dead(tank) || !e || Flat(e->transform.position(), miniAt) < 5.2f;
    });

    step = 19;
    // No further wave can be called while the player is busy with the upgrade.
    if ((waves = GamePlay_SpawnEnemies::Instance())) waves->canCallWave = false;
    if (gunHandle) {
        GameObject* p = Live(miniPointId);
        // Chosen before the co_await, which calls routines: there the compiler would evaluate both arms.
        GunPoint* point = p ? p->Get<GunPoint>() : nullptr;
        co_await Guided(Lessons::kUpgradeGun, gunHandle->IEUpgradeGun(point));
    }

    step = 20;
    if ((waves = GamePlay_SpawnEnemies::Instance())) waves->canCallWave = true;
    if (nextWave && !Lessons::Done(Lessons::kHeroMove)) co_await nextWave->IENextWave(true);

    step = 21;
    // Has to precede the hero step, which waits for the slot to make its hero.
    if ((heroTable = HeroTable::Instance())) heroTable->canInitHero = true;
    if (heroHandle) co_await Guided(Lessons::kHeroMove, heroHandle->IESetDestination(0, {4, -1, 0}));

    step = 22;
    co_await engine::Seconds(10);

    step = 23;
    if (talkHandle && !Lessons::Done(Lessons::kItem)) co_await talkHandle->Talk("girl_Talk7", TypeCharacterTalk::man);

    step = 24;
    if (itemsHandle) itemsHandle->ShowOnlyItem(ItemID::b52);
    if (GamePlay_Controller* c = GamePlay_Controller::Instance()) c->ChangeSpeedGame(1);
    if (GamePlay_UIs* uis = GamePlay_UIs::Instance()) uis->ActiveOclockItem();
    if (ItemTable* items = ItemTable::Instance()) items->ShowItem(false);
    ObjectId target{};
    // Looks for the first living tank of this type; the loop below asks again every 0.2 s until
    // one is on the field.
    auto findTarget = [this]() -> ObjectId {
        for (Enemy_Tag* t : scene().FindObjectsOfType<Enemy_Tag>())
            if (t->id == EnemyID::tk_t2 && t->gameObject().activeInHierarchy() && !Dead(t->gameObject().id()))
                return t->gameObject().id();
        return {};
    };
    while (!(target = findTarget())) co_await engine::Seconds(0.2);

    step = 25;
    // The tank is the target of the coming skill lesson, so it must not fall to the guns before it
    // gets there.
    if (GameObject* e = Live(target))
        if (auto* life = e->Get<Base_Healthy>()) life->Immortal = true;
    if ((waves = GamePlay_SpawnEnemies::Instance())) waves->tutorialBlocking = true;
    // Armour that stops on the road to fire at the mini gun may never come within a unit of it: a tank
    // that has stood still for 2 s within 3 units of the point has arrived too.
    {
        // Both values are captured by reference and live in the coroutine's frame, so they carry
        // over from frame to frame. A move of 0.001 or more sets the standing time back to 0. A
        // tank halted 2.5 units away passes after 2 s; one halted at 3.5 does not.
        Vec3 last = Live(target) ? Live(target)->transform.position() : miniAt;
        double still = 0;
        co_await engine::Until([target, miniAt, &last, &still] {
            GameObject* e = Live(target);
            if (!e) return true;
            Vec3 at = e->transform.position();
            if (Flat(at, miniAt) <= 1) return true;
            still = Flat(at, last) < 1e-3f ? still + engine::Time::deltaTime : 0;
            last = at;
            return still >= 2 && Flat(at, miniAt) <= 3;
        });
    }

    step = 26;
    // Protection must end before the lesson, or the skill could not destroy the tank and the wait
    // for its death would not finish.
    if (GameObject* e = Live(target))
        if (auto* life = e->Get<Base_Healthy>()) life->Immortal = false;
    co_await WaitCameraView(Camera_View::ViewOut({0, 0, 0}));

    step = 27;
    if ((heroTable = HeroTable::Instance())) heroTable->ActiveSkillHeroes(true);
    // The check guards the argument below, which reads the tank's position even when the lesson is
    // already done.
    if (heroHandle && Live(target))
        co_await Guided(Lessons::kHeroSkill,
                        heroHandle->IEUseSkill(0, HintSpace::ChangePositionToUI(Live(target)->transform.position())));

    step = 28;
    // Passes at once if the skill, or a gun, has already destroyed the tank.
    co_await engine::Until([target] { return Dead(target); });
    step = 29;
    co_await engine::Seconds(3);

    step = 30;
    if ((waves = GamePlay_SpawnEnemies::Instance())) {
        waves->tutorialBlocking = false;
        waves->canCallWave = true;
    }
    if (nextWave && !Lessons::Done(Lessons::kItem)) co_await nextWave->IENextWave(true);

    step = 31;
    co_await engine::Seconds(9);

    step = 32;
    // Blocked again for the item lesson, until the ship has left.
    if ((waves = GamePlay_SpawnEnemies::Instance())) waves->tutorialBlocking = true;
    GameObject* hologram = Inviroment::GetObject("hologram");
    if (GamePlay_UIs* uis = GamePlay_UIs::Instance()) uis->DisactiveOclockItem();
    if (ItemTable* items = ItemTable::Instance()) items->ShowItem(true);
    if (itemsHandle && hologram)
        co_await Guided(Lessons::kItem, itemsHandle->IEUseItems(ItemID::b52, hologram->transform.position()));

    step = 33;
    co_await engine::Seconds(2);
    step = 34;
    // Runs beside the script. The lift-off takes 6 s of unscaled time and so fits within the 12
    // real seconds waited here.
    StartRoutine(IEShipEnd());
    co_await engine::RealSeconds(12);

    step = 35;
    if ((waves = GamePlay_SpawnEnemies::Instance())) waves->tutorialBlocking = false;
    // From here the item bar is the player's own: the free bomber slot stays for the rest of the battle.
    if (ItemTable* items = ItemTable::Instance()) items->canControl = true;
    // With running cleared, Update no longer stops the routines when the battle ends, so this one
    // can give its closing talk and save the final key.
    StartRoutine(IECheckEndGame());
    running = false;
}

engine::Routine Tutorial_Map1::IECallEnemiesBegin() {
    // The seed depends on the stage alone, so the lanes are drawn in the same order at every play:
    // stage 1 gives 7919 + 11 = 7930.
    engine::Random random(GameSetup::stageSelect * 7919u + 11u);
    for (int i = 0; i < 12; ++i) {
        // Checked before each vehicle, so the column picks up where it stopped once the flag is
        // cleared.
        co_await engine::Until([this] { return !pauseCallEnemiesBegin; });
        GamePlay_SpawnEnemies* waves = GamePlay_SpawnEnemies::Instance();
        const std::vector<const Lanes*>& paths = Map::GetPaths(WayType::normal, MovementType::road);
        if (!waves || paths.empty() || !paths[0] || paths[0]->empty()) co_return;
        // Counted before it is made and taken back on failure. A count left too high would keep
        // IECheckEndGame waiting for an enemy that does not exist.
        GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
        // The first seven, i from 0 to 6, are of one type and the last five of the other.
        GameObject* e = waves->GetEnemy(i < 7 ? EnemyID::tk_s1 : EnemyID::tk_s0);
        if (!e) {
            GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
            co_return;
        }
        if (auto* init = e->Get<ObjectInit>()) init->Init();
        const Lanes& lanes = *paths[0];
        int lane = random.Range(0, int(lanes.size()));
        if (!lanes[lane].empty()) e->transform.SetPosition(lanes[lane].front());
        if (auto* m = e->Get<Enemy_Motor>()) {
            m->SetPath(&lanes[lane], 0);
            motors.push_back(e->id());
        }
        co_await engine::Seconds(0.5);
    }
}

engine::Routine Tutorial_Map1::IEShipEnd() {
    GameObject* ship = Inviroment::GetObject("ship");
    if (!ship) co_return;
    ObjectId id = ship->id();
    if (auto* anim = ship->GetInChildren<engine::Animator>()) anim->Play("End");
    if (GameObject* flame = ship->Find("Hull/Flame")) flame->SetActive(true);
    // The transport lifts off and leaves the field to the north-east.
    Vec3 from = ship->transform.position();
    // Unscaled time keeps the ship moving whatever the speed of the battle.
    for (float t = 0; t < 6; t += float(engine::Time::unscaledDeltaTime)) {
        GameObject* s = Live(id);
        if (!s) co_return;
        // k runs from 0 towards 1, and its square makes the ship start slowly and speed up.
        // Halfway, k = 0.5 gives an offset of 2.25 and 2.75 and a scale of 1.175.
        float k = t / 6;
        s->transform.SetPosition(from + Vec3{k * k * 9, k * k * 11, 0});
        s->transform.SetLocalScale(Vec2{1, 1} * (1 + 0.35f * k));
        co_await engine::NextFrame();
    }
    if (GameObject* s = Live(id)) s->SetActive(false);
}

engine::Routine Tutorial_Map1::IECheckEndGame() {
    // The enemy count can touch zero between two waves, so it is looked at only after the spawner
    // has set this flag.
    co_await engine::Until([] {
        GamePlay_SpawnEnemies* w = GamePlay_SpawnEnemies::Instance();
        return !w || w->canAllEnemies;
    });
    co_await engine::Until([] { return GamePlay_Data::CountEnemies() <= 0; });
    if (talkHandle) co_await talkHandle->Talk("girl_Talk9", TypeCharacterTalk::man);
    Lessons::Mark(Lessons::kFirstBattle);
}

// ---- stage 5: a hero lent

void Tutorial_Map5::Awake() { talkHandle = Get<GameTutorials_TalkHandle>(); }

// Unlike the first battle, this runs on every difficulty level.
void Tutorial_Map5::Start() {
    if (GameSetup::gameMode == GameMode::normal && GameSetup::stageSelect == 5) StartRoutine(IEAction());
}

engine::Routine Tutorial_Map5::IEAction() {
    const HeroDatabase* lancer = ResourcesData::Instance().GetHeroDatabase(HeroID::drLancer);
    // The hero is lent only to a player who came with at most one hero and does not own this one
    // yet.
    if (!lancer || GameSetup::heroesUsed().size() > 1 || lancer->unlocked()) co_return;
    // Passes when the wave counter reaches 3.
    co_await engine::Until([] { return GamePlay_Data::WaveCurrent() > 2; });
    co_await engine::Seconds(10);
    HeroTable* bar = HeroTable::Instance();
    HeroUI* free = nullptr;
    // Takes the first slot without a hero; if all are filled, nothing is lent.
    if (bar)
        for (HeroUI* s : bar->slots())
            if (!s->hero()) {
                free = s;
                break;
            }
    if (!free) co_return;
    free->Setup(lancer);
    // Success is read from the slot itself: the hero must be there right after the set-up, or the
    // script ends without moving the camera.
    lent = free->hero() != nullptr;
    if (!lent) co_return;
    co_await WaitCameraView(Camera_View::ViewIn(Map::GetHeroPointStart()));
    co_await engine::Seconds(2.5);
    // The hero may have fallen during the wait; the camera then returns by way of the starting
    // point.
    Vec3 at = free->hero() ? free->hero()->transform.position() : Map::GetHeroPointStart();
    co_await WaitCameraView(Camera_View::ViewOut(at));
    // Only the talk is shown once. The hero is lent again at each play for as long as the
    // conditions above hold.
    if (talkHandle && !Lessons::Done(Lessons::kLendHero)) {
        co_await talkHandle->Talk("girl_Talk13", TypeCharacterTalk::girl2);
        Lessons::Mark(Lessons::kLendHero);
    }
}

}  // namespace redoubt
