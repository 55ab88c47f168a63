/*
 * Shows one hero's details and lets the player repair it or change which target it prefers.
 * SetHero passes the choice to the live panel, and Setup stores the hero's id, caches its
 * components and fills the widgets, or clears everything when given null. Health changes arrive
 * through one subscription per hero and are filtered by the shown id. Update closes the panel when
 * the hero is gone or a touch lands outside it. The cached component pointers are valid only while
 * the hero lives, so the button handlers check heroObj before using them.
 */
#include "heroes/HeroInfoTable.h"

#include <algorithm>

#include "battle/FindTarget.h"
#include "battle/GamePlay.h"
#include "battle/GunDisplays.h"
#include "battle/Health.h"
#include "battle/PhaseInput.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Language.h"
#include "heroes/Hero.h"
#include "heroes/HeroAttack.h"

namespace redoubt {

REGISTER_COMPONENT(HeroInfoTable)

using engine::GameObject;

namespace {
template <class T>
T* Of(GameObject* o) {
    return o ? o->Get<T>() : nullptr;
}
// Fetches the translated text for a key and puts the single argument into it.
std::string Tr(const std::string& key, const std::string& arg) {
    return language::Format(language::LanguageManager::GetText(key), {arg});
}
}  // namespace

GameObject* HeroInfoTable::Part(const std::string& path) const {
    return path.empty() ? nullptr : gameObject().Find(path);
}

void HeroInfoTable::Awake() {
    instance_ = this;
    if (GameObject* p = Part(panel)) p->SetActive(false);
}

void HeroInfoTable::Start() {
    // The panel's parts wake after it, so its buttons are bound here.
    if (auto* b = Of<engine::Button>(Part(buttonFix))) b->onClick.push_back([this] { Repair(); });
    if (auto* d = Of<TypeFindTargetDisplay>(Part(findTargetDisplay)))
        for (TypeFindTargetItem* item : d->Items())
            if (auto* b = item->Get<engine::Button>()) b->onClick.push_back([this, item] { ChangeTarget(*item); });
}

void HeroInfoTable::OnDestroy() {
    // Leaves the pointer alone if another panel has registered since.
    if (instance_ == this) instance_ = nullptr;
}

GameObject* HeroInfoTable::heroObj() const {
    GameObject* h = engine::Scene::Get(hero_);
    return h && !h->destroyed() ? h : nullptr;
}

// Callers need not know whether a panel exists; without one the request is ignored.
void HeroInfoTable::SetHero(GameObject* heroObj) {
    if (instance_) instance_->Setup(heroObj);
}

// Switches the panel to a hero, or closes it. A hero whose range is not showing is treated as
// null, so the panel never describes a hero that isn't selected on the map.
void HeroInfoTable::Setup(GameObject* h) {
    if (h) {
        auto* hero = h->Get<Hero>();
        if (!hero || !hero->isShowRange()) h = nullptr;
    }
    hero_ = h ? h->id() : engine::ObjectId{};
    if (GameObject* p = Part(panel)) p->SetActive(h != nullptr);
    // The cached pointers are dropped together with the id, so nothing keeps pointing into a hero
    // that is no longer shown.
    if (!h) {
        base_Healthy = nullptr;
        hero_Data = nullptr;
        hero_FindTarget = nullptr;
        hero_Attack = nullptr;
        database = nullptr;
        return;
    }
    base_Healthy = h->Get<Base_Healthy>();
    hero_Data = h->Get<Hero_Data>();
    hero_FindTarget = h->Get<Hero_FindTarget>();
    hero_Attack = h->Get<Hero_Attack>();
    database = hero_Data ? hero_Data->heroDatabase() : nullptr;
    if (database) {
        if (auto* t = Of<engine::Text>(Part(nameText))) t->text = database->heroName;
        if (auto* t = Of<engine::Text>(Part(levelText))) t->text = Tr("hero_level", std::to_string(database->level()));
        if (auto* i = Of<engine::Image>(Part(avatar))) i->image = database->avatar;
    }
    if (auto* d = Of<TypeTargetDisplay>(Part(targetDisplay)))
        if (const AttackData* a = hero_Data ? hero_Data->attackData() : nullptr) d->Setup(a->typeTarget);
    if (auto* d = Of<TypeFindTargetDisplay>(Part(findTargetDisplay)); d && hero_FindTarget)
        d->Setup(hero_FindTarget->typeFindTarget);
    if (hero_FindTarget) MarkTarget(hero_FindTarget->typeFindTarget);
    if (base_Healthy) {
        // One handler per hero, acting only while that hero is the one shown.
        if (std::find(subscribed_.begin(), subscribed_.end(), h->id()) == subscribed_.end()) {
            // The list of ids outlives a change of hero, so reopening the panel for the same one
            // adds no second handler. The id test inside the handler silences heroes that were
            // shown earlier.
            subscribed_.push_back(h->id());
            engine::ObjectId id = h->id();
            base_Healthy->onHpChanged += [this, id](float c, float m) {
                if (hero_ == id) OnHpChanged(c, m);
            };
        }
        OnHpChanged(base_Healthy->currentHp(), base_Healthy->maxHp());
    }
}

void HeroInfoTable::MarkTarget(TypeFindTarget order) {
    if (auto* d = Of<TypeFindTargetDisplay>(Part(findTargetDisplay))) d->ShowChosen(order);
}

void HeroInfoTable::OnHpChanged(float current, float max) {
    if (auto* t = Of<engine::Text>(Part(fixText))) {
        // A hit that overshoots can report health below 0; raising it to 0 keeps the price at that
        // of a full repair. With -20 of 100 the price is worked out as for 0 of 100.
        int price = Hero_Data::CostFix(std::max(0.f, current), max);
        t->text = current < max ? Tr("hero_fix", std::to_string(price)) : language::LanguageManager::GetText("hero_fullBlood");
    }
    // A maximum of 0 empties the bar instead of dividing by zero.
    if (auto* i = Of<engine::Image>(Part(bloodBar))) i->fillAmount = max > 0 ? std::clamp(current / max, 0.f, 1.f) : 0;
}

// Takes the price and heals exactly the missing health, so 40 of 100 heals 60. Money equal to the
// price is enough; with less, nothing is charged and nothing is healed.
void HeroInfoTable::Repair() {
    if (!heroObj() || !hero_Data || !base_Healthy) return;
    int price = hero_Data->costFix();
    if (GamePlay_Data::Money() < price) return;
    GamePlay_Data::SetMoney(GamePlay_Data::Money() - price);
    base_Healthy->Heal(base_Healthy->maxHp() - base_Healthy->currentHp());
}

void HeroInfoTable::ChangeTarget(TypeFindTargetItem& item) {
    if (!heroObj() || !hero_FindTarget) return;
    // Choosing the order already in force leaves the attack's current target alone.
    if (hero_FindTarget->typeFindTarget == item.typeFindTarget) return;
    if (auto* d = Of<TypeFindTargetDisplay>(Part(findTargetDisplay))) d->Setup(item.typeFindTarget);
    hero_FindTarget->typeFindTarget = item.typeFindTarget;
    MarkTarget(item.typeFindTarget);
    // Reset last, once the new order is stored, so that the next search for a target goes by it.
    if (hero_Attack) hero_Attack->ResetTarget();
}

void HeroInfoTable::Update() {
    if (!hero_) return;
    if (!heroObj()) {
        // The hero was destroyed while shown, so the panel closes and its cached pointers are
        // cleared here.
        Setup(nullptr);
        return;
    }
    // A touch on the panel itself must not close it, or its repair and target buttons could not be
    // used.
    if (PhaseInput::IsTouchDown() && !PhaseInput::IsPointerOverGameObject(Part(panel))) SetHero(nullptr);
}

}  // namespace redoubt
