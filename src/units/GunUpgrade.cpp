/*
 * Runs a gun's level-up as a coroutine and shows it to the player. Upgrade starts the routine,
 * which reports progress frame by frame; running out the time and calling UpgradeNow both end in
 * UpgradeComplete, which raises the level and fetches the range ring. The progress label listens
 * to the events, so their order matters: onBegin, the onUpgrade steps, a last onUpgrade(1), then
 * onComplete. A removal in mid-run stops the routine and raises none of them.
 */
#include "units/GunUpgrade.h"

#include "battle/WorldLabels.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <fmt/format.h>

#include "battle/Pool.h"
#include "engine/anim/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "units/GunAttack.h"

namespace redoubt {

REGISTER_COMPONENT(Gun_Upgrade)
REGISTER_COMPONENT(GunUpgradeProgressObject)
REGISTER_COMPONENT(RangerScaler)

using engine::GameObject;
using engine::Vec3;

// ---- Gun_Upgrade

void Gun_Upgrade::Awake() { gun_Data = Get<Gun_Data>(); }

float Gun_Upgrade::timeUpgrade() const {
    const GunStaticData* s = gun_Data ? gun_Data->staticData() : nullptr;
    return s ? s->timeUpgradeBase : 0;
}

void Gun_Upgrade::Upgrade(std::function<void()> callBack) {
    if (upgrading) return;
    routine_ = StartRoutine(IEUpgrade(std::move(callBack)));
}

engine::Routine Gun_Upgrade::IEUpgrade(std::function<void()> callBack) {
    PlaySound("gun_upgrade");
    upgrading = true;
    onBegin.Invoke();
    // The length is read once and stays fixed for this run. With T = 2 and frames of 0.5 s the
    // loop reports 0, 0.25, 0.5 and 0.75, and UpgradeComplete sends the 1. A length of 0 skips the
    // loop, so t / T never divides by zero.
    float t = 0, T = timeUpgrade();
    while (t < T) {
        progressUpgrade = t / T;
        onUpgrade.Invoke(progressUpgrade);
        t += engine::Time::deltaTime;
        co_await engine::NextFrame();
    }
    // Cleared before the callback: if that starts another level-up, the new id must not be wiped.
    routine_ = {};
    UpgradeComplete();
    if (callBack) callBack();
}

void Gun_Upgrade::UpgradeNow(std::function<void()> callBack) {
    if (!upgrading) return;
    StopRoutine(routine_);
    routine_ = {};
    UpgradeComplete();
    if (callBack) callBack();
}

void Gun_Upgrade::UpgradeComplete() {
    upgrading = false;
    // The range has to be read on both sides of SetLevel, since the ring eases from the old value
    // to the new one. Missing data counts as 0.
    float before = gun_Data && gun_Data->data() ? gun_Data->data()->range : 0;
    if (gun_Data) gun_Data->SetLevel(gun_Data->level + 1);
    float after = gun_Data && gun_Data->data() ? gun_Data->data()->range : 0;
    Vec3 at = transform().position();
    if (!rangeScalerSource.empty())
        if (GameObject* ring = PoolingManager::GetObjectPooled(rangeScalerSource, at + Vec3{0, 0, 1}))
            if (auto* r = ring->Get<RangerScaler>()) r->Show(before, after);
    progressUpgrade = 1;
    onUpgrade.Invoke(1);
    onComplete.Invoke();
    PoolingManager::GetObjectPooled("Smoke_type1", at + Vec3{0, 0, 0.5f});
    PoolingManager::GetObjectPooled("GunUpgradeComplete", at + Vec3{0, 0.5f, -0.1f});
    PlaySound("gun_upgradeSuccess");
}

void Gun_Upgrade::OnDestroyObject() {
    upgrading = false;
    StopRoutine(routine_);
    routine_ = {};
}

// ---- GunUpgradeProgressObject

void GunUpgradeProgressObject::Start() {
    auto* up = gameObject().GetInParent<Gun_Upgrade>();
    Show(false);
    if (!up) return;
    up->onBegin += [this] {
        // A level-up begun while the last one's 100% still stands would otherwise be hidden by the
        // pending IEHide.
        StopRoutine(hide_);
        Show(true);
    };
    up->onUpgrade += [this](float p) { SetProgress(p); };
    // The completion has just set 100%: it stands a moment before the label goes.
    up->onComplete += [this] {
        StopRoutine(hide_);
        hide_ = StartRoutine(IEHide());
    };
}

engine::Routine GunUpgradeProgressObject::IEHide() {
    co_await engine::Seconds(holdComplete);
    hide_ = {};
    Show(false);
}

void GunUpgradeProgressObject::OnDestroy() {
    if (GameObject* l = label()) l->Destroy();
}

void GunUpgradeProgressObject::OnDestroyObject() {
    StopRoutine(hide_);
    hide_ = {};
    if (shown) Show(false);
}

GameObject* GunUpgradeProgressObject::label() const { return engine::Scene::Get(label_); }

void GunUpgradeProgressObject::SetProgress(float p) {
    // The cast cuts the fraction off, so 0.999 still shows 99%.
    percent = int(p * 100);
    text = fmt::format("{}%", percent);
    if (GameObject* f = gameObject().Find(progressFill))
        if (auto* s = f->Get<engine::Sprite>()) s->fill = {p, 1};
    if (GameObject* l = label())
        if (auto* t = l->GetInChildren<engine::Text>(true)) t->text = text;
}

void GunUpgradeProgressObject::Show(bool on) {
    shown = on;
    if (auto* a = Get<engine::Animator>(); a && a->HasState(on ? "Show" : "Hide")) a->Play(on ? "Show" : "Hide", true);
    for (GameObject* c : gameObject().children()) c->SetActive(on);
    GameObject* l = label();
    if (on && !l && !progressText.empty()) {
        // Made on the first level-up and kept with the gun; it follows this object on the battlefield.
        l = WorldLabels::Make(progressText.name);
        if (l) {
            label_ = l->id();
            if (auto* w = l->Get<WorldLabel>()) {
                w->offset = textOffset;
                w->Follow(&gameObject());
            }
        }
    }
    if (l) l->SetActive(on);
    // Resets bar and text, so that a new run does not open on the 100% left by the last.
    if (on) SetProgress(0);
}

// ---- RangerScaler

void RangerScaler::Awake() { spriteRenderer = Get<engine::Sprite>(); }

void RangerScaler::Show(float valueCurrent, float valueTarget) {
    StopAllRoutines();
    StartRoutine(IEShow(valueCurrent, valueTarget));
}

engine::Routine RangerScaler::IEShow(float value, float to) {
    while (std::fabs(value - to) > 0.01f) {
        transform().SetLocalScale({value, value});
        // Each frame closes a share of deltaTime * 10 of the gap: from 2 to 3 in frames of 0.02 s
        // the scale goes 2, 2.2, 2.36. The clamp keeps a frame longer than 0.1 s from
        // overshooting.
        value += (to - value) * std::clamp(engine::Time::deltaTime * 10.f, 0.f, 1.f);
        co_await engine::NextFrame();
    }
    co_await engine::Seconds(1);
    if (spriteRenderer) {
        while (spriteRenderer->color.a > 0) {
            spriteRenderer->color.a = std::max(0.f, spriteRenderer->color.a - engine::Time::deltaTime);
            co_await engine::NextFrame();
        }
        // The ring is a pooled object, so its alpha is put back for the next use.
        spriteRenderer->color.a = 1;
    }
    gameObject().SetActive(false);
}

}  // namespace redoubt
