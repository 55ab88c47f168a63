#pragma once
// Scene objects and their components.
//
// A GameObject has a name, a tag, a physics layer, an active flag, a Transform and a list of Components.
// Objects form a hierarchy; an object is active in the scene only when it and all its parents are.
//
// Component callbacks, in the order the engine makes them (docs/architecture.md has the whole frame):
//   Awake      once, when the component is added to an object active in the scene, or when its
//              object first becomes active
//   OnEnable   each time the component becomes enabled and its object active (right after Awake)
//   Start      once, before the component's first Update: at the start of the next scene frame (one
//              enabled by another component's Start starts in that same pass, before any Update)
//   Update     every frame while enabled and active
//   LateUpdate every frame, after every Update and after the routines have run
//   OnDisable  each time it stops being enabled and active (also before destruction)
//   OnDestroy  once, when the component or its object is destroyed (at the end of the frame); only for
//              components that had their Awake
// Within one phase, components are called in the order they were created. A component added during a
// frame gets Awake and OnEnable at once, and Start and its first Update in the next frame.
//
// Activation goes down the tree: an object's components wake before its children's. An object that
// another component switches on from inside an Awake wakes right then, inside that Awake.
//
// Destroying an object destroys its children first, the last child first; during its OnDisable and
// OnDestroy each child still hangs from its parent, so its world position and path are still right.
//
// An object kept with DontDestroyOnLoad moves into the next scene as it is: its routines, its drawing,
// colliders and canvases, and a Start it still waits for go along, and it gets no callbacks for the move.
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/scene/Routine.h"

namespace engine {

class GameObject;
class Scene;
class Component;

namespace detail {
/// A small number for each concrete component class, handed out the first time the class is asked for.
uint32_t ClassSlot(const std::type_info& type);
/// Per target class T and concrete class slot: where the T inside such a component sits, in bytes from its
/// Component part, or that it has none, or that nobody has asked yet.
constexpr int32_t kCastUnknown = INT32_MIN, kCastNone = INT32_MIN + 1;
template <class T>
inline std::vector<int32_t> castOffsets;
}  // namespace detail

/// The component as a T (a component class or an interface it implements), or null: what dynamic_cast
/// answers, remembered per concrete class, so that asking again costs one table look-up instead of a walk
/// through the class tree that compares type names. Components use no virtual inheritance, so where a T sits
/// inside a component is the same for every component of one class.
template <class T>
T* As(Component* c);

/// A handle to a scene object with a generation: a stale one (the object was destroyed) is detected.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return generation != 0; }
};

/// Position, rotation (degrees about the screen axis) and scale relative to the parent. z orders depth
/// like a camera would: lower z is nearer the viewer and draws on top within a sorting order.
///
/// The local pose changes only through the setters, so a transform knows when it moves. What keeps
/// something worked out from the world pose of some objects (the physics world, its colliders' shapes)
/// watches those objects: the scene then lists each transform that changed at or above a watched object,
/// and the watcher brings up to date only what lies below the transforms listed (Scene::TakeMoved).
class Transform {
public:
    const Vec3& localPosition() const { return localPosition_; }
    float localRotation() const { return localRotation_; }
    const Vec2& localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) {
        bool same = p.x == localPosition_.x && p.y == localPosition_.y && p.z == localPosition_.z;
        localPosition_ = p;
        if (!same) Changed();
    }
    void SetLocalX(float x) { SetLocalPosition({x, localPosition_.y, localPosition_.z}); }
    void SetLocalY(float y) { SetLocalPosition({localPosition_.x, y, localPosition_.z}); }
    void SetLocalZ(float z) { SetLocalPosition({localPosition_.x, localPosition_.y, z}); }
    void SetLocalRotation(float degrees) {
        bool same = degrees == localRotation_;
        localRotation_ = degrees;
        if (!same) Changed();
    }
    void SetLocalScale(Vec2 s) {
        bool same = s.x == localScale_.x && s.y == localScale_.y;
        localScale_ = s;
        if (!same) Changed();
    }

    Vec3 position() const;                 ///< World position; z adds up through the parents.
    void SetPosition(Vec3 world);
    void SetPosition(Vec2 world) { SetPosition(Vec3{world, position().z}); }
    Vec2 position2() const { Vec3 p = position(); return {p.x, p.y}; }
    float rotation() const;                ///< World rotation in degrees.
    void SetRotation(float worldDegrees);
    Vec2 lossyScale() const;
    Affine World() const;                  ///< World matrix of x and y.
    Vec2 right() const;                    ///< The object's +x axis in the world, unit length.
    Vec2 TransformPoint(Vec2 local) const { return World().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return World().Inverse().Apply(world); }

    GameObject* owner() const { return owner_; }

    /// Counts the pose as changed. The setters call it; code that writes the pose through a pointer (a
    /// tween) calls it after each write.
    void Changed() {
        if (posed_) Unpose();
        if (watchedBelow_) NoteMoved();
    }
    /// `n` more things watch this object (or fewer, when negative); its parents count them too.
    void Watch(int n);
    /// Watched things on this object and below it.
    uint32_t watchedBelow() const { return watchedBelow_; }
    uint32_t watchedHere() const { return watchedHere_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class Tweens;
    /// This transform and those above it, nearest first, into `chain`: at most kChainLevels, with the
    /// transform above the last one in `above` when there are more (else null). Returns how many.
    /// Works out the world pose from the parent's (worked out first when it is not) and the local one.
    void Pose() const;
    /// Forgets the world pose here and below: a pose worked out implies its parents' are, so the walk
    /// stops at what has none.
    void Unpose();
    /// Puts the transform on its scene's list of moved ones, unless it is on it already.
    void NoteMoved();
    Vec3 localPosition_{0, 0, 0};
    float localRotation_ = 0;
    Vec2 localScale_{1, 1};
    GameObject* owner_ = nullptr;
    // The world pose, worked out when first read after a change here or above: the root's local matrix
    // times each level's below it, the depths and rotations added from the root down.
    mutable Affine world_;
    mutable float worldZ_ = 0, worldRotation_ = 0;
    mutable bool posed_ = false;
    uint32_t watchedHere_ = 0, watchedBelow_ = 0;
    uint64_t movedMark_ = 0;  ///< The scene's list epoch it was last put on the list in.
};

class GameObject {
public:
    std::string name;
    std::string tag;
    int layer = 0;
    Transform transform;

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    ObjectId id() const { return id_; }
    Scene& scene() const { return *scene_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }
    /// Destroys this object and its children at the end of the frame.
    void Destroy();
    /// Keeps this root object (and its children) when another scene loads.
    void DontDestroyOnLoad();
    bool survivesSceneChange() const { return survives_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    GameObject* Find(std::string_view path) const;  ///< A descendant by "Child/Grandchild" names.
    std::string Path() const;                       ///< "Root/Child/This".

    template <class T, class... Args>
    T* Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), CallbacksOf<T>());
        return raw;
    }
    /// The first component of that class or derived from it, or null.
    template <class T>
    T* Get() const;
    template <class T>
    std::vector<T*> GetAll() const;
    template <class T>
    T* GetInChildren(bool includeInactive = false) const {
        if (auto* t = Get<T>()) return t;
        for (auto* ch : children_)
            if (includeInactive || ch->activeSelf())
                if (auto* t = ch->GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto* t : GetAll<T>()) out.push_back(t);
        for (auto* ch : children_)
            if (includeInactive || ch->activeSelf()) ch->GetAllInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->Get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Which callbacks a component class overrides, so the scene calls only those.
    struct Callbacks {
        bool update = true, lateUpdate = true;
    };
    template <class T>
    static Callbacks CallbacksOf();
    void Attach(std::unique_ptr<Component> c, Callbacks cb);

    /// Grows whenever an object gains a component, a component or an object is destroyed, or an object
    /// moves to another parent: what remembers the shape of the tree around an object compares it.
    static uint64_t shapeChanges() { return shapeChanges_; }

    /// The interface's dirty marks: a canvas that lays an object out gives it the canvas's mark, and what
    /// changes the tree the layout walks (an object switched on or off, a component gained, switched or
    /// destroyed, a new parent) marks the canvases of the object and of its parent. An object never laid
    /// out lies under a parent that was, or that is itself unlaid and marked.
    static uint32_t NewLayoutMark() {
        layoutMarks_.push_back(1);
        return uint32_t(layoutMarks_.size() - 1);
    }
    static bool TakeLayoutMark(uint32_t mark) {
        bool set = layoutMarks_[mark] != 0;
        layoutMarks_[mark] = 0;
        return set;
    }
    static void SetLayoutMark(uint32_t mark) { layoutMarks_[mark] = 1; }
    static bool LayoutMarked(uint32_t mark) { return layoutMarks_[mark] != 0; }
    void NoteLayoutChange() const {
        if (layoutMark_) layoutMarks_[layoutMark_] = 1;
        if (parent_ && parent_->layoutMark_) layoutMarks_[parent_->layoutMark_] = 1;
    }
    void SetLayoutMarkOf(uint32_t mark) { layoutMark_ = mark; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    GameObject(Scene* scene, ObjectId id) : scene_(scene), id_(id) { transform.owner_ = this; }
    void UpdateActive(bool parentActive);
    static inline uint64_t shapeChanges_ = 1;
    // Mark 0 stands for none; marks are never handed out twice, so one that outlives its canvas is harmless.
    static inline std::vector<uint8_t> layoutMarks_{0};
    uint32_t layoutMark_ = 0;

    Scene* scene_;
    ObjectId id_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool survives_ = false;
    bool awakeDone_ = false;
    uint64_t sceneOrder_ = 0;  ///< Where it stands in its scene's creation order (Scene::FindObjectsOfType).
};

class Component {
public:
    virtual ~Component() = default;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform; }
    Scene& scene() const { return object_->scene(); }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    /// Enabled, with its object active in the scene.
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
    bool destroyed() const { return destroyed_; }
    void Destroy();
    /// The registered class name (as content names it), or the C++ name when unregistered.
    const char* TypeName() const;
    /// The number of the component's concrete class (see As).
    uint32_t classSlot() const {
        if (classSlot_ == kNoSlot) classSlot_ = detail::ClassSlot(typeid(*this));
        return classSlot_;
    }

    template <class T>
    T* Get() const { return object_->Get<T>(); }

    RoutineId StartRoutine(Routine r);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Callbacks; see the top of this file for their order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// The component's fields; FIELDS(...) in a subclass defines it.
    virtual void Fields(FieldVisitor&) {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    uint64_t order_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  ///< OnEnable has run without a matching OnDisable.
    bool destroyed_ = false;
    bool updating_ = false;  ///< In its scene's lists of what is called each frame (live and started).
    GameObject::Callbacks callbacks_;
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    mutable uint32_t classSlot_ = kNoSlot;
    uint32_t index_ = 0;  ///< Its place among its object's components.
};

template <class T>
T* As(Component* c) {
    if (!c) return nullptr;
    auto& table = detail::castOffsets<std::remove_cv_t<T>>;
    uint32_t slot = c->classSlot();
    if (slot >= table.size()) table.resize(slot + 1, detail::kCastUnknown);
    int32_t at = table[slot];
    if (at == detail::kCastUnknown) {
        T* t = dynamic_cast<T*>(c);
        table[slot] = t ? int32_t(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : detail::kCastNone;
        return t;
    }
    return at == detail::kCastNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + at);
}

template <class T>
T* GameObject::Get() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = As<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = As<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
GameObject::Callbacks GameObject::CallbacksOf() {
    Callbacks cb;
    cb.update = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    cb.lateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    return cb;
}

/// A reference to a component that knows when its object was destroyed: Get() then answers null.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* c);
    T* Get() const;
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }

private:
    T* ptr_ = nullptr;
    ObjectId id_;
};

}  // namespace engine
