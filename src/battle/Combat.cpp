/*
 * Carries a combat unit from its initialisation to its return to the pool. Base_Data gives it a
 * private copy of its stats, and Body tells others where to aim. When its health reports the
 * knock-down, Object_Destroy plays the blasts over several frames and only then hands the unit to
 * the pool. Blasts and timed switch-offs run as routines, so objects needed after a wait are kept
 * by id and looked up again.
 */
#include "battle/Combat.h"

#include <spdlog/spdlog.h>

#include "battle/Health.h"
#include "battle/Screen.h"
#include "engine/content/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"

namespace redoubt {

REGISTER_COMPONENT(ObjectInit)
REGISTER_COMPONENT(ObjectID)
REGISTER_COMPONENT(Body)
REGISTER_COMPONENT(Base_Data)
REGISTER_COMPONENT(Object_Data)
REGISTER_COMPONENT(Object_Destroy)
REGISTER_COMPONENT(BossInit)

using engine::GameObject;

// One hidden part is enough to hide the unit; an object with no IVisible at all counts as visible.
bool IsVisibleUnit(const GameObject& o) {
    for (auto& c : o.components())
        if (!c->destroyed())
            if (auto* v = engine::As<IVisible>(c.get()); v && !v->IsVisible()) return false;
    return true;
}

// ---- ObjectInit

void ObjectInit::Init() { PoolingObject::InitObject(gameObject()); }

void ObjectInit::DestroyObject() { PoolingObject::DestroyObject(gameObject()); }

void ObjectInit::LogLayer() {
    int l = gameObject().layer;
    const auto& names = engine::Layers::PhysicsNames();
    spdlog::info("{}", l);
    // A layer number outside the name table logs an empty name instead of reading past its end.
    spdlog::info("{}", l >= 0 && size_t(l) < names.size() ? names[size_t(l)] : std::string());
}

void ObjectInit::OnEnable() {
    if (initAwake) Init();
}

// ---- Body

engine::Transform& Body::Center() const {
    // A named child that cannot be found falls back to the unit's own transform, so callers get a
    // usable point in every case.
    if (!center.empty())
        if (GameObject* c = gameObject().Find(center)) return c->transform;
    return transform();
}

engine::Transform& Body::Anchor(GameObject& unit) {
    if (auto* b = unit.Get<Body>()) return b->Center();
    return unit.transform;
}

// ---- Base_Data

const BaseData* Base_Data::Source() const {
    if (!asset.empty())
        if (auto* d = engine::Content::Get().Data<BaseData>(asset)) return d;
    return &data;
}

void Base_Data::ResetData() {
    const BaseData* s = Source();
    // Replacing the copy frees the old one: a pointer taken from currentData or attackData()
    // before this call must not be used after it. A source of null gives default stats.
    currentData = s ? s->Clone() : std::make_unique<BaseData>();
}

void Base_Data::Awake() { ResetData(); }

// ---- Object_Destroy

void Object_Destroy::Awake() {
    base_Healthy = Get<Base_Healthy>();
    body = Get<Body>();
    // A unit knocked down in the frame it was first set on the map, before its start hook, is still paid
    // for, counted off and cleaned up; from the start hook on it answers after the parts that listen there.
    if (base_Healthy) base_Healthy->onKnockedDown += [this] {
        // Just one of the two listeners acts on a knock-down: this one until Start sets
        // `listening_`, the one added there afterwards. Without the flag the unit would be
        // destroyed twice.
        if (!listening_) OnKnockedDown();
    };
}

void Object_Destroy::Start() {
    listening_ = true;
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { OnKnockedDown(); };
}


void Object_Destroy::OnKnockedDown() { StartRoutine(IEDestroy()); }

void Object_Destroy::PlayRandomSound() {
    if (sounds.empty()) return;
    // Without a random source the first sound is played.
    int i = engine::Services::random ? engine::Services::random->Range(0, int(sounds.size())) : 0;
    PlaySound(sounds[size_t(i)]);
}

engine::Routine Object_Destroy::IEBlasts() {
    std::vector<engine::ObjectId> blasts;
    for (size_t i = 0; i < posExplosives.size(); ++i) {
        GameObject* point = gameObject().Find(posExplosives[i]);
        // A point whose child is missing shows no blast but keeps its sound and its wait, so the
        // rhythm stays the same.
        if (point)
            if (GameObject* e = PoolingManager::GetObjectPooled(effSouce, *point)) {
                e->transform.SetLocalPosition({0, 0, -1});
                blasts.push_back(e->id());
            }
        PlayRandomSound();
        // No wait follows the last point: three points blast at 0, 0.5 and 1 s, and the final
        // blast comes at 1 s too.
        if (i + 1 < posExplosives.size()) co_await engine::Seconds(0.5);
    }
    // The blasts outlive the unit: they move to its parent before it goes back to the pool.
    for (engine::ObjectId id : blasts)
        if (GameObject* e = engine::Scene::Get(id)) e->SetParent(gameObject().parent(), true);
    // The shake belongs to the final blast: a unit without one goes without a shake.
    if (!effSouceEnd.empty()) {
        engine::Vec3 at = Body::Anchor(gameObject()).position();
        PoolingManager::GetObjectPooled(effSouceEnd, engine::Vec3{at.x, at.y, at.z - 1});
        PlayRandomSound();
        if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(1, -1);
    }
}

void Object_Destroy::DestroySelf() {
    if (auto* init = Get<ObjectInit>()) init->DestroyObject();
    else PoolingObject::DestroyObject(gameObject());
}

engine::Routine Object_Destroy::IEDestroy() {
    co_await IEBlasts();
    // Has to come last, since it switches off the object this routine runs on.
    DestroySelf();
}

// ---- BossInit

void BossInit::Awake() {
    // With no reader set, or no value for the key, the answer is true and the boss is not
    // initialised.
    bool removed = remoteBool ? remoteBool(kKey, true) : true;
    if (removed) return;
    // Calls only the first IObjectInit of this object, unlike ObjectInit::Init, which covers the
    // whole unit.
    if (auto* i = Get<IObjectInit>()) i->Init();
}

// ---- helpers

namespace {
/// The pending switch-off of SwitchOffLater: a routine of its own object, so it goes when the object does.
class SwitchOffTimer final : public engine::Component {
public:
    void Arm(float seconds) {
        // The latest call wins: armed for 2 s and armed again for 3 s after one second, the object
        // goes off at 4 s.
        StopAllRoutines();
        StartRoutine(IEOff(seconds));
    }

private:
    engine::Routine IEOff(float seconds) {
        co_await engine::Seconds(seconds);
        gameObject().SetActive(false);
    }
};
REGISTER_COMPONENT(SwitchOffTimer)
}  // namespace

void SwitchOffLater(GameObject& o, float seconds) {
    // An object that is already off needs no timer.
    if (!o.activeInHierarchy()) return;
    auto* t = o.Get<SwitchOffTimer>();
    // The timer stays on the object, so a pooled object uses the same one again.
    if (!t) t = o.Add<SwitchOffTimer>();
    t->Arm(seconds);
}

}  // namespace redoubt
