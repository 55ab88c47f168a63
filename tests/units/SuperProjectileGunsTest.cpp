// The super rocket and super light guns, built from the gun bar in a running battle and set against still
// units: the area rockets that retarget from where they fly, the ball of light that sits and zaps, and the
// star of straight balls of the light gun's skill.
#include "battle/Props.h"
#include "units/ContactEffects.h"
#include "units/LightBall.h"
#include "units/ProjectileGunsFixture.h"
#include "units/SLightGun.h"

namespace {

class SuperProjectileGuns : public ProjectileGuns {
protected:
    std::string Loadout() const override { return "[3,8,10]"; }
    template <class T>
    std::vector<T*> Active() {
        std::vector<T*> out;
        for (T* c : scene().FindObjectsOfType<T>())
            if (c->gameObject().activeInHierarchy() && c->transform().position().z > -500) out.push_back(c);
        return out;
    }
    /// Lets the new gun settle, then stops its own attack loop, so that only the shots a test fires count.
    template <class Part>
    Part* Hold(Gun* gun) {
        Send("step 1.3");
        auto* attack = gun->Get<Gun_Attack>();
        scene().StopRoutinesOf(attack);
        return dynamic_cast<Part*>(attack->partGun_Attack());
    }
};

TEST_F(SuperProjectileGuns, EveryLevelHasItsOwnLookAndMoreBarrelsOrBiggerZaps) {
    struct Case {
        GunID id;
        size_t barrels[4];
    } cases[] = {{GunID::sRocketGun, {2, 4, 4, 6}}, {GunID::rocketGun, {2, 4, 6, 8}}};
    for (const Case& c : cases) {
        Gun* rockets = Build(c.id, "Point3");
        ASSERT_NE(rockets, nullptr);
        for (int level = 1; level <= 4; ++level) {
            rockets->gun_Data()->SetLevel(level);
            auto* part = dynamic_cast<RocketGun_Attack*>(rockets->Get<Gun_Attack>()->partGun_Attack());
            ASSERT_NE(part, nullptr) << "level " << level;
            EXPECT_EQ(part->barrels.size(), c.barrels[level - 1]);
            EXPECT_EQ(dynamic_cast<SRocketGun_Attack*>(part) != nullptr, c.id == GunID::sRocketGun);
            // Every muzzle is found: a rocket leaves its own tube, not the middle of the gun.
            for (const std::string& b : part->barrels) EXPECT_NE(part->gameObject().Find(b), nullptr) << b;
        }
        rockets->DestroyGun();
        Send("step 0.5");
    }

    Gun* light = Build(GunID::sLightGun, "Point3");
    ASSERT_NE(light, nullptr);
    int spreads[] = {3, 4, 5, 6};
    for (int level = 1; level <= 4; ++level) {
        light->gun_Data()->SetLevel(level);
        auto* part = dynamic_cast<SLightGun_Attack*>(light->Get<Gun_Attack>()->partGun_Attack());
        ASSERT_NE(part, nullptr) << "level " << level;
        EXPECT_NE(part->gameObject().Find(part->posAttack), nullptr);
        auto* d = dynamic_cast<const SLightGunData*>(light->gun_Data()->data());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->countSpread, spreads[level - 1]);
    }
}

TEST_F(SuperProjectileGuns, ARocketWhoseMarkIsLostTurnsToTheCandidateNearestToItselfNotToTheGun) {
    Gun* gun = Build(GunID::sRocketGun, "Point3");
    ASSERT_NE(gun, nullptr);
    auto* part = Hold<SRocketGun_Attack>(gun);
    ASSERT_NE(part, nullptr);
    GameObject* mark = Unit(gun, {3, 0});
    GameObject* nearGun = Unit(gun, {-1.5f, 1});
    GameObject* nearMark = Unit(gun, {3, 1});
    Send("step 0.1");
    // Fired as the gun fires: once its pods point at the mark.
    bool fired = false;
    for (int i = 0; i < 120 && !fired; ++i) {
        fired = part->CallAttack(*mark);
        Send("step 0.0166");
    }
    ASSERT_TRUE(fired);
    std::vector<RocketChaseAOE*> flying = Active<RocketChaseAOE>();
    ASSERT_EQ(flying.size(), 1u) << "the first barrel";
    RocketChaseAOE* r = flying[0];
    float damage = gun->Get<Gun_Attack>()->damage();
    EXPECT_FLOAT_EQ(r->damage, damage);
    EXPECT_EQ(r->layerOpponent, LayerNamesOf(gun->Get<Gun_FindTarget>()->LayerOpponent()));
    EXPECT_EQ(r->TypeTargets, gun->Get<Gun_FindTarget>()->GetTypeTargets());
    // Let it get close to its mark, then take the mark away.
    for (int i = 0; i < 240 && glm::length(r->transform().position2() - mark->transform.position2()) > 0.6f; ++i)
        Send("step 0.0166");
    mark->SetActive(false);
    Send("step 3");
    // Both rockets of the salvo were fired at the lost mark; each turned to the unit nearest to itself, which
    // the gun's own choice (the unit nearest the gun) is not.
    EXPECT_FLOAT_EQ(Lost(nearMark), 2 * damage);
    EXPECT_FLOAT_EQ(Lost(nearGun), 0);

    EXPECT_EQ(SRocketGun_Attack::NearestCandidate(*gun->Get<Gun_FindTarget>(), nearMark->transform.position2()),
              nearMark);
}

TEST_F(SuperProjectileGuns, ARocketOfAGunSoldMeanwhileFindsNoNewMarkAndBurstsHarmlessly) {
    Gun* gun = Build(GunID::sRocketGun, "Point3");
    ASSERT_NE(gun, nullptr);
    auto* part = Hold<SRocketGun_Attack>(gun);
    ASSERT_NE(part, nullptr);
    GameObject* mark = Unit(gun, {3, 0});
    GameObject* other = Unit(gun, {3, 1});
    Send("step 0.1");
    part->Attack(*mark);
    Send("step 0.3");
    std::vector<RocketChaseAOE*> flying = Active<RocketChaseAOE>();
    ASSERT_FALSE(flying.empty());
    gun->DestroyGun();
    Send("step 0.1");
    mark->SetActive(false);
    Send("step 4");
    EXPECT_TRUE(Active<RocketChaseAOE>().empty()) << "every rocket has burst";
    EXPECT_FLOAT_EQ(Lost(other), 0) << "no finder of a sold gun is asked";
}

TEST_F(SuperProjectileGuns, ABallOfLightZapsItsDamageASecondOnAtMostSpreadUnitsForTwentySixTicks) {
    Gun* gun = Build(GunID::sLightGun, "Point3");
    ASSERT_NE(gun, nullptr);
    auto* part = Hold<SLightGun_Attack>(gun);
    ASSERT_NE(part, nullptr);
    GameObject* mark = Unit(gun, {2.2f, 0});
    std::vector<GameObject*> around;
    for (int i = 0; i < 4; ++i) around.push_back(Unit(gun, {2.2f + 0.4f * float(i - 1.5f), 1.0f}));
    Send("step 0.1");
    float damage = gun->Get<Gun_Attack>()->damage();
    part->Attack(*mark);
    Send("step 0.02");
    std::vector<LightBall*> balls = Active<LightBall>();
    ASSERT_EQ(balls.size(), 1u);
    LightBall* ball = balls[0];
    EXPECT_EQ(ball->spread, 3) << "the level's countSpread";
    for (int i = 0; i < 200 && !ball->isFollow; ++i) Send("step 0.0166");
    ASSERT_TRUE(ball->isFollow) << "it reached its mark";
    Send("step 0.1");
    EXPECT_EQ(ball->zapsLastTick(), 3) << "five units in reach, three zapped a tick";
    for (int i = 0; i < 600 && ball->gameObject().activeInHierarchy(); ++i) Send("step 0.0166");
    EXPECT_FALSE(ball->gameObject().activeInHierarchy());
    float total = Lost(mark);
    for (GameObject* u : around) total += Lost(u);
    // Health of a million keeps a sixteenth of a unit: each tick's loss is rounded to that.
    EXPECT_NEAR(total, 26 * 3 * damage * 0.2f, 26 * 3 * 0.0625f) << "26 ticks of 0.2 s on three units each";

    // A ball whose mark dies before it arrives goes without a zap.
    GameObject* far = Unit(gun, {-3.2f, 0});
    Send("step 0.1");
    part->Attack(*far);
    Send("step 0.05");
    far->SetActive(false);
    Send("step 0.1");
    EXPECT_TRUE(Active<LightBall>().empty());
    EXPECT_FLOAT_EQ(Lost(far), 0);
}

TEST_F(SuperProjectileGuns, TheSkillThrowsNineBallsInAStarThatStickToEnemiesAndBreakOnBarriers) {
    std::vector<Vec3> star = SLightGun_Skill::StarPoints(Vec3{1, 2, 0}, 3);
    ASSERT_EQ(star.size(), 9u);
    EXPECT_NEAR(glm::length(star.front() - star.back()), 0, 1e-4f) << "the first and the last fly alike";
    EXPECT_NEAR(star[2].x, 1, 1e-4f);
    EXPECT_NEAR(star[2].y, 5, 1e-4f);

    Gun* gun = Build(GunID::sLightGun, "Point3");
    ASSERT_NE(gun, nullptr);
    Hold<SLightGun_Attack>(gun);
    Vec2 g = gun->transform().position2();
    // An enemy straight up the 90 degree line; a barrier across the 180 degree line.
    GameObject* enemy = Unit(gun, {0, 1.6f});
    scene().BeginBuild();
    GameObject* wall = scene().CreateObject("Wall");
    wall->transform.SetLocalPosition(Vec3{g + Vec2{-1.4f, 0}, 0});
    wall->layer = engine::Layers::Physics("TerrainMask");
    wall->Add<engine::BoxCollider>()->size = Vec2{0.3f, 0.6f};
    wall->Add<Barrier>();
    scene().EndBuild(wall);
    Send("step 0.1");
    auto* skill = gun->Get<Gun_Skill>();
    skill->SetHasSkill(true);
    skill->Action();
    Send("step 0.05");
    EXPECT_EQ(Active<LightBall_Straight>().size(), 9u);
    Send("step 0.6");
    bool westGone = true, onEnemy = false;
    for (LightBall_Straight* b : Active<LightBall_Straight>()) {
        Vec2 p = b->transform().position2() - g;
        if (p.x < -1.2f && std::abs(p.y) < 0.2f) westGone = false;
        if (b->Get<LightBall>()->isFollow) onEnemy = true;
    }
    EXPECT_TRUE(westGone) << "the ball thrown at the barrier broke on it";
    Send("step 1");
    EXPECT_TRUE(onEnemy || Lost(enemy) > 0) << "the ball thrown at the enemy sits on it";
    EXPECT_GT(Lost(enemy), 0);
}

}  // namespace
