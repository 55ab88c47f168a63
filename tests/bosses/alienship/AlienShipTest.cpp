// The alien ship over a test road: its call on the fourth wave, its place on the field's count, its phases
// in their order (the alien spawner held back 180 s whatever happens to the bubbles), a pod's cycle, the two
// spawners taking turns and the aliens' release, the core's two endings, and the content check of its level against a map without the spawners' road.
#include "../../enemies/SpecialsFixture.h"

#include "../../battle/CameraRig.h"
#include "battle/CameraViews.h"
#include "battle/GamePlay.h"
#include "battle/Map.h"
#include "battle/Waves.h"
#include "bosses/alienship/AlienShip.h"
#include "bosses/alienship/Nuclear.h"
#include "bosses/alienship/ShipWeapons.h"
#include "engine/content/Content.h"
#include "engine/physics/Collider.h"
#include "foundation/Settings.h"
#include "online/GameBalance.h"
#include "units/RocketBezier.h"
#include "units/Gun.h"
#include "units/GunAttack.h"
#include "units/GunPoint.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include "../../playthroughs/Play.h"

using namespace redoubt;

namespace battle_test {
namespace {

class AlienShipTest : public SpecialsTest {
protected:
    /// The level, laid over the test field, with its ship called; `before` runs once the battle is up and
    /// before the level is made.
    GameObject* CallShip(const std::function<void()>& before = nullptr) {
        Begin();
        if (before) before();
        level = engine::Content::Get().Instantiate(scene(), "bosses/alienship/level");
        EXPECT_NE(level, nullptr);
        Frames(1);
        ship = level->Find("Ship");
        EXPECT_FALSE(ship->activeSelf()) << "the ship waits in the map";
        GamePlay_Data::SetWaveCurrent(4);
        Frames(2);
        return ship;
    }
    GameObject* Part(const std::string& p) { return ship->Find(p); }
    /// Runs until the condition holds, at most `limit` seconds; answers whether it did.
    bool RunUntilTrue(const std::function<bool()>& done, double limit) {
        for (double t = 0; t < limit; t += 0.05) {
            if (done()) return true;
            Run(0.05);
        }
        return done();
    }
    void KillAll(std::initializer_list<const char*> parts) {
        for (const char* p : parts) Kill(Part(p));
    }
    /// Every weak point as it comes up, then both doors once the alien spawner has joined: the core is next.
    void DestroySpawners() {
        for (const char* w : {"BubbleSpawner/Weak1", "BubbleSpawner/Weak2", "BubbleSpawner/Weak3"}) {
            Kill(Part(w));
            Run(1);
        }
        Run(181);
        KillAll({"AlienSpawner/Door1", "AlienSpawner/Door2"});
        Run(2);
    }
    /// From the ship's arrival: its plates and pods shot down as they come up, then its spawners.
    void ReachTheCore() {
        Run(14);
        KillAll({"Plate1", "Plate2", "Plate3", "Plate4", "Pod1", "Pod2", "Pod3", "Pod4"});
        Run(2);
        DestroySpawners();
    }
    GameObject* level = nullptr;
    GameObject* ship = nullptr;
};

TEST_F(AlienShipTest, ThePhasesComeInOrderAndTheShipCountsUntilItsCoreIsGone) {
    CallShip();
    auto* s = ship->Get<AlienShip>();
    EXPECT_TRUE(ship->activeSelf());
    EXPECT_FALSE(level->Find("ShipSpawners")->activeSelf()) << "the craft stop when the ship comes";
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1);
    EXPECT_EQ(s->phase, AlienShip::Phase::flying);
    EXPECT_FALSE(Part("Pod1")->activeSelf());

    Run(14);  // the flight: about 16.4 units at 1.6 a second
    ASSERT_EQ(s->phase, AlienShip::Phase::rockets);
    for (const char* pod : {"Pod1", "Pod2", "Pod3", "Pod4"}) EXPECT_TRUE(Part(pod)->activeSelf()) << pod;
    // A pod under its plate cannot be hit; with the plate off it can.
    float before = Hp(Part("Pod1"));
    Part("Pod1")->Get<IDamageable>()->TakeDamage(nullptr, 50);
    EXPECT_EQ(Hp(Part("Pod1")), before);
    KillAll({"Plate1", "Plate2", "Plate3", "Plate4"});
    Run(3);
    EXPECT_TRUE(Part("Scar1")->activeSelf()) << "a fallen plate leaves its frame";
    Part("Pod1")->Get<IDamageable>()->TakeDamage(nullptr, 50);
    EXPECT_LT(Hp(Part("Pod1")), before);

    KillAll({"Pod1", "Pod2", "Pod3", "Pod4"});
    Run(4);
    EXPECT_TRUE(Part("PodWreck1")->activeSelf());
    ASSERT_EQ(s->phase, AlienShip::Phase::bubbles);
    EXPECT_TRUE(Part("BubbleSpawner")->activeSelf());
    EXPECT_TRUE(Part("BubbleSpawner/Weak1")->activeSelf());
    EXPECT_FALSE(Part("BubbleSpawner/Weak2")->activeSelf()) << "one weak point at a time";
    // The shield open 13 s from its first frame, then shut for 8 to 15 s: a weak point is hit only while open.
    auto* bubbler = Part("BubbleSpawner")->Get<AlienShipBubbleSpawner>();
    GameObject* weak = Part("BubbleSpawner/Weak1");
    EXPECT_TRUE(bubbler->action);
    const float full = Hp(weak);
    weak->Get<IDamageable>()->TakeDamage(nullptr, 50);
    const float opened = Hp(weak);
    EXPECT_LT(opened, full);
    Run(10);
    ASSERT_FALSE(bubbler->action);
    weak->Get<IDamageable>()->TakeDamage(nullptr, 50);
    EXPECT_EQ(Hp(weak), opened);

    // Every weak point down within the 180 s: the alien spawner still waits its time.
    for (const char* w : {"BubbleSpawner/Weak1", "BubbleSpawner/Weak2", "BubbleSpawner/Weak3"}) {
        Run(1);
        Kill(Part(w));
        Run(2);
    }
    EXPECT_FALSE(SpawnerActive(Part("BubbleSpawner")));
    Run(150);
    EXPECT_FALSE(Part("AlienSpawner")->activeSelf());
    EXPECT_EQ(s->phase, AlienShip::Phase::bubbles);
    Run(25);
    ASSERT_TRUE(Part("AlienSpawner")->activeSelf());
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1) << "aliens are not on the field's count";

    // With no bubbles left to wait for, the doors open at once and two doors send 20 aliens in 10 passes.
    auto* aliens = Part("AlienSpawner")->Get<AlienShipAlienSpawner>();
    Run(6.5);
    EXPECT_EQ(aliens->aliens.size(), 20u);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1);
    Kill(engine::Scene::Get(aliens->aliens[0]));
    Run(3);
    EXPECT_EQ(aliens->aliens.size(), 19u);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1) << "a fallen alien takes nothing off the count";

    KillAll({"AlienSpawner/Door1", "AlienSpawner/Door2"});
    Run(3);
    ASSERT_EQ(s->phase, AlienShip::Phase::nuclear);
    GameObject* core = Part("Nuclear");
    EXPECT_TRUE(core->activeSelf());
    EXPECT_FALSE(Part("CoreShield")->activeSelf());
    Run(8);  // arming
    Kill(core);
    Run(3.4);
    EXPECT_TRUE(core->activeSelf()) << "four blasts 0.5 s apart and 2 s of waiting: 3.5 s";
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1);
    Run(0.2);
    EXPECT_FALSE(core->activeSelf());
    EXPECT_TRUE(Part("CoreWreck")->activeSelf());
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    Run(10);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0) << "released once";
}

TEST_F(AlienShipTest, ACoreLeftAliveBecomesUntouchableDetonatesAndReleasesTheShipOnce) {
    CallShip();
    auto* s = ship->Get<AlienShip>();
    ReachTheCore();
    ASSERT_EQ(s->phase, AlienShip::Phase::nuclear);
    GameObject* core = Part("Nuclear");
    auto* nuclear = core->Get<AlienShipNuclear>();
    auto* gauge = core->Find("Gauge")->Get<AlienShipWeaponLoader>();
    Run(5 + 15);  // arming, then half the countdown
    EXPECT_NEAR(gauge->value(), 0.5f, 0.1f);
    EXPECT_FALSE(nuclear->action);
    Run(13);
    EXPECT_TRUE(nuclear->action);
    float hp = Hp(core);
    core->Get<IDamageable>()->TakeDamage(nullptr, 100);
    EXPECT_EQ(Hp(core), hp) << "past the countdown the core cannot be hit";
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1);
    Run(6);  // the camera in and out, then the detonation's clip
    EXPECT_FALSE(core->activeSelf());
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    Kill(core);
    Run(5);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
}

TEST_F(AlienShipTest, ACoreDestroyedAsItArmsSendsTheCameraBackOutAndEndsOnce) {
    battletest::Rig rig;
    CallShip([&] { rig = battletest::MakeRig(engine(), {.size = 7.68f, .views = true}); });
    const float full = rig.camera->orthoSize;
    auto* s = ship->Get<AlienShip>();
    ReachTheCore();
    ASSERT_EQ(s->phase, AlienShip::Phase::nuclear);
    ASSERT_LT(rig.camera->orthoSize, full) << "closed in on the core, which arms itself";
    Kill(Part("Nuclear"));
    Run(5);
    EXPECT_FLOAT_EQ(rig.camera->orthoSize, full) << "the view goes back out with the core";
    EXPECT_FALSE(Part("Nuclear")->activeSelf());
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    Run(40);
    EXPECT_FLOAT_EQ(rig.camera->orthoSize, full) << "nothing of the countdown comes after";
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
}

TEST_F(AlienShipTest, PartsKilledEarlyOrTwiceALateWaveAPauseAndTheBattlesEndLeaveOneShipAndOneDeath) {
    CallShip();
    auto* s = ship->Get<AlienShip>();
    // The plates can be shot while the ship still flies in; a part knocked down twice dies once.
    Run(3);
    ASSERT_EQ(s->phase, AlienShip::Phase::flying);
    for (const char* plate : {"Plate1", "Plate2", "Plate3", "Plate4"}) {
        Kill(Part(plate));
        Kill(Part(plate));
    }
    Run(3);
    EXPECT_EQ(MadeCountOf("bosses/alienship/plate_fall"), 4u) << "one falling plate each";
    // A wave called early while the ship fights calls no second ship.
    GamePlay_Data::SetWaveCurrent(5);
    Run(11);
    ASSERT_EQ(s->phase, AlienShip::Phase::rockets);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1);
    // Pods killed the frame they come up, twice over: the phase moves on once.
    KillAll({"Pod1", "Pod2", "Pod3", "Pod4", "Pod1", "Pod2"});
    Run(2);
    ASSERT_EQ(s->phase, AlienShip::Phase::bubbles);
    EXPECT_EQ(MadeCountOf("fx/explosion_big"), 4u) << "one blast a pod";
    DestroySpawners();
    ASSERT_EQ(s->phase, AlienShip::Phase::nuclear);
    auto* gauge = Part("Nuclear/Gauge")->Get<AlienShipWeaponLoader>();
    Run(5 + 6);

    // Paused, the countdown stands still; the battle lost during it leaves the core to end once.
    float at = gauge->value();
    EXPECT_GT(at, 0.1f);
    GamePlay_State::Instance()->SetIsPauseGame(true);
    Run(20);
    EXPECT_EQ(gauge->value(), at);
    GamePlay_State::Instance()->SetIsPauseGame(false);
    Run(1);
    EXPECT_GT(gauge->value(), at);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1);
    Kill(Part("Nuclear"));
    Kill(Part("Nuclear"));
    Run(1);
    GamePlay_Controller::Instance()->CallEndGame(false);
    Run(2.9);  // the battle pauses itself 3 s after its end
    EXPECT_FALSE(Part("Nuclear")->activeSelf());
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0) << "released once";
    EXPECT_EQ(MadeCountOf("bosses/alienship/core_blast"), 1u);
    Run(30);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
}

TEST_F(AlienShipTest, EveryDamageOfTheShipsPartsCarriesTheLevelsDamageSetting) {
    // The setting is the run's, put back whatever the test finds.
    const float before = AlienShipSettings::Instance().ratioDamage;
    struct Restore {
        float value;
        ~Restore() { DataServerManager::Apply("AlienShipSettings", nlohmann::ordered_json{{"ratioDamage", value}}); }
    } restore{before};
    constexpr float kRatio = 2.5f;
    CallShip([&] { ASSERT_TRUE(DataServerManager::Apply("AlienShipSettings", nlohmann::ordered_json{{"ratioDamage", kRatio}})); });
    ASSERT_FLOAT_EQ(AlienShipSettings::Instance().ratioDamage, kRatio);
    auto* s = ship->Get<AlienShip>();
    auto flying = [&]() -> RocketBezier* {
        RocketBezier* found = nullptr;
        scene().ForEachObject([&](GameObject& o) {
            if (auto* r = o.Get<RocketBezier>(); r && o.activeInHierarchy()) found = r;
        });
        return found;
    };

    // A pod's rockets: its own damage, times the setting.
    ASSERT_TRUE(RunUntilTrue([&] { return s->phase == AlienShip::Phase::rockets; }, 20));
    const float podDamage = Part("Pod1")->Get<AlienShipElement_Data>()->data.damage;
    ASSERT_GT(podDamage, 0);
    KillAll({"Pod2", "Pod3", "Pod4"});
    ASSERT_TRUE(RunUntilTrue([&] { return flying() != nullptr; }, 10));
    EXPECT_FLOAT_EQ(flying()->damage, podDamage * kRatio);

    // The bubbles: the spawner's damage, times the setting.
    Kill(Part("Pod1"));
    ASSERT_TRUE(RunUntilTrue([&] { return s->phase == AlienShip::Phase::bubbles; }, 2));
    auto* spawner = Part("BubbleSpawner")->Get<AlienShipBubbleSpawner>();
    std::vector<Bubble*> bubbles;
    ASSERT_TRUE(RunUntilTrue([&] {
        scene().ForEachObject([&](GameObject& o) {
            if (auto* b = o.Get<Bubble>(); b && o.activeInHierarchy()) bubbles.push_back(b);
        });
        return !bubbles.empty();
    }, 10));
    for (Bubble* b : bubbles) EXPECT_FLOAT_EQ(b->damage, spawner->damage * kRatio);

    // The core's shock wave: a gun takes the guns' share, a hero the heroes', each times the setting.
    GameObject* wave = engine::Content::Get().Instantiate(scene(), "bosses/alienship/shockwave");
    ASSERT_NE(wave, nullptr);
    auto* hit = wave->GetInChildren<AlienShipNuclearWave>(true);
    ASSERT_NE(hit, nullptr);
    struct Case {
        const char* layer;
        float expected;
    };
    for (const Case& c : {Case{"Gun", hit->damage * kRatio}, Case{"Hero", hit->damageHero * kRatio}}) {
        SCOPED_TRACE(c.layer);
        GameObject* unit = Target(Vec2{-6, -6}, 5000, c.layer);
        hit->OnTriggerEnter(*unit->Get<engine::CircleCollider>());
        EXPECT_FLOAT_EQ(5000 - Hp(unit), c.expected);
    }
}

TEST_F(AlienShipTest, APodWarnsLaysACarpetOf35RocketsAndRechargesWhileItsGaugeFills) {
    CallShip();
    auto* s = ship->Get<AlienShip>();
    for (int f = 0; f < 60 * 20 && s->phase != AlienShip::Phase::rockets; ++f) Frames(1);
    ASSERT_EQ(s->phase, AlienShip::Phase::rockets);
    KillAll({"Pod2", "Pod3", "Pod4"});  // one pod left to watch
    const double t0 = engine::Time::time;
    GameObject* hint = Part("Hint1");
    auto* gauge = Part("Gauge1")->Get<AlienShipWeaponLoader>();
    const float recharge = Part("Pod1")->Get<AlienShipRocket>()->timeAttack();
    auto flying = [&] {
        int n = 0;
        scene().ForEachObject([&](GameObject& o) { n += o.activeInHierarchy() && o.Get<RocketBezier>() != nullptr; });
        return n;
    };

    // The first warning, with the gauge empty; then a carpet of 7 volleys of 5.
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_EQ(gauge->value(), 0.f);
    double hintOff = -1;
    int most = 0;
    while (engine::Time::time < t0 + 5) {
        Frames(1);
        if (hintOff < 0 && !hint->activeSelf()) hintOff = engine::Time::time;
        if (hintOff < 0) {
            EXPECT_EQ(flying(), 0) << "nothing flies while the warning shows";
        }
        most = std::max(most, flying());
    }
    ASSERT_GT(hintOff, t0);
    EXPECT_EQ(most, 35);

    // The gauge fills over the recharge time, then the warning comes again with the gauge kept just under
    // full, and the next carpet empties it.
    Run(hintOff + recharge / 2 - engine::Time::time);
    EXPECT_NEAR(gauge->value(), 0.5f, 0.02f);
    while (!hint->activeSelf() && engine::Time::time < hintOff + recharge + 1) Frames(1);
    ASSERT_TRUE(hint->activeSelf());
    EXPECT_NEAR(engine::Time::time, hintOff + recharge, 0.05);
    EXPECT_GT(gauge->value(), 0.95f);
    EXPECT_LT(gauge->value(), 1.f);
    while (hint->activeSelf()) Frames(1);
    Frames(1);
    EXPECT_LT(gauge->value(), 0.05f);
    most = 0;
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        most = std::max(most, flying());
    }
    EXPECT_EQ(most, 35) << "the second carpet";
}

TEST_F(AlienShipTest, TheSpawnersTakeTurnsAndTheDoorsSendNoMoreWhileTwentyAliensFly) {
    CallShip();
    Run(14);
    KillAll({"Plate1", "Plate2", "Plate3", "Plate4", "Pod1", "Pod2", "Pod3", "Pod4"});
    Run(2);
    ASSERT_EQ(ship->Get<AlienShip>()->phase, AlienShip::Phase::bubbles);
    auto* bubbles = Part("BubbleSpawner")->Get<AlienShipBubbleSpawner>();
    auto* aliens = Part("AlienSpawner")->Get<AlienShipAlienSpawner>();
    while (!Part("AlienSpawner")->activeSelf()) Frames(1);
    Kill(Part("AlienSpawner/Door2"));  // one door left

    // Over three openings of the doors: never both open at once; one door sends 14 in 14 passes, the next
    // opening fills up to the cap, and from 20 aliens on an opening sends none.
    std::vector<size_t> afterOpening;
    bool wasOpen = false, bubblesOpened = false;
    for (int f = 0; f < 60 * 200 && afterOpening.size() < 3; ++f) {
        Frames(1);
        ASSERT_FALSE(bubbles->action && aliens->action) << "both open at " << engine::Time::time;
        bubblesOpened |= bubbles->action;
        if (wasOpen && !aliens->action) afterOpening.push_back(aliens->aliens.size());
        wasOpen = aliens->action;
    }
    ASSERT_EQ(afterOpening.size(), 3u);
    EXPECT_TRUE(bubblesOpened) << "the shield kept opening beside the doors";
    EXPECT_EQ(afterOpening[0], 14u);
    EXPECT_EQ(afterOpening[1], 23u);
    EXPECT_EQ(afterOpening[2], 23u);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1) << "the aliens are not on the count";
}

TEST_F(AlienShipTest, TheKeelCrushesOnlyWhatLiesDeeperAndALoneBubbleDriftsOutAndVanishes) {
    Begin();
    Build("Keel", [](GameObject& o) {
        o.transform.SetLocalPosition({0, 0, -2});
        o.layer = engine::Layers::Physics("Item");
        auto* c = o.Add<engine::CircleCollider>();
        c->radius = 1;
        c->isTrigger = true;
        o.Add<AlienShipCollision>()->layerTarget = {"Gun"};
    });
    // Guns under it deeper than the keel, level with it and in front of it.
    std::vector<GameObject*> guns;
    for (float z : {0.f, -2.f, -3.f}) {
        guns.push_back(Target({0, 0}, 5000));
        guns.back()->transform.SetLocalZ(z);
    }
    Frames(2);
    EXPECT_LE(Hp(guns[0]), 5000 - 999);
    EXPECT_EQ(Hp(guns[1]), 5000);
    EXPECT_EQ(Hp(guns[2]), 5000);

    GameObject* b = PoolingManager::GetObjectPooled(engine::TemplateRef{"bosses/alienship/bubble"}, Vec3{0, 8, 0});
    ASSERT_NE(b, nullptr);
    b->Get<Bubble>()->to = {0, 10, 0};
    Run(2);
    EXPECT_NEAR(b->transform.position().y, 9, 0.05f) << "half a unit a second";
    Run(2.2);
    EXPECT_FALSE(b->activeSelf()) << "gone once there";
}

TEST_F(AlienShipTest, TheGaugeLightsItsNodesInOrderAndACarpetSweepsSevenPoints) {
    Begin();
    GameObject* g = Build("Gauge", [](GameObject& o) {
        auto* l = o.Add<AlienShipWeaponLoader>();
        for (int i = 0; i < 10; ++i) l->nodes.push_back("N" + std::to_string(i));
    });
    for (int i = 0; i < 10; ++i) Build("N" + std::to_string(i), [](GameObject&) {}, g);
    auto lit = [&] {
        int n = 0;
        for (int i = 0; i < 10; ++i) n += g->Find("N" + std::to_string(i))->activeSelf();
        return n;
    };
    auto* loader = g->Get<AlienShipWeaponLoader>();
    for (auto [value, count] : std::vector<std::pair<float, int>>{{0.25f, 3}, {1, 10}, {0, 0}, {0.99f, 10}, {0.1f, 1}}) {
        loader->SetValue(value);
        EXPECT_EQ(lit(), count) << value;
    }
    // Rockets land within 1.5 of seven points 2 apart, from 7 left of the centre to 5 right of it.
    for (int v = 0; v < 7; ++v)
        for (int deg : {0, 90, 181, 359}) {
            Vec3 p = AlienShipRocket::CarpetPoint({1, 2, 0}, v, deg);
            EXPECT_LE(glm::length(Vec2{p.x - (1 - 7 + 2 * v), p.y - 2}), 1.5f + 1e-4f);
        }
}

TEST_F(AlienShipTest, CraftOfTheShipSpawnersStayOffTheCountAndNoMoreThanMaxFly) {
    Begin();
    GameObject* sp = Build("Spawner", [&](GameObject& o) {
        auto* s = o.Add<ShipSpawner>();
        s->database = "enemies/pl_t2";
        s->path = "Road";
        s->max = 2;
        s->timeSpawn = {0.5f, 0.5f};
    });
    Build("Road", [](GameObject& o) {
        auto* p = o.Add<Path>();
        p->movement = MovementType::air;
        p->points = {{-30, 0}, {30, 0}};
        p->countLand = 1;
    }, sp);
    GamePlay_Data::SetWaveCurrent(2);
    Run(5);
    auto* spawner = sp->Get<ShipSpawner>();
    EXPECT_EQ(spawner->enemies.size(), 2u) << "no third while two fly, whatever timeSpawn says";
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    Kill(engine::Scene::Get(spawner->enemies[0]));
    Run(3);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0) << "a craft knocked down takes nothing off the count";
    EXPECT_EQ(spawner->enemies.size(), 2u) << "and another takes its place";
}

TEST(AlienShipStage, ABotLeftWithGunsOutOfThePodsReachAndNoMoneySellsOneAndRebuildsWithinReach) {
    // The ship has come and the field is clear but for it; all that is left of the defence is one gun far
    // from every part of the ship, and the money buys nothing. The parts wait for ever: the bot must sell
    // and build where a gun reaches them, or the battle runs on to the hour's limit. The player is the one
    // the campaign brings to stage 70, whose guns the ship's parts are made to stand up to.
    auto options = play::FreshPlayer("alienship-reach");
    std::filesystem::create_directories(options.data);
    std::filesystem::copy_file(engine::BuiltContentDir().parent_path() / "docs/balance/states/stage70/prefs.db",
                               options.data / "prefs.db");
    redoubt::Driver d(options);
    play::Send(d, "battle normal 70 normal");
    play::Send(d, "autoplay wave 4");
    GameObject* ship = nullptr;
    d.game().engine().scene().ForEachObject([&](GameObject& o) {
        if (o.Get<AlienShip>()) ship = &o;
    });
    ASSERT_NE(ship, nullptr);
    // The ship's parts hold while the last wave is sent and the ship flies in, so that its rocket phase is
    // still to fight once the defence is cut down to one gun.
    auto hold = [&](bool on) {
        std::vector<Base_Healthy*> parts;
        ship->GetAllInChildren(parts, true);
        for (Base_Healthy* h : parts) h->Immortal = on;
    };
    for (int i = 0; i < 600 && !GamePlay_SpawnEnemies::Instance()->canAllEnemies; ++i) {
        hold(true);
        play::Send(d, "step 1");
    }
    for (int i = 0; i < 14; ++i) {  // the ship's flight
        hold(true);
        play::Send(d, "step 1");
    }
    ASSERT_EQ(ship->Get<AlienShip>()->phase, AlienShip::Phase::rockets);
    d.game().engine().scene().ForEachObject([](GameObject& o) {
        if (o.activeInHierarchy() && o.Get<Enemy_Motor>())
            if (auto* h = o.Get<Base_Healthy>()) h->KnockedDown();
    });
    // The gun kept is the one farthest from the ship; the others go.
    GunPoint* far = nullptr;
    float farthest = -1;
    for (GunPoint* p : Map::GetGunPoint())
        if (p->gun() && p->gun()->Get<Gun>()->pushOnLand) {
            float d2 = glm::length(p->transform().position2() - ship->transform.position2());
            if (d2 > farthest) farthest = d2, far = p;
        }
    ASSERT_NE(far, nullptr);
    for (GunPoint* p : Map::GetGunPoint())
        if (p != far && p->gun()) p->gun()->Get<Gun>()->DestroyGun();
    play::Send(d, "step 1");
    for (const char* pod : {"Pod1", "Pod2", "Pod3", "Pod4"})
        ASSERT_FALSE(far->gun()->Get<Gun_FindTarget>()->TargetInRange(*ship->Find(pod))) << pod;
    GamePlay_Data::SetMoney(60);
    hold(false);

    auto end = play::Send(d, "autoplay");
    EXPECT_TRUE(end["won"] == true) << "the ship is brought down: " << end.dump();
    EXPECT_LT(end["seconds"].get<double>(), 3000) << end.dump();
    EXPECT_EQ(ship->Get<AlienShip>()->phase, AlienShip::Phase::gone);
    auto state = play::Send(d, "state");
    EXPECT_TRUE(state["errors"].empty()) << state.dump();
}

TEST(AlienShipStage, EachPartPaysItsPriceWhenTheGunsBringItDown) {
    auto options = play::FreshPlayer("alienship-pay");
    redoubt::Driver d(options);
    play::Send(d, "battle normal 70 normal");
    play::Send(d, "autoplay wave 4");
    play::Send(d, "step 16");
    GameObject* ship = nullptr;
    d.game().engine().scene().ForEachObject([&](GameObject& o) {
        if (o.Get<AlienShip>()) ship = &o;
    });
    ASSERT_NE(ship, nullptr);
    struct Case {
        const char* part;
        int price;
    };
    for (Case c : {Case{"Plate1", 20}, Case{"Pod1", 60}}) {
        const int before = GamePlay_Data::Money();
        ship->Find(c.part)->Get<Base_Healthy>()->KnockedDown();
        EXPECT_EQ(GamePlay_Data::Money() - before, c.price) << c.part;
        EXPECT_EQ(ship->Find(c.part)->Get<AlienShipElement_Data>()->paid, c.price) << c.part;
    }
}

class AlienShipCheckTest : public ContentCheckTest {};

TEST_F(AlienShipCheckTest, AMapWhoseGunPointsAllLieBeyondTheLongestReachOfAPartFailsAtItsNearestPoint) {
    // Map 8 keeps only its gun point in the far west: no gun built there reaches the ship over the north.
    std::ifstream in(engine::BuiltContentDir() / "templates/maps/map08.yaml");
    std::string map((std::istreambuf_iterator<char>(in)), {});
    std::string west = std::regex_replace(map, std::regex("  Point[0-7]: \\{[^}]*\\}\n"), "");
    ASSERT_EQ(west.find("Point3"), std::string::npos);
    copy_.Write("templates/maps/map08.yaml", west);
    int line = 1;
    for (size_t i = 0; i < west.find("  Point8:"); ++i) line += west[i] == '\n';

    auto errors = Check();
    const std::string file = "templates/maps/map08.yaml";
    for (const char* part : {"Pod3 of the alien ship", "Pod4 of the alien ship", "Door1 of the alien ship"})
        EXPECT_TRUE(Has(errors, file, line, part)) << part << "\n" << All(errors);
    EXPECT_TRUE(Has(errors, file, line, "beyond the longest reach of any gun (4.20)")) << All(errors);
    // The spiders' lairs also need gun points near where they fight, so they may speak of the same map.
    for (auto& e : errors)
        if (e.file.find("bosses/spider/lair_") == std::string::npos) {
            EXPECT_EQ(e.file, file) << "only the broken map is reported: " << e.ToString();
        }
}

TEST_F(AlienShipCheckTest, AMapWithoutTheSpawnersRoadOrAShipWithoutAPodOrItsLaunchPointFailsAtItsLine) {
    // The drones' road renamed to one the maps do not have, a pod that is not on the ship, and a pod whose
    // launch point is not on it.
    copy_.Write("templates/bosses/alienship/level.yaml", R"(AlienShipController: {}
children:
  Flight: {Path: {movement: air, way: special, countLand: 1, points: [[17, 3.5], [0.6, 3.6]]}}
  ShipSpawners:
    children:
      Drones: {ShipSpawner: {database: enemies/pl_t2, path: Air7}}
  Ship:
    base: bosses/alienship/ship
    AlienShip: {rockets: [Pod1, Pod2, Pod9]}
    children:
      Pod2: {AlienShipRocket: {posAttack: Look/Nowhere}}
)");
    auto errors = Check();
    const std::string file = "templates/bosses/alienship/level.yaml";
    EXPECT_TRUE(Has(errors, file, 6, "has no path 'Air7'")) << All(errors);
    EXPECT_TRUE(Has(errors, file, 9, "no rocket pod 'Pod9'")) << All(errors);
    EXPECT_TRUE(Has(errors, file, 11, "no launch point 'Look/Nowhere'")) << All(errors);
}

}  // namespace
}  // namespace battle_test
