/*
 * Runs the Crawler's attacks and the life of its eggs. Each skill's IEAction finds a target, turns
 * the body and plays a clip; the claw ends there, while the spits release their shots from an
 * event inside the clip, through Fire. Eggs pass a road along a chain: Crawler_ThrowEggs picks
 * lanes and an index, the shell carries them through the air, and the egg it leaves sets its
 * hatchlings walking on them. An egg holds one place in the shared enemy count, and each hatchling
 * adds its own.
 */
#include "bosses/crawler/CrawlerSkills.h"

#include <cmath>
#include <spdlog/spdlog.h>

#include "battle/Enemy.h"
#include "battle/GamePlay.h"
#include "battle/Map.h"
#include "battle/Pool.h"
#include "battle/Waves.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/ClipAnimation.h"
#include "foundation/Curves.h"
#include "foundation/Pooling.h"
#include "foundation/UnitData.h"
#include "units/Projectiles.h"
#include "units/RocketChase.h"

namespace redoubt {

REGISTER_COMPONENT(Crawler_ClawAction)
REGISTER_COMPONENT(Crawler_SpitAction)
REGISTER_COMPONENT(Crawler_MultiSpitAction)
REGISTER_COMPONENT(Crawler_SpitLavaAction)
REGISTER_COMPONENT(Crawler_ThrowEggs)
REGISTER_COMPONENT(CrawlerEggsBullet)
REGISTER_COMPONENT(CrawlerEggs)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr float kTurnSpeed = 20;       // degrees a second while a skill turns toward its target
constexpr float kTrackSpeed = 10;      // while the lava jet follows it
constexpr float kSpitTolerance = 1;    // degrees
// Two rotations are the same once the dot product of their quaternions passes 0.999999.
const float kClawTolerance = float(2 * std::acos(0.999999) * 180 / M_PI);

// The upper bound is exclusive, so a container's size can be passed as it stands, provided the
// container is not empty. Without a random service the lowest value comes back, which picks the
// first entry.
int RandomInt(int lo, int hiExclusive) {
    return engine::Services::random ? engine::Services::random->Range(lo, hiExclusive) : lo;
}

float RandomFloat(float lo, float hi) {
    return engine::Services::random ? engine::Services::random->Range(lo, hi) : (lo + hi) / 2;
}

float ClipLength(const engine::AnimationClip* c) { return c ? c->Length() : 0.f; }

// Routines keep ids across frames because a target may be gone by the next one. An inactive object
// also answers null, so callers treat it like a dead target.
GameObject* Live(engine::ObjectId id) {
    GameObject* o = engine::Scene::Get(id);
    return o && o->activeInHierarchy() ? o : nullptr;
}
}  // namespace

// ---- Crawler_ClawAction

engine::Routine Crawler_ClawAction::IEAction() {
    GameObject* target = FindTarget();
    if (!target) co_return;
    // The aim is taken once, so the claws strike where the target stood when the turn began, even
    // if it has moved since. A quarter turn at 20 degrees a second takes about 4.5 seconds.
    posFire = AimPoint(*target);
    const float aim = AimRotation(posFire);
    while (AngleTo(aim) > kClawTolerance) {
        TurnToward(aim, kTurnSpeed);
        co_await engine::NextFrame();
    }
    // The loop stops within about 0.16 degrees of the aim; this closes the rest.
    BodyRotate().SetRotation(aim);
    if (stateClaws.empty() || !clipAnimation) co_return;
    ShowTelegraph(true);
    const std::string& state = stateClaws[size_t(RandomInt(0, int(stateClaws.size())))];
    // Waiting out the clip keeps `running()` true until the strike has played. A missing clip has
    // length 0.
    co_await engine::Seconds(ClipLength(clipAnimation->SetAnimation(state, 0.2f)));
}

// ---- the spits

engine::Transform& Crawler_SpitBase::Mouth() const {
    if (GameObject* o = gameObject().Find(posAttack)) return o->transform;
    return transform();
}

void Crawler_SpitBase::Start() {
    if (!clipAnimation) return;
    // The shot leaves on the clip's event, not from the routine, so it matches the animation. The
    // `running()` test keeps this skill from firing when the same state is played while it is idle
    // or has been stopped.
    token_ = clipAnimation->Event.Add([this](const std::string& state, const std::string& event) {
        if (running() && state == stateSpit && event == eventSpit) {
            ShowTelegraph(false);
            Fire();
        }
    });
}

void Crawler_SpitBase::OnDestroy() {
    if (clipAnimation && !clipAnimation->destroyed()) clipAnimation->Event.Remove(token_);
}

// Turns until the body is within one degree of the target, aiming afresh each frame so that a
// moving target is followed. If the target goes, the turn finishes toward the last point seen, or
// toward `fallback` if it was never seen live.
engine::Routine Crawler_SpitBase::IETurn(engine::ObjectId target, Vec2 fallback) {
    Vec2 aimAt = fallback;
    while (true) {
        if (GameObject* t = Live(target)) aimAt = AimPoint(*t);
        float aim = AimRotation(aimAt);
        if (AngleTo(aim) <= kSpitTolerance) break;
        TurnToward(aim, kTurnSpeed);
        co_await engine::NextFrame();
    }
}

void Crawler_SpitBase::FireChase(GameObject* target, float dmg) {
    GameObject* o = PoolingManager::GetObjectPooled(bulletSource, Mouth().position());
    auto* rocket = o ? o->Get<RocketChase>() : nullptr;
    if (!rocket) {
        // An object of the wrong kind is switched off again, so it does not stay on the field
        // doing nothing.
        if (o) o->SetActive(false);
        spdlog::error("Crawler: the spit {} carries no RocketChase", bulletSource.name);
        return;
    }
    // The damage is set before the rocket is launched at its target.
    rocket->damage = dmg;
    rocket->Fire(target);
}

float Crawler_SpitAction::damage() const { return data() ? data()->damageSpit : 0.f; }

engine::Routine Crawler_SpitAction::IEAction() {
    GameObject* target = FindTarget();
    if (!target) co_return;
    targetObj = target->id();
    // Only the id is kept across the wait: the target may be destroyed during the turn, and the
    // pointer must not be used after it.
    co_await IETurn(targetObj, AimPoint(*target));
    if (!clipAnimation) co_return;
    ShowTelegraph(true);
    co_await engine::Seconds(ClipLength(clipAnimation->SetAnimation(stateSpit, 0.2f)));
}

void Crawler_SpitAction::Fire() {
    // A mark that has died since the aim is the glob's business: it finds another or bursts harmlessly.
    FireChase(engine::Scene::Get(targetObj), damage());
}

float Crawler_MultiSpitAction::damage() const { return data() ? data()->damageMultiSpit : 0.f; }

engine::Routine Crawler_MultiSpitAction::IEAction() {
    GameObject* target = FindTarget();
    if (!target) co_return;
    posFire = AimPoint(*target);
    co_await IETurn(target->id(), posFire);
    if (!clipAnimation) co_return;
    ShowTelegraph(true);
    co_await engine::Seconds(ClipLength(clipAnimation->SetAnimation(stateSpit, 0.2f)));
}

void Crawler_MultiSpitAction::Fire() {
    // The targets are searched again at the moment of release, so they may differ from the one the
    // body turned to. Each gets one shot, up to `kMaxShots`; with none in reach nothing is fired.
    std::vector<GameObject*> targets = FindTargets();
    int n = std::min(kMaxShots, int(targets.size()));
    for (int i = 0; i < n; ++i) FireChase(targets[size_t(i)], damage());
}

float Crawler_SpitLavaAction::damage() const { return data() ? data()->damageSpitLava : 0.f; }

Vec3 Crawler_SpitLavaAction::JetEnd() const {
    engine::Transform& mouth = Mouth();
    Vec2 r = mouth.right();
    // With the mouth unrotated, right is (1, 0) and this gives (0, -1). From a mouth at (2, 5)
    // with a reach of 10 the jet then ends at (2, -5).
    Vec2 down{r.y, -r.x};  // the opposite of the mouth's up direction
    Vec3 from = mouth.position();
    // Normalising a zero vector would give no usable direction, so the jet ends at the mouth
    // itself.
    if (glm::length(down) < 1e-6f) return from;
    down = glm::normalize(down) * reach;
    return Vec3{from.x + down.x, from.y + down.y, from.z};
}

engine::Routine Crawler_SpitLavaAction::IEAction() {
    GameObject* target = FindTarget();
    if (!target) co_return;
    target_ = target->id();
    posFire = AimPoint(*target);
    co_await IETurn(target_, posFire);
    if (!clipAnimation) co_return;
    ShowTelegraph(true);
    // While the spit plays the jet keeps on the target, more slowly than the turn before it.
    float left = ClipLength(clipAnimation->SetAnimation(stateSpit, 0.2f));
    // Counts the clip down by game time, frame by frame, because the body has to keep turning
    // meanwhile. A lost target leaves the last aim point in place.
    while (left > 0) {
        if (GameObject* t = Live(target_)) posFire = AimPoint(*t);
        TurnToward(AimRotation(posFire), kTrackSpeed);
        co_await engine::NextFrame();
        left -= engine::Time::deltaTime;
    }
}

void Crawler_SpitLavaAction::Fire() {
    GameObject* o = PoolingManager::GetObjectPooled(bulletSource, Mouth().position());
    auto* jet = o ? o->Get<BulletThrough>() : nullptr;
    if (!jet) {
        if (o) o->SetActive(false);
        spdlog::error("Crawler: the lava jet {} carries no BulletThrough", bulletSource.name);
        return;
    }
    jet->damage = damage();
    jet->layerTarget = layerOpponent;
    // The end point is worked out here, from where the mouth points at the release, and not from
    // the target's position.
    jet->Fire(JetEnd());
}

// ---- Crawler_ThrowEggs

std::vector<Crawler_ThrowEggs::Landing> Crawler_ThrowEggs::FindRoadNearest(int n) const {
    const auto& paths = Map::GetPaths(WayType::normal, MovementType::road);
    if (paths.empty()) return {};
    // One road and one of its lanes are drawn at random, and Nearest then picks up to the spots to
    // use from the Crawler's position. An empty answer means that no eggs are thrown.
    const Lanes* lanes = paths[size_t(RandomInt(0, int(paths.size())))];
    if (!lanes || lanes->empty()) return {};
    int lane = RandomInt(0, int(lanes->size()));
    return Nearest(lanes, lane, transform().position2(), n, [](int lo, int hi) { return RandomInt(lo, hi); });
}

void Crawler_ThrowEggs::Fire() {
    std::vector<Landing> landings = FindRoadNearest(count);
    if (landings.empty()) {
        spdlog::warn("Crawler: no road long enough to throw eggs on");
        return;
    }
    for (auto& [lanes, index] : landings) {
        GameObject* o = PoolingManager::GetObjectPooled(bulletEggSource, transform().position());
        auto* shell = o ? o->Get<CrawlerEggsBullet>() : nullptr;
        if (!shell) {
            if (o) o->SetActive(false);
            spdlog::error("Crawler: the egg shell {} carries no CrawlerEggsBullet", bulletEggSource.name);
            // Every shell comes from the same source, so the rest of the clutch is given up too.
            return;
        }
        // The landing point is read from the first lane, with the index held inside it: index 12
        // on a lane of 10 points lands at point 9. The shell still gets the index unclamped, and
        // Hatches clamps it again for each lane.
        shell->Fire((*lanes)[0][size_t(std::clamp(index, 0, int((*lanes)[0].size()) - 1))], lanes, index);
    }
    PlaySound("crawler_eggs");
}

// ---- CrawlerEggsBullet

void CrawlerEggsBullet::Awake() { pointMovement = Get<PointMovement>(); }

void CrawlerEggsBullet::Fire(Vec3 position, const Lanes* paths, int index) {
    paths_ = paths;
    index_ = index;
    Vec2 d = Vec2{position.x, position.y} - transform().position2();
    // A shell already over its goal has no direction to face and keeps its rotation.
    if (glm::length(d) >= 1e-5f) transform().SetRotation(UpToDirection(d));
    // The goal keeps the shell's own depth, so the flight changes x and y alone.
    Vec3 goal{position.x, position.y, transform().position().z};
    if (!pointMovement) {
        transform().SetPosition(goal);
        Land();
        return;
    }
    pointMovement->SetDestination(goal, [this] { Land(); });
}

void CrawlerEggsBullet::Land() {
    // Once the battle's end is called nothing more comes into the field: a shell still in the air then
    // breaks where it falls.
    if (!eggSources.empty() && !GamePlay_Controller::EndCalled()) {
        const engine::TemplateRef& source = eggSources[size_t(RandomInt(0, int(eggSources.size())))];
        Vec3 at = transform().position();
        if (GameObject* o = PoolingManager::GetObjectPooled(source, at)) {
            o->transform.SetRotation(0);
            if (auto* egg = o->Get<CrawlerEggs>()) {
                // The road must be set before Init, which starts the routine that ends in Hatches,
                // where both values are read.
                egg->paths = paths_;
                egg->index = index_;
            }
            if (auto* init = o->Get<ObjectInit>()) init->Init();
        }
    }
    PlaySound("crawler_egg_land");
    paths_ = nullptr;
    gameObject().SetActive(false);
}

// ---- CrawlerEggs

void CrawlerEggs::Awake() { base_Healthy = Get<Base_Healthy>(); }

void CrawlerEggs::Init() {
    // A second Init restarts the countdown instead of running two side by side, and `counted`
    // keeps it from taking a second place in the enemy count.
    StopAllRoutines();
    if (!counted) {
        counted = true;
        GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
    }
    StartRoutine(IEAction());
}

void CrawlerEggs::Uncount() {
    // Both OnDestroyObject and Hatches come here, so the flag makes sure that one egg gives back
    // one place only.
    if (!counted) return;
    counted = false;
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
}

void CrawlerEggs::OnDestroyObject() {
    StopAllRoutines();
    isLoading = false;
    Uncount();
}

engine::Routine CrawlerEggs::IEAction() {
    isLoading = true;
    // The wait grows with the brood: a `timeAction` of 4 with 3 hatchlings gives 12 seconds. A
    // count below one is timed as one.
    const float total = timeAction * float(std::max(1, countSpawn));
    engine::Sprite* fill = nullptr;
    if (GameObject* l = gameObject().Find(load)) fill = l->Get<engine::Sprite>();
    float t = 0;
    while (t < total) {
        if (base_Healthy && !base_Healthy->IsLife()) co_return;  // shot before its time
        // The bar empties as time passes: 3 seconds into 12 it stands at 0.75.
        if (fill) fill->fill = {std::clamp(1 - t / total, 0.f, 1.f), 1};
        co_await engine::NextFrame();
        t += engine::Time::deltaTime;
    }
    isLoading = false;
    Hatches();
}

void CrawlerEggs::Hatches() {
    isLoading = false;
    const Lanes* lanes = paths;
    Vec3 at = transform().position();
    if (base_Healthy) base_Healthy->KnockedDown();
    // Once the battle's end is called no more enemies come into the field: the egg breaks empty.
    if (GamePlay_Controller::EndCalled()) {
        Uncount();
        return;
    }
    PlaySound("crawler_hatch");
    auto* waves = GamePlay_SpawnEnemies::Instance();
    // Without a spawner or a road nothing hatches, but the egg's own place is still given back
    // below.
    for (int i = 0; i < countSpawn && waves && lanes && !lanes->empty(); ++i) {
        GameObject* child = waves->GetEnemy(enemyID);
        if (!child) {
            spdlog::error("Crawler: an egg cannot hatch a {}", NameOf(enemyID));
            break;
        }
        GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
        if (auto* init = child->Get<ObjectInit>()) init->Init();
        child->transform.SetPosition(
            Vec3{at.x + RandomFloat(-1, 1), at.y + RandomFloat(-1, 1), at.z});
        // Hatchlings are dealt over the lanes in turn: five on three lanes take 0, 1, 2, 0, 1.
        int lane = i % int(lanes->size());
        const Lane& points = (*lanes)[size_t(lane)];
        // They start two points past the egg's index, or at the lane's last point if it is
        // shorter: index 4 gives 6 on a lane of 20 points and 5 on a lane of 6.
        int from = std::clamp(index + 2, 0, std::max(0, int(points.size()) - 1));
        if (auto* motor = child->Get<Enemy_Motor>()) motor->SetPath(lanes, lane, from);
    }
    // The egg's place in the count passes to its hatchlings.
    Uncount();
}

}  // namespace redoubt
