/*
 * Resolves shots that strike at once along a straight line, and draws the beams and flashes that
 * go with them. ShootAlongSight deals damage after asking SightLine; beams are pooled Line objects
 * whose ends, life test and drop callback are handed over as lambdas, so what is drawn and what is
 * hit are worked out separately. BeamChains keeps members and beams as parallel lists and shortens
 * both when a beam drops. GunAnim stands apart from this: Shot sets values that Update runs down.
 */
#include "units/Hitscan.h"

#include "units/GunAttack.h"
#include "units/GunPowers.h"

#include <algorithm>

#include "battle/FindTarget.h"
#include "battle/Line.h"
#include "battle/Props.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Extensions.h"

namespace redoubt {

REGISTER_COMPONENT(GunAnim)

using engine::GameObject;
using engine::ObjectId;
using engine::Vec2;
using engine::Vec3;

// A barrier mask of 0 skips the test, and the line counts as clear. The call has a side effect: a
// Barrier in the way takes a hit each time, so it belongs to a shot and not to the drawing of a
// beam, which uses CutAim.
bool SightLine(engine::Scene& scene, Vec2 from, GameObject& target, uint32_t barriers, Vec3* hitPoint) {
    Vec3 aim = Body::Anchor(target).position();
    if (barriers)
        if (auto hit = engine::Physics::Linecast(scene, from, Vec2{aim.x, aim.y}, barriers)) {
            if (hitPoint) *hitPoint = Vec3{hit->point, hit->collider->transform().position().z};
            if (auto* b = hit->collider->gameObject().Get<Barrier>()) b->TakeDamage();
            return false;
        }
    if (hitPoint) *hitPoint = aim;
    return true;
}

bool ShootAlongSight(engine::Component& shooter, Vec2 from, GameObject& target, uint32_t barriers, float amount,
                     Vec3* hitPoint) {
    if (!SightLine(shooter.scene(), from, target, barriers, hitPoint)) return false;
    if (auto* d = target.Get<IDamageable>()) d->TakeDamage(&shooter, amount);
    return true;
}

namespace {

/// The aim point of a live member, cut at the first barrier from `from` (a cut point lies at z 0).
Vec3 CutAim(engine::Scene& scene, Vec3 from, GameObject& target, uint32_t barriers) {
    Vec3 aim = Body::Anchor(target).position();
    if (barriers)
        if (auto hit = engine::Physics::Linecast(scene, Vec2{from.x, from.y}, Vec2{aim.x, aim.y}, barriers))
            return Vec3{hit->point, 0};
    return aim;
}

bool Contains(const std::vector<ObjectId>& v, ObjectId id) { return std::find(v.begin(), v.end(), id) != v.end(); }

}  // namespace

void SkillBeamShot(engine::Component& part, ObjectId& beam, const engine::TemplateRef& source, GameObject& target,
                   uint32_t barriers, engine::Vec2 from, Gun_Attack* root, Gun_Skill* skill, float damage) {
    if (!skill || !skill->IsSkilling()) return;
    HoldSkillBeam(part, beam, source, target, barriers,
                  [root, skill] { return root && root->canAction() && skill->IsSkilling(); });
    ShootAlongSight(part, from, target, barriers, damage);
}

void HoldSkillBeam(engine::Component& part, ObjectId& beam, const engine::TemplateRef& source, GameObject& target,
                   uint32_t barriers, std::function<bool()> holds) {
    GameObject* b = engine::Scene::Get(beam);
    if (!b || !b->activeInHierarchy()) {
        if (source.empty()) return;
        Vec3 p = part.transform().position();
        b = PoolingManager::GetObjectPooled(source, Vec3{p.x, p.y, p.z - 1});
        if (!b) return;
        beam = b->id();
    }
    Line* line = b->Get<Line>();
    if (!line) return;
    ObjectId t = target.id();
    engine::Component* from = &part;
    // The slot is kept by address, so `beam` must be a variable that outlives the connection, and
    // so must `part`.
    ObjectId* slot = &beam;
    ObjectId self = b->id();
    // The last aim point is remembered, so the beam's end stays put once the target object is
    // gone.
    Vec3 lastAim = Body::Anchor(target).position();
    line->Connect([from] { return from->transform().position(); },
                  [from, t, barriers, lastAim]() mutable {
                      if (GameObject* g = engine::Scene::Get(t))
                          lastAim = CutAim(from->scene(), from->transform().position(), *g, barriers);
                      return lastAim;
                  },
                  [t, holds = std::move(holds)] {
                      GameObject* g = engine::Scene::Get(t);
                      if (!g || !g->activeInHierarchy() || !holds()) return false;
                      auto* h = g->Get<IHealthy>();
                      return !h || h->IsLife();
                  },
                  [slot, self] {
                      // Only the beam that still owns the slot may empty it; a late drop of an
                      // older beam must leave its successor's id alone.
                      if (*slot == self) *slot = {};
                  });
}

// ---- BeamChains

BeamChains::Chain* BeamChains::Find(ObjectId primary) {
    for (auto& c : chains)
        if (c.primary == primary) return &c;
    return nullptr;
}

// The reference points into the `chains` vector and holds until another chain is added or Clear
// runs. Drop leaves an emptied chain in place, which keeps the reference used by Serve good and
// lets Add find the chain again.
BeamChains::Chain& BeamChains::Add(ObjectId primary) {
    if (Chain* c = Find(primary)) return *c;
    chains.push_back(Chain{primary, {}, {}});
    return chains.back();
}

Vec3 BeamChains::LinkStart(const Chain& c, size_t i) const {
    if (i > 0)
        if (GameObject* prev = engine::Scene::Get(c.members[i - 1])) return Body::Anchor(*prev).position();
    return part->transform().position();
}

void BeamChains::Serve(Chain& chain, GameObject& primary, int limit, float jump,
                       const std::vector<GameObject*>& candidates, float damage) {
    if (int(chain.members.size()) < limit) {
        if (!Contains(chain.members, primary.id())) {
            chain.members.push_back(primary.id());
            chain.beams.push_back({});
        }
        // The reach is measured from the newest member, not from the primary. With limit 3, jump 2
        // and candidates at x = 0, 1.5 and 3, a primary at 0 brings in 1.5 and then 3, although 3
        // is too far from the primary itself. List order decides, not the smallest distance.
        int cap = std::min(limit, int(candidates.size()));
        while (int(chain.members.size()) < cap) {
            GameObject* last = engine::Scene::Get(chain.members.back());
            if (!last) break;
            Vec2 at = last->transform.position2();
            GameObject* next = nullptr;
            for (GameObject* c : candidates)
                if (glm::length(c->transform.position2() - at) < jump && !Contains(chain.members, c->id())) {
                    next = c;
                    break;
                }
            if (!next) break;
            chain.members.push_back(next->id());
            chain.beams.push_back({});
        }
    }
    ObjectId owner = chain.primary;
    // The size is read afresh on every turn, because a beam that drops during the walk shortens
    // both lists. Damage is not split: every member the walk reaches with a clear line is dealt
    // the full amount.
    for (size_t i = 0; i < chain.members.size(); ++i) {
        ObjectId m = chain.members[i];
        GameObject* target = engine::Scene::Get(m);
        if (!target) break;
        GameObject* held = engine::Scene::Get(chain.beams[i]);
        if ((!held || !held->activeInHierarchy()) && !beamSource.empty()) {
            Vec3 p = part->transform().position();
            GameObject* beam = PoolingManager::GetObjectPooled(beamSource, Vec3{p.x, p.y, p.z - 1});
            Line* line = beam ? beam->Get<Line>() : nullptr;
            if (line) {
                chain.beams[i] = beam->id();
                // Ids are captured instead of pointers, as the beam may outlast the unit. The
                // first member has an empty id here, so `start` falls through to the part.
                ObjectId prev = i > 0 ? chain.members[i - 1] : ObjectId{};
                bool first = i == 0;
                engine::Component* from = part;
                auto start = [from, prev] {
                    if (GameObject* g = engine::Scene::Get(prev)) return Body::Anchor(*g).position();
                    return from->transform().position();
                };
                Vec3 lastAim = Body::Anchor(*target).position();
                line->Connect(start,
                              [this, start, m, lastAim]() mutable {
                                  if (GameObject* g = engine::Scene::Get(m))
                                      lastAim = CutAim(part->scene(), start(), *g, barriers);
                                  return lastAim;
                              },
                              [this, m, first] {
                                  GameObject* g = engine::Scene::Get(m);
                                  if (!g || (canAction && !canAction()) || !finder) return false;
                                  return first ? finder->TargetAcceptInRange(*g) : finder->AcceptTarget(*g);
                              },
                              [this, owner, m] { Drop(owner, m); });
                // A beam that fails at once has taken its member (and those after it) out already.
                if (i >= chain.members.size() || chain.members[i] != m) break;
            }
        }
        Vec3 f = LinkStart(chain, i);
        // The shot starts where the drawn link starts. A barrier ends the walk, so members beyond
        // it take nothing this time, yet they stay in the chain.
        if (!ShootAlongSight(*part, Vec2{f.x, f.y}, *target, barriers, damage)) break;
    }
}

// Later members hang on the dropped one, so the whole tail goes: A, B, C losing B gives k = 1 and
// leaves A. Losing A gives k = 0, which empties the chain and reports the primary. An unknown
// chain or member is ignored, which covers a callback that comes after Clear.
void BeamChains::Drop(ObjectId primary, ObjectId member) {
    Chain* c = Find(primary);
    if (!c) return;
    auto it = std::find(c->members.begin(), c->members.end(), member);
    if (it == c->members.end()) return;
    size_t k = size_t(it - c->members.begin());
    // The member's own beam is fading out; those after it go at once.
    for (size_t j = k + 1; j < c->beams.size(); ++j)
        if (GameObject* b = engine::Scene::Get(c->beams[j])) b->SetActive(false);
    c->members.resize(k);
    c->beams.resize(k);
    if (k == 0 && onPrimaryLost) onPrimaryLost(primary);
}

// onPrimaryLost is not called from here, so an owner with its own list of primaries must reset it
// itself.
void BeamChains::Clear() {
    for (auto& c : chains)
        for (ObjectId b : c.beams)
            if (GameObject* g = engine::Scene::Get(b)) g->SetActive(false);
    chains.clear();
}

int BeamChains::BeamCount() const {
    int n = 0;
    for (auto& c : chains)
        for (ObjectId b : c.beams)
            if (GameObject* g = engine::Scene::Get(b); g && g->activeInHierarchy()) ++n;
    return n;
}

// ---- GunAnim

void GunAnim::Awake() {
    barrel_ = barrel.empty() ? nullptr : gameObject().Find(barrel);
    muzzle_ = muzzle.empty() ? nullptr : gameObject().Find(muzzle);
    if (barrel_) barrelHome_ = barrel_->transform.localPosition();
    if (muzzle_) muzzle_->SetActive(false);
}

void GunAnim::SetBool(const std::string& name, bool value) {
    if (name == "attack") attack_ = value;
}

void GunAnim::Shot() {
    kick_ = 1;
    flash_ = flashTime;
    if (muzzle_) {
        muzzle_->SetActive(true);
        engine::Random* r = engine::Services::random;
        float f = r ? r->Range(0.8f, 1.2f) : 1.f;
        muzzle_->transform.SetLocalScale(Vec2{f, r ? r->Range(0.8f, 1.25f) : 1.f});
        // shots_ advances only when smoke is set, as the test stops at its first false part; with
        // smokeEvery 6 the wisp comes on shots 6, 12 and so on. Checking smokeEvery > 0 first also
        // keeps % from dividing by zero.
        if (!smoke.empty() && smokeEvery > 0 && ++shots_ % smokeEvery == 0) {
            if (GameObject* s = PoolingManager::GetObjectPooled(smoke, muzzle_->transform.position()))
                s->transform.SetRotation(muzzle_->transform.rotation());
        }
    }
}

void GunAnim::Trace(Vec3 to) {
    if (tracer.empty()) return;
    Vec3 from = (muzzle_ ? muzzle_ : &gameObject())->transform.position();
    GameObject* t = PoolingManager::GetObjectPooled(tracer, Vec3{from.x, from.y, from.z - 0.05f});
    Line* line = t ? t->Get<Line>() : nullptr;
    if (!line) return;
    line->Connect([from] { return from; }, [to] { return to; }, nullptr, nullptr);
    Extensions::SetOff(*t, tracerTime);
}

// Update does not run while the component is disabled, so a kick or flash in progress would
// otherwise stay frozen on the gun.
void GunAnim::OnDisable() {
    attack_ = false;
    kick_ = flash_ = 0;
    if (barrel_) barrel_->transform.SetLocalPosition(barrelHome_);
    if (muzzle_) muzzle_->SetActive(false);
}

void GunAnim::Update() {
    float dt = engine::Time::deltaTime;
    if (barrel_) {
        // kick_ falls evenly from 1 to 0 over recoverTime, and a recoverTime of 0 shows no kick.
        // With recoil 0.06 and recoverTime 0.08, 0.04 s after a shot kick_ is 0.5, k is 0.25 and
        // the barrel stands 0.015 behind its home.
        kick_ = recoverTime > 0 ? std::max(0.f, kick_ - dt / recoverTime) : 0.f;
        // The kick eases back: quick out, slower home.
        float k = kick_ * kick_;
        barrel_->transform.SetLocalPosition(barrelHome_ - Vec3{recoil * k, 0, 0});
    }
    if (muzzle_ && flash_ > 0) {
        flash_ -= dt;
        if (flash_ <= 0) muzzle_->SetActive(false);
    }
}

}  // namespace redoubt
