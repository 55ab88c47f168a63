/*
 * Puts dragged items on gun points and runs them there. The shared base picks a free point during
 * the drag, checks it again on release, marks the item as built and calls its own Action(), where
 * a charging loop or a gun takes over. Taps are ignored until the item is built. Charges are held
 * by the item itself, while components on child objects find it through their parents: animation
 * events release the ring or mount the cog. Work that lasts longer than a frame runs in routines,
 * and those that hit units look them up again by id, since a unit may be gone by then.
 */
#include "items/GunPointItems.h"

#include <algorithm>
#include <cmath>

#include "battle/CameraViews.h"
#include "battle/GunInfoTable.h"
#include "battle/Health.h"
#include "battle/Hits.h"
#include "battle/Map.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Pooling.h"
#include "units/GunPoint.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(EnergyWave)
REGISTER_COMPONENT(EnergyWaveAnimation)
REGISTER_COMPONENT(EnergyWave_Wave)
REGISTER_COMPONENT(Saw)
REGISTER_COMPONENT(SawAnimation)
REGISTER_COMPONENT(Saw_FindTarget)
REGISTER_COMPONENT(Cog)
REGISTER_COMPONENT(SuperGun)
REGISTER_COMPONENT(SuperGun_Attack)
REGISTER_COMPONENT(SuperGun_Data)
REGISTER_COMPONENT(SuperGun_Skill)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

void Show(GameObject& owner, const std::string& path, bool on) {
    if (path.empty()) return;
    if (GameObject* g = owner.Find(path)) g->SetActive(on);
}

// An empty path means the animator sits on the owner itself; null comes back when the child or its
// animator is missing, and callers test for it.
engine::Animator* AnimatorAt(GameObject& owner, const std::string& path) {
    GameObject* g = path.empty() ? &owner : owner.Find(path);
    return g ? g->Get<engine::Animator>() : nullptr;
}

}  // namespace

// ---- ItemPushOnGunPoint

void ItemPushOnGunPoint::OnBegin() {
    gunPoint_ = nullptr;
    built_ = false;
    Map::ShowGunPoints(true);
}

void ItemPushOnGunPoint::OnCancel() {
    Item::OnCancel();
    Map::ShowGunPoints(false);
}

void ItemPushOnGunPoint::OnDrag(Vec3 pos) {
    // The old highlight goes before the search, so moving from one point to the next does not
    // leave both lit.
    if (GunPoint* before = gunPoint_.Get()) before->SetHighlight(false);
    gunPoint_ = nullptr;
    for (engine::Collider* c : engine::Physics::OverlapCircle(scene(), {pos.x, pos.y}, 0.5f)) {
        auto* p = c->gameObject().Get<GunPoint>();
        if (!p || p->IsDeactivate()) continue;
        Vec3 at = p->transform().position();
        // Takes the point's x and y but keeps the depth of the drag.
        transform().SetPosition(Vec3{at.x, at.y, pos.z});
        gunPoint_ = p;
        p->SetHighlight(true);
        return;
    }
}

void ItemPushOnGunPoint::Action(Vec3) {
    GunPoint* point = gunPoint_.Get();
    // The point may have been taken while the finger was still down.
    if (!point || point->IsDeactivate()) {
        OnCancel();
        return;
    }
    Used();
    BuildOn(*point);
    Map::ShowGunPoints(false);
}

void ItemPushOnGunPoint::BuildOn(GunPoint& point) {
    // The point gets its gun before the item starts to work, and built_ is set before Action() so
    // that taps are accepted from then on.
    point.SetGun(&gameObject());
    built_ = true;
    Action();
}

// ---- EnergyWave

void EnergyWave::Awake() { anim_ = AnimatorAt(gameObject(), anim); }

// A light comes on when its full share of the load has passed. With 20 seconds and 4 lights a
// share is 5 seconds, so at 12 seconds 12 / 20 * 4 = 2.4 and two lights are on. A load time of
// zero or less lights them all.
int EnergyWave::LightsOn(float t, float timeLoad, int lights) {
    if (timeLoad <= 0) return lights;
    int on = 0;
    for (int i = 0; i < lights; ++i)
        if (t / timeLoad * float(lights) >= float(i + 1)) on = i + 1;
    return on;
}

void EnergyWave::ShowLights(int on) {
    for (size_t i = 0; i < nodeObjs.size(); ++i) Show(gameObject(), nodeObjs[i], int(i) < on);
}

void EnergyWave::SetCount(int value) {
    c_ = value;
    Show(gameObject(), highLightObj, value > 0);
}

void EnergyWave::OnBegin() {
    // A charging loop from an earlier use must end here, or Action would start a second one beside
    // it and charges would come too fast.
    StopAllRoutines();
    ItemPushOnGunPoint::OnBegin();
    SetCount(0);
    ShowLights(0);
}

void EnergyWave::Action() {
    // The item starts with its full stock, so the first tap needs no waiting.
    SetCount(max);
    ShowLights(int(nodeObjs.size()));
    StartRoutine(IEAction());
}

engine::Routine EnergyWave::IEAction() {
    while (true) {
        // Sleeps while the stock is full; a tap that spends a charge lets it go on. If max is
        // above 1, a tap during a load does not restart that load, and missing charges are loaded
        // one after another.
        co_await engine::Until([this] { return c_ < max; });
        float t = 0;
        ShowLights(0);
        while (t < timeLoad) {
            t += engine::Time::deltaTime;
            ShowLights(LightsOn(t, timeLoad, int(nodeObjs.size())));
            co_await engine::NextFrame();
        }
        SetCount(c_ + 1);
    }
}

void EnergyWave::OnPointerClick(engine::PointerEventData& e) {
    if (!built_) return;
    // The tap is claimed even with no charge left.
    e.used = true;
    if (c_ <= 0) return;
    if (anim_) anim_->Play("attack", true);
    // The charge is spent at the tap, whereas the ring starts later, at the clip's "OnShockWave"
    // event.
    SetCount(c_ - 1);
}

// ---- EnergyWaveAnimation

void EnergyWaveAnimation::Awake() {
    energyWave = gameObject().GetInParent<EnergyWave>();
    if (auto* a = Get<engine::Animator>()) {
        a->onEvent = [this](const std::string&, const std::string& event) {
            if (event == "OnAbsorb") OnAbsorb();
            else if (event == "OnShockWave") OnShockWave();
        };
        a->onComplete = [a](const std::string& state) {
            if (state == "attack") a->Play("idle");
        };
    }
}

void EnergyWaveAnimation::OnAbsorb() { PlaySound("item_energyWave_begin"); }

void EnergyWaveAnimation::OnShockWave() {
    if (energyWave && !wave.empty())
        if (GameObject* w = energyWave->gameObject().Find(wave)) {
            // Switched off first because a ring still growing from the last tap is already active,
            // and switching it on alone would not run OnEnable again.
            w->SetActive(false);
            w->SetActive(true);
        }
    Camera_Vibrate::Vibrate(0.5f);
    PlaySound("item_energyWave_action");
}

// ---- EnergyWave_Wave

void EnergyWave_Wave::Awake() { energyWave = gameObject().GetInParent<EnergyWave>(); }

void EnergyWave_Wave::OnEnable() {
    // The list lasts for one release, so a unit hit by the previous wave can be hit by this one.
    targets.clear();
    StartRoutine(IEGrow());
}

void EnergyWave_Wave::OnTouch(GameObject& unit) {
    if (!energyWave) return;
    // The growing circle finds the same unit again on later frames; the id list keeps that to a
    // single hit.
    if (std::find(targets.begin(), targets.end(), unit.id()) != targets.end()) return;
    if (!(LayerMaskOf(energyWave->layerTarget) & (1u << unit.layer))) return;
    targets.push_back(unit.id());
    if (auto* d = unit.Get<IDamageable>()) d->TakeDamage(energyWave, energyWave->Damage());
}

engine::Routine EnergyWave_Wave::IEGrow() {
    // The ring's picture has a radius of 1: it is scaled to the front of the wave and fades as it goes.
    auto* sprite = gameObject().GetInChildren<engine::Sprite>();
    float alpha = sprite ? sprite->color.a : 1;
    float t = 0;
    while (true) {
        // Grows evenly with time: at half of 0.45 seconds a radius of 3.4 has reached 1.7, and the
        // picture has faded to 1 - 0.8 * 0.5 = 0.6 of its alpha. A time of zero gives the full
        // radius at once.
        float r = time > 0 ? radius * std::min(1.f, t / time) : radius;
        transform().SetLocalScale(Vec2{std::max(r, 0.01f), std::max(r, 0.01f)});
        if (sprite) sprite->color.a = alpha * (1 - 0.8f * std::min(1.f, t / std::max(time, 0.001f)));
        if (energyWave) {
            // Ids are collected before the first hit, because damage may remove units and leave
            // pointers from the search dangling.
            std::vector<engine::ObjectId> touched;
            for (auto* c : CircleHit(scene(), transform().position2(), r, energyWave->layerTarget))
                touched.push_back(c->gameObject().id());
            for (engine::ObjectId id : touched)
                if (GameObject* g = engine::Scene::Get(id)) OnTouch(*g);
        }
        // Tested after the hits, so the ring strikes once at its full radius before it ends, even
        // if a long frame jumps past the remaining time.
        if (t >= time) break;
        t += engine::Time::deltaTime;
        co_await engine::NextFrame();
    }
    if (sprite) sprite->color.a = alpha;
    gameObject().SetActive(false);
}

// ---- Saw

void Saw::Awake() {
    saw_FindTarget = Get<Saw_FindTarget>();
    anim_ = AnimatorAt(gameObject(), anim);
}

// A remembered cog counts only while it exists and is switched on; one that was put away reads as
// none.
GameObject* Saw::cogObj() const {
    GameObject* g = engine::Scene::Get(cog_);
    return g && !g->destroyed() && g->activeSelf() ? g : nullptr;
}

void Saw::SetHasSaw(bool value) {
    // With an animator the clip's events mount or remove the cog through SawAnimation; without one
    // it is done right here. hasSaw_ changes at once in both cases, so a tap while the housing is
    // still opening may find no cog, and SendCog then does nothing.
    if (anim_) anim_->Play(value ? "Open" : "Close", true);
    else ActiveCog(value);
    hasSaw_ = value;
}

void Saw::OnBegin() {
    StopAllRoutines();
    ItemPushOnGunPoint::OnBegin();
    action_ = false;
    SetHasSaw(false);
}

void Saw::Action() {
    SetHasSaw(true);
    StartRoutine(IEAction());
}

engine::Routine Saw::IEAction() {
    while (true) {
        // hasSaw_ stays true while the cog is out, so loading starts when the cog is back, not
        // when it leaves. The wait between two launches is the length of the tour plus timeLoad.
        co_await engine::Until([this] { return !hasSaw_; });
        co_await engine::Seconds(timeLoad);
        SetHasSaw(true);
    }
}

void Saw::OnPointerClick(engine::PointerEventData& e) {
    if (!built_) return;
    e.used = true;
    SendCog();
}

void Saw::SendCog() {
    // action_ is what stops a second launch during a tour, as hasSaw_ still reads true then.
    if (action_ || !hasSaw_ || !saw_FindTarget) return;
    std::vector<GameObject*> targets = saw_FindTarget->FindTargets();
    // With nobody in reach the tap costs nothing and the cog stays ready.
    if (targets.empty()) return;
    GameObject* g = cogObj();
    auto* cog = g ? g->Get<Cog>() : nullptr;
    if (!cog) return;
    cog->damage = Damage();
    action_ = true;
    PlaySound("bumerang_shoots");
    cog->Attack(std::move(targets), [this] { OnCogReturn(); });
}

void Saw::ActiveCog(bool value) {
    if (value) {
        // A repeated opening event must not take a second cog from the pool and lose track of the
        // first.
        if (cogObj()) return;
        GameObject* g = PoolingManager::GetObjectPooled(cogObjSource);
        if (!g) return;
        Vec3 at = transform().position();
        g->SetParent(&gameObject(), true);
        g->transform.SetPosition(Vec3{at.x, at.y, at.z - 0.1f});
        cog_ = g->id();
    } else if (GameObject* g = cogObj()) {
        // Detached before it is switched off, so the cog does not go back as a child of this saw.
        g->SetParent(nullptr, true);
        g->SetActive(false);
        cog_ = {};
    }
}

void Saw::OnCogReturn() {
    // Closing the housing puts the cog away, and the cleared hasSaw_ wakes the loading loop.
    SetHasSaw(false);
    action_ = false;
}

// ---- SawAnimation

void SawAnimation::Awake() {
    saw = gameObject().GetInParent<Saw>();
    if (auto* a = Get<engine::Animator>())
        a->onEvent = [this](const std::string&, const std::string& event) {
            if (event == "ActiveCog1") ActiveCog(1);
            else if (event == "ActiveCog0") ActiveCog(0);
        };
}

void SawAnimation::ActiveCog(int value) {
    if (saw) saw->ActiveCog(value == 1);
}

// ---- Cog

void Cog::Attack(std::vector<GameObject*> targets, std::function<void()> callBack) {
    // The tour lasts many frames, so it carries ids; a pointer could outlive its unit.
    std::vector<engine::ObjectId> ids;
    for (GameObject* t : targets)
        if (t) ids.push_back(t->id());
    StopAllRoutines();
    StartRoutine(IEAttack(std::move(ids), std::move(callBack)));
}

engine::Routine Cog::IEAttack(std::vector<engine::ObjectId> targets, std::function<void()> callBack) {
    Vec3 start = transform().position();
    // Nearness is a square test, 0.2 on each axis: an offset of (0.15, 0.15) counts as reached
    // although it is about 0.21 away.
    auto near = [](Vec2 a, Vec2 b) { return std::abs(a.x - b.x) <= 0.2f && std::abs(a.y - b.y) <= 0.2f; };
    auto step = [this](Vec2 goal) {
        Vec3 p = transform().position();
        Vec2 d{goal.x - p.x, goal.y - p.y};
        float len = std::sqrt(d.x * d.x + d.y * d.y), move = speed * float(engine::Time::deltaTime);
        // The last step stops on the goal instead of overshooting, and the length test also avoids
        // dividing by zero.
        if (len <= move || len < 1e-6f) transform().SetPosition(Vec3{goal.x, goal.y, p.z});
        else transform().SetPosition(Vec3{p.x + d.x / len * move, p.y + d.y / len * move, p.z});
    };
    for (engine::ObjectId id : targets) {
        GameObject* t = engine::Scene::Get(id);
        IHealthy* health = t ? t->Get<IHealthy>() : nullptr;
        // The health pointer is read only after the id has been found again, so it is not touched
        // once the unit has left the scene.
        auto lives = [id, health] {
            GameObject* g = engine::Scene::Get(id);
            return g && !g->destroyed() && g->activeInHierarchy() && (!health || health->IsLife());
        };
        while (lives()) {
            // Read anew each frame, because the target keeps moving while the cog chases it.
            Vec2 goal = engine::Scene::Get(id)->transform.position2();
            if (near(transform().position2(), goal)) break;
            step(goal);
            co_await engine::NextFrame();
        }
        // The cut is delivered even to a target that died on the way: its health ignores it.
        if (GameObject* g = engine::Scene::Get(id); g && !g->destroyed())
            if (auto* d = g->Get<IDamageable>()) {
                // The spark is decided after the damage, so a cut that kills shows none.
                d->TakeDamage(this, damage);
                if (lives()) PlaceEffect(hitSource, Vec3{transform().position2(), transform().position().z - 0.1f});
            }
    }
    Vec2 home{start.x, start.y};
    while (!near(transform().position2(), home)) {
        step(home);
        co_await engine::NextFrame();
    }
    // Called last, since the owner's callback puts this cog away and begins the next load.
    if (callBack) callBack();
}

// ---- SuperGun

void SuperGun::Awake() { gun_HellFire = Get<Gun_HellFire>(); }

void SuperGun::Start() {
    if (gun_HellFire) {
        // Loading and running feed the same gauge; the fraction sent with each event decides
        // whether it fills or empties.
        gun_HellFire->onHellFireLoading += [this](float p) { SetProcess(p); };
        gun_HellFire->onHellFireAction += [this](float p) { SetProcess(p); };
    }
}

void SuperGun::OnBegin() {
    ItemPushOnGunPoint::OnBegin();
    Show(gameObject(), preview, true);
    ShowRange(true);
    SetProcess(1);
}

void SuperGun::Action() {
    Show(gameObject(), preview, false);
    ShowRange(false);
    // Initialised before the cost is written below, so the price stands whatever the set-up left
    // there.
    if (auto* init = Get<ObjectInit>()) init->Init();
    else PoolingObject::InitObject(gameObject());
    // Set up as a bought gun is: what it is worth is the base of its repair price, so mending it costs money.
    if (auto* data = Get<Gun_Data>(); data && data->gunDatabase()) data->cost = data->gunDatabase()->price();
    // Automatic hellfire first, so the panel opening on the gun shows its switch on.
    if (gun_HellFire) gun_HellFire->AutoHellFire = true;
    GunInfoTable::SetGun(&gameObject());
    SetProcess(1);
}

void SuperGun::SetProcess(float value) {
    // The raw value is kept for process(), while the drawn fill is held between 0 and 1: 1.2 is
    // stored as 1.2 but shown as a full gauge.
    process_ = value;
    if (GameObject* f = load.empty() ? nullptr : gameObject().Find(load))
        if (auto* s = f->Get<engine::Sprite>()) s->fill = {std::clamp(value, 0.f, 1.f), 1};
}

void SuperGun::OnDestroyObject() { SetProcess(1); }

void SuperGun::OnPointerClick(engine::PointerEventData& e) {
    if (!built_) return;
    e.used = true;
    GunInfoTable::SetGun(&gameObject());
    PlaySound("click_select");
}

void SuperGun::ShowRange(bool show) { Show(gameObject(), rangerObj, show); }

bool SuperGun_Attack::canAction() const {
    // A gun without a health component counts as alive.
    return gameObject().activeInHierarchy() && (!base_Healthy || base_Healthy->IsLife());
}

bool SuperGun_Attack::canAttack() const {
    if (!Gun_Attack::canAttack() || !gun_HellFire) return false;
    // A ready charge is enough only with the automatic switch on; with it off the gun stays silent
    // until its hellfire is running.
    return gun_HellFire->IsHellFiring() || (gun_HellFire->AutoHellFire && gun_HellFire->HasHellFire());
}

void SuperGun_Data::Init() {
    Gun_Data::Init();
    // Set after the base has initialised, so level 5 is what remains.
    SetLevel(5);
}

}  // namespace redoubt
