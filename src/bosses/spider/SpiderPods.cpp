/*
 * Runs the spiders' weapon pods and the aimed laser as timed routines that play clips and pass
 * their state on through flags. For a gun pod, Show starts the rising clip, the clip's event
 * raises `show`, and the pod's weapon reads that flag in canAttack. A rocket pod runs its whole
 * salvo in one routine, which Hide or destruction cuts short. The laser routine holds `isAction`
 * up from the first turn until the body is back at rest, so a caller can wait on it. Destroyed
 * pods are switched off, and `alive` then keeps the cycle from using them.
 */
#include "bosses/spider/SpiderPods.h"

#include <algorithm>
#include <cmath>

#include "battle/Movers.h"
#include "battle/Pool.h"
#include "battle/Props.h"
#include "bosses/spider/SpiderParts.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "foundation/ClipAnimation.h"
#include "units/RocketBezier.h"

namespace redoubt {

REGISTER_COMPONENT(SpiderGunAction)
REGISTER_COMPONENT(SpiderGun_Attack_LaserGun)
REGISTER_COMPONENT(SpiderGun_Attack_MachineGun)
REGISTER_COMPONENT(SpiderRocketAction)
REGISTER_COMPONENT(SpiderLaserAction)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Brings an angle into -180 to 180, both ends included: fmod keeps the sign, so 350 becomes -10
// and -190 becomes 170.
float Wrap180(float a) {
    a = std::fmod(a, 360.f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

float Random01() { return engine::Services::random ? engine::Services::random->Value() : 0.5f; }
// Has no guard for an empty list; Attack checks both of its lists before calling.
int RandomIndex(size_t n) { return engine::Services::random ? engine::Services::random->Range(0, int(n)) : 0; }

// "." and ".." are resolved here and other paths go to Find. At the root ".." gives the object
// itself, not null.
GameObject* PathFrom(GameObject& self, const std::string& path) {
    if (path == ".") return &self;
    if (path == "..") return self.parent() ? self.parent() : &self;
    return self.Find(path);
}

void Blast(const engine::TemplateRef& source, const engine::Transform& at) {
    Vec3 p = at.position();
    PoolingManager::GetObjectPooled(source, Vec3{p.x, p.y, p.z - 1});
    PlaySound("enemies_explosive_3");
}

}  // namespace

float SpiderAngleBetween(float a, float b) { return std::fabs(Wrap180(a - b)); }

// Goes the shorter way round and lands exactly on the target once it is within one step. From 178
// toward -170 the difference is 12, so a step of 5 gives 183. The result is not wrapped, so
// compare it through SpiderAngleBetween and not by subtraction.
float SpiderTurnToward(float from, float to, float maxStep) {
    float d = Wrap180(to - from);
    if (std::fabs(d) <= maxStep) return to;
    return from + (d > 0 ? maxStep : -maxStep);
}

// Takes the parent's rotation off the world angle: a target straight up (90) seen from a parent
// turned by 30 gives a local 60.
float SpiderAimAt(const engine::Transform& part, Vec2 target) {
    Vec2 d = target - part.position2();
    if (glm::length(d) < 1e-5f) return 0;
    GameObject* parent = part.owner() ? part.owner()->parent() : nullptr;
    float parentRotation = parent ? parent->transform.rotation() : 0.f;
    return Wrap180(engine::AngleOf(d) - parentRotation);
}

// ---- SpiderGunAction

void SpiderGunAction::Awake() {
    base_Healthy = Get<Base_Healthy>();
    anim = Get<ClipAnimation>();
}

GameObject* SpiderGunAction::parentObject() const { return PathFrom(gameObject(), parent); }

// Searched from above the object that DestroyGun switches off, so the wreck can stay visible after
// the pod is gone. Without such a holder the search starts at that object itself.
GameObject* SpiderGunAction::wreck() const {
    GameObject* p = parentObject();
    GameObject* holder = p && p->parent() ? p->parent() : p;
    return holder ? holder->Find(destroyObj) : nullptr;
}

void SpiderGunAction::Init() {
    show = false;
    if (GameObject* w = wreck()) w->SetActive(false);
    if (anim) anim->SetAnimation("Idle", 0);
}

void SpiderGunAction::Start() {
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { DestroyGun(); };
    if (anim)
        anim->Event.Add([this](const std::string&, const std::string& e) {
            if (e == "OnShow") OnShow();
            else if (e == "OnHide") OnHide();
        });
}

// Tests the object named by `parent`, not the pod, since that is the one DestroyGun switches off.
bool SpiderGunAction::alive() const {
    GameObject* p = parentObject();
    return p && p->activeInHierarchy() && base_Healthy && base_Healthy->IsLife();
}

// Only starts the clip. `show` stays false until the clip's "OnShow" event, so the weapon is
// silent while the pod rises.
void SpiderGunAction::Show() {
    if (!gameObject().activeInHierarchy()) return;
    if (anim) anim->SetAnimation("Apear", 0);
    PlaySound(soundSetup);
}

void SpiderGunAction::OnShow() {
    visible = true;
    show = true;
}

void SpiderGunAction::Hide() {
    if (!gameObject().activeInHierarchy()) return;
    // Cleared before the clip starts, so the weapon stops at once and does not fire while sinking.
    // `visible` is left as it is, and the pod remains a target.
    show = false;
    if (anim) anim->SetAnimation("Hide", 0);
}

void SpiderGunAction::DestroyGun() {
    show = false;
    GameObject* p = parentObject();
    if (!p) return;
    // The wreck stays on the hull where the pod was; everything else of the pod goes.
    if (GameObject* w = wreck()) w->SetActive(true);
    Blast(explosiveSource, transform());
    p->SetActive(false);
}

// The pod's condition is added to the base weapon's own. With no SpiderGunAction found by Awake
// the weapon does not fire.
bool SpiderGun_Attack_LaserGun::canAttack() const {
    return Enemy_Attack_LaserGun::canAttack() && gunAction && gunAction->show;
}
void SpiderGun_Attack_LaserGun::Awake() {
    Enemy_Attack_LaserGun::Awake();
    gunAction = gameObject().GetInParent<SpiderGunAction>();
}

bool SpiderGun_Attack_MachineGun::canAttack() const {
    return Enemy_Attack_MachineGun::canAttack() && gunAction && gunAction->show;
}
void SpiderGun_Attack_MachineGun::Awake() {
    Enemy_Attack_MachineGun::Awake();
    gunAction = gameObject().GetInParent<SpiderGunAction>();
}

// ---- SpiderRocketAction

void SpiderRocketAction::Awake() {
    base_Healthy = Get<Base_Healthy>();
    data = Get<Base_Data>();
    anim = gameObject().GetInChildren<ClipAnimation>(true);
}

void SpiderRocketAction::Init() {
    visible = false;
    if (GameObject* p = gameObject().parent())
        if (GameObject* w = p->Find(destroyObj)) w->SetActive(false);
    if (anim) anim->SetAnimation("Idle", 0);
}

void SpiderRocketAction::Start() {
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { DestroyGun(); };
    FindTargets();
}

// Copies the positions, so flags that move later are not followed.
void SpiderRocketAction::FindTargets() {
    posTargets.clear();
    if (GameObject* flags = Inviroment::GetObject(targetsObj))
        for (GameObject* c : flags->children()) posTargets.push_back(c->transform.position());
}

bool SpiderRocketAction::alive() const {
    return gameObject().activeInHierarchy() && base_Healthy && base_Healthy->IsLife();
}

// A second call drops the salvo under way and starts again from the opening clip. An inactive pod
// ignores the call.
void SpiderRocketAction::Fire() {
    if (!gameObject().activeInHierarchy()) return;
    StopAllRoutines();
    StartRoutine(IEAction());
}

engine::Routine SpiderRocketAction::IEAction() {
    if (anim) anim->SetAnimation("Show", 0);
    PlaySound("spider_rocket_setup");
    visible = true;
    co_await engine::Seconds(3.5);
    Attack();
    co_await engine::Seconds(2);
    if (anim) anim->SetAnimation("Hide", 0);
}

void SpiderRocketAction::Attack() {
    // Tries again in case the map's flags were not found in Start; if there are still none, the
    // salvo is skipped.
    if (posTargets.empty()) FindTargets();
    if (posTargets.empty()) return;
    // Drawn once for the whole salvo, so the twenty rockets fall around the same point, while the
    // barrel is drawn anew for each rocket.
    const Vec3 target = posTargets[size_t(RandomIndex(posTargets.size()))];
    GameObject* launch = gameObject().Find(barrels);
    const float damage = data && data->attackData() ? data->attackData()->damage : 0.f;
    PlaySound("spider_rocket_launch");
    for (int i = 0; i < 20; ++i) {
        GameObject* from = launch && !launch->children().empty()
                               ? launch->children()[size_t(RandomIndex(launch->children().size()))]
                               : &gameObject();
        const Vec3 l = from->transform.position();
        GameObject* r = PoolingManager::GetObjectPooled(rocketObjSource, l);
        auto* rocket = r ? r->Get<RocketBezier>() : nullptr;
        // When no rocket comes from the pool this one is left out and the rest still fly.
        if (!rocket) continue;
        rocket->range = 2;
        rocket->damage = damage;
        rocket->layerTarget = layerTarget;
        if (auto* m = rocket->bezierMovement()) m->speed = 4;
        // Twenty steps of 18 degrees make a full circle. Rocket 5 has 90 degrees, so its path
        // bends through a point 4 units above the barrel and ends up to 3.5 units above the
        // target.
        const float a = engine::kDeg2Rad * 18.f * float(i);
        const Vec3 u{std::cos(a), std::sin(a), 0};
        const float spread = 3.5f * Random01();
        rocket->Fire({l, l + 4.f * u, target + spread * u}, 1.5f * Random01());
    }
}

// Stopping the routine also cancels a salvo that has not been launched yet.
void SpiderRocketAction::Hide() {
    StopAllRoutines();
    if (anim && gameObject().activeInHierarchy()) anim->SetAnimation("Hide", 0);
}

void SpiderRocketAction::DestroyGun() {
    StopAllRoutines();
    if (GameObject* p = gameObject().parent())
        if (GameObject* w = p->Find(destroyObj)) w->SetActive(true);
    Blast(explosiveSource, transform());
    gameObject().SetActive(false);
}

// ---- SpiderLaserAction

void SpiderLaserAction::Awake() { clipAnimation = gameObject().GetInChildren<ClipAnimation>(true); }

engine::Transform* SpiderLaserAction::top() const {
    GameObject* t = gameObject().Find(bodyUp);
    return t ? &t->transform : nullptr;
}

void SpiderLaserAction::Fire(Vec3 position, bool end) {
    StopAllRoutines();
    StartRoutine(IEAction(position, end));
}

// Lowering `isAction` releases callers that wait on it. Both beams are switched off by hand
// because a clip that is cut short may not reach its own "LaserOff" events. The clip is left
// alone, so the caller must choose the next one.
void SpiderLaserAction::Cancel() {
    isAction = false;
    if (engine::Transform* t = top()) t->SetLocalRotation(0);
    SpiderLaser::Off(gameObject(), bodyUp);
    SpiderLaser::Off(gameObject(), bodyUp + "/Charge");
    StopAllRoutines();
}

// The aim is worked out once, so a target that moves afterwards is not followed. At 10 degrees a
// second a turn of 30 takes about 2.9 s, as the loop ends within 1 degree. If the upper body is
// missing the turns are skipped and only the clip is waited for.
engine::Routine SpiderLaserAction::IEAction(Vec3 position, bool end) {
    isAction = true;
    engine::Transform* t = top();
    float aim = t ? SpiderAimAt(*t, Vec2{position.x, position.y}) : 0.f;
    const std::string state = end ? stateAttackLaserEnd : stateAttackLaser;
    if (clipAnimation) clipAnimation->SetAnimation(state, 0.2f);
    while (t && SpiderAngleBetween(t->localRotation(), aim) > 1) {
        t->SetLocalRotation(SpiderTurnToward(t->localRotation(), aim, speedRotate * engine::Time::deltaTime));
        co_await engine::NextFrame();
    }
    // The body holds its aim until the clip is over and only then turns back, so the beam is not
    // swept away while it still plays.
    auto current = [this, state] { return clipAnimation && clipAnimation->IsAnimationCurrent(state); };
    if (current()) co_await engine::While(current);
    aim = 0;
    while (t && SpiderAngleBetween(t->localRotation(), aim) > 1) {
        t->SetLocalRotation(SpiderTurnToward(t->localRotation(), aim, speedRotate * engine::Time::deltaTime));
        co_await engine::NextFrame();
    }
    if (current()) co_await engine::While(current);
    isAction = false;
}

// Both functions are taken by value because the routine outlives the call: references to a
// caller's temporary lambdas would dangle after the first wait. Pods are looked up again at each
// step for the same reason, with no pointer held across a wait. Four pods take 2 s to rise, 6 s
// up, 2 s to sink and 5 s of rest, 15 s a round. A dead pod's pause is kept, so losses do not
// change the rhythm.
engine::Routine CycleGunPods(std::function<size_t()> count, std::function<SpiderGunAction*(size_t)> pod) {
    while (true) {
        for (size_t i = 0; i < count(); ++i) {
            if (i % 2 == 0) co_await engine::Seconds(1);
            if (SpiderGunAction* g = pod(i); g && g->alive()) g->Show();
        }
        co_await engine::Seconds(6);
        for (size_t i = 0; i < count(); ++i) {
            if (i % 2 == 0) co_await engine::Seconds(1);
            if (SpiderGunAction* g = pod(i); g && g->alive()) g->Hide();
        }
        co_await engine::Seconds(5);
    }
}

}  // namespace redoubt
