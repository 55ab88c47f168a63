/*
 * Runs the core's arming and countdown as one coroutine, IEAction, which Init starts and which
 * ends by playing the "attack" clip. From then on the clip is in control: its events reach
 * AlienShipNuclearElement::OnEvent, which can play sounds, spawn the blast, release the ship and
 * remove the object. If the core is knocked down first, AlienShipNuclearDestroy stops the
 * coroutine, brings the camera back and runs its own ending. Both endings go through
 * AlienShipNuclear::Release.
 */
#include "bosses/alienship/Nuclear.h"

#include "battle/CameraViews.h"
#include "battle/GamePlay.h"
#include "battle/Hits.h"
#include "battle/Pool.h"
#include "battle/Screen.h"
#include "bosses/alienship/AlienShip.h"
#include "bosses/alienship/ShipWeapons.h"
#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Settings.h"

namespace redoubt {

REGISTER_COMPONENT(AlienShipNuclear)
REGISTER_COMPONENT(AlienShipNuclearElement)
REGISTER_COMPONENT(AlienShipNuclearWave)
REGISTER_COMPONENT(AlienShipNuclearDestroy)

using engine::GameObject;
using engine::Vec3;

namespace {
// A zero id means no camera move was started, so there is nothing to wait for. Otherwise the wait
// also ends if the Camera_View instance disappears, so the caller cannot hang on it.
engine::Routine WaitView(engine::RoutineId view) {
    if (!view) co_return;
    co_await engine::Until([] { return !Camera_View::Instance() || !Camera_View::Instance()->running(); });
}

void Shake(float time) {
    if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(time, -1);
}
}  // namespace

// ---- AlienShipNuclear

void AlienShipNuclear::Awake() {
    std::vector<engine::Animator*> all;
    gameObject().GetAllInChildren(all, true);
    anim_ = all.empty() ? nullptr : all.front();
}

// Stopping the old routines first keeps a repeated Init from running two countdowns side by side.
// On an inactive object only the flags are reset, and the countdown needs another Init once the
// object is active.
void AlienShipNuclear::Init() {
    StopAllRoutines();
    action = false;
    viewedIn_ = false;
    if (gameObject().activeInHierarchy()) StartRoutine(IEAction());
}

void AlienShipNuclear::Release() {
    if (auto* ship = gameObject().GetInParent<AlienShip>()) ship->Release();
}

engine::Routine AlienShipNuclear::IEView(bool in, Vec3 at) {
    // Both fields are set before the camera starts to move, so EndView can undo a move that is cut
    // off halfway.
    viewAt_ = at;
    viewedIn_ = in;
    // Chosen before the co_await: inside it the compiler would call both (docs/architecture.md, routines).
    const engine::RoutineId view = in ? Camera_View::ViewIn(at) : Camera_View::ViewOut(at);
    co_await WaitView(view);
}

void AlienShipNuclear::EndView() {
    if (!viewedIn_) return;
    viewedIn_ = false;
    Camera_View::ViewOut(viewAt_);
}

void AlienShipNuclear::Explosive() {
    if (anim_) anim_->Play("attack", true);
}

engine::Routine AlienShipNuclear::IEAction() {
    GameObject* gauge = loader.empty() ? nullptr : gameObject().Find(loader);
    auto* load = gauge ? gauge->Get<AlienShipWeaponLoader>() : nullptr;
    GameObject* animObj = anim_ ? &anim_->gameObject() : nullptr;
    if (gauge) gauge->SetActive(false);
    if (animObj) animObj->SetActive(false);
    if (GameObject* s = FindAbove(gameObject(), shieldObj)) s->SetActive(false);
    // Read once, so every camera move of the phase uses the same point: the gauge's place, or the
    // core's own without a gauge.
    Vec3 at = gauge ? gauge->transform.position() : transform().position();
    co_await IEView(true, at);
    co_await engine::Seconds(1);
    if (animObj) {
        animObj->SetActive(true);
        anim_->Play("activate", true);
    }
    if (!soundArm.empty()) PlaySound(soundArm);
    co_await engine::Seconds(3);
    co_await IEView(false, at);
    if (gauge) gauge->SetActive(true);
    // The floor keeps the division below valid when timeDestroy is zero or negative. With 30 s,
    // 7.5 s into the countdown t is 22.5 and the gauge shows 1 - 22.5 / 30 = 0.25.
    const float total = std::max(timeDestroy, 0.01f);
    for (float t = total; t > 0; t -= float(engine::Time::deltaTime)) {
        if (load) load->SetValue(1 - t / total);
        co_await engine::NextFrame();
    }
    if (load) load->SetValue(1);
    action = true;
    co_await IEView(true, at);
    co_await engine::Seconds(2);
    co_await IEView(false, at);
    Explosive();
}

// ---- AlienShipNuclearElement

void AlienShipNuclearElement::Awake() {
    if (auto* a = Get<engine::Animator>())
        a->onEvent = [this](const std::string&, const std::string& name) { OnEvent(name); };
}

void AlienShipNuclearElement::OnEvent(const std::string& name) {
    if (name == "SoundActivate") SoundActivate();
    else if (name == "SoundAbsorb") SoundAbsorb();
    else if (name == "SoundExplosive") SoundExplosive();
    else if (name == "CallExplosive") CallExplosive();
    else if (name == "DestroyNuclear") DestroyNuclear();
}

void AlienShipNuclearElement::SoundActivate() { PlaySound(soundActivate); }
void AlienShipNuclearElement::SoundAbsorb() { PlaySound(soundAbsorb); }
void AlienShipNuclearElement::SoundExplosive() { PlaySound(soundExplosive); }

void AlienShipNuclearElement::CallExplosive() {
    Vec3 at = transform().position();
    PoolingManager::GetObjectPooled(explosive, Vec3{at.x, at.y, at.z - 1});
    Shake(2);
}

void AlienShipNuclearElement::DestroyNuclear() {
    auto* core = gameObject().GetInParent<AlienShipNuclear>();
    // Release finds the ship through the core's parents, so it comes before the object is told to
    // go.
    if (core) core->Release();
    if (auto* init = gameObject().GetInParent<ObjectInit>()) init->DestroyObject();
}

// ---- AlienShipNuclearWave

void AlienShipNuclearWave::OnTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    auto* d = o.Get<IDamageable>();
    if (!d) return;
    const float ratio = AlienShipSettings::Instance().ratioDamage;
    // The two masks are tested independently: an object whose layer is in both takes both hits.
    if (engine::Layers::InMask(o.layer, LayerMaskOf(layerTarget))) d->TakeDamage(this, damage * ratio);
    if (engine::Layers::InMask(o.layer, LayerMaskOf(layerHero))) d->TakeDamage(this, damageHero * ratio);
}

// ---- AlienShipNuclearDestroy

void AlienShipNuclearDestroy::OnKnockedDown() { StartRoutine(IEDestroyCore()); }

engine::Routine AlienShipNuclearDestroy::IEDestroyCore() {
    // The countdown ends with the knock-down, so the detonation can never follow.
    auto* core = Get<AlienShipNuclear>();
    if (core) {
        core->StopAllRoutines();
        // The stopped routine can no longer send the camera back. During the countdown the camera
        // is already out and this call does nothing.
        core->EndView();
    }
    co_await IEBlasts();
    co_await engine::Seconds(2);
    if (core) core->Release();
    DestroySelf();
}

}  // namespace redoubt
