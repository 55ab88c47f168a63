#pragma once
// A running stage-3 battle with money to spare, in which tests build guns from the gun bar by dragging and
// set still targets around them.
#include <algorithm>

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
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "foundation/Pooling.h"
#include "units/Gun.h"
#include "units/GunAttack.h"
#include "units/GunPoint.h"
#include "units/GunPowers.h"
#include "units/GunStates.h"
#include "units/LightBombGun.h"
#include "units/Projectiles.h"
#include "units/RocketChase.h"
#include "units/RocketGun.h"

using namespace redoubt;
using json = nlohmann::json;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

class ProjectileGuns : public ::testing::Test {
protected:
    void SetUp() override {
        options_.data = std::filesystem::temp_directory_path() / ("projguns-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(options_.data);
        options_.seed = 5;
        options_.clock = "2030-01-07T12:00:00Z";
        d_ = std::make_unique<Driver>(options_);
        Send("pref text GunsUsed " + Loadout());
        Send("battle normal 3 normal");
        Send("step 2");
        GamePlay_Data::SetMoney(100000);
    }
    /// The guns on the battle's gun bar, as GunID numbers.
    virtual std::string Loadout() const { return "[0,3,9]"; }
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
    Vec2 ScreenOf(const GameObject& o) { return engine::Camera::main()->WorldToScreen(o.transform.position2()); }
    Vec2 UiCenter(GameObject& o) {
        o.GetInParent<engine::Canvas>()->Layout();
        return engine::RectTransform::Of(o).screenRect().Center();
    }
    Gun* Build(GunID id, const std::string& point, int level = 1) {
        GunPoint* p = Map::GetGunPoint(point);
        Vec2 a = UiCenter(GunTable::Instance()->GetGunTableItem(id)->gameObject()), b = ScreenOf(p->gameObject());
        Send(fmt::format("drag {} {} {} {}", a.x, a.y, b.x, b.y));
        EXPECT_NE(p->gun(), nullptr);
        Gun* gun = p->gun() ? p->gun()->Get<Gun>() : nullptr;
        if (gun && level > 1) gun->gun_Data()->SetLevel(level);
        return gun;
    }
    GameObject* Unit(Gun* gun, Vec2 offset, const char* layer = "Enemy") {
        return UnitAt(gun->transform().position2() + offset, layer);
    }
    /// A still target of a million health, on the road, with one collider of radius 0.2.
    GameObject* UnitAt(Vec2 at, const char* layer = "Enemy") {
        scene().BeginBuild();
        GameObject* o = scene().CreateObject("Target");
        o->transform.localPosition = Vec3{at, 0};
        o->layer = engine::Layers::Physics(layer);
        auto* d = o->Add<Object_Data>();
        d->data.maxHp = 1e6f;
        o->Add<Base_Healthy>();
        o->Add<engine::CircleCollider>()->radius = 0.2f;
        scene().EndBuild(o);
        PoolingObject::InitObject(*o);
        return o;
    }
    float Lost(GameObject* u) { return 1e6f - u->Get<IHealthy>()->GetCurrentHp(); }
    /// Steps frame by frame for up to that long (or until `upTo` launches) and tells the damage each rocket
    /// took at its launch, in order. A launch is a rocket in flight that was not in the last frame.
    std::vector<float> Launches(float seconds, size_t upTo = 1000) {
        std::vector<float> out;
        for (int i = 0; i <= int(seconds * 60) && out.size() < upTo; ++i) {
            if (i > 0) Send("step 0.0166");
            std::vector<engine::ObjectId> now;
            for (RocketChase* r : scene().FindObjectsOfType<RocketChase>()) {
                if (!r->gameObject().activeInHierarchy() || r->transform().position().z < -500) continue;
                now.push_back(r->gameObject().id());
                if (std::find(flying_.begin(), flying_.end(), now.back()) == flying_.end()) out.push_back(r->damage);
            }
            flying_ = now;
        }
        return out;
    }

    GameOptions options_;
    std::unique_ptr<Driver> d_;
    std::vector<engine::ObjectId> flying_;
};
