#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

namespace detail {
struct RoutineState;
}

/// Something the scene draws: sprites, texts, particles, lines. Registered while enabled.
class Renderable {
public:
    virtual ~Renderable() = default;
    virtual void Render(class RenderContext& ctx) = 0;
    /// True for parts of a UI canvas, which draws after the world.
    virtual bool IsUi() const { return false; }
};

/// One loaded scene: the objects, the frame's phases and the routines.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;

    const std::string& name() const { return name_; }

    /// A new, empty, active object; a root unless a parent is given.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    /// Whether the object still exists, in any scene; a stale id answers false.
    static bool IsAlive(ObjectId id);
    static GameObject* Get(ObjectId id);
    /// A root or descendant, active or not, by name or by "Root/Child" path, or null.
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> Roots() const;
    /// Every live object, in creation order.
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;

    /// The first component of that class or derived from it, by the objects' creation order and then the
    /// components' order on each object, or null.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        Component* c = FirstOfClass(&IsA<T>, includeInactive);
        return c ? As<T>(c) : nullptr;
    }
    /// Every such component, in that order. The scene keeps its components by class, so this walks only
    /// the components of the classes that are a T, never the whole scene.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<Component*> found;
        OfClass(&IsA<T>, includeInactive, found);
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(As<T>(c));
        return out;
    }

    /// Runs one frame: Start of new components, Update, routines, LateUpdate, end-of-frame routines,
    /// then the destruction of what was destroyed during the frame.
    void Frame();
    /// How many frames the scene has finished: what changes its objects happens inside them.
    uint64_t framesRun() const { return framesRun_; }

    /// While building an object tree (a template being instantiated), callbacks wait until EndBuild.
    void BeginBuild() { ++building_; }
    void EndBuild(GameObject* root);
    bool building() const { return building_ > 0; }

    // Renderables register themselves while enabled.
    void AddRenderable(Renderable* r);
    void RemoveRenderable(Renderable* r);
    const std::vector<Renderable*>& renderables() const { return renderables_; }

    // Routines (Component::StartRoutine is the way in).
    RoutineId StartRoutine(Component* owner, Routine r);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(Component* owner);
    size_t RoutineCount() const;

    /// A per-scene service (the physics world, the canvas registry), made on first use.
    template <class T>
    T& Ext() {
        auto& p = ext_[std::type_index(typeid(T))];
        if (!p) p = std::shared_ptr<void>(new T(*this), [](void* x) { delete static_cast<T*>(x); });
        return *static_cast<T*>(p.get());
    }
    template <class T>
    T* FindExt() const {
        auto it = ext_.find(std::type_index(typeid(T)));
        return it == ext_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    /// The objects whose transforms changed since the last call, where something at or below them is
    /// watched (Transform::Watch), each once, into `out` (emptied first). An id may have gone stale since.
    void TakeMoved(std::vector<ObjectId>& out);

    /// Moves the objects marked to survive into another scene (used by scene loading).
    void MoveSurvivorsTo(Scene& other);
    /// Destroys every object now, with their callbacks.
    void Clear();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    template <class T>
    static bool IsA(Component* c) { return As<T>(c) != nullptr; }
    /// The live components (active ones unless `includeInactive`) of every class for which `isA` answers
    /// true, in creation order of their objects and then in their order on each object.
    void OfClass(bool (*isA)(Component*), bool includeInactive, std::vector<Component*>& out) const;
    Component* FirstOfClass(bool (*isA)(Component*), bool includeInactive) const;
    static bool Earlier(const Component* a, const Component* b);
    /// Drops from the lists by class what `gone` answers true for.
    void ForgetComponents(bool (*gone)(const Component*, const Scene*), bool onlyMarked);
    void Register(Component* c);
    /// Puts a component into the frame's update lists, or takes it out, as its state now asks: those
    /// lists hold only what is live and started, in creation order.
    void Track(Component* c);
    void Untrack(Component* c);
    template <class F>
    void RunUpdating(std::vector<Component*>& list, F&& call);
    void QueueStart(Component* c) { starts_.push_back(c); }
    void QueueDestroy(GameObject* o) { destroyObjects_.push_back(o); }
    void QueueDestroy(Component* c) { destroyComponents_.push_back(c); }
    void DestroyNow(GameObject* o);
    void RunRoutines(bool endOfFrame);
    void ResumeRoutine(detail::RoutineState& s);
    void Compact();

    std::string name_;
    std::vector<GameObject*> objects_;  ///< Owned by the object table; in creation order.
    uint64_t nextObjectOrder_ = 1;
    /// Every component registered with the scene, by its concrete class (Component::classSlot), in the
    /// order they were registered; `forget_` marks the classes that lost some of theirs to a compaction.
    std::vector<std::vector<Component*>> byClass_;
    std::vector<uint8_t> forget_;
    /// The classes that are each type asked for, worked out again once some class gets its first component
    /// (a class is one or not for good, so only new ones matter).
    struct ClassesOf {
        bool (*isA)(Component*);
        uint64_t version;
        std::vector<uint32_t> slots;
    };
    mutable std::vector<ClassesOf> classesOf_;
    uint64_t classesVersion_ = 1;
    const std::vector<uint32_t>& Classes(bool (*isA)(Component*)) const;
    std::vector<Component*> updating_, lateUpdating_, starts_;
    uint64_t updatingChanges_ = 0;  ///< Grows with every change of the two lists above.
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<Renderable*> renderables_;
    std::vector<std::unique_ptr<detail::RoutineState>> routines_;
    bool endOfFrameAsked_ = false;  ///< See RoutineState::endOfFrameAsked.
    uint64_t nextOrder_ = 1;
    std::unordered_map<std::type_index, std::shared_ptr<void>> ext_;
    int building_ = 0;
    bool compactNeeded_ = false;
    uint64_t framesRun_ = 0;
    std::vector<ObjectId> moved_;
    /// Tells this list from every other list of moved transforms, this scene's earlier ones included.
    uint64_t movedEpoch_ = ++lastMovedEpoch_;
    static inline uint64_t lastMovedEpoch_ = 0;
};

template <class T>
Ref<T>::Ref(T* c) : ptr_(c) {
    if (c) id_ = static_cast<const Component*>(c)->gameObject().id();
}

template <class T>
T* Ref<T>::Get() const {
    if (!ptr_ || !Scene::IsAlive(id_)) return nullptr;
    if (static_cast<const Component*>(ptr_)->destroyed()) return nullptr;
    return ptr_;
}

}  // namespace engine
