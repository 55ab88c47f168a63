/*
 * Turns hits, heals and kills into changes of one stored number and reports them. Every change
 * here goes through SetHp, so listeners hear of the new points before the hit and knock-down
 * callbacks run. Init and OnDestroyObject use the same setter but raise no knock-down. The bar
 * hooks itself to the nearest health above it and redraws on each report.
 */
#include "battle/Health.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "battle/Affect.h"
#include "battle/BattleCamera.h"
#include "battle/GameSetup.h"
#include "engine/render/Sprite.h"

namespace redoubt {

REGISTER_COMPONENT(Base_Healthy)
REGISTER_COMPONENT(BloodBar)

using engine::GameObject;

// ---- Base_Healthy

void Base_Healthy::Awake() {
    base_Data = Get<Base_Data>();
    base_Affect = Get<Base_Affect>();
    visibles = gameObject().GetAll<IVisible>();
}

float Base_Healthy::maxHp() const {
    return base_Data && base_Data->currentData ? base_Data->currentData->maxHp : 0.f;
}

void Base_Healthy::SetHp(float value) {
    float m = maxHp();
    // The inner max keeps the upper bound from dropping below 0, since clamp is undefined when its
    // bounds cross. Without data the maximum is 0, and so are the points.
    hp = std::clamp(value, 0.f, std::max(0.f, m));
    // Listeners get the unclamped value: a loss of 50 at 30 points stores 0 but reports -20.
    onHpChanged.Invoke(value, m);
}

void Base_Healthy::Init() { SetHp(maxHp()); }

void Base_Healthy::OnDestroyObject() { SetHp(0); }

bool Base_Healthy::IsOutScreen() const {
    engine::Vec3 p = transform().position();
    const auto& tallStages = Camera_Movement::LevelsExtra;
    bool tall = std::find(tallStages.begin(), tallStages.end(), GameSetup::stageSelect) != tallStages.end();
    return std::fabs(p.x) > kHalfWidth || std::fabs(p.y) > (tall ? kHalfHeightTall : kHalfHeight);
}

void Base_Healthy::TakeDamage(engine::Component*, float loss) {
    if (IsOutScreen()) return;
    for (IVisible* v : visibles)
        if (!v->IsVisible()) return;
    // Refusing hits at 0 points also keeps a later hit from raising the knock-down again.
    if (!gameObject().activeInHierarchy() || hp <= 0 || Immortal) return;
    if (base_Affect && base_Affect->IsShield()) return;
    ApplyDamage(loss);
}

void Base_Healthy::ApplyDamage(float loss) {
    // The value is a percentage: 25 turns a loss of 40 into 50.
    if (base_Affect && base_Affect->IsVulnerable()) loss *= 1 + base_Affect->vulnerableValue() / 100;
    SetHp(hp - loss);
    onTakeDamage.Invoke();
    // Reads the points back after SetHp, so an override that leaves some of them prevents the
    // knock-down.
    if (hp <= 0) {
        onKnockedDown.Invoke();
        onKnockedDownDynamic.Invoke(&gameObject());
    }
}

void Base_Healthy::KnockedDown() {
    if (hp <= 0) return;
    SetHp(0);
    onKnockedDown.Invoke();
    onKnockedDownDynamic.Invoke(&gameObject());
}

void Base_Healthy::Heal(float damageHeal) {
    // Healing does not bring back a unit that is down; SetHp stores nothing below 0, so testing
    // for 0 is enough.
    if (hp == 0) return;
    SetHp(hp + damageHeal);
    if (healName.empty()) {
        spdlog::info("Heal: {}", gameObject().Path());
        return;
    }
    if (GameObject* e = PoolingManager::GetObjectPooled(healName)) {
        e->SetParent(&gameObject(), false);
        e->transform.SetLocalPosition({0, 0, -1});
        e->transform.SetLocalScale({1, 1});
    }
}

// ---- BloodBar

void BloodBar::Awake() {
    GameObject* o = &gameObject();
    Base_Healthy* health = nullptr;
    for (GameObject* p = o; p && !health; p = p->parent()) health = p->Get<Base_Healthy>();
    if (health) health->onHpChanged += [this](float cur, float max) { OnHpChanged(cur, max); };
    // Hidden until the first report. The handler is already attached, and it is what switches the
    // object on again.
    o->SetActive(false);
}

void BloodBar::OnHpChanged(float currentHp, float maxHp) {
    bool show = currentHp > 0 && (currentHp < maxHp || showAlways);
    gameObject().SetActive(show);
    float fill = maxHp > 0 ? currentHp / maxHp : 0;
    if (GameObject* f = gameObject().Find(bloodBar))
        if (auto* s = f->Get<engine::Sprite>()) {
            // The reported value can exceed the maximum, as when a heal overshoots: 120 of 100
            // gives 1.2, drawn as 1.
            float shown = std::clamp(fill, 0.f, 1.f);
            s->fill = {shown, 1};
            s->color = engine::Color::Lerp(engine::Color::Hex(0xff4d3a), engine::Color::Hex(0x7dff6b), shown);
        }
    if (!sosObj.empty())
        if (GameObject* w = gameObject().Find(sosObj)) w->SetActive(fill > 0 && fill <= 0.2f);
}

}  // namespace redoubt
