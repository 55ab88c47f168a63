/*
 * Runs the second spider's fight as nested coroutines. One brain routine, started by `Init`, waits
 * for the spider to reach certain x positions and then awaits randomly drawn actions. An action
 * hands its work to a component on the same object and waits on that component's `running` flag,
 * or sets a clip whose end the phase loop waits for. Bombs, warning marks and cracks are set off
 * by events inside the clips, not by the routines. The phase flags and the current clip also tell
 * the motor when to stand still, so whatever stops the routines must reset the flags too.
 */
#include "bosses/spider/SpiderT2.h"

#include <cmath>

#include "battle/GamePlay.h"
#include "battle/Hits.h"
#include "battle/Pool.h"
#include "battle/Waves.h"
#include "bosses/spider/SpiderParts.h"
#include "bosses/spider/SpiderPods.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "foundation/ClipAnimation.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(SpiderLaserAction2)
REGISTER_COMPONENT(SpiderRollAction)
REGISTER_COMPONENT(SpiderEarthquake)
REGISTER_COMPONENT(SpiderLaserSweepAction)
REGISTER_COMPONENT(SpiderT2_Action)
REGISTER_COMPONENT(SpiderT2_Motor)
REGISTER_COMPONENT(SpiderCrack)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Callers index a list straight with the result, so `n` must be above zero. Without a random
// service the first entry is picked each time.
int RandomIndex(size_t n) { return engine::Services::random ? engine::Services::random->Range(0, int(n)) : 0; }

// Climbs from the component's own object towards the root and takes the first attack data it
// meets. An `Enemy_Data` without attack data does not end the climb. The 0 for "none found" makes
// `SpiderCrack::Hit` do nothing.
float AttackDamageAbove(const engine::Component& c) {
    for (GameObject* p = &c.gameObject(); p; p = p->parent())
        if (auto* d = p->Get<Enemy_Data>())
            if (const AttackData* a = d->attackData()) return a->damage;
    return 0;
}

}  // namespace

// ---- SpiderLaserAction2

void SpiderLaserAction2::Awake() { clipAnimation = gameObject().GetInChildren<ClipAnimation>(true); }

// Keeps the target's id rather than a pointer, because the target may be gone while the routine
// still runs.
void SpiderLaserAction2::Fire(GameObject& target) {
    StopAllRoutines();
    StartRoutine(IEAction(target.id()));
}

// A stopped routine never reaches its own last lines, so its clean-up is repeated here: the flag
// that `LaserAction` waits on, the body's rotation, and both the beam and its charge.
void SpiderLaserAction2::Cancel() {
    StopAllRoutines();
    running = false;
    if (GameObject* t = gameObject().Find(bodyUp)) t->transform.SetLocalRotation(0);
    SpiderLaser::Off(gameObject(), bodyUp);
    SpiderLaser::Off(gameObject(), bodyUp + "/Charge");
}

engine::Routine SpiderLaserAction2::IEAction(engine::ObjectId target) {
    running = true;
    GameObject* top = gameObject().Find(bodyUp);
    if (clipAnimation) clipAnimation->SetAnimation(stateAttackLaser, 0.2f);
    // The body does not turn during this first second. If the laser clip is not current after it,
    // tracking is skipped and the body goes straight to its return.
    co_await engine::Seconds(1);
    while (clipAnimation && clipAnimation->IsAnimationCurrent(stateAttackLaser)) {
        // Looked up afresh each frame. Once the target is gone or inactive the body holds its last
        // angle until the clip ends; no new target is chosen.
        GameObject* t = engine::Scene::Get(target);
        if (top && t && t->activeInHierarchy()) {
            float aim = SpiderAimAt(top->transform, t->transform.position2());
            top->transform.SetLocalRotation(SpiderTurnToward(top->transform.localRotation(), aim, speedRotate * engine::Time::deltaTime));
        }
        co_await engine::NextFrame();
    }
    // Back at rest once the rotations' dot product passes 0.999999, i.e. within 2 acos(0.999999) degrees.
    static const float kAtRest = 2 * std::acos(0.999999f) / engine::kDeg2Rad;
    // The tolerance is about 0.16 degrees. At 10 degrees a second a body turned 30 degrees needs
    // about 3 seconds to come back, and `running` stays true for that time, so the next action
    // waits for it.
    while (top && SpiderAngleBetween(top->transform.localRotation(), 0) > kAtRest) {
        top->transform.SetLocalRotation(SpiderTurnToward(top->transform.localRotation(), 0, speedRotate * engine::Time::deltaTime));
        co_await engine::NextFrame();
    }
    // Removes the small remainder the tolerance leaves, so that it does not carry over into the
    // next shot.
    if (top) top->transform.SetLocalRotation(0);
    running = false;
}

// ---- SpiderRollAction

void SpiderRollAction::Awake() { clipAnimation = gameObject().GetInChildren<ClipAnimation>(true); }

// Bombs follow the clip's throw events, so their number and timing are set in the clip and not in
// `IEAction`.
void SpiderRollAction::Start() {
    if (clipAnimation)
        clipAnimation->Event.Add([this](const std::string&, const std::string& e) {
            if (e == eventThrowBomb) ThrowBomb();
        });
}

void SpiderRollAction::Action() {
    StopAllRoutines();
    StartRoutine(IEAction());
}

void SpiderRollAction::Stop() {
    StopAllRoutines();
    running = false;
}

engine::Routine SpiderRollAction::IEAction() {
    running = true;
    if (clipAnimation) clipAnimation->SetAnimation(stateRoll, 0.2f);
    // The roll counts as running for at least two seconds, even without a clip. After that the
    // clip decides: one that stays current for 5 seconds keeps `running` true for about 5.
    co_await engine::Seconds(2);
    co_await engine::While([this] { return clipAnimation && clipAnimation->IsAnimationCurrent(stateRoll); });
    running = false;
}

void SpiderRollAction::ThrowBomb() {
    const int degrees = engine::Services::random ? engine::Services::random->Range(0, 360) : 0;
    // The angle is drawn in whole degrees. At 90 the bomb lands 7 units above the spider in y, at
    // 180 it lands 7 units to its left.
    const float a = engine::kDeg2Rad * float(degrees);
    const Vec3 p = transform().position();
    GameObject* b = PoolingManager::GetObjectPooled(bombSource, p);
    auto* bomb = b ? b->Get<BulletCannons>() : nullptr;
    if (!bomb) return;
    // A pooled bomb may have flown before, so its targets, range and damage are set anew, and
    // before `Fire`.
    bomb->layerTarget = layerTarget;
    bomb->range = 2;
    bomb->damage = damage;
    bomb->Fire(Vec3{p.x + 7 * std::cos(a), p.y + 7 * std::sin(a), p.z});
    PlaySound("spider_bomb_throw");
}

// ---- SpiderEarthquake

void SpiderEarthquake::Awake() { clipAnimation = gameObject().GetInChildren<ClipAnimation>(true); }

void SpiderEarthquake::Start() {
    if (clipAnimation)
        clipAnimation->Event.Add([this](const std::string&, const std::string& e) {
            // The offsets 11 and 10 are the lengths of the two prefixes with their space, so
            // "Earthquake 3" gives 3. Text that is not a number gives 0, which `Point` rejects.
            if (e.rfind("Earthquake ", 0) == 0) Earthquake(std::atoi(e.c_str() + 11));
            else if (e.rfind("QuakeMark ", 0) == 0) Mark(std::atoi(e.c_str() + 10));
        });
}

// Clip events count crack points from 1 while `trans` counts from 0: index 3 is `trans[2]`. An
// index outside the list gives null, and both callers then do nothing.
GameObject* SpiderEarthquake::Point(int index) const {
    if (index < 1 || index > int(trans.size())) return nullptr;
    return gameObject().Find(trans[size_t(index - 1)]);
}

void SpiderEarthquake::Mark(int index) {
    GameObject* at = Point(index);
    if (!at || markSource.empty()) return;
    const Vec3 p = at->transform.position();
    GameObject* mark = PoolingManager::GetObjectPooled(markSource, Vec3{p.x, p.y, p.z + 0.5f});
    if (!mark) return;
    // Sized on the first mark laid, one slot for each crack point, so that `Earthquake` can find
    // the mark by the same index.
    if (marks_.size() < trans.size()) marks_.resize(trans.size());
    marks_[size_t(index - 1)] = mark->id();
}

// Marks are found by id, so one that no longer exists is passed over. Clearing the ids makes a
// second call harmless.
void SpiderEarthquake::ClearMarks() {
    for (engine::ObjectId& id : marks_) {
        if (GameObject* m = engine::Scene::Get(id)) m->SetActive(false);
        id = {};
    }
}

void SpiderEarthquake::Earthquake(int index) {
    GameObject* at = Point(index);
    if (!at) return;
    // `marks_` is still empty if no mark was ever laid, hence the size check before the slot is
    // read.
    if (size_t(index - 1) < marks_.size()) {
        if (GameObject* m = engine::Scene::Get(marks_[size_t(index - 1)])) m->SetActive(false);
        marks_[size_t(index - 1)] = {};
    }
    const Vec3 p = at->transform.position();
    GameObject* crack = PoolingManager::GetObjectPooled(landBrokenSource, Vec3{p.x, p.y, p.z + 0.5f});
    // The component's own damage wins when it is above zero; otherwise the spider's attack damage
    // is used.
    if (crack)
        if (auto* c = crack->Get<SpiderCrack>()) c->Hit(layerTarget, radius, damage > 0 ? damage : AttackDamageAbove(*this));
}

// The opening clip and the lifetime start over whenever the crack is switched on, as a pooled
// object is used again and again.
void SpiderCrack::OnEnable() {
    if (auto* a = Get<engine::Animator>()) a->Play("open", true);
    SwitchOffLater(gameObject(), lifetime);
}

// Tests the circle once, at the moment of the call, so a unit that walks onto the crack later is
// not hurt.
void SpiderCrack::Hit(const std::vector<std::string>& layers, float radius, float damage) {
    const uint32_t mask = LayerMaskOf(layers);
    if (!mask || damage <= 0) return;
    for (engine::Collider* c : engine::Physics::OverlapCircle(scene(), transform().position2(), radius, mask))
        if (IsVisibleUnit(c->gameObject()))
            if (auto* d = c->gameObject().Get<IDamageable>()) d->TakeDamage(this, damage);
}

// ---- SpiderLaserSweepAction

void SpiderLaserSweepAction::Awake() { clipAnimation = gameObject().GetInChildren<ClipAnimation>(true); }

void SpiderLaserSweepAction::Fire(Vec3 position) {
    if (clipAnimation) clipAnimation->SetAnimation(stateAttackLaser, 0.2f);
    StopAllRoutines();
    StartRoutine(IEAction(position));
}

engine::Routine SpiderLaserSweepAction::IEAction(Vec3) {
    co_await engine::While([this] { return clipAnimation && clipAnimation->IsAnimationCurrent(stateAttackLaser); });
}

// ---- SpiderT2_Action

const std::vector<std::string>& SpiderT2_Action::Phase1() {
    // The names are the keys `IERun` compares against, so a new entry needs a branch there. Each
    // entry is equally likely: three quakes out of five make a quake 60 percent of the draws.
    static const std::vector<std::string> list{"LaserAction", "EarthQuakeFront", "EarthQuakeFrontLeft",
                                               "EarthQuakeFrontRight", "RocketAction"};
    return list;
}

const std::vector<std::string>& SpiderT2_Action::Phase2() {
    // Must keep every name of `Phase1`, because `StartAction` checks names against this list
    // alone.
    static const std::vector<std::string> list{"LaserAction",          "EarthQuakeFront",      "EarthQuakeFrontLeft",
                                               "EarthQuakeFrontRight", "RocketAction",         "EarthQuakeBehideLeft",
                                               "EarthQuakeBehideRight", "RollAction"};
    return list;
}

void SpiderT2_Action::Awake() {
    base_Healthy = Get<Base_Healthy>();
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    laserStraight = Get<SpiderLaserAction>();
    laser = Get<SpiderLaserAction2>();
    roll = Get<SpiderRollAction>();
}

// Being knocked down ends the brain as well as the current action; only `Init` starts the brain
// again.
void SpiderT2_Action::Start() {
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { ClearActions(); };
}

// The old routines are stopped first, or two brains would draw actions side by side. Flags and
// clip are reset so that the motor can move the spider again.
void SpiderT2_Action::Init() {
    StopAllRoutines();
    isAction1 = isAction2 = acting_ = false;
    if (clipAnimation) clipAnimation->SetAnimation(stateMovement, 0);
    StartRoutine(IEAction());
}

// Without a clip animation this is false, so the waits on it in the phase loops end at once.
bool SpiderT2_Action::isAction() const { return clipAnimation && !clipAnimation->IsAnimationCurrent(stateMovement); }

SpiderGunAction* SpiderT2_Action::Gun(size_t i) const {
    GameObject* g = i < guns.size() ? gameObject().Find(guns[i]) : nullptr;
    return g ? g->GetInChildren<SpiderGunAction>(true) : nullptr;
}

SpiderRocketAction* SpiderT2_Action::Rocket(size_t i) const {
    GameObject* g = i < rockets.size() ? gameObject().Find(rockets[i]) : nullptr;
    return g ? g->GetInChildren<SpiderRocketAction>(true) : nullptr;
}

void SpiderT2_Action::FireRockets() {
    for (size_t i = 0; i < rockets.size(); ++i)
        if (SpiderRocketAction* r = Rocket(i); r && r->alive()) r->Fire();
}

// The lasers and the roll run routines of their own, which stopping this component's routines does
// not end, so each is cancelled by itself. The surviving rocket pods still fire one salvo, and the
// surviving gun pods are hidden because their cycle has been stopped.
void SpiderT2_Action::ClearActions() {
    StopAllRoutines();
    acting_ = isAction1 = isAction2 = false;
    if (laser) laser->Cancel();
    if (laserStraight) laserStraight->Cancel();
    if (roll) roll->Stop();
    if (auto* quake = Get<SpiderEarthquake>()) quake->ClearMarks();
    FireRockets();
    for (size_t i = 0; i < guns.size(); ++i)
        if (SpiderGunAction* g = Gun(i); g && g->alive()) g->Hide();
}

// Searches a circle of radius 20 round the map's origin, not round the spider, so its reach does
// not change as the spider walks. Null means no active object was found or the layers gave no
// mask.
GameObject* SpiderT2_Action::Pick(const std::vector<std::string>& layers) const {
    const uint32_t mask = LayerMaskOf(layers);
    if (!mask) return nullptr;
    std::vector<GameObject*> found;
    for (engine::Collider* c : engine::Physics::OverlapCircle(scene(), Vec2{0, 0}, 20, mask))
        if (c->gameObject().activeInHierarchy()) found.push_back(&c->gameObject());
    return found.empty() ? nullptr : found[size_t(RandomIndex(found.size()))];
}

// Returns as soon as the action is started. It neither waits for it nor stops the brain or an
// action already under way.
bool SpiderT2_Action::StartAction(const std::string& name) {
    const auto& all = Phase2();
    if (std::find(all.begin(), all.end(), name) == all.end()) return false;
    StartRoutine(IERun(name));
    return true;
}

// Takes the name by value, since the coroutine can outlive the string its caller passed.
engine::Routine SpiderT2_Action::IERun(std::string name) {
    acting_ = true;
    if (name == "LaserAction") co_await LaserAction();
    else if (name == "EarthQuakeFront") co_await EarthQuake(stateEarthQuakeFront);
    else if (name == "EarthQuakeFrontLeft") co_await EarthQuake(stateEarthQuakeFrontLeft);
    else if (name == "EarthQuakeFrontRight") co_await EarthQuake(stateEarthQuakeFrontRight);
    else if (name == "EarthQuakeBehideLeft") co_await EarthQuake(stateEarthQuakeBehideLeft);
    else if (name == "EarthQuakeBehideRight") co_await EarthQuake(stateEarthQuakeBehideRight);
    else if (name == "RocketAction") co_await RocketAction();
    else if (name == "RollAction") co_await RollAction();
    acting_ = false;
}

// With no hero to aim at it ends at once; the phase loop still takes its pause before it draws
// again.
engine::Routine SpiderT2_Action::LaserAction() {
    GameObject* hero = Pick(layerHero);
    if (!hero || !laser) co_return;
    laser->Fire(*hero);
    co_await engine::While([this] { return laser->running; });
}

// Only starts the clip; the clip's events do the damage through `SpiderEarthquake`. The one second
// is not the clip's length, as the phase loop waits out the rest with `isAction`.
engine::Routine SpiderT2_Action::EarthQuake(std::string state) {
    if (clipAnimation) clipAnimation->SetAnimation(state, 0.2f);
    co_await engine::Seconds(1);
}

engine::Routine SpiderT2_Action::RocketAction() {
    FireRockets();
    co_await engine::Seconds(1);
}

engine::Routine SpiderT2_Action::RollAction() {
    if (!roll) co_return;
    roll->Action();
    co_await engine::While([this] { return roll->running; });
}

engine::Routine SpiderT2_Action::LaserStraightAction() {
    // Guns come first, and heroes are tried only when no gun is found. One shot ends the routine;
    // with no target of either kind nothing is fired.
    for (const auto* layers : {&layerGun, &layerHero}) {
        if (GameObject* t = Pick(*layers)) {
            if (!laserStraight) co_return;
            laserStraight->Fire(t->transform.position(), false);
            co_await engine::While([this] { return laserStraight->isAction; });
            co_return;
        }
    }
}

engine::Routine SpiderT2_Action::IEGunAction() {
    return CycleGunPods([this] { return guns.size(); }, [this](size_t i) { return Gun(i); });
}

engine::Routine SpiderT2_Action::IEAction() {
    co_await engine::EndOfFrame();
    co_await LaserStraightAction();
    // Started beside the brain, not awaited, so the pods go on cycling during the walk and both
    // halts.
    StartRoutine(IEGunAction());
    // The spider crosses towards smaller x: with `phase1X` at 8 it still walks at 8 and halts just
    // below it.
    co_await engine::Until([this] { return transform().position().x < phase1X; });
    co_await IEAction1();
    co_await engine::Until([this] { return transform().position().x < phase2X; });
    co_await IEAction2();
}

engine::Routine SpiderT2_Action::IEAction1() {
    isAction1 = true;
    while (true) {
        // Checked only between actions, so a running action and its pause are always finished
        // first. With a maximum of 1000, 500 health ends the phase and 501 does not. If the
        // condition already holds on arrival, the flag is cleared again before any wait and the
        // spider does not halt.
        if ((base_Healthy && base_Healthy->currentHp() <= 0.5f * base_Healthy->maxHp()) ||
            GamePlay_Data::WaveCurrent() >= kWaveEndsPhase1) {
            isAction1 = false;
            co_return;
        }
        const auto& list = Phase1();
        co_await IERun(list[size_t(RandomIndex(list.size()))]);
        co_await engine::While([this] { return isAction(); });
        // With `timeIdle` at 3 the pause between two actions is 9 seconds.
        co_await engine::Seconds(3 * timeIdle);
    }
}

engine::Routine SpiderT2_Action::IEAction2() {
    isAction2 = true;
    while (true) {
        auto* waves = GamePlay_SpawnEnemies::Instance();
        // A count below 2 leaves at most the spider itself. It then stands for 20 more seconds
        // without a new action, since `isAction2` is cleared only afterwards, and walks on.
        // Without a wave spawner this phase does not end by itself.
        if (waves && waves->canAllEnemies && GamePlay_Data::CountEnemies() < 2) {
            co_await engine::Seconds(20);
            isAction2 = false;
            co_return;
        }
        const auto& list = Phase2();
        co_await IERun(list[size_t(RandomIndex(list.size()))]);
        co_await engine::While([this] { return isAction(); });
        co_await engine::Seconds(3 * timeIdle);
    }
}

// ---- SpiderT2_Motor

void SpiderT2_Motor::Awake() {
    Enemy_Motor::Awake();
    spiderT2_Action = Get<SpiderT2_Action>();
}

float SpiderT2_Motor::speedCurrent() const {
    float s = Enemy_Motor::speedCurrent();
    // The clip check alone would let the spider creep forward in the pauses of a phase, when the
    // walk clip may be current; the two phase flags hold it in place through them.
    if (spiderT2_Action && (spiderT2_Action->isAction() || spiderT2_Action->isAction1 || spiderT2_Action->isAction2))
        return 0;
    return s;
}

}  // namespace redoubt
