// The object pool: copies are reused, oldest first, and return by being switched off; the broadcasts of a
// pooled object's life; the lifetime components.
#include <gtest/gtest.h>

#include "FoundationDriver.h"
#include "engine/content/Content.h"
#include "engine/scene/Time.h"
#include "foundation/Pooling.h"
#include "foundation/SavedFixture.h"

using namespace redoubt;
using namespace redoubt::testing;
using engine::GameObject;

namespace {

/// Counts its life: enables, inits and clean-ups, in the order they came, across every instance.
struct Life : engine::Component, IObjectInit, IObjectDestroy {
    // One list shared by all instances, because the tests compare the order of calls between
    // different parts. It outlives a test, so it has to be cleared before each use.
    static inline std::vector<std::string> log;
    // Tells the parts apart in the log. A pooled copy must carry the tags of the object it was
    // copied from, or the expected lists could not match.
    std::string tag;
    FIELDS(tag)
    void OnEnable() override { log.push_back("enable " + tag); }
    void Init() override { log.push_back("init " + tag); }
    void OnDestroyObject() override { log.push_back("clean " + tag); }
};

REGISTER_COMPONENT_AS(Life, "PoolingTestLife")

class PoolingTest : public ::testing::Test {
protected:
    // The scene is loaded before the pool is made, so that the pool lives in the scene the tests
    // work in. The log is cleared last, which drops anything logged during the set-up.
    void SetUp() override {
        Send(d, "scene Proof");
        manager = scene().CreateObject("Pool")->Add<PoolingManager>();
        Life::log.clear();
    }
    engine::Scene& scene() { return d.game().engine().scene(); }
    Driver d{FreshGame("pooling")};
    // Owned by the scene through its object, not by the fixture; it must not be used after that
    // object is destroyed.
    PoolingManager* manager = nullptr;
    const engine::TemplateRef spark{"fx/spark"};
};

TEST_F(PoolingTest, ASwitchedOffCopyIsReusedNotRemadeOldestFirst) {
    GameObject* a = PoolingManager::GetObjectPooled(spark);
    GameObject* b = PoolingManager::GetObjectPooled(spark);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "nothing idle: a second copy is made";
    EXPECT_TRUE(a->activeSelf() && b->activeSelf());
    // b is parked before a, against the order they were made in, so the checks below tell "parked
    // first" from "made first".
    b->SetActive(false);
    a->SetActive(false);
    a->SetActive(false);  // twice off: parked once
    EXPECT_EQ(manager->IdleCount("fx/spark"), 2u);
    EXPECT_EQ(PoolingManager::GetObjectPooled(spark), b) << "the copy parked first comes back first";
    EXPECT_EQ(PoolingManager::GetObjectPooled(spark), a);
    // Both idle copies are out again, so this call has to make a third. Had the double switch-off
    // parked a twice, a would come back here while still in use.
    GameObject* c = PoolingManager::GetObjectPooled(spark);
    EXPECT_NE(c, a) << "a was taken only once";
    EXPECT_EQ(manager->MadeCount("fx/spark"), 3u);
    for (auto* o : {a, b, c}) o->SetActive(false);

    // A thousand shots in flight, ten at a time: ten copies serve them all.
    std::vector<GameObject*> live;
    for (int i = 0; i < 1000; ++i) {
        live.push_back(PoolingManager::GetObjectPooled(spark, engine::Vec3{float(i % 7), 0, 0}));
        if (live.size() == 10) {
            for (auto* o : live) o->SetActive(false);
            live.clear();
        }
    }
    // Three copies were idle when the loop began. The first ten shots take those and make seven
    // more, 3 + 7 = 10; the other 99 rounds find ten idle copies each time.
    EXPECT_EQ(manager->MadeCount("fx/spark"), 10u);
}

TEST_F(PoolingTest, ACopyWhoseParentIsSwitchedOffParksItselfAndPlacesAfterItsEnable) {
    GameObject* holder = scene().CreateObject("Holder");
    // An offset other than zero lets the checks tell local position from world position.
    holder->transform.SetLocalPosition({5, 5, 0});
    GameObject* a = PoolingManager::GetObjectPooled(spark, *holder);
    ASSERT_EQ(a->parent(), holder);
    EXPECT_EQ(a->transform.localPosition(), (engine::Vec3{0, 0, 0}));
    holder->SetActive(false);
    // The copy's own switch must go off too. If only the parent hid it, switching the holder on
    // again would show a copy the pool counts as idle.
    EXPECT_FALSE(a->activeSelf()) << "parked and switched off itself";
    EXPECT_EQ(manager->IdleCount("fx/spark"), 1u);
    GameObject* again = PoolingManager::GetObjectPooled(spark, engine::Vec3{1, 2, 0});
    EXPECT_EQ(again, a);
    // This is the world position, so nothing of the old holder's offset of (5, 5) may remain in
    // it.
    EXPECT_EQ(again->transform.position2(), (engine::Vec2{1, 2}));
}

TEST_F(PoolingTest, NamesComeFromTheSourcesAndAnUnknownOneIsLoggedAndGivesNothing) {
    GameObject* holder = scene().CreateObject("Named");
    // Kept off while the component is added and its sources are filled in, since the pool takes up
    // its sources when it wakes.
    holder->SetActive(false);
    auto* named = holder->Add<PoolingManager>();
    named->sources = {spark, {"fx/smoke"}};
    holder->SetActive(true);  // wakes with its sources
    // A source answers to the last part of its path, "smoke" for "fx/smoke", and also to the full
    // path, as the next line shows.
    EXPECT_NE(PoolingManager::GetObjectPooled(std::string("smoke")), nullptr);
    EXPECT_NE(PoolingManager::GetObjectPooled(std::string("fx/spark"), engine::Vec3{3, 0, 0}), nullptr);
    // Made just before the failing request, so that only lines written from here on are counted.
    LogWatch log;
    EXPECT_EQ(PoolingManager::GetObjectPooled(std::string("nothing_here")), nullptr);
    EXPECT_EQ(log.Count("nothing_here"), 1);

    // Two pools exist at this point, the one added here and the fixture's. Both have to go, and a
    // frame has to run, before the instance is expected to be null.
    holder->Destroy();
    manager->gameObject().Destroy();
    d.game().engine().Frame();
    EXPECT_EQ(PoolingManager::Instance(), nullptr);
    EXPECT_EQ(PoolingManager::GetObjectPooled(spark), nullptr) << "a scene without a pool gives nothing";
}

TEST_F(PoolingTest, InitAndCleanUpReachEveryActivePartInHierarchyOrder) {
    // A unit of three parts, the turret switched off; built once as a scene object and pooled as such.
    GameObject* unit = scene().CreateObject("Unit");
    unit->Add<Life>()->tag = "hull";
    GameObject* turret = scene().CreateObject("Turret", unit);
    turret->Add<Life>()->tag = "turret";
    GameObject* legs = scene().CreateObject("Legs", unit);
    legs->Add<Life>()->tag = "legs";
    // Two parts on one object: they are called in the order they were added, legs before feet.
    legs->Add<Life>()->tag = "feet";
    // Only the turret's own switch matters to the copy: the whole unit is off as well, yet the
    // copy's other parts come on when it is taken from the pool.
    turret->SetActive(false);
    unit->SetActive(false);

    // Drops whatever building the unit has logged, leaving only the copy's own life to compare.
    Life::log.clear();
    GameObject* copy = PoolingManager::GetObjectPooled(*unit);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, unit);
    PoolingObject::InitObject(*copy);
    EXPECT_EQ(Life::log, (std::vector<std::string>{"enable hull", "enable legs", "enable feet", "init hull", "init legs",
                                                   "init feet"}))
        << "switched on first, then initialised; the switched-off turret is skipped";
    Life::log.clear();
    PoolingObject::DestroyObject(*copy);
    EXPECT_EQ(Life::log, (std::vector<std::string>{"clean hull", "clean legs", "clean feet"}));
    EXPECT_FALSE(copy->activeSelf());
    // The unit itself serves as the key of its pool, so asking with the same object finds the copy
    // just returned.
    EXPECT_EQ(PoolingManager::GetObjectPooled(*unit), copy) << "cleaned up and back in its pool";
}

TEST_F(PoolingTest, LookupFromPoolShowsTheFirstHiddenRowAgain) {
    GameObject* row = scene().CreateObject("Row");
    row->SetActive(false);
    std::vector<GameObject*> rows;
    // The list belongs to the caller, and a row is added to it only when none is hidden. Each new
    // row comes out shown, so three calls give three rows, though the template stays off.
    for (int i = 0; i < 3; ++i) PoolingObject::LookupFromPool(rows, *row);
    ASSERT_EQ(rows.size(), 3u);
    rows[1]->SetActive(false);
    EXPECT_EQ(PoolingObject::LookupFromPool(rows, *row), rows[1]);
    EXPECT_TRUE(rows[1]->activeSelf());
    EXPECT_EQ(rows.size(), 3u);
}

TEST_F(PoolingTest, ALifetimeSwitchesOffInGameTimeAndIsNotWithdrawnByAnEarlierSwitchOff) {
    GameObject* o = scene().CreateObject("Shot");
    o->Add<ObjectLife>()->timeLife = 1;  // enabled now: off at +1 s
    auto& eng = d.game().engine();
    eng.Step(0.5);
    o->SetActive(false);
    o->SetActive(true);  // reused at +0.5 s: its own second ends at +1.5 s
    // It is now +1.1 s. The first schedule ended at +1 s and the second is due only at +1.5 s, so
    // the first one must have switched the object off.
    eng.Step(0.6);
    EXPECT_FALSE(o->activeSelf()) << "the first schedule still stood";
    o->SetActive(true);
    // The time scale is global and would hold up later tests too, so it is put back to 1 below.
    engine::Time::timeScale = 0;
    eng.Step(2);
    EXPECT_TRUE(o->activeSelf()) << "no game time has passed";
    engine::Time::timeScale = 1;
    // Game time reaches +2.2 s, past the schedule still open from the reuse at +0.5 s and past a
    // full second from the last switch-on at +1.1 s.
    eng.Step(1.1);
    EXPECT_FALSE(o->activeSelf());
}

}  // namespace
