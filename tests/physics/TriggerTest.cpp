#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::test {
namespace {

/// Writes every trigger callback its object receives into a shared log.
class Recorder : public Component, public ITriggerHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }

private:
    void Note(const char* what, Collider& other) {
        log->push_back(gameObject().name + " " + what + " " + other.gameObject().name);
    }
};

/// The engine's own frames: the world steps before Update.
class TriggerTest : public ::testing::Test {
protected:
    std::vector<std::string> log;  // before the engine: handlers still write while its scene is cleared
    Engine engine{EngineOptions{}};
    Scene& scene() { return engine.scene(); }

    GameObject* Make(std::string name, Vec2 pos, float radius, bool trigger, bool recorder = true) {
        GameObject* o = scene().CreateObject(std::move(name));
        o->transform.SetLocalPosition({pos.x, pos.y, 0});
        auto* c = o->Add<CircleCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        if (recorder) o->Add<Recorder>()->log = &log;
        return o;
    }
    /// Runs one frame and answers what it logged.
    std::vector<std::string> Frame() {
        log.clear();
        engine.Frame();
        return log;
    }
    using Lines = std::vector<std::string>;
};

TEST_F(TriggerTest, EnterStayExitAsAnObjectPassesThrough) {
    Make("zone", {0, 0}, 1, true);
    GameObject* tank = Make("tank", {-5, 0}, 0.5f, false);

    // Where the tank is before each frame, and what that frame reports.
    struct Step {
        float x;
        Lines expected;
    };
    const Step steps[] = {
        {-5, {}},
        {-1.4f, {"zone enter tank", "tank enter zone", "zone stay tank", "tank stay zone"}},
        {0, {"zone stay tank", "tank stay zone"}},
        {1.4f, {"zone stay tank", "tank stay zone"}},
        {1.6f, {"zone exit tank", "tank exit zone"}},
        {5, {}},
        {0, {"zone enter tank", "tank enter zone", "zone stay tank", "tank stay zone"}},
    };
    for (const Step& s : steps) {
        tank->transform.SetLocalX(s.x);
        EXPECT_EQ(Frame(), s.expected) << "tank at " << s.x;
    }
    EXPECT_EQ(scene().Ext<PhysicsWorld>().Stats().pairs, 1);
}

TEST_F(TriggerTest, StandingPairsHoldUntilAShapeFlagOrHandlerChanges) {
    GameObject* zone = Make("zone", {0, 0}, 1, true);
    Make("tank", {1.2f, 0}, 0.5f, false);
    Make("far", {3, 0}, 0.5f, false);
    EXPECT_EQ(Frame(), (Lines{"zone enter tank", "tank enter zone", "zone stay tank", "tank stay zone"}));
    EXPECT_EQ(Frame(), (Lines{"zone stay tank", "tank stay zone"}));  // nothing moved: the pair stands

    // A range that grows reaches what stands still.
    zone->Get<CircleCollider>()->radius = 2.6f;
    EXPECT_EQ(Frame(), (Lines{"zone enter far", "far enter zone", "zone stay tank", "tank stay zone",
                              "zone stay far", "far stay zone"}));
    // A trigger that stops being one ends every pair it made; becoming one again begins them anew.
    zone->Get<CircleCollider>()->isTrigger = false;
    EXPECT_EQ(Frame(), (Lines{"zone exit tank", "tank exit zone", "zone exit far", "far exit zone"}));
    zone->Get<CircleCollider>()->isTrigger = true;
    EXPECT_EQ(Frame().size(), 8u);
    // Layers kept apart by the table end the pairs between them though no collider moved.
    zone->layer = 3;
    PhysicsWorld::SetLayerCollision(3, 0, false);
    EXPECT_EQ(Frame(), (Lines{"zone exit tank", "tank exit zone", "zone exit far", "far exit zone"}));
    PhysicsWorld::SetLayerCollision(3, 0, true);
    zone->layer = 0;
    // A handler added to a standing object hears the pair from the next frame on.
    Frame();
    zone->Add<Recorder>()->log = &log;
    EXPECT_EQ(Frame(), (Lines{"zone stay tank", "zone stay tank", "tank stay zone", "zone stay far",
                              "zone stay far", "far stay zone"}));
}

TEST_F(TriggerTest, DestroyedOrDisabledPartnerEndsThePairOnce) {
    Make("zone", {0, 0}, 1, true);
    GameObject* tank = Make("tank", {0, 0}, 0.5f, false);
    GameObject* drone = Make("drone", {0.2f, 0}, 0.2f, false);
    Frame();

    // Destroyed mid-overlap: the zone hears of it in that same frame, while the tank is still whole; the
    // tank's own recorder, destroyed with it, hears nothing.
    tank->Destroy();
    EXPECT_EQ(Frame(), (Lines{"zone stay tank", "tank stay zone", "zone stay drone", "drone stay zone",
                              "zone exit tank"}));
    EXPECT_EQ(Frame(), (Lines{"zone stay drone", "drone stay zone"}));

    // Disabled: the zone hears at once; the drone's own handler at the start of the next frame.
    log.clear();
    drone->Get<Collider>()->SetEnabled(false);
    EXPECT_EQ(log, (Lines{"zone exit drone"}));
    EXPECT_EQ(Frame(), (Lines{"drone exit zone"}));
    EXPECT_EQ(Frame(), Lines{});
    drone->Get<Collider>()->SetEnabled(true);
    EXPECT_EQ(Frame(), (Lines{"zone enter drone", "drone enter zone", "zone stay drone", "drone stay zone"}));

    // The zone itself destroyed: the drone gets its exit, then nothing more.
    scene().Find("zone")->Destroy();
    EXPECT_EQ(Frame(), (Lines{"zone stay drone", "drone stay zone", "drone exit zone"}));
    EXPECT_EQ(Frame(), Lines{});
    EXPECT_EQ(scene().Ext<PhysicsWorld>().Stats().pairs, 0);
}

TEST_F(TriggerTest, DeactivatedObjectGetsNoCallbacksButItsPartnerDoes) {
    Make("zone", {0, 0}, 1, true);
    GameObject* tank = Make("tank", {0, 0}, 0.5f, false);
    Frame();
    log.clear();
    tank->SetActive(false);
    EXPECT_EQ(log, (Lines{"zone exit tank"}));
    EXPECT_EQ(Frame(), Lines{});  // the tank's recorder is inactive
    tank->SetActive(true);
    EXPECT_EQ(Frame(), (Lines{"zone enter tank", "tank enter zone", "zone stay tank", "tank stay zone"}));
}

TEST_F(TriggerTest, CallbacksComeInCreationOrderWhateverTheLayout) {
    // Created in one order, laid out in another so the tree holds them differently.
    Make("zone", {0, 0}, 3, true);
    Make("c", {2, 0}, 0.5f, false, false);
    Make("a", {-2, 0}, 0.5f, false, false);
    Make("b", {0, 2}, 0.5f, false, false);
    Make("late zone", {0, 0}, 3, true);
    EXPECT_EQ(Frame(), (Lines{"zone enter c", "zone enter a", "zone enter b", "zone enter late zone",
                              "late zone enter zone", "late zone enter c", "late zone enter a", "late zone enter b",
                              "zone stay c", "zone stay a", "zone stay b", "zone stay late zone",
                              "late zone stay zone", "late zone stay c", "late zone stay a", "late zone stay b"}));
}

TEST_F(TriggerTest, PlainCollidersDoNotPairAndLayersCanBeKeptApart) {
    Make("rock", {0, 0}, 1, false);
    Make("tank", {0, 0}, 1, false);
    EXPECT_EQ(Frame(), Lines{});

    GameObject* zone = Make("zone", {0, 0}, 1, true);
    zone->layer = 4;
    scene().Find("tank")->layer = 6;
    PhysicsWorld::SetLayerCollision(4, 6, false);
    // The earlier created of a pair hears first.
    EXPECT_EQ(Frame(), (Lines{"rock enter zone", "zone enter rock", "rock stay zone", "zone stay rock"}));
    PhysicsWorld::SetLayerCollision(4, 6, true);
    EXPECT_EQ(Frame(), (Lines{"tank enter zone", "zone enter tank", "rock stay zone", "zone stay rock",
                              "tank stay zone", "zone stay tank"}));
}

/// Turns off another collider from inside its own Enter callback.
class Switcher : public Component, public ITriggerHandler {
public:
    Collider* target = nullptr;
    void OnTriggerEnter(Collider& other) override { target->SetEnabled(false); }
};

TEST_F(TriggerTest, HandlerSwitchingAColliderOffMidStepIsSafe) {
    GameObject* zone = Make("zone", {0, 0}, 1, true);
    Make("a", {0, 0}, 0.5f, false);
    GameObject* b = Make("b", {0.1f, 0}, 0.5f, false);
    zone->Add<Switcher>()->target = b->Get<Collider>();
    // b leaves while its own Enter is still to come: it never pairs as far as anyone hears.
    Lines first = Frame();
    EXPECT_EQ(first, (Lines{"zone enter a", "a enter zone", "zone stay a", "a stay zone"}));
    EXPECT_EQ(Frame(), (Lines{"zone stay a", "a stay zone"}));
}

}  // namespace
}  // namespace engine::test
