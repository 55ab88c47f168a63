// The guns that hit along a line of sight, built from the gun bar in a running battle and set against
// units placed around them: what each family hits at each level, and what its skill adds.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "battle/Combat.h"
#include "battle/GamePlay.h"
#include "battle/GunTable.h"
#include "battle/Health.h"
#include "battle/Line.h"
#include "battle/Map.h"
#include "drive/Driver.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "foundation/GameDatas.h"
#include "foundation/Pooling.h"
#include "units/Gun.h"
#include "units/GunAttack.h"
#include "units/GunPoint.h"
#include "units/GunPowers.h"
#include "units/LaserGun.h"
#include "units/LightningGun.h"
#include "units/MiniGun.h"
#include "units/SMiniGun.h"

using namespace redoubt;
using json = nlohmann::json;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

class Families : public ::testing::Test {
protected:
    void SetUp() override {
        options_.data = std::filesystem::temp_directory_path() / ("families-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(options_.data);
        options_.seed = 5;
        options_.clock = "2030-01-07T12:00:00Z";
        d_ = std::make_unique<Driver>(options_);
        Send("pref text GunsUsed [0,1,2,4]");
        Send("battle normal 3 normal");
        Send("step 2");
        GamePlay_Data::SetMoney(100000);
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
    Vec2 ScreenOf(const GameObject& o) { return engine::Camera::main()->WorldToScreen(o.transform.position2()); }
    Vec2 UiCenter(GameObject& o) {
        o.GetInParent<engine::Canvas>()->Layout();
        return engine::RectTransform::Of(o).screenRect().Center();
    }
    /// Drags the gun's slot onto the point, as a player builds; the gun at its level, waited past its start.
    Gun* Build(GunID id, const std::string& point, int level = 1) {
        GunPoint* p = Map::GetGunPoint(point);
        Vec2 a = UiCenter(GunTable::Instance()->GetGunTableItem(id)->gameObject()), b = ScreenOf(p->gameObject());
        Send(fmt::format("drag {} {} {} {}", a.x, a.y, b.x, b.y));
        EXPECT_NE(p->gun(), nullptr);
        Gun* gun = p->gun() ? p->gun()->Get<Gun>() : nullptr;
        if (gun && level > 1) gun->gun_Data()->SetLevel(level);
        Send("step 1.3");
        return gun;
    }
    /// A target on the enemy layer at an offset from the gun, which only takes damage.
    GameObject* Unit(Gun* gun, Vec2 offset) {
        scene().BeginBuild();
        GameObject* o = scene().CreateObject("Target");
        o->transform.localPosition = Vec3{gun->transform().position2() + offset, 0};
        o->layer = engine::Layers::Physics("Enemy");
        auto* d = o->Add<Object_Data>();
        d->data.maxHp = 1e6f;
        o->Add<Base_Healthy>();
        o->Add<engine::CircleCollider>()->radius = 0.2f;
        scene().EndBuild(o);
        PoolingObject::InitObject(*o);
        units_.push_back(o);
        return o;
    }
    float Lost(GameObject* u) { return 1e6f - u->Get<IHealthy>()->GetCurrentHp(); }
    int Beams() {
        int n = 0;
        // Held beams only: a round's streak has no condition to hold it.
        for (Line* l : scene().FindObjectsOfType<Line>())
            n += l->active && l->condition && l->gameObject().activeInHierarchy();
        return n;
    }
    void ClearUnits() {
        for (auto* u : units_) u->SetActive(false);
        units_.clear();
        Send("step 0.5");
    }

    GameOptions options_;
    std::unique_ptr<Driver> d_;
    std::vector<GameObject*> units_;
};

TEST_F(Families, EachFamilyHitsAsManyAsItsLevelSays) {
    // A row of targets 0.7 apart beside the gun, all in range, each close enough to the next for a jump.
    auto row = [&](Gun* g, int n) {
        std::vector<GameObject*> out;
        for (int i = 0; i < n; ++i) out.push_back(Unit(g, Vec2{0.6f + 0.7f * float(i % 3), 0.5f * float(i / 3)}));
        return out;
    };
    auto hitCount = [&](const std::vector<GameObject*>& us) {
        int n = 0;
        for (auto* u : us) n += Lost(u) > 0;
        return n;
    };
    struct Case {
        GunID id;
        int level;
        int targets;
        int hit;    ///< Targets hurt after a few shots.
        int beams;  ///< Beams held meanwhile.
    } cases[] = {
        {GunID::sMiniGun, 1, 4, 4, 0},     {GunID::laserGun, 1, 4, 1, 1},     {GunID::laserGun, 4, 4, 3, 3},
        {GunID::lightningGun, 1, 5, 3, 3}, {GunID::lightningGun, 4, 6, 6, 6}, {GunID::miniGun, 3, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("gun {} level {}", int(c.id), c.level));
        Gun* gun = Build(c.id, "Point3", c.level);
        ASSERT_NE(gun, nullptr);
        auto us = row(gun, c.targets);
        Send("step 2");
        EXPECT_EQ(hitCount(us), c.hit);
        EXPECT_EQ(Beams(), c.beams);
        gun->DestroyGun();
        Send("step 0.5");
        EXPECT_EQ(Beams(), 0) << "a gun taken away lets go of its beams";
        ClearUnits();
    }
}

TEST_F(Families, SkillsAddABeamOrLengthenTheChain) {
    // The mini gun's skill holds a burning beam on its target, 150 more a shot.
    Gun* mini = Build(GunID::miniGun, "Point3");
    ASSERT_NE(mini, nullptr);
    GameObject* u = Unit(mini, {0.8f, 0});
    Send("step 1");
    EXPECT_EQ(Beams(), 0);
    float plain = Lost(u);
    auto* skill = mini->Get<Gun_Skill>();
    skill->SetIsSkilling(true);
    Send("step 1");
    EXPECT_EQ(Beams(), 1);
    EXPECT_GT(Lost(u) - plain, 150 * 3) << "the beam's extra damage on every shot";
    skill->SetIsSkilling(false);
    Send("step 0.5");
    EXPECT_EQ(Beams(), 0) << "the beam lets go with the skill";
    mini->DestroyGun();
    ClearUnits();

    // The lightning gun's skill: a chain of nine that jumps three times as far.
    Gun* bolt = Build(GunID::lightningGun, "Point3");
    ASSERT_NE(bolt, nullptr);
    std::vector<GameObject*> spread;
    for (int i = 0; i < 9; ++i) spread.push_back(Unit(bolt, Vec2{-1.2f + 0.3f * float(i), i % 2 ? 0.9f : -0.9f}));
    auto* part = bolt->Get<Gun_Attack>()->partGun_Attack();
    auto* lightning = dynamic_cast<LightningGun_Attack*>(part);
    ASSERT_NE(lightning, nullptr);
    Send("step 1.5");
    EXPECT_LE(lightning->targetsActive().size(), 3u);
    bolt->Get<Gun_Skill>()->SetIsSkilling(true);
    Send("step 0.2");
    lightning->Idle();
    Send("step 1.5");
    EXPECT_EQ(lightning->targetsActive().size(), 9u);
}

TEST_F(Families, TheSuperMiniGunHitsEachUnitOnceAShotHoweverManyCollidersItHas) {
    Gun* gun = Build(GunID::sMiniGun, "Point3");
    ASSERT_NE(gun, nullptr);
    GameObject* one = Unit(gun, {0.8f, 0});
    GameObject* two = Unit(gun, {0, 0.8f});
    two->Add<engine::CircleCollider>()->radius = 0.3f;  // listed twice by the finder
    Send("step 2");
    EXPECT_GT(Lost(one), 0);
    EXPECT_FLOAT_EQ(Lost(two), Lost(one));
}

TEST(MiniGunSound, TheLastOfSeveralShotSoundsIsNeverChosen) {
    engine::Random r(7);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(MiniGun_Attack::SoundIndex(1, r), 0);
        int k = MiniGun_Attack::SoundIndex(3, r);
        EXPECT_TRUE(k == 0 || k == 1) << k;
    }
}

}  // namespace
