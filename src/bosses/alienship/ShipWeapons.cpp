/*
 * Drives the ship's weapons with endless coroutines that each component's Init restarts. A rocket
 * pod cycles through warning, carpet and recharge on its own. The two spawners exclude each other
 * through their public action flags: each one's canAction looks up its partner by path and waits
 * while that flag is up, and the same flag decides whether their elements can be hit. Bubbles and
 * aliens come from the pool, so the spawners set their state again at each release. A released
 * bubble then steers itself in Update, while its trigger callbacks choose the target.
 */
#include "bosses/alienship/ShipWeapons.h"

#include <algorithm>
#include <cmath>

#include "battle/Enemy.h"
#include "battle/Hits.h"
#include "battle/Pool.h"
#include "bosses/alienship/AlienShip.h"
#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Settings.h"
#include "heroes/Hero.h"
#include "units/RocketBezier.h"

namespace redoubt {

REGISTER_COMPONENT(AlienShipWeaponLoader)
REGISTER_COMPONENT(AlienShipRocket)
REGISTER_COMPONENT(AlienShipRocketElement)
REGISTER_COMPONENT(AlienShipBubbleSpawner)
REGISTER_COMPONENT(AlienShipAlienSpawner)
REGISTER_COMPONENT(Bubble)
REGISTER_COMPONENT(BubbleElement)
REGISTER_COMPONENT(AlienSpawnerElement)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {
// Paths start at the parent, so a component can reach its siblings; an object without a parent
// searches from itself. An empty path gives null, which callers treat as "not there".
GameObject* FromParent(const engine::Component& c, const std::string& path) {
    if (path.empty()) return nullptr;
    GameObject* from = c.gameObject().parent() ? c.gameObject().parent() : &c.gameObject();
    return from->Find(path);
}

int RandomDegrees() { return engine::Services::random ? engine::Services::random->Range(0, 360) : 0; }

void InitObject(GameObject& o) {
    if (auto* init = o.Get<ObjectInit>()) init->Init();
    else PoolingObject::InitObject(o);
}

// Looks at each element's own switch, not at its parents': an element left on under a switched-off
// parent still counts.
bool AnyOn(const engine::Component& c, const std::vector<std::string>& elements) {
    for (const std::string& e : elements)
        if (GameObject* o = c.gameObject().Find(e); o && o->activeSelf()) return true;
    return false;
}

void PlayState(const std::vector<engine::Animator*>& all, const char* state) {
    for (engine::Animator* a : all) a->Play(state, true);
}

// An empty path means the spawner itself. A path that leads nowhere gives an empty list, and
// PlayState then does nothing.
std::vector<engine::Animator*> AnimatorsOf(GameObject& spawner, const std::string& path) {
    std::vector<engine::Animator*> all;
    if (GameObject* o = path.empty() ? &spawner : spawner.Find(path)) o->GetAllInChildren(all, true);
    return all;
}
}  // namespace

// ---- AlienShipWeaponLoader

void AlienShipWeaponLoader::SetValue(float value) {
    value_ = value;
    const float n = float(nodes.size());
    // With 4 nodes and a value of 0.5, n * value is 2: nodes 0 and 1 light up, while node 2 stays
    // dark because 2 > 2 is false. A value of 0 lights none and 1 lights them all.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (GameObject* o = gameObject().Find(nodes[i])) o->SetActive(n * value > float(i));
}

// ---- AlienShipRocket

void AlienShipRocket::Awake() { data_ = Get<Base_Data>(); }

// Without attack data the pod falls back to a 1 s recharge here and to zero damage in damage().
// Both look the data up again at each call, so a change shows from the next cycle or rocket.
float AlienShipRocket::timeAttack() const {
    const AttackData* a = data_ ? data_->attackData() : nullptr;
    return a ? a->timeAttack : 1.f;
}

float AlienShipRocket::damage() const {
    const AttackData* a = data_ ? data_->attackData() : nullptr;
    return a ? a->damage : 0.f;
}

void AlienShipRocket::Init() {
    if (!gameObject().activeInHierarchy()) return;
    StopAllRoutines();
    StartRoutine(IEAction());
}

engine::Routine AlienShipRocket::IEAction() {
    auto* gauge = FromParent(*this, loader);
    auto* load = gauge ? gauge->Get<AlienShipWeaponLoader>() : nullptr;
    if (load) load->SetValue(0);
    while (true) {
        if (GameObject* hint = FromParent(*this, hintObj)) {
            hint->SetActive(true);
            if (!soundWarn.empty()) PlaySound(soundWarn);
            // The pod itself never switches the hint off here, so a hint that stays on holds the
            // cycle at this point.
            co_await engine::Until([hint] { return !hint->activeSelf(); });
        }
        // Started without waiting for it, so the recharge runs while the volleys are still going
        // out. The seven volleys spread over 0.6 s, and timeAttack counts from the first of them.
        StartRoutine(IEAttack());
        // The floor does more than avoid a division by zero: it makes the loop below run at least
        // once and so reach NextFrame. Without a hint, a recharge of zero would otherwise spin the
        // outer loop without ever giving up the frame.
        const float total = std::max(timeAttack(), 0.01f);
        for (float t = total; t > 0; t -= float(engine::Time::deltaTime)) {
            if (load) load->SetValue(1 - t / total);
            co_await engine::NextFrame();
        }
    }
}

Vec3 AlienShipRocket::AttackCentre() {
    engine::Engine* e = engine::Engine::Get();
    Hero_Data* hero = e ? e->scene().FindObjectOfType<Hero_Data>() : nullptr;
    return hero ? hero->transform().position() : Vec3{0, 0, 0};
}

// Volley v has its own centre along x, from -7 at v = 0 to +5 at v = 6, and each rocket lands on a
// circle of radius 1.5 around it. For v = 3 and 90 degrees the point is centre.x - 1, centre.y +
// 1.5.
Vec3 AlienShipRocket::CarpetPoint(Vec3 centre, int v, int degrees) {
    float x = float(-7 + 2 * v);
    float a = float(degrees) * engine::kDeg2Rad;
    return {centre.x + x + 1.5f * std::cos(a), centre.y + 1.5f * std::sin(a), centre.z};
}

engine::Routine AlienShipRocket::IEAttack() {
    // Taken once for the whole attack: a hero who moves after the first volley is not followed by
    // the later ones.
    Vec3 centre = AttackCentre();
    for (int v = 0; v < 7; ++v) {
        for (int k = 0; k < 5; ++k) Fire(CarpetPoint(centre, v, RandomDegrees()));
        if (!soundFire.empty()) PlaySound(soundFire);
        if (v < 6) co_await engine::Seconds(0.1);
    }
}

void AlienShipRocket::Fire(Vec3 position) {
    GameObject* muzzle = posAttack.empty() ? &gameObject() : gameObject().Find(posAttack);
    if (!muzzle) muzzle = &gameObject();
    Vec3 from = muzzle->transform.position();
    GameObject* r = PoolingManager::GetObjectPooled(rocketSource, from);
    if (!r) return;
    r->transform.SetRotation(muzzle->transform.rotation());
    auto* rocket = r->Get<RocketBezier>();
    if (!rocket) return;
    rocket->damage = damage();
    rocket->range = 1;
    rocket->layerTarget = layerTarget;
    Vec2 right = muzzle->transform.right();
    // The muzzle's right vector turned a quarter counter-clockwise: (1, 0) becomes (0, 1). The
    // middle point of the curve lies 5 units that way, so the rocket leaves along the muzzle's up
    // direction before bending to its landing point.
    Vec2 up{-right.y, right.x};
    rocket->Fire({from, Vec3{from.x + 5 * up.x, from.y + 5 * up.y, from.z}, position}, 0);
}

// ---- AlienShipRocketElement

bool AlienShipRocketElement::IsVisible() {
    GameObject* d = FromParent(*this, dependent);
    return !d || !d->activeSelf();
}

// ---- AlienShipBubbleSpawner

void AlienShipBubbleSpawner::Awake() { animators_ = AnimatorsOf(gameObject(), anim); }

AlienShipAlienSpawner* AlienShipBubbleSpawner::partner() const {
    GameObject* o = FromParent(*this, alienSpawner);
    return o ? o->Get<AlienShipAlienSpawner>() : nullptr;
}

// exposing_ bridges the moment between one weak point going down and the next being switched on,
// when no element is active although some are still to come.
bool AlienShipBubbleSpawner::activate() const { return exposing_ || AnyOn(*this, elements); }

bool AlienShipBubbleSpawner::canAction() const {
    AlienShipAlienSpawner* p = partner();
    // A partner that is missing or inactive is ignored, so an action flag left up on a
    // switched-off spawner cannot block this one.
    return activate() && !(p && p->gameObject().activeInHierarchy() && p->action);
}

// Elements are switched off even when the spawner is inactive; the routines start only on an
// active one, which therefore needs Init again after it is switched on.
void AlienShipBubbleSpawner::Init() {
    StopAllRoutines();
    action = false;
    exposing_ = false;
    for (const std::string& e : elements)
        if (GameObject* o = gameObject().Find(e)) o->SetActive(false);
    if (!gameObject().activeInHierarchy()) return;
    PlayState(animators_, "closed");
    StartRoutine(IEAction());
    StartRoutine(IEActivateElement());
}

engine::Routine AlienShipBubbleSpawner::IEActivateElement() {
    exposing_ = true;
    for (const std::string& e : elements) {
        GameObject* o = gameObject().Find(e);
        if (!o) continue;
        o->SetActive(true);
        InitObject(*o);
        // The next weak point waits until this one has been switched off. Paths that lead nowhere
        // are skipped above, so they do not stall the sequence.
        co_await engine::Until([o] { return !o->activeSelf(); });
    }
    exposing_ = false;
}

engine::Routine AlienShipBubbleSpawner::IEAction() {
    while (true) {
        co_await engine::EndOfFrame();
        co_await engine::Until([this] { return canAction(); });
        // Raised before the opening animation and lowered only after the closing one, so the
        // partner stays shut and the weak points can be hit during both. One opening lasts about
        // 12.8 s: 3 to open, 1.8 of bubbles, 5 of pause and 3 to close.
        action = true;
        if (!soundOpen.empty()) PlaySound(soundOpen);
        PlayState(animators_, "openShield");
        co_await engine::Seconds(3);
        co_await IESpawnBubble();
        co_await engine::Seconds(5);
        PlayState(animators_, "closeShield");
        co_await engine::Seconds(3);
        action = false;
        co_await engine::Seconds(engine::Services::random ? engine::Services::random->Range(8.f, 15.f) : 10.f);
    }
}

engine::Routine AlienShipBubbleSpawner::IESpawnBubble() {
    if (!soundBubble.empty()) PlaySound(soundBubble);
    const float ratio = AlienShipSettings::Instance().ratioDamage;
    for (int i = 0; i < 10; ++i) {
        GameObject* mouth = posAttack.empty() ? &gameObject() : gameObject().Find(posAttack);
        Vec3 at = (mouth ? mouth : &gameObject())->transform.position();
        if (GameObject* b = PoolingManager::GetObjectPooled(bubbleSource, at))
            if (auto* bubble = b->Get<Bubble>()) {
                bubble->layerTarget = layerTarget;
                // Bubble::Awake built the mask from the bubble's own layer list, so it must be
                // rebuilt whenever layerTarget is replaced.
                bubble->targetMask = LayerMaskOf(layerTarget);
                bubble->damage = damage * ratio;
                float a = float(RandomDegrees()) * engine::kDeg2Rad;
                // A point on a circle of radius 20 around the map's origin, not around the mouth:
                // 90 degrees gives (0, 20).
                bubble->to = {20 * std::cos(a), 20 * std::sin(a), 0};
                bubble->target = {};
            }
        if (i < 9) co_await engine::Seconds(0.2);
    }
}

// ---- AlienShipAlienSpawner

void AlienShipAlienSpawner::Awake() { animators_ = AnimatorsOf(gameObject(), anim); }

AlienShipBubbleSpawner* AlienShipAlienSpawner::partner() const {
    GameObject* o = FromParent(*this, bubbleSpawner);
    return o ? o->Get<AlienShipBubbleSpawner>() : nullptr;
}

bool AlienShipAlienSpawner::activate() const { return AnyOn(*this, elements); }

bool AlienShipAlienSpawner::canAction() const {
    AlienShipBubbleSpawner* p = partner();
    return activate() && !(p && p->gameObject().activeInHierarchy() && p->action);
}

// Unlike the bubble spawner's weak points, all doors come up together. The list of aliens and the
// record of subscriptions are kept across a repeated Init.
void AlienShipAlienSpawner::Init() {
    StopAllRoutines();
    action = false;
    for (const std::string& e : elements)
        if (GameObject* o = gameObject().Find(e)) o->SetActive(false);
    if (!gameObject().activeInHierarchy()) return;
    for (const std::string& e : elements)
        if (GameObject* o = gameObject().Find(e)) {
            o->SetActive(true);
            InitObject(*o);
        }
    PlayState(animators_, "closed");
    StartRoutine(IEAction());
}

void AlienShipAlienSpawner::RemoveAlien(GameObject* e) {
    if (e) std::erase(aliens, e->id());
}

// Drops aliens that no longer exist, are inactive or are dead, so that those that left without a
// knock-down event do not use up places. An object without IHealthy stays listed while it is
// active.
void AlienShipAlienSpawner::Prune() {
    std::erase_if(aliens, [](engine::ObjectId id) {
        GameObject* o = engine::Scene::Get(id);
        if (!o || !o->activeInHierarchy()) return true;
        auto* h = o->Get<IHealthy>();
        return h && !h->IsLife();
    });
}

engine::Routine AlienShipAlienSpawner::IEAction() {
    while (true) {
        co_await engine::EndOfFrame();
        co_await engine::Until([this] { return canAction(); });
        action = true;
        if (!soundOpen.empty()) PlaySound(soundOpen);
        PlayState(animators_, "openDoor");
        co_await engine::Seconds(1.5);
        Prune();
        // With 20 or more aliens alive the doors still open and close, but nobody comes out.
        if (aliens.size() < 20) co_await IESpawnAlien();
        co_await engine::Seconds(3);
        PlayState(animators_, "closeDoor");
        co_await engine::Seconds(1.5);
        action = false;
        co_await engine::Seconds(10);
    }
}

engine::Routine AlienShipAlienSpawner::IESpawnAlien() {
    // MayPass is asked again before each pass while the list grows, so the limit sinks as i rises.
    // With two doors, an empty list and no losses, pass i sees 2i aliens and runs while i < 20 -
    // i: ten passes, 20 aliens.
    for (int i = 0; MayPass(i); ++i) {
        for (const std::string& e : elements) {
            GameObject* door = gameObject().Find(e);
            if (!door || !door->activeSelf()) continue;
            Vec3 at = door->transform.position();
            GameObject* a = PoolingManager::GetObjectPooled(alienSource, Vec3{at.x, at.y, 0});
            if (!a) continue;
            InitObject(*a);
            if (auto* d = a->Get<Enemy_Data>()) d->counted = false;
            aliens.push_back(a->id());
            // Pooled aliens can come back under an id seen before, and their handler is still
            // attached. The record keeps each id to one handler.
            if (std::find(subscribed_.begin(), subscribed_.end(), a->id()) == subscribed_.end())
                if (auto* h = a->Get<Base_Healthy>()) {
                    subscribed_.push_back(a->id());
                    // The handler holds the spawner's id, not a pointer, and looks it up when the
                    // alien falls; if the spawner is gone by then, nothing happens.
                    engine::ObjectId self = gameObject().id();
                    h->onKnockedDownDynamic += [self](GameObject* o) {
                        if (GameObject* s = engine::Scene::Get(self))
                            if (auto* sp = s->Get<AlienShipAlienSpawner>()) sp->RemoveAlien(o);
                    };
                }
        }
        co_await engine::Seconds(0.3);
    }
}

bool SpawnerActive(GameObject* spawner) {
    if (!spawner || !spawner->activeInHierarchy()) return false;
    if (auto* b = spawner->Get<AlienShipBubbleSpawner>()) return b->activate();
    if (auto* a = spawner->Get<AlienShipAlienSpawner>()) return a->activate();
    return false;
}

// ---- Bubble

void Bubble::Update() {
    const float dt = float(engine::Time::deltaTime);
    Vec3 p = transform().position();
    if (GameObject* t = engine::Scene::Get(target); t && t->activeInHierarchy()) {
        Vec3 q = t->transform.position();
        Vec2 d{q.x - p.x, q.y - p.y};
        float dist = glm::length(d);
        if (dist > 0.2f) {
            // The pull grows as the gap closes: with dt = 0.02 the step is 0.035 at distance 2 and
            // 0.14 at distance 0.5. Capping it at dist keeps the bubble from jumping past its
            // target.
            float step = std::min(3.5f * dt / dist, dist);
            Vec2 n = d / dist;
            p = {p.x + n.x * step, p.y + n.y * step, p.z};
            transform().SetPosition(p);
        } else {
            if (auto* hit = t->Get<IDamageable>()) hit->TakeDamage(this, damage);
            PoolingManager::GetObjectPooled(explosiveSource, p);
            if (!soundBurst.empty()) PlaySound(soundBurst);
            gameObject().SetActive(false);
            return;
        }
    } else {
        target = {};
    }
    // Also runs after a pull in the same frame, from the already moved p, so an attracted bubble
    // keeps drifting toward its end point as well.
    Vec2 d{to.x - p.x, to.y - p.y};
    float dist2 = d.x * d.x + d.y * d.y;
    // Arrival must be caught before the division by dist below. The last step is capped at the
    // remaining distance, so the bubble lands on the point and goes out on a later frame.
    if (dist2 < 1e-10f) {
        gameObject().SetActive(false);
        return;
    }
    float dist = std::sqrt(dist2);
    float step = std::min(0.5f * dt, dist);
    transform().SetPosition(Vec3{p.x + d.x / dist * step, p.y + d.y / dist * step, p.z});
}

void Bubble::Awake() { targetMask = LayerMaskOf(layerTarget); }

void Bubble::OnTriggerStay(engine::Collider& other) {
    // The latest matching collider reported wins, so with several in reach the target can change
    // from call to call.
    if (engine::Layers::InMask(other.gameObject().layer, targetMask)) target = other.gameObject().id();
}

void Bubble::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().id() == target) target = {};
}

// ---- the spawners' elements

void BubbleElement::Awake() { spawner_ = gameObject().GetInParent<AlienShipBubbleSpawner>(); }
// Without a spawner above it the element can never be hit.
bool BubbleElement::IsVisible() { return spawner_ && spawner_->action; }

void AlienSpawnerElement::Awake() { spawner_ = gameObject().GetInParent<AlienShipAlienSpawner>(); }
bool AlienSpawnerElement::IsVisible() { return spawner_ && spawner_->action; }

}  // namespace redoubt
