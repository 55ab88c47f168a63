/*
 * Holds the components shared by the spider bosses, linked mostly by events instead of direct
 * calls. Health handlers are hooked in Start, while Init puts back state that an earlier life may
 * have left behind, such as the blast mark, the dying flag and the clip speed. Animation clips
 * drive the beams: an event string reaches OnEvent, which switches a SpiderLaser, and that shows
 * or hides its picture. The burning itself runs in a routine that starts when SpiderBeam is
 * enabled. Both the death routine and the road's end lower the enemy count by one.
 */
#include "bosses/spider/SpiderParts.h"

#include <algorithm>
#include <charconv>

#include "battle/GamePlay.h"
#include "battle/Hits.h"
#include "battle/PathMovement.h"
#include "battle/Pool.h"
#include "battle/Screen.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Routine.h"
#include "foundation/ClipAnimation.h"

namespace redoubt {

REGISTER_COMPONENT(Spider_Element)
REGISTER_COMPONENT(Spider_Hit)
REGISTER_COMPONENT(Spider_Destroy)
REGISTER_COMPONENT(Spider_EndRoad)
REGISTER_COMPONENT(SpiderAnimationEvent)
REGISTER_COMPONENT(SpiderLaser)
REGISTER_COMPONENT(SpiderBeam)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Gives -1 for an empty list, which would become a huge index once cast to size_t, so both callers
// test for emptiness first. Without a random service the first entry is taken.
int RandomIndex(size_t n) {
    if (n == 0) return -1;
    return engine::Services::random ? engine::Services::random->Range(0, int(n)) : 0;
}

}  // namespace

// ---- Spider_Element

void Spider_Element::Awake() {
    // The walk starts at the parent because this component implements both interfaces and would
    // otherwise find itself. Each pointer keeps the nearest ancestor that offers it, so the two
    // may come from different objects.
    for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
        if (!movementData) movementData = p->Get<IMovementData>();
        if (!enemyMovement) enemyMovement = p->Get<IEnemyMovement>();
    }
}

MovementType Spider_Element::movementType() const {
    return movementData ? movementData->movementType() : MovementType::road;
}

float Spider_Element::distanceExit() { return enemyMovement ? enemyMovement->distanceExit() : 0.f; }

// ---- Spider_Hit

void Spider_Hit::Awake() { base_Healthy = Get<Base_Healthy>(); }

void Spider_Hit::Init() { hpMark = base_Healthy ? 0.9f * base_Healthy->maxHp() : 0.f; }

void Spider_Hit::Start() {
    if (base_Healthy) base_Healthy->onHpChanged += [this](float hp, float max) { OnHpChanged(hp, max); };
}

void Spider_Hit::OnHpChanged(float currentHp, float maxHp) {
    // With a maximum of 1000 the mark starts at 900. One hit down to 650 gives one blast and moves
    // the mark to 800; the next change, still below it, gives another and moves it to 700. A big
    // loss is thus caught up over later changes.
    if (currentHp >= hpMark) return;
    GameObject* points = gameObject().Find(posExplosive);
    // A missing holder puts the blast on this object; a holder without children puts it on the
    // holder itself.
    GameObject* at = points ? points : &gameObject();
    if (points && !points->children().empty()) at = points->children()[size_t(RandomIndex(points->children().size()))];
    Vec3 p = at->transform.position();
    PoolingManager::GetObjectPooled(explosiveSource, Vec3{p.x, p.y, p.z - 1});
    PlaySound("enemies_explosive_4");
    hpMark -= 0.1f * maxHp;
}

// ---- Spider_Destroy

void Spider_Destroy::Awake() {
    base_Healthy = Get<Base_Healthy>();
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
}

// Undoes what IEDestroy leaves: its last step sets the clip speed to 0, so a reused spider would
// stand frozen, and with `dying` still set its next death would be ignored.
void Spider_Destroy::Init() {
    dying = false;
    if (clipAnimation) clipAnimation->SetSpeed(1);
    if (GameObject* w = gameObject().Find(brokenObj)) w->SetActive(false);
}

void Spider_Destroy::Start() {
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { OnKnockedDown(); };
}

void Spider_Destroy::OnKnockedDown() {
    if (dying) return;  // one death, one sequence
    dying = true;
    StartRoutine(IEDestroy());
}

// With four blast points the chain takes 1.5 s, as no pause follows the last one. Adding 2 s
// before the wreck and 1 s after it, the count drops 4.5 s after the knock-down. A path that is
// not found loses its blast but keeps its sound and its pause.
engine::Routine Spider_Destroy::IEDestroy() {
    if (clipAnimation) clipAnimation->SetAnimation(stateDie, 0);
    // Ids are kept instead of pointers because a blast may be gone before the chain ends; each is
    // looked up again below.
    std::vector<engine::ObjectId> blasts;
    for (size_t i = 0; i < posExplosives.size(); ++i) {
        if (GameObject* at = gameObject().Find(posExplosives[i])) {
            if (GameObject* e = PoolingManager::GetObjectPooled(effSouce, *at)) {
                e->transform.SetLocalPosition(Vec3{0, 0, -3});
                blasts.push_back(e->id());
            }
        }
        if (!sounds.empty()) PlaySound(sounds[size_t(RandomIndex(sounds.size()))]);
        if (i + 1 < posExplosives.size()) co_await engine::Seconds(0.5);
    }
    // Freed from the hull, a blast is not switched off along with a part listed in hideOnWreck.
    // Its world position is read before the parent changes and written back afterwards, so it
    // stays in place.
    for (engine::ObjectId id : blasts)
        if (GameObject* e = engine::Scene::Get(id)) {
            Vec3 p = e->transform.position();
            e->SetParent(nullptr);
            e->transform.SetPosition(p);
        }
    PoolingManager::GetObjectPooled(effEndSource, transform().position());
    co_await engine::Seconds(2);
    if (GameObject* w = gameObject().Find(brokenObj)) w->SetActive(true);
    for (const std::string& path : hideOnWreck)
        if (GameObject* o = gameObject().Find(path)) o->SetActive(false);
    co_await engine::Seconds(1);
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
    if (clipAnimation) clipAnimation->SetSpeed(0);
}

// ---- Spider_EndRoad

void Spider_EndRoad::OnEnd() {
    GamePlay_Data::SetHealthy(0);
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
    base_Healthy_->SetCurrentHp(0);
}

// ---- SpiderAnimationEvent

void SpiderAnimationEvent::Vibrate(float intensity) {
    if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(0.5f, intensity);
}

void SpiderAnimationEvent::Awake() { clipAnimation = gameObject().GetInChildren<ClipAnimation>(true); }

void SpiderAnimationEvent::Start() {
    if (!clipAnimation) return;
    // Both handlers capture `this`, so their tokens are kept for OnDestroy to remove them.
    eventToken_ = clipAnimation->Event.Add([this](const std::string&, const std::string& e) { OnEvent(e); });
    completeToken_ = clipAnimation->Complete.Add([this](const std::string& state) {
        const engine::AnimationClip* clip = clipAnimation->GetClip(state);
        if (!clip || clip->loop || state == idleState) return;
        if (std::find(holdStates.begin(), holdStates.end(), state) != holdStates.end()) return;
        // Another clip may have been started by the time this one reports its end; the test keeps
        // idle from cutting it off.
        if (clipAnimation->IsAnimationCurrent(state)) clipAnimation->SetAnimation(idleState, 0.2f);
    });
}

void SpiderAnimationEvent::OnDestroy() {
    // The animation can sit on a child and may be destroyed before this component, hence the
    // second test.
    if (clipAnimation && !clipAnimation->destroyed()) {
        clipAnimation->Event.Remove(eventToken_);
        clipAnimation->Complete.Remove(completeToken_);
    }
}

// Splits at the first space only, so "LaserOn Body/Top" gives the name "LaserOn" and the path
// "Body/Top", and an argument may itself contain spaces. Without a space the argument is empty.
void SpiderAnimationEvent::OnEvent(const std::string& event) {
    const size_t space = event.find(' ');
    const std::string name = event.substr(0, space);
    const std::string arg = space == std::string::npos ? std::string() : event.substr(space + 1);
    if (name == "Vibrate") {
        // from_chars leaves `v` untouched when the argument is empty or not a number, so 0.05 is
        // the default intensity.
        float v = 0.05f;
        std::from_chars(arg.data(), arg.data() + arg.size(), v);
        Vibrate(v);
    } else if (name == "PlaySound") {
        PlaySound(arg);
    } else if (name == "LaserOn" || name == "LaserOff") {
        if (GameObject* o = gameObject().Find(arg))
            if (auto* l = o->Get<SpiderLaser>()) l->SetEnabled(name == "LaserOn");
    }
}

// ---- SpiderLaser

void SpiderLaser::Off(GameObject& root, const std::string& path) {
    if (GameObject* o = root.Find(path))
        if (auto* l = o->Get<SpiderLaser>()) l->SetEnabled(false);
}

void SpiderLaser::Show(bool on) {
    if (GameObject* o = gameObject().Find(laserObj)) o->SetActive(on);
}

// ---- SpiderBeam

void SpiderBeam::OnEnable() { StartRoutine(IEBurn()); }

// Searches upward from the parent and passes over a Base_Data that has no attack data; the first
// one that has it decides. With none found the beam does no harm.
float SpiderBeam::DamagePerSecond() const {
    if (damage > 0) return damage;
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* d = p->Get<Base_Data>())
            if (const AttackData* a = d->attackData()) return a->damage;
    return 0;
}

engine::Routine SpiderBeam::IEBurn() {
    while (true) {
        const Vec2 from = transform().position2();
        const Vec2 dir = transform().right();
        const uint32_t mask = LayerMaskOf(layerTarget);
        float nearest = length;
        // The box is centred halfway along the beam: with length 18 and width 0.45 the centre lies
        // 9 units out and the box measures 18 by 0.9.
        for (engine::Collider* c : engine::Physics::OverlapBox(scene(), from + dir * (length / 2), Vec2{length, width * 2},
                                                               engine::AngleOf(dir), mask)) {
            GameObject& unit = c->gameObject();
            if (!IsVisibleUnit(unit)) continue;
            if (auto* h = unit.Get<IHealthy>(); h && !h->IsLife()) continue;
            // At 40 damage a second and an interval of 0.25 s each tick takes 10. Changing the
            // interval therefore alters how often the beam hurts, not its damage per second.
            if (auto* d = unit.Get<IDamageable>()) d->TakeDamage(this, DamagePerSecond() * interval);
            // The distance is measured along the beam and serves the glow alone. The nearest
            // target does not shield those behind it.
            nearest = std::min(nearest, glm::dot(unit.transform.position2() - from, dir));
        }
        if (GameObject* hit = gameObject().Find(hitObj)) {
            hit->SetActive(nearest < length);
            hit->transform.SetLocalPosition(Vec3{nearest, 0, hit->transform.localPosition().z});
        }
        co_await engine::Seconds(interval);
    }
}

}  // namespace redoubt
