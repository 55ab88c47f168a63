// Weapons that do no damage: healers, the jammer that switches guns off and the hacker's radar.
#include "SpecialsFixture.h"

#include "battle/Line.h"
#include "enemies/Support.h"
#include "units/GunStates.h"

using namespace redoubt;

namespace battle_test {
namespace {

class SupportTest : public SpecialsTest {
protected:
    /// A stand-in gun that can be switched off and hacked, as a built gun can.
    GameObject* Gun(Vec2 at) {
        return Unit("Gun", at, 1000, [](GameObject& g) {
            g.layer = engine::Layers::Physics("Gun");
            g.Add<Gun_Dizzy>();
            g.Add<Gun_Deactivate>();
        });
    }
    template <class T>
    static T* Weapon(GameObject* enemy) { return enemy->GetInChildren<T>(); }
};

TEST_F(SupportTest, AHealerMendsEveryLivingEnemyAroundItAtEachShotAndNoDeadOne) {
    Begin();
    GameObject* mender = Enemy("tk_t5", 0, 10);  // heals 30 every 2 s, range 2 (+0.3 of the finder's reach)
    GameObject* hurt = Enemy("tk_t1", 1, 12);
    GameObject* dead = Enemy("tk_t1", 0, 13);
    GameObject* far = Enemy("tk_t1", 0, 26);
    for (GameObject* e : {mender, hurt, dead, far}) e->Get<Enemy_Motor>()->pause = true;
    Frames(1);
    const float full = Hp(hurt);
    hurt->Get<IDamageable>()->TakeDamage(nullptr, 50);
    far->Get<IDamageable>()->TakeDamage(nullptr, 50);
    dead->Get<Base_Healthy>()->SetCurrentHp(0);  // down, its death not yet over
    // It found itself at once and healed; the next heal comes one attack time (2 s) later.
    EXPECT_TRUE(mender->Find("Body/Emitter/Aura")->activeSelf());
    Run(1.9);
    EXPECT_NEAR(Hp(hurt), full - 50, 0.01);
    Run(0.2);
    EXPECT_NEAR(Hp(hurt), full - 20, 0.01);
    Run(2.0);
    EXPECT_NEAR(Hp(hurt), full, 0.01) << "never past its maximum";
    EXPECT_EQ(Hp(dead), 0) << "a dead unit is not healed";
    EXPECT_EQ(Hp(far), full - 50);
    dead->Get<IHeal>()->Heal(50);
    EXPECT_EQ(Hp(dead), 0);
}

TEST_F(SupportTest, TheWardensLightsShowTheChargeOfItsNextHeal) {
    Begin();
    GameObject* warden = Enemy("tk_t18", 0, 10);  // timeAttack 2, five lights
    warden->Get<Enemy_Motor>()->pause = true;
    GameObject* ally = Enemy("tk_t1", 0, 11);
    ally->Get<Enemy_Motor>()->pause = true;
    auto lit = [&] {
        int n = 0;
        for (int i = 0; i < 5; ++i) n += warden->Find("Body/Nodes/N" + std::to_string(i))->activeSelf();
        return n;
    };
    Frames(2);  // the first heal: all dark again
    EXPECT_EQ(lit(), 0);
    Run(1.0);
    EXPECT_EQ(lit(), 2) << "half the wait: progress 0.5 lights nodes 0 and 1";
    Run(0.95);
    EXPECT_EQ(lit(), 4);
}

TEST_F(SupportTest, AJammerSwitchesAGunOffForItsTimeAndItsBeamsGoWithIt) {
    Begin();
    GameObject* gun = Gun(Vec2{-3, -1});
    GameObject* jammer = Enemy("tk_t7", 0, 9);  // timeDeactivate 3, timeAttack 6, range 2.4
    jammer->Get<Enemy_Motor>()->pause = true;
    auto* off = gun->Get<Gun_Deactivate>();
    auto* weapon = Weapon<Enemy_Attack_DeactivateGun>(jammer);
    // Its first pass finds the gun while the dish still looks ahead, which costs it one wait; the shot comes
    // on the next pass once the dish faces the gun.
    double waited = 0;
    while (!off->IsDeactivate() && waited < 8) Run(0.05), waited += 0.05;
    Run(0.35);
    ASSERT_TRUE(off->IsDeactivate());
    EXPECT_GT(weapon->lasers.size(), 0u);
    EXPECT_LE(weapon->lasers.size(), 3u) << "each beam shows for 0.2 s only";
    EXPECT_EQ(Hp(gun), 1000) << "the beams do no damage";
    Run(2.7);
    EXPECT_FALSE(off->IsDeactivate());
    EXPECT_TRUE(weapon->lasers.empty());

    // Back into the pool in the middle of a burst: every beam goes at once.
    Run(3.0);  // the next shot, 6 s after the first
    ASSERT_TRUE(off->IsDeactivate());
    ASSERT_FALSE(weapon->lasers.empty());
    std::vector<engine::ObjectId> beams = weapon->lasers;
    jammer->Get<ObjectInit>()->DestroyObject();
    EXPECT_TRUE(weapon->lasers.empty());
    for (engine::ObjectId id : beams) EXPECT_FALSE(engine::Scene::Get(id)->activeInHierarchy());
    Run(3.0);
    EXPECT_EQ(pool->IdleCount("fx/jam_beam"), pool->MadeCount("fx/jam_beam")) << "no beam is left out of its pool";
}

TEST_F(SupportTest, TheHackersRadarHacksEachGunOnceAnEntryAndGoesOffTwoSecondsAfterItsLastShot) {
    Begin();
    GameObject* a = Gun(Vec2{-3, -1.2f});
    GameObject* b = Gun(Vec2{-2.2f, 1.3f});
    GameObject* hacker = Enemy("tk_t9", 0, 10);  // timeAttack 4, radar 2 round, 3 s hacks
    hacker->Get<Enemy_Motor>()->pause = true;
    GameObject* radar = hacker->Find("Body/Turret/Radar");
    auto* rada = radar->Get<Rada_Dizzy>();
    Run(0.7);  // its first look came before it was put on the road
    ASSERT_TRUE(radar->activeSelf());
    EXPECT_TRUE(a->Get<Gun_Dizzy>()->IsDizzy());
    EXPECT_TRUE(b->Get<Gun_Dizzy>()->IsDizzy());
    EXPECT_EQ(rada->hacked, 2);
    Run(1.0);
    EXPECT_EQ(rada->hacked, 2) << "a gun that stays inside is not hacked again";
    Run(1.0);
    EXPECT_FALSE(radar->activeSelf()) << "2 s after the shot";
    // The next shot switches it on over both again: each is hacked a second time, and the hacks stack.
    Run(2.1);
    EXPECT_EQ(rada->hacked, 4);
    Run(0.5);
    a->Get<Gun_Dizzy>()->Dizzy(1);
    EXPECT_EQ(a->Get<Gun_Dizzy>()->count, 2);
    Run(3.0);
    EXPECT_FALSE(a->Get<Gun_Dizzy>()->IsDizzy());
    EXPECT_EQ(a->Get<Gun_Dizzy>()->count, 0);

    // Gone back to the pool with its radar on: the switch-off still comes, and nothing is hacked after.
    Run(0.6);  // the shot at 12 s
    ASSERT_TRUE(radar->activeSelf());
    hacker->Get<ObjectInit>()->DestroyObject();
    Run(2.5);
    EXPECT_FALSE(radar->activeSelf());
    EXPECT_EQ(rada->hacked, 6);
}

}  // namespace
}  // namespace battle_test
