/*
 * Hands out copies of templates or scene objects and reuses those that have been switched off.
 * GetObjectPooled picks the pool for a source, and GetFromPool takes an idle object from it or
 * makes a new one. Nobody returns an object explicitly: switching it off runs
 * ObjectPooled::OnDisable, which puts its id back in the pool. The lifetime components at the end
 * do just that after a set time, an animation or a particle effect. Pools hold ids, not pointers,
 * so each id is looked up again before use.
 */
#include "foundation/Pooling.h"

#include <algorithm>
#include <queue>
#include <spdlog/spdlog.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Particles.h"
#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(ObjectPooled)
REGISTER_COMPONENT(PoolingManager)
REGISTER_COMPONENT(ObjectLife)
REGISTER_COMPONENT(ObjectAnimatorDisable)
REGISTER_COMPONENT(ObjectParticleDisable)

using engine::GameObject;
using engine::ObjectId;
using engine::Scene;

namespace {

engine::Ref<PoolingManager> g_instance;

// Packs the index into the high 32 bits and the generation into the low ones: index 2, generation
// 3 gives 8589934595. Ids that share an index but differ in generation therefore get separate
// pools.
uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }

// "fx/Hit" becomes "Hit"; a name without a slash is returned whole.
std::string ShortName(const std::string& templateName) {
    size_t slash = templateName.rfind('/');
    return slash == std::string::npos ? templateName : templateName.substr(slash + 1);
}

GameObject* Resolve(GameObject& from, const std::string& path) {
    if (path.empty()) return &from;
    return from.Find(path);
}

// ObjectLife's switch-offs, in game time. They are not withdrawn when the object goes off sooner, so they
// live outside the object: one queue, earliest first, checked every frame.
struct Due {
    double at;
    uint64_t order;
    ObjectId object;
    // Used through std::greater, this puts the earliest time on top of the queue, where the
    // default order would put the latest. Entries due at the same time leave in the order they
    // were queued.
    bool operator>(const Due& o) const { return at != o.at ? at > o.at : order > o.order; }
};
std::priority_queue<Due, std::vector<Due>, std::greater<>> g_lifeQueue;
uint64_t g_lifeOrder = 0;

}  // namespace

REGISTER_SYSTEM(BeforeUpdate, 50, [](engine::Engine&) {
    while (!g_lifeQueue.empty() && g_lifeQueue.top().at <= engine::Time::time) {
        // The id is copied and the entry removed before Disable runs, because switching an object
        // off can run other code that queues new entries and changes the top.
        ObjectId id = g_lifeQueue.top().object;
        g_lifeQueue.pop();
        if (GameObject* o = Scene::Get(id); o && !o->destroyed())
            if (auto* life = o->Get<ObjectLife>()) life->Disable();
    }
})

// ---- ObjectPooled

void ObjectPooled::OnDisable() {
    GameObject& g = gameObject();
    // Switched off itself, or through a parent: park. Gone with its scene (no parent and still switched on):
    // nothing to park.
    bool throughParent = g.parent() && !g.parent()->activeInHierarchy();
    if (!g.activeSelf() || throughParent) {
        // parked_ keeps an object from entering the idle list twice; GetFromPool clears it when
        // the object goes out again.
        if (pool && !parked_) {
            pool->idle.push_back(g.id());
            parked_ = true;
        }
        // An object hidden by its parent still has its own switch on. Turning that off makes it
        // count as idle for GetFromPool and keeps it from reappearing when the parent is shown
        // again.
        if (throughParent) g.SetActive(false);
    }
}

// ---- PoolingManager

PoolingManager* PoolingManager::Instance() { return g_instance.Get(); }

void PoolingManager::Awake() {
    g_instance = this;
    for (auto& s : sources) {
        if (s.empty()) continue;
        std::string shortName = ShortName(s.name);
        if (dicSource_.count(shortName)) spdlog::warn("PoolingManager: two sources named '{}'", shortName);
        // emplace keeps the first entry. With sources "a/Hit" and "b/Hit", "Hit" means "a/Hit",
        // and the second is reached only by its full name, added on the next line.
        dicSource_.emplace(shortName, s.name);
        dicSource_.emplace(s.name, s.name);
    }
}

void PoolingManager::OnDestroy() {
    // Clears the instance only if it is still this one, so a manager that woke later stays in
    // place.
    if (g_instance.Get() == this) g_instance = {};
}

std::shared_ptr<ObjectPool> PoolingManager::PoolOf(const engine::TemplateRef& source) {
    // The first request for a name creates an empty entry, which is filled below; later requests
    // share that pool.
    auto& p = dic_[source.name];
    if (!p) {
        p = std::make_shared<ObjectPool>();
        p->name = source.name;
        p->source = source;
    }
    return p;
}

std::shared_ptr<ObjectPool> PoolingManager::PoolOf(GameObject& source) {
    auto& p = byObject_[Key(source.id())];
    if (!p) {
        p = std::make_shared<ObjectPool>();
        p->name = source.Path();
        // Kept as an id, so the source may disappear later; GetFromPool then finds nothing to copy
        // and returns null once the idle objects run out.
        p->sourceObject = source.id();
    }
    return p;
}

size_t PoolingManager::IdleCount(const std::string& templateName) const {
    auto it = dic_.find(templateName);
    if (it == dic_.end()) return 0;
    size_t n = 0;
    // The list can still hold objects that are gone or were switched on elsewhere, since
    // GetFromPool drops those only when it meets them. They are skipped here, so the count can be
    // lower than the list's length.
    for (ObjectId id : it->second->idle)
        if (GameObject* o = Scene::Get(id); o && !o->activeSelf()) ++n;
    return n;
}

size_t PoolingManager::MadeCount(const std::string& templateName) const {
    auto it = dic_.find(templateName);
    return it == dic_.end() ? 0 : it->second->made;
}

GameObject* PoolingManager::GetObjectPooled(const engine::TemplateRef& source) {
    PoolingManager* m = Instance();
    if (!m || source.empty()) return nullptr;
    return PoolingObject::GetFromPool(m->PoolOf(source));
}

GameObject* PoolingManager::GetObjectPooled(const engine::TemplateRef& source, engine::Vec3 position) {
    GameObject* g = GetObjectPooled(source);
    // The object is already switched on at this point, so code that runs on switch-on does not see
    // the new position yet.
    if (g) g->transform.SetPosition(position);
    return g;
}

GameObject* PoolingManager::GetObjectPooled(const engine::TemplateRef& source, GameObject& parent) {
    GameObject* g = GetObjectPooled(source);
    if (g) {
        g->SetParent(&parent, false);
        // Position and scale may be left over from an earlier use under another parent and are
        // reset; the rotation is kept.
        g->transform.SetLocalPosition({0, 0, 0});
        g->transform.SetLocalScale({1, 1});
    }
    return g;
}

GameObject* PoolingManager::GetObjectPooled(GameObject& source) {
    PoolingManager* m = Instance();
    if (!m) return nullptr;
    return PoolingObject::GetFromPool(m->PoolOf(source));
}

GameObject* PoolingManager::GetObjectPooled(const std::string& sourceName) {
    PoolingManager* m = Instance();
    if (!m) return nullptr;
    // Takes the short or the full name. Only sources listed on the manager are found, unlike with
    // a TemplateRef, which needs no entry.
    auto it = m->dicSource_.find(sourceName);
    if (it == m->dicSource_.end()) {
        spdlog::warn("PoolingManager: no source named {}", sourceName);
        return nullptr;
    }
    return PoolingObject::GetFromPool(m->PoolOf(engine::TemplateRef{it->second}));
}

GameObject* PoolingManager::GetObjectPooled(const std::string& sourceName, engine::Vec3 position) {
    GameObject* g = GetObjectPooled(sourceName);
    if (g) g->transform.SetPosition(position);
    return g;
}

// ---- PoolingObject

GameObject* PoolingObject::GetFromPool(const std::shared_ptr<ObjectPool>& pool) {
    // Entries whose object is gone, or was switched on by someone else, are no longer idle.
    while (!pool->idle.empty()) {
        // Taken from the front while OnDisable adds at the back, so the object that has been idle
        // longest is used first.
        ObjectId id = pool->idle.front();
        pool->idle.pop_front();
        GameObject* o = Scene::Get(id);
        if (!o || o->destroyed() || o->activeSelf()) continue;
        // Cleared before the object goes out, or its next switch-off would not park it.
        if (auto* p = o->Get<ObjectPooled>()) p->parked_ = false;
        o->SetActive(true);
        return o;
    }
    Scene& scene = engine::Engine::Get()->scene();
    GameObject* copy = nullptr;
    if (!pool->source.empty()) {
        copy = engine::Content::Get().Instantiate(scene, pool->source.name);
    } else if (GameObject* src = Scene::Get(pool->sourceObject)) {
        copy = Clone(*src);
    }
    if (!copy) {
        spdlog::error("PoolingManager: cannot make a copy of '{}'", pool->name);
        return nullptr;
    }
    ++pool->made;
    auto* pooled = copy->Get<ObjectPooled>();
    // Without this component a copy would never come back to the pool. The pool is set before the
    // copy is switched on, so even an immediate switch-off can park it.
    if (!pooled) pooled = copy->Add<ObjectPooled>();
    pooled->SetPool(pool);
    copy->SetActive(true);
    return copy;
}

// Works on a list the caller owns, apart from the manager's pools. The list holds plain pointers,
// so the caller must remove or null those of destroyed objects; null entries are skipped. A new
// copy goes under the source's parent.
GameObject* PoolingObject::LookupFromPool(std::vector<GameObject*>& pool, GameObject& source) {
    for (GameObject* o : pool)
        if (o && !o->activeSelf()) {
            o->SetActive(true);
            return o;
        }
    GameObject* copy = Clone(source, source.parent());
    if (!copy) return nullptr;
    pool.push_back(copy);
    copy->SetActive(true);
    return copy;
}

namespace {
template <class I, class F>
void Broadcast(GameObject& g, F call) {
    // Receivers are collected first and called afterwards, so a call that switches or adds
    // children does not disturb the walk. Children that are switched off are passed over with
    // everything below them, but the root itself is not checked.
    std::vector<I*> found;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        for (auto& c : o.components())
            if (!c->destroyed())
                if (auto* i = engine::As<I>(c.get())) found.push_back(i);
        for (GameObject* ch : o.children())
            if (ch->activeSelf()) collect(*ch);
    };
    collect(g);
    for (I* i : found) call(*i);
}
}  // namespace

void PoolingObject::InitObject(GameObject& g) {
    Broadcast<IObjectInit>(g, [](IObjectInit& i) { i.Init(); });
}

void PoolingObject::DestroyObject(GameObject& g) {
    // Receivers are told while the object is still switched on. It is then only switched off, not
    // destroyed, so a pooled object can be handed out again.
    Broadcast<IObjectDestroy>(g, [](IObjectDestroy& i) { i.OnDestroyObject(); });
    g.SetActive(false);
}

GameObject* PoolingObject::Clone(GameObject& source, GameObject* parent) {
    Scene& scene = source.scene();
    std::function<GameObject*(GameObject&, GameObject*)> build = [&](GameObject& from, GameObject* under) {
        GameObject* o = scene.CreateObject(from.name, under);
        o->tag = from.tag;
        o->layer = from.layer;
        o->transform.SetLocalPosition(from.transform.localPosition());
        o->transform.SetLocalRotation(from.transform.localRotation());
        o->transform.SetLocalScale(from.transform.localScale());
        for (auto& c : from.components()) {
            if (c->destroyed()) continue;
            // Left out because it ties an object to its source's pool; GetFromPool adds a new one
            // for the copy's own pool.
            if (dynamic_cast<ObjectPooled*>(c.get())) continue;
            const auto* entry = engine::ComponentRegistry::Find(c->TypeName());
            if (!entry) {
                spdlog::warn("Clone of '{}': {} is not a registered component and is left out", from.Path(), c->TypeName());
                continue;
            }
            auto made = entry->make();
            // The pointer is taken before ownership moves to the object, because the fields are
            // copied after attaching.
            engine::Component* raw = made.get();
            o->Attach(std::move(made), entry->callbacks);
            engine::CopyFields(*c, *raw);
        }
        for (GameObject* ch : from.children()) build(*ch, o);
        // The copy takes over the source's own switch, so a copy of a hidden object starts hidden;
        // GetFromPool and LookupFromPool switch it on themselves.
        if (!from.activeSelf()) o->SetActive(false);
        return o;
    };
    scene.BeginBuild();
    GameObject* root = build(source, parent);
    scene.EndBuild(root);
    return root;
}

// ---- lifetime components

void ObjectLife::OnEnable() {
    // Every switch-on queues a new entry with an absolute time: enabled at 10 with a timeLife of
    // 2, it is due at 12. The id lets the entry outlive the object.
    g_lifeQueue.push({engine::Time::time + timeLife, ++g_lifeOrder, gameObject().id()});
}

void ObjectLife::Disable() { gameObject().SetActive(false); }

void ObjectAnimatorDisable::Start() {
    if (auto* anim = gameObject().Get<engine::Animator>()) {
        // A handler that is already set is kept and called first. One assigned after Start without
        // such chaining would replace this one, and the target would stay on.
        auto earlier = std::move(anim->onComplete);
        anim->onComplete = [this, earlier](const std::string& state) {
            if (earlier) earlier(state);
            OnEnd();
        };
    }
}

void ObjectAnimatorDisable::OnEnd() {
    // An empty target means this object itself, and a path that finds nothing is ignored. For a
    // pooled object, this switch-off is also what returns it to its pool.
    if (GameObject* t = Resolve(gameObject(), target)) t->SetActive(false);
}

void ObjectParticleDisable::Start() {
    // Without a particle system on the same object nothing is hooked up, and the target is not
    // switched off from here.
    if (auto* ps = gameObject().Get<engine::ParticleSystem>()) {
        auto earlier = std::move(ps->onFinished);
        ps->onFinished = [this, earlier] {
            if (earlier) earlier();
            OnStopped();
        };
    }
}

void ObjectParticleDisable::OnStopped() {
    if (GameObject* t = Resolve(gameObject(), target)) t->SetActive(false);
}

}  // namespace redoubt
