#pragma once
// Commanding a hero, through the battle's drag controller: drag from the hero (its bar slot, or its figure
// on the map) to a point and it walks there, a line drawn from it to the finger on the way; drag from the
// slot's skill button to a point inside the skill's radius and the skill fires there. A skill with no
// radius fires on a tap of its button. One shared control object of the battle carries each command:
// "ControlMoveHero" for walks and "ControlSkillHero" for skills, found through the named-object registry.
#include <functional>
#include <string>

#include "battle/DragDrop.h"
#include "battle/Combat.h"
#include "engine/input/Pointer.h"

namespace redoubt {

struct IMovement;
struct IHeroSkill;
class Hero;
class HeroUI;
class HeroUI_SkillManager;

/// The named object of the battle's registry, or null (and a logged error) when there is none.
engine::GameObject* NamedObject(const std::string& name);

class ObjectControlMovement : public engine::Component, public IObjectDrag {
public:
    IMovement* movement = nullptr;
    std::function<void(bool)> callBack;

    void OnBegin() override {}
    void OnCancel() override;
    void OnDrag(engine::Vec3) override {}
    void OnDrop(engine::Vec3 pos) override;
    bool Active() override;
    virtual void SetDestination(engine::Vec3 pos);
    virtual void SetTarget(engine::GameObject& target, IMovement* movement, std::function<void(bool)> callBack);
};

/// The walk command: a line from the hero to the finger, and a marker left where the walk goes.
class HeroControlMovement : public ObjectControlMovement {
public:
    std::string line = "Line";  ///< Child path of the guide line.
    engine::TemplateRef effectMove{"fx/heroes/MoveMark"};
    FIELDS(line, effectMove)

    void SetDestination(engine::Vec3 pos) override;
    void SetTarget(engine::GameObject& target, IMovement* movement, std::function<void(bool)> callBack) override;
};

/// The skill command: a circle of the skill's radius under the finger.
class HeroControlSkill : public engine::Component, public IObjectDrag {
public:
    IHeroSkill* skill = nullptr;
    std::function<void(float)> callBack;

    void OnBegin() override;
    void OnCancel() override;
    void OnDrag(engine::Vec3 pos) override;
    void OnDrop(engine::Vec3 pos) override;
    bool Active() override;
    void SetTarget(IHeroSkill* heroSkill, std::function<void(float)> callBack);
};

/// The hero widget of a bar slot: dragged, it sends the hero; tapped, it opens the hero panel.
class HeroUIGetMovement : public ObjectItem, public engine::IPointerClick {
public:
    std::string controlMovementHero = "ControlMoveHero";
    FIELDS(selectObj, interactable, pressCamera, controlMovementHero)

    IMovement* movement = nullptr;
    HeroUI* heroUI = nullptr;

    void OnSelect(bool selected) override;
    engine::GameObject* CreateObject() override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void Awake() override;
    void Start() override;
};

/// The hero's own figure on the map: dragged, it sends the hero.
class HeroGetMovement : public ObjectItem {
public:
    std::string controlMovementHero = "ControlMoveHero";
    FIELDS(selectObj, interactable, pressCamera, controlMovementHero)

    IMovement* movement = nullptr;
    Hero* hero = nullptr;

    void OnSelect(bool selected) override;
    engine::GameObject* CreateObject() override;
    void Awake() override;
};

/// The skill button of a bar slot: dragged, it aims the skill; a skill without a radius fires on a tap.
class HeroUIGetSkill : public ObjectItem, public engine::IPointerClick {
public:
    std::string controlSkillHero = "ControlSkillHero";
    FIELDS(selectObj, interactable, pressCamera, controlSkillHero)

    IHeroSkill* heroSkill = nullptr;
    HeroUI* heroUI = nullptr;
    HeroUI_SkillManager* heroUI_SkillManager = nullptr;

    /// The callback the skill is given: one charge spent, shown in use for that long.
    void OnSkillUsed(float timeAction);
    engine::GameObject* CreateObject() override;
    bool IsActivate() override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void Awake() override;
    void Start() override;
};

}  // namespace redoubt
