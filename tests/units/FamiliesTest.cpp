// The guns that hit along a line of sight, built from the gun bar in a running battle and set against
// units placed around them: what each family hits at each level, and what its skill adds.
#include "battle/Line.h"
#include "engine/core/Random.h"
#include "foundation/GameDatas.h"
#include "support/DrivenBattle.h"
#include "units/GunAttack.h"
#include "units/GunPowers.h"
#include "units/LaserGun.h"
#include "units/LightningGun.h"
#include "units/MiniGun.h"
#include "units/SMiniGun.h"

namespace {

/// Stage 3 with the line-of-sight guns on the bar and money to spare.
class Families : public DrivenBattle {
protected:
    Plan Battle() const override { return {.guns = "[0,1,2,4]", .rich = true, .settle = 1.3f}; }
    int Beams() {
        int n = 0;
        // Held beams only: a round's streak has no condition to hold it.
        for (Line* l : scene().FindObjectsOfType<Line>())
            n += l->active && l->condition && l->gameObject().activeInHierarchy();
        return n;
    }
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
        Clear();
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
    Clear();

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
