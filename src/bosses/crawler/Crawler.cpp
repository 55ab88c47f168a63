/*
 * Runs the Crawler's fight as one coroutine, Crawler_Action::IEAction: wait for its wave, enter,
 * then dig to a hole and use skills until it is the last enemy, and leave. Digging belongs to
 * Crawler_Movement and attacking to the Crawler_SkillAction components; the brain starts one at a
 * time and polls moving() or running() until it is done. Crawler_Destroy handles a kill instead,
 * and both ways out call Uncount, so the Crawler leaves the enemy count once. The last part
 * registers a rule that checks whether a map can carry the Crawler.
 */
#include "bosses/crawler/Crawler.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "battle/Enemy.h"
#include "battle/GamePlay.h"
#include "battle/Hits.h"
#include "battle/Pool.h"
#include "battle/Props.h"
#include "battle/Screen.h"
#include "battle/Waves.h"
#include "bosses/crawler/CrawlerSkills.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "foundation/ClipAnimation.h"
#include "foundation/Curves.h"
#include "foundation/Pooling.h"
#include "foundation/UnitData.h"

namespace redoubt {

REGISTER_COMPONENT(Crawler_Movement)
REGISTER_COMPONENT(Crawler_Action)
REGISTER_COMPONENT(ClawlerLeg)
REGISTER_COMPONENT(Crawler_Destroy)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {
// A missing clip animation or state counts as 0 s, so a dig without it goes on without that wait.
float ClipLength(ClipAnimation* clip, const std::string& state) {
    const engine::AnimationClip* c = clip ? clip->GetClip(state) : nullptr;
    return c ? c->Length() : 0.f;
}

engine::Transform& PartOr(const engine::Component& c, const std::string& path) {
    if (!path.empty())
        if (GameObject* o = c.gameObject().Find(path)) return o->transform;
    return c.transform();
}

// Brings an angle into the range from -180 up to, but not including, 180. For 270, fmod(450, 360)
// is 90 and the result is -90. For -190, fmod gives -10, the correction makes it 350 and the
// result is 170.
float Wrap180(float degrees) {
    float d = std::fmod(degrees + 180.f, 360.f);
    if (d < 0) d += 360.f;
    return d - 180.f;
}
}  // namespace

// ---- Crawler_Movement

void Crawler_Movement::Awake() {
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    crawler_ThrowEggs = Get<Crawler_ThrowEggs>();
}

engine::Transform& Crawler_Movement::BodyRotate() const { return PartOr(*this, bodyRotate); }

bool Crawler_Movement::isMoving() const {
    return clipAnimation && (clipAnimation->IsAnimationCurrent(stateHide) || clipAnimation->IsAnimationCurrent(stateApear));
}

engine::Routine Crawler_Movement::IESetDestination(Vec3 position) {
    destination = position;
    if (clipAnimation) clipAnimation->SetAnimation(stateHide, 0.2f);
    co_await engine::Seconds(ClipLength(clipAnimation, stateHide));
    // Eggs are thrown only if begin was already set, and each dig sets it right after, so a dig
    // that starts with it clear throws none. The body has not moved yet, so the eggs leave from
    // the old hole.
    if (begin && crawler_ThrowEggs) crawler_ThrowEggs->Fire();
    begin = true;
    co_await engine::Seconds(2);
    BodyRotate().SetLocalRotation(0);
    // The jump happens between the two clips, while the Crawler is hidden. Only x and y change;
    // the body keeps its own z.
    transform().SetPosition(Vec3{destination.x, destination.y, transform().position().z});
    if (clipAnimation) clipAnimation->SetAnimation(stateApear, 0.2f);
    co_await engine::Seconds(ClipLength(clipAnimation, stateApear));
}

engine::Routine Crawler_Movement::IERun(Vec3 position) {
    co_await IESetDestination(position);
    moving_ = false;
}

// A stopped IERun never reaches the line that clears moving_, so it is cleared here; otherwise
// whoever waits for the dig to end would wait forever.
void Crawler_Movement::Halt() {
    StopAllRoutines();
    moving_ = false;
}

// The flag goes up before the routine starts, so a caller can wait on it straight away. A dig
// already under way is not stopped: wait for it to end before asking for another, as
// Crawler_Action does.
void Crawler_Movement::SetDestination(Vec3 position) {
    moving_ = true;
    StartRoutine(IERun(position));
}

// ---- Crawler_SkillAction

void Crawler_SkillAction::Awake() {
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    base_Data = gameObject().GetInParent<Base_Data>();
}

// Null when there is no Base_Data above, or when its current data is not a CrawlerData, so callers
// must check.
const CrawlerData* Crawler_SkillAction::data() const {
    return dynamic_cast<const CrawlerData*>(base_Data ? base_Data->currentData.get() : nullptr);
}

engine::Transform& Crawler_SkillAction::BodyRotate() const { return PartOr(*this, bodyRotate); }

void Crawler_SkillAction::Action() {
    StopAllRoutines();
    running_ = true;
    StartRoutine(IERun());
}

// Wraps the skill's own IEAction so that the telegraph goes out and running_ drops whenever the
// skill finishes. Stop repeats both steps because a stopped routine does not get this far.
engine::Routine Crawler_SkillAction::IERun() {
    co_await IEAction();
    ShowTelegraph(false);
    running_ = false;
}

void Crawler_SkillAction::Stop() {
    StopAllRoutines();
    ShowTelegraph(false);
    running_ = false;
}

void Crawler_SkillAction::ShowTelegraph(bool on) {
    if (telegraph.empty()) return;
    if (GameObject* t = gameObject().Find(telegraph)) t->SetActive(on);
}

Vec2 Crawler_SkillAction::AimPoint(GameObject& target) {
    if (auto* body = target.Get<Body>()) return body->Center().position2();
    return target.transform.position2();
}

// The body faces down at rotation 0, so a point straight below needs no turn. A point practically
// on top of the body has no direction, and the present rotation is kept.
float Crawler_SkillAction::AimRotation(Vec2 point) const {
    Vec2 d = point - BodyRotate().position2();
    if (glm::length(d) < 1e-5f) return BodyRotate().rotation();
    return Quaternion2D::FromToRotation(Vec2{0, -1}, d);
}

float Crawler_SkillAction::AngleTo(float degrees) const { return std::fabs(Wrap180(degrees - BodyRotate().rotation())); }

// Turns by the shorter way and at most speed * deltaTime degrees. From 10 toward 350 the
// difference wraps to -20; at 90 degrees per second and a frame of 0.1 s the turn is -9, ending at
// 1. The speed must not be negative, or the limits given to clamp would be reversed.
void Crawler_SkillAction::TurnToward(float degrees, float speed) {
    engine::Transform& body = BodyRotate();
    float delta = Wrap180(degrees - body.rotation());
    float step = speed * engine::Time::deltaTime;
    float turn = std::clamp(delta, -step, step);
    body.SetRotation(body.rotation() + turn);
}

// ---- Crawler_Action

void Crawler_Action::Awake() {
    crawler_Movement = Get<Crawler_Movement>();
    crawler_SkillActions = gameObject().GetAll<Crawler_SkillAction>();
    base_Data = Get<Base_Data>();
    base_Healthy = Get<Base_Healthy>();
}

void Crawler_Action::Start() {
    pointFlags = HolesOf(Inviroment::GetObject("CrawlerHoleFlags"));
    if (pointFlags.size() < 2)
        spdlog::error("Crawler: the map has {} hole(s) under CrawlerHoleFlags; it needs two to dig between",
                      pointFlags.size());
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { Clean(); };
    // The map carries the Crawler from the start of the battle: once everything of it has woken, it is
    // initialised, once, as a pooled enemy would be by its spawner.
    if (auto* init = Get<ObjectInit>()) init->Init();
}

std::vector<Vec3> Crawler_Action::HolesOf(GameObject* flags) {
    std::vector<Vec3> holes;
    if (flags)
        for (GameObject* child : flags->children()) holes.push_back(child->transform.position());
    return holes;
}

// Takes the present hole out of the choice so that each dig leads elsewhere: from B among A, B and
// C it picks A or C. Exact comparison works because the present point was itself copied from the
// list. With nothing else to choose the Crawler stays where it is, and without a random service it
// takes the first hole left.
Vec3 Crawler_Action::PickHole(const std::vector<Vec3>& holes, Vec3 current) {
    std::vector<Vec3> copy = holes;
    auto same = std::find_if(copy.begin(), copy.end(), [&](const Vec3& p) { return p == current; });
    if (same != copy.end()) copy.erase(same);
    if (copy.empty()) return current;
    int i = engine::Services::random ? engine::Services::random->Range(0, int(copy.size())) : 0;
    return copy[size_t(i)];
}

void Crawler_Action::Init() {
    StopAllRoutines();
    // The claw damage comes from the current data and is written into the collision object at each
    // Init. If the object, its component or the data is missing, the damage it already had stays.
    if (GameObject* claws = gameObject().Find(collision))
        if (auto* c = claws->Get<ObjectCollision>())
            if (auto* d = dynamic_cast<const CrawlerData*>(base_Data ? base_Data->currentData.get() : nullptr))
                c->damage = d->damageClaw;
    StartRoutine(IEAction());
}

void Crawler_Action::MoveRandom() {
    pointCurrent = PickHole(pointFlags, pointCurrent);
    if (crawler_Movement) crawler_Movement->SetDestination(pointCurrent);
}

void Crawler_Action::Uncount() {
    // Makes the call harmless before the entrance, when the Crawler was never counted, and on a
    // second call.
    if (!counted) return;
    counted = false;
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
}

// Stopping the brain alone would leave a running skill going, since each skill runs its own
// routine. A dig is halted separately, by Crawler_Destroy.
void Crawler_Action::Clean() {
    StopAllRoutines();
    for (Crawler_SkillAction* s : crawler_SkillActions) s->Stop();
}

engine::Routine Crawler_Action::IEAction() {
    co_await engine::EndOfFrame();
    co_await engine::Until([] { return GamePlay_Data::WaveCurrent() > 3; });
    co_await engine::Seconds(waitEntrance);

    if (auto* c = GamePlay_Controller::Instance()) c->CallWarningBoss(bossName);
    if (auto* music = FindScreenPart<IBattleMusic>()) music->PlayMusicBoss();
    if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(3, 0.05f);
    PlaySound("crawler_roar");
    entered = true;
    counted = true;
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);

    while (true) {
        auto* waves = GamePlay_SpawnEnemies::Instance();
        // The Crawler counts itself, so a count below 2 means nobody else is left. It is checked
        // only between rounds, so a dig or skill under way is finished first.
        if (waves && waves->canAllEnemies && GamePlay_Data::CountEnemies() < 2) break;
        MoveRandom();
        if (crawler_Movement) co_await engine::Until([this] { return !crawler_Movement->moving(); });
        // Up to three skills follow each dig. An attempt with none ready costs 1 s, so a round
        // without skills still takes 3 s and the loop never spins. The ready list is rebuilt each
        // time because using a skill can change what is available.
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<Crawler_SkillAction*> ready;
            for (Crawler_SkillAction* s : crawler_SkillActions)
                if (s->CanAction()) ready.push_back(s);
            if (ready.empty()) {
                co_await engine::Seconds(1);
                continue;
            }
            int pick = engine::Services::random ? engine::Services::random->Range(0, int(ready.size())) : 0;
            Crawler_SkillAction* skill = ready[size_t(pick)];
            skill->Action();
            co_await engine::Until([skill] { return !skill->running(); });
            co_await engine::Seconds(restAfterSkill);
        }
    }

    // The way out: one last dig, to beyond the map's edge.
    if (crawler_Movement) {
        crawler_Movement->SetDestination(kCrawlerExit);
        co_await engine::Until([this] { return !crawler_Movement->moving(); });
    }
    pointCurrent = kCrawlerExit;
    ended = true;
    spdlog::info("Crawler: dug away off the field");
    // The Crawler leaves the count only once the last dig is over, so it still counts as an enemy
    // while digging away.
    Uncount();
    gameObject().SetActive(false);
}

// ---- Crawler_Destroy

void Crawler_Destroy::OnKnockedDown() {
    paid = Enemy_Destroy::Reward(price);
    spdlog::info("Crawler: killed, paying {}", paid);
    GamePlay_Data::SetMoney(GamePlay_Data::Money() + paid);
    // A kill before the entrance does not change the enemy count, because Uncount acts only on a
    // Crawler that was counted.
    if (auto* brain = Get<Crawler_Action>()) brain->Uncount();
    // A dead Crawler digs no further: a dig under way ends where it is, and throws no eggs.
    if (auto* m = Get<Crawler_Movement>()) m->Halt();
    if (!wreck.empty()) {
        Vec3 at = transform().position();
        if (GameObject* w = PoolingManager::GetObjectPooled(wreck, Vec3{at.x, at.y, at.z + 0.5f})) {
            if (auto* m = Get<Crawler_Movement>()) w->transform.SetRotation(m->BodyRotate().rotation());
        }
    }
    if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(2, 0.12f);
    PlaySound("crawler_death");
    // The base class runs last, after everything here that still reads the Crawler's position and
    // body rotation.
    Object_Destroy::OnKnockedDown();
}

// ---- what a map needs to carry the Crawler

namespace {

// Searches depth first, starting with the root itself, and returns the first object of that name.
GameObject* FindNamed(GameObject& root, const std::string& name) {
    if (root.name == name) return &root;
    for (GameObject* c : root.children())
        if (GameObject* f = FindNamed(*c, name)) return f;
    return nullptr;
}

// Returns the first fault found, as the place in the map and the reason, or an empty fault if the
// map will do. A boss without Crawler_Action passes at once.
DataSpawnEnemy::MapFault CheckHoles(GameObject& boss, GameObject& map) {
    if (!boss.Get<Crawler_Action>()) return {};
    GameObject* flags = FindNamed(map, "CrawlerHoleFlags");
    if (!flags) {
        GameObject* env = map.Find("Inviroment");
        return {env ? "children.Inviroment" : "children",
                "it has no CrawlerHoleFlags (an object tagged Inviroment under its Inviroment, whose children are "
                "the holes the Crawler digs between)"};
    }
    // The exact place can be named only when the flags sit under an object called Inviroment;
    // anywhere else the fault points at the map's children as a whole.
    std::string at = flags->parent() && flags->parent()->name == "Inviroment" ? "children.Inviroment.children.CrawlerHoleFlags"
                                                                                : "children";
    if (flags->tag != "Inviroment") return {at, "its CrawlerHoleFlags must be tagged Inviroment, or the Crawler cannot find it"};
    // Positions as the battle will see them: the map stands at the origin.
    std::vector<Vec3> holes;
    for (GameObject* c : flags->children()) {
        Vec3 p = c->transform.localPosition() + flags->transform.localPosition();
        if (flags->parent()) p += flags->parent()->transform.localPosition();
        holes.push_back(p);
        // Holes must keep half a unit inside the field's edge on both axes.
        if (std::fabs(p.x) > Base_Healthy::kHalfWidth - 0.5f || std::fabs(p.y) > Base_Healthy::kHalfHeight - 0.5f)
            return {at + ".children." + c->name, "hole " + c->name + " lies outside the field, where the Crawler cannot be hurt"};
    }
    if (holes.size() < 2)
        return {at, "its CrawlerHoleFlags holds " + std::to_string(holes.size()) +
                        " hole(s); the Crawler needs at least two to dig between"};
    bool road = false;
    GameObject* holder = map.Find("Paths");
    for (GameObject* child : holder ? holder->children() : map.children())
        if (auto* p = child->Get<Path>())
            if (p->way == WayType::normal && p->movement == MovementType::road) {
                road = true;
                const Lanes& lanes = p->GetPath();
                // One short lane is enough to reject the road: 10 points fail, 11 pass. Paths of
                // another kind are not checked and do not count as a road.
                if (lanes.empty() || std::any_of(lanes.begin(), lanes.end(), [](const Lane& l) { return l.size() <= 10; }))
                    return {"children." + child->name,
                            "road " + child->name + " is too short for the Crawler's eggs: every lane needs more than ten points"};
            }
    if (!road) return {"children", "it has no normal road for the Crawler's eggs to land on"};
    return {};
}

// The value itself means nothing: initialising the constant runs the lambda, which adds the check
// to the shared list of map rules at program start, with no call from elsewhere.
const bool kHoleRule = [] {
    DataSpawnEnemy::MapBossRules().push_back([](const DataSpawnEnemy::MapBossCheck& c) { c.InMap(CheckHoles(c.boss, c.map)); });
    return true;
}();

}  // namespace

}  // namespace redoubt
