// Satt's shadows, cogs and bat swarm, on small fixtures.
#include "heroes/HeroFixture.h"

#include "foundation/HeroCatalog.h"
#include "heroes/Hero.h"
#include "heroes/Satt.h"
#include "units/AreaEffects.h"

using namespace redoubt;

namespace battle_test {
namespace {

// These tests give Satt move orders and a skill order, then read what he leaves behind: the
// motor's list of shadow ids, each shadow's own data, and the bat field. The list runs from the
// oldest at the front to the newest at the back. Expected values come from the unraised catalog
// record or from Satt's live components, and the level is set before he is made because the counts
// and strengths depend on it.
class SattTest : public HeroFixture {
protected:
    const HeroDatabase& Entry() { return *ResourcesData::Instance().GetHeroDatabase(HeroID::satt); }
    GameObject* MakeSatt(Vec2 at = {0, 0}) { return MakeHero("satt", at); }
};

TEST_F(SattTest, EveryMoveOrderLeavesAShadowAndThePastTheMostTheOldestGoes) {
    Entry().SetLevel(1);
    GameObject* h = MakeSatt();
    auto* motor = h->Get<Satt_Motor>();
    const auto& rec = static_cast<const SattData&>(Entry().BaseRecord());
    ASSERT_EQ(motor->maxShadow(), rec.countShadow);
    std::vector<engine::ObjectId> made;
    // The loop runs once more than the limit: with a limit of 3 it gives four orders, and the
    // fourth pushes out the first shadow.
    for (int i = 0; i <= rec.countShadow; ++i) {
        // Read before the order, since the shadow belongs where Satt stood then and he walks on
        // afterwards.
        Vec3 from = h->transform.position();
        motor->SetDestination(Vec3{float(i + 1), 0, 0}, nullptr);
        ASSERT_FALSE(motor->shadows.empty());
        made.push_back(motor->shadows.back());
        EXPECT_NEAR(glm::length(engine::Scene::Get(made.back())->transform.position2() - Vec2{from}), 0, 1e-4f)
            << "the shadow stays where the order found Satt";
        Run(1.5);
    }
    // The oldest shadow kept has lived 1.5 seconds for each one allowed by now, so this also needs
    // a life longer than that.
    EXPECT_EQ(int(motor->shadows.size()), rec.countShadow);
    EXPECT_FALSE(engine::Scene::Get(made.front())->activeSelf()) << "the oldest left at once";
    // The shadow's damage is 0.8 of Satt's level copy without the second intrinsic.
    GameObject* s = engine::Scene::Get(motor->shadows.back());
    // An attack of 50 gives the shadow 40.
    EXPECT_FLOAT_EQ(s->Get<SattShadow_Data>()->attackData()->damage, h->Get<Hero_Data>()->attackData()->damage * 0.8f);
    EXPECT_FLOAT_EQ(Hp(s), s->Get<SattShadow_Data>()->currentData->maxHp);
    // Each leaves by its own life.
    Run(rec.shadowTimeLife + 0.5);
    // No order was given during that run, so no new shadow replaced those whose life ended.
    EXPECT_TRUE(motor->shadows.empty());
}

TEST_F(SattTest, IntrinsicsAddShadowsStrengthAndLife) {
    Entry().SetRank(2);
    Entry().SetLevel(30);
    GameObject* h = MakeSatt();
    auto* motor = h->Get<Satt_Motor>();
    const auto& rec = static_cast<const SattData&>(Entry().BaseRecord());
    EXPECT_EQ(motor->maxShadow(), rec.countShadow + rec.countShadowIntrinsic1);
    EXPECT_EQ(motor->shadowTimeLife(), rec.shadowTimeLife + rec.shadowTimeLifeIntrincis3);
    motor->SetDestination(Vec3{2, 0, 0}, nullptr);
    GameObject* s = engine::Scene::Get(motor->shadows.back());
    // The intrinsic's factor multiplies the usual 0.8 and does not replace it: an attack of 50
    // with a factor of 1.5 gives 50 * 1.5 * 0.8 = 60.
    EXPECT_FLOAT_EQ(s->Get<SattShadow_Data>()->attackData()->damage,
                    h->Get<Hero_Data>()->attackData()->damage * rec.xDamageShadowIntrinsic2 * 0.8f);
    // Half a second past the life in the record, a shadow without the third intrinsic would be
    // gone.
    Run(rec.shadowTimeLife + 0.5);
    EXPECT_EQ(motor->shadows.size(), 1u) << "still there past the plain life";
}

TEST_F(SattTest, CogsCutTheTargetAndTheSwarmLaysABatFieldOnThePoint) {
    Entry().SetLevel(1);
    GameObject* h = MakeSatt();
    GameObject* enemy = Unit("Enemy", {1.5f, 0}, 100000);
    Run(1.2);
    EXPECT_LT(Hp(enemy), 100000) << "the cogs hit";
    auto* skill = h->Get<Satt_ActiveSkill>();
    float told = -1;
    skill->Action({0, 4, 0}, [&](float t) { told = t; });
    EXPECT_GE(told, 0);
    Run(1.5);
    BatArea* field = nullptr;
    // Only a field that is active counts, as the search may also meet ones that are switched off.
    for (BatArea* b : scene().FindObjectsOfType<BatArea>())
        if (b->gameObject().activeInHierarchy()) field = b;
    ASSERT_NE(field, nullptr);
    EXPECT_NEAR(glm::length(field->transform().position2() - Vec2{0, 4}), 0, 0.05f);
    EXPECT_FLOAT_EQ(field->damage, skill->damage());
    EXPECT_FLOAT_EQ(field->timeLife, skill->timeSkillLife());
}

}  // namespace
}  // namespace battle_test
