/*
 * Writes values handed in by the caller into child texts, images and marks found by path. The
 * displays hold no gun of their own, so the caller must call them again whenever a figure changes.
 * The small lookup helpers return null for an absent child or component, and the setters then skip
 * that part.
 */
#include "battle/GunDisplays.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Extensions.h"
#include "foundation/Ids.h"
#include "foundation/Language.h"

namespace redoubt {

REGISTER_COMPONENT(GunRankDisplay)
REGISTER_COMPONENT(GunLevelDisplay)
REGISTER_COMPONENT(GunPropertiesDisplay)
REGISTER_COMPONENT(ButtonUpgradeGun)
REGISTER_COMPONENT(TypeTargetItem)
REGISTER_COMPONENT(TypeTargetDisplay)
REGISTER_COMPONENT(TypeFindTargetItem)
REGISTER_COMPONENT(TypeFindTargetDisplay)

using engine::GameObject;

namespace {

// A path that finds nothing keeps its null slot, so the marks after it still match their index. A
// value of 2 shows marks 0 and 1; zero or less hides them all.
void ShowMarks(GameObject& root, const std::vector<std::string>& paths, int value) {
    std::vector<GameObject*> marks;
    if (paths.empty()) marks = root.children();
    else
        for (auto& p : paths) marks.push_back(root.Find(p));
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i]) marks[i]->SetActive(int(i) < value);
}

engine::Text* TextAt(GameObject& root, const std::string& path) {
    if (path.empty()) return nullptr;
    GameObject* o = root.Find(path);
    return o ? o->Get<engine::Text>() : nullptr;
}

// Unlike in TextAt, an empty path here means the root object's own image.
engine::Image* ImageAt(GameObject& root, const std::string& path) {
    GameObject* o = path.empty() ? &root : root.Find(path);
    return o ? o->Get<engine::Image>() : nullptr;
}

}  // namespace

void GunRankDisplay::SetRank(int rank) { ShowMarks(gameObject(), rankObjs, rank); }
void GunLevelDisplay::SetLevel(int level) { ShowMarks(gameObject(), levelObjs, level); }

// ---- GunPropertiesDisplay

float GunPropertiesDisplay::AttacksPerSecond(float timeAttack) {
    // A time of zero or less gives 0 instead of a division; 0.3 seconds gives 3.33.
    return Extensions::Round(timeAttack > 0 ? 1 / timeAttack : 0, 2);
}

std::string GunPropertiesDisplay::Number(float v) { return fmt::format("{}", v); }

void GunPropertiesDisplay::Setup(const AttackData& d) {
    if (auto* t = TextAt(gameObject(), damageText)) t->text = Number(d.damage);
    if (auto* t = TextAt(gameObject(), rangeText)) t->text = Number(d.range);
    if (auto* t = TextAt(gameObject(), speedText)) t->text = Number(AttacksPerSecond(d.timeAttack));
    if (auto* t = TextAt(gameObject(), hpText)) t->text = Number(d.maxHp);
}

// ---- ButtonUpgradeGun

void ButtonUpgradeGun::SetActiveState(bool active, bool canUpgrade) {
    if (auto* i = ImageAt(gameObject(), image)) i->image = active ? Max : Normal;
    if (auto* t = TextAt(gameObject(), text)) t->color = active ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1};
    if (!upgradeEffect.empty())
        if (GameObject* e = gameObject().Find(upgradeEffect)) e->SetActive(canUpgrade);
}

void ButtonUpgradeGun::SetVisualMaxUpgrade(bool max) {
    // Writes the same picture as SetActiveState, so whichever of the two runs last decides the
    // look.
    if (auto* i = ImageAt(gameObject(), image)) i->image = max ? Max : Normal;
    if (!Price.empty())
        if (GameObject* p = gameObject().Find(Price)) p->SetActive(!max);
}

// ---- TypeTargetItem, TypeTargetDisplay

void TypeTargetItem::Active(bool active, MovementType movementType) {
    if (auto* t = TextAt(gameObject(), type)) t->text = NameOf(movementType);
    if (!line.empty())
        if (GameObject* l = gameObject().Find(line)) l->SetActive(!active);
    // The movement type is the index into iconSprs; a type beyond the list leaves the icon as it
    // was.
    size_t i = size_t(movementType);
    if (!icon.empty() && i < iconSprs.size())
        if (auto* im = ImageAt(gameObject(), icon)) im->image = iconSprs[i];
}

void TypeTargetDisplay::Setup(const std::vector<MovementType>& typeTargets) {
    // Entries are set both on and off, so nothing from a previously shown unit remains.
    for (auto& s : structs) {
        GameObject* o = gameObject().Find(s.typeTargetItem);
        auto* item = o ? o->Get<TypeTargetItem>() : nullptr;
        if (!item) continue;
        bool on = std::find(typeTargets.begin(), typeTargets.end(), s.movementType) != typeTargets.end();
        item->Active(on, s.movementType);
    }
}

void TypeFindTargetDisplay::Awake() { Items(); }

const std::vector<TypeFindTargetItem*>& TypeFindTargetDisplay::Items() {
    // The pointers are kept after the first search that finds items; while none are found, each
    // call searches again.
    if (typeFindTargetItems.empty()) gameObject().GetAllInChildren(typeFindTargetItems, true);
    return typeFindTargetItems;
}

void TypeFindTargetDisplay::ShowChosen(TypeFindTarget order) {
    // Items that are not chosen are redrawn too, which takes the ring off the previous choice.
    for (TypeFindTargetItem* item : Items()) {
        bool on = item->typeFindTarget == order;
        if (auto* i = item->Get<engine::Image>()) {
            i->edgeColor = on ? engine::Color{1, 0.81f, 0.29f, 1} : engine::Color{0.3f, 0.76f, 0.93f, 0.4f};
            i->edgeWidth = on ? 2.f : 1.f;
        }
        if (on)
            if (auto* t = TextAt(gameObject(), chosenText)) t->text = language::LanguageManager::GetText(item->nameKey);
    }
}

}  // namespace redoubt
