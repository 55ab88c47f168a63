/*
 * Turns drags and taps on a hero, its slot or its skill button into walk and skill orders. The
 * item widgets check that an order is possible, fetch the shared control object by name, switch it
 * on and give it a target; the control then receives the drag and acts on the drop. Each control
 * tests its target again at the drop, because the hero's state can change during the drag, and it
 * deactivates itself whether the drag is dropped or cancelled. Skill use reports back through a
 * callback that spends a charge in the slot's HeroUI_SkillManager.
 */
#include "heroes/HeroCommands.h"

#include <exception>
#include <spdlog/spdlog.h>

#include "battle/BattleCamera.h"
#include "battle/GamePlay.h"
#include "battle/Line.h"
#include "battle/Pool.h"
#include "engine/scene/Scene.h"
#include "heroes/Hero.h"
#include "heroes/HeroAttack.h"
#include "heroes/HeroBar.h"
#include "heroes/HeroInfoTable.h"
#include "heroes/HeroMotor.h"

namespace redoubt {

REGISTER_COMPONENT(HeroControlMovement)
REGISTER_COMPONENT(HeroControlSkill)
REGISTER_COMPONENT(HeroUIGetMovement)
REGISTER_COMPONENT(HeroGetMovement)
REGISTER_COMPONENT(HeroUIGetSkill)

using engine::GameObject;
using engine::Vec3;

// The registry reports an unknown name by throwing; that is caught here so callers only have to
// handle null. A battle without a registry gives null with no log line.
GameObject* NamedObject(const std::string& name) {
    if (!ObjectsManager::Instance()) return nullptr;
    try {
        return ObjectsManager::GetObject(name);
    } catch (const std::exception& e) {
        spdlog::error("{}", e.what());
        return nullptr;
    }
}

namespace {
bool BattleOver() { return GamePlay_Controller::EndCalled(); }
}  // namespace

// ---- the walk command

void ObjectControlMovement::SetTarget(GameObject&, IMovement* m, std::function<void(bool)> cb) {
    movement = m;
    callBack = std::move(cb);
}

void ObjectControlMovement::SetDestination(Vec3 pos) {
    if (movement) movement->SetDestination(pos, callBack);
}

bool ObjectControlMovement::Active() { return movement && movement->CanMove(); }

// An order that is no longer possible is dropped silently, but the control is put away in either
// case so that it is ready for the next drag.
void ObjectControlMovement::OnDrop(Vec3 pos) {
    if (Active()) SetDestination(pos);
    gameObject().SetActive(false);
}

void ObjectControlMovement::OnCancel() { gameObject().SetActive(false); }

void HeroControlMovement::SetTarget(GameObject& target, IMovement* m, std::function<void(bool)> cb) {
    ObjectControlMovement::SetTarget(target, m, std::move(cb));
    if (GameObject* l = gameObject().Find(line))
        if (auto* beam = l->Get<Line>()) {
            // The line asks for its ends through these functions, so they capture ids and look the
            // objects up each time. An object that has gone yields the origin instead of a
            // dangling reference.
            engine::ObjectId from = target.id();
            engine::ObjectId self = gameObject().id();
            beam->Connect(
                [from] {
                    GameObject* t = engine::Scene::Get(from);
                    return t ? t->transform.position() : Vec3{0, 0, 0};
                },
                [self] {
                    GameObject* s = engine::Scene::Get(self);
                    return s ? s->transform.position() : Vec3{0, 0, 0};
                },
                nullptr, nullptr);
        }
}

// The marker is placed at the drop point with its own depth of 0.4, whatever z the drop carried.
void HeroControlMovement::SetDestination(Vec3 pos) {
    ObjectControlMovement::SetDestination(pos);
    if (!effectMove.empty()) PoolingManager::GetObjectPooled(effectMove, Vec3{pos.x, pos.y, 0.4f});
}

// ---- the skill command

void HeroControlSkill::SetTarget(IHeroSkill* s, std::function<void(float)> cb) {
    skill = s;
    callBack = std::move(cb);
    // The scale equals the radius, so a range of 2.5 scales the circle by 2.5 on both axes.
    // Without a skill the scale is 1.
    float r = s ? s->range() : 1;
    transform().SetLocalScale({r, r});
}

bool HeroControlSkill::Active() { return skill && skill->CanAction(); }

void HeroControlSkill::OnBegin() {
    if (skill) skill->Begin();
}

void HeroControlSkill::OnDrag(Vec3 pos) {
    if (Active()) skill->Drag(pos);
}

// Action comes before End, so the skill is still in its aiming state when it fires. End is called
// even if the skill can't be used any more, which pairs it with the Begin from the start of the
// drag.
void HeroControlSkill::OnDrop(Vec3 pos) {
    if (Active()) skill->Action(pos, callBack);
    if (skill) skill->End();
    gameObject().SetActive(false);
}

void HeroControlSkill::OnCancel() {
    if (skill) skill->End();
    gameObject().SetActive(false);
}

// ---- the slot's hero widget

void HeroUIGetMovement::Awake() {
    ObjectItem::Awake();
    heroUI = gameObject().GetInParent<HeroUI>();
}

// The hero may not have been made yet, in which case movement stays null and CreateObject looks it
// up again.
void HeroUIGetMovement::Start() {
    GameObject* h = heroUI ? heroUI->hero() : nullptr;
    movement = h ? h->Get<IMovement>() : nullptr;
}

void HeroUIGetMovement::OnSelect(bool selected) {
    ObjectItem::OnSelect(selected);
    GameObject* h = heroUI ? heroUI->hero() : nullptr;
    if (auto* hero = h ? h->Get<Hero>() : nullptr) hero->ShowRange(selected);
}

// Returning null means no drag begins. That happens with no hero, a hero that can't move, a
// finished battle or no usable control object.
GameObject* HeroUIGetMovement::CreateObject() {
    GameObject* h = heroUI ? heroUI->hero() : nullptr;
    if (!h) return nullptr;
    if (!movement) movement = h->Get<IMovement>();
    if (!movement || !movement->CanMove() || BattleOver()) return nullptr;
    GameObject* control = NamedObject(controlMovementHero);
    auto* c = control ? control->Get<ObjectControlMovement>() : nullptr;
    if (!c) return nullptr;
    control->SetActive(true);
    c->SetTarget(*h, movement, nullptr);
    return control;
}

// The panel opens only for a hero whose range is showing, which OnSelect turns on. With no hero,
// null is passed and the panel closes.
void HeroUIGetMovement::OnPointerClick(engine::PointerEventData&) {
    HeroInfoTable::SetHero(heroUI ? heroUI->hero() : nullptr);
}

// ---- the hero's figure

void HeroGetMovement::Awake() {
    ObjectItem::Awake();
    hero = Get<Hero>();
    movement = Get<IMovement>();
}

void HeroGetMovement::OnSelect(bool selected) {
    if (hero) hero->ShowRange(selected);
}

// The figure is the hero itself, so it passes its own object as the start of the guide line, where
// the slot widget has to go through HeroUI.
GameObject* HeroGetMovement::CreateObject() {
    if (!movement || !movement->CanMove() || BattleOver()) return nullptr;
    GameObject* control = NamedObject(controlMovementHero);
    auto* c = control ? control->Get<ObjectControlMovement>() : nullptr;
    if (!c) return nullptr;
    control->SetActive(true);
    c->SetTarget(gameObject(), movement, nullptr);
    return control;
}

// ---- the slot's skill button

void HeroUIGetSkill::Awake() {
    ObjectItem::Awake();
    heroUI = gameObject().GetInParent<HeroUI>();
    heroUI_SkillManager = heroUI ? heroUI->Get<HeroUI_SkillManager>() : nullptr;
}

void HeroUIGetSkill::Start() {
    GameObject* h = heroUI ? heroUI->hero() : nullptr;
    heroSkill = h ? h->Get<IHeroSkill>() : nullptr;
}

// The hero is usually made after this button starts, so the skill is looked up again until it is
// found. A range of 0 answers false, leaving such a skill to OnPointerClick.
bool HeroUIGetSkill::IsActivate() {
    if (!heroSkill) Start();
    return heroSkill && heroSkill->range() > 0;
}

void HeroUIGetSkill::OnSkillUsed(float timeAction) {
    if (!heroUI_SkillManager) return;
    // The time is stored before the count drops, because the drop is what wakes the charge
    // routine, and that routine reads timeAction to draw the in-use phase.
    heroUI_SkillManager->timeAction = timeAction;
    heroUI_SkillManager->SetCount(heroUI_SkillManager->count() - 1);
}

GameObject* HeroUIGetSkill::CreateObject() {
    if (!heroSkill || !heroUI_SkillManager || heroUI_SkillManager->count() <= 0 || !heroSkill->CanAction() ||
        BattleOver())
        return nullptr;
    GameObject* control = NamedObject(controlSkillHero);
    auto* c = control ? control->Get<HeroControlSkill>() : nullptr;
    if (!c) return nullptr;
    control->SetActive(true);
    // The charge is spent when the skill calls back, not when the drag starts, so a cancelled drag
    // costs nothing.
    c->SetTarget(heroSkill, [this](float t) { OnSkillUsed(t); });
    return control;
}

void HeroUIGetSkill::OnPointerClick(engine::PointerEventData&) {
    if (!heroSkill) Start();
    if (!heroSkill || !heroUI_SkillManager || heroUI_SkillManager->count() <= 0 || !heroSkill->CanAction()) return;
    // A skill with a radius needs a point, so a tap on it does nothing. A skill with range 0 is
    // given the zero vector as its position.
    if (heroSkill->range() != 0) return;
    heroSkill->Action(Vec3{0, 0, 0}, [this](float t) { OnSkillUsed(t); });
}

}  // namespace redoubt
