/*
 * Runs a scene's objects, components and routines frame by frame. Objects live in one slot table
 * shared by all scenes, and a scene's lists hold plain pointers into it, so memory is freed in one
 * late step, Compact, after the lists have let go. Register files a component by class and numbers
 * it; Track then keeps it in the update lists, sorted by that number, while it is live and
 * started. Frame runs Start, Update, routines, LateUpdate, end-of-frame routines and then the
 * queued destruction, in that order.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "engine/scene/RoutineState.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

/// Every object of every scene, by slot; a slot's generation grows each time it is freed, so an old
/// ObjectId is recognised as stale.
struct ObjectTable {
    struct Slot {
        std::unique_ptr<GameObject> object;
        // Starts at 1, so an id with generation 0 is never alive.
        uint32_t generation = 1;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
};
// Constant-initialised, so that the look-up of every object id is a plain load.
constinit ObjectTable table;
ObjectTable& Table() { return table; }

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() { Clear(); }

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto& t = Table();
    uint32_t index;
    if (!t.free.empty()) {
        // The slot freed last is reused first. Its generation was raised when it was freed, so the
        // new object's id differs from every id the slot gave before.
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    auto& slot = t.slots[index];
    slot.object.reset(new GameObject(this, ObjectId{index, slot.generation}));
    GameObject* o = slot.object.get();
    o->name = std::move(name);
    o->sceneOrder_ = nextObjectOrder_++;
    objects_.push_back(o);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        o->NoteLayoutChange();
    }
    // Comes last, when the object is listed and linked to its parent, because activation depends
    // on the parent's state.
    o->UpdateActive(parent ? parent->activeInHierarchy() : true);
    return o;
}

// An object marked destroyed counts as dead even before Compact frees its slot. After that the
// generation tells: once slot 3 goes from generation 1 to 2, the id {3, 1} no longer matches, even
// if a new object sits there.
bool Scene::IsAlive(ObjectId id) {
    auto& t = Table();
    return id.generation != 0 && id.index < t.slots.size() && t.slots[id.index].generation == id.generation &&
           t.slots[id.index].object && !t.slots[id.index].object->destroyed();
}

GameObject* Scene::Get(ObjectId id) { return IsAlive(id) ? Table().slots[id.index].object.get() : nullptr; }

// Only roots are matched here; the rest of the path is left to the object. For "A/B/C", head is
// "A" and the root's own Find gets "B/C". If that fails, the walk goes on, so a second root named
// "A" still gets its try.
GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto* o : objects_) {
        if (o->parent() || o->destroyed() || o->name != head) continue;
        if (slash == std::string_view::npos) return o;
        if (auto* f = o->Find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

// The result is a copy, so Clear and MoveSurvivorsTo can change objects_ while they walk it.
std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> out;
    for (auto* o : objects_)
        if (!o->parent() && !o->destroyed()) out.push_back(o);
    return out;
}

void Scene::TakeMoved(std::vector<ObjectId>& out) {
    // Emptied before the swap, or the caller's old ids would end up in moved_. Swapping also hands
    // the caller's buffer back for reuse.
    out.clear();
    std::swap(out, moved_);
    movedEpoch_ = ++lastMovedEpoch_;
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    // Walked by index with the size read anew each time: fn may create objects, which grows
    // objects_ and could move its storage. Those new objects are visited too.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (!objects_[i]->destroyed()) fn(*objects_[i]);
}

void Scene::EndBuild(GameObject* root) {
    // Builds can nest; only the end of the outermost one goes on to activation.
    if (--building_ > 0) return;
    if (root) {
        root->awakeDone_ = false;
        // Re-run activation now that the tree is complete: parents wake before their children.
        bool parentActive = root->parent() ? root->parent()->activeInHierarchy() : true;
        std::function<void(GameObject*)> reset = [&](GameObject* o) {
            o->activeInHierarchy_ = false;
            o->awakeDone_ = false;
            for (auto* c : o->children_) reset(c);
        };
        reset(root);
        root->UpdateActive(parentActive);
    }
}

void Scene::Register(Component* c) {
    c->order_ = nextOrder_++;
    uint32_t slot = c->classSlot();
    if (slot >= byClass_.size()) {
        byClass_.resize(slot + 1);
        forget_.resize(slot + 1, 0);
    }
    // Only a class list going from empty to filled can make the cached answers of Classes
    // incomplete, so only that raises the version.
    if (byClass_[slot].empty()) ++classesVersion_;
    byClass_[slot].push_back(c);
}

// Finds which class slots hold components that satisfy isA, testing just one component per slot
// since a slot holds a single class. The answer is cached per isA function and rebuilt when
// classesVersion_ has moved on. The returned list may be rebuilt by a later call, so don't keep
// the reference.
const std::vector<uint32_t>& Scene::Classes(bool (*isA)(Component*)) const {
    auto it = std::find_if(classesOf_.begin(), classesOf_.end(), [&](const ClassesOf& k) { return k.isA == isA; });
    if (it == classesOf_.end()) it = classesOf_.insert(classesOf_.end(), ClassesOf{isA, 0, {}});
    if (it->version != classesVersion_) {
        it->version = classesVersion_;
        it->slots.clear();
        for (uint32_t slot = 0; slot < byClass_.size(); ++slot)
            if (!byClass_[slot].empty() && isA(byClass_[slot].front())) it->slots.push_back(slot);
    }
    return it->slots;
}

// Orders by the object's place in the scene, then by the component's index in its object: index 2
// of object 5 comes before index 0 of object 7.
bool Scene::Earlier(const Component* a, const Component* b) {
    uint64_t x = a->object_->sceneOrder_, y = b->object_->sceneOrder_;
    return x != y ? x < y : a->index_ < b->index_;
}

// The class lists are in registration order and walked class by class, hence the sort at the end.
// `out` is not cleared first: whatever it already holds is sorted in with the rest.
void Scene::OfClass(bool (*isA)(Component*), bool includeInactive, std::vector<Component*>& out) const {
    for (uint32_t slot : Classes(isA))
        for (Component* c : byClass_[slot])
            if (!c->destroyed_ && !c->object_->destroyed_ && (includeInactive || c->object_->activeInHierarchy_))
                out.push_back(c);
    std::sort(out.begin(), out.end(), &Earlier);
}

// Picks the smallest by Earlier in a single pass, with no list to build or sort.
Component* Scene::FirstOfClass(bool (*isA)(Component*), bool includeInactive) const {
    Component* first = nullptr;
    for (uint32_t slot : Classes(isA))
        for (Component* c : byClass_[slot])
            if (!c->destroyed_ && !c->object_->destroyed_ && (includeInactive || c->object_->activeInHierarchy_) &&
                (!first || Earlier(c, first)))
                first = c;
    return first;
}

// Drops the components for which `gone` is true. classesVersion_ can stay as it is when a list
// runs empty: a cached slot with an empty list yields nothing, and Register raises the version
// when it fills again.
void Scene::ForgetComponents(bool (*gone)(const Component*, const Scene*), bool onlyMarked) {
    for (size_t slot = 0; slot < byClass_.size(); ++slot) {
        if (onlyMarked && !forget_[slot]) continue;
        forget_[slot] = 0;
        std::erase_if(byClass_[slot], [&](const Component* c) { return gone(c, this); });
    }
}

// Brings membership of the update lists in line with the component's flags; with nothing to change
// it returns at once, so it can be called after any change of flags.
void Scene::Track(Component* c) {
    bool want = c->live_ && c->started_ && !c->destroyed_;
    if (want == c->updating_) return;
    if (!want) {
        Untrack(c);
        return;
    }
    c->updating_ = true;
    ++updatingChanges_;
    auto insert = [&](std::vector<Component*>& list) {
        // Inserted by order_, not at the end, so a component enabled again returns to its old
        // place: order 5 goes between 3 and 8.
        list.insert(std::lower_bound(list.begin(), list.end(), c->order_,
                                     [](const Component* x, uint64_t o) { return x->order_ < o; }),
                    c);
    };
    if (c->callbacks_.update) insert(updating_);
    if (c->callbacks_.lateUpdate) insert(lateUpdating_);
}

// Finds the component by binary search on order_, so it must run before Register gives the
// component a new number.
void Scene::Untrack(Component* c) {
    if (!c->updating_) return;
    c->updating_ = false;
    ++updatingChanges_;
    auto erase = [&](std::vector<Component*>& list) {
        auto it = std::lower_bound(list.begin(), list.end(), c->order_,
                                   [](const Component* x, uint64_t o) { return x->order_ < o; });
        if (it != list.end() && *it == c) list.erase(it);
    };
    if (c->callbacks_.update) erase(updating_);
    if (c->callbacks_.lateUpdate) erase(lateUpdating_);
}

// Calls each component of the list in creation order, as it stands when the walk reaches it: one that
// stops being live before its turn is passed over, one that becomes live after the walk has passed its
// place waits for the next frame, and one registered during the walk too.
template <class F>
void Scene::RunUpdating(std::vector<Component*>& list, F&& call) {
    const uint64_t limit = nextOrder_;
    size_t i = 0;
    while (i < list.size()) {
        Component* c = list[i];
        uint64_t at = c->order_;
        // The list is sorted, so everything from here on was registered after the walk began.
        if (at >= limit) break;
        uint64_t changes = updatingChanges_;
        call(c);
        if (updatingChanges_ == changes) {
            ++i;
            continue;
        }
        // The lists changed during the call, so index i may point elsewhere. The walk picks up at
        // the first order above the one just called: after order 5 that is 6 or higher, whatever
        // was inserted or removed before it.
        i = size_t(std::upper_bound(list.begin(), list.end(), at,
                                    [](uint64_t o, const Component* x) { return o < x->order_; }) -
                   list.begin());
    }
}

void Scene::AddRenderable(Renderable* r) { renderables_.push_back(r); }

// Fills the gap with the last entry instead of shifting the rest, so the order of renderables_ is
// not kept.
void Scene::RemoveRenderable(Renderable* r) {
    auto it = std::find(renderables_.begin(), renderables_.end(), r);
    if (it != renderables_.end()) {
        *it = renderables_.back();
        renderables_.pop_back();
    }
}

void Scene::Frame() {
    // Start: every component enabled since the last frame, in the order they were enabled.
    for (size_t i = 0; i < starts_.size(); ++i) {
        // The size is read anew on each round, so components queued by a Start are started in this
        // same pass.
        Component* c = starts_[i];
        if (c->destroyed_ || c->started_ || !c->live_) continue;
        c->started_ = true;
        Track(c);
        c->Start();
    }
    starts_.clear();

    RunUpdating(updating_, [](Component* c) { c->Update(); });
    RunRoutines(false);
    RunUpdating(lateUpdating_, [](Component* c) { c->LateUpdate(); });
    RunRoutines(true);

    // Destruction, at the end of the frame.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        // Taken out of the members before the walk, because OnDisable and OnDestroy may queue
        // more. The outer loop repeats until both queues stay empty.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            if (c->live_) {
                c->live_ = false;
                Track(c);
                StopRoutinesOf(c);
                c->OnDisable();
            }
            // Needed again for routines that OnDisable started, and for a component that was not
            // live.
            StopRoutinesOf(c);
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
            ++GameObject::shapeChanges_;
            c->object_->NoteLayoutChange();
            compactNeeded_ = true;
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        // An object that already went with its parent fails IsAlive and is passed over. Its
        // pointer can still be read, since memory is freed only in Compact below.
        for (GameObject* o : objs)
            if (IsAlive(o->id())) DestroyNow(o);
    }
    if (compactNeeded_) Compact();
    ++framesRun_;
}

void Scene::DestroyNow(GameObject* o) {
    // Children go first, the last one first, each still hanging from this object during its callbacks
    // (its world position and path stay right); each takes itself out of the list when it is done.
    std::vector<GameObject*> children = o->children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!(*it)->destroyed_) DestroyNow(*it);
    o->children_.clear();
    if (o->activeInHierarchy_) {
        for (auto& c : o->components_)
            if (c->live_) {
                c->live_ = false;
                Track(c.get());
                StopRoutinesOf(c.get());
                c->OnDisable();
            }
        o->activeInHierarchy_ = false;
    }
    // A second loop, so that every live component has had its OnDisable before the first OnDestroy
    // of this object runs.
    for (auto& c : o->components_) {
        if (c->destroyed_) continue;
        StopRoutinesOf(c.get());
        if (c->awoken_) c->OnDestroy();
        c->destroyed_ = true;
    }
    // Set after the callbacks, so that during them the object can still be found by its id.
    o->destroyed_ = true;
    ++GameObject::shapeChanges_;
    o->NoteLayoutChange();
    if (o->parent_) {
        auto& sib = o->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        o->parent_ = nullptr;
        o->transform.Unpose();
    }
    compactNeeded_ = true;
}

void Scene::Compact() {
    compactNeeded_ = false;
    auto dead = [](Component* c) { return c->destroyed_; };
    // A component made and destroyed within one frame is still waiting for its Start.
    starts_.erase(std::remove_if(starts_.begin(), starts_.end(), dead), starts_.end());
    auto& t = Table();
    // The lists by class let go of the components about to be freed.
    bool forgetting = false;
    for (auto* o : objects_)
        if (o->destroyed_)
            for (auto& c : o->components_)
                if (uint32_t slot = c->classSlot(); slot < forget_.size()) forget_[slot] = 1, forgetting = true;
    // The predicate reads the component's object, so this must happen before the loop below frees
    // the objects. Only the class lists marked above are searched.
    if (forgetting)
        ForgetComponents([](const Component* c, const Scene*) { return c->object_->destroyed_; }, true);
    std::vector<GameObject*> keep;
    keep.reserve(objects_.size());
    for (auto* o : objects_) {
        if (!o->destroyed_) {
            keep.push_back(o);
            continue;
        }
        uint32_t index = o->id_.index;
        auto& slot = t.slots[index];
        // From here every old id of this slot is stale, even while the object's destructor runs.
        slot.generation++;
        slot.object.reset();
        t.free.push_back(index);
    }
    objects_ = std::move(keep);
}

void Scene::Clear() {
    // An OnDestroy may make new objects (debris, a sound): those go too, a few rounds at most.
    for (int round = 0; round < 8; ++round) {
        auto roots = Roots();
        if (roots.empty()) break;
        for (auto* o : roots)
            if (!o->destroyed_) DestroyNow(o);
    }
    // These queues hold pointers to objects that Compact is about to free.
    destroyObjects_.clear();
    destroyComponents_.clear();
    for (auto& r : routines_)
        if (r->top) r->top.destroy();
    routines_.clear();
    Compact();
    starts_.clear();
}

// Moves each surviving root with its whole subtree; the children's own survives_ flag is not
// asked. Objects keep their slots and ids, and only the scenes' lists change.
void Scene::MoveSurvivorsTo(Scene& other) {
    std::vector<GameObject*> keep;
    std::function<void(GameObject*)> move = [&](GameObject* o) {
        o->scene_ = &other;
        o->sceneOrder_ = other.nextObjectOrder_++;
        other.objects_.push_back(o);
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            // The order matters: Untrack searches by the old order_, Register replaces it, and
            // Track then inserts by the new one.
            Untrack(c.get());
            other.Register(c.get());
            other.Track(c.get());
            if (auto* r = dynamic_cast<Renderable*>(c.get())) {
                if (std::find(renderables_.begin(), renderables_.end(), r) != renderables_.end()) {
                    RemoveRenderable(r);
                    other.AddRenderable(r);
                }
            }
            for (auto& rs : routines_)
                if (rs && rs->owner == c.get()) {
                    rs->endOfFrameAsked = &other.endOfFrameAsked_;
                    // Set without looking at what the routine waits for; at worst the other scene
                    // makes one walk for nothing.
                    other.endOfFrameAsked_ = true;
                    other.routines_.push_back(std::move(rs));
                }
        }
        for (auto* ch : o->children_) move(ch);
    };
    for (auto* o : Roots())
        if (o->survives_) move(o);
    // The moved routines left null pointers behind, and RunRoutines reads each entry without a
    // null check.
    routines_.erase(std::remove(routines_.begin(), routines_.end(), nullptr), routines_.end());
    // What was waiting for its Start, or to be destroyed, goes along and happens in the new scene.
    auto moved = [&](Component* c) { return c->object_->scene_ != this; };
    for (Component* c : starts_)
        if (moved(c)) other.starts_.push_back(c);
    std::erase_if(starts_, moved);
    for (Component* c : destroyComponents_)
        if (moved(c)) other.destroyComponents_.push_back(c);
    std::erase_if(destroyComponents_, moved);
    for (GameObject* o : destroyObjects_)
        if (o->scene_ != this) other.destroyObjects_.push_back(o);
    std::erase_if(destroyObjects_, [&](GameObject* o) { return o->scene_ != this; });
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](GameObject* o) { return o->scene_ != this; }),
                   objects_.end());
    // No class lists were marked here, so all of them are searched.
    ForgetComponents([](const Component* c, const Scene* s) { return c->object_->scene_ != s; }, false);
}

// ---- Routines -----------------------------------------------------------------------------------

RoutineId Scene::StartRoutine(Component* owner, Routine r) {
    auto h = r.Release();
    if (!h) return {};
    auto s = std::make_unique<detail::RoutineState>();
    s->endOfFrameAsked = &endOfFrameAsked_;
    // Ids are unique across scenes, since a surviving object takes its routines into the next one.
    static uint64_t nextId = 1;
    s->id = nextId++;
    s->owner = owner;
    s->top = h;
    s->current = h;
    s->startFrame = Time::frameCount;
    h.promise().state = s.get();
    RoutineId id{s->id};
    // The state sits on the heap, so this pointer holds even if the routine starts others and
    // routines_ grows while it runs.
    detail::RoutineState* raw = s.get();
    routines_.push_back(std::move(s));
    ResumeRoutine(*raw);  // runs at once, up to its first wait
    return id;
}

// Resumes the innermost frame; when that ends, control can run on through its parents before it
// returns here. `running` is set meanwhile so that a routine stopping itself is only marked as
// stopped: its frame can't be destroyed while it executes, and that is done here afterwards.
// Failed and stopped routines end up as done too, so other code tests one flag.
void Scene::ResumeRoutine(detail::RoutineState& s) {
    s.wait = {};
    s.running = true;
    s.current.resume();
    s.running = false;
    if (s.done || s.failed || s.stopped) {
        if (s.top) s.top.destroy();
        s.top = {};
        s.done = true;
    }
}

// The entry stays in routines_ until RunRoutines removes it, so StopRoutinesOf can call this while
// walking the list. Ids begin at 1, so an id of 0 stops nothing.
void Scene::StopRoutine(RoutineId id) {
    for (auto& s : routines_) {
        if (!s || s->id != id.value || s->done) continue;
        s->stopped = true;
        if (!s->running) {
            if (s->top) s->top.destroy();
            s->top = {};
            s->done = true;
        }
    }
}

void Scene::StopRoutinesOf(Component* owner) {
    for (auto& s : routines_)
        if (s && s->owner == owner && !s->done) StopRoutine(RoutineId{s->id});
}

size_t Scene::RoutineCount() const {
    size_t n = 0;
    for (auto& s : routines_)
        if (s && !s->done) ++n;
    return n;
}

void Scene::RunRoutines(bool endOfFrame) {
    // At the end of a frame only the routines that wait for it go on: with none asking, there is nothing to walk.
    if (endOfFrame) {
        if (!endOfFrameAsked_) return;
        // Cleared before the walk: a routine that waits for the end of a frame again during this
        // pass sets it anew, for the next frame.
        endOfFrameAsked_ = false;
    }
    // Routines started during this pass wait for the next one.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        detail::RoutineState* s = routines_[i].get();
        if (s->done) continue;
        const Wait& w = s->wait;
        bool ready = false;
        if (endOfFrame) {
            // The frame of the wait is not compared here, so a wait begun in this frame's Update
            // ends in this same frame. Other kinds need a later frame: NextFrame awaited in frame
            // 7 resumes in frame 8.
            ready = w.kind == Wait::EndOfFrame;
        } else if (w.frame < Time::frameCount) {
            switch (w.kind) {
                case Wait::Frame: ready = true; break;
                // The small margin absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999
                // as doubles, which still reaches an `until` of 1.0.
                case Wait::GameSeconds: ready = Time::time + 1e-9 >= w.until; break;
                case Wait::RealSeconds: ready = Time::unscaledTime + 1e-9 >= w.until; break;
                case Wait::Condition: ready = w.condition && w.condition(); break;
                default: break;
            }
        }
        // done is tested again because the condition just called may have stopped this routine.
        if (ready && !s->done) ResumeRoutine(*s);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& s) { return s->done; }),
                    routines_.end());
}

}  // namespace engine
