/*
 * Runs the boss level as coroutines that wait on the wave counter, timers and the state of child
 * objects. The controller switches the ship on and initialises it; the ship then follows its path
 * until the movement's end event starts the fight, which steps through the phases in order. The
 * ship's phase is the shared state: the movement speed, the guard in Action and the hover effects
 * read it. Parts are looked up by child path, and most lookups that fail are skipped, so a level
 * can leave parts out. Init and Release must pair up, since together they keep the field's enemy
 * count right.
 */
#include "bosses/alienship/AlienShip.h"

#include "bosses/alienship/ShipWeapons.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "battle/GamePlay.h"
#include "battle/Hits.h"
#include "battle/Map.h"
#include "battle/PathMovement.h"
#include "battle/Pool.h"
#include "battle/Screen.h"
#include "battle/Waves.h"
#include "engine/content/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Catalog.h"
#include "foundation/Settings.h"

namespace redoubt {

REGISTER_COMPONENT(AlienShipController)
REGISTER_COMPONENT(ShipSpawner)
REGISTER_COMPONENT(AlienShip)
REGISTER_COMPONENT(AlienShipHover)
REGISTER_COMPONENT(AlienShipElement_Data)
REGISTER_COMPONENT(AlienShipElementBroken)
REGISTER_COMPONENT(AlienShipCollision)
REGISTER_COMPONENT(AlienShipHitSound)
REGISTER_COMPONENT(FallingWreck)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// The nearest match wins: a child of the starting object hides one of the same path higher up. An
// empty path gives null before any search.
GameObject* FindAbove(GameObject& from, const std::string& path) {
    if (path.empty()) return nullptr;
    for (GameObject* o = &from; o; o = o->parent())
        if (GameObject* f = o->Find(path)) return f;
    return nullptr;
}

namespace {
// An object with its own ObjectInit is initialised through that; any other goes through the pool's
// general routine.
void InitObject(GameObject& o) {
    if (auto* init = o.Get<ObjectInit>()) init->Init();
    else PoolingObject::InitObject(o);
}
}  // namespace

// ---- AlienShipController

void AlienShipController::Awake() {
    // The ship waits in the map, switched off, until it is called.
    if (GameObject* ship = gameObject().Find(alienShipObj)) ship->SetActive(false);
}

void AlienShipController::Start() { StartRoutine(IEAction()); }

// The wait tests for equality, so the level starts while the counter stands at waveCall, not at
// any later wave. Each thing it then touches is optional, and a missing one does not hold up the
// rest.
engine::Routine AlienShipController::IEAction() {
    co_await engine::Until([this] { return GamePlay_Data::WaveCurrent() == waveCall; });
    if (auto* c = GamePlay_Controller::Instance()) c->CallWarningBoss(bossName);
    if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(4, 0.05f);
    if (auto* music = FindScreenPart<IBattleMusic>()) music->PlayMusicBoss();
    if (GameObject* ship = gameObject().Find(alienShipObj)) {
        // Switched on before it is initialised: AlienShip::Init needs the movement component that
        // Awake looks up, and reports a missing flight path without it.
        ship->SetActive(true);
        InitObject(*ship);
    }
    if (GameObject* spawners = gameObject().Find(shipSpawners)) spawners->SetActive(false);
}

// ---- ShipSpawner

const Lanes* ShipSpawner::Road() {
    // A road in the level takes precedence over one of the same name on the map. The result points
    // into the Path component, which must outlive the spawn routine that keeps using it.
    GameObject* o = FindAbove(gameObject(), path);
    if (!o)
        if (Map* map = Map::Instance()) o = map->gameObject().Find(path);
    auto* p = o ? o->Get<Path>() : nullptr;
    return p ? &p->GetPath() : nullptr;
}

void ShipSpawner::Start() { StartRoutine(IESpawnShips()); }

void ShipSpawner::RemoveEnemy(GameObject* e) {
    if (!e) return;
    std::erase(enemies, e->id());
}

// Drops craft that no longer exist, are switched off or have lost their life. One without an
// IHealthy counts as out for as long as it is active. This catches the craft that leave without
// being knocked down, for which RemoveEnemy is not called.
void ShipSpawner::Prune() {
    std::erase_if(enemies, [](engine::ObjectId id) {
        GameObject* o = engine::Scene::Get(id);
        if (!o || !o->activeInHierarchy()) return true;
        auto* h = o->Get<IHealthy>();
        return h && !h->IsLife();
    });
}

// Sends one craft, waits a random time, then holds while the limit is reached. A missing kind or
// road ends the routine with an error in the log, so it is not tried again.
engine::Routine ShipSpawner::IESpawnShips() {
    co_await engine::EndOfFrame();
    co_await engine::Until([] { return GamePlay_Data::WaveCurrent() > 1; });
    const EnemyDatabase* kind = database.empty() ? nullptr : engine::Content::Get().Data<EnemyDatabase>(database);
    const Lanes* lanes = Road();
    if (!kind || !lanes || lanes->empty()) {
        spdlog::error("{}: ship spawner without a kind '{}' or a road '{}'", gameObject().Path(), database, path);
        co_return;
    }
    // Kept outside the loop so that its sequence carries on from craft to craft when there is no
    // random service.
    engine::Random fallback;
    while (true) {
        auto* spawner = GamePlay_SpawnEnemies::Instance();
        GameObject* e = spawner ? spawner->GetEnemy(kind->enemyID) : nullptr;
        if (e) {
            InitObject(*e);
            if (auto* d = e->Get<Enemy_Data>()) d->counted = false;
            engine::Random& random = engine::Services::random ? *engine::Services::random : fallback;
            int lane = random.Range(0, int(lanes->size()));
            const Lane& l = (*lanes)[size_t(lane)];
            // The craft is put on the first point of its lane before the motor gets the path, so
            // it does not start from wherever its last use left it.
            if (!l.empty()) e->transform.SetPosition(l[0]);
            if (auto* motor = e->Get<Enemy_Motor>()) motor->SetPath(lanes, lane, 0);
            enemies.push_back(e->id());
            // A pooled craft comes back again and again: it is told about this spawner once.
            if (std::find(subscribed_.begin(), subscribed_.end(), e->id()) == subscribed_.end())
                if (auto* h = e->Get<Base_Healthy>()) {
                    subscribed_.push_back(e->id());
                    // The handler keeps the spawner's id, not a pointer, because a pooled craft
                    // can outlive the spawner; if the id no longer resolves, the call does
                    // nothing.
                    engine::ObjectId self = gameObject().id();
                    h->onKnockedDownDynamic += [self](GameObject* o) {
                        if (GameObject* s = engine::Scene::Get(self))
                            if (auto* sp = s->Get<ShipSpawner>()) sp->RemoveEnemy(o);
                    };
                }
        }
        engine::Random& random = engine::Services::random ? *engine::Services::random : fallback;
        co_await engine::Seconds(random.Range(timeSpawn.x, timeSpawn.y));
        Prune();
        // With max 5, the fifth craft is followed by the usual delay and then a hold until four or
        // fewer are left. The next one leaves as soon as a place is free, with no second delay.
        if (int(enemies.size()) >= max)
            co_await engine::Until([this] {
                Prune();
                return int(enemies.size()) < max;
            });
    }
}

// ---- AlienShip

void AlienShip::Awake() { pathMovement_ = Get<PathMovement>(); }

// Hooked up here and not in Init, which may run again and would add the end handler a second time.
// The multiplier drops to 0 in every phase but flying, which holds the ship where the fight began.
void AlienShip::Start() {
    if (!pathMovement_) return;
    pathMovement_->end += [this] { Action(); };
    pathMovement_->speedMultiply = [this] { return phase == Phase::flying ? speed : 0.f; };
}

GameObject* AlienShip::Part(const std::string& p) const { return p.empty() ? nullptr : gameObject().Find(p); }

// Brings the ship back to the start of its flight whatever it was doing: the old fight routine is
// stopped first, or it would go on switching parts on during the new flight.
void AlienShip::Init() {
    StopAllRoutines();
    phase = Phase::flying;
    GameObject* flight = FindAbove(gameObject(), path);
    auto* p = flight ? flight->Get<Path>() : nullptr;
    if (p && !p->GetPath().empty() && pathMovement_) {
        const Lane& lane = p->GetPath()[0];
        // Takes x and y from the lane but keeps the ship's own z, its depth.
        if (!lane.empty()) transform().SetPosition(Vec3{lane[0].x, lane[0].y, transform().position().z});
        pathMovement_->SetPath(&lane, 0);
    } else {
        spdlog::error("{}: the ship has no flight path '{}'", gameObject().Path(), path);
    }
    // released_ starts out true, so the first Init adds the ship to the count. A second Init
    // before Release adds nothing: Init, Init, Release changes the count by +1, 0 and -1.
    if (released_) GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
    released_ = false;
    for (const std::string& r : rockets)
        if (GameObject* o = Part(r)) o->SetActive(false);
    for (const std::string* s : {&bubbleSpawner, &alienSpawner, &nuclear})
        if (GameObject* o = Part(*s)) o->SetActive(false);
    // Without a path there is no flight to end: the fight begins where the ship stands.
    if (!p) Action();
}

// ---- AlienShipHover

void AlienShipHover::Start() {
    ship_ = Get<AlienShip>();
    if (GameObject* s = gameObject().Find(shadow)) {
        // The resting place and size are remembered because Update works each frame out from them;
        // building on the current values would let the shadow wander off.
        shadowAt_ = s->transform.localPosition();
        shadowScale_ = s->transform.localScale();
    }
}

void AlienShipHover::Update() {
    const bool done = ship_ && ship_->phase == AlienShip::Phase::gone;
    const float t = float(engine::Time::time);
    const float tau = 6.2831853f;
    // The rise and sink: the higher the ship, the farther its shadow falls from it, and the wider and fainter.
    const float up = std::sin(t * tau / std::max(0.1f, period));
    if (GameObject* s = gameObject().Find(shadow)) {
        Vec3 away{shadowAt_.x, shadowAt_.y, 0};
        // The lower bound avoids a division by zero when the shadow lies exactly under the ship.
        const float length = std::max(1e-3f, std::hypot(away.x, away.y));
        // The offset is stretched along its own direction by drift * up units. For a shadow at (3,
        // 4), length 5, drift 0.14 and up 1, k is 0.028 and the shadow moves by (0.084, 0.112),
        // which is 0.14 units.
        const float k = drift * up / length;
        s->transform.SetLocalPosition({shadowAt_.x + away.x * k, shadowAt_.y + away.y * k, shadowAt_.z});
        const float grow = 1 + 0.025f * up;
        s->transform.SetLocalScale({shadowScale_.x * grow, shadowScale_.y * grow});
    }
    for (size_t i = 0; i < engines.size(); ++i) {
        GameObject* e = gameObject().Find(engines[i]);
        if (!e) continue;
        if (e->activeSelf() == done) e->SetActive(!done);
        if (done) continue;
        // Two beats a little out of step, so the flame never pulses like a clock.
        const float phase = float(i) * 1.7f;
        // Stays within -1 and 1, so the flame's alpha runs from 0.64 to 1.
        const float flicker = 0.5f * std::sin(t * 23 + phase) + 0.5f * std::sin(t * 37 + 2 * phase);
        e->transform.SetLocalScale({1 + 0.16f * flicker + 0.06f * up, 1 + 0.06f * flicker});
        if (auto* sprite = e->Get<engine::Sprite>()) sprite->color.a = 0.82f + 0.18f * flicker;
    }
    const float round = std::max(0.1f, blink);
    // With four lights and a blink of 1.4 s, each starts 0.35 s after the one before and stays
    // bright for 0.12 of the round, about 0.17 s.
    for (size_t i = 0; i < lights.size(); ++i) {
        GameObject* l = gameObject().Find(lights[i]);
        auto* sprite = l ? l->Get<engine::Sprite>() : nullptr;
        if (!sprite) continue;
        // Each light flares as the round passes it and glows dimly the rest of the time; a dead ship's are out.
        float at = std::fmod(t / round - float(i) / float(lights.size()), 1.f);
        // fmod keeps the sign of its input, so early in the battle the later lights get a negative
        // share; adding 1 brings it back into the round.
        if (at < 0) at += 1;
        sprite->color.a = done ? 0.f : at < 0.12f ? 1.f : 0.22f;
    }
}

// Further calls do nothing until Init clears the flag, so the count cannot be lowered twice for
// one ship.
void AlienShip::Release() {
    if (released_) return;
    released_ = true;
    phase = Phase::gone;
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
}

// The phase guard lets one fight start per Init, even if the end event comes again.
void AlienShip::Action() {
    if (phase != Phase::flying) return;
    phase = Phase::rockets;
    StartRoutine(IEAction());
}

// Each phase is set before its parts are switched on, and later parts stay off until their turn.
// The pods and spawners must go inactive by themselves when beaten, since that is what the waits
// look for.
engine::Routine AlienShip::IEAction() {
    std::vector<GameObject*> pods;
    for (const std::string& r : rockets)
        if (GameObject* o = Part(r)) pods.push_back(o);
    for (GameObject* pod : pods) {
        pod->SetActive(true);
        InitObject(*pod);
    }
    while (true) {
        co_await engine::Seconds(0.5);
        // Also true for an empty list, so a ship without pods moves on after the first half
        // second.
        if (std::none_of(pods.begin(), pods.end(), [](GameObject* p) { return p->activeSelf(); })) break;
    }
    phase = Phase::bubbles;
    GameObject* bubbles = Part(bubbleSpawner);
    GameObject* aliens = Part(alienSpawner);
    if (bubbles) {
        bubbles->SetActive(true);
        InitObject(*bubbles);
    }
    // A fixed wait: destroying the bubble spawner early does not shorten it.
    co_await engine::Seconds(180);
    phase = Phase::spawners;
    if (aliens) {
        aliens->SetActive(true);
        InitObject(*aliens);
    }
    co_await engine::Until([bubbles, aliens] { return !SpawnerActive(bubbles) && !SpawnerActive(aliens); });
    phase = Phase::nuclear;
    if (GameObject* core = Part(nuclear)) {
        core->SetActive(true);
        InitObject(*core);
    } else {
        // With no core to end the fight, the ship takes itself off the count here; otherwise it
        // would stay counted as a living enemy.
        Release();
    }
    co_await engine::NextFrame();
}

// ---- AlienShipElement_Data

const BaseData* AlienShipElement_Data::Source() const {
    // A named asset takes precedence; without one the stats written in the part itself are used.
    if (!asset.empty()) return Base_Data::Source();
    return &data;
}

// The base must run first, as the damage is scaled in currentData. A ratio of 1.5 turns damage 20
// into 30; data that is not AttackData is left alone.
void AlienShipElement_Data::Awake() {
    Base_Data::Awake();
    if (auto* a = dynamic_cast<AttackData*>(currentData.get())) a->damage *= AlienShipSettings::Instance().ratioDamage;
}

void AlienShipElement_Data::Start() {
    auto* health = Get<Base_Healthy>();
    if (!health) return;
    health->onKnockedDown += [this] {
        paid = Enemy_Destroy::Reward(price);
        if (paid > 0) GamePlay_Data::SetMoney(GamePlay_Data::Money() + paid);
    };
}

// ---- AlienShipElementBroken

void AlienShipElementBroken::Show(bool intact) {
    // A part without a parent searches below itself.
    GameObject* from = gameObject().parent() ? gameObject().parent() : &gameObject();
    if (GameObject* a = activeObj.empty() ? nullptr : from->Find(activeObj)) a->SetActive(intact);
    if (GameObject* b = brokenObj.empty() ? nullptr : from->Find(brokenObj)) b->SetActive(!intact);
}

void AlienShipElementBroken::Init() { Show(true); }
void AlienShipElementBroken::OnDestroyObject() { Show(false); }

// ---- AlienShipHitSound

void AlienShipHitSound::Awake() { ship_ = gameObject().GetInParent<AlienShip>(); }

void AlienShipHitSound::Start() {
    auto* health = Get<Base_Healthy>();
    if (!health) return;
    health->onTakeDamage += [this] {
        const double now = engine::Time::time;
        // A reference, so the write below updates the ship's shared time and one part's sound also
        // quiets the others.
        double& last = ship_ ? ship_->lastHitSound : lastOwn_;
        // With a gap of 0.25, hits at 10.0, 10.1 and 10.3 s sound at 10.0 and 10.3. The now >=
        // last test lets the sound play if the clock has gone back, where the gap alone would keep
        // it silent until time caught up.
        if (sound.empty() || (now >= last && now - last < gap)) return;
        last = now;
        PlaySound(sound);
    };
}

// ---- AlienShipCollision

void AlienShipCollision::Awake() { mask_ = LayerMaskOf(layerTarget); }

void AlienShipCollision::Crush(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (!engine::Layers::InMask(o.layer, mask_)) return;
    // A larger z is deeper; something at the keel's own depth is spared too.
    if (other.transform().position().z <= transform().position().z) return;
    if (auto* d = o.Get<IDamageable>()) d->TakeDamage(this, 999);
}

// ---- FallingWreck

void FallingWreck::OnEnable() { StartRoutine(IEFall()); }

// Position, size and alpha follow from k, the share of the time gone by. With the default values,
// at 0.7 s k is 0.5: the piece has dropped 0.55 of its 2.2 units, is at 0.775 of its size and has
// alpha 0.75. A time of 0 skips the loop and switches it off at once.
engine::Routine FallingWreck::IEFall() {
    GameObject* l = look.empty() ? &gameObject() : gameObject().Find(look);
    if (!l) l = &gameObject();
    auto* sprite = l->Get<engine::Sprite>();
    Vec3 start = transform().position();
    // Range(0, 2) picks the direction of the tumble; without a random service it is fixed and the
    // piece falls with no sideways drift.
    float way = engine::Services::random && engine::Services::random->Range(0, 2) ? 1.f : -1.f;
    float drift = engine::Services::random ? engine::Services::random->Range(-0.6f, 0.6f) : 0.f;
    // An earlier fall leaves the look shrunken and nearly invisible, so both are reset before the
    // piece is shown again.
    l->transform.SetLocalScale({1, 1});
    if (sprite) sprite->color.a = 1;
    for (float t = 0; t < time; t += float(engine::Time::deltaTime)) {
        float k = t / time;
        // Falling away from the viewer: it shrinks, slides down the screen and darkens out.
        transform().SetPosition(Vec3{start.x + drift * k, start.y - drop * k * k, start.z});
        l->transform.SetLocalRotation(l->transform.localRotation() + (way * spin * float(engine::Time::deltaTime)));
        float s = 1 - 0.45f * k;
        l->transform.SetLocalScale({s, s});
        if (sprite) sprite->color.a = 1 - k * k;
        co_await engine::NextFrame();
    }
    gameObject().SetActive(false);
}

}  // namespace redoubt
