/*
 * Runs the scenery of a battle map, from eggs that hatch enemies to a veil, a ship, shadows and a
 * dog. The pieces work mostly alone, through routines that wait in game time or small updates late
 * in the frame. An egg listens for wave changes and hands its enemies to Enemy_Motor with a lane
 * and a starting point. The dog lends its trails to the PathMovement beside it and waits for that
 * mover's end event. Inviroment, EnviroimentObj and Dog can each be reached through a file-level
 * pointer, set in Awake and cleared on destruction.
 */
#include "battle/Props.h"

#include <cmath>
#include <limits>
#include <spdlog/spdlog.h>

#include "battle/CameraViews.h"
#include "battle/Enemy.h"
#include "battle/GamePlay.h"
#include "battle/PathMovement.h"
#include "battle/Waves.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Particles.h"
#include "engine/anim/Tween.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Extensions.h"

namespace redoubt {

using engine::GameObject;
using engine::Vec3;

REGISTER_COMPONENT(MonsterEgg)
REGISTER_COMPONENT(Castle)
REGISTER_COMPONENT(Barrier)
REGISTER_COMPONENT(Veil)
REGISTER_COMPONENT(LandExplosive)
REGISTER_COMPONENT(Inviroment)
REGISTER_COMPONENT(EnviroimentObj)
REGISTER_COMPONENT(Ship)
REGISTER_COMPONENT(Shadow)
REGISTER_COMPONENT(ObjectHeight)
REGISTER_COMPONENT(randomBirds)
REGISTER_COMPONENT(Dog)

namespace {
// The random source leaves out the upper bound of whole numbers, hence the + 1. Without a source
// the lower bound is the answer.
int RandomInt(int lo, int hiInclusive) {
    return engine::Services::random ? engine::Services::random->Range(lo, hiInclusive + 1) : lo;
}
float RandomFloat(float lo, float hi) {
    return engine::Services::random ? engine::Services::random->Range(lo, hi) : lo;
}
// An empty path means the object itself.
GameObject* Child(GameObject& g, const std::string& path) { return path.empty() ? &g : g.Find(path); }
}  // namespace

// ---- MonsterEgg

void MonsterEgg::Start() {
    if (GameObject* a = Child(gameObject(), anim)) animator_ = a->Get<engine::Animator>();
    database_ = dataSpawn.empty() ? nullptr : engine::Content::Get().Data<EnemyDatabase>(dataSpawn);
    if (!database_) spdlog::error("{}: no enemy kind '{}' to hatch", gameObject().Path(), dataSpawn);

    const Vec3 at = transform().position();
    float best = std::numeric_limits<float>::max();
    // Looks for the nearest point on the first lane of every normal road, within kReach. The
    // search starts at point 1, so a hatched enemy is never sent to a road's first point; of two
    // equally near points the first found stays.
    for (const Lanes* lanes : Map::GetPaths(WayType::normal, MovementType::road)) {
        if (!lanes || lanes->empty()) continue;
        const Lane& centre = (*lanes)[0];
        for (size_t i = 1; i < centre.size(); ++i) {
            float d = std::hypot(centre[i].x - at.x, centre[i].y - at.y);
            if (d < best && d < kReach) {
                best = d;
                path_ = lanes;
                startIndex = int(i);
            }
        }
    }
    // With no road in reach the egg does not listen for waves and never hatches.
    if (!path_) return;
    // The handler stays in the wave event, so it holds a Ref and does nothing once the egg is
    // gone.
    engine::Ref<MonsterEgg> self(this);
    GamePlay_Data::OnWaveChanged() += [self](int, int) {
        if (MonsterEgg* egg = self.Get())
            if (egg->gameObject().activeInHierarchy()) egg->Spawn();
    };
}

void MonsterEgg::Spawn() {
    if (!path_) return;
    // A new wave cuts off the rounds of the previous one, so one routine at a time hatches.
    StopRoutine(spawning_);
    spawning_ = StartRoutine(IESpawn());
}

// Goes through up to ten rounds per wave, each of them waiting until the next wave may be called,
// then 6 to 21 whole seconds, before the egg breaks and one or two enemies come out. Before wave 1
// it does nothing.
engine::Routine MonsterEgg::IESpawn() {
    if (GamePlay_Data::WaveCurrent() < 1) co_return;
    for (int round = 0; round < 10; ++round) {
        co_await engine::Until([] {
            auto* waves = GamePlay_SpawnEnemies::Instance();
            // With no spawner there is nothing to wait for; Hatch then returns without an enemy.
            return !waves || waves->canCallWave;
        });
        co_await engine::Seconds(RandomInt(6, 21));
        // A battle whose end is called takes no more enemies: the egg stays shut.
        if (GamePlay_Controller::EndCalled()) co_return;
        if (animator_) animator_->Play("Broken", true);
        PlaySound("egg_hatch");
        co_await engine::Seconds(kBreak);
        int n = RandomInt(1, 2);
        for (int lane = 0; lane < n; ++lane) {
            Hatch(lane);
            co_await engine::Seconds(0.1);
        }
    }
}

void MonsterEgg::Hatch(int lane) {
    auto* waves = GamePlay_SpawnEnemies::Instance();
    if (!waves || !database_ || !path_) return;
    // Asked again here because the end may have been called while the egg was breaking or between
    // two enemies.
    if (GamePlay_Controller::EndCalled()) return;
    GameObject* e = waves->GetEnemy(database_->enemyID);
    if (!e) return;
    // Raised only once an enemy has been handed out, so a refused request leaves the count as it
    // was.
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
    // Init runs before the position and path are set, so nothing it resets can undo them.
    if (auto* init = e->Get<ObjectInit>()) init->Init();
    e->transform.SetPosition(transform().position());
    // On a road with a single lane the second enemy shares lane 0.
    int l = std::clamp(lane, 0, int(path_->size()) - 1);
    if (auto* motor = e->Get<Enemy_Motor>()) motor->SetPath(path_, l, startIndex);
}

// ---- Castle

void Castle::Active(bool active) {
    // The whole and the broken child are switched oppositely, so one replaces the other.
    broken_ = !active;
    if (GameObject* a = gameObject().Find(activeObj)) a->SetActive(active);
    if (GameObject* b = gameObject().Find(brokenObj)) b->SetActive(!active);
}

// ---- Veil

void Veil::Awake() {
    // A clear veil is not drawn: over the whole field it would part the batches of everything above it.
    if (auto* sprite = Get<engine::Sprite>()) sprite->SetEnabled(false);
    if (auto* a = Get<engine::Animator>())
        a->onStart = [this](const std::string& s) {
            if (s == state) {
                // If the state starts again during a fade, the old fade must stop, or two would
                // drive the same colour.
                StopAllRoutines();
                StartRoutine(IEFade());
            }
        };
}

// Darkens over `fall`, stays for `hold` and clears over `lift`, each awaited in turn. Both end
// colours are copies of the present one with another alpha, so the tint is kept. The sprite is
// enabled only for this time.
engine::Routine Veil::IEFade() {
    auto* sprite = Get<engine::Sprite>();
    if (!sprite) co_return;
    engine::Color dark = sprite->color, clear = sprite->color;
    dark.a = darkness;
    clear.a = 0;
    sprite->SetEnabled(true);
    co_await engine::Tweens::To(this, sprite->color, dark, fall, engine::Ease::QuadOut);
    co_await engine::Seconds(hold);
    co_await engine::Tweens::To(this, sprite->color, clear, lift, engine::Ease::QuadIn);
    sprite->SetEnabled(false);
}

// ---- Barrier

void Barrier::Awake() { anim_ = Get<engine::Animator>(); }

void Barrier::TakeDamage() {
    if (anim_) anim_->Play("hit", true);
}

// ---- LandExplosive

void LandExplosive::OnEnable() { StartRoutine(IEShow()); }

engine::Routine LandExplosive::IEShow() {
    GameObject* marker = gameObject().Find(landObj);
    if (!marker) co_return;
    marker->SetActive(true);
    co_await engine::Seconds(timeDelay);
    marker->SetActive(false);
}

// ---- Inviroment

namespace {
// The present instances. Each is replaced when a newer one awakes, and OnDestroy clears it only if
// it still points to the object being destroyed, so an old instance going late does not wipe out
// its successor.
Inviroment* inviroment = nullptr;
EnviroimentObj* enviroimentObj = nullptr;
Dog* dog = nullptr;

// Walks the whole tree, also below objects without the tag. The first object of a name keeps it,
// and a later one is only logged. Ids are stored rather than pointers, so GetObject answers null
// for an object that has since gone.
void Register(GameObject& g, std::map<std::string, engine::ObjectId>& out) {
    if (g.tag == "Inviroment") {
        if (!out.emplace(g.name, g.id()).second) spdlog::error("Inviroment: two objects named {}", g.name);
    }
    for (GameObject* c : g.children()) Register(*c, out);
}
}  // namespace

Inviroment* Inviroment::Instance() { return inviroment; }

GameObject* Inviroment::GetObject(const std::string& name) {
    if (!inviroment) return nullptr;
    auto it = inviroment->objectInviroments_.find(name);
    return it == inviroment->objectInviroments_.end() ? nullptr : engine::Scene::Get(it->second);
}

// For trees that join after Awake has made its one pass.
void Inviroment::Add(GameObject& tree) {
    if (inviroment) Register(tree, inviroment->objectInviroments_);
}

void Inviroment::Awake() {
    inviroment = this;
    Register(gameObject(), objectInviroments_);
}

void Inviroment::OnDestroy() {
    if (inviroment == this) inviroment = nullptr;
}

// ---- EnviroimentObj

EnviroimentObj* EnviroimentObj::Instance() { return enviroimentObj; }
void EnviroimentObj::Awake() { enviroimentObj = this; }
void EnviroimentObj::OnDestroy() {
    if (enviroimentObj == this) enviroimentObj = nullptr;
}

void EnviroimentObj::SetActiveDesert(bool on) {
    if (Obj.empty()) return;
    if (GameObject* o = gameObject().Find(Obj)) o->SetActive(on);
}

// ---- Ship

namespace {
// Raises or lowers an object smoothly over its ground point, in game time.
engine::Routine IELift(engine::ObjectId id, float from, float to, float seconds) {
    for (float t = 0; t < seconds; t += engine::Time::deltaTime) {
        GameObject* g = engine::Scene::Get(id);
        if (!g) co_return;
        float k = t / seconds;
        // The curve starts and ends at rest: a lift from 0 to 10 stands at about 1.6 after a
        // quarter of the time and at 5 halfway.
        g->transform.SetLocalY(from + (to - from) * k * k * (3 - 2 * k));
        co_await engine::NextFrame();
    }
    // The loop ends before its share reaches 1, so the exact end height is set here.
    if (GameObject* g = engine::Scene::Get(id)) g->transform.SetLocalY(to);
}
}  // namespace

void Ship::GetDurst() { Camera_Vibrate::Vibrate(2); }
void Ship::PlaySoundWild() { PlaySound("desertWild"); }
void Ship::PlaySoundShipLauding() { PlaySound("spaceShipLauding"); }
void Ship::PlaySoundShipUp() { PlaySound("spaceShipUp"); }

void Ship::Start() {
    // A `fly` of zero or less keeps the ship on the ground.
    if (fly > 0) StartRoutine(IEFly());
}

// Repeats for as long as the ship lives: rest for `fly` seconds, rise, stay up for 3, land. The
// flame burns only while the hull moves and for 0.4 seconds after touchdown. A missing flame is
// skipped, but without a hull there is no flight.
engine::Routine Ship::IEFly() {
    GameObject* hull = gameObject().Find(m_Ship);
    GameObject* flame = gameObject().Find(Durst);
    if (!hull) co_return;
    while (true) {
        co_await engine::Seconds(fly);
        if (flame) flame->SetActive(true);
        PlaySoundShipUp();
        co_await IELift(hull->id(), 0, kFlyHeight, 1.6f);
        if (flame) flame->SetActive(false);
        co_await engine::Seconds(3);
        if (flame) flame->SetActive(true);
        PlaySoundShipLauding();
        co_await IELift(hull->id(), kFlyHeight, 0, 1.4f);
        GetDurst();
        PlaySoundWild();
        co_await engine::Seconds(0.4);
        if (flame) flame->SetActive(false);
    }
}

// ---- Shadow

void Shadow::LateUpdate() {
    GameObject* parent = gameObject().parent();
    // The target is looked up below the parent, so it is normally a sibling of the shadow.
    GameObject* t = parent && !target.empty() ? parent->Find(target) : nullptr;
    if (!t) return;
    const Vec3 p = t->transform.localPosition();
    // Height moves the shadow sideways, not up: a target at (2, 4) puts it at offset.x + 4.05,
    // while its y stays at offset.y - 0.1.
    transform().SetLocalPosition({offset.x + p.x + 0.5f * p.y + 0.05f, offset.y - 0.1f, 0.1f});
    transform().SetLocalRotation(t->transform.localRotation());
}

// ---- ObjectHeight

void ObjectHeight::LateUpdate() {
    // A child raised by 3 gives its parent a depth of -3, so height decides the depth of the whole
    // object.
    if (GameObject* parent = gameObject().parent())
        parent->transform.SetLocalZ(-transform().localPosition().y);
}

// ---- randomBirds

double randomBirds::Next() const { return engine::Time::time + RandomFloat(Timerate.x, Timerate.y); }

// Draws a first waiting time, so that the birds do not all fly as the scene opens.
void randomBirds::Start() { targetTime = Next(); }

void randomBirds::LateUpdate() {
    if (engine::Time::time < targetTime || ps.empty()) return;
    // Set before the lookup, so an entry without particles costs one turn and is not retried every
    // frame.
    targetTime = Next();
    GameObject* g = gameObject().Find(ps[size_t(RandomInt(0, int(ps.size()) - 1))]);
    if (auto* p = g ? g->Get<engine::ParticleSystem>() : nullptr) p->Play();
}

// ---- Dog

Dog* Dog::Instance() { return dog; }

void Dog::Awake() {
    dog = this;
    anim_ = gameObject().GetInChildren<engine::Animator>(true);
    mover_ = Get<PathMovement>();
}

void Dog::OnDestroy() {
    if (dog == this) dog = nullptr;
}

void Dog::Start() {
    if (mover_) {
        // The handlers hold a Ref, as the mover's events could call them after the dog is gone.
        // `arrived_` carries the end event over to the routines that wait for it.
        engine::Ref<Dog> self(this);
        mover_->moveNext += [self](Vec3 next) {
            if (Dog* d = self.Get()) d->Step(next);
        };
        mover_->end += [self] {
            if (Dog* d = self.Get()) d->arrived_ = true;
        };
    }
    ShowHelp(false);
    if (loop > 0) StartRoutine(IELoop());
}

// Called with the position about to be taken, so the object's own position is still the old one
// and the two give the direction.
void Dog::Step(Vec3 next) {
    const Vec3 at = transform().position();
    // A step without movement in the plane has no direction, so the dog keeps its facing.
    if (next.x == at.x && next.y == at.y) return;
    if (GameObject* b = Child(gameObject(), body)) Extensions::LookAt(*b, {1, 0}, next);
    left_ = next.x <= at.x;
    // Turned half round about its own x axis when running left, so that it stays upright.
    if (GameObject* b2 = gameObject().Find(body2)) {
        engine::Vec2 s = b2->transform.localScale();
        // The sign is set on the absolute value, so running left for many frames does not flip it
        // back and forth.
        b2->transform.SetLocalScale({s.x, left_ ? -std::abs(s.y) : std::abs(s.y)});
    }
}

void Dog::ShowHelp(bool on) {
    if (GameObject* h = helpObj.empty() ? nullptr : gameObject().Find(helpObj)) h->SetActive(on);
}

// Answers the first lane of a Path found below the map, or null if the map, the object or its
// points are missing. The mover keeps this pointer while it walks.
const Lane* Dog::Trail(const std::string& path) {
    Map* map = Map::Instance();
    GameObject* g = map && !path.empty() ? map->gameObject().Find(path) : nullptr;
    Path* p = g ? g->Get<Path>() : nullptr;
    if (!p || p->GetPath().empty() || p->GetPath()[0].empty()) return nullptr;
    return &p->GetPath()[0];
}

void Dog::Action1() {
    // Runs beside whatever the dog is doing, as the trail's start is called from outside.
    action_ = StartRoutine(IEAction1());
}

void Dog::Action2() {
    StopRoutine(action_);
    action_ = StartRoutine(IEAction2());
}

void Dog::Action3() {
    StopRoutine(action_);
    action_ = StartRoutine(IEAction3());
}

engine::Routine Dog::IEAction1() {
    const Lane* trail = Trail(path1);
    if (!trail || !mover_) co_return;
    // The dog is put on the trail's first point, so the walk to index 0 has no length and it heads
    // straight for the next one.
    transform().SetPosition((*trail)[0]);
    if (anim_) anim_->Play(stateRun);
    mover_->speed = speed;
    mover_->SetPath(trail, 0);
    ShowHelp(true);
    arrived_ = false;
    co_await engine::Until([this] { return arrived_; });
    ShowHelp(false);
}

engine::Routine Dog::IEAction2() {
    // Speed 0 halts the mover but leaves its path in place; the next run sets the speed again.
    if (mover_) mover_->speed = 0;
    ShowHelp(false);
    // This never ends by itself: the attacks go on, 3 to 8 seconds apart, until Action3 stops the
    // routine.
    while (true) {
        if (anim_) anim_->Play(stateAttack, true);
        PlaySound("dog_attack");
        co_await engine::Seconds(RandomFloat(3, 8));
    }
}

engine::Routine Dog::IEAction3() {
    if (anim_) {
        anim_->Play(stateTurnback, true);
        const engine::AnimationClip* clip = anim_->Clip(stateTurnback);
        // Lets the turning clip play to its end before the run starts; without the clip 0.3
        // seconds stand in.
        co_await engine::Seconds(clip ? clip->Length() : 0.3);
        anim_->Play(stateRun);
    }
    ShowHelp(true);
    const Lane* trail = Trail(path2);
    if (!trail || !mover_) co_return;
    transform().SetPosition((*trail)[0]);
    mover_->speed = speed;
    mover_->SetPath(trail, 0);
    // Still true from the run before, so it must be cleared before the wait below.
    arrived_ = false;
    co_await engine::Until([this] { return arrived_; });
    ShowHelp(false);
}

engine::Routine Dog::IELoop() {
    while (true) {
        co_await engine::Seconds(loop);
        Action1();
        co_await engine::Until([this] { return arrived_; });
        Action2();
        // The attack lasts half of `loop`: with a `loop` of 10 the dog rests 10 seconds, runs out
        // and attacks for 5.
        co_await engine::Seconds(loop * 0.5);
        Action3();
        co_await engine::Until([this] { return arrived_; });
    }
}

}  // namespace redoubt
