/*
 * Keeps a hero's stats, health, self-repair, idle hint and knock-down in step. Initialising the
 * stats replaces the record with a fresh copy, raises its health and only then initialises the
 * health component. Each hit passes through the health component to the self-repair timer and
 * restarts it, as an attack does. A knock-down arrives as an event from the health component and
 * ends in the object being cleaned up or switched off, with the blast placed where it stood.
 */
#include "heroes/Hero.h"

#include <spdlog/spdlog.h>

#include "battle/Pool.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "foundation/Vip.h"

namespace redoubt {

REGISTER_COMPONENT(Hero)
REGISTER_COMPONENT(HeroRangeObject)
REGISTER_COMPONENT(Hero_Data)
REGISTER_COMPONENT(Hero_Healthy)
REGISTER_COMPONENT(Hero_AutoHeal)
REGISTER_COMPONENT(Hero_Destroy)
REGISTER_COMPONENT(Hero_FindTarget)

using engine::GameObject;

// ---- Hero

void Hero::Awake() { hero_Data = Get<Hero_Data>(); }

bool Hero::isShowRange() const {
    GameObject* r = gameObject().Find(rangeObj);
    return r && r->activeSelf();
}

void Hero::ShowRange(bool active) {
    if (GameObject* h = gameObject().Find(hintObj)) h->SetActive(false);
    // Each call, to show or to hide, restarts the 5 s wait. Without the stop, calls at 0 s and 3 s
    // would bring the hint back at 5 s instead of 8 s.
    StopRoutine(hint_);
    if (gameObject().activeInHierarchy()) hint_ = StartRoutine(IEHint());
    if (GameObject* r = gameObject().Find(rangeObj)) r->SetActive(active);
}

engine::Routine Hero::IEHint() {
    co_await engine::Seconds(5);
    Hint();
}

void Hero::Hint() {
    if (GameObject* h = gameObject().Find(hintObj)) h->SetActive(true);
}

void Hero::Init() { Hint(); }

void Hero::OnDestroyObject() {
    if (GameObject* h = gameObject().Find(hintObj)) h->SetActive(false);
}

// ---- HeroRangeObject

void HeroRangeObject::Awake() { hero_Data = gameObject().GetInParent<Hero_Data>(); }

void HeroRangeObject::Start() {
    const AttackData* a = hero_Data ? hero_Data->attackData() : nullptr;
    float r = a ? a->range : 1;
    transform().SetLocalScale({r, r});
}

// ---- Hero_Data

const HeroDatabase* Hero_Data::heroDatabase() const {
    // Looked up at first use and then kept, so other components can ask from their own Awake,
    // whatever the order. A failed lookup leaves null and is tried again at the next call.
    if (!database_ && !database.empty()) database_ = engine::Content::Get().Data<HeroDatabase>(database);
    return database_;
}

const BaseData* Hero_Data::Source() const {
    if (const HeroDatabase* d = heroDatabase()) return &d->BaseRecord();
    return Base_Data::Source();
}

MovementType Hero_Data::movementType() const {
    const HeroDatabase* d = heroDatabase();
    return d ? d->movementType : MovementType::road;
}

void Hero_Data::Awake() {
    Base_Data::Awake();
    base_Healthy = Get<Base_Healthy>();
    if (!database.empty() && !heroDatabase()) spdlog::error("{}: no hero entry '{}'", gameObject().Path(), database);
}

void Hero_Data::Init() {
    const HeroDatabase* d = heroDatabase();
    if (!d) return;
    currentData = d->GetData();
    // The factor goes onto a fresh copy, so repeated initialisations don't compound: 500 health
    // with a ratio of 0.1 gives 550 each time, not 605 at the second. The health component follows
    // last, once the raised figure is in place.
    currentData->maxHp *= 1 + VipBenefit::current().ratioHpHero;
    if (base_Healthy) base_Healthy->Init();
}

int Hero_Data::CostFix(float currentHp, float maxHp) {
    // Written as a negation so that NaN is turned away as well as zero and negative maxima.
    if (!(maxHp > 0)) return 0;
    float share = 1.f - currentHp / maxHp;
    // No health left costs 140, half costs 70 and full health 0. The cut to a whole number makes a
    // loss below 1/140 of the maximum free.
    float price = share * 0.7f * 200.f;
    return int(price);
}

int Hero_Data::costFix() const {
    if (!base_Healthy) return 0;
    return CostFix(base_Healthy->currentHp(), base_Healthy->maxHp());
}

// ---- Hero_Healthy

void Hero_Healthy::Awake() {
    Base_Healthy::Awake();
    hero_AutoHeal = Get<Hero_AutoHeal>();
}

void Hero_Healthy::TakeDamage(engine::Component* taker, float loss) {
    // The hit is dealt with first: if it leaves the hero switched off, the active check in Action
    // keeps the timer from being armed.
    Base_Healthy::TakeDamage(taker, loss);
    if (hero_AutoHeal) hero_AutoHeal->Action();
}

// ---- Hero_AutoHeal

void Hero_AutoHeal::Awake() { base_Healthy = Get<Base_Healthy>(); }

void Hero_AutoHeal::Action() {
    StopRoutine(timer_);
    // Cleared so that armed() answers false when an inactive hero gets no new timer.
    timer_ = {};
    if (gameObject().activeInHierarchy()) timer_ = StartRoutine(IEHeal());
}

engine::Routine Hero_AutoHeal::IEHeal() {
    co_await engine::Seconds(kWait);
    // Ticks go on at full health, where Heal does nothing, until the timer is stopped or
    // restarted.
    while (true) {
        Heal();
        co_await engine::Seconds(kTick);
    }
}

void Hero_AutoHeal::Heal() {
    if (!base_Healthy || !base_Healthy->CanHeal() || base_Healthy->IsMaxHp()) return;
    // A maximum of 500 gives 10 points a tick.
    base_Healthy->Heal(base_Healthy->maxHp() * kShare);
}

void Hero_AutoHeal::OnDestroyObject() {
    StopRoutine(timer_);
    timer_ = {};
}

// ---- Hero_Destroy

void Hero_Destroy::Awake() { base_Healthy = Get<Base_Healthy>(); }

void Hero_Destroy::Start() {
    // Subscribed here and not in an Init, which would add another handler at each initialisation
    // and set off several blasts per knock-down.
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { OnKnockedDown(); };
}

void Hero_Destroy::OnKnockedDown() {
    // Read before the clean-up, so the blast stands where the hero fell whatever the clean-up does
    // to the object.
    engine::Vec3 p = transform().position();
    if (auto* init = Get<ObjectInit>()) init->DestroyObject();
    else gameObject().SetActive(false);
    if (!effect.empty()) PoolingManager::GetObjectPooled(effect, engine::Vec3{p.x, p.y, p.z - 0.1f});
    PlaySound(sound);
}

// ---- Hero_FindTarget

void Hero_FindTarget::Awake() { data_ = Get<Hero_Data>(); }

}  // namespace redoubt
