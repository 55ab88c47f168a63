/*
 * Conducts the first spider's battle, from its entrance through guns, laser and rockets to its
 * flight. The end of the road starts the attack routine, while a fall in health to a tenth ends
 * every attack and sends the spider running. The flags in SpiderT1_Action link the parts: the
 * motor turns them into speed and direction, and the laser's weak spot reads them to know when it
 * can be hit. The health component keeps SetHp from going below that tenth, so the spider leaves
 * by fleeing, and DestroySpider then takes it out of the count.
 */
#include "bosses/spider/SpiderT1.h"

#include <algorithm>

#include "battle/GamePlay.h"
#include "battle/PathMovement.h"
#include "battle/Props.h"
#include "battle/Screen.h"
#include "bosses/spider/SpiderPods.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Routine.h"
#include "foundation/ClipAnimation.h"

namespace redoubt {

REGISTER_COMPONENT(SpiderT1_Action)
REGISTER_COMPONENT(SpiderT1_Healthy)
REGISTER_COMPONENT(SpiderT1_Motor)
REGISTER_COMPONENT(SpiderT1LaserHit)
REGISTER_COMPONENT(BloodBarSpiderT1)

using engine::GameObject;
using engine::Vec3;

namespace {
void Shake(float time, float intensity) {
    if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(time, intensity);
}
}  // namespace

// ---- SpiderT1_Action

void SpiderT1_Action::Awake() {
    base_Healthy = Get<Base_Healthy>();
    enemy_Motor = Get<Enemy_Motor>();
    pathMovement = Get<PathMovement>();
    laser_ = Get<SpiderLaserAction>();
    clipAnimation_ = gameObject().GetInChildren<ClipAnimation>(true);
    if (clipAnimation_) {
        clipAnimation_->Start.Add([this](const std::string& state) {
            if (state == stateApear) Shake(4, 0.05f);
        });
        clipAnimation_->Event.Add([this](const std::string&, const std::string& e) {
            if (e == eventAttackLaser) Shake(2, 0.05f);
        });
    }
}

void SpiderT1_Action::Start() {
    if (base_Healthy) base_Healthy->onHpChanged += [this](float hp, float max) { OnHpChanged(hp, max); };
}

// Ends the gun and rocket loops, which have no exit of their own.
void SpiderT1_Action::OnDisable() { StopAllRoutines(); }

// Stops old routines before clearing the flags, so that none left from an earlier life can set
// them again.
void SpiderT1_Action::Init() {
    StopAllRoutines();
    runAway = runScare = onlyRunAway = laserEnd = gone = false;
    const bool easiest = GameSetup::gameMode == GameMode::normal && GameSetup::gameLevel == GameLevel::normal;
    visible = !easiest;
    // In the easiest setting the body is shielded by its first pods; it still flees at its floor, or the
    // battle could never be won.
    canRunAway = true;
    // Init can run more than once on the same object. Without `endHooked_` each run would add
    // another handler, and the end of the road would start several attack routines at once.
    if (pathMovement && !endHooked_) {
        endHooked_ = true;
        pathMovement->end += [this] {
            // Reaching an end while any retreat flag is set must not start the attacks again.
            if (!runAway && !runScare && !onlyRunAway) Action();
        };
    }
    if (clipAnimation_) clipAnimation_->SetAnimation(stateApear, 0);
    if (GameObject* mask = Inviroment::GetObject("Mask"))
        if (auto* a = mask->Get<engine::Animator>()) a->Play("Fade", true);
}

// Null for an index out of range, a path that is not found or an object without a pod; callers
// test for it.
SpiderGunAction* SpiderT1_Action::Gun(size_t i) const {
    GameObject* g = i < guns.size() ? gameObject().Find(guns[i]) : nullptr;
    return g ? g->GetInChildren<SpiderGunAction>(true) : nullptr;
}

SpiderRocketAction* SpiderT1_Action::Rocket(size_t i) const {
    GameObject* g = i < rockets.size() ? gameObject().Find(rockets[i]) : nullptr;
    return g ? g->GetInChildren<SpiderRocketAction>(true) : nullptr;
}

// With `visible` off, the body is hidden from target finders as long as one of the first four gun
// pods is alive and up. It can be aimed at whenever they are all sunk or destroyed.
bool SpiderT1_Action::IsVisible() {
    if (visible) return true;
    for (size_t i = 0; i < std::min<size_t>(4, guns.size()); ++i)
        if (SpiderGunAction* g = Gun(i); g && g->alive() && g->show) return false;
    return true;
}

// Any clip but the movement one counts as busy, the entrance and the flinch included. The motor
// stands still meanwhile, and Hit is refused so that it cannot cut an attack short.
bool SpiderT1_Action::action() const { return clipAnimation_ && !clipAnimation_->IsAnimationCurrent(stateMovement); }

bool SpiderT1_Action::actionLaserEnd() const { return laser_ && laser_->isAction && laserEnd; }

void SpiderT1_Action::Hit() {
    if (action() || !clipAnimation_) return;
    clipAnimation_->SetAnimation(stateHit, 0);
    int n = engine::Services::random ? engine::Services::random->Range(1, 3) : 1;
    PlaySound("spider_scare" + std::to_string(n));
}

// Cancel lowers `isAction`, which closes the weak spot to further hits and lets IELaserAction go
// on to the retreat.
void SpiderT1_Action::LaserHit() {
    if (laser_) laser_->Cancel();
    if (clipAnimation_) clipAnimation_->SetAnimation(stateLaserFail, 0);
}

// The comparison must include equality: SetHp stops at exactly a tenth, so with a maximum of 5000
// health rests at 500 and a strict test would not fire there. `runAway` keeps later changes from
// starting the flight again.
void SpiderT1_Action::OnHpChanged(float currentHp, float maxHp) {
    if (currentHp <= 0.1f * maxHp && !runAway && canRunAway && gameObject().activeInHierarchy()) RunAway();
}

void SpiderT1_Action::Action() { StartRoutine(IEAction()); }

// The path runs from the far point to the spider's present place, because the motor follows it
// backward at negative speed. From (3, 1) RunAway builds (15, 1), (4, 1.1), (3, 1). The motor is
// handed the address of `retreat_`, so the path must outlive this call.
void SpiderT1_Action::Retreat(float toX, float dy) {
    const Vec3 p = transform().position();
    retreat_ = {Vec3{toX, p.y, p.z}, Vec3{p.x + 1, p.y + dy, p.z}, p};
    if (enemy_Motor) enemy_Motor->SetPath(&retreat_, 2);
}

void SpiderT1_Action::RunAway() {
    runAway = true;
    // StopAllRoutines may cut IELaserAction before it clears this flag. Left set, it would turn
    // the flight's -4 into +4 in the motor.
    runScare = false;
    StopAllRoutines();
    if (clipAnimation_) clipAnimation_->SetAnimation(stateScare, 0.2f);
    Retreat(15, 0.1f);
    if (pathMovement) {
        // Cleared first, so repeated flights do not pile up handlers.
        pathMovement->endRevert.Clear();
        pathMovement->endRevert += [this] { DestroySpider(); };
    }
    for (size_t i = 0; i < guns.size(); ++i)
        if (SpiderGunAction* g = Gun(i); g && g->alive()) g->Hide();
    for (size_t i = 0; i < rockets.size(); ++i)
        if (SpiderRocketAction* r = Rocket(i); r && r->alive()) r->Hide();
    if (laser_) laser_->Cancel();
    PlaySound("spider_flee");
}

// `gone` lets the count drop once only, and it also holds the motor at zero speed.
void SpiderT1_Action::DestroySpider() {
    if (gone || !base_Healthy || !base_Healthy->IsLife()) return;
    gone = true;
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
    base_Healthy->SetCurrentHp(0);
    if (pathMovement) pathMovement->Stop();
}

// Guns and rockets are started as routines of their own because they loop without end, and
// awaiting them would block the rest. The laser sequence is awaited, so the rockets begin 5 s
// after its closing retreat.
engine::Routine SpiderT1_Action::IEAction() {
    co_await engine::Seconds(2 * timeIdle);
    StartRoutine(IEGunAction());
    co_await engine::Seconds(3 * timeIdle);
    co_await IELaserAction();
    co_await engine::Seconds(5);
    StartRoutine(IERocketAction());
}

engine::Routine SpiderT1_Action::IEGunAction() {
    return CycleGunPods([this] { return guns.size(); }, [this](size_t i) { return Gun(i); });
}

// Two plain shots come first, then the final one, the only one during which the weak spot is open.
// It ends by itself or through LaserHit, and both lead to the short retreat. Without a laser the
// sequence returns at once and there is no retreat.
engine::Routine SpiderT1_Action::IELaserAction() {
    if (!laser_) co_return;
    laser_->Fire(kP1, false);
    co_await engine::Until([this] { return !laser_->isAction; });
    co_await engine::Seconds(5 * timeIdle);
    laser_->Fire(kP2, false);
    co_await engine::Until([this] { return !laser_->isAction; });
    co_await engine::Seconds(5 * timeIdle);
    laserEnd = true;
    laser_->Fire(kP3, true);
    co_await engine::Until([this] { return !laser_->isAction || !laserEnd; });
    laserEnd = false;
    runScare = true;
    // Stays set until the next Init. When `runScare` drops after 7 s the speed is positive again,
    // and this flag turns it into a halt.
    onlyRunAway = true;
    if (clipAnimation_) clipAnimation_->SetAnimation(stateScare, 0.2f);
    Retreat(11, 0.01f);
    co_await engine::Seconds(7);
    runScare = false;
}

engine::Routine SpiderT1_Action::IERocketAction() {
    while (true) {
        // Pods are looked up anew each round, so one destroyed since the last salvo is left out.
        for (size_t i = 0; i < rockets.size(); ++i)
            if (SpiderRocketAction* r = Rocket(i); r && r->alive()) r->Fire();
        co_await engine::Seconds(22);
    }
}

// ---- SpiderT1_Healthy

void SpiderT1_Healthy::Awake() {
    Enemy_Healthy::Awake();
    spider_Action = Get<SpiderT1_Action>();
}

// The floor is the same tenth that OnHpChanged tests; change both together, or the flight may not
// start.
void SpiderT1_Healthy::SetHp(float value) { Base_Healthy::SetHp(std::max(value, 0.1f * maxHp())); }

// The taker may be null, and then the loss passes unchanged. The skill rocket adds a flinch and
// keeps its loss, while the bomb's loss is replaced whatever it was.
void SpiderT1_Healthy::TakeDamage(engine::Component* taker, float loss) {
    if (taker)
        if (auto* id = taker->gameObject().Get<ObjectID>()) {
            if (id->id == "rocket_skill_scarlett" && spider_Action) spider_Action->Hit();
            if (id->id == "b52_bomb") loss = 9999999;
        }
    Enemy_Healthy::TakeDamage(taker, loss);
}

// ---- SpiderT1_Motor

void SpiderT1_Motor::Awake() {
    Enemy_Motor::Awake();
    spider_Action = Get<SpiderT1_Action>();
}

// The order matters: direction first, then the stop for a busy clip, then the ban on going
// forward. A base speed of 0.5 becomes -2 in flight and -0.5 in the short retreat; after that
// retreat it is 0.5 again, which `onlyRunAway` turns into 0.
float SpiderT1_Motor::speedCurrent() const {
    float s = Enemy_Motor::speedCurrent();
    if (spider_Action) {
        if (spider_Action->gone) return 0;
        if (spider_Action->runAway) s *= -4;
        if (spider_Action->runScare) s *= -1;
        if (spider_Action->action()) s = 0;
        if (s >= 0 && spider_Action->onlyRunAway) return 0;
    }
    return s;
}

// ---- SpiderT1LaserHit

void SpiderT1LaserHit::Awake() { spider_Action = gameObject().GetInParent<SpiderT1_Action>(); }

void SpiderT1LaserHit::Init() {
    if (GameObject* b = gameObject().Find(headBroken)) b->SetActive(false);
}

bool SpiderT1LaserHit::IsVisible() { return spider_Action && spider_Action->actionLaserEnd(); }

// Reports the spider's own health, as the weak spot has none.
float SpiderT1LaserHit::GetCurrentHp() {
    auto* h = spider_Action ? spider_Action->Get<Base_Healthy>() : nullptr;
    return h ? h->currentHp() : 0.f;
}

// The amount is ignored: any hit during the final shot breaks the laser, and no health is taken
// here.
void SpiderT1LaserHit::TakeDamage(engine::Component*, float) {
    if (!spider_Action || !spider_Action->actionLaserEnd()) return;
    if (GameObject* b = gameObject().Find(headBroken)) b->SetActive(true);
    spider_Action->LaserHit();
    PlaySound("spider_laser_broken");
}

// ---- BloodBarSpiderT1

void BloodBarSpiderT1::OnHpChanged(float currentHp, float maxHp) {
    BloodBar::OnHpChanged(currentHp, maxHp);
    // Set after the base handler so that this choice stands. With a maximum of 5000 the bar shows
    // between 500 and 5000, both ends excluded, so it is hidden at full health and once the spider
    // flees.
    gameObject().SetActive(0.1f * maxHp < currentHp && currentHp < maxHp);
}

}  // namespace redoubt
