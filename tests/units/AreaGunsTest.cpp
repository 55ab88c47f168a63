// The guns that act on an area, built from the gun bar in a running battle and set against units placed
// around them: whom the flame and the frost reach, what a barrier spares, whom the heal gun repairs, and
// what each skill adds.
#include "battle/Affect.h"
#include "support/DrivenBattle.h"
#include "units/AreaGuns.h"
#include "units/GunAttack.h"
#include "units/GunPowers.h"
#include "units/GunStates.h"

namespace {

/// Stage 3 with the area guns on the bar and money to spare; targets that move and take states.
class AreaGuns : public DrivenBattle {
protected:
    Plan Battle() const override { return {.guns = "[5,6,7,0]", .rich = true, .settle = 1.3f}; }
    void Dress(GameObject& unit, Object_Data& data) override {
        data.data.speedMovement = 1;
        unit.Add<Base_Affect>();
    }
    GameObject* Efx(Gun* gun) {
        auto* part = dynamic_cast<AreaGunPart*>(gun->Get<Gun_Attack>()->partGun_Attack());
        return part ? part->gameObject().Find(part->efxObj) : nullptr;
    }
};

TEST_F(AreaGuns, TheFlameBurnsWhatIsInItsConeAndHidesWhenThereIsNothingLeft) {
    Gun* gun = Build(GunID::burnGun, "Point3");
    ASSERT_NE(gun, nullptr);
    // Two side by side in front and one with two colliders among them; one behind the gun.
    GameObject* a = Unit(gun, {1.2f, 0.15f});
    GameObject* b = Unit(gun, {1.5f, -0.2f});
    GameObject* twice = Unit(gun, {1.0f, -0.1f});
    twice->Add<engine::CircleCollider>()->radius = 0.15f;
    GameObject* behind = Unit(gun, {-1.4f, 0});
    Send("step 2.5");
    for (GameObject* u : {a, b, twice}) {
        EXPECT_TRUE(u->Get<Base_Affect>()->IsBurn());
        EXPECT_GT(Lost(u), 0);
    }
    EXPECT_FALSE(behind->Get<Base_Affect>()->IsBurn()) << "outside the cone";
    EXPECT_FLOAT_EQ(Lost(behind), 0);
    EXPECT_GT(twice->Get<Base_Affect>()->countBurn, a->Get<Base_Affect>()->countBurn)
        << "each collider in the flame is burnt";
    GameObject* efx = Efx(gun);
    ASSERT_NE(efx, nullptr);
    EXPECT_FLOAT_EQ(efx->transform.localPosition().z, 0) << "the flame shows while it fires";
    for (GameObject* u : {a, b, twice, behind}) u->SetActive(false);
    Send("step 1.5");
    EXPECT_FLOAT_EQ(efx->transform.localPosition().z, -1000) << "no target left: the flame goes out";
    Clear(gun);
}

TEST_F(AreaGuns, ALongerFlameAtTheTopLevel) {
    // 2.5 units ahead: beyond the first level's range, inside the fourth's.
    for (int level : {1, 4}) {
        SCOPED_TRACE(level);
        Gun* gun = Build(GunID::burnGun, "Point3", level);
        ASSERT_NE(gun, nullptr);
        GameObject* u = Unit(gun, {2.5f, 0});
        Send("step 2.5");
        EXPECT_EQ(u->Get<Base_Affect>()->IsBurn(), level == 4);
        Clear(gun);
    }
}

TEST_F(AreaGuns, TheFrostSlowsAndGrazesButABarrierSparesWhatIsBehindIt) {
    Gun* gun = Build(GunID::slowlyGun, "Point3");
    ASSERT_NE(gun, nullptr);
    GameObject* open = Unit(gun, {1.4f, 0.25f});
    GameObject* covered = Unit(gun, {1.4f, -0.25f});
    // A wall across the line to the second one only.
    scene().BeginBuild();
    GameObject* wall = scene().CreateObject("Wall");
    wall->layer = engine::Layers::Physics("TerrainMask");
    wall->transform.SetLocalPosition(Vec3{gun->transform().position2() + Vec2{0.9f, -0.25f}, 0});
    auto* box = wall->Add<engine::BoxCollider>();
    box->size = Vec2{0.1f, 0.2f};
    scene().EndBuild(wall);
    Send("step 2");
    EXPECT_TRUE(open->Get<Base_Affect>()->IsSlow());
    EXPECT_GT(Lost(open), 0);
    EXPECT_FALSE(covered->Get<Base_Affect>()->IsSlow());
    EXPECT_FLOAT_EQ(Lost(covered), 0);
    wall->SetActive(false);
    Clear(gun);
}

TEST_F(AreaGuns, TheHealGunRepairsFriendsWithinItsReachAtHalfWhileHacked) {
    Gun* healer = Build(GunID::healGun, "Point3");
    ASSERT_NE(healer, nullptr);
    float amount = healer->gun_Data()->data()->damage;
    // It acts while a friend is within its range; then friends beyond the drawn range but inside its
    // extension are repaired too, and far ones are not.
    GameObject* inside = Unit(healer, {0.8f, 0.4f}, "Gun");
    GameObject* near = Unit(healer, {healer->gun_Data()->data()->range + 1.5f, 0}, "Gun");
    GameObject* far = Unit(healer, {0, -(healer->gun_Data()->data()->range + 2.6f)}, "Gun");
    GameObject* enemy = Unit(healer, {1, 0});
    for (GameObject* u : {inside, near, far, enemy}) u->Get<IDamageable>()->TakeDamage(nullptr, 1000);
    Send("step 3");
    EXPECT_LT(Lost(near), 1000 - 2 * amount);
    EXPECT_FLOAT_EQ(Lost(far), 1000);
    EXPECT_FLOAT_EQ(Lost(enemy), 1000) << "it never heals the other side";

    // One pulse by hand, then one while hacked: half as much.
    auto* part = healer->Get<Gun_Attack>()->partGun_Attack();
    ASSERT_NE(dynamic_cast<HealGun_Attack*>(part), nullptr);
    float start = Lost(inside);
    part->Attack(*inside);
    EXPECT_FLOAT_EQ(start - Lost(inside), amount);
    healer->Get<Gun_Dizzy>()->Dizzy(30);
    start = Lost(inside);
    part->Attack(*inside);
    EXPECT_FLOAT_EQ(start - Lost(inside), amount / 2) << "a hacked heal gun still heals, at half";
    Clear(healer);
}

TEST_F(AreaGuns, SkillsBurnFreezeOrDrainTheField) {
    struct Case {
        GunID id;
        const char* what;
    } cases[] = {{GunID::burnGun, "burn"}, {GunID::slowlyGun, "freeze"}, {GunID::healGun, "drain"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gun* gun = Build(c.id, "Point3");
        ASSERT_NE(gun, nullptr);
        // Behind the gun, out of its flame, but inside the wave's sweep and the drain's range.
        GameObject* u = Unit(gun, {-1.6f, 0.4f});
        GameObject* friendGun = Unit(gun, {1.2f, 0.8f}, "Gun");
        auto* skill = gun->Get<Gun_Skill>();
        skill->SetHasSkill(true);
        skill->Action();
        Send("step 2.2");
        auto* fx = u->Get<Base_Affect>();
        if (c.id == GunID::burnGun) {
            EXPECT_TRUE(fx->IsBurn());
            EXPECT_GE(Lost(u), 1200 * 2);
        } else if (c.id == GunID::slowlyGun) {
            EXPECT_TRUE(fx->IsFreeze());
        } else {
            EXPECT_FLOAT_EQ(Lost(u), 2000 * 3) << "pulses at 0, 1 and 2 s";
            Send("step 4");
            EXPECT_FLOAT_EQ(Lost(u), 2000 * 5) << "five pulses in all";
        }
        EXPECT_FLOAT_EQ(Lost(friendGun), 0) << "only the other side";
        EXPECT_FALSE(friendGun->Get<Base_Affect>()->IsFreeze());
        Clear(gun);
        Send("step 9");
    }
}

}  // namespace
