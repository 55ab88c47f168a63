// Lifetimes at the edges of the frame: components made or destroyed mid-frame, activation from inside
// Awake, a parent destroyed with its children, a scene emptied while things are dying, objects kept across
// a scene load, and routines that end in unusual ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <stdexcept>

#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/core/Version.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The tests drive a Scene by hand, frame by frame, and compare the order of component callbacks,
// gathered as "tag.Callback" strings in one log that the fixture clears before a test. Components
// that act from inside their own callbacks create, destroy or switch objects mid-frame, and the
// next entries show what the scene made of it. The routine tests use a log kept on the component
// instead, plus a count of live coroutine frames. The last part runs a whole Engine on a small
// content directory written to the temp folder and carries an object through two scene loads.
std::vector<std::string> gLog;

class Probe : public Component {
public:
    // Add on an active object runs Awake and OnEnable before it returns, so a tag set on the
    // returned pointer comes too late for those two and they log as "p".
    std::string tag_ = "p";
    void Awake() override { gLog.push_back(tag_ + ".Awake"); }
    void OnEnable() override { gLog.push_back(tag_ + ".OnEnable"); }
    void Start() override { gLog.push_back(tag_ + ".Start"); }
    void Update() override { gLog.push_back(tag_ + ".Update"); }
    void LateUpdate() override { gLog.push_back(tag_ + ".LateUpdate"); }
    void OnDisable() override { gLog.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { gLog.push_back(tag_ + ".OnDestroy"); }
};

/// Does one thing from one callback, then behaves like a Probe.
class Actor : public Probe {
public:
    // onUpdate fires once; the other two stay set. onAwake has an effect only if it is assigned
    // before the component wakes, which takes an inactive object or an open BeginBuild.
    std::function<void(Actor&)> onAwake, onUpdate, onDestroy;
    void Awake() override {
        Probe::Awake();
        if (onAwake) onAwake(*this);
    }
    void Update() override {
        Probe::Update();
        // The member is emptied before the call, so later Updates skip it, and the callable lives
        // in f while it runs, whatever the callback does to onUpdate.
        if (auto f = std::exchange(onUpdate, nullptr)) f(*this);
    }
    void OnDestroy() override {
        Probe::OnDestroy();
        if (onDestroy) onDestroy(*this);
    }
};

/// Notes where it stands and what it hangs from when it goes.
class Witness : public Component {
public:
    // Borrowed from the test. Note writes through it unchecked, so it must be set before the
    // object is disabled or destroyed.
    std::string* seen = nullptr;
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void Note(const char* when) {
        // World position, so a parent that was already gone or detached would show up as a
        // different number as well as a shorter path.
        Vec2 p = transform().position2();
        *seen += fmt::format("{} {} at {:.0f},{:.0f}; ", when, gameObject().Path(), p.x, p.y);
    }
};

struct LifetimeTest : ::testing::Test {
    void SetUp() override {
        gLog.clear();
        Time::Reset();
    }
    // The clock moves first, so callbacks and waits in this frame see the new time.
    void Frame(Scene& s) {
        Time::Advance();
        s.Frame();
    }
};

TEST_F(LifetimeTest, AComponentAddedMidFrameStartsAndUpdatesInTheNextFrame) {
    Scene s("t");
    auto* host = s.CreateObject("host")->Add<Actor>();
    host->tag_ = "host";
    host->onUpdate = [](Actor& a) {
        gLog.push_back("add");
        a.gameObject().Add<Probe>()->tag_ = "new";
    };
    Frame(s);
    gLog.clear();
    // The hook emptied itself in the first frame, so host.Update adds no second probe here. The
    // newcomer gets its Start ahead of the whole Update pass, then takes its turn after the host.
    Frame(s);
    // Created during the host's Update of the frame before: Awake and OnEnable then (under the default
    // tag), and nothing of the rest of that frame.
    EXPECT_EQ(gLog, (std::vector<std::string>{"new.Start", "host.Update", "new.Update", "host.LateUpdate",
                                              "new.LateUpdate"}));
}

TEST_F(LifetimeTest, UpdatesSwitchedOnOrOffMidWalkFollowTheirPlaceInCreationOrder) {
    Scene s("t");
    auto make = [&](const char* tag) {
        auto* a = s.CreateObject(tag)->Add<Actor>();
        a->tag_ = tag;
        return a;
    };
    Actor* early = make("early");
    Actor* host = make("host");
    Actor* later = make("later");
    Actor* back = make("back");
    Frame(s);  // every one started
    early->gameObject().SetActive(false);
    back->gameObject().SetActive(false);
    // Capturing the locals by reference is fine because the hook is used up by the Frame call
    // below, while they are still in scope.
    host->onUpdate = [&](Actor&) {
        early->gameObject().SetActive(true);  // behind the walk: waits for the next frame
        later->gameObject().SetActive(false);  // ahead of it: passed over
        back->gameObject().SetActive(true);    // ahead of it and started before: called in this walk
    };
    gLog.clear();
    Frame(s);
    // Update and LateUpdate are separate walks: early misses the first, having been passed
    // already, yet is on in time for the second. No Start shows up, since all four had theirs in
    // the first frame.
    EXPECT_EQ(gLog, (std::vector<std::string>{"host.Update", "early.OnEnable", "later.OnDisable", "back.OnEnable",
                                              "back.Update", "early.LateUpdate", "host.LateUpdate",
                                              "back.LateUpdate"}));
    gLog.clear();
    // With the hook spent, nothing changes state any more: early is back at its place in front,
    // and later stays off and silent.
    Frame(s);
    EXPECT_EQ(gLog, (std::vector<std::string>{"early.Update", "host.Update", "back.Update", "early.LateUpdate",
                                              "host.LateUpdate", "back.LateUpdate"}));
}

TEST_F(LifetimeTest, AnObjectSwitchedOnInsideAwakeWakesThenAndThere) {
    Scene s("t");
    auto* other = s.CreateObject("other");
    other->SetActive(false);
    other->Add<Probe>()->tag_ = "other";  // asleep: no callback has run yet
    // Between BeginBuild and EndBuild the new object does not wake, which leaves time to set the
    // tag and onAwake. Without it Awake would run inside Add, with the hook still empty.
    s.BeginBuild();
    auto* first = s.CreateObject("first");
    auto* a = first->Add<Actor>();
    a->tag_ = "first";
    a->onAwake = [other](Actor&) { other->SetActive(true); };
    s.EndBuild(first);
    // The nested activation completes in the middle of the outer one: other gets both its
    // callbacks between first's Awake and first's OnEnable, and is not put off until EndBuild is
    // done.
    EXPECT_EQ(gLog, (std::vector<std::string>{"first.Awake", "other.Awake", "other.OnEnable", "first.OnEnable"}));
    gLog.clear();
    Frame(s);
    EXPECT_EQ(gLog[0], "other.Start") << "the one woken first starts first";
    EXPECT_EQ(gLog[1], "first.Start");
}

TEST_F(LifetimeTest, AnObjectMadeAndDestroyedInOneFrameNeverStarts) {
    Scene s("t");
    auto* host = s.CreateObject("host")->Add<Actor>();
    host->tag_ = "host";
    host->onUpdate = [](Actor& a) {
        GameObject* o = a.scene().CreateObject("brief");
        o->Add<Probe>()->tag_ = "brief";
        o->Destroy();
    };
    Frame(s);
    // Drops what the brief probe logged during its one frame, so that an entry with its tag found
    // below must come from a later frame.
    gLog.clear();
    for (int i = 0; i < 3; ++i) {
        Frame(s);
        s.CreateObject("reuse");  // takes the freed slot, as the next spawn would
    }
    // rfind with position 0 can match only at the start of the line, so npos means the line does
    // not begin with "brief.".
    for (auto& line : gLog) EXPECT_EQ(line.rfind("brief.", 0), std::string::npos) << line;
}

TEST_F(LifetimeTest, ChildrenGoFirstAndStillHangFromTheirParentWhileTheyGo) {
    Scene s("t");
    std::string seen;
    auto* base = s.CreateObject("Base");
    base->transform.SetLocalPosition({10, 0, 0});
    for (const char* name : {"Left", "Right"}) {
        auto* c = s.CreateObject(name, base);
        // Left ends up at 10 - 1 = 9 and Right at 10 + 1 = 11 in world x, both at y 2. These are
        // the numbers expected below, and they hold only while the parent's transform still
        // counts.
        c->transform.SetLocalPosition({name[0] == 'L' ? -1.f : 1.f, 2, 0});
        c->Add<Witness>()->seen = &seen;
    }
    base->Add<Witness>()->seen = &seen;
    base->Destroy();
    Frame(s);
    // Children go last to first, so Right precedes Left, and an object finishes both callbacks
    // before the next one begins. The parent comes after both children.
    EXPECT_EQ(seen,
              "disable Base/Right at 11,2; destroy Base/Right at 11,2; disable Base/Left at 9,2; destroy Base/Left at 9,2; "
              "disable Base at 10,0; destroy Base at 10,0; ");
    EXPECT_TRUE(s.Roots().empty());
}

TEST_F(LifetimeTest, OnlyComponentsThatWokeAreToldOfTheirDestruction) {
    Scene s("t");
    auto* sleeper = s.CreateObject("sleeper");
    sleeper->SetActive(false);
    Probe* p = sleeper->Add<Probe>();
    // Destroys the component alone; its object stays, and is asked below whether the component is
    // gone.
    p->Destroy();
    Frame(s);
    // The message after << is evaluated only when the check fails, so gLog[0] is never read from
    // an empty log.
    EXPECT_TRUE(gLog.empty()) << gLog[0];
    EXPECT_EQ(sleeper->Get<Probe>(), nullptr);
}

TEST_F(LifetimeTest, EmptyingASceneAlsoTakesWhatDyingObjectsLeaveBehind) {
    Scene s("t");
    auto* a = s.CreateObject("tank")->Add<Actor>();
    // Runs while Clear is tearing the scene down, so the wreck appears after the clearing has
    // begun. A single pass over the roots present at the start would leave it behind.
    a->onDestroy = [](Actor& self) { self.scene().CreateObject("wreck")->Add<Probe>()->tag_ = "wreck"; };
    s.Clear();
    EXPECT_TRUE(s.Roots().empty());
    // The wreck woke as soon as it was added, so it is owed an OnDestroy, and as the last object
    // to go it writes the last entry.
    EXPECT_EQ(gLog.back(), "wreck.OnDestroy");
}

// ---- Routines -------------------------------------------------------------------------------------

/// Counts frames of a routine that are still alive, so a stopped routine is seen to free its frames.
struct Alive {
    // Points at the counter in Runner, which must still exist when the coroutine frame is freed,
    // as the destructor writes to it.
    int* n;
    explicit Alive(int* c) : n(c) { ++*n; }
    // Runs when the coroutine body ends, when an exception leaves it, or when a suspended frame is
    // destroyed, so the three ways out are counted alike.
    ~Alive() { --*n; }
};

class Runner : public Component {
public:
    std::vector<std::string> log;
    int frames = 0;
    bool flag = true;
    // The wait is 60 frames at the test clock's rate, so a test picks the side it wants: 10 frames
    // leave the child suspended, 90 or 120 go past the wait.
    Routine Child(bool fail) {
        Alive a(&frames);
        log.push_back("child");
        co_await Seconds(1);
        if (fail) throw std::runtime_error("the child broke");
        log.push_back("child done");
    }
    Routine Parent(bool fail) {
        Alive a(&frames);
        // The parent stays suspended with its own Alive while the child runs, so the count is 2 in
        // the meantime. A child that throws keeps the line below from being reached.
        co_await Child(fail);
        log.push_back("parent after child");
    }
    Routine SelfDestruct() {  // logs to gLog: the component is gone when the test looks
        co_await NextFrame();
        // Destruction waits for the end of the frame, so the routine goes on past this call up to
        // its next co_await and is never resumed from there.
        gameObject().Destroy();
        gLog.push_back("asked to go");
        co_await NextFrame();
        gLog.push_back("never");
    }
    Routine SwitchOff() {
        co_await NextFrame();
        // Stops this component's routines from inside one of them. The running one must still get
        // to its next wait, so its frame cannot be freed within this call.
        SetEnabled(false);
        log.push_back("switched off");
        co_await NextFrame();
        log.push_back("never");
    }
    Routine Phases() {
        // Resumes in the first frame in which the predicate returns false.
        co_await While([this] { return flag; });
        log.push_back("while over");
        co_await EndOfFrame();
        log.push_back("end of frame");
    }
    void LateUpdate() override {
        // Writes only straight after "while over", so "late" marks the LateUpdate that falls
        // between the two waits of Phases, and no other.
        if (!log.empty() && log.back() == "while over") log.push_back("late");
    }
};

struct RoutineEdgeTest : LifetimeTest {
    Scene s{"t"};
    Runner* r = nullptr;
    void SetUp() override {
        // The base clears the log and resets the clock, and has to do so before the first
        // component is made.
        LifetimeTest::SetUp();
        r = s.CreateObject("o")->Add<Runner>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(s);
    }
};

TEST_F(RoutineEdgeTest, StoppingMidChildFreesEveryFrameAndGoesNoFurther) {
    // Starting runs the routine at once through Parent into Child up to the one-second wait, so
    // "child" is logged before any frame.
    RoutineId id = r->StartRoutine(r->Parent(false));
    Frames(10);
    EXPECT_EQ(r->frames, 2) << "the parent and the child are suspended";
    r->StopRoutine(id);
    // Checked with no frame in between: stopping frees both coroutine frames inside the call.
    EXPECT_EQ(r->frames, 0);
    Frames(120);
    EXPECT_EQ(r->log, std::vector<std::string>{"child"});
    EXPECT_EQ(s.RoutineCount(), 0u);

    // The same when the component goes away mid-child.
    r->StartRoutine(r->Parent(false));
    r->gameObject().SetActive(false);
    EXPECT_EQ(r->frames, 0);
}

TEST_F(RoutineEdgeTest, AFailingChildTakesItsParentDown) {
    r->StartRoutine(r->Parent(true));
    // The child throws after 60 frames; the other 30 would show a parent that carried on
    // regardless.
    Frames(90);
    EXPECT_EQ(r->log, std::vector<std::string>{"child"});
    EXPECT_EQ(r->frames, 0);
    EXPECT_EQ(s.RoutineCount(), 0u);
}

TEST_F(RoutineEdgeTest, ARoutineThatEndsItsOwnComponentRunsToItsNextWaitOnly) {
    r->StartRoutine(r->SelfDestruct());
    // The first frame resumes the routine and destroys its object at the end. From here r points
    // at a destroyed component, so only gLog and the scene are read.
    Frames(3);
    EXPECT_EQ(gLog, std::vector<std::string>{"asked to go"});
    EXPECT_EQ(s.RoutineCount(), 0u);

    Runner* q = s.CreateObject("q")->Add<Runner>();
    q->StartRoutine(q->SwitchOff());
    Frames(3);
    // A disabled component still exists, so this time its own log can be read.
    EXPECT_EQ(q->log, std::vector<std::string>{"switched off"});
    EXPECT_EQ(s.RoutineCount(), 0u);
}

TEST_F(RoutineEdgeTest, WhileWaitsAndEndOfFrameComesAfterLateUpdate) {
    r->StartRoutine(r->Phases());
    Frames(5);
    EXPECT_TRUE(r->log.empty());
    r->flag = false;
    // One frame covers all three entries: the wait ends, LateUpdate follows, and the end-of-frame
    // wait resumes last.
    Frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"while over", "late", "end of frame"}));
}

// ---- Objects kept across a scene load ---------------------------------------------------------------

class Keeper : public Component, public Renderable {
public:
    int starts = 0, updates = 0, ticks = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    // Registers with the scene the component is in at that moment. After a move the new scene's
    // list has to hold it, which the survivor test looks up.
    void OnEnable() override { scene().AddRenderable(this); }
    void OnDisable() override { scene().RemoveRenderable(this); }
    void Render(RenderContext&) override {}
    Routine Tick() {
        // Has no end of its own: it adds one tick per frame until it is stopped or its component
        // goes.
        while (true) {
            co_await NextFrame();
            ++ticks;
        }
    }
};

class Filler : public Component {
public:
    // Far longer than the few frames run here, so it ends only by being stopped or with its
    // component.
    Routine Wait() { co_await Seconds(100); }
};

struct SurvivorTest : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("lifetime-test-" + std::to_string(::getpid()));
    std::unique_ptr<Engine> engine;
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        // The stream is a temporary, closed at the end of the statement, so the file is fully
        // written before the engine reads it.
        std::ofstream(dir / "project.yaml") << "physicsLayers: []\nsortingLayers: []\n";
        std::ofstream(dir / "scenes/First.yaml") << "objects:\n  Ground: {}\n";
        std::ofstream(dir / "scenes/Second.yaml") << "objects:\n  Sky: {}\n";
        EngineOptions o;
        o.contentDir = dir;
        engine = std::make_unique<Engine>(o);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        ASSERT_TRUE(engine->LoadSceneNow("First"));
    }
    void TearDown() override {
        // The engine goes before the directory it was given as content.
        engine.reset();
        // Content is shared by the whole process, so its roots are put back for later tests before
        // the directory is removed.
        Content::Get().SetRoots(engine::BuiltContentDir(), engine::BuiltGenDir());
        fs::remove_all(dir);
    }
};

TEST_F(SurvivorTest, AKeptObjectMovesWithItsStartRoutinesDrawingAndCanvas) {
    // Made, kept and carried over before it ever ran a frame, as a start-up service would be.
    GameObject* keep = engine->scene().CreateObject("Services");
    Keeper* k = keep->Add<Keeper>();
    RoutineId tick = k->StartRoutine(k->Tick());
    keep->Add<Filler>();  // a second component on the same object
    // A child of the kept object, never marked itself: it must come along because its parent does.
    Canvas* canvas = engine->scene().CreateObject("Curtain", keep)->Add<Canvas>();
    keep->DontDestroyOnLoad();

    ASSERT_TRUE(engine->LoadSceneNow("Second"));
    Scene& now = engine->scene();
    // Compares addresses: the object itself was moved, not rebuilt, so pointers taken before the
    // load remain good.
    EXPECT_EQ(now.Find("Services"), keep);
    EXPECT_NE(now.Find("Sky"), nullptr);
    EXPECT_EQ(now.Find("Ground"), nullptr);
    EXPECT_EQ(now.FindObjectOfType<Keeper>(), k);
    EXPECT_EQ(&keep->scene(), &now);
    auto& drawn = now.renderables();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), static_cast<Renderable*>(k)), drawn.end());
    auto canvases = Canvas::All(now);
    EXPECT_NE(std::find(canvases.begin(), canvases.end(), canvas), canvases.end());

    // A routine of the new scene never shares an id with one that came along.
    Filler* f = now.CreateObject("Local")->Add<Filler>();
    // Had the new scene begun its ids afresh, one of these four could equal the id of Tick, and
    // stopping it would end Tick and leave the tick count short.
    for (int i = 0; i < 4; ++i) f->StopRoutine(f->StartRoutine(f->Wait()));
    for (int i = 0; i < 3; ++i) engine->Frame();
    // The object had not run a frame before the load, so its Start was still pending, moved with
    // it and ran once here.
    EXPECT_EQ(k->starts, 1);
    EXPECT_EQ(k->updates, 3);
    EXPECT_EQ(k->ticks, 3);

    // And it moves on again, and is destroyed like any other object at the end.
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    engine->Frame();
    EXPECT_EQ(k->updates, 4);
    EXPECT_EQ(k->ticks, 4);
    // The id handed out in the first scene still finds the routine after two moves; ticks then
    // stays at 4 although another frame runs.
    k->StopRoutine(tick);
    engine->Frame();
    EXPECT_EQ(k->ticks, 4);
}

}  // namespace
