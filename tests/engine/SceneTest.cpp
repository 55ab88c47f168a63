// The frame's order of callbacks, activation, destruction and stale handles.
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

using namespace engine;

namespace {

// Small scenes are built by hand and stepped a frame at a time, and what follows is compared with
// expected values. Callback order is read from a shared log that the fixture clears; the other
// tests look at handles, world poses, casts and lookups by class directly. Components that
// override nothing, or that mix in interfaces, exist to give the casts and lookups something to
// tell apart.
std::vector<std::string> gLog;

// Sits in an unnamed namespace, as gLog does, so another test file can have its own class of this
// name in the same program without a clash.
class Probe : public Component {
public:
    std::string tag_ = "p";
    void Awake() override { gLog.push_back(tag_ + ".Awake"); }
    void OnEnable() override { gLog.push_back(tag_ + ".OnEnable"); }
    void Start() override { gLog.push_back(tag_ + ".Start"); }
    void Update() override { gLog.push_back(tag_ + ".Update"); }
    void LateUpdate() override { gLog.push_back(tag_ + ".LateUpdate"); }
    void OnDisable() override { gLog.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { gLog.push_back(tag_ + ".OnDestroy"); }
};

// Overrides no callback, so the scene should have nothing to call on it. It is also a base class
// further down, where lookups must find derived components too.
class Quiet : public Component {};

struct SceneTest : ::testing::Test {
    void SetUp() override {
        gLog.clear();
        Time::Reset();
    }
    void Frame(Scene& s) {
        // Keeps the clock and the scene in step: one advance for one frame.
        Time::Advance();
        s.Frame();
    }
};

TEST_F(SceneTest, CallbacksRunInTheDocumentedOrder) {
    Scene s("t");
    auto* o = s.CreateObject("o");
    auto* a = o->Add<Probe>();
    a->tag_ = "a";  // set after Awake; later entries use it
    gLog.clear();
    auto* b = o->Add<Probe>();
    b->tag_ = "b";
    // Only b's two entries, under the default tag, because both callbacks ran inside Add. Its
    // Start waits for the frame.
    EXPECT_EQ(gLog, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    gLog.clear();
    Frame(s);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                              "b.LateUpdate"}));
    gLog.clear();
    o->SetActive(false);
    o->SetActive(true);
    // Switching takes effect inside the calls, with no frame needed, and repeats neither Awake nor
    // Start. Both steps visit the components in the order they were added.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.OnDisable", "b.OnDisable", "a.OnEnable", "b.OnEnable"}));
    gLog.clear();
    o->Destroy();
    EXPECT_TRUE(gLog.empty()) << "destruction waits for the end of the frame";
    Frame(s);
    EXPECT_EQ(gLog.back(), "b.OnDestroy");
    // Two dying components leave four entries, so size - 4 is the first of them. The order of the
    // two in between is left open.
    EXPECT_EQ(gLog[gLog.size() - 4], "a.OnDisable");
}

TEST_F(SceneTest, InactiveParentDefersAwakeUntilActivated) {
    Scene s("t");
    auto* parent = s.CreateObject("parent");
    parent->SetActive(false);
    auto* child = s.CreateObject("child", parent);
    child->Add<Probe>();
    // The child is switched on itself, but its parent is not, and that is enough to hold Awake
    // back.
    EXPECT_TRUE(gLog.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(gLog, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    EXPECT_EQ(s.Find("parent/child"), child);
    EXPECT_EQ(child->Path(), "parent/child");
}

TEST_F(SceneTest, StaleIdsAndRefsAreDetected) {
    Scene s("t");
    auto* o = s.CreateObject("o");
    auto* q = o->Add<Quiet>();
    ObjectId id = o->id();
    // After the frame below q points at a destroyed component, and Ref is what can still be asked
    // about it.
    Ref<Quiet> ref(q);
    EXPECT_EQ(ref.Get(), q);
    o->Destroy();
    // Destroy only marks the object; the end of this frame is where the id and the Ref go stale.
    Frame(s);
    EXPECT_FALSE(Scene::IsAlive(id));
    EXPECT_EQ(ref.Get(), nullptr);
    // The slot is reused with a new generation; the old id stays stale.
    auto* o2 = s.CreateObject("o2");
    // Were the slot number the whole id, o2 could be taken for the destroyed object.
    EXPECT_NE(o2->id(), id);
    EXPECT_FALSE(Scene::IsAlive(id));
}

TEST_F(SceneTest, TransformsComposeThroughParents) {
    Scene s("t");
    auto* p = s.CreateObject("p");
    p->transform.SetLocalPosition({2, 0, 1});
    p->transform.SetLocalRotation(90);
    p->transform.SetLocalScale({2, 2});
    auto* c = s.CreateObject("c", p);
    c->transform.SetLocalPosition({1, 0, 0.5f});
    // The child's (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2) and moved by (2,
    // 0) to (2, 2). Depth only adds up, 1 + 0.5, untouched by the two-dimensional scale.
    Vec3 w = c->transform.position();
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_NEAR(w.z, 1.5, 1e-5);
    // Sets a world position, so the parent has to be undone: (0, 0) less (2, 0) is (-2, 0), turned
    // back it is (0, 2), and halved it is a local (0, 1).
    c->transform.SetPosition(Vec3{0, 0, 0});
    EXPECT_NEAR(c->transform.position().x, 0, 1e-5);
    EXPECT_NEAR(c->transform.position().y, 0, 1e-5);
    c->SetParent(nullptr);
    EXPECT_NEAR(c->transform.localPosition().x, 0, 1e-5);

    // A deep chain composes every level: each steps one along its parent's x, the lowest one of all
    // turned a quarter so the rest run along y, and each sits half a unit deeper.
    GameObject* o = s.CreateObject("level0");
    o->transform.SetLocalPosition({1, 0, 0.5f});
    o->transform.SetLocalRotation(90);
    for (int i = 1; i < 40; ++i) {
        o = s.CreateObject("level" + std::to_string(i), o);
        o->transform.SetLocalPosition({1, 0, 0.5f});
    }
    // level0 stands at (1, 0) and the 39 below it each add 1 along y, giving (1, 39). Depth is 40
    // times 0.5, or 20, and the one quarter turn is passed down to the last.
    Vec3 deep = o->transform.position();
    EXPECT_NEAR(deep.x, 1, 1e-4);
    EXPECT_NEAR(deep.y, 39, 1e-4);
    EXPECT_NEAR(deep.z, 20, 1e-4);
    EXPECT_NEAR(o->transform.World().tx, deep.x, 1e-4);
    EXPECT_NEAR(o->transform.World().ty, deep.y, 1e-4);
    EXPECT_NEAR(o->transform.rotation(), 90, 1e-4);
}

TEST_F(SceneTest, AWorldPoseReadOnceFollowsEveryLaterChangeAboveIt) {
    // The pose read is remembered; after each change somewhere above, it must equal that of a copy of the
    // chain built afresh, to the bit.
    Scene s("t"), copies("copies");
    auto* a = s.CreateObject("a");
    auto* b = s.CreateObject("b", a);
    auto* c = s.CreateObject("c", b);
    auto* other = s.CreateObject("other");
    // 0.3 and -1.7 have no exact float form, so a pose worked out in another order could differ in
    // its last bits and be caught.
    for (auto* o : {a, b, c, other}) o->transform.SetLocalPosition({0.3f, -1.7f, 0.25f});
    b->transform.SetLocalRotation(33);
    // Copies c and its present ancestors from their local values into the other scene, so the copy
    // has no remembered pose to be stale. The copies pile up as separate roots and do not affect
    // each other.
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        GameObject* copy = nullptr;
        std::vector<const GameObject*> chain;
        // Walks from c up to the root, inserting at the front, so that a parent is copied before
        // its child.
        for (const GameObject* o = c; o; o = o->parent()) chain.insert(chain.begin(), o);
        for (const GameObject* o : chain) {
            copy = copies.CreateObject(o->name, copy);
            copy->transform.SetLocalPosition(o->transform.localPosition());
            copy->transform.SetLocalRotation(o->transform.localRotation());
            copy->transform.SetLocalScale(o->transform.localScale());
        }
        EXPECT_EQ(c->transform.position(), copy->transform.position());
        EXPECT_EQ(c->transform.rotation(), copy->transform.rotation());
        Affine x = c->transform.World(), y = copy->transform.World();
        // Exact comparison, not a tolerance: both sides should do the same arithmetic in the same
        // order.
        EXPECT_EQ(std::vector<float>({x.a, x.b, x.c, x.d, x.tx, x.ty}), std::vector<float>({y.a, y.b, y.c, y.d, y.tx, y.ty}));
    };
    same("first read");
    a->transform.SetLocalPosition({5, 1, -2});
    same("the root moved");
    b->transform.SetLocalRotation(-120);
    b->transform.SetLocalScale({2, 0.5f});
    same("the middle turned and scaled");
    // With false the local values are kept, so the world pose of b, and of c below it, jumps to
    // the new root. The pose remembered for c must go although c itself was not touched.
    b->SetParent(other, false);
    same("the middle under another root");
    other->transform.SetLocalRotation(10);
    same("the new root turned");
    // Changes an object that c no longer hangs from; c's pose must stay that of the chain through
    // the new root.
    a->transform.SetLocalPosition({-3, 0, 0});
    same("the old root moved, which is no longer above");
    c->SetParent(nullptr, false);
    same("a root itself");
}

TEST_F(SceneTest, OnlyOverriddenUpdatesAreCalled) {
    // Asked of the class, with no instance: what counts is whether Update and LateUpdate are
    // overridden, so the frame can leave out components without them.
    auto cb = GameObject::CallbacksOf<Quiet>();
    EXPECT_FALSE(cb.update);
    EXPECT_FALSE(cb.lateUpdate);
    auto pb = GameObject::CallbacksOf<Probe>();
    EXPECT_TRUE(pb.update);
    EXPECT_TRUE(pb.lateUpdate);
}

}  // namespace

namespace {
// Interfaces that sit at different places inside their components, as the game's units mix them in.
struct IFirst {
    virtual ~IFirst() = default;
    virtual int First() const = 0;
};
struct ISecond {
    virtual ~ISecond() = default;
    virtual int Second() const = 0;
};
// The interfaces are second and third bases, so a cast to either generally has to shift the
// pointer, and by different amounts. A remembered cast must therefore keep more than yes or no.
// This class is not a Quiet, which gives a negative answer to remember as well.
class Both : public Component, public IFirst, public ISecond {
public:
    int First() const override { return 1; }
    int Second() const override { return 2; }
};
// Reaches ISecond at another place than Both does, so an answer remembered for one class must not
// be used for the other.
class SecondOnly : public Quiet, public ISecond {
public:
    int Second() const override { return 20; }
};
}  // namespace

TEST_F(SceneTest, RememberedCastsAnswerAsDynamicCastDoes) {
    Scene s("t");
    auto* o = s.CreateObject("o");
    o->Add<Quiet>();
    auto* both = o->Add<Both>();
    auto* only = s.CreateObject("p")->Add<SecondOnly>();
    // Asked twice: the first answer is worked out, the second comes from the table.
    for (int round = 0; round < 2; ++round) {
        for (auto& c : o->components()) {
            EXPECT_EQ(As<IFirst>(c.get()), dynamic_cast<IFirst*>(c.get()));
            EXPECT_EQ(As<ISecond>(c.get()), dynamic_cast<ISecond*>(c.get()));
            EXPECT_EQ(As<Quiet>(c.get()), dynamic_cast<Quiet*>(c.get()));
        }
        EXPECT_EQ(o->Get<ISecond>(), static_cast<ISecond*>(both));
        EXPECT_EQ(o->Get<ISecond>()->Second(), 2);
        EXPECT_EQ(only->gameObject().Get<ISecond>()->Second(), 20);
        // An exact class match would miss this: SecondOnly is found as the Quiet it derives from.
        EXPECT_EQ(only->gameObject().Get<Quiet>(), static_cast<Quiet*>(only));
        EXPECT_EQ(only->gameObject().Get<IFirst>(), nullptr);
        // Of the two components on o only the plain Quiet counts.
        EXPECT_EQ(o->GetAll<Quiet>().size(), 1u);
        EXPECT_EQ(As<IFirst>(nullptr), nullptr);
    }
}

namespace {

TEST_F(SceneTest, FindingByClassKeepsTheObjectsCreationOrderThroughAddsDestructionAndMoves) {
    Scene s("t");
    GameObject* a = s.CreateObject("a");
    GameObject* b = s.CreateObject("b");
    auto* bSecond = b->Add<SecondOnly>();
    // Added after b's, to the older object: found before b's all the same, and after a's earlier parts.
    auto* aBoth = a->Add<Both>();
    auto* aQuiet = a->Add<Quiet>();
    GameObject* c = s.CreateObject("c", a);
    auto* cBoth = c->Add<Both>();
    auto* aSecond = a->Add<SecondOnly>();
    Frame(s);
    using Seconds = std::vector<ISecond*>;
    // Seconds is the local alias here and hides the routine wait of that name. Objects come in
    // creation order a, b, c, and parts in the order they were added, so aSecond precedes bSecond
    // although it was added last of all.
    EXPECT_EQ(s.FindObjectsOfType<ISecond>(), (Seconds{aBoth, aSecond, bSecond, cBoth}));
    // Both SecondOnly parts count as Quiet; the two Both parts do not.
    EXPECT_EQ(s.FindObjectsOfType<Quiet>(), (std::vector<Quiet*>{aQuiet, aSecond, bSecond}));
    EXPECT_EQ(s.FindObjectOfType<ISecond>(), aBoth);
    EXPECT_EQ(s.FindObjectOfType<Probe>(), nullptr);

    b->SetActive(false);
    EXPECT_EQ(s.FindObjectsOfType<ISecond>(), (Seconds{aBoth, aSecond, cBoth}));
    // Passing true includes inactive objects, and bSecond returns to its old place, not to the
    // end.
    EXPECT_EQ(s.FindObjectsOfType<ISecond>(true), (Seconds{aBoth, aSecond, bSecond, cBoth}));
    // Destroyed parts and objects drop out at once, and stay out once their memory is reused.
    aBoth->Destroy();
    c->Destroy();
    Frame(s);
    EXPECT_EQ(s.FindObjectsOfType<ISecond>(true), (Seconds{aSecond, bSecond}));
    auto* dBoth = s.CreateObject("d")->Add<Both>();
    // d is the youngest object, so its part comes last, even if it should occupy the memory of a
    // destroyed one.
    EXPECT_EQ(s.FindObjectsOfType<ISecond>(true), (Seconds{aSecond, bSecond, dBoth}));
    // aBoth and cBoth are gone, which leaves dBoth as the only IFirst.
    EXPECT_EQ(s.FindObjectOfType<IFirst>(), dBoth);

    // A kept object goes with its parts, after what the next scene has already made.
    Scene next("next");
    auto* first = next.CreateObject("first")->Add<SecondOnly>();
    a->DontDestroyOnLoad();
    // Must come between the marking and the Clear, which would otherwise destroy a along with the
    // rest.
    s.MoveSurvivorsTo(next);
    s.Clear();
    EXPECT_EQ(s.FindObjectsOfType<ISecond>(true), Seconds{});
    // aSecond follows first although its object is older: the order is that of arrival in this
    // scene.
    EXPECT_EQ(next.FindObjectsOfType<ISecond>(), (Seconds{first, aSecond}));
}

}  // namespace
