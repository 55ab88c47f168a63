#pragma once
// A game running in the driver and played through the pointer, as a player plays it. DrivenGame opens it
// and sends driver commands and finds things on screen; DrivenBattle starts a battle in it: each fixture
// derives with its own battle (the stage and level, heroes, the gun bar, the seed, how long the opening
// runs) and finds here what they all do: build a gun from the gun bar by dragging, and set still targets
// around it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "battle/Combat.h"
#include "battle/GamePlay.h"
#include "battle/GunTable.h"
#include "battle/Health.h"
#include "battle/Map.h"
#include "drive/Driver.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "foundation/Pooling.h"
#include "units/Gun.h"
#include "units/GunAttack.h"
#include "units/GunPoint.h"

using namespace redoubt;
using json = nlohmann::json;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

class DrivenGame : public ::testing::Test {
public:
    /// Options for a game of the test's own: an empty save folder, the seed and a fixed clock.
    static GameOptions FreshOptions(uint64_t seed) {
        static int n = 0;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        GameOptions o;
        o.data = std::filesystem::temp_directory_path() /
                 fmt::format("{}-test-{}-{}", test ? test->test_suite_name() : "battle", ::getpid(), n++);
        std::filesystem::remove_all(o.data);
        o.seed = seed;
        o.clock = "2030-01-07T12:00:00Z";
        return o;
    }

protected:
    /// Starts the game, on fresh options with the seed.
    void Open(uint64_t seed) {
        options_ = FreshOptions(seed);
        d_ = std::make_unique<Driver>(options_);
    }
    void TearDown() override {
        d_.reset();
        std::filesystem::remove_all(options_.data);
    }

    json Send(const std::string& cmd) {
        json j = json::parse(d_->Execute(cmd));
        EXPECT_TRUE(j["ok"].get<bool>()) << cmd << ": " << j.dump();
        return j;
    }
    engine::Scene& scene() { return d_->game().engine().scene(); }
    Vec2 ScreenOf(Vec3 world) { return engine::Camera::main()->WorldToScreen(Vec2{world.x, world.y}); }
    Vec2 ScreenOf(const GameObject& o) { return engine::Camera::main()->WorldToScreen(o.transform.position2()); }
    Vec2 UiCenter(GameObject& o) {
        o.GetInParent<engine::Canvas>()->Layout();
        return engine::RectTransform::Of(o).screenRect().Center();
    }
    void Tap(Vec2 p) { Send(fmt::format("tap {} {}", p.x, p.y)); }
    void Drag(Vec2 a, Vec2 b) { Send(fmt::format("drag {} {} {} {}", a.x, a.y, b.x, b.y)); }

    GameOptions options_;
    std::unique_ptr<Driver> d_;
};

class DrivenBattle : public DrivenGame {
protected:
    /// The battle a fixture plays.
    struct Plan {
        std::string battle = "normal 3 normal";  ///< The driver's `battle` arguments: mode, stage, level, heroes.
        std::string guns;      ///< The gun bar as a list of GunID numbers; empty leaves the saved one.
        uint64_t seed = 5;
        float opening = 2;     ///< Seconds played once the battle has started.
        bool rich = false;     ///< Money to spare for building.
        float settle = 0;      ///< Seconds played after each Build, past the gun's start.
    };
    virtual Plan Battle() const { return {}; }

    void SetUp() override {
        const Plan plan = Battle();
        settle_ = plan.settle;
        Open(plan.seed);
        if (!plan.guns.empty()) Send("pref text GunsUsed " + plan.guns);
        Send("battle " + plan.battle);
        Send(fmt::format("step {}", plan.opening));
        if (plan.rich) GamePlay_Data::SetMoney(100000);
    }

    /// Drags the gun's slot onto the point, as a player builds; the gun at its level, given the plan's time
    /// to settle.
    Gun* Build(GunID id, const std::string& point, int level = 1) {
        GunPoint* p = Map::GetGunPoint(point);
        Drag(UiCenter(GunTable::Instance()->GetGunTableItem(id)->gameObject()), ScreenOf(p->gameObject()));
        EXPECT_NE(p->gun(), nullptr);
        Gun* gun = p->gun() ? p->gun()->Get<Gun>() : nullptr;
        if (gun && level > 1) gun->gun_Data()->SetLevel(level);
        if (settle_ > 0) Send(fmt::format("step {}", settle_));
        return gun;
    }

    GameObject* Unit(Gun* gun, Vec2 offset, const char* layer = "Enemy") {
        return UnitAt(gun->transform().position2() + offset, layer);
    }
    /// A still target of a million health on a layer, with one collider of radius 0.2 and what the fixture's
    /// Dress adds.
    GameObject* UnitAt(Vec2 at, const char* layer = "Enemy") {
        scene().BeginBuild();
        GameObject* o = scene().CreateObject("Target");
        o->transform.SetLocalPosition(Vec3{at, 0});
        o->layer = engine::Layers::Physics(layer);
        auto* d = o->Add<Object_Data>();
        d->data.maxHp = 1e6f;
        o->Add<Base_Healthy>();
        Dress(*o, *d);
        o->Add<engine::CircleCollider>()->radius = 0.2f;
        scene().EndBuild(o);
        PoolingObject::InitObject(*o);
        units_.push_back(o);
        return o;
    }
    /// What a fixture's targets have beyond health, added while the target is built.
    virtual void Dress(GameObject&, Object_Data&) {}
    float Lost(GameObject* u) { return u->Get<Base_Healthy>()->maxHp() - u->Get<IHealthy>()->GetCurrentHp(); }
    /// Puts the targets away, and the gun if one is given, and lets the battle catch up.
    void Clear(Gun* gun = nullptr) {
        for (auto* u : units_) u->SetActive(false);
        units_.clear();
        if (gun) gun->DestroyGun();
        Send("step 0.5");
    }

    std::vector<GameObject*> units_;
    float settle_ = 0;
};
