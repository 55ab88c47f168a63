// Ben's chained lasers, his overcharge, his jump and rotors, his drones and rockets, on small fixtures.
#include "HeroFixture.h"

#include "battle/Line.h"
#include "battle/Props.h"
#include "battle/FindTarget.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "foundation/HeroCatalog.h"
#include "heroes/Ben.h"
#include "heroes/BenDrones.h"
#include "heroes/Hero.h"
#include "units/RocketBezier.h"

using namespace redoubt;

namespace battle_test {
namespace {

class BenTest : public HeroFixture {
protected:
    // This returns the catalogue's own entry by reference, so a level set through it stays in
    // force for whatever reads the entry next.
    const HeroDatabase& Entry() { return *ResourcesData::Instance().GetHeroDatabase(HeroID::ben); }
    /// Ben at the origin at a level, with his drones and rockets held back unless asked for.
    GameObject* MakeBen(int level, bool passives = false) {
        // The level goes in before the hero is made, so he starts with the values of that level.
        Entry().SetLevel(level);
        GameObject* h = MakeHero("ben");
        attack = h->Get<Ben_Attack>();
        if (!passives) {
            // Stopping the routines ends the automatic launches but leaves Fire() usable, so a
            // test can launch one volley itself and count exactly that.
            h->Get<Ben_DroneAction>()->StopAllRoutines();
            h->Get<Ben_RocketAction>()->StopAllRoutines();
        }
        return h;
    }
    float Range() { return attack->gameObject().Get<Base_FindTarget>()->GetRange(); }
    /// Steps until the unit is first hurt; false if nothing hurts it within `limit` seconds.
    bool UntilHurt(GameObject* unit, float hp, double limit = 4) {
        // Health is checked before each step of a sixtieth of a second, so the function returns at
        // the first tick that hurts and the caller can compare the loss with a single tick of
        // damage.
        for (double t = 0; t < limit; t += 1.0 / 60)
            if (Hp(unit) < hp) return true;
            else Run(1.0 / 60);
        return false;
    }
    // An object that is switched off but still in the scene does not count.
    template <class T>
    int ActiveCount() {
        int n = 0;
        for (T* t : scene().FindObjectsOfType<T>()) n += t->gameObject().activeInHierarchy();
        return n;
    }
    static float Hp(GameObject* u) { return u->Get<IHealthy>()->GetCurrentHp(); }
    // High enough that enemies survive a whole test. Near a million a float moves in steps of
    // 0.0625, so damage read as kHp minus health is no finer than that, and long sums are compared
    // with a tolerance.
    static constexpr float kHp = 1e6f;
    Ben_Attack* attack = nullptr;
};

TEST_F(BenTest, WithTenEnemiesInRangeHeHoldsTheSevenNearestAndHitsEachOncePerTick) {
    // At level 1 each chain is a single link, so seven held targets mean seven beams and nobody is
    // hurt by a leap.
    GameObject* h = MakeBen(1);
    std::vector<GameObject*> enemies;
    for (int i = 0; i < 10; ++i) {
        // Spread round him, nearer first, never within a leap of one another.
        float a = float(i) * 36 * engine::kDeg2Rad, r = 1.2f + 0.15f * float(i);
        enemies.push_back(Unit("E" + std::to_string(i), {r * std::cos(a), r * std::sin(a)}, kHp));
    }
    ASSERT_TRUE(UntilHurt(enemies[0], kHp));
    ASSERT_EQ(attack->targetsActive.size(), 7u);
    // The enemies were made from nearest to farthest, so the held list must match the first seven
    // in the same order.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(attack->targetsActive[size_t(i)], enemies[size_t(i)]->id()) << i;
    EXPECT_EQ(attack->BeamCount(), 7);
    float tick = attack->damage();
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(kHp - Hp(enemies[size_t(i)]), i < 7 ? tick : 0) << i;
    // These two runs stop 0.1 seconds before the second tick and then 0.1 after it. Damage that
    // trickled in between ticks would fail the first check.
    Run(attack->timeAttack() - 0.1);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(kHp - Hp(enemies[size_t(i)]), tick) << "damage comes at ticks only";
    Run(0.2);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(kHp - Hp(enemies[size_t(i)]), 2 * tick) << i;
    (void)h;
}

TEST_F(BenTest, ChainsGrowWithTheFirstIntrinsicAndTheOverchargeAndLeapLessThanOneUnit) {
    struct Case {
        int level;
        bool skill;
        float gap;       // from the primary to the second enemy
        size_t links;    // the chain he builds
    };
    // Level 5 adds one link and the overcharge two: 1, 2 and 3 links for the first, second and
    // fourth cases. A gap of 1.1 is beyond the normal leap of 1 but within the overcharge's, which
    // is twice the range. With three enemies, 3 links is also the most that can show.
    for (Case c : {Case{1, false, 0.9f, 1}, Case{5, false, 0.9f, 2}, Case{5, false, 1.1f, 1}, Case{1, true, 0.9f, 3},
                   Case{30, true, 1.1f, 3}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " skill " << c.skill << " gap " << c.gap);
        GameObject* h = MakeBen(c.level);
        float r = Range();
        // Only the first is in range; the others sit beyond it, each `gap` further on.
        GameObject* a = Unit("A", {r - 0.6f, 0}, kHp);
        // At a gap of 0.9, B stands at r + 0.3 and C at r + 1.2, both out of range. Any harm to
        // them must have come along the chain from A.
        GameObject* b = Unit("B", {r - 0.6f + c.gap, 0}, kHp);
        GameObject* d = Unit("C", {r - 0.6f + c.gap + 0.9f, 0}, kHp);
        // The overcharge is started before the first tick, so the chain and the damage measured
        // below already include it.
        if (c.skill) h->Get<Ben_ActiveSkill>()->Action({0, 0, 0}, nullptr);
        ASSERT_TRUE(UntilHurt(a, kHp));
        ASSERT_EQ(attack->targetsActive.size(), 1u);
        const auto* chain = attack->ChainOf(a->id());
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->size(), c.links);
        float tick = attack->damage();
        EXPECT_FLOAT_EQ(kHp - Hp(a), tick);
        EXPECT_FLOAT_EQ(kHp - Hp(b), c.links >= 2 ? tick : 0);
        EXPECT_FLOAT_EQ(kHp - Hp(d), c.links >= 3 ? tick : 0);
        EXPECT_EQ(attack->BeamCount(), int(c.links));
        // The hero and his enemies are switched off between cases, and half a second lets the
        // beams go, so the next hero meets only his own targets.
        for (GameObject* g : {h, a, b, d}) g->SetActive(false);
        Run(0.5);
    }
}

TEST_F(BenTest, ABarrierTakesTheBeamAndSparesTheEnemyBehindIt) {
    MakeBen(5);
    GameObject* e = Unit("E", {2, 0}, kHp);
    int hits = 0;
    Build("Wall", [&](GameObject& g) {
        // The wall is 0.1 thick and centred at 1.2, so its near face is at 1.15, between Ben at
        // the origin and the enemy at 2. The end of the beam is checked against that face.
        g.transform.SetLocalPosition(Vec3{1.2f, 0, 0});
        g.layer = engine::Layers::Physics("TerrainMask");
        g.Add<engine::BoxCollider>()->size = Vec2{0.1f, 3};
        auto* a = g.Add<engine::Animator>();
        engine::AnimationClip idle, hit;
        idle.name = "idle";
        hit.name = "hit";
        hit.loop = false;
        idle.frames = hit.frames = {{"world/fx/spark"}};
        a->states = {idle, hit};
        // The comparison adds 1 for each start of "hit" and 0 for "idle", so this counts how often
        // the animation was played and not how long it ran.
        a->onStart = [&](const std::string& state) { hits += state == "hit"; };
        g.Add<Barrier>();
    });
    Run(2);
    EXPECT_FLOAT_EQ(Hp(e), kHp);
    EXPECT_GE(hits, 2) << "the barrier plays its hit at every tick";
    ASSERT_EQ(attack->BeamCount(), 1);
    GameObject* beam = nullptr;
    for (Line* l : scene().FindObjectsOfType<Line>())
        if (l->gameObject().activeInHierarchy()) beam = &l->gameObject();
    ASSERT_NE(beam, nullptr);
    EXPECT_NEAR(beam->Find("Hit")->transform.position().x, 1.15f, 0.06f) << "the beam ends on the barrier";
}

TEST_F(BenTest, TheFirstLinkLeavingRangeDropsTheChainButALaterOneKeepsItsBeam) {
    GameObject* h = MakeBen(5);
    float r = Range();
    GameObject* a = Unit("A", {r - 0.6f, 0}, kHp);
    // B is out of range but 0.9 from A, so it can be reached only as the second link.
    GameObject* b = Unit("B", {r + 0.3f, 0}, kHp);
    ASSERT_TRUE(UntilHurt(b, kHp));
    EXPECT_EQ(attack->BeamCount(), 2);
    // The second link walks further off, out of range but still a target: its beam holds.
    b->transform.SetPosition(Vec2{r + 0.35f, 0});
    Run(attack->timeAttack() * 2);
    EXPECT_EQ(attack->BeamCount(), 2);
    // The first link leaves the range: the primary goes, and every beam of its chain with it.
    a->transform.SetPosition(Vec2{r + 0.5f, -0.3f});
    Frames(2);
    EXPECT_TRUE(attack->targetsActive.empty());
    // Dropping the target takes effect within two frames, but the beams get a little longer to
    // disappear. A move order, tested next, switches them off at once.
    Run(0.3);
    EXPECT_EQ(ActiveCount<Line>(), 0);
    (void)h;
}

TEST_F(BenTest, AMoveOrderDropsEveryBeamAtOnceAndHeJumpsToTheGoal) {
    GameObject* h = MakeBen(1);
    GameObject* e = Unit("E", {2, 0}, kHp);
    Unit("F", {-2, 0.5f}, kHp);
    ASSERT_TRUE(UntilHurt(e, kHp));
    ASSERT_EQ(attack->BeamCount(), 2);
    auto* motor = h->Get<Ben_Motor>();
    int answers = 0;
    // A success adds 1 and a failure 100, so a final count of 1 proves one answer and that it was
    // a success. The goal's depth of 7 is there to be ignored: he must land at depth 0.
    motor->SetDestination({0, 3, 7}, [&](bool ok) { answers += ok ? 1 : 100; });
    EXPECT_EQ(ActiveCount<Line>(), 0) << "switched off, not faded";
    EXPECT_TRUE(motor->IsMoving);
    EXPECT_FALSE(attack->canAttack());
    // At 0.2 seconds the jump has begun but he has not been moved yet, so anything that reads his
    // position then still finds him at the start.
    Run(0.2);
    EXPECT_EQ(h->transform.position(), Vec3(0, 0, 0)) << "still fading out";
    Run(1);
    EXPECT_FALSE(motor->IsMoving);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(h->transform.position(), Vec3(0, 3, 0)) << "put down at the goal, at his own depth";
    std::vector<Ben_Rotate*> rotors;
    h->GetAllInChildren<Ben_Rotate>(rotors);
    ASSERT_EQ(rotors.size(), 2u);
    for (Ben_Rotate* r : rotors) EXPECT_GT(std::abs(r->speed), 20.f) << "still bursting";

    // Knocked down, his object is off: an order is ignored without an answer.
    h->SetActive(false);
    // Any answer to this order would add 10, so the unchanged count shows that the callback was
    // never called.
    motor->SetDestination({3, 3, 0}, [&](bool) { answers += 10; });
    Run(1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(h->transform.position(), Vec3(0, 3, 0));
}

TEST_F(BenTest, TheOverchargeAddsItsDamageForItsTimeAndASecondUseDoesNotExtendIt) {
    GameObject* h = MakeBen(1);
    auto* skill = h->Get<Ben_ActiveSkill>();
    EXPECT_EQ(skill->range(), 0.f);
    const auto& rec = *static_cast<const BenData*>(h->Get<Hero_Data>()->heroData());
    float base = attack->damage();
    float shown = 0;
    skill->Action({0, 0, 0}, [&](float t) { shown = t; });
    EXPECT_FLOAT_EQ(shown, skill->timeAction());
    EXPECT_TRUE(skill->IsSkill);
    EXPECT_FLOAT_EQ(attack->damage(), base + rec.damageLaserActivateSkill);
    EXPECT_FLOAT_EQ(attack->distanceSpread(), 2 * Range());
    Run(1);
    skill->Action({0, 0, 0}, nullptr);
    // This is 0.1 seconds past the end of the first use. Had the second use, one second in,
    // restarted the time, the skill would still be on for another 0.9 seconds.
    Run(skill->timeAction() - 1 + 0.1);
    EXPECT_FALSE(skill->IsSkill) << "the first use's end switches it off";
    EXPECT_FLOAT_EQ(attack->damage(), base);
    EXPECT_FLOAT_EQ(attack->distanceSpread(), 1);
    skill->Action({0, 0, 0}, nullptr);
    // Being knocked down must end the overcharge early, without waiting for its time.
    skill->OnDestroyObject();
    EXPECT_FALSE(skill->IsSkill) << "knocked down";
}

TEST_F(BenTest, ARotorBurstsForTwoSecondsAfterAJumpAndSettlesBackToCruise) {
    GameObject* h = MakeBen(1);
    Ben_Rotate* r = h->Find("Body/RotorL")->Get<Ben_Rotate>();
    ASSERT_NE(r, nullptr);
    r->SpeedUp();
    EXPECT_FLOAT_EQ(r->speed, r->maxSpeed * 20);
    // The burst lasts two seconds, so 1.9 is still at full speed. Another 0.5 makes 2.4, just past
    // the 2.38 or so at which the rotor is back at cruise.
    Run(1.9);
    EXPECT_FLOAT_EQ(r->speed, r->maxSpeed * 20);
    Run(0.5);
    EXPECT_FLOAT_EQ(r->speed, r->maxSpeed) << "back at cruise about 0.38 s after the burst";
}

// ---- drones and rockets

TEST_F(BenTest, EachPassiveNeedsItsOwnIntrinsic) {
    struct Case {
        int level;
        bool drones, rockets;
    };
    // Levels 14 and 15 sit on either side of the drones' unlocking, and 30 has both passives, so
    // each is checked without depending on the other.
    for (Case c : {Case{14, false, false}, Case{15, true, false}, Case{30, true, true}}) {
        SCOPED_TRACE(c.level);
        GameObject* h = MakeBen(c.level, true);
        GameObject* e = Unit("E", {2, 0}, kHp);
        EXPECT_EQ(h->Get<Ben_DroneAction>()->hasIntrinsic2(), c.drones);
        EXPECT_EQ(h->Get<Ben_RocketAction>()->hasIntrinsic3(), c.rockets);
        Run(0.6);
        EXPECT_EQ(ActiveCount<BenDrone>(), c.drones ? 5 : 0);
        EXPECT_EQ(ActiveCount<RocketBezier>(), c.rockets ? 1 : 0) << "one enemy, one rocket";
        h->SetActive(false);
        e->SetActive(false);
        // Drones and rockets already in flight outlive the hero being switched off. Four seconds
        // let them finish, so the next case counts only its own.
        Run(4);
    }
}

TEST_F(BenTest, DronesGoToTheTargetsInTheFindersOrderTheLastTakingTheRest) {
    GameObject* h = MakeBen(15);
    std::vector<GameObject*> enemies{Unit("A", {1, 0}, kHp), Unit("B", {0, 2}, kHp), Unit("C", {-3, 0}, kHp)};
    ASSERT_TRUE(h->Get<Ben_DroneAction>()->Fire());
    std::vector<int> per(3, 0);
    for (BenDrone* d : scene().FindObjectsOfType<BenDrone>())
        if (d->gameObject().activeInHierarchy())
            for (size_t i = 0; i < 3; ++i) per[i] += d->target == enemies[i]->id();
    // Five drones share three targets: the first two take one each and the remaining three go to
    // the last. The enemies stand 1, 2 and 3 away, so that order is nearest first.
    EXPECT_EQ(per, (std::vector<int>{1, 1, 3}));
    for (GameObject* e : enemies) e->SetActive(false);
    EXPECT_FALSE(h->Get<Ben_DroneAction>()->Fire()) << "no target, no drone";
}

TEST_F(BenTest, ADroneFiresTwentyRoundsUnlessItsTargetDiesSoonerAndThenLeaves) {
    GameObject* h = MakeBen(15);
    auto* action = h->Get<Ben_DroneAction>();
    auto launched = [&] {
        std::vector<BenDrone*> out;
        for (BenDrone* d : scene().FindObjectsOfType<BenDrone>())
            if (d->gameObject().activeInHierarchy()) out.push_back(d);
        return out;
    };
    // Beyond his lasers' range, but a target of his finder.
    GameObject* tough = Unit("Tough", {Range() + 1, 0}, kHp);
    ASSERT_TRUE(action->Fire());
    std::vector<BenDrone*> drones = launched();
    ASSERT_EQ(drones.size(), 5u);
    // At 0.05 seconds a round, half a second allows about 10 of the 20 rounds. The full run takes
    // about one second, well within the next wait.
    Run(0.5);
    for (BenDrone* d : drones) EXPECT_LT(d->shots, 20) << "0.05 s between rounds";
    Run(2.5);
    for (BenDrone* d : drones) EXPECT_EQ(d->shots, 20);
    // Five drones firing 20 rounds make 100 hits. The tolerance of 1 absorbs the rounding of that
    // many small subtractions from a million.
    EXPECT_NEAR(kHp - Hp(tough), 5 * 20 * action->damage(), 1) << "every round hits";
    EXPECT_TRUE(launched().empty()) << "gone once their run is over";
    tough->SetActive(false);

    // Six hits kill this one and five drones share the work, so it dies long before any of them
    // could fire its twentieth round.
    GameObject* weak = Unit("Weak", {Range() + 1, 0}, action->damage() * 6);
    ASSERT_TRUE(action->Fire());
    drones = launched();
    ASSERT_EQ(drones.size(), 5u);
    Run(3);
    EXPECT_FALSE(weak->Get<IHealthy>()->IsLife());
    for (BenDrone* d : drones) EXPECT_LT(d->shots, 20);
    EXPECT_TRUE(launched().empty());
}

TEST_F(BenTest, WhileHeJumpsNeitherPassiveLaunchesAndTheWaitResumesWhenHeStops) {
    GameObject* h = MakeBen(30, true);
    auto* motor = h->Get<Ben_Motor>();
    // Setting the flag directly keeps him in a jump that never lands, longer than either passive's
    // first wait.
    motor->IsMoving = true;  // held mid-jump
    Unit("E", {2, 0}, kHp);
    Run(2);
    EXPECT_EQ(ActiveCount<BenDrone>(), 0);
    EXPECT_EQ(ActiveCount<RocketBezier>(), 0);
    motor->IsMoving = false;
    // Two frames are enough because the launch is merely held back. If the wait began again on
    // landing, nothing would be in the air yet.
    Frames(2);
    EXPECT_EQ(ActiveCount<BenDrone>(), 5);
    EXPECT_EQ(ActiveCount<RocketBezier>(), 1);
}

// The number of rockets follows the targets, not the four launch points. The enemies stand on
// opposite sides beyond laser range, and the automatic launches are stopped, so each must lose
// exactly one rocket's damage.
TEST_F(BenTest, TwoTargetsAndFourLaunchPointsFireTwoRocketsOneAtEach) {
    GameObject* h = MakeBen(30);
    ASSERT_EQ(h->Find("Body/Pods")->children().size(), 4u);
    GameObject* a = Unit("A", {Range() + 1, 0}, kHp);
    GameObject* b = Unit("B", {-Range() - 1, 1}, kHp);
    auto* rockets = h->Get<Ben_RocketAction>();
    ASSERT_TRUE(rockets->Fire());
    EXPECT_EQ(ActiveCount<RocketBezier>(), 2);
    Run(4);
    EXPECT_NEAR(kHp - Hp(a), rockets->damage(), 1);
    EXPECT_NEAR(kHp - Hp(b), rockets->damage(), 1);
}

}  // namespace
}  // namespace battle_test
