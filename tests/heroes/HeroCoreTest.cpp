// The rules of a hero on small fixtures: its stats by level, the repair price, self-repair, the walk, the
// attack loop, the skill charges and Dr. Lancer's charge.
#include "heroes/HeroFixture.h"

#include "battle/FindTarget.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Pooling.h"
#include "heroes/FirstHeroes.h"
#include "heroes/Hero.h"
#include "heroes/HeroBar.h"
#include "heroes/HeroMotor.h"
#include "heroes/HeroSkillObjects.h"
#include "units/Projectiles.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Plays single heroes and skill objects through simulated time and checks the numbers they leave
// behind. The fixture has already started a battle, so a test makes its hero from a template or
// builds a bare slot, gives an order, then lets seconds or frames pass and reads the result. Time
// limits are checked from both sides, with one run ending just short of the expected moment and a
// short one crossing it. Levels have to be set before the hero is made, because initialisation
// copies them.
class HeroCoreTest : public HeroFixture {
protected:
    // The entry is returned const, yet its levels can still be set through it. They belong to the
    // catalogue entry and not to one hero, so a hero made afterwards picks them up.
    const HeroDatabase& Entry(HeroID id) { return *ResourcesData::Instance().GetHeroDatabase(id); }
};

TEST_F(HeroCoreTest, TheRepairPriceIsTheMissingShareTruncated) {
    // A full repair costs 140, so 999 of 1000 is worth 0.14 and truncates to nothing. The
    // quarter-full row expects 104 where exact arithmetic gives 105, so it pins the float result
    // as well as the formula. The last row has a maximum of zero and must be priced at 0.
    struct Case {
        float hp, max;
        int price;
    } cases[] = {{1000, 1000, 0}, {500, 1000, 70}, {0, 1000, 140}, {250, 1000, 104}, {999, 1000, 0}, {1, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(Hero_Data::CostFix(c.hp, c.max), c.price) << c.hp << "/" << c.max;
}

TEST_F(HeroCoreTest, EachInitialisationTakesAFreshLevelCopyWithFullHealth) {
    const HeroDatabase& lancer = Entry(HeroID::drLancer);
    lancer.SetLevel(5);
    lancer.SetLevelBasicStrength(2);
    GameObject* h = MakeHero("drLancer");
    auto* data = h->Get<Hero_Data>();
    auto* health = h->Get<Base_Healthy>();
    const auto& base = lancer.BaseRecord();
    // The two levels count differently: strength level 2 adds two damage steps, while hero level 5
    // adds four health steps, as level 1 is the base record itself.
    EXPECT_FLOAT_EQ(data->attackData()->damage, base.damage + lancer.damageForLevel * 2);
    EXPECT_FLOAT_EQ(health->maxHp(), base.maxHp + lancer.hpForLevel * 4);
    EXPECT_FLOAT_EQ(health->currentHp(), health->maxHp());
    EXPECT_EQ(h->Get<Hero_FindTarget>()->range(), base.range);

    // Knocked down and brought back, it is whole again, the VIP factor applied once.
    health->TakeDamage(nullptr, 1e6f);
    EXPECT_FALSE(h->activeSelf());
    h->SetActive(true);
    h->Get<ObjectInit>()->Init();
    // The figure is the same as after the first initialisation. If the second one built on the
    // raised values instead of the base record, the level bonus would be added twice.
    EXPECT_FLOAT_EQ(health->currentHp(), base.maxHp + lancer.hpForLevel * 4);
    EXPECT_TRUE(h->Find("Hint")->activeSelf());
}

TEST_F(HeroCoreTest, TheHintComesBackFiveSecondsAfterTheLastPickOrDrop) {
    GameObject* h = MakeHero("scarlett");
    auto* hero = h->Get<Hero>();
    GameObject* hint = h->Find("Hint");
    EXPECT_TRUE(hint->activeSelf()) << "shown after initialisation";
    hero->ShowRange(true);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(hero->isShowRange());
    Run(3);
    hero->ShowRange(false);
    // The pick was 3 s before the drop, so at this point 7.9 s have passed since the pick but only
    // 4.9 s since the drop. A wait still counting from the pick would have shown the hint already.
    Run(4.9);
    EXPECT_FALSE(hint->activeSelf()) << "the wait began again at the drop";
    Run(0.2);
    EXPECT_TRUE(hint->activeSelf());
    // The range marker is scaled by the attack range itself, with no further factor.
    EXPECT_FLOAT_EQ(h->Find("Range")->transform.localScale().x, h->Get<Hero_Data>()->attackData()->range);
}

TEST_F(HeroCoreTest, SelfRepairWaitsFiveSecondsAfterTheLastHit) {
    GameObject* h = MakeHero("drLancer");
    auto* health = h->Get<Base_Healthy>();
    float max = health->maxHp();
    // Hit every 4 s, it never heals.
    for (int i = 0; i < 4; ++i) {
        // A gap of 4 s stays below the 5 s wait, so each hit has to restart it. A wait that merely
        // went on would let healing in during the second gap.
        health->TakeDamage(nullptr, 100);
        Run(4);
    }
    EXPECT_FLOAT_EQ(health->currentHp(), max - 400);
    // Left alone, 2 % a second from 5 s on, up to exactly its maximum.
    health->TakeDamage(nullptr, 20);
    // The loop ended with 4 s of quiet, which the hit of 20 must wipe out. Healing then comes in
    // steps: nothing at 4.9 s, one step of 2 % at 5.1 s and a second at 6.1 s.
    Run(4.9);
    EXPECT_FLOAT_EQ(health->currentHp(), max - 420);
    Run(0.2);
    EXPECT_FLOAT_EQ(health->currentHp(), max - 420 + max * 0.02f);
    Run(1);
    EXPECT_FLOAT_EQ(health->currentHp(), max - 420 + max * 0.04f);
    Run(30);
    EXPECT_FLOAT_EQ(health->currentHp(), max);
}

TEST_F(HeroCoreTest, TheWalkRaisesItsCurveByTheDistanceAndSignalsArrivalOnce) {
    GameObject* h = MakeHero("scarlett");
    auto* motor = h->Get<Hero_Motor>();
    GameObject* head = h->Find("Head");
    motor->SetDestination({0.3f, 0, 0}, nullptr);
    // The lift is read with no frame in between, so the order itself must set it. It does not grow
    // in proportion: a walk of 0.3 gives 1 and one of 12, forty times longer, gives 5.
    EXPECT_FLOAT_EQ(head->transform.localPosition().y, 1);
    int arrived = 0, refused = 0;
    motor->SetDestination({12, 0, 0}, [&](bool ok) { ok ? ++arrived : ++refused; });
    EXPECT_FLOAT_EQ(head->transform.localPosition().y, 5);
    Frames(2);
    EXPECT_TRUE(motor->IsMoving);
    EXPECT_FALSE(h->Get<Hero_Attack>()->canAttack()) << "no attack while walking";
    Run(20);
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(motor->IsMoving);
    EXPECT_TRUE(h->Get<Hero_Attack>()->canAttack());
    EXPECT_LT(glm::length(h->transform.position2() - Vec2{12, 0}), 0.05f);

    // Frozen halfway, it stands still and then goes on.
    motor->SetDestination({6, 0, 0}, nullptr);
    // The freeze lands during the walk and is given 1 s, so the 0.5 s that follow lie wholly
    // inside it. The long run afterwards covers the thaw and the rest of the way.
    Run(0.6);
    h->Get<IFreeze>()->Freeze(1);
    Vec2 held = h->transform.position2();
    Run(0.5);
    EXPECT_LT(glm::length(h->transform.position2() - held), 0.001f);
    Run(15);
    EXPECT_LT(glm::length(h->transform.position2() - Vec2{6, 0}), 0.05f);

    // A hero that is down refuses at once.
    h->Get<Base_Healthy>()->TakeDamage(nullptr, 1e6f);
    // No time passes before the check, so the refusal has to reach the callback within the call.
    // The count of one also shows that the earlier walk to 12 never reported a failure.
    motor->SetDestination({0, 0, 0}, [&](bool ok) { ok ? ++arrived : ++refused; });
    EXPECT_EQ(refused, 1);
    // The first leg uses up 1 of the distance 2, and the other 1 goes up the second leg to (1, 1).
    // A distance beyond the path stops at its last point.
    EXPECT_EQ(Hero_Motor::GetPositionAtDistance({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, 2), (Vec3{1, 1, 0}));
    EXPECT_EQ(Hero_Motor::GetPositionAtDistance({{0, 0, 0}, {1, 0, 0}}, 5), (Vec3{1, 0, 0}));
    EXPECT_FLOAT_EQ(Hero_Motor::GetMaxDistance({{0, 0, 0}}), 0);

    // A walk that goes on from where the last one stopped lands where a walk from the start does, to the bit,
    // as it goes forward, stands, steps back, passes a point of no length and runs past the end.
    std::vector<Vec3> curve;
    for (int i = 0; i <= 40; ++i) curve.push_back({std::cos(i * 0.3f) * 3.1f, std::sin(i * 0.7f) * 1.3f, 0});
    // Doubling a point makes a leg of zero length, where dividing by the leg's length would give
    // no usable position.
    curve.insert(curve.begin() + 20, curve[20]);
    Hero_Motor::Walked walked;
    float d = 0;
    // The steps add up to the distance, so -1.1 takes it from 0.813 to about -0.287, before the
    // start. The 100 carries it past the end and -500 far back again, so the remembered place must
    // also cope with moving backwards.
    for (float step : {0.f, 0.013f, 0.4f, 0.4f, 0.f, -1.1f, 2.7f, 0.05f, 7.f, 0.3f, 30.f, 100.f, -500.f, 0.2f}) {
        d += step;
        EXPECT_EQ(Hero_Motor::GetPositionAtDistance(curve, d, &walked), Hero_Motor::GetPositionAtDistance(curve, d)) << d;
    }
}

TEST_F(HeroCoreTest, ChargesReloadOneAtATimeAfterTheSkillsTimeInUse) {
    GameObject* o = Build("Slot", [](GameObject& g) { g.Add<HeroUI_SkillManager>(); });
    auto* s = o->Get<HeroUI_SkillManager>();
    s->Action(2, 3);
    EXPECT_EQ(s->count(), 3) << "a hero starts with every charge";
    s->timeAction = 1;
    s->SetCount(1);  // two spent at once
    // The charge is due at 1 + 2 = 3 s, between the checks at 2.9 and 3.1 s. The next is due 3 s
    // later, at 6 s, between those at 5.9 and 6.2 s.
    Run(2.9);
    EXPECT_EQ(s->count(), 1) << "in use for 1 s, then 2 s of reload";
    Run(0.2);
    EXPECT_EQ(s->count(), 2);
    Run(2.8);
    EXPECT_EQ(s->count(), 2) << "the in-use sweep runs again before the second reload";
    Run(0.3);
    EXPECT_EQ(s->count(), 3);
    s->SetCount(7);
    EXPECT_EQ(s->count(), 3) << "never above the charges";
    s->StopAction();
    EXPECT_EQ(s->count(), 0);
    // 0.125 is exact in binary, so 12.5 is a true tie, and rounding halves up would give 13.
    EXPECT_EQ(HeroUI_SkillManager::RatioText(0.125f), "12%") << "halves to the even neighbour";
    EXPECT_EQ(HeroUI_SkillManager::RatioText(0.135f), "14%");
    EXPECT_EQ(HeroUI_SkillManager::RatioText(1), "");
}

TEST_F(HeroCoreTest, LancersShotFreezesItsTargetOnlyWhenItArrives) {
    GameObject* h = MakeHero("drLancer");
    GameObject* enemy = Unit("Enemy", {2.5f, 0}, 1000);
    h->Get<Drone_Attack>()->ResetTarget();
    bool frozenEarly = false;
    // Going frame by frame stops the loop at the first damage, for at most 120 frames.
    for (int i = 0; i < 120 && enemy->Get<IHealthy>()->GetCurrentHp() >= 1000; ++i) {
        Frames(1);
        bool hit = enemy->Get<IHealthy>()->GetCurrentHp() < 1000;
        // A freeze counts as early only in a frame where the target is still unhurt, so damage and
        // freeze may arrive in the same frame.
        frozenEarly |= !hit && enemy->Get<IFreeze>()->IsFreeze();
    }
    EXPECT_FALSE(frozenEarly);
    // Without this check, a shot that never landed would pass the early-freeze test.
    EXPECT_LT(enemy->Get<IHealthy>()->GetCurrentHp(), 1000);
    EXPECT_TRUE(enemy->Get<IFreeze>()->IsFreeze());
}

TEST_F(HeroCoreTest, ScarlettsBarrelsTakeTurns) {
    GameObject* h = MakeHero("scarlett");
    auto* attack = h->Get<Scarlett_Attack>();
    GameObject* enemy = Unit("Enemy", {2, 0}, 1e6f);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        // The index is read before the shot because firing moves it on. No frame runs in the loop,
        // so the hero's own attack cannot take a turn in between.
        order.push_back(attack->fireIndex);
        attack->FireTarget(*enemy);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_FALSE(attack->hasIntrinsic1) << "a level-1 Scarlett has no super rockets";
}

TEST_F(HeroCoreTest, LancersChargeFreezesAndByItsIntrinsicsHurtsShieldsAndHeals) {
    GameObject* enemy = Unit("Enemy", {0.5f, 0}, 100);
    GameObject* ally = Unit("Ally", {-0.5f, 0}, 100);
    // The shield and healing below are addressed to the Hero layer, so the ally must be on it to
    // receive them.
    ally->layer = engine::Layers::Physics("Hero");
    ally->Get<Base_Healthy>()->TakeDamage(nullptr, 50);
    GameObject* far = Unit("Far", {5, 0}, 100);
    auto fire = [&](bool all) {
        GameObject* o = PoolingManager::GetObjectPooled(engine::TemplateRef{"fx/heroes/LancerSkill"}, Vec3{-3, 0, 0});
        auto* s = o->Get<DrLanceActiveSkill>();
        // The object comes from a pool and may have served before, so every setting is given again
        // before it is fired.
        s->SetRange(2.6f);
        s->freezeData = {{"Enemy"}, 3};
        s->damageData = {{"Enemy"}, all, 40};
        s->shieldData = {{"Hero"}, all, 3};
        s->healingData = {{"Hero"}, all, 10, 2};
        s->Fire({0, 0, 0}, {-1.5f, 2, 0});
        Run(1.5);
    };
    fire(false);
    EXPECT_TRUE(enemy->Get<IFreeze>()->IsFreeze());
    EXPECT_FALSE(far->Get<IFreeze>()->IsFreeze());
    EXPECT_FLOAT_EQ(enemy->Get<IHealthy>()->GetCurrentHp(), 100) << "without intrinsics it only freezes";
    EXPECT_FLOAT_EQ(ally->Get<IHealthy>()->GetCurrentHp(), 50);
    Run(3);
    fire(true);
    // Exactly one hit of 40 is missing after two charges, so the first, with its damage switched
    // off, took nothing.
    EXPECT_FLOAT_EQ(enemy->Get<IHealthy>()->GetCurrentHp(), 60);
    EXPECT_GT(ally->Get<IHealthy>()->GetCurrentHp(), 50) << "healed";
    EXPECT_FLOAT_EQ(far->Get<IHealthy>()->GetCurrentHp(), 100);
}

}  // namespace
}  // namespace battle_test
