#pragma once
// Object pooling. Units, projectiles, effects and floating texts are not made and destroyed one by one:
// they come from the scene's pool and go back to it by being switched off.
//
//   GameObject* shot = PoolingManager::GetObjectPooled(tracer, muzzle->position());   // a TemplateRef
//   ...
//   shot->SetActive(false);                                                        // back in the pool
//
// The pool keeps, per template, the idle copies oldest first. A copy that is switched off (or whose parent
// is) parks itself on its template's list through its ObjectPooled component; the next request takes the
// oldest idle copy before it makes a new one. The number of copies of a template only grows: the pool never
// destroys one. The copy is switched on before a position or parent is given, so its OnEnable runs first.
//
// A second policy serves lists of rows whose owner keeps every copy: LookupFromPool answers the first hidden
// one. Around the pool stand the lifetime components that switch their object off after a time, at the end
// of an animation, or when a particle effect stops.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"

namespace redoubt {

/// The initialisation of a component of an object taken from the pool, every time it is taken.
struct IObjectInit {
    virtual ~IObjectInit() = default;
    virtual void Init() = 0;
};

/// The clean-up of a component of an object before it goes back to the pool.
struct IObjectDestroy {
    virtual ~IObjectDestroy() = default;
    virtual void OnDestroyObject() = 0;
};

/// The idle copies of one source, oldest first. Shared by the manager and every copy it made.
struct ObjectPool {
    std::string name;                  ///< The template's name, or the source object's path.
    engine::TemplateRef source;        ///< A template; or
    engine::ObjectId sourceObject;     ///< a scene object copied as it stands.
    std::deque<engine::ObjectId> idle;
    size_t made = 0;                   ///< Copies made so far.
};

/// On every copy the pool makes: parks the copy on its pool when it is switched off.
class ObjectPooled final : public engine::Component {
public:
    std::shared_ptr<ObjectPool> pool;
    void SetPool(std::shared_ptr<ObjectPool> p) { pool = std::move(p); }
    bool parked() const { return parked_; }

    void OnEnable() override { parked_ = false; }
    void OnDisable() override;

private:
    friend class PoolingObject;
    bool parked_ = false;
};

/// The scene's pool; one per scene, gone with it. `sources` are the templates that may be asked for by name
/// (the last part of the template's name, "fx/spark" → "spark", or the whole name).
class PoolingManager final : public engine::Component {
public:
    std::vector<engine::TemplateRef> sources;
    FIELDS(sources)

    /// The pool of the loaded scene, or null when it has none.
    static PoolingManager* Instance();

    // Each answers the copy, active, or null when the scene has no pool (or the name is unknown, which is
    // logged).
    static engine::GameObject* GetObjectPooled(const engine::TemplateRef& source);
    static engine::GameObject* GetObjectPooled(const engine::TemplateRef& source, engine::Vec3 position);
    /// Made a child of `parent` at local position 0 and scale 1.
    static engine::GameObject* GetObjectPooled(const engine::TemplateRef& source, engine::GameObject& parent);
    /// A scene object copied as it stands (for instance a hidden row laid out in the scene).
    static engine::GameObject* GetObjectPooled(engine::GameObject& source);
    static engine::GameObject* GetObjectPooled(const std::string& sourceName);
    static engine::GameObject* GetObjectPooled(const std::string& sourceName, engine::Vec3 position);

    /// The pool of a template, made on first use; for callers that keep it to skip the look-up.
    std::shared_ptr<ObjectPool> PoolOf(const engine::TemplateRef& source);
    std::shared_ptr<ObjectPool> PoolOf(engine::GameObject& source);
    /// Idle copies of a template now, and copies made of it so far.
    size_t IdleCount(const std::string& templateName) const;
    size_t MadeCount(const std::string& templateName) const;

    void Awake() override;
    void OnDestroy() override;

private:
    std::unordered_map<std::string, std::shared_ptr<ObjectPool>> dic_;
    std::unordered_map<std::string, std::string> dicSource_;  // name → template
    std::unordered_map<uint64_t, std::shared_ptr<ObjectPool>> byObject_;
};

/// The two reuse policies, and the broadcasts of a pooled object's life.
class PoolingObject {
public:
    /// The oldest idle copy of the pool, or a new one made of its source; switched on.
    static engine::GameObject* GetFromPool(const std::shared_ptr<ObjectPool>& pool);
    /// The first copy in `pool` whose own active flag is off, switched on; else a new copy of `source`,
    /// appended. The caller hides rows to release them.
    static engine::GameObject* LookupFromPool(std::vector<engine::GameObject*>& pool, engine::GameObject& source);

    /// Calls Init() on every IObjectInit of the object and of its active descendants: the object first, then
    /// depth-first, and on each object in the order of its components.
    static void InitObject(engine::GameObject& g);
    /// Calls OnDestroyObject() on every IObjectDestroy collected the same way, then switches the object off,
    /// which returns it to its pool.
    static void DestroyObject(engine::GameObject& g);

    /// A copy of a live object tree: names, transforms, active flags and every registered component with its
    /// fields. Built whole before anything in it wakes.
    static engine::GameObject* Clone(engine::GameObject& source, engine::GameObject* parent = nullptr);
};

/// Switches its object off `timeLife` seconds of game time after each enable. A switch-off that comes sooner
/// does not withdraw it: the object may be reused and go early.
class ObjectLife final : public engine::Component {
public:
    float timeLife = 1;
    FIELDS(timeLife)
    void OnEnable() override;
    void Disable();
};

/// Switches `target` off when the animator on its object completes a clip that does not loop, or when
/// OnEnd() is called; without a target, its own object, which it then remembers as the target.
class ObjectAnimatorDisable final : public engine::Component {
public:
    std::string target;  ///< A path from this object; empty: this object.
    FIELDS(target)
    void Start() override;
    void OnEnd();
};

/// Switches `target` off when the particle system on its object reports that it has finished (stopped and
/// no particle left); without a target, its own object.
class ObjectParticleDisable final : public engine::Component {
public:
    std::string target;
    FIELDS(target)
    void Start() override;
    void OnStopped();
};

}  // namespace redoubt
