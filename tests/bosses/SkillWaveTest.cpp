// The bosses that stand in the guns' reach outlast the strongest single blow of the guns a player has by
// their stages: a rank-5 super rocket gun's skill wave (20,000) takes neither the Spider King nor the
// CyberTron, nor any part of the alien ship that must fall for the next to open, in one hit at the normal
// level, so each one shows what it does before it falls. (The Crawler fights from holes it dives into.)
#include <gtest/gtest.h>

#include <memory>

#include "battle/Enemy.h"
#include "bosses/alienship/AlienShip.h"
#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "foundation/Catalog.h"
#include "foundation/UnitData.h"
#include "units/RocketGun.h"

namespace {

using namespace redoubt;

class BossSkillWaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResourcesData::SetInstance(nullptr);
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{});
        std::string error;
        ASSERT_TRUE(engine_->Init(&error)) << error;
    }
    void TearDown() override { engine_.reset(); }
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(BossSkillWaveTest, NoBossOrShipPartFallsToOneSuperRocketWaveAtTheNormalLevel) {
    const float wave = SRocketGun_Skill().damage;
    auto& content = engine::Content::Get();

    // The Spider King as his stage meets him: the fifth wave of stage 45, scaled as every enemy is.
    const auto* king = content.Data<EnemyDatabase>("enemies/spider_t2");
    ASSERT_TRUE(king);
    EnemyScaleInput in;
    in.kind = EnemyID::spider_t2;
    in.stage = 45;
    in.wave = 5;
    EXPECT_GT(king->data.maxHp * Enemy_Data::Scale(in).hp, wave) << "Spider King";
    EXPECT_GT(content.Data<CyperTronData>("bosses/cypertron")->maxHp, wave) << "CyberTron";

    engine::Scene scratch("scratch");
    for (const char* part : {"bosses/alienship/weak", "bosses/alienship/door", "bosses/alienship/core"}) {
        engine::GameObject* o = content.Instantiate(scratch, part);
        ASSERT_TRUE(o) << part;
        auto* d = o->GetInChildren<AlienShipElement_Data>(true);
        ASSERT_TRUE(d) << part;
        EXPECT_GT(d->data.maxHp, wave) << part;
    }
}

}  // namespace
