// Raptor's bursts and beam, his charged wave and his drone, on small fixtures.
#include "heroes/HeroFixture.h"

#include "battle/Line.h"
#include "foundation/HeroCatalog.h"
#include "heroes/Hero.h"
#include "heroes/HeroMotor.h"
#include "heroes/Raptor.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Three tests build the hero from his catalog entry, run the simulation for set times and compare
// hit points and active objects with figures read from his own components. The entry is shared
// through ResourcesData, so each test sets the level it needs before it makes the hero. Enemies
// have 100000 hit points, which leaves room to add up several hits and read the damage from what
// is missing.
class RaptorTest : public HeroFixture {
protected:
    const HeroDatabase& Entry() { return *ResourcesData::Instance().GetHeroDatabase(HeroID::raptor); }
    GameObject* MakeRaptor(Vec2 at = {0, 0}) { return MakeHero("raptor", at); }
    /// Steps until the unit is first hurt; false if nothing hurts it within `limit` seconds.
    bool UntilHurt(GameObject* unit, float hp, double limit = 4) {
        // The check comes before each step, so a unit already below hp returns at once and no time
        // passes. Otherwise the return comes within one frame of the hit, and callers can time the
        // rest of a burst from there.
        for (double t = 0; t < limit; t += 1.0 / 60)
            if (unit->Get<IHealthy>()->GetCurrentHp() < hp) return true;
            else Run(1.0 / 60);
        return false;
    }
    template <class T>
    int ActiveCount() {
        // An object switched off, or under a parent that is off, adds 0, so leftovers of earlier
        // cases do not count.
        int n = 0;
        for (T* t : scene().FindObjectsOfType<T>()) n += t->gameObject().activeInHierarchy();
        return n;
    }
};

TEST_F(RaptorTest, EachBurstIsFourBoltsAndTheSecondIntrinsicAddsOneLastingBeam) {
    struct Case {
        int level;
        bool beam;
    };
    for (Case c : {Case{1, false}, Case{15, true}}) {
        SCOPED_TRACE(c.level);
        Entry().SetLevel(c.level);
        GameObject* h = MakeRaptor();
        auto* attack = h->Get<Raptor_Attack>();
        ASSERT_EQ(attack->hasIntrinsic2(), c.beam);
        h->Get<Raptor_DroneSpawner>()->OnDestroyObject();  // only his own shots count here
        GameObject* enemy = Unit("Enemy", {2, 0}, 100000);
        ASSERT_TRUE(UntilHurt(enemy, 100000));
        // UntilHurt stops at the first hit of the burst; the rest of the bolts need this time to
        // land before the sum is read.
        Run(0.55);
        float extra = c.beam ? attack->damageLaserIntrinsic2() : 0;
        EXPECT_NEAR(100000 - Hp(enemy), 4 * attack->damage() + extra, 0.01f);
        EXPECT_EQ(attack->beamShown(), c.beam);
        // The next burst keeps the one beam and still deals the beam's damage to its target.
        Run(attack->timeAttack());
        // The loss is still counted from 100000, so it covers both bursts. With a bolt of 10 and a
        // beam of 5 it would be 2 * (40 + 5) = 90.
        EXPECT_NEAR(100000 - Hp(enemy), 2 * (4 * attack->damage() + extra), 0.01f);
        // A beam added anew by each burst would count 2 here.
        EXPECT_EQ(ActiveCount<Line>(), c.beam ? 1 : 0);
        // The beam drops when he walks off.
        h->Get<Hero_Motor>()->SetDestination({0, 6, 0}, nullptr);
        Frames(3);
        EXPECT_FALSE(attack->beamShown());
        // Both cases share one scene and the same places, so the old hero would shoot at the next
        // enemy if he stayed active.
        h->SetActive(false);
        enemy->SetActive(false);
        Run(1);
    }
}

TEST_F(RaptorTest, TheWaveRisesAfterTheChargeWithTheDamageOfTheRecordAsAuthored) {
    Entry().SetLevel(10);
    Entry().SetLevelMainSkill(5);
    GameObject* h = MakeRaptor();
    auto* skill = h->Get<Raptor_ActiveSkill>();
    // BaseRecord gives the values before levels raise them. The check below proves that the two
    // differ, or the last comparison could not tell which one the wave used.
    const auto& authored = static_cast<const RaptorData&>(Entry().BaseRecord());
    EXPECT_GT(skill->damage(), authored.damageWaveMainSkill) << "the level copy holds the raised value";
    GameObject* enemy = Unit("Enemy", {0, 4.5f}, 100000);  // beyond his attack range
    GameObject* absorb = h->Find("EnergyAbsorb");
    GameObject* wave = h->Find("LightWave");
    float told = -1;
    // told starts at -1, so a value of 0 or more proves that Action called back before any time
    // ran.
    skill->Action({3, 3, 0}, [&](float t) { told = t; });
    EXPECT_GE(told, 0);
    // 2.9 seconds and then 0.2 more close in on a charge of 3 seconds: still charging at 2.9, the
    // wave out at 3.1.
    Run(2.9);
    EXPECT_TRUE(absorb->activeSelf());
    EXPECT_FALSE(wave->activeSelf());
    EXPECT_FLOAT_EQ(Hp(enemy), 100000);
    Run(0.2);
    EXPECT_FALSE(absorb->activeSelf());
    EXPECT_TRUE(wave->activeSelf());
    Run(0.8);
    EXPECT_FALSE(wave->activeSelf()) << "the wave is gone once grown to its end";
    // Equality also shows that the wave hurts the enemy once while it grows past.
    EXPECT_FLOAT_EQ(100000 - Hp(enemy), authored.damageWaveMainSkill);
}

TEST_F(RaptorTest, TheDroneKeepsBesideHimLooksAroundHimAndLeavesAtTheKnockDown) {
    Entry().SetLevel(1);
    GameObject* alone = MakeRaptor();
    EXPECT_FALSE(engine::Scene::Get(alone->Get<Raptor_DroneSpawner>()->droneObj)) << "no drone before intrinsic 1";
    alone->SetActive(false);

    Entry().SetLevel(5);
    GameObject* h = MakeRaptor({0, 0});
    auto* spawner = h->Get<Raptor_DroneSpawner>();
    GameObject* drone = engine::Scene::Get(spawner->droneObj);
    ASSERT_NE(drone, nullptr);
    EXPECT_NEAR(drone->transform.position().x, 1, 1e-4f);
    h->Get<Hero_Motor>()->SetDestination({0, -5, 0}, nullptr);
    Run(6);
    EXPECT_NEAR(glm::length(drone->transform.position2() - h->transform.position2()), 1, 0.15f);
    // Within the drone's range of Raptor, though farther than that from the drone itself.
    auto* finder = drone->Get<RaptorDrone_FindTarget>();
    // The point lies on the line from the drone through Raptor, beyond him. With a range of 3 and
    // the drone 1 away, the enemy is 2.7 from Raptor and 3.7 from the drone, so a search centred
    // on the drone would miss it.
    Vec2 away = h->transform.position2() + glm::normalize(h->transform.position2() - drone->transform.position2()) *
                                               (finder->range() - 0.3f);
    GameObject* enemy = Unit("Enemy", away, 100000);
    Run(1.5);
    EXPECT_EQ(drone->Get<RaptorDrone_Attack>()->target, enemy->id());
    h->Get<ObjectInit>()->DestroyObject();
    EXPECT_FALSE(drone->activeSelf());
    // The drone is switched off and the spawner's id no longer leads to an object either.
    EXPECT_FALSE(engine::Scene::Get(spawner->droneObj));
}

}  // namespace
}  // namespace battle_test
