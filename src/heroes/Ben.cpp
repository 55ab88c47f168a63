/*
 * Fires chained laser beams for a hero and runs its overcharge, its jump and its rotors. Attack
 * fills a list of primary targets, ChainStep grows a chain of units from a primary, and HitLink
 * gives a link its pooled beam and deals the damage. Chains and beams sit in two maps keyed by the
 * primary's id; when a beam disconnects, its callback leads to Dropped, which empties both entries
 * for that primary. The overcharge acts through the IsSkill flag, which the lasers read for chain
 * length, leap and damage. The jump holds fire through IsMoving, which canAttack reads.
 */
#include "heroes/Ben.h"

#include <algorithm>
#include <cmath>

#include "battle/FindTarget.h"
#include "battle/Health.h"
#include "battle/Hits.h"
#include "battle/Line.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/ClipAnimation.h"
#include "foundation/Extensions.h"
#include "heroes/Hero.h"
#include "units/Hitscan.h"

namespace redoubt {

REGISTER_COMPONENT(Ben_Attack)
REGISTER_COMPONENT(Ben_ActiveSkill)
REGISTER_COMPONENT(Ben_Motor)
REGISTER_COMPONENT(Ben_Rotate)

using engine::GameObject;
using engine::ObjectId;
using engine::Vec2;
using engine::Vec3;

namespace {

// Index in the high 32 bits, generation in the low: index 2, generation 5 gives 0x200000005. A
// later object with the same index but another generation therefore gets its own key.
uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }

// Null when there is no data or the record is of another type; damage() then adds no bonus.
const BenData* LevelRecord(const Hero_Data* d) { return d ? dynamic_cast<const BenData*>(d->heroData()) : nullptr; }

bool Contains(const std::vector<ObjectId>& v, ObjectId id) { return std::find(v.begin(), v.end(), id) != v.end(); }

// An object can still be found by id after it is marked destroyed, so both are checked. Ids are
// kept across frames and resolved here at each use.
GameObject* Live(ObjectId id) {
    GameObject* g = engine::Scene::Get(id);
    return g && !g->destroyed() ? g : nullptr;
}

/// The end of a beam from `from` at the unit's aim point, cut at the first barrier across (at z 0).
Vec3 BeamEnd(engine::Scene& scene, Vec3 from, GameObject& unit, uint32_t barriers) {
    Vec3 aim = Body::Anchor(unit).position();
    // The segment is tested in x and y only, and an empty mask skips the test.
    if (barriers)
        if (auto hit = engine::Physics::Linecast(scene, Vec2{from.x, from.y}, Vec2{aim.x, aim.y}, barriers))
            return Vec3{hit->point, 0};
    return aim;
}

}  // namespace

// ---- the lasers

void Ben_Attack::Awake() {
    Drone_Attack::Awake();
    activeSkill = Get<Ben_ActiveSkill>();
    hero_Data = Get<Hero_Data>();
    ben_Motor = Get<Ben_Motor>();
    hero_AutoHeal = Get<Hero_AutoHeal>();
    // The mask is built once, so a later change to layerBarrier has no effect on it.
    barriers_ = LayerMaskOf(layerBarrier);
}

void Ben_Attack::Init() {
    // Beams and chains left from earlier use are dropped before the base class sets itself up.
    OnIdle();
    Drone_Attack::Init();
}

// The overcharge bonus is added after the base class has worked out its figure: a base of 10 and a
// bonus of 5 give 15.
float Ben_Attack::damage() const {
    float d = Drone_Attack::damage();
    if (activeSkill && activeSkill->IsSkill)
        if (const BenData* rec = LevelRecord(hero_Data)) d += rec->damageLaserActivateSkill;
    return d;
}

// The running beams ask this too, so a jump drops the beams already connected as well as holding
// back new shots.
bool Ben_Attack::canAttack() const { return Drone_Attack::canAttack() && !(ben_Motor && ben_Motor->IsMoving); }

bool Ben_Attack::hasIntrinsic1() const {
    const HeroDatabase* db = hero_Data ? hero_Data->heroDatabase() : nullptr;
    return db && db->IsUnlockIntrinsic(1);
}

// How far the chain may leap from one unit to the next: twice the finder's range in overcharge, so
// 8 for a range of 4, and otherwise 1.
float Ben_Attack::distanceSpread() const {
    if (activeSkill && activeSkill->IsSkill && base_FindTarget) return base_FindTarget->GetRange() * 2;
    return 1;
}

Vec3 Ben_Attack::EmitterPosition() const {
    GameObject* e = posAttack.empty() ? nullptr : gameObject().Find(posAttack);
    return e ? e->transform.position() : transform().position();
}

// Null means this primary has no entry; an empty chain means its beams were dropped. The pointer
// goes stale when OnIdle clears the map.
const std::vector<ObjectId>* Ben_Attack::ChainOf(ObjectId primary) const {
    auto it = targetsActiveSpread.find(Key(primary));
    return it == targetsActiveSpread.end() ? nullptr : &it->second;
}

// Entries whose beam has been switched off stay in the map until replaced or cleared, so activity
// is checked and not just presence.
int Ben_Attack::BeamCount() const {
    int n = 0;
    for (auto& [primary, beams] : laserActivateSpread)
        for (auto& [link, beam] : beams)
            if (GameObject* b = Live(beam); b && b->activeInHierarchy()) ++n;
    return n;
}

void Ben_Attack::Attack(GameObject&) {
    if (hero_AutoHeal) hero_AutoHeal->Action();
    Base_FindTarget* finder = base_FindTarget;
    if (!finder) return;
    // Only free places are filled. Primaries already held keep theirs until their first link drops
    // or OnIdle clears the list.
    if (int(targetsActive.size()) < maxAttack) {
        std::vector<GameObject*> candidates = finder->FindTargets();
        size_t count = std::min(candidates.size(), size_t(maxAttack));
        for (size_t i = 0; i < count && int(targetsActive.size()) < maxAttack; ++i) {
            GameObject* c = candidates[i];
            if (finder->TargetInRange(*c) && !Contains(targetsActive, c->id())) targetsActive.push_back(c->id());
        }
    }
    // A chain that drops while it is served can take its primary out of the list.
    std::vector<ObjectId> primaries = targetsActive;
    for (ObjectId p : primaries)
        if (Contains(targetsActive, p)) ChainStep(p);
}

void Ben_Attack::ChainStep(ObjectId primary) {
    GameObject* first = Live(primary);
    if (!first) return;
    std::vector<ObjectId>& chain = targetsActiveSpread[Key(primary)];
    // The bare lookup creates the beam entry, so both maps hold this primary even if the step
    // stops below for want of an emitter.
    laserActivateSpread[Key(primary)];
    bool skill = activeSkill && activeSkill->IsSkill;
    // The count includes the primary, so 2 means a single leap. A chain that is already longer, as
    // after an overcharge ends, is not shortened here.
    int n = skill ? 8 : hasIntrinsic1() ? 2 : 1;
    if (int(chain.size()) < n) {
        if (!Contains(chain, primary)) chain.push_back(primary);
        std::vector<GameObject*> candidates = base_FindTarget->FindTargets();
        // No chain can have more links than there are candidates: with three in reach of the
        // finder, an overcharge asks for 3 and not 8.
        n = std::min(n, int(candidates.size()));
        float leap = distanceSpread();
        while (int(chain.size()) < n) {
            GameObject* last = Live(chain.back());
            if (!last) break;
            Vec2 at = last->transform.position2();
            GameObject* next = nullptr;
            // Takes the first candidate that fits in the finder's order, not the nearest. The leap
            // is measured from the last link: with a leap of 1, units at 0, 0.8 and 1.6 can all
            // join.
            for (GameObject* c : candidates)
                if (glm::length(c->transform.position2() - at) < leap && !Contains(chain, c->id())) {
                    next = c;
                    break;
                }
            if (!next) break;
            chain.push_back(next->id());
        }
    }
    if (posAttack.empty() || !gameObject().Find(posAttack)) return;
    Vec3 from = EmitterPosition();
    // The chain is looked up again on each pass because HitLink can empty it through Dropped; a
    // size kept from before would then run past the end.
    for (size_t i = 0; i < targetsActiveSpread[Key(primary)].size(); ++i) {
        ObjectId link = targetsActiveSpread[Key(primary)][i];
        GameObject* g = Live(link);
        // The first link that is gone or not hit ends the pass, so the links behind it take no
        // damage this time.
        if (!g || !HitLink(primary, i, from)) break;
        from = Body::Anchor(*g).position();
    }
}

// Reuses the link's beam while it is active and otherwise takes one from the pool. If the pool
// gives no beam with a Line, the damage is still dealt.
bool Ben_Attack::HitLink(ObjectId primary, size_t index, Vec3 from) {
    std::vector<ObjectId>& chain = targetsActiveSpread[Key(primary)];
    ObjectId link = chain[index];
    GameObject* g = Live(link);
    if (!g) return false;
    auto& beams = laserActivateSpread[Key(primary)];
    GameObject* beam = Live(beams.count(Key(link)) ? beams[Key(link)] : ObjectId{});
    if (!beam || !beam->activeInHierarchy()) {
        beam = PoolingManager::GetObjectPooled(laserSource, EmitterPosition());
        if (Line* line = beam ? beam->Get<Line>() : nullptr) {
            ObjectId beamId = beam->id();
            // Recorded before Connect, since the beam's rule may fail inside that call and Dropped
            // acts only on a beam it finds in the map.
            beams[Key(link)] = beamId;
            PlaySound("ben_laser_shoots");
            // The callbacks capture ids and not pointers, because the beam can outlast the hero or
            // either unit.
            ObjectId self = gameObject().id();
            ObjectId prev = index > 0 ? chain[index - 1] : ObjectId{};
            bool firstLink = index == 0;
            std::string emitter = posAttack;
            uint32_t barriers = barriers_;
            // The beam starts at the previous link while that lives, else at the emitter, else at
            // the hero, so a lost link does not leave it without a start.
            auto start = [self, prev, emitter] {
                if (GameObject* p = Live(prev)) return Body::Anchor(*p).position();
                GameObject* me = Live(self);
                GameObject* e = me ? me->Find(emitter) : nullptr;
                return e ? e->transform.position() : me ? me->transform.position() : Vec3{0, 0, 0};
            };
            // Keeps the last known end, so the beam holds its place when the target disappears
            // instead of jumping elsewhere.
            Vec3 lastEnd = Body::Anchor(*g).position();
            line->Connect(start,
                          [start, link, barriers, lastEnd]() mutable {
                              if (GameObject* t = Live(link)) lastEnd = BeamEnd(t->scene(), start(), *t, barriers);
                              return lastEnd;
                          },
                          [self, link, firstLink] {
                              GameObject* me = Live(self);
                              auto* attack = me ? me->Get<Ben_Attack>() : nullptr;
                              GameObject* t = Live(link);
                              // Only the first link must stay within the hero's range. Later links
                              // may lie beyond it as long as the finder still accepts them.
                              if (!attack || !t || !attack->canAttack() || !attack->base_FindTarget) return false;
                              Base_FindTarget* f = attack->base_FindTarget;
                              return f->AcceptTarget(*t) && (!firstLink || f->TargetInRange(*t));
                          },
                          [self, primary, link, beamId] {
                              GameObject* me = Live(self);
                              if (auto* attack = me ? me->Get<Ben_Attack>() : nullptr) attack->Dropped(primary, link, beamId);
                          });
            // A beam whose rule fails at once has emptied its chain already.
            if (!Contains(targetsActiveSpread[Key(primary)], link)) return false;
        }
    }
    return ShootAlongSight(*this, Vec2{from.x, from.y}, *g, barriers_, damage());
}

void Ben_Attack::Dropped(ObjectId primary, ObjectId link, ObjectId beam) {
    auto beamsIt = laserActivateSpread.find(Key(primary));
    if (beamsIt == laserActivateSpread.end()) return;
    auto at = beamsIt->second.find(Key(link));
    // A beam of a chain that has been emptied already is on its way out.
    if (at == beamsIt->second.end() || !(at->second == beam)) return;
    std::vector<ObjectId>& chain = targetsActiveSpread[Key(primary)];
    // Losing the first link frees the primary's place in targetsActive. Losing a later one clears
    // the chain but keeps the primary, so the next Attack builds the chain anew.
    if (!chain.empty() && chain.front() == link) std::erase(targetsActive, primary);
    for (auto& [k, b] : beamsIt->second)
        if (GameObject* o = Live(b); o && o->activeInHierarchy() && !(b == beam)) Extensions::SetOff(*o, 0.2f);
    // With the entries gone, late callbacks from the other beams find no match and return early.
    beamsIt->second.clear();
    chain.clear();
}

void Ben_Attack::OnIdle() {
    targetsActive.clear();
    for (auto& [primary, beams] : laserActivateSpread)
        for (auto& [link, beam] : beams)
            if (GameObject* o = Live(beam)) {
                // The callback is removed before the beam is switched off; a drop reported at that
                // moment would have Dropped clear the map this loop is walking.
                if (auto* line = o->Get<Line>()) line->onDisconnected = nullptr;
                o->SetActive(false);
            }
    laserActivateSpread.clear();
    targetsActiveSpread.clear();
}

// ---- the overcharge

void Ben_ActiveSkill::Action(Vec3 position, std::function<void(float)> callBack) {
    Hero_ActiveSkill::Action(position, std::move(callBack));
    PoolingManager::GetObjectPooled(shockwaveSource, transform().position());
    StartRoutine(IEOvercharge(timeAction()));
}

// The flag stays up for the given seconds of game time, and the lasers read it afresh at each
// shot.
engine::Routine Ben_ActiveSkill::IEOvercharge(float seconds) {
    IsSkill = true;
    co_await engine::Seconds(seconds);
    IsSkill = false;
}

void Ben_ActiveSkill::OnDestroyObject() {
    End();
    // Lowered here too, as the routine may not reach its last line once the object goes.
    IsSkill = false;
}

// ---- the jump

void Ben_Motor::Awake() {
    Base_Motor::Awake();
    gameObject().GetAllInChildren<ClipAnimation>(clipAnimations, true);
    gameObject().GetAllInChildren<Ben_Rotate>(ben_Rotates, true);
    attack = Get<Drone_Attack>();
}

// A new destination stops the jump under way, and that jump's callBack is not called; only a jump
// that runs to its end reports true. The voice plays and the target is reset even when the hero is
// inactive.
void Ben_Motor::SetDestination(Vec3 goal, std::function<void(bool)> callBack) {
    if (!voices.empty()) {
        engine::Random fallback;
        engine::Random& r = engine::Services::random ? *engine::Services::random : fallback;
        PlaySound(voices[size_t(r.Range(0, int(voices.size())))]);
    }
    if (attack) attack->ResetTarget();
    if (!gameObject().activeInHierarchy()) return;
    StopAllRoutines();
    StartRoutine(IEJump(goal, std::move(callBack)));
}

// Plays the state on at most three animations, but the length returned is the first one's. With no
// such clip it is 0, and the caller's wait is then zero seconds.
float Ben_Motor::PlayAll(const std::string& state) {
    float length = 0;
    for (size_t i = 0; i < clipAnimations.size() && i < 3; ++i)
        if (const engine::AnimationClip* clip = clipAnimations[i]->SetAnimation(state, 0.2f); clip && i == 0)
            length = clip->Length();
    return length;
}

engine::Routine Ben_Motor::IEJump(Vec3 goal, std::function<void(bool)> callBack) {
    IsMoving = true;
    // The goal's own depth is ignored; the hero keeps its present z.
    goal.z = transform().position().z;
    co_await engine::Seconds(PlayAll(stateFadeOut));
    for (Ben_Rotate* r : ben_Rotates) r->SpeedUp();
    // The move is instant and falls between the two clips, after the fade-out has finished.
    transform().SetPosition(goal);
    co_await engine::Seconds(PlayAll(stateFadeIn));
    PlayAll(stateIdle);
    // Cleared before the callback, so code run from there already finds the hero at rest.
    IsMoving = false;
    if (callBack) callBack(true);
}

// ---- the rotors

void Ben_Rotate::SpeedUp() {
    timeSpeedUp = 2;
    speed = maxSpeed * 20;
}

void Ben_Rotate::Update() {
    float dt = engine::Time::deltaTime;
    if (timeSpeedUp > 0) timeSpeedUp -= dt;
    else if (speed != maxSpeed) {
        // After the two-second hold, speed returns at 50 times maxSpeed a second: from 20 times
        // down to 1 takes 19 / 50 = 0.38 s. The absolute value keeps the step positive for rotors
        // with a negative maxSpeed, and the clamp stops it overshooting.
        float step = dt * std::abs(maxSpeed) * 50;
        speed = speed > maxSpeed ? std::max(maxSpeed, speed - step) : std::min(maxSpeed, speed + step);
    }
    transform().SetLocalRotation(transform().localRotation() + (speed * 10 * dt));
}

}  // namespace redoubt
