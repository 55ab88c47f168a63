/*
 * Runs a robot boss whose components talk through the signals of one clip player. The brain waits
 * for its wave, then starts a random skill among those with a target and sleeps until that skill
 * lowers its running flag; the skill's attack hangs on an event of the state it plays. The rig
 * copies each started state onto the skeleton and sends finished ones back to idle, while the
 * death component waits for the dying clip to finish before it gives up the enemy count and
 * removes the robot. Awake must come before Init, which resets what Awake gathered.
 */
#include "bosses/cypertron/CyperTron.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "battle/GamePlay.h"
#include "battle/Health.h"
#include "battle/Map.h"
#include "battle/Screen.h"
#include "engine/anim/Skeleton.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Time.h"
#include "foundation/ClipAnimation.h"
#include "bosses/cypertron/Skills.h"
#include "units/GunPoint.h"

namespace redoubt {

REGISTER_COMPONENT(CyperTron_Action)
REGISTER_COMPONENT(CyperTron_Destroy)
REGISTER_COMPONENT(CyperTron_Stand)
REGISTER_COMPONENT(CyperTron_Rig)

using engine::GameObject;

namespace {
// Gives -1 for an empty list, so a caller must test the result or rule out an empty list before it
// indexes. Without a random service the first entry is chosen.
int RandomIndex(size_t n) {
    if (n == 0) return -1;
    return engine::Services::random ? engine::Services::random->Range(0, int(n)) : 0;
}

// Initialising this constant adds the rule to the boss checks at program start; nothing depends on
// its value. The rule sees every map boss and answers with an empty string for those that are not
// this robot.
const bool registered = [] {
    DataSpawnEnemy::MapBossRules().push_back([](const DataSpawnEnemy::MapBossCheck& c) {
        c.AtTable(CheckCyperTronOnMap(c.boss, c.map, c.check));
    });
    return true;
}();
}  // namespace

// ---- CyperTron_SkillAction

void CyperTron_SkillAction::Awake() {
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    base_Data = Get<Base_Data>();
}

// Looked up afresh on each call, so a change of `currentData` is seen. The result is null without
// a Base_Data too, and callers must test it.
const CyperTronData* CyperTron_SkillAction::data() const {
    return base_Data ? dynamic_cast<const CyperTronData*>(base_Data->currentData.get()) : nullptr;
}

// Routines left from an earlier start are stopped first, so a skill never runs twice at once. The
// flag goes up before the routine starts, so that a routine which ends at once still leaves it
// down.
engine::RoutineId CyperTron_SkillAction::Action() {
    StopAllRoutines();
    running_ = true;
    return StartRoutine(IEAction());
}

// A stopped routine never reaches the line that lowers the flag, so it is lowered here; otherwise
// the skill would keep reporting that it runs and its late events could still fire.
void CyperTron_SkillAction::Stop() {
    StopAllRoutines();
    running_ = false;
}

// The one second is fixed, whatever the length of the clip. An attack event 1.4 s into the state
// therefore comes when `running_` is already down, and fires only if it was subscribed with
// `always`.
engine::Routine CyperTron_SkillAction::IEPlayAndRelease(const std::string& state) {
    if (clipAnimation) clipAnimation->SetAnimation(state, 0.2f);
    co_await engine::Seconds(1);
    running_ = false;
}

// The handler keeps `state` and `event` by reference, so they must live as long as the
// subscription, as fields of the skill do. Both are compared, because different states may carry
// an event of the same name.
void CyperTron_SkillAction::FireAt(const std::string& state, const std::string& event, bool always,
                                   std::function<void()> fire) {
    if (!clipAnimation) return;
    eventToken_ = clipAnimation->Event.Add([this, &state, &event, always, fire = std::move(fire)](
                                               const std::string& a, const std::string& e) {
        if (a == state && e == event && (always || running_)) fire();
    });
}

// A token of 0 means that nothing was subscribed. The clip player may sit on a child that is
// destroyed first, hence the test before it is touched.
void CyperTron_SkillAction::OnDestroy() {
    if (eventToken_ && clipAnimation && !clipAnimation->destroyed()) clipAnimation->Event.Remove(eventToken_);
}

// ---- CyperTron_Action

void CyperTron_Action::Awake() {
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    base_Healthy = Get<Base_Healthy>();
    cyperTron_SkillActions = gameObject().GetAll<CyperTron_SkillAction>();
}

void CyperTron_Action::Start() {
    // Being knocked down silences the brain and its skills but keeps the place in the enemy count,
    // so the battle goes on counting the robot until its dying clip ends.
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { Clean(); };
    // The map carries the robot from the start of the battle: once everything of it has woken, it is
    // initialised, once, as a pooled enemy would be by its spawner.
    if (auto* init = Get<ObjectInit>()) init->Init();
}

// Expects that no place in the enemy count is held: `counted_` is cleared without lowering the
// count.
void CyperTron_Action::Init() {
    StopAllRoutines();
    apear = false;
    idle_ = false;
    counted_ = false;
    StartRoutine(IEAction());
}

// Each skill runs its routine on itself, so stopping the brain's own routines would leave a
// started skill going.
void CyperTron_Action::Clean() {
    StopAllRoutines();
    for (CyperTron_SkillAction* s : cyperTron_SkillActions) s->Stop();
}

// Both the leave test and the death call this. The flag makes the second call do nothing, so a
// robot that went idle and is killed afterwards is not subtracted twice.
void CyperTron_Action::ReleaseCount() {
    if (!counted_) return;
    counted_ = false;
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
}

engine::Routine CyperTron_Action::IEAction() {
    apear = false;
    co_await engine::EndOfFrame();
    co_await engine::Until([] { return GamePlay_Data::WaveCurrent() > 3; });
    co_await engine::Seconds(10);
    // `apear` is still false while this clip plays, so the robot counts as invisible until it has
    // fully appeared. With no clip the wait is skipped and it appears at once.
    const engine::AnimationClip* clip = clipAnimation ? clipAnimation->SetAnimation(stateApear, 0.2f) : nullptr;
    if (clip) co_await engine::Seconds(clip->Length());

    apear = true;
    if (auto* c = GamePlay_Controller::Instance()) c->CallWarningBoss(bossName);
    if (auto* music = FindScreenPart<IBattleMusic>()) music->PlayMusicBoss();
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
    counted_ = true;

    while (true) {
        auto* spawner = GamePlay_SpawnEnemies::Instance();
        // The count includes the robot itself, so below 2 means that no other enemy is left. The
        // test comes only once per set of tries: with the default pauses, three tries without a
        // target put 3 + 10 = 13 s between tests, and three skills of one second each put 3 * (1 +
        // 8) + 10 = 37 s.
        if (spawner && spawner->canAllEnemies && GamePlay_Data::CountEnemies() < 2) {
            ReleaseCount();
            idle_ = true;
            co_return;
        }
        for (int i = 0; i < 3; ++i) {
            std::vector<CyperTron_SkillAction*> ready;
            for (CyperTron_SkillAction* s : cyperTron_SkillActions)
                if (s->CanAction()) ready.push_back(s);
            // A try without a target costs one second and still uses up one of the three.
            if (ready.empty()) {
                co_await engine::Seconds(1);
                continue;
            }
            CyperTron_SkillAction* skill = ready[size_t(RandomIndex(ready.size()))];
            skill->Action();
            // The wait ends when the skill lowers its own flag; a skill that never did so would
            // hold the brain here for good.
            co_await engine::While([skill] { return skill->running(); });
            co_await engine::Seconds(restAfterSkill);
        }
        co_await engine::Seconds(pauseAfterTries);
    }
}

// ---- CyperTron_Destroy

void CyperTron_Destroy::Awake() {
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    base_Healthy = Get<Base_Healthy>();
}

void CyperTron_Destroy::Start() {
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { OnKnockedDown(); };
    if (clipAnimation) completeToken_ = clipAnimation->Complete.Add([this](const std::string& a) { OnComplete(a); });
}

void CyperTron_Destroy::OnDestroy() {
    if (clipAnimation && !clipAnimation->destroyed()) clipAnimation->Complete.Remove(completeToken_);
}

// A robot used again must have `dying_` down, or its next knock-down would be ignored.
void CyperTron_Destroy::Init() {
    dying_ = false;
    if (clipAnimation) clipAnimation->SetSpeed(1);
}

void CyperTron_Destroy::PlayRandomSound() {
    if (int i = RandomIndex(sounds.size()); i >= 0) PlaySound(sounds[size_t(i)]);
}

// A second knock-down during the dying clip would otherwise start another chain and forget the
// blasts already listed.
void CyperTron_Destroy::OnKnockedDown() {
    if (dying_) return;
    dying_ = true;
    StartRoutine(IEDestroy());
}

// The pause falls only between blasts, so five points take 4 * 0.5 = 2 s. A point that is not
// found loses its blast but keeps its sound and its place in the rhythm. If the dying clip ends
// first, OnComplete cuts the chain short.
engine::Routine CyperTron_Destroy::IEDestroy() {
    if (clipAnimation) clipAnimation->SetAnimation(stateDie, 0.2f);
    blasts_.clear();
    for (size_t i = 0; i < posExplosives.size(); ++i) {
        if (GameObject* point = gameObject().Find(posExplosives[i]))
            if (GameObject* e = PoolingManager::GetObjectPooled(effSouce, *point)) {
                e->transform.SetLocalPosition({0, 0, -1});
                // Ids are kept instead of pointers, since a blast may be gone by the time it is
                // detached.
                blasts_.push_back(e->id());
            }
        PlayRandomSound();
        if (i + 1 < posExplosives.size()) co_await engine::Seconds(0.5);
    }
    DetachBlasts();
}

void CyperTron_Destroy::DetachBlasts() {
    // The blasts stay where they went off when the body goes.
    for (engine::ObjectId id : blasts_)
        if (GameObject* e = engine::Scene::Get(id); e && e->parent() != gameObject().parent())
            e->SetParent(gameObject().parent(), true);
    // Emptying the list lets the chain's end and OnComplete both call this without handling a
    // blast twice.
    blasts_.clear();
}

void CyperTron_Destroy::OnComplete(const std::string& animationName) {
    if (!dying_ || animationName != stateDie || !gameObject().activeInHierarchy()) return;
    // Whatever the state of the chain: what has gone off stays in the world, the rest never goes off.
    StopAllRoutines();
    // The blasts hang on points of the body, so they must be moved out before the robot is
    // destroyed below.
    DetachBlasts();
    // The brain subtracts only if it holds a place. A robot without a brain has no such record and
    // is always subtracted.
    if (auto* brain = Get<CyperTron_Action>()) brain->ReleaseCount();
    else GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
    // Taken before the robot is removed, since the final blast is placed after that. The wreck
    // uses the anchor's x and y but the robot's own z.
    const engine::Vec3 at = Body::Anchor(gameObject()).position();
    if (!wreckSource.empty())
        if (GameObject* wreck = PoolingManager::GetObjectPooled(wreckSource, engine::Vec3{at.x, at.y, transform().position().z}))
            wreck->transform.SetRotation(transform().rotation());
    if (auto* init = Get<ObjectInit>()) init->DestroyObject();
    else PoolingObject::DestroyObject(gameObject());
    PoolingManager::GetObjectPooled(effEndSource, engine::Vec3{at.x, at.y, at.z - 1});
    PlayRandomSound();
    if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(2, -1);
}

// ---- CyperTron_Stand

void CyperTron_Stand::Awake() {
    // The parent must be the map object, because its name is the key to the spot. Without a parent
    // or a listed spot the robot stays where it was placed.
    GameObject* map = gameObject().parent();
    if (!map) return;
    const Spot* s = SpotFor(map->name);
    if (!s) {
        spdlog::error("CyberTron: no spot on map {}", map->name);
        return;
    }
    // The spot sets x and y and leaves the depth alone. For the turn below, the 90 degrees are
    // added because the unturned robot faces down: at (0, 4) the direction to the middle is -90,
    // which gives a rotation of 0. At the middle itself there is no direction, so the rotation is
    // kept.
    transform().SetLocalPosition(engine::Vec3{s->position, transform().localPosition().z});
    // It faces the middle of the field, where the guns stand between the roads.
    if (glm::length(s->position) > 1e-3f)
        transform().SetLocalRotation(std::atan2(-s->position.y, -s->position.x) * 180 / 3.14159265f + 90);
}

namespace {
/// How far from the middle of the field the robot may stand and still be seen whole beside the panels of
/// the battle's interface, at 16:9 and wider.
constexpr engine::Vec2 kReach{5.6f, 5.6f};
}  // namespace

// Names must match exactly, and the first of two equal entries wins. The pointer leads into
// `spots` and holds only while that list is unchanged.
const CyperTron_Stand::Spot* CyperTron_Stand::SpotFor(const std::string& mapName) const {
    for (const Spot& s : spots)
        if (s.map == mapName) return &s;
    return nullptr;
}

// Reports only the first fault found, in the order missing spot, edge, roads, gun points, so
// mending one may bring up the next.
std::string CyperTron_Stand::Fault(GameObject& map) const {
    const Spot* s = SpotFor(map.name);
    if (!s) return fmt::format("no spot for map {} in CyperTron_Stand's `spots`", map.name);
    if (std::fabs(s->position.x) > kReach.x || std::fabs(s->position.y) > kReach.y)
        return fmt::format("the spot ({}, {}) lies too near the edge of the field, where the interface covers it "
                           "(keep within ({}, {}) of the middle)",
                           s->position.x, s->position.y, kReach.x, kReach.y);
    // Strictly nearer than `clearance`: with 1.4, a point exactly 1.4 away is accepted.
    auto near = [&](engine::Vec2 p) { return glm::length(p - s->position) < clearance; };
    std::vector<Path*> paths;
    map.GetAllInChildren(paths, true);
    for (Path* p : paths) {
        // Only road and sea paths can block a spot; paths of other kinds may pass over it.
        // Distances are taken to the points of each lane, not to the stretches between them.
        if (p->movement != MovementType::road && p->movement != MovementType::sea) continue;
        for (const Lane& lane : p->GetPath())
            for (const engine::Vec3& q : lane)
                if (near({q.x, q.y}))
                    return fmt::format("the spot ({}, {}) stands on road {}", s->position.x, s->position.y,
                                       p->gameObject().name);
    }
    std::vector<GunPoint*> points;
    map.GetAllInChildren(points, true);
    for (GunPoint* g : points)
        if (near(g->transform().position2()))
            return fmt::format("the spot ({}, {}) covers gun point {}", s->position.x, s->position.y, g->gameObject().name);
    return {};
}

// ---- CyperTron_Rig

void CyperTron_Rig::Awake() {
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    skeleton = Get<engine::SkeletonAnimator>();
    base_Healthy = Get<Base_Healthy>();
    // A plate whose part is not found still gets an entry, so that `plates_[i]` always belongs to
    // `plates[i]`. The rest pose is recorded now, before anything moves the plate, for Init to
    // restore.
    for (const Plate& p : plates) {
        PlateState st;
        if (GameObject* o = gameObject().Find(p.path)) {
            st.object = o->id();
            st.rest = o->transform.localPosition();
            st.restRotation = o->transform.localRotation();
        }
        plates_.push_back(st);
    }
    for (const During& d : during)
        if (GameObject* o = gameObject().Find(d.path)) during_.emplace_back(o->id(), d.state);
    if (GameObject* b = bar.empty() ? nullptr : gameObject().Find(bar)) bar_ = b->id();
}

void CyperTron_Rig::Start() {
    if (clipAnimation) {
        startToken_ = clipAnimation->Start.Add([this](const std::string& s) { OnStart(s); });
        completeToken_ = clipAnimation->Complete.Add([this](const std::string& s) { OnComplete(s); });
        eventToken_ = clipAnimation->Event.Add([this](const std::string&, const std::string& e) { OnEvent(e); });
    }
    if (base_Healthy) {
        base_Healthy->onHpChanged += [this](float hp, float max) { OnHp(hp, max); };
        base_Healthy->onTakeDamage += [this] {
            if (hitSound.empty() || engine::Time::time < nextHitSound_) return;
            nextHitSound_ = engine::Time::time + 0.3;
            PlaySound(hitSound);
        };
    }
}

void CyperTron_Rig::OnDestroy() {
    if (clipAnimation && !clipAnimation->destroyed()) {
        clipAnimation->Start.Remove(startToken_);
        clipAnimation->Complete.Remove(completeToken_);
        clipAnimation->Event.Remove(eventToken_);
    }
}

// Undoes all that Update does to a broken plate: place, turn, size, fade and hiding. The body is
// hidden before the idle state is set, and OnStart leaves it hidden until the first state other
// than idle.
void CyperTron_Rig::Init() {
    if (GameObject* b = gameObject().Find(body)) b->SetActive(false);
    for (auto& [id, state] : during_)
        if (GameObject* o = engine::Scene::Get(id)) o->SetActive(false);
    for (size_t i = 0; i < plates_.size(); ++i) {
        PlateState& st = plates_[i];
        st.broken = false;
        st.t = 0;
        if (GameObject* o = engine::Scene::Get(st.object)) {
            o->transform.SetLocalPosition(st.rest);
            o->transform.SetLocalRotation(st.restRotation);
            o->transform.SetLocalScale({1, 1});
            if (auto* sp = o->Get<engine::Sprite>()) sp->color.a = 1;
            o->SetActive(true);
        }
    }
    if (clipAnimation) clipAnimation->SetAnimation(idleState, 0);
}

// A plate counts from the moment it breaks, while it is still falling, and even if its part was
// not found.
int CyperTron_Rig::broken() const {
    return int(std::count_if(plates_.begin(), plates_.end(), [](const PlateState& p) { return p.broken; }));
}

void CyperTron_Rig::OnStart(const std::string& state) {
    if (GameObject* b = gameObject().Find(body); b && !b->activeSelf() && state != idleState) b->SetActive(true);
    if (skeleton) skeleton->Play(clipPrefix + state, state != idleState);
}

void CyperTron_Rig::OnEvent(const std::string& event) {
    if (event == landEvent)
        if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(1.2f, -1);
}

void CyperTron_Rig::OnComplete(const std::string& state) {
    // Every act ends in the idle stance; the dying clip holds its last frame until the robot goes.
    if (state == idleState || state == dieState || !clipAnimation) return;
    // This raises the clip player's start signal in turn, through which OnStart brings the
    // skeleton back to idle as well.
    clipAnimation->SetAnimation(idleState, 0.2f);
}

// The killing blow breaks no plates, since health of 0 returns early. One hit may break several:
// at 45 of 100, plates set to 0.7 and 0.5 go and one set to 0.3 stays. Healing does not bring a
// plate back before Init.
void CyperTron_Rig::OnHp(float hp, float max) {
    if (max <= 0 || hp <= 0) return;
    for (size_t i = 0; i < plates.size() && i < plates_.size(); ++i)
        if (!plates_[i].broken && hp / max < plates[i].breakAt) Break(i);
}

void CyperTron_Rig::Break(size_t i) {
    PlateState& st = plates_[i];
    // Marked before the part is looked up, so that a plate without one is not tried again at each
    // change of health.
    st.broken = true;
    st.t = 0;
    GameObject* o = engine::Scene::Get(st.object);
    if (!o) return;
    if (!breakEffect.empty()) PoolingManager::GetObjectPooled(breakEffect, o->transform.position() - engine::Vec3{0, 0, 1});
    if (!breakSound.empty()) PlaySound(breakSound);
    if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(0.3f, -1);
}

void CyperTron_Rig::Update() {
    // A plate that broke off is thrown aside, spinning and shrinking as it falls to the ground, and fades.
    const float dt = float(engine::Time::deltaTime);
    for (size_t i = 0; i < plates_.size() && i < plates.size(); ++i) {
        PlateState& st = plates_[i];
        if (!st.broken) continue;
        GameObject* o = engine::Scene::Get(st.object);
        if (!o || !o->activeSelf()) continue;
        st.t += dt;
        // The fall lasts 0.9 s and slows toward its end: halfway, `k` is 0.5 and `ease` 0.75, so
        // the plate is 0.825 of `fall` away, turned by 165 degrees and at about 0.74 of its size.
        // All is reckoned from the rest pose, not added up frame by frame, so the frame rate does
        // not change the path.
        const float k = std::min(st.t / 0.9f, 1.f);
        const float ease = 1 - (1 - k) * (1 - k);
        o->transform.SetLocalPosition(st.rest + engine::Vec3{plates[i].fall * (1.1f * ease), 0});
        o->transform.SetLocalRotation(st.restRotation + 220 * ease * (plates[i].fall.x < 0 ? 1 : -1));
        const float s = 1 - 0.35f * ease;
        o->transform.SetLocalScale({s, s});
        // Opaque for the first 0.6 of the fall, then fading evenly: at `k` 0.8 the alpha is 0.5.
        if (auto* sp = o->Get<engine::Sprite>()) sp->color.a = k < 0.6f ? 1 : std::max(0.f, 1 - (k - 0.6f) / 0.4f);
        // Hiding it also ends its motion, as the loop skips inactive plates.
        if (k >= 1) o->SetActive(false);
    }
    // The health bar stays level above the robot, however it stands (under it near the field's top edge).
    if (GameObject* b = engine::Scene::Get(bar_)) {
        b->transform.SetRotation(0);
        engine::Vec3 at = transform().position();
        // Set anew each frame, because the bar is a child of a robot that may be turned. With a
        // height of 2 and a limit of 3, a robot at y 4 has its bar at 2, and one at y 1 has it at
        // 3.
        const float dy = at.y > barBelowFrom ? -barHeight : barHeight;
        b->transform.SetPosition(engine::Vec3{at.x, at.y + dy, b->transform.position().z});
    }
    if (clipAnimation)
        for (auto& [id, state] : during_)
            if (GameObject* o = engine::Scene::Get(id)) {
                // Asking for the current state each frame also hides a part whose state was cut
                // off before it completed. Activity is switched only on a change.
                bool out = clipAnimation->IsAnimationCurrent(state);
                if (o->activeSelf() != out) o->SetActive(out);
            }
}

// ---- the content check

std::string CheckCyperTronOnMap(GameObject& boss, GameObject& map, engine::DataCheck& check) {
    // Another kind of boss: not this rule's business.
    if (!boss.Get<CyperTron_Action>() && !boss.Get<CyperTron_Stand>() && !boss.Get<CyperTron_Rig>()) return {};
    std::vector<std::string> faults;
    // The parts are the same on every map, so they are checked once per boss name, while the spot
    // below is checked for each map.
    if (check.FirstTime("cypertron-parts:" + boss.name)) {
        std::vector<std::string> missing;
        if (auto* d = boss.Get<CyperTron_Destroy>())
            for (const std::string& p : d->posExplosives)
                if (!boss.Find(p)) missing.push_back(p);
        if (auto* r = boss.Get<CyperTron_Rig>()) {
            for (const auto& p : r->plates)
                if (!boss.Find(p.path)) missing.push_back(p.path);
            for (const auto& d : r->during)
                if (!boss.Find(d.path)) missing.push_back(d.path);
        }
        if (auto* rockets = boss.Get<CyperTron_RocketAction>())
            for (const std::string& p : rockets->posAttacks)
                if (!boss.Find(p)) missing.push_back(p);
        if (!missing.empty()) {
            std::string list;
            for (auto& m : missing) list += (list.empty() ? "" : ", ") + m;
            faults.push_back("lacks the parts its template names: " + list);
        }
        // Reached by a boss that has only the stand or the rig. Of the robot's components, the
        // brain alone is required here.
        if (!boss.Get<CyperTron_Action>()) faults.push_back("has no CyperTron_Action");
    }
    if (auto* stand = boss.Get<CyperTron_Stand>())
        if (std::string f = stand->Fault(map); !f.empty()) faults.push_back(f);
    // Faults are joined with semicolons into one line; an empty result means the boss passes on
    // this map.
    std::string all;
    for (auto& f : faults) all += (all.empty() ? "" : "; ") + f;
    return all;
}

}  // namespace redoubt
