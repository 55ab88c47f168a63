// The rockets that steer or curve, fired from the pool in a running battle at still targets: the area
// rocket's blast and the curved rocket's delay, arc and blast.
#include "units/ProjectileGunsFixture.h"
#include "units/RocketBezier.h"

namespace {

// Fires pooled rockets at units that stand still around one gun point and checks where each blast
// falls, whom it hurts and when the rocket goes back. A test sets its units first, takes a rocket
// through Shot, writes damage, layers and reach on it, and only then calls Fire. It then steps the
// battle in small frames until damage shows or the rocket's z drops below -500, the sign of a
// spent rocket. The losses add up over a whole test, so a later shot is judged against what the
// earlier one left.
class GuidedProjectiles : public ProjectileGuns {
protected:
    Vec2 Origin() { return Map::GetGunPoint("Point3")->transform().position2(); }
    template <class T>
    T* Shot(const char* source, Vec2 at) {
        // A null from the pool is passed on, so each caller asserts the result before it writes
        // any field.
        GameObject* o = PoolingManager::GetObjectPooled(engine::TemplateRef{source}, Vec3{at, -0.5f});
        return o ? o->Get<T>() : nullptr;
    }
};

TEST_F(GuidedProjectiles, AnAreaRocketHurtsWhatItsOwnFinderAcceptsAroundTheMarkAndTellsOfTheFirst) {
    Vec2 o = Origin();
    GameObject* mark = UnitAt(o + Vec2{2, 0});
    GameObject* nearby = UnitAt(o + Vec2{2, 2.5f});     // beyond Range 1, inside the extension of 2
    GameObject* outside = UnitAt(o + Vec2{2, -3.6f});   // past range and extension with its radius
    // Only 0.4 from the mark, so distance cannot spare it; its layer must.
    GameObject* friendly = UnitAt(o + Vec2{2.4f, 0}, "Gun");
    Send("step 0.1");

    auto* r = Shot<RocketChaseAOE>("fx/rocket_aoe", o);
    ASSERT_NE(r, nullptr);
    r->damage = 70;
    r->Range = 1;
    r->TypeTargets = {MovementType::road};
    r->layerOpponent = {"Enemy"};
    std::vector<GameObject*> told;
    r->onDamageTarget = [&](GameObject* u) { told.push_back(u); };
    r->Fire(mark);
    // At most 240 steps, just under four seconds: a rocket that never hits fails the checks below
    // instead of hanging the test.
    for (int i = 0; i < 240 && Lost(mark) == 0; ++i) Send("step 0.0166");
    EXPECT_FLOAT_EQ(Lost(mark), 70);
    // Range 1 plus the extension of 2 reaches 3: enough for this unit at 2.5, too little for the
    // one at 3.6.
    EXPECT_FLOAT_EQ(Lost(nearby), 70) << "the finder's range extension widens the blast";
    EXPECT_FLOAT_EQ(Lost(outside), 0);
    EXPECT_FLOAT_EQ(Lost(friendly), 0) << "only the opponent layers the firer wrote";
    // Two units were hurt but the callback ran once: it is told per blast, not per unit.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], mark) << "the first of the blast's targets: the one within Range";
    // Read with no further step, so the rocket must hide no later than the step that dealt the
    // damage.
    EXPECT_LT(r->transform().position().z, -500) << "hidden behind the field after the blast";
    Send("step 2.1");
    EXPECT_FALSE(r->gameObject().activeSelf()) << "back in its pool two seconds later";

    // Fired again from the pool at a movement type it may not hurt: the blast spares the road units.
    auto* again = Shot<RocketChaseAOE>("fx/rocket_aoe", o);
    ASSERT_NE(again, nullptr);
    again->damage = 70;
    again->TypeTargets = {MovementType::air};
    again->layerOpponent = {"Enemy"};
    again->onDamageTarget = nullptr;
    again->Fire(mark);
    // No new damage is expected here, so the loop has to watch the rocket's depth instead of the
    // mark's loss.
    for (int i = 0; i < 240 && again->transform().position().z > -500; ++i) Send("step 0.0166");
    EXPECT_LT(again->transform().position().z, -500) << "it still reaches its mark and bursts";
    EXPECT_FLOAT_EQ(Lost(mark), 70);
    EXPECT_FLOAT_EQ(Lost(nearby), 70);
}

TEST_F(GuidedProjectiles, AnAreaRocketWhoseMarkDiesBurstsWhereItWasWithoutAFinderAndDealsNothing) {
    Vec2 o = Origin();
    GameObject* mark = UnitAt(o + Vec2{3, 0});
    Send("step 0.1");
    auto* r = Shot<RocketChaseAOE>("fx/rocket_aoe", o);
    ASSERT_NE(r, nullptr);
    r->damage = 50;
    r->TypeTargets = {MovementType::road};
    r->layerOpponent = {"Enemy"};
    // With no function to pick another mark, the rocket has to carry on to the last place it knew.
    r->findNewTarget = nullptr;
    r->Fire(mark);
    // The rocket must already be in flight when its mark goes, or the loss would not happen on the
    // way.
    Send("step 0.2");
    mark->SetActive(false);  // gone back to its pool: dead to the rocket
    GameObject* bystander = UnitAt(o + Vec2{-3, 0});
    for (int i = 0; i < 300 && r->transform().position().z > -500; ++i) Send("step 0.0166");
    EXPECT_LT(r->transform().position().z, -500) << "it bursts";
    // Hiding changes only z, so x and y still tell where it burst.
    EXPECT_NEAR(glm::length(r->transform().position2() - (o + Vec2{3, 0})), 0, 0.15f) << "where its mark was";
    EXPECT_FLOAT_EQ(Lost(bystander), 0);
}

TEST_F(GuidedProjectiles, ACurvedRocketWaitsUnseenForItsDelayThenFliesItsArcAndBlastsAtTheEnd) {
    Vec2 o = Origin();
    Vec2 end = o + Vec2{3, 0};
    GameObject* inside = UnitAt(end + Vec2{0, 0.9f});
    GameObject* beyond = UnitAt(end + Vec2{0, -1.5f});
    GameObject* friendly = UnitAt(end, "Gun");
    Send("step 0.1");
    auto* r = Shot<RocketBezier>("fx/rocket_bezier", o);
    ASSERT_NE(r, nullptr);
    r->layerTarget = {"Enemy"};
    r->damage = 120;
    r->range = 1;
    // Start and end share the same y and the middle point lies 2.5 above them, so any height
    // gained in flight comes from the curve.
    r->Fire({Vec3{o, -0.5f}, Vec3{o + Vec2{1, 2.5f}, -0.5f}, Vec3{end, -0.5f}}, 0.5f);
    GameObject* body = r->gameObject().Find("Body");
    ASSERT_NE(body, nullptr);
    Send("step 0.4");
    EXPECT_FALSE(body->activeSelf()) << "unseen while it waits";
    EXPECT_NEAR(glm::length(r->transform().position2() - o), 0, 1e-4f) << "and still";
    // 0.4 + 0.3 = 0.7 s in all, which is 0.2 s past the delay of 0.5.
    Send("step 0.3");
    EXPECT_TRUE(body->activeSelf());
    Vec2 flying = r->transform().position2();
    EXPECT_GT(glm::length(flying - o), 0.05f) << "on its way after the delay";
    EXPECT_GT(flying.y, o.y) << "along the arc, which bends up through its middle point";
    for (int i = 0; i < 400 && r->transform().position().z > -500; ++i) Send("step 0.0166");
    EXPECT_LT(r->transform().position().z, -500) << "hidden after its blast";
    EXPECT_NEAR(glm::length(r->transform().position2() - end), 0, 0.05f) << "at the arc's end";
    EXPECT_FLOAT_EQ(Lost(inside), 120);
    EXPECT_FLOAT_EQ(Lost(beyond), 0);
    EXPECT_FLOAT_EQ(Lost(friendly), 0);
    Send("step 2.1");
    EXPECT_FALSE(r->gameObject().activeSelf());

    // A new Fire on a rocket that is still waiting replaces the first flight: one blast, at the new end.
    auto* twice = Shot<RocketBezier>("fx/rocket_bezier", o);
    ASSERT_NE(twice, nullptr);
    twice->layerTarget = {"Enemy"};
    twice->damage = 10;
    // The two ends are 2.4 apart, so with a reach of 0.5 each blast could hurt only the unit at
    // its own end.
    twice->range = 0.5f;
    twice->Fire({Vec3{o, -0.5f}, Vec3{end + Vec2{0, 0.9f}, -0.5f}}, 0.3f);
    twice->Fire({Vec3{o, -0.5f}, Vec3{end + Vec2{0, -1.5f}, -0.5f}}, 0);
    Send("step 4");
    // Had the first flight gone on as well, this would read 130.
    EXPECT_FLOAT_EQ(Lost(inside), 120);
    EXPECT_FLOAT_EQ(Lost(beyond), 10);
}

}  // namespace
