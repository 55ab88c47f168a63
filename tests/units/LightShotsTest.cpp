// Shots drawn as light and the thrown cog, fired from the pool in a running battle at still units: the laser
// bolt's run and its dodge test, the plasma beam's burn on entry or while inside, the cog's two cuts.
#include "units/Beams.h"
#include "units/ProjectileGunsFixture.h"

namespace {

// Fires pooled light shots and a thrown cog at still units and checks when and how often each one
// hurts. Shot takes the object from the pool, the test writes its fields, and the battle is then
// stepped by set times that fall just before and just after the moment of interest. Tests that
// loop over cases switch their unit off at the end of each round, so the next unit on the same
// spot stands there alone.
class LightShots : public ProjectileGuns {
protected:
    Vec2 Origin() { return Map::GetGunPoint("Point3")->transform().position2(); }
    template <class T>
    T* Shot(const char* source, Vec2 at, float z = -0.5f) {
        GameObject* o = PoolingManager::GetObjectPooled(engine::TemplateRef{source}, Vec3{at, z});
        return o ? o->Get<T>() : nullptr;
    }
};

TEST_F(LightShots, ABoltRunsItsHeadThenItsTailToThePointAndHurtsOnlyATargetThatStayed) {
    Vec2 o = Origin();
    // The bolt's tolerance lies somewhere between the last two cases: a step of 0.3 aside is still
    // hit, one of 0.6 is not.
    struct Case {
        float moveBy;  ///< How far the target walks while the bolt runs.
        bool hurt;
    } cases[] = {{0, true}, {0.3f, true}, {0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveBy);
        GameObject* u = UnitAt(o + Vec2{4, 0});
        Send("step 0.05");
        auto* bolt = Shot<Laser>("fx/laser_bolt", o);
        ASSERT_NE(bolt, nullptr);
        bolt->damage = 25;
        Vec3 to = Vec3{o + Vec2{4, 0}, -0.5f};
        bolt->Fire(to, u);
        // Moved after Fire, so the bolt keeps running to the old point and the gap is judged on
        // arrival.
        u->transform.SetLocalPosition(u->transform.localPosition() + Vec3{0, c.moveBy, 0});
        // Five units a second over four: the head is there after 0.8 s, the one-unit tail 0.2 s later.
        Send("step 0.75");
        // 0.75 s at 5 a second is 3.75 units, so the head is still 0.25 short.
        EXPECT_GT(glm::length(bolt->p2 - to), 0.05f);
        Send("step 0.1");
        EXPECT_LT(glm::length(bolt->p2 - to), 1e-4f) << "the head has arrived";
        // After 0.85 s the tail has run 4.25 - 1 = 3.25 units and is 0.75 from the point.
        EXPECT_GT(glm::length(bolt->p1 - to), 0.5f) << "the tail has not";
        EXPECT_NEAR(bolt->transform().localScale().y, glm::length(bolt->p2 - bolt->p1), 1e-3f) << "laid from tail to head";
        EXPECT_FLOAT_EQ(Lost(u), 0) << "nothing is hurt before the tail arrives";
        Send("step 0.05");
        EXPECT_TRUE(bolt->gameObject().activeInHierarchy());
        // 1.05 s in all, just past the tail's arrival at 1.0 s.
        Send("step 0.15");
        EXPECT_FALSE(bolt->gameObject().activeInHierarchy()) << "gone when the tail arrives";
        EXPECT_FLOAT_EQ(Lost(u), c.hurt ? 25 : 0);
        u->SetActive(false);
    }
}

TEST_F(LightShots, APlasmaBeamBurnsWhileInsideOrOnceOnEntry) {
    Vec2 o = Origin();
    for (bool stay : {true, false}) {
        SCOPED_TRACE(stay);
        GameObject* u = UnitAt(o + Vec2{2, 0});
        auto* beam = Shot<Plasma>("fx/plasma_beam", o + Vec2{2, 0});
        ASSERT_NE(beam, nullptr);
        beam->layerTarget = {"Enemy"};
        beam->damage = 5;
        beam->stay = stay;
        int told = 0;
        beam->onDamaged = [&](GameObject* g) { told += g == u; };
        float scroll = beam->scroll;
        Send("step 0.5");
        EXPECT_NE(beam->scroll, scroll) << "its light runs along it";
        if (stay) {
            // Half a second is about 30 frames with one burn of 5 in each, so about 150; the
            // bounds allow one frame either way.
            EXPECT_GE(Lost(u), 5 * 29);
            EXPECT_LE(Lost(u), 5 * 31);
        } else {
            EXPECT_FLOAT_EQ(Lost(u), 5);
        }
        // One call for each burn, in both modes.
        EXPECT_FLOAT_EQ(float(told) * 5, Lost(u));
        // The callback refers to this round's told and u, which end with the loop body, so the
        // beam must stop burning before then.
        beam->gameObject().SetActive(false);
        u->SetActive(false);
        Send("step 0.05");
    }
}

TEST_F(LightShots, ACogCutsWhatItPassesThroughOnTheWayOutAndAgainOnTheWayBack) {
    Vec2 o = Origin();
    GameObject* thrower = UnitAt(o, "Gun");
    GameObject* inBetween = UnitAt(o + Vec2{1.2f, 0});
    GameObject* target = UnitAt(o + Vec2{2.5f, 0});
    GameObject* aside = UnitAt(o + Vec2{1.2f, 1.5f});
    Send("step 0.05");
    auto* cog = Shot<CogSatt>("fx/cog_satt", o);
    ASSERT_NE(cog, nullptr);
    cog->layerTarget = {"Enemy"};
    cog->damage = 30;
    cog->Fire(*thrower, target, Vec3{0, 0, 0});
    for (int i = 0; i < 600 && cog->gameObject().activeInHierarchy(); ++i) Send("step 0.0166");
    EXPECT_FALSE(cog->gameObject().activeInHierarchy()) << "back home and gone";
    // 30 on the way out and 30 on the way back: one cut for each pass, however many frames the cog
    // spends inside the unit.
    EXPECT_FLOAT_EQ(Lost(inBetween), 60);
    EXPECT_FLOAT_EQ(Lost(target), 60);
    EXPECT_FLOAT_EQ(Lost(aside), 0);
    // It stands where the cog starts and returns to, and is spared because its layer is not among
    // the targets.
    EXPECT_FLOAT_EQ(Lost(thrower), 0);
}

}  // namespace
