// Enemy weapons in a running battle: each kind's shot reaches a built gun and a hero through the health
// they already have, and a gun wrecked by them stops firing.
#include "enemies/EnemyAttack.h"
#include "battle/Enemy.h"
#include "heroes/Hero.h"
#include "support/DrivenBattle.h"

namespace {

class WeaponBattle : public DrivenBattle {
protected:
    Plan Battle() const override { return {.seed = 3, .opening = 1, .rich = true}; }

    /// An armed enemy of the kind standing still `offset` from `at`, facing `at`, that nothing can hurt.
    GameObject* Armed(const std::string& kind, Vec2 at, Vec2 offset) {
        GameObject* e = PoolingManager::GetObjectPooled(engine::TemplateRef{"enemies/" + kind});
        EXPECT_NE(e, nullptr);
        e->transform.SetPosition(Vec3{at + offset, 0});
        e->Get<ObjectInit>()->Init();
        e->Get<Enemy_Motor>()->pause = true;
        e->Get<Base_Healthy>()->Immortal = true;
        if (GameObject* body = e->Find("Body")) body->transform.SetRotation(engine::AngleOf(-offset));
        return e;
    }
    static float Hp(GameObject* u) { return u->Get<IHealthy>()->GetCurrentHp(); }
    GameObject* Hero() {
        for (Hero_Data* h : scene().FindObjectsOfType<Hero_Data>())
            if (h->gameObject().activeInHierarchy()) return &h->gameObject();
        return nullptr;
    }
};

TEST_F(WeaponBattle, EveryWeaponHurtsAGunAndAHeroThroughTheirHealth) {
    // A kind of each weapon: machine gun, laser, cannon, rocket, and the bomber's bombs from the air.
    for (const char* kind : {"tk_t0", "tk_t8", "tk_t11", "tk_t15", "pl_t4"}) {
        Gun* gun = Build(GunID::miniGun, "Point3");
        ASSERT_NE(gun, nullptr);
        GameObject* e = Armed(kind, gun->transform().position2(), {-1.3f, 0.2f});
        float full = Hp(&gun->gameObject());
        Send("step 5");
        float lost = full - Hp(&gun->gameObject());
        EXPECT_GT(lost, 0) << kind << " hurts the gun";
        float shot = e->GetInChildren<Enemy_Attack>()->damage();
        EXPECT_NEAR(std::fmod(lost + shot / 2, shot), shot / 2, 0.01f) << kind << ": whole shots";
        e->Get<ObjectInit>()->DestroyObject();
        Clear(gun);
    }
    GameObject* hero = Hero();
    ASSERT_NE(hero, nullptr);
    for (const char* kind : {"tk_t0", "tk_t8", "tk_t11", "tk_t15"}) {
        hero->Get<Base_Healthy>()->SetCurrentHp(hero->Get<Base_Healthy>()->maxHp());
        float full = Hp(hero);
        GameObject* e = Armed(kind, hero->transform.position2(), {1.6f, 0});
        Send("step 4");
        EXPECT_LT(Hp(hero), full) << kind << " hurts the hero";
        e->Get<ObjectInit>()->DestroyObject();
        Send("step 0.5");
    }
}

TEST_F(WeaponBattle, AGunWreckedByAnEnemyStopsFiring) {
    Gun* gun = Build(GunID::miniGun, "Point3");
    ASSERT_NE(gun, nullptr);
    GunPoint* point = Map::GetGunPoint("Point3");
    GameObject* dummy = Unit(gun, {0, 1.2f});  // what the gun shoots at meanwhile
    Send("step 3");
    ASSERT_GT(Lost(dummy), 0);
    GameObject* e = Armed("tk_t11", gun->transform().position2(), {-1.5f, -0.4f});
    const_cast<EnemyData*>(e->Get<Enemy_Data>()->enemyData())->damage = 1e6f;
    Send("step 6");
    EXPECT_FALSE(gun->gameObject().activeInHierarchy()) << "the wreck is taken off its point";
    EXPECT_EQ(point->gun(), nullptr);
    float lost = Lost(dummy);
    Send("step 3");
    EXPECT_EQ(Lost(dummy), lost) << "nothing fires from the wrecked gun";
    EXPECT_NE(e->GetInChildren<Enemy_Attack>()->target(), &gun->gameObject()) << "the enemy drops the wreck";
}

}  // namespace
