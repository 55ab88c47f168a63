// The guns that fire shots from the pool, built from the gun bar in a running battle and set against units
// placed around them: the rocket gun's salvo, its damage wave, and the light bomb gun's shells and skill.
#include <algorithm>

#include "units/ProjectileGunsFixture.h"

namespace {

TEST_F(ProjectileGuns, ASalvoSkipsItsBarrelsWhileTheGunCannotActAndEachRocketTakesTheDamageOfItsLaunch) {
    // Level 4: eight barrels, 0.12 s apart, so a salvo lasts about a second.
    Gun* gun = Build(GunID::rocketGun, "Point3", 4);
    ASSERT_NE(gun, nullptr);
    auto* attack = gun->Get<Gun_Attack>();
    auto* part = dynamic_cast<RocketGun_Attack*>(attack->partGun_Attack());
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->barrels.size(), 8u);
    GameObject* u = Unit(gun, {1.2f, 0});
    float plain = attack->damage();
    ASSERT_GT(plain, 0);

    // Switched off after the first launch: the other seven barrels are let go at once, not held for later.
    ASSERT_EQ(Launches(10, 1).size(), 1u);
    gun->Get<Gun_Deactivate>()->Deactivate(2.5f);
    EXPECT_EQ(Launches(2.4f).size(), 0u);
    EXPECT_FLOAT_EQ(Lost(u), plain) << "one rocket only";
    // Back on: a whole new salvo of eight.
    EXPECT_EQ(Launches(1.2f).size(), 8u);

    // A hellfire begun after a salvo's first launch makes its later rockets stronger, not the first.
    gun->Get<Gun_Deactivate>()->Deactivate(1.5f);
    Send("step 1.45");
    std::vector<float> first = Launches(10, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0], plain);
    gun->Get<Gun_HellFire>()->isHellFiring = true;
    float strong = attack->damage();
    ASSERT_GT(strong, plain);
    std::vector<float> later = Launches(0.8f);
    ASSERT_GE(later.size(), 6u);
    for (float d : later) EXPECT_FLOAT_EQ(d, strong);
}

TEST(RocketGunSound, TheLastOfSeveralLaunchSoundsIsNeverChosen) {
    engine::Random r(3);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(RocketGun_Attack::SoundIndex(1, r), 0) << "a single sound is always played";
        seen[RocketGun_Attack::SoundIndex(3, r)]++;
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_EQ(seen[2], 0);
}

TEST_F(ProjectileGuns, TheRocketGunsWaveHurtsEveryEnemyItSweepsAndNothingElse) {
    Gun* gun = Build(GunID::rocketGun, "Point3");
    ASSERT_NE(gun, nullptr);
    Send("step 1.3");
    GameObject* near = Unit(gun, {1.5f, 0.5f});
    GameObject* far = Unit(gun, {-2.5f, -2.5f});
    GameObject* ally = Unit(gun, {0, 1.5f}, "Gun");
    gun->Get<Gun_Attack>()->delayActionComplete = false;  // holds the attack loop: only the wave counts
    auto* skill = gun->Get<Gun_Skill>();
    skill->SetHasSkill(true);
    skill->Action();
    Send("step 1.5");
    EXPECT_FLOAT_EQ(Lost(near), 10000);
    EXPECT_FLOAT_EQ(Lost(far), 10000);
    EXPECT_FLOAT_EQ(Lost(ally), 0) << "the wave only hurts the gun's opponents";
    EXPECT_FALSE(gun->gameObject().Find("Wave")->activeSelf()) << "the wave ends by itself";
}

TEST_F(ProjectileGuns, ALightBombAimedPastABarrierLandsOnItsNearSide) {
    Gun* gun = Build(GunID::lightBombGun, "Point3");
    ASSERT_NE(gun, nullptr);
    Vec2 g = gun->transform().position2();
    scene().BeginBuild();
    GameObject* wall = scene().CreateObject("Wall");
    wall->transform.SetLocalPosition(Vec3{g + Vec2{1.5f, 0}, 0});
    wall->layer = engine::Layers::Physics("TerrainMask");
    wall->Add<engine::BoxCollider>()->size = Vec2{0.4f, 3};
    scene().EndBuild(wall);
    Send("step 0.1");
    uint32_t mask = engine::Layers::Mask({"TerrainMask"});
    Vec3 land = LightBombGun_Attack::LandingPoint(scene(), g, Vec3{g.x + 3, g.y, -2}, mask);
    EXPECT_NEAR(land.x, g.x + 1.3f, 0.02f) << "the wall's face toward the gun";
    EXPECT_NEAR(land.y, g.y, 0.02f);
    EXPECT_EQ(land.z, 0);
    Vec3 clear = LightBombGun_Attack::LandingPoint(scene(), g, Vec3{g.x, g.y + 3, -2}, mask);
    EXPECT_EQ(clear, (Vec3{g.x, g.y + 3, -2})) << "no barrier on the way: the aim point itself";

    // In play: a unit behind the wall is not reached, one in the open is hurt and slowed.
    GameObject* hidden = Unit(gun, {2.6f, 0});
    GameObject* open = Unit(gun, {0, 2.2f});
    Send("step 5");
    EXPECT_FLOAT_EQ(Lost(hidden), 0);
    EXPECT_GT(Lost(open), 0);
}

TEST_F(ProjectileGuns, TheFreezeBombSkillWithoutTargetsFallsInsideTheSquareOfTheRange) {
    Gun* gun = Build(GunID::lightBombGun, "Point3");
    ASSERT_NE(gun, nullptr);
    Send("step 1.3");
    auto* skill = dynamic_cast<LightBombGun_Skill*>(gun->Get<Gun_Skill>());
    ASSERT_NE(skill, nullptr);
    float range = gun->Get<Gun_FindTarget>()->GetRange();
    Vec3 p = gun->transform().position();
    bool spread = false;
    Vec3 first = skill->AimPoint();
    for (int i = 0; i < 50; ++i) {
        Vec3 a = skill->AimPoint();
        EXPECT_LE(std::abs(a.x - p.x), range);
        EXPECT_LE(std::abs(a.y - p.y), range);
        spread |= glm::length(Vec2{a.x - first.x, a.y - first.y}) > 0.1f;
    }
    EXPECT_TRUE(spread) << "a random point each time";
    // And it still throws: a freeze bomb leaves the gun.
    skill->SetHasSkill(true);
    skill->Action();
    Send("step 0.1");
    int bombs = 0;
    for (FreezeBomb* b : scene().FindObjectsOfType<FreezeBomb>()) bombs += b->gameObject().activeInHierarchy();
    EXPECT_EQ(bombs, 1);

    GameObject* u = Unit(gun, {1, 1});
    Vec3 aim = skill->AimPoint();
    EXPECT_NEAR(aim.x, u->transform.position().x, 1e-4f) << "with a target: the target's own position";
    EXPECT_NEAR(aim.y, u->transform.position().y, 1e-4f);
}

}  // namespace
