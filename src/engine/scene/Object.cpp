/*
 * Keeps the poses of scene objects and runs the waking, enabling and disabling of their
 * components. World poses are worked out on reading and forgotten on change, while moved objects
 * that something watches go on a list in their scene. SetActive, SetParent, Attach and SetEnabled
 * change flags first and then make the callbacks those flags call for; while the scene is building
 * they only record state, and UpdateActive catches up afterwards. Destruction is only queued here
 * and left to the scene.
 */
#include "engine/scene/Object.h"

#include <cmath>

#include <algorithm>
#include <cxxabi.h>
#include <spdlog/spdlog.h>
#include <typeindex>
#include <unordered_map>

#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace engine {

// The size is read before the insertion, so the first class gets 0, the next 1; a class already in
// the map keeps its number.
uint32_t detail::ClassSlot(const std::type_info& type) {
    static std::unordered_map<std::type_index, uint32_t> slots;
    return slots.try_emplace(std::type_index(type), uint32_t(slots.size())).first->second;
}

// ---- Transform ----------------------------------------------------------------------------------

namespace {
// Most parts stand unturned: for a rotation of +0 the cosine and sine are exactly 1 and +0, so the matrix
// is the one the trigonometry gives, without it.
Affine Local(Vec2 t, float degrees, Vec2 s) {
    // Minus zero goes through the trigonometry, because its sine is -0 and could change the sign
    // of zeros in the matrix.
    if (degrees == 0 && !std::signbit(degrees)) {
        const float cs = 1, sn = 0;
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    return Affine::TRS(t, degrees, s);
}
}  // namespace

namespace {
Affine LocalOf(const Transform& t) {
    return Local({t.localPosition().x, t.localPosition().y}, t.localRotation(), t.localScale());
}
}  // namespace

// Climbs to the nearest ancestor that has a pose and fills in the levels on the way back. Posing
// the parent first keeps the rule Unpose relies on: whatever is posed has posed parents.
void Transform::Pose() const {
    GameObject* p = owner_ ? owner_->parent() : nullptr;
    if (!p) {
        world_ = LocalOf(*this);
        worldZ_ = localPosition_.z;
        worldRotation_ = localRotation_;
    } else {
        const Transform& up = p->transform;
        if (!up.posed_) up.Pose();
        world_ = up.world_ * LocalOf(*this);
        worldZ_ = up.worldZ_ + localPosition_.z;
        worldRotation_ = up.worldRotation_ + localRotation_;
    }
    posed_ = true;
}

void Transform::Unpose() {
    posed_ = false;
    if (owner_)
        for (GameObject* ch : owner_->children_)
            if (ch->transform.posed_) ch->transform.Unpose();
}

Affine Transform::World() const {
    if (!posed_) Pose();
    return world_;
}

// Needs only the parent's pose, since an object's own rotation and scale do not move its origin;
// its own matrix is left unworked.
Vec3 Transform::position() const {
    GameObject* p = owner_ ? owner_->parent() : nullptr;
    if (!p) return localPosition_;
    const Transform& up = p->transform;
    if (!up.posed_) up.Pose();
    Vec2 xy = up.world_.Apply({localPosition_.x, localPosition_.y});
    return {xy.x, xy.y, up.worldZ_ + localPosition_.z};
}

void Transform::SetPosition(Vec3 world) {
    GameObject* p = owner_ ? owner_->parent() : nullptr;
    if (!p) {
        SetLocalPosition(world);
        return;
    }
    Vec2 xy = p->transform.World().Inverse().Apply({world.x, world.y});
    // Undoes what position() does: x and y go back through the parent's inverse matrix, depth by
    // subtraction. A world z of 7 under a parent at 5 is stored as 2.
    SetLocalPosition({xy.x, xy.y, world.z - p->transform.position().z});
}

float Transform::rotation() const {
    if (!posed_) Pose();
    return worldRotation_;
}

void Transform::SetRotation(float worldDegrees) {
    GameObject* p = owner_ ? owner_->parent() : nullptr;
    SetLocalRotation(p ? worldDegrees - p->transform.rotation() : worldDegrees);
}

Vec2 Transform::lossyScale() const {
    GameObject* p = owner_ ? owner_->parent() : nullptr;
    return p ? p->transform.lossyScale() * localScale_ : localScale_;
}

void Transform::Watch(int n) {
    // A negative n wraps round as unsigned and the addition wraps back: with n = -1, a count of 3
    // becomes 2.
    watchedHere_ += uint32_t(n);
    for (Transform* t = this; t; t = t->owner_ && t->owner_->parent() ? &t->owner_->parent()->transform : nullptr)
        t->watchedBelow_ += uint32_t(n);
}

void Transform::NoteMoved() {
    if (!owner_) return;
    Scene& s = *owner_->scene_;
    // A mark equal to the current epoch means the object is on the list already. Once the scene's
    // epoch moves on, the marks no longer match and the object can be listed again.
    if (movedMark_ == s.movedEpoch_) return;
    movedMark_ = s.movedEpoch_;
    s.moved_.push_back(owner_->id());
}

// Built from the rotation alone, so scale changes neither its length nor its direction; 90 degrees
// gives (0, 1).
Vec2 Transform::right() const {
    float r = rotation() * kDeg2Rad;
    return {std::cos(r), std::sin(r)};
}

// ---- GameObject ---------------------------------------------------------------------------------

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    NoteLayoutChange();
    if (destroyed_) return;
    UpdateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::UpdateActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    // Switched on or off from above too (a parent, a finished build): the canvas laying it out must look again.
    if (now != activeInHierarchy_) NoteLayoutChange();
    // While building, only the flags are carried down, so no callback meets a half-built tree.
    if (scene_->building()) {
        activeInHierarchy_ = now;
        for (auto* ch : children_) ch->UpdateActive(now);
        return;
    }
    // The flag alone cannot end the walk: an object built active has it set already but has woken
    // nothing, which awakeDone_ being false reveals.
    if (now == activeInHierarchy_ && awakeDone_) {
        return;
    }
    activeInHierarchy_ = now;
    if (now) {
        awakeDone_ = true;
        // Index loop: a callback may add components.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_) continue;
            if (!c->awoken_) {
                // Set before the call, so that an Awake which switches its own object off and on
                // is not entered a second time. live_ goes ahead of OnEnable and OnDisable in the
                // same way.
                c->awoken_ = true;
                c->Awake();
                if (!activeInHierarchy_) return;  // Awake switched the object off again
            }
            if (c->enabled_ && !c->live_) {
                c->live_ = true;
                scene_->Track(c);
                c->OnEnable();
                if (!c->started_) scene_->QueueStart(c);
            }
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->live_) {
                c->live_ = false;
                scene_->Track(c);
                scene_->StopRoutinesOf(c);
                c->OnDisable();
            }
        }
    }
    // Passes the current flag rather than now, since a callback above may have switched this
    // object meanwhile.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActive(activeInHierarchy_);
}

void GameObject::Destroy() {
    if (destroyed_) return;
    scene_->QueueDestroy(this);
}

void GameObject::DontDestroyOnLoad() {
    // Only a root can be kept, so a child is detached first, holding its world position and
    // rotation.
    if (parent_) SetParent(nullptr);
    survives_ = true;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Has to run while parent_ is still the old parent, whose canvas loses the object; the next
    // line marks the canvas of the new one.
    NoteLayoutChange();
    if (parent && parent->layoutMark_) SetLayoutMark(parent->layoutMark_);
    Vec3 worldPos = transform.position();
    float worldRot = transform.rotation();
    // What is watched below this object is watched below its new parents instead.
    uint32_t watched = transform.watchedBelow_;
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        for (GameObject* p = parent_; p; p = p->parent_) p->transform.watchedBelow_ -= watched;
    }
    parent_ = parent;
    ++shapeChanges_;
    if (parent_) {
        parent_->children_.push_back(this);
        for (GameObject* p = parent_; p; p = p->parent_) p->transform.watchedBelow_ += watched;
    }
    if (keepWorldPosition) {
        // Position and rotation are restored but not scale: the local scale stays, so the world
        // scale follows the new parent.
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
    }
    // The setters stay silent when a local value comes out unchanged, as between two parents with
    // equal poses, so the change is reported here in any case.
    transform.Changed();  // the pose now stands on other parents
    UpdateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Tries each child that bears the first name, not just the first such child: for "A/B", an A
// without a B is passed over for the next A. Inactive objects are found, destroyed ones are not.
GameObject* GameObject::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto* ch : children_) {
        if (ch->destroyed_ || ch->name != head) continue;
        if (slash == std::string_view::npos) return ch;
        if (auto* found = ch->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

void GameObject::Attach(std::unique_ptr<Component> c, Callbacks cb) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->callbacks_ = cb;
    raw->index_ = uint32_t(components_.size());
    components_.push_back(std::move(c));
    ++shapeChanges_;
    NoteLayoutChange();
    scene_->Register(raw);
    // Otherwise Awake waits for UpdateActive. A component added from a callback inside its loop is
    // woken here, and the loop then finds it awake and live and passes over it.
    if (!scene_->building() && activeInHierarchy_) {
        raw->awoken_ = true;
        raw->Awake();
        // All is checked again because Awake may have disabled the component, switched the object
        // off, or already brought the component live by switching it off and on.
        if (raw->enabled_ && activeInHierarchy_ && !raw->live_) {
            raw->live_ = true;
            scene_->Track(raw);
            raw->OnEnable();
            scene_->QueueStart(raw);
        }
    }
}

// ---- Component ----------------------------------------------------------------------------------

void Component::SetEnabled(bool e) {
    if (enabled_ == e || destroyed_) return;
    enabled_ = e;
    object_->NoteLayoutChange();
    // The new flag is enough here; UpdateActive reads it when the object becomes active.
    if (object_->scene().building() || !object_->activeInHierarchy()) return;
    if (e && !live_) {
        // Happens when an earlier component's Awake enables a later one on the same object before
        // UpdateActive has reached it.
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        live_ = true;
        object_->scene().Track(this);
        OnEnable();
        if (!started_) object_->scene().QueueStart(this);
    } else if (!e && live_) {
        live_ = false;
        object_->scene().Track(this);
        object_->scene().StopRoutinesOf(this);
        OnDisable();
    }
}

void Component::Destroy() {
    if (destroyed_) return;
    object_->scene().QueueDestroy(this);
}

const char* Component::TypeName() const {
    if (const char* n = ComponentRegistry::NameOf(typeid(*this))) return n;
    return typeid(*this).name();
}

RoutineId Component::StartRoutine(Routine r) {
    // The active flag is set before Awake and cleared before OnDisable, so an enabled component
    // can start routines from its Awake, while one started from OnDisable is refused.
    if (!isActiveAndEnabled()) {
        spdlog::warn("{} on '{}' started a routine while inactive; it does not run", TypeName(), object_->Path());
        return {};
    }
    return object_->scene().StartRoutine(this, std::move(r));
}

void Component::StopRoutine(RoutineId id) { object_->scene().StopRoutine(id); }
void Component::StopAllRoutines() { object_->scene().StopRoutinesOf(this); }

}  // namespace engine
