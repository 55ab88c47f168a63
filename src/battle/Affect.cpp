/*
 * Runs the status effects of one unit by counting overlapping applications. A call such as Slow or
 * Burn checks that the unit is alive and not immune, attaches a pooled effect object if none of
 * that effect is running, and starts a routine that ends this one application. The last end, or
 * CleanAffects for everything at once, takes the object off again. Slow, freeze, stun and shield
 * share StartTimed and EndTimed; burn, vulnerability and healing have routines of their own. The
 * tint components at the end recolour sprites for frozen units and hacked guns.
 */
#include "battle/Affect.h"

#include <algorithm>

#include "battle/Hits.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

namespace redoubt {

REGISTER_COMPONENT(Base_Affect)
REGISTER_COMPONENT(FrozenFace)
REGISTER_COMPONENT(OverHitFace)

using engine::GameObject;
using engine::ObjectId;
using engine::Scene;

namespace {
// Indexed by Timed, so the order must stay that of the enum: slowed, frozen, stunned, shielded.
const char* const kTimedNames[] = {Base_Affect::kSlow, Base_Affect::kFreeze, Base_Affect::kStun, Base_Affect::kShield};
}

void Base_Affect::Awake() {
    // Any of the three may be missing, so their uses test for null. Without an IHealthy, Alive is
    // false and the unit takes no effect at all.
    damageable_ = Get<IDamageable>();
    healthy_ = Get<IHealthy>();
    heal_ = Get<IHeal>();
    std::vector<engine::Animator*> found;
    gameObject().GetAllInChildren(found);
    animators_.assign(found.begin(), found.end());
}

int& Base_Affect::Count(Timed t) {
    switch (t) {
        case kSlowed: return countSlow;
        case kFrozen: return countFreeze;
        case kStunned: return countStun;
        default: return countShield;
    }
}

bool Base_Affect::Alive() const { return healthy_ && healthy_->IsLife(); }

float Base_Affect::vulnerableValue() const {
    // Starting from 0 gives 0 for an empty list as well as for one whose entries have all run out.
    float v = 0;
    for (float x : vulnerableValues) v = std::max(v, x);
    return v;
}

GameObject* Base_Affect::effectObject(const char* name) const {
    for (int t = 0; t < kTimedCount; ++t)
        if (std::string_view(kTimedNames[t]) == name) return Scene::Get(effects_[t]);
    if (std::string_view(kBurn) == name) return Scene::Get(effectBurn_);
    if (std::string_view(kVulnerable) == name) return Scene::Get(effectVulnerable_);
    if (std::string_view(kImmunity) == name) return Scene::Get(effectImmunity_);
    return nullptr;
}

GameObject* Base_Affect::effectImmunity() const { return Scene::Get(effectImmunity_); }

GameObject* Base_Affect::Attach(const char* name) {
    GameObject* e = PoolingManager::GetObjectPooled(std::string(name));
    if (!e) return nullptr;
    e->SetParent(Body::Anchor(gameObject()).owner(), false);
    e->transform.SetLocalPosition({0, 0, -1});
    e->transform.SetLocalScale({1, 1});
    return e;
}

void Base_Affect::Detach(ObjectId& effect, bool later) {
    GameObject* e = Scene::Get(effect);
    // The slot is emptied even when the object is already gone, so a later lookup finds nothing
    // instead of a stale id.
    effect = {};
    if (!e) return;
    if (later) {
        e->SetParent(nullptr, true);
        e->transform.SetLocalZ(e->transform.localPosition().z - 1000);
        SwitchOffLater(*e, 2);
    } else {
        e->SetParent(nullptr, true);
        e->SetActive(false);
    }
}

void Base_Affect::ShowImmunity() {
    GameObject* shown = Scene::Get(effectImmunity_);
    // While one immunity object is still active, further blocked effects add no second one.
    if (shown && shown->activeSelf()) return;
    GameObject* e = PoolingManager::GetObjectPooled(std::string(kImmunity));
    if (!e) return;
    engine::Vec3 at = Body::Anchor(gameObject()).position();
    e->transform.SetPosition(engine::Vec3{at.x, at.y, at.z - 1});
    e->SetParent(&gameObject(), true);
    effectImmunity_ = e->id();
}

void Base_Affect::ApplyAnimationSpeeds() {
    // Worked out afresh from the counts, so it must run after a count has changed. Slowed and
    // frozen gives 0.5 * 0 * 1 = 0; when the freeze ends first, the same product gives 0.5 again.
    float speed = (IsSlow() ? 0.5f : 1.f) * (IsFreeze() ? 0.f : 1.f) * (IsStun() ? 0.f : 1.f);
    for (auto& a : animators_)
        if (auto* anim = a.Get()) anim->speed = speed;
}

// ---- timed effects

void Base_Affect::StartTimed(Timed t, float time) {
    int& count = Count(t);
    if (count <= 0) {
        // If the pool has no object, the effect still runs and is counted, only without a picture.
        if (GameObject* e = Attach(kTimedNames[t])) effects_[t] = e->id();
        if (t == kFrozen) FrozenFace::Force(*Body::Anchor(gameObject()).owner());
    }
    // Each application ends on its own; at a count of 0 every earlier end has come.
    if (count <= 0) ends_[t].clear();
    ++count;
    if (t != kShielded) ApplyAnimationSpeeds();
    // The id is kept so that CleanAffects can stop this end. Two slows of 3 s, started at 0 s and
    // 2 s, take the count to 1, 2, back to 1 at 3 s and to 0 at 5 s.
    ends_[t].push_back(StartRoutine(IEEnd(t, time)));
}

engine::Routine Base_Affect::IEEnd(Timed t, float time) {
    co_await engine::Seconds(time);
    EndTimed(t);
}

void Base_Affect::EndTimed(Timed t) {
    int& count = Count(t);
    --count;
    ApplyAnimationSpeeds();
    if (count > 0) return;
    if (t == kShielded) {
        Detach(effects_[t], false);
        return;
    }
    if (Scene::Get(effects_[t])) Detach(effects_[t], true);
    if (t == kFrozen) FrozenFace::Clean(*Body::Anchor(gameObject()).owner());
}

void Base_Affect::Slow(float, float time) {
    if (!Alive()) return;
    if (!canSlow) return ShowImmunity();
    StartTimed(kSlowed, time);
}

void Base_Affect::Freeze(float time) {
    if (!Alive()) return;
    if (!canFreeze) return ShowImmunity();
    StartTimed(kFrozen, time);
}

void Base_Affect::Stun(float time) {
    if (!Alive()) return;
    if (!canStun) return ShowImmunity();
    StartTimed(kStunned, time);
}

void Base_Affect::BuffShield(float time) {
    if (!Alive()) return;
    StartTimed(kShielded, time);
}

// ---- burn, vulnerability, healing

void Base_Affect::Burn(float damage, float time) {
    if (!Alive()) return;
    if (!canBurn) return ShowImmunity();
    // IEBurn raises the count itself, so this test has to come before the routine starts.
    if (countBurn <= 0)
        if (GameObject* e = Attach(kBurn)) effectBurn_ = e->id();
    StartRoutine(IEBurn(damage, time));
}

engine::Routine Base_Affect::IEBurn(float damage, float time) {
    // Remembered to notice a clean-up that happens inside TakeDamage. That clean-up has already
    // set the count to 0, so running on to EndBurn would take it to -1.
    uint64_t cleaning = cleanings_;
    ++countBurn;
    float t = time;
    while (t > 0) {
        if (damageable_) damageable_->TakeDamage(nullptr, damage);
        if (cleaning != cleanings_) co_return;  // the tick ended the unit, and its effects with it
        // A part of a second costs a whole tick: a time of 2.5 ticks at 2.5, 1.5 and 0.5, three
        // times in all, and the burn ends after 3 s.
        t -= 1;
        co_await engine::Seconds(1);
    }
    EndBurn();
}

void Base_Affect::EndBurn() {
    --countBurn;
    if (countBurn <= 0) Detach(effectBurn_, true);
}

void Base_Affect::Vulnerable(float time, float value) {
    if (!Alive()) return;
    if (!canVulnerable) return ShowImmunity();
    if (countVulnerable <= 0)
        if (GameObject* e = Attach(kVulnerable)) effectVulnerable_ = e->id();
    StartRoutine(IEVulnerable(time, value));
}

engine::Routine Base_Affect::IEVulnerable(float time, float value) {
    ++countVulnerable;
    vulnerableValues.push_back(value);
    // The index stays good because entries are zeroed, never erased singly, while others run. With
    // 0.3 for 5 s and 0.5 for 2 s, the list after 2 s is {0.3, 0} and the unit falls back to 0.3.
    size_t index = vulnerableValues.size() - 1;
    co_await engine::Seconds(time);
    if (index < vulnerableValues.size()) vulnerableValues[index] = 0;
    EndVulnerable();
}

void Base_Affect::EndVulnerable() {
    --countVulnerable;
    if (countVulnerable > 0) return;
    Detach(effectVulnerable_, false);
    // Emptied only once no application is left, since a running one still holds an index into the
    // list.
    vulnerableValues.clear();
}

void Base_Affect::Healing(float healOneSecond, float time) {
    if (!Alive()) return;
    StartRoutine(IEHealing(healOneSecond, time));
}

engine::Routine Base_Affect::IEHealing(float healOneSecond, float time) {
    uint64_t cleaning = cleanings_;
    ++countHealing;
    float t = time;
    while (t > 0) {
        if (heal_ && heal_->CanHeal()) heal_->Heal(healOneSecond);
        if (cleaning != cleanings_) co_return;
        t -= 1;
        co_await engine::Seconds(1);
    }
    EndHealing();
}

// ---- clean-up

void Base_Affect::CleanAffects() {
    // Raised before anything else, so a burn or healing routine whose own tick led here sees the
    // change and returns.
    ++cleanings_;
    for (int t = 0; t < kTimedCount; ++t) {
        for (engine::RoutineId id : ends_[t]) StopRoutine(id);
        ends_[t].clear();
        // A count of 1 makes EndTimed take the path of the last end, however many applications
        // were running. For an effect that was not running, there is no object to detach and the
        // count is simply 0 again.
        Count(Timed(t)) = 1;
        EndTimed(Timed(t));
    }
    countVulnerable = 1;
    EndVulnerable();
    // Ends the burn, vulnerability and healing routines still waiting; otherwise they would lower
    // counts that are reset here.
    StopAllRoutines();
    countBurn = 1;
    EndBurn();
    countHealing = 0;
}

// ---- tints

namespace {

void TintFrozen(GameObject& o, bool on) {
    // An object with an ObjectHit keeps its look, but its children are still visited.
    if (!o.Get<ObjectHit>())
        if (auto* s = o.Get<engine::Sprite>()) s->frozen = on;
    for (GameObject* ch : o.children()) TintFrozen(*ch, on);
}

}  // namespace

void FrozenFace::Force(GameObject& target) {
    auto* f = target.Get<FrozenFace>();
    if (!f) f = target.Add<FrozenFace>();
    f->SetFrozen(1);
}

// The component stays on the object with the tint off, and the next Force uses it again.
void FrozenFace::Clean(GameObject& target) {
    if (auto* f = target.Get<FrozenFace>()) f->SetFrozen(0);
}

void FrozenFace::SetFrozen(float strength) {
    // The tint is a plain switch here: any strength above 0 turns it on in full.
    bool on = strength > 0;
    TintFrozen(gameObject(), on);
    // The overlay sprites that the unit's Body lists take the tint too.
    if (auto* body = gameObject().GetInParent<Body>())
        for (auto& path : body->Renderers)
            if (GameObject* r = body->gameObject().Find(path))
                if (!r->Get<ObjectHit>())
                    if (auto* s = r->Get<engine::Sprite>()) s->frozen = on;
}

void OverHitFace::Force(GameObject& target) {
    auto* f = target.Get<OverHitFace>();
    if (!f) f = target.Add<OverHitFace>();
    f->SetOverHit(1);
}

void OverHitFace::Clean(GameObject& target) {
    if (auto* f = target.Get<OverHitFace>()) f->SetOverHit(0);
}

void OverHitFace::SetOverHit(float strength) {
    std::vector<engine::Sprite*> sprites;
    gameObject().GetAllInChildren(sprites, true);
    for (auto* s : sprites) {
        if (s->gameObject().Get<ObjectHit>()) continue;
        ObjectId id = s->gameObject().id();
        // The blend starts from the colour kept at first sight, not the current one, so repeated
        // calls don't deepen the tint and strength 0 gives the kept colour back. At strength 1,
        // white under the default red becomes (1, 0.5, 0.5).
        auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.object == id; });
        if (it == kept_.end()) {
            kept_.push_back({id, s->color});
            // push_back may move the list's storage, so the iterator is taken anew.
            it = kept_.end() - 1;
        }
        // Half-way to the tint at full strength, so the gun still reads as itself.
        s->color = engine::Color::Lerp(it->color, c.WithAlpha(it->color.a), 0.5f * std::clamp(strength, 0.f, 1.f));
    }
}

}  // namespace redoubt
