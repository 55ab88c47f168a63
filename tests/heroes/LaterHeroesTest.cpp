// Scarlett's skill and mines, and Zita's volleys, walk-and-throw skill and mines, on small fixtures.
#include "heroes/HeroFixture.h"

#include "foundation/HeroCatalog.h"
#include "foundation/Pooling.h"
#include "heroes/Hero.h"
#include "heroes/HeroMotor.h"
#include "heroes/HeroSkillObjects.h"
#include "heroes/LaterHeroes.h"
#include "battle/Movers.h"
#include "units/AreaEffects.h"
#include "units/RocketBezier.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Checks what the skills of two heroes put into the scene and when they report a charge as spent.
// A skill is ordered with a callback that tells the bar its time in use, so counting the calls
// counts the charges paid. Some orders are checked at once and others after a walk, which shows
// whether the report came within the call or only on arrival.
class LaterHeroesTest : public HeroFixture {
protected:
    // Keeps only what is live in the scene, so pooled objects that are switched off do not spoil
    // the counts.
    template <class T>
    std::vector<T*> Active() {
        std::vector<T*> out;
        for (T* t : scene().FindObjectsOfType<T>())
            if (t->gameObject().activeInHierarchy()) out.push_back(t);
        return out;
    }
};

TEST_F(LaterHeroesTest, ScarlettsSkillSendsTenRocketsAroundThePoint) {
    GameObject* h = MakeHero("scarlett");
    auto* skill = h->Get<Scarlett_ActiveSkill>();
    // Starts below zero so that a callback that is never called fails the check.
    float used = -1;
    Vec3 drop{4, 1, 0};
    skill->Action(drop, [&](float t) { used = t; });
    EXPECT_GE(used, 0) << "the bar is told the time in use";
    std::vector<RocketBezier*> rockets = Active<RocketBezier>();
    ASSERT_EQ(rockets.size(), 10u);
    for (RocketBezier* r : rockets) {
        EXPECT_FLOAT_EQ(r->range, 0.5f);
        EXPECT_FLOAT_EQ(r->damage, skill->damage());
    }
}

TEST_F(LaterHeroesTest, ZitaThrowsFromSixAwayAndOnlyThenSpendsTheCharge) {
    // From 10 away she stops 6 short, at 4; from 5 away she is already in reach and stays.
    EXPECT_EQ(Zita_ActiveSkill::StandPoint({0, 0, 0}, {10, 0, 0}), (Vec3{4, 0, 0}));
    EXPECT_EQ(Zita_ActiveSkill::StandPoint({0, 0, 0}, {5, 0, 0}), (Vec3{0, 0, 0}));
    GameObject* h = MakeHero("zita");
    auto* skill = h->Get<Zita_ActiveSkill>();
    int spent = 0;
    skill->Action({5, 0, 0}, [&](float) { ++spent; });
    EXPECT_EQ(spent, 1) << "within reach she throws at once";
    EXPECT_EQ(Active<ZitaActiveSkill>().size(), 1u);
    skill->Action({10, 0, 0}, [&](float) { ++spent; });
    EXPECT_EQ(spent, 1) << "she walks first";
    EXPECT_TRUE(h->Get<Hero_Motor>()->IsMoving);
    Run(8);
    EXPECT_EQ(spent, 2);
    float d = glm::length(h->transform.position2() - Vec2{10, 0});
    EXPECT_GT(d, 5.9f);
    EXPECT_LT(d, 7.1f);
    // A walk replaced by another order drops the skill without cost.
    skill->Action({-10, 0, 0}, [&](float) { ++spent; });
    // She stands more than 6 from the new point, so the throw needs a walk, and this order
    // replaces it before a frame has run.
    h->Get<Hero_Motor>()->SetDestination({0, 3, 0}, nullptr);
    Run(8);
    EXPECT_EQ(spent, 2);
}

TEST_F(LaterHeroesTest, ZitasMinesKeepToHerChargesAndTheOldestGoesHarmlessly) {
    GameObject* h = MakeHero("zita");
    auto* skill = h->Get<Zita_ActiveSkill>();
    int max = skill->maxBomb();
    ASSERT_GE(max, 1);
    GameObject* enemy = Unit("Enemy", {0, 8}, 5000);
    // The loop throws one mine more than the limit, so the last throw has to retire one.
    for (int i = 0; i <= max; ++i) {
        skill->ThrowBomb(Vec3{float(i) - 1, -3, 0});
        Run(1.5);
    }
    EXPECT_EQ(int(skill->bombObjs.size()), max);
    EXPECT_FLOAT_EQ(enemy->Get<IHealthy>()->GetCurrentHp(), 5000) << "the retired mine hurt nothing";
}

}  // namespace
}  // namespace battle_test
