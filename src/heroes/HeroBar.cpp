/*
 * Runs the battle's hero slots from the making of each hero to its return after a knock-down.
 * HeroTable hands each slot a catalog record, and HeroUI::Setup creates the hero, subscribes to
 * its knock-down and brings it to life through InitHero. A knock-down stops the skill charges and
 * starts the HeroUI_Reborn countdown, which ends by calling InitHero again, so first entry and
 * return share one path. HeroUI_SkillManager keeps the charge count that the skill button spends
 * and its own routine refills. The health bar and the picture follow the hero's health events, and
 * they need the hero to exist when their Start runs.
 */
#include "heroes/HeroBar.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "battle/GameSetup.h"
#include "battle/Health.h"
#include "battle/Map.h"
#include "battle/Pool.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/ClipAnimation.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Vip.h"
#include "heroes/Hero.h"
#include "heroes/HeroAttack.h"
#include "heroes/HeroMotor.h"

namespace redoubt {

REGISTER_COMPONENT(HeroTable)
REGISTER_COMPONENT(HeroUI)
REGISTER_COMPONENT(HeroUI_Reborn)
REGISTER_COMPONENT(HeroUI_Blood)
REGISTER_COMPONENT(HeroUI_SkillManager)
REGISTER_COMPONENT(IconHeroUI)

using engine::GameObject;
using engine::Vec3;

namespace {
// Lets a failed child lookup flow through: a null object gives a null component, so callers need a
// single check.
template <class T>
T* Of(GameObject* o) {
    return o ? o->Get<T>() : nullptr;
}
}  // namespace

// ---- HeroTable

void HeroTable::Awake() {
    // Setting up with an empty list gives every slot a null record, so the bar shows locked slots
    // until IEInit brings the real heroes.
    instance_ = this;
    Setup({});
}

void HeroTable::OnDestroy() {
    // Clears the pointer only if it still names this table, so destroying an old table can't drop
    // a newer one that has already registered.
    if (instance_ == this) instance_ = nullptr;
}

void HeroTable::Start() { StartRoutine(IEInit()); }

// The delay runs out first and only then is canInitHero looked at, so clearing the flag during the
// delay holds the heroes back until it is set again.
engine::Routine HeroTable::IEInit() {
    co_await engine::Seconds(delay);
    co_await engine::Until([this] { return canInitHero; });
    Setup(GameSetup::heroesUsed());
}

// Children without a HeroUI are skipped, and HeroUI::index counts the same way. The two must
// agree, because a hero's position in the list decides its slot and the slot's index decides its
// hero point.
std::vector<HeroUI*> HeroTable::slots() const {
    std::vector<HeroUI*> out;
    for (GameObject* c : gameObject().children())
        if (auto* s = c->Get<HeroUI>()) out.push_back(s);
    return out;
}

// With two ids and four slots, slots 0 and 1 get their records while slots 2 and 3 get null and
// lock themselves.
void HeroTable::Setup(const std::vector<HeroID>& heroesUsed) {
    const ResourcesData* catalog = &ResourcesData::Instance();
    size_t i = 0;
    for (HeroUI* slot : slots()) {
        const HeroDatabase* db = nullptr;
        if (i < heroesUsed.size() && catalog) db = catalog->GetHeroDatabase(heroesUsed[i]);
        slot->Setup(db);
        ++i;
    }
}

// This only raises a flag that a running countdown reads on its next pass. IEReborn clears the
// flag as it starts, so a skip asked for while nobody is down does not carry over to a later
// knock-down.
void HeroTable::SkipRebornAllHero() {
    for (HeroUI* slot : slots())
        if (slot->heroUI_Reborn) slot->heroUI_Reborn->SkipReborn();
}

void HeroTable::ActiveSkillHeroes(bool value) {
    for (HeroUI* slot : slots()) slot->ActiveSkill(value);
}

// ---- HeroUI

GameObject* HeroUI::Part(const std::string& path) const { return path.empty() ? nullptr : gameObject().Find(path); }

// The hero is held by id and looked up at each call, so callers get null once it has been
// destroyed instead of a dangling pointer. They must test the result every time.
GameObject* HeroUI::hero() const {
    GameObject* h = engine::Scene::Get(hero_);
    return h && !h->destroyed() ? h : nullptr;
}

int HeroUI::index() const {
    int i = 0;
    if (GameObject* p = gameObject().parent())
        for (GameObject* c : p->children()) {
            if (c == &gameObject()) return i;
            if (c->Get<HeroUI>()) ++i;
        }
    return i;
}

void HeroUI::ActiveSkill(bool value) {
    if (GameObject* s = Part(skillObj)) s->SetActive(value);
}

// Makes the slot's hero, or locks the slot when the record is null or has no battle template. A
// repeated call for the same living hero does nothing, which avoids a second hero and a second
// knock-down subscription.
void HeroUI::Setup(const HeroDatabase* heroDatabase) {
    if (hero() && heroDatabase == database) return;  // already made for this hero
    database = heroDatabase;
    if (GameObject* l = Part(lockObj)) l->SetActive(!heroDatabase);
    heroUI_Reborn = Get<HeroUI_Reborn>();
    heroUI_SkillManager = Get<HeroUI_SkillManager>();
    if (!heroDatabase) {
        if (GameObject* a = Part(activeObj)) a->SetActive(false);
        return;
    }
    if (heroDatabase->source.empty()) {
        // A hero not yet made for battle keeps its slot locked.
        spdlog::warn("{} has no battle template yet; the slot stays locked", heroDatabase->heroName);
        if (GameObject* l = Part(lockObj)) l->SetActive(true);
        if (GameObject* a = Part(activeObj)) a->SetActive(false);
        // Forgetting the record keeps the slot in the same state as one that was never given a
        // hero.
        database = nullptr;
        return;
    }
    Vec3 goal = Map::GetHeroPoint(index());
    GameObject* h = engine::Content::Get().Instantiate(scene(), heroDatabase->source.name);
    if (!h) return;
    h->transform.SetPosition(Map::GetHeroPointStart());
    h->transform.SetRotation(0);
    // The hero stays inactive while it is placed and wired up; InitHero switches it on once the
    // knock-down handler is in place.
    h->SetActive(false);
    hero_ = h->id();
    if (auto* i = Of<engine::Image>(Part(icon))) i->image = heroDatabase->icon;
    if (auto* i = Of<engine::Image>(Part(iconSkill))) i->image = heroDatabase->iconSkill;
    if (auto* t = Of<engine::Text>(Part(nameText))) t->text = heroDatabase->heroName;
    const HeroData& record = heroDatabase->BaseRecord();
    // The VIP reduction can't push the wait below zero: a record of 20 s less 5 s waits 15 s, and
    // one of 3 s less 5 s waits 0.
    timeReborn = std::max(0.f, record.timeReborn - VipBenefit::current().reduceTimeRebornHero);
    if (auto* health = h->Get<Base_Healthy>()) health->onKnockedDown += [this] { OnHeroKnockedDown(); };
    InitHero();
    if (GameObject* a = Part(activeObj)) a->SetActive(true);
    // The walk is ordered after InitHero has activated the hero. InitHero gives no walk order
    // itself, so a return from a knock-down does not repeat this one.
    if (auto* m = h->Get<IMovement>()) m->SetDestination(goal, nullptr);
}

// Shared by the first entry and by every return. Besides reinitialising the hero it restarts the
// skill manager, so a returning hero has all its charges whatever was left before the knock-down.
void HeroUI::InitHero() {
    GameObject* h = hero();
    if (!h) return;
    h->SetActive(true);
    if (auto* init = h->Get<ObjectInit>()) init->Init();
    if (heroUI_SkillManager && database) {
        const HeroData* d = nullptr;
        if (auto* data = h->Get<Hero_Data>()) d = data->heroData();
        heroUI_SkillManager->Action(d ? d->timeLoadMainSkill : 0, database->GetMaxSkill());
    }
}

void HeroUI::OnHeroKnockedDown() {
    float t = timeReborn;
    // The flag is set at the first knock-down whether or not the benefit applies, so later ones
    // wait the full time. A wait of 0 still goes through Reborn, which skips the countdown but
    // plays the debris and the effect.
    if (!firstReborn) {
        firstReborn = true;
        if (VipBenefit::current().rebornHeroImediate) t = 0;
    }
    if (heroUI_Reborn) heroUI_Reborn->Reborn(t);
    // Charges drop to zero and reloading stops while the hero is down; InitHero starts them again.
    if (heroUI_SkillManager) heroUI_SkillManager->StopAction();
}

// ---- HeroUI_Reborn

void HeroUI_Reborn::Awake() {
    heroUI = Get<HeroUI>();
    if (GameObject* l = gameObject().Find(load)) l->SetActive(false);
}

void HeroUI_Reborn::Reborn(float time) {
    // Stopping the earlier routine first keeps two countdowns from running side by side and each
    // calling InitHero.
    StopAllRoutines();
    StartRoutine(IEReborn(time));
}

// Puts debris where the hero fell, counts down, plays the return effect and the debris's restore
// clip, and only then revives the hero. The hero's position is read at the start and used for both
// the debris and the effect.
engine::Routine HeroUI_Reborn::IEReborn(float time) {
    running = true;
    GameObject* h = heroUI ? heroUI->hero() : nullptr;
    Vec3 at = h ? h->transform.position() : Vec3{0, 0, 0};
    GameObject* d = debris.empty() ? nullptr : PoolingManager::GetObjectPooled(debris, at);
    // The debris is remembered by id because the routine is suspended across frames, during which
    // the object may disappear.
    engine::ObjectId debrisId = d ? d->id() : engine::ObjectId{};
    skipReborn = false;
    float elapsed = 0;
    GameObject* l = gameObject().Find(load);
    auto* fill = Of<engine::Image>(l);
    auto* text = Of<engine::Text>(gameObject().Find(timeText));
    if (l) l->SetActive(true);
    // A time of 0 never enters the loop, so the division is not reached. With 10 s in all and 4 s
    // gone, the fill is 0.6 and the label reads 6; rounding up keeps the label at 1 until the wait
    // is over.
    while (elapsed < time && !skipReborn) {
        if (fill) fill->fillAmount = 1 - elapsed / time;
        if (text) text->text = fmt::format("{}", int(std::ceil(time - elapsed)));
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime;
    }
    if (fill) fill->fillAmount = 0;
    if (l) l->SetActive(false);
    if (!rebornEffect.empty()) PoolingManager::GetObjectPooled(rebornEffect, Vec3{at.x, at.y, at.z - 0.1f});
    if (GameObject* dd = engine::Scene::Get(debrisId)) {
        float wait = 0;
        if (auto* anim = dd->Get<ClipAnimation>())
            if (auto* clip = anim->SetAnimation("restore", 0)) wait = clip->Length();
        if (wait > 0) co_await engine::Seconds(wait);
        // Looked up afresh, since the wait for the clip may have outlasted the debris.
        if (GameObject* again = engine::Scene::Get(debrisId)) again->SetActive(false);
    }
    running = false;
    if (heroUI) heroUI->InitHero();
}

// ---- HeroUI_Blood

void HeroUI_Blood::Start() {
    HeroUI* slot = gameObject().GetInParent<HeroUI>();
    GameObject* h = slot ? slot->hero() : nullptr;
    auto* health = h ? h->Get<Base_Healthy>() : nullptr;
    if (!health) return;
    health->onHpChanged += [this](float c, float m) { OnHpChanged(c, m); };
    OnHpChanged(health->currentHp(), health->maxHp());
}

void HeroUI_Blood::OnHpChanged(float current, float max) {
    float share = max > 0 ? current / max : 0;
    if (auto* i = Of<engine::Image>(gameObject().Find(bloodBar))) i->fillAmount = std::clamp(share, 0.f, 1.f);
    // The warning needs some health left: 14 of 100 shows it, while 15 of 100 and 0 hide it.
    if (GameObject* s = gameObject().Find(sos)) s->SetActive(share > 0 && share < 0.15f);
}

// ---- IconHeroUI

void IconHeroUI::Start() {
    HeroUI* slot = gameObject().GetInParent<HeroUI>();
    GameObject* h = slot ? slot->hero() : nullptr;
    auto* health = h ? h->Get<Base_Healthy>() : nullptr;
    if (!health) return;
    health->onHpChanged += [this](float c, float) { OnHpChanged(c); };
    OnHpChanged(health->currentHp());
}

void IconHeroUI::OnHpChanged(float current) {
    // Grey from the knock-down (a hit that overshoots reports below 0) until health comes back.
    if (auto* i = Get<engine::Image>()) i->grey = current <= 0;
}

// ---- HeroUI_SkillManager

GameObject* HeroUI_SkillManager::Part(const std::string& path) const {
    return path.empty() ? nullptr : gameObject().Find(path);
}

void HeroUI_SkillManager::SetFill(const std::string& path, float fill) const {
    if (auto* i = Of<engine::Image>(Part(path))) i->fillAmount = std::clamp(fill, 0.f, 1.f);
}

// Every change of the count passes through here, which keeps it between 0 and max and redraws the
// number and icon together. The icon stays lit at zero charges while the skill is in use, so
// calling this with an unchanged count is how a change of skillUsing reaches the screen.
void HeroUI_SkillManager::SetCount(int value) {
    c_ = std::clamp(value, 0, std::max(0, max));
    if (auto* t = Of<engine::Text>(Part(countText))) t->text = fmt::format("{}", c_);
    bool lit = c_ > 0 || skillUsing;
    if (auto* i = Of<engine::Image>(Part(iconUI))) {
        i->grey = !lit;
        i->color = lit ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1};
    }
}

void HeroUI_SkillManager::SetupDefault() {
    SetFill(load, 0);
    SetFill(loadUsing, 0);
    if (GameObject* r = Part(ratioText)) r->SetActive(false);
    skillUsing = false;
    SetCount(0);
}

// Starts afresh with a full count. The new max must be stored before SetCount, which clamps to it:
// with max still 0, a request for 3 charges would end as 0. The number is shown only for skills
// with more than one charge.
void HeroUI_SkillManager::Action(float timeLoad, int maxCount) {
    StopAllRoutines();
    SetupDefault();
    if (GameObject* c = Part(countSkillObj)) c->SetActive(maxCount > 1);
    max = maxCount;
    SetCount(maxCount);
    if (gameObject().activeInHierarchy()) StartRoutine(IECharge(timeLoad));
}

void HeroUI_SkillManager::StopAction() {
    StopAllRoutines();
    SetupDefault();
}

void HeroUI_SkillManager::HighLight() {
    // Switching the object off and on makes it go through activation again even if it was left
    // active by the previous reload.
    if (GameObject* l = Part(loadedObj)) {
        l->SetActive(false);
        l->SetActive(true);
    }
    PlaySound("hero_skill_loaded");
}

std::string HeroUI_SkillManager::RatioText(float value) {
    if (!(value > 0 && value < 1)) return "";
    return fmt::format("{}%", int(std::nearbyint(value * 100)));
}

void HeroUI_SkillManager::setRatioText(float value) {
    GameObject* r = Part(ratioText);
    if (!r) return;
    r->SetActive(value > 0 && value < 1);
    if (auto* t = r->Get<engine::Text>()) t->text = RatioText(value);
}

// Sleeps while the charges are full. A spent charge wakes it; it drains the in-use fill over
// timeAction, then fills the reload over timeLoad and adds one charge. If the count is still short
// of max, it goes round again.
engine::Routine HeroUI_SkillManager::IECharge(float timeLoad) {
    while (true) {
        co_await engine::Until([this] { return c_ < max; });
        skillUsing = true;
        SetCount(c_);
        t = 0;
        while (t < timeAction) {
            SetFill(loadUsing, 1 - t / timeAction);
            co_await engine::NextFrame();
            t += engine::Time::deltaTime;
        }
        SetFill(loadUsing, 0);
        skillUsing = false;
        SetCount(c_);
        t = 0;
        // A reload time of 0 skips the loop and its division, so the charge comes back at once.
        // The loop also ends early if the count is filled by other means, and SetCount's clamp
        // then keeps the added charge from exceeding max.
        while (t < timeLoad && c_ < max) {
            float f = t / timeLoad;
            SetFill(load, f);
            setRatioText(f);
            co_await engine::NextFrame();
            t += engine::Time::deltaTime;
        }
        SetFill(load, 0);
        setRatioText(0);
        SetCount(c_ + 1);
        HighLight();
    }
}

}  // namespace redoubt
