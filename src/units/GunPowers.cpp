/*
 * Runs the two charged powers of a gun, each as a pair of flags, loaded and running. A charge
 * routine waits until both are false, counts up the load time and sets the loaded flag; Action
 * starts a second routine that trades loaded for running and clears it when the time is up. That
 * clearing is what sets the charge routine going again. The flags change through setters that also
 * switch the hint objects, so state and display stay together.
 */
#include "units/GunPowers.h"

#include "battle/WorldLabels.h"

#include "battle/Pool.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"
#include "foundation/Effects.h"
#include "foundation/Language.h"
#include "units/GunAttack.h"
#include "units/GunStates.h"

namespace redoubt {

REGISTER_COMPONENT(Gun_HellFire)

using engine::GameObject;

namespace {
void ShowChild(GameObject& root, const std::string& path, bool on) {
    if (path.empty()) return;
    if (GameObject* o = root.Find(path)) o->SetActive(on);
}
bool Deactivated(const Gun_Deactivate* d) { return d && d->count > 0; }
}  // namespace

// ---- Gun_HellFire

void Gun_HellFire::Awake() {
    gun_Attack = Get<Gun_Attack>();
    gun_Data = Get<Gun_Data>();
    gun_Deactivate = Get<Gun_Deactivate>();
    ShowChild(gameObject(), hintHellFireObj, false);
    ShowChild(gameObject(), hintHellFiringObj, false);
}

void Gun_HellFire::SetHasHellFire(bool value) {
    ShowChild(gameObject(), hintHellFireObj, value);
    hasHellFire = value;
    onHellFireChanged.Invoke(value);
}

void Gun_HellFire::SetIsHellFiring(bool value) {
    ShowChild(gameObject(), hintHellFiringObj, value);
    isHellFiring = value;
}

bool Gun_HellFire::canAction() const { return gun_Data && gun_Data->level > 1; }

// Level 1 reads index 0, and levels beyond the list use its last entry: level 5 with three entries
// reads index 2. An empty list returns early, since size() - 1 would wrap around.
float Gun_HellFire::timeLoad() const {
    const GunStaticData* s = gun_Data ? gun_Data->staticData() : nullptr;
    if (!s || s->timeLoadHellfires.empty()) return 0;
    size_t i = size_t(std::max(0, gun_Data->level - 1));
    return s->timeLoadHellfires[std::min(i, s->timeLoadHellfires.size() - 1)];
}

float Gun_HellFire::timeAction() const {
    const GunStaticData* s = gun_Data ? gun_Data->staticData() : nullptr;
    return s ? s->timeHellFire : 0;
}

void Gun_HellFire::Init() {
    StopAllRoutines();
    action_ = {};
    StartRoutine(IECharge());
}

engine::Routine Gun_HellFire::IECharge() {
    SetHasHellFire(false);
    SetIsHellFiring(false);
    // This wait happens once per Init. The first hellfire is granted as soon as the level passes
    // 1, and only later ones go through the loading loop.
    co_await engine::Until([this] { return canAction(); });
    SetHasHellFire(true);
    SetIsHellFiring(false);
    while (true) {
        co_await engine::Until([this] { return !hasHellFire && !isHellFiring; });
        float t = 0, T = timeLoad();
        while (t <= T) {
            // Two seconds into an eight-second load reports 0.25. A load time of zero reports 1
            // instead of dividing by it.
            onHellFireLoading.Invoke(T > 0 ? t / T : 1.f);
            t += engine::Time::deltaTime;
            co_await engine::NextFrame();
        }
        // The last step of the loop usually falls short of the full time, so the closing 1 is sent
        // separately.
        onHellFireLoading.Invoke(1);
        SetHasHellFire(true);
    }
}

void Gun_HellFire::Action() {
    if (!hasHellFire || Deactivated(gun_Deactivate)) return;
    // The power notice floats up from the gun in white.
    const std::string power = language::LanguageManager::GetText("gun_power");
    // The pooled text effect is used only when TextPop::Pop answers false, and its label is
    // coloured afterwards.
    if (!TextPop::Pop(power, engine::Color{1, 1, 1, 1}, transform().position2() + engine::Vec2{0, 0.4f}))
        if (GameObject* pop = EffectManager::TextPop(power, transform().position2()))
            if (auto* label = pop->GetInChildren<engine::Text>(true)) label->color = engine::Color{1, 1, 1, 1};
    action_ = StartRoutine(IEAction());
}

engine::Routine Gun_HellFire::IEAction() {
    // Nothing suspends between these two calls, so the charge routine never sees both flags false
    // and does not start loading early.
    SetHasHellFire(false);
    SetIsHellFiring(true);
    float T = timeAction(), remaining = T;
    // With a duration of zero the loop is skipped, so the division is never reached and the power
    // ends at once. With 4 of 5 seconds left it reports 0.8.
    while (remaining > 0) {
        onHellFireAction.Invoke(remaining / T);
        remaining -= engine::Time::deltaTime;
        co_await engine::NextFrame();
    }
    SetIsHellFiring(false);
}

void Gun_HellFire::OnDestroyObject() {
    // A charge routine left running would take the two cleared flags as the signal for a new load.
    StopAllRoutines();
    SetIsHellFiring(false);
    SetHasHellFire(false);
    AutoHellFire = false;
}

// ---- Gun_Skill

void Gun_Skill::Awake() {
    gun_Attack = Get<Gun_Attack>();
    gun_Data = Get<Gun_Data>();
    gun_Deactivate = Get<Gun_Deactivate>();
    ShowChild(gameObject(), hintSkillObj, false);
    ShowChild(gameObject(), hintSkillingObj, false);
}

bool Gun_Skill::IsUnlockSkill() const {
    return gun_Data && gun_Data->gunDatabase() && gun_Data->gunDatabase()->IsUnlockSkill();
}

float Gun_Skill::timeLoad() const {
    const GunStaticData* s = gun_Data ? gun_Data->staticData() : nullptr;
    return s ? s->timeLoadSkill : 0;
}

void Gun_Skill::SetHasSkill(bool value) {
    ShowChild(gameObject(), hintSkillObj, value);
    hasSkill = value;
}

void Gun_Skill::SetIsSkilling(bool value) {
    ShowChild(gameObject(), hintSkillingObj, value);
    isSkilling = value;
    // The hooks run after the flag is set, so a family's override that reads isSkilling sees the
    // new value.
    if (value) OnSkillBegin();
    else OnSkillEnd();
}

void Gun_Skill::Init() {
    // A gun rebuilt from the pool uses its skill on its own again, as a new one does; the panel's switch
    // turns that off for the gun shown.
    AutoSkill = true;
    StopAllRoutines();
    // The unlock is checked only here: a gun whose skill is locked at Init starts no charge, and a
    // later unlock counts from its next Init.
    if (IsUnlockSkill()) StartRoutine(IECharge());
}

engine::Routine Gun_Skill::IECharge() {
    SetHasSkill(false);
    SetIsSkilling(false);
    while (true) {
        // There is no free first charge as with the hellfire; the flags cleared above send the
        // skill straight into a full load.
        co_await engine::Until([this] { return !hasSkill && !isSkilling; });
        float t = 0, T = timeLoad();
        while (t <= T) {
            onSkillLoading.Invoke(T > 0 ? t / T : 1.f);
            t += engine::Time::deltaTime;
            co_await engine::NextFrame();
        }
        onSkillLoading.Invoke(1);
        SetHasSkill(true);
    }
}

void Gun_Skill::Action() {
    if (!hasSkill || Deactivated(gun_Deactivate)) return;
    StartRoutine(IEAction());
    PlaySound("gun_skill");
}

engine::Routine Gun_Skill::IEAction() {
    SetHasSkill(false);
    SetIsSkilling(true);
    float T = timeAction(), remaining = T;
    while (remaining > 0) {
        onSkillAction.Invoke(remaining / T);
        remaining -= engine::Time::deltaTime;
        co_await engine::NextFrame();
    }
    SetIsSkilling(false);
}

void Gun_Skill::OnDestroyObject() {
    StopAllRoutines();
    // Goes through the setter so that OnSkillEnd also runs for a skill cut short by the removal.
    SetIsSkilling(false);
    SetHasSkill(false);
    AutoSkill = false;
}

}  // namespace redoubt
