// Loxus' rounds, critical hits, bounty, laser lance and mending light, on small fixtures.
#include "heroes/HeroFixture.h"

#include <algorithm>
#include <cmath>

#include "battle/GamePlay.h"
#include "foundation/HeroCatalog.h"
#include "heroes/Hero.h"
#include "heroes/Loxus.h"
#include "units/Beams.h"
#include "units/Projectiles.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Checks one hero's gun, bounty, beam and self-healing against the figures in its own record. A
// test sets the level first and then makes the hero, since the level decides which intrinsics it
// has. Gun and skill both report a struck target through OnDamaged, which is where the bounty is
// decided, so some tests call it directly. The beam follows the order of a player's drag: Begin,
// Drag, Action, End.
class LoxusTest : public HeroFixture {
protected:
    const HeroDatabase& Entry() { return *ResourcesData::Instance().GetHeroDatabase(HeroID::loxus); }
    // The cast is unchecked and holds only because the entry asked for is that of loxus.
    const LoxusData& Record() { return static_cast<const LoxusData&>(Entry().BaseRecord()); }
    /// Level 30 opens all three intrinsics.
    void AtLevel(int level) {
        Entry().SetRank(2);
        Entry().SetLevel(level);
    }
    static float Hp(GameObject* u) { return u->Get<IHealthy>()->GetCurrentHp(); }
    /// How far the body is turned from facing `degrees`, either way round.
    static float OffAim(GameObject* h, float degrees) {
        // The remainder keeps the sign of the difference, hence the added turn. A body at 269.5
        // against -90 differs by 359.5, which the minimum folds to 0.5.
        float d = std::fmod(h->Find("Body")->transform.rotation() - degrees, 360.f);
        if (d < 0) d += 360;
        return std::min(d, 360 - d);
    }
};

TEST_F(LoxusTest, RoundsAreCriticalOnlyWithTheThirdIntrinsicAndAtItsRate) {
    struct Case {
        int level;
        bool critical;
    };
    for (Case c : {Case{1, false}, Case{30, true}}) {
        AtLevel(c.level);
        GameObject* h = MakeHero("loxus", {0, -6});
        auto* attack = h->Get<Loxus_Attack>();
        GameObject* target = Unit("Target", {0, 6}, 1e9f);
        const float plain = attack->damage();
        ASSERT_GT(plain, 0);
        int crits = 0;
        const int shots = 400;
        for (int i = 0; i < shots; ++i) {
            // Rounds are fired by hand and no time runs, so the damage is read as the round leaves
            // the gun and the target is never struck.
            Bullet* b = attack->FireTarget(*target);
            ASSERT_NE(b, nullptr);
            // This is an exact float comparison, so the gun must form the same product from the
            // same two values. A critical round off by more than a rounding error would fail in
            // the other branch.
            if (b->damage == plain * Record().xDamageIntrinsic3) ++crits;
            else ASSERT_FLOAT_EQ(b->damage, plain) << "a round is plain or critical, nothing between";
        }
        if (!c.critical) EXPECT_EQ(crits, 0) << "level " << c.level;
        else {
            // 15 % of 400 is 60; the bounds are far outside any honest run of the roll.
            EXPECT_GT(crits, 25);
            // The spread of such a count is about 7, so 25 lies nearly five spreads below 60 and
            // 110 seven above.
            EXPECT_LT(crits, 110);
        }
        // Both are switched off so that the next level's pair, made at the same places, stands
        // alone.
        h->SetActive(false);
        target->SetActive(false);
    }
}

TEST_F(LoxusTest, AKillPaysTheBountyOnceAndADeadTargetStillPays) {
    AtLevel(15);
    GameObject* h = MakeHero("loxus");
    auto* attack = h->Get<Loxus_Attack>();
    ASSERT_TRUE(attack->hasIntrinsic2());
    const int bonus = Record().goldBonusIntrinsic2;
    int money = GamePlay_Data::Money();
    GameObject* weak = Unit("Weak", {2, 0}, 1);
    // The hero's own attack loop makes this kill, so the whole way from shot to bounty is covered.
    Run(3);
    EXPECT_FALSE(weak->Get<IHealthy>()->IsLife());
    EXPECT_EQ(GamePlay_Data::Money(), money + bonus) << "one kill, one bounty";
    // A round or beam that reaches a target already down pays as well; one still alive does not.
    money = GamePlay_Data::Money();
    // Of the three calls only this one may pay. The target's earlier bounty does not count against
    // it, since what matters is that it is down when struck. The null call must pass without
    // effect.
    attack->OnDamaged(weak);
    GameObject* strong = Unit("Strong", {0, 9}, 1000);
    attack->OnDamaged(strong);
    attack->OnDamaged(nullptr);
    EXPECT_EQ(GamePlay_Data::Money(), money + bonus);
}

TEST_F(LoxusTest, NoBountyBeforeTheSecondIntrinsic) {
    AtLevel(5);
    GameObject* h = MakeHero("loxus");
    int money = GamePlay_Data::Money();
    GameObject* weak = Unit("Weak", {2, 0}, 1);
    Run(3);
    EXPECT_FALSE(weak->Get<IHealthy>()->IsLife());
    // The target is already down, so only the missing intrinsic can hold back the payment here.
    h->Get<Loxus_ActiveSkill>()->OnDamaged(weak);
    EXPECT_EQ(GamePlay_Data::Money(), money);
}

TEST_F(LoxusTest, TheLanceIsAimedByTheDragAndBurnsAlongItWhileTheGunHoldsItsFire) {
    AtLevel(1);
    // At the first skill level the skill's damage and the record's beam damage might be equal, and
    // the check on the beam could not tell them apart.
    Entry().SetLevelMainSkill(3);
    GameObject* h = MakeHero("loxus");
    auto* skill = h->Get<Loxus_ActiveSkill>();
    ASSERT_NE(skill->plasma(), nullptr);
    GameObject* laser = h->Find("Body/Laser");
    GameObject* hint = h->Find("Body/LaserHint");
    const float hp = 1e6f;
    GameObject* onLine = Unit("OnLine", {7, 0}, hp);    // out of the gun's reach, on the aimed line
    GameObject* offLine = Unit("OffLine", {0, 2}, hp);  // in the gun's reach, off the line

    skill->Begin();
    EXPECT_TRUE(skill->control);
    EXPECT_TRUE(hint->activeSelf());
    skill->Drag({6, 0, 0});
    Frames(1);
    // From the origin the point lies to the right, which is -90 because a rotation of 0 faces up.
    EXPECT_LT(OffAim(h, -90), 0.5f) << "the body faces the aimed point at once";
    EXPECT_TRUE(skill->activate());
    // The second target is in the gun's reach, so 2 s without damage show that aiming alone holds
    // the fire.
    Run(2);
    EXPECT_FLOAT_EQ(Hp(offLine), hp) << "no rounds while aiming";

    float told = -1;
    skill->Action({6, 0, 0}, [&](float t) { told = t; });
    // Ending the drag takes away the hint and the control but must leave the beam burning, as it
    // runs on its own time.
    skill->End();
    EXPECT_FLOAT_EQ(told, skill->timeAction());
    EXPECT_FALSE(skill->control);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(laser->activeSelf());
    EXPECT_TRUE(skill->activate());
    // The lance burns with the record's damage, whatever the main-skill level.
    ASSERT_GT(skill->damage(), Record().damageLaserActiveSkill) << "the fixture needs a raised level";
    EXPECT_FLOAT_EQ(skill->plasma()->damage, Record().damageLaserActiveSkill);

    Run(0.5);
    EXPECT_FLOAT_EQ(Hp(onLine), hp - Record().damageLaserActiveSkill) << "one burn for entering the beam";

    // A move order while it burns leaves the aim alone.
    h->Get<IMovement>()->SetDestination({0, -1, 0}, nullptr);
    // With the 0.5 s already run, this ends 0.4 s before the beam is due to go out, and the 1.0 s
    // below ends 0.6 s after.
    Run(skill->timeAction() - 0.9);
    EXPECT_TRUE(laser->activeSelf());
    EXPECT_LT(OffAim(h, -90), 0.5f);
    EXPECT_FLOAT_EQ(Hp(offLine), hp) << "off the line and no rounds while it burns";
    Run(1.0);
    EXPECT_FALSE(laser->activeSelf());
    EXPECT_FALSE(skill->activate());
    Run(3);
    EXPECT_LT(Hp(offLine), hp) << "the gun fires again";
}

TEST_F(LoxusTest, AKnockDownPutsOutTheLanceAndTheAim) {
    AtLevel(1);
    GameObject* h = MakeHero("loxus");
    auto* skill = h->Get<Loxus_ActiveSkill>();
    skill->Begin();
    skill->Drag({0, 5, 0});
    skill->Action({0, 5, 0}, nullptr);
    ASSERT_TRUE(h->Find("Body/Laser")->activeSelf());
    // End has not been called, so the knock-down alone has to clear the aim, the hint and the
    // beam.
    skill->OnDestroyObject();
    EXPECT_FALSE(skill->control);
    EXPECT_FALSE(h->Find("Body/Laser")->activeSelf());
    EXPECT_FALSE(h->Find("Body/LaserHint")->activeSelf());
}

TEST_F(LoxusTest, TheMendingLightHealsAtOnceAndThenEveryIntervalFromTheFirstIntrinsic) {
    struct Case {
        int level;
        bool heals;
    };
    // Levels 4 and 5 lie on either side of the first intrinsic.
    for (Case c : {Case{4, false}, Case{5, true}}) {
        AtLevel(c.level);
        GameObject* h = MakeHero("loxus");
        auto* heal = h->Get<Loxus_AutoHeal>();
        auto* health = h->Get<Base_Healthy>();
        EXPECT_EQ(heal->hasIntrinsic1(), c.heals);
        EXPECT_FLOAT_EQ(heal->damageHeal(), health->maxHp() * Record().ratioHealIntrinsic1);
        health->TakeDamage(nullptr, health->maxHp() / 2);
        const float half = health->currentHp();
        // Stops 1.1 s short of the interval. The health must still be exactly half, so this wait
        // also has to stay within the 5 s before general self-repair begins.
        Run(Record().timeHealIntrinsic1 - 1.1);
        EXPECT_FLOAT_EQ(health->currentHp(), half) << "level " << c.level;
        // A scratch holds the general self-repair back past the next interval.
        health->TakeDamage(nullptr, 1);
        // Crosses the interval by 0.1 s. The hero that heals gains one portion on top of the
        // scratch, and the other shows only the scratch.
        Run(1.2);
        EXPECT_FLOAT_EQ(health->currentHp(), half - 1 + (c.heals ? heal->damageHeal() : 0)) << "level " << c.level;
        h->SetActive(false);
    }
}

}  // namespace
}  // namespace battle_test
