// Damage through a unit's health and its effects: which hits count, what they take, what the listeners
// hear, and how slow, burn, freeze, stun, shield, healing and vulnerability run and end.
#include "BattleFixture.h"

#include "battle/FindTarget.h"
#include "battle/Motor.h"
#include "engine/anim/Animator.h"
#include "engine/render/Sprite.h"

using namespace redoubt;

namespace battle_test {
namespace {

// Puts units through hits and effects and reads back what changed: hp, the count kept for each
// effect, the object an effect hangs on the unit, and the motor and animator speeds. Hits enter
// through the unit's Base_Healthy and effects through its Base_Affect; the two meet where a shield
// or a vulnerability alters a hit, or a burn or healing changes hp. SetUp must run the base set-up
// first, then Start and Pool, before a test builds its unit. Time passes only when a test asks for
// it, in seconds with Run or in frames with Frames, so the order of calls and steps decides which
// effects still run at a check.
class DamageTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        Pool();
    }
    static Base_Healthy& Health(GameObject* u) { return *u->Get<Base_Healthy>(); }
    static Base_Affect& Affect(GameObject* u) { return *u->Get<Base_Affect>(); }
};

/// What a unit says while it is hit.
struct Heard {
    std::vector<std::string> calls;
    // Holds the first argument of onHpChanged, which can lie outside 0 to the maximum, unlike hp
    // itself.
    std::vector<float> requested;
    // The handlers capture this, so the Heard must stay at its address for as long as the health
    // can still call them. All four write into one list, which is what lets a test check their
    // order.
    void Listen(Base_Healthy& h) {
        h.onHpChanged += [this](float v, float) {
            calls.push_back("hp");
            requested.push_back(v);
        };
        h.onTakeDamage += [this] { calls.push_back("hit"); };
        h.onKnockedDown += [this] { calls.push_back("down"); };
        h.onKnockedDownDynamic += [this](GameObject*) { calls.push_back("downDynamic"); };
    }
};

TEST_F(DamageTest, AHitThatOvershootsKnocksDownOnce) {
    GameObject* u = Unit("unit", {0, 0}, 100);
    Heard heard;
    heard.Listen(Health(u));
    // 100 - 150 asks for -50: onHpChanged carries that -50, while hp stops at 0.
    Health(u).TakeDamage(nullptr, 150);
    EXPECT_EQ(Health(u).hp, 0);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"hp", "hit", "down", "downDynamic"}));
    EXPECT_EQ(heard.requested, std::vector<float>{-50}) << "listeners hear the value asked for, before clamping";
    Health(u).TakeDamage(nullptr, 10);
    Health(u).Heal(10);
    EXPECT_EQ(heard.calls.size(), 4u) << "a unit that is down ignores hits and heals";
}

TEST_F(DamageTest, WhichHitsCountAndWhatTheyTake) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> prepare;
        float hit, left;
    };
    // Each unit starts at (0, 0) with 100 hp on stage 1. A hit of 10 that counts leaves 90, and
    // one that is ignored leaves 100.
    const Case cases[] = {
        {"plain", [](GameObject&) {}, 10, 90},
        {"right of the map", [](GameObject& u) { u.transform.SetLocalX(10.3f); }, 10, 100},
        {"below the map of stage 11",
         [](GameObject& u) {
             GameSetup::stageSelect = 11;
             u.transform.SetLocalY(-9);
         },
         10, 100},
        {"below the map of stage 11, inside a tall map's box",
         [](GameObject& u) {
             GameSetup::stageSelect = 11;
             // 8 lies past the 7.68 of stage 11 but within the 10.24 of a tall map, so this row
             // fails if the tall box is used for every stage.
             u.transform.SetLocalY(8);
         },
         10, 100},
        {"below the map of stage 4, one of the tall ones",
         [](GameObject& u) {
             GameSetup::stageSelect = 4;
             // The same -9 that is outside on stage 11 is inside here, so the hit counts.
             u.transform.SetLocalY(-9);
         },
         10, 90},
        {"above the tall map of stage 10", [](GameObject& u) {
             GameSetup::stageSelect = 10;
             u.transform.SetLocalY(10.3f);
         }, 10, 100},
        {"immortal", [](GameObject& u) { u.Get<Base_Healthy>()->Immortal = true; }, 10, 100},
        {"shielded", [](GameObject& u) { u.Get<Base_Affect>()->BuffShield(5); }, 10, 100},
        {"switched off", [](GameObject& u) { u.SetActive(false); }, 10, 100},
        {"vulnerable by 20 and 50", [](GameObject& u) {
             // The larger value applies alone: 10 x 1.5 = 15 leaves 85. Adding the two would give
             // 17 and leave 83.
             u.Get<Base_Affect>()->Vulnerable(5, 20);
             u.Get<Base_Affect>()->Vulnerable(5, 50);
         }, 10, 85},
        {"hidden inside terrain", [](GameObject& u) { u.Get<ObjectInsideTerrain>()->insideTerrain = true; }, 10, 100},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Some rows change the stage, so it goes back to 1 before each unit; otherwise a later row
        // would be judged by an earlier row's map.
        GameSetup::stageSelect = 1;
        // Every unit gets the terrain component, since the last row dereferences it without a
        // check.
        GameObject* u = Unit("unit" + std::to_string(n++), {0, 0}, 100, [](GameObject& g) { g.Add<ObjectInsideTerrain>(); });
        c.prepare(*u);
        Health(u).TakeDamage(nullptr, c.hit);
        EXPECT_FLOAT_EQ(Health(u).hp, c.left) << c.what;
    }
}

TEST_F(DamageTest, HealingCapsAtTheMaximumAndTheBarShowsOnlyAHurtUnit) {
    GameObject* u = Unit("unit", {0, 0}, 100);
    // The bar becomes a child of the unit first, and its own children follow. sosObj holds the
    // name of the child that serves as the warning, so it must match the "Warning" built below.
    GameObject* bar = Build("Bar", [](GameObject& g) {
        g.Add<BloodBar>()->sosObj = "Warning";
    }, u);
    Build("Fill", [](GameObject& g) { g.Add<engine::Sprite>(); }, bar);
    Build("Warning", [](GameObject&) {}, bar);
    EXPECT_FALSE(bar->activeSelf()) << "a bar hides itself until the first hit";
    auto* fill = bar->Find("Fill")->Get<engine::Sprite>();
    GameObject* warning = bar->Find("Warning");

    Health(u).TakeDamage(nullptr, 85);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_FLOAT_EQ(fill->fill.x, 0.15f);
    EXPECT_TRUE(warning->activeSelf()) << "at 15 of 100 the warning shows";
    Health(u).Heal(10);
    EXPECT_FALSE(warning->activeSelf()) << "at 25 of 100 it does not";
    // Listening starts only here, at 25 hp, so the list misses the two earlier changes: 25 - 15 =
    // 10, then 10 + 30 = 40.
    std::vector<float> asked;
    Health(u).onHpChanged += [&](float v, float) { asked.push_back(v); };
    Health(u).TakeDamage(nullptr, 15);
    Health(u).Heal(30);
    EXPECT_EQ(asked, (std::vector<float>{10, 40}));
    // 40 + 70 asks for 110; hp stops at 100.
    Health(u).Heal(70);
    EXPECT_EQ(Health(u).hp, 100);
    EXPECT_EQ(asked.back(), 110) << "an overheal is heard as asked";
    EXPECT_FALSE(bar->activeSelf()) << "at full health the bar hides again";
}

TEST_F(DamageTest, SlowsOverlapAsOneAndMoveAtAFixedShare) {
    GameObject* u = Unit("unit", {0, 0}, 100, [](GameObject& g) {
        g.Add<Base_Motor>();
        g.Add<engine::Animator>();
    });
    Frames(1);
    auto* motor = u->Get<Base_Motor>();
    auto* anim = u->Get<engine::Animator>();
    EXPECT_FLOAT_EQ(motor->speedCurrent(), 2);
    // This slow runs from 0 to 3 s. The second comes at 1 s and ends at 2 s, so the check at 2.5 s
    // falls after the shorter and before the longer, and the one at 3.1 s after both.
    Affect(u).Slow(0.9f, 3);
    GameObject* ice = Affect(u).effectObject(Base_Affect::kSlow);
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(ice->parent(), u);
    EXPECT_FLOAT_EQ(ice->transform.localPosition().z, -1);
    Run(1);
    Affect(u).Slow(0.1f, 1);
    EXPECT_EQ(Affect(u).effectObject(Base_Affect::kSlow), ice) << "one frost object for overlapping slows";
    // Neither 0.9 nor 0.1 enters the result: the motor runs at 2 x 0.3 = 0.6 and the animator at
    // half speed.
    EXPECT_FLOAT_EQ(motor->speedCurrent(), 2 * 0.3f) << "whatever the intensity";
    EXPECT_FLOAT_EQ(anim->speed, 0.5f);
    Run(1.5);
    EXPECT_TRUE(Affect(u).IsSlow()) << "the first slow still runs";
    Run(0.6);
    EXPECT_FALSE(Affect(u).IsSlow());
    EXPECT_FLOAT_EQ(anim->speed, 1);
    EXPECT_EQ(ice->parent(), nullptr) << "the frost object leaves the unit";
    // The detached object is moved far off in z but stays active for a while, so being active does
    // not mean that it still belongs to a unit.
    EXPECT_LT(ice->transform.position().z, -900);
    EXPECT_TRUE(ice->activeSelf());
    // The slow ended at 3 s and the clock now reads 5.2 s, just past the 2 s of waiting.
    Run(2.1);
    EXPECT_FALSE(ice->activeSelf()) << "and is switched off 2 s later";
}

TEST_F(DamageTest, FrozenAndStunnedUnitsStandStill) {
    GameObject* u = Unit("unit", {0, 0}, 100, [](GameObject& g) {
        g.Add<Base_Motor>();
        g.Add<engine::Animator>();
        g.Add<engine::Sprite>();
    });
    Frames(1);
    auto* motor = u->Get<Base_Motor>();
    auto* anim = u->Get<engine::Animator>();
    // The slow outlasts all the steps below, 2.2 s in total, so each time a stun or freeze ends
    // the unit falls back to slowed and not to full speed.
    Affect(u).Slow(1, 5);
    Affect(u).Stun(1);
    EXPECT_EQ(motor->speedCurrent(), 0);
    EXPECT_EQ(anim->speed, 0);
    Run(1.1);
    EXPECT_FLOAT_EQ(anim->speed, 0.5f) << "the stun ends, the slow runs on";
    Affect(u).Freeze(1);
    EXPECT_TRUE(u->Get<engine::Sprite>()->frozen) << "a frozen unit is tinted icy";
    EXPECT_EQ(motor->speedCurrent(), 0);
    Run(1.1);
    EXPECT_FALSE(u->Get<engine::Sprite>()->frozen);
    // Stun and freeze are over by now and the slow alone would still allow movement, so the 0
    // below can only come from the unit being down.
    Health(u).TakeDamage(nullptr, 200);
    EXPECT_EQ(motor->speedCurrent(), 0) << "a unit that is down does not move";
}

TEST_F(DamageTest, BurnsTickOnceASecondFromTheStart) {
    struct Case {
        float damage, time;
        std::vector<float> hp;  // at once, then at 0.5, 1.5, 2.5 and 3.5 s
    };
    // Ticks fall at 0, 1, 2 s and so on while the burn lasts. 2.5 s gives three, 100 to 70; 1 s
    // gives only the one at the start, as the tick due at the very end is not dealt; 0 s gives
    // none.
    const Case cases[] = {
        {10, 2.5f, {90, 90, 80, 70, 70}},
        {10, 0, {100, 100, 100, 100, 100}},
        {5, 1, {95, 95, 95, 95, 95}},
    };
    int n = 0;
    for (const Case& c : cases) {
        GameObject* u = Unit("burning" + std::to_string(n++), {0, 0}, 100);
        Affect(u).Burn(c.damage, c.time);
        std::vector<float> seen{Health(u).hp};
        // The samples lie half a second away from the ticks, so a frame more or less cannot change
        // what they see. The last one, at 3.5 s, also proves that no tick came at 3 s.
        for (double step : {0.5, 1.0, 1.0, 1.0}) {
            Run(step);
            seen.push_back(Health(u).hp);
        }
        EXPECT_EQ(seen, c.hp) << c.damage << " for " << c.time << " s";
        EXPECT_FALSE(Affect(u).IsBurn());
        EXPECT_EQ(Affect(u).countBurn, 0);
        EXPECT_EQ(Affect(u).effectObject(Base_Affect::kBurn), nullptr);
    }
}

TEST_F(DamageTest, VulnerabilitiesUseTheLargestStillRunning) {
    GameObject* u = Unit("unit", {0, 0}, 10000);
    // Measures the factor in force at the moment through a real hit: 10 hp asked, and the hp
    // actually lost returned.
    auto lossOf10 = [&] {
        float before = Health(u).hp;
        Health(u).TakeDamage(nullptr, 10);
        return before - Health(u).hp;
    };
    Affect(u).Vulnerable(5, 30);
    EXPECT_FLOAT_EQ(lossOf10(), 13);
    Run(1);
    // The 30 runs until 5 s, the 60 from 1 s to 3 s. The probes at 1, 3.1 and 5.1 s therefore find
    // 60, 30 and nothing.
    Affect(u).Vulnerable(2, 60);
    EXPECT_FLOAT_EQ(lossOf10(), 16);
    Run(2.1);
    EXPECT_FLOAT_EQ(lossOf10(), 13) << "the 60 has ended, the 30 runs on";
    Run(2);
    EXPECT_FLOAT_EQ(lossOf10(), 10);
    EXPECT_TRUE(Affect(u).vulnerableValues.empty()) << "the list is emptied when the last one ends";
}

TEST_F(DamageTest, ImmunityShowsOneEffectAtATime) {
    GameObject* u = Unit("unit", {0, 0}, 100, [](GameObject& g) {
        g.Add<engine::Animator>();
        // With all five refused, each attempt below must show the immunity effect and leave its
        // own count alone. The shield has no flag in this list.
        g.Get<Base_Affect>()->canSlow = g.Get<Base_Affect>()->canBurn = g.Get<Base_Affect>()->canStun =
            g.Get<Base_Affect>()->canFreeze = g.Get<Base_Affect>()->canVulnerable = false;
    });
    Affect(u).Freeze(2);
    GameObject* first = Affect(u).effectImmunity();
    ASSERT_NE(first, nullptr);
    Affect(u).Freeze(2);
    EXPECT_EQ(Affect(u).effectImmunity(), first);
    EXPECT_FALSE(Affect(u).IsFreeze());
    // Switched off by hand to stand for an effect that has finished; an active one would be kept
    // and no new one shown.
    first->SetActive(false);
    Affect(u).Slow(1, 2);
    EXPECT_NE(Affect(u).effectImmunity(), nullptr);
    EXPECT_TRUE(Affect(u).effectImmunity()->activeSelf()) << "once it is gone, the next attempt shows another";
    Affect(u).BuffShield(1);
    EXPECT_TRUE(Affect(u).IsShield()) << "a shield is never refused";
}

TEST_F(DamageTest, HealingTicksWhileTheUnitLives) {
    GameObject* u = Unit("unit", {0, 0}, 100);
    Health(u).TakeDamage(nullptr, 60);
    // The first tick comes at once, 40 to 50, and the others at 1 and 2 s, 60 and 70. The 2.5 s
    // end before a fourth.
    Affect(u).Healing(10, 2.5f);
    EXPECT_FLOAT_EQ(Health(u).hp, 50);
    Run(1.5);
    EXPECT_FLOAT_EQ(Health(u).hp, 60);
    Run(2);
    EXPECT_FLOAT_EQ(Health(u).hp, 70);
    EXPECT_EQ(Affect(u).countHealing, 0);
}

TEST_F(DamageTest, CleanUpEndsEveryEffectAtOnce) {
    GameObject* u = Unit("unit", {0, 0}, 100, [](GameObject& g) { g.Add<engine::Sprite>(); });
    Affect(u).Freeze(10);
    Affect(u).Burn(5, 10);
    Affect(u).Slow(1, 10);
    Affect(u).Vulnerable(10, 50);
    // The effect objects must be fetched before the clean-up, because afterwards the test can
    // reach them only through these pointers.
    GameObject* ice = Affect(u).effectObject(Base_Affect::kFreeze);
    GameObject* fire = Affect(u).effectObject(Base_Affect::kBurn);
    ASSERT_TRUE(ice && fire);
    Affect(u).CleanAffects();
    EXPECT_EQ(ice->parent(), nullptr);
    EXPECT_EQ(fire->parent(), nullptr);
    EXPECT_FALSE(u->Get<engine::Sprite>()->frozen);
    for (int count : {Affect(u).countFreeze, Affect(u).countBurn, Affect(u).countSlow, Affect(u).countVulnerable,
                      Affect(u).countStun, Affect(u).countShield, Affect(u).countHealing})
        EXPECT_EQ(count, 0);
    // Read after the clean-up, since the burn has already dealt its first tick of 5. Ticks left
    // running would take more during the next 3 s.
    float hp = Health(u).hp;
    Run(3);
    EXPECT_EQ(Health(u).hp, hp) << "no burn tick after the clean-up";
    EXPECT_EQ(Affect(u).countFreeze, 0) << "no scheduled end pushes a count below 0";
}

TEST_F(DamageTest, ABurnThatKillsEndsTheUnitsEffectsWithIt) {
    GameObject* u = Unit("unit", {0, 0}, 15, [](GameObject& g) { g.Add<ObjectInit>(); });
    // DestroyObject runs from inside the burn's own tick: 15 falls to 5 at once, and the tick at 1
    // s asks for -5 and knocks the unit down. The effects are thus ended while one of them is
    // still at work.
    Health(u).onKnockedDown += [u] { u->Get<ObjectInit>()->DestroyObject(); };
    Affect(u).Burn(10, 5);
    Run(1.1);
    EXPECT_FALSE(u->activeSelf());
    EXPECT_EQ(Affect(u).countBurn, 0);
    // Passes 2 and 3 s, when the burn of 5 s would have ticked again.
    Run(2);
    EXPECT_EQ(Affect(u).countBurn, 0);
}

TEST_F(DamageTest, HitsFlashTheSpriteOnceForAFifthOfASecond) {
    GameObject* u = Unit("unit", {0, 0}, 100);
    GameObject* hull = Build("Hull", [](GameObject& g) {
        g.Add<engine::Sprite>();
        g.Add<ObjectHit>();
    }, u);
    Frames(1);
    auto* sprite = hull->Get<engine::Sprite>();
    EXPECT_EQ(sprite->flash, 0);
    Health(u).TakeDamage(nullptr, 1);
    EXPECT_EQ(sprite->flash, 1);
    Run(0.05);
    Health(u).TakeDamage(nullptr, 1);
    Run(0.05);
    Health(u).TakeDamage(nullptr, 1);
    // Now at 0.22 s: the flash begun at 0 is over. Had each hit restarted it, the one at 0.1 s
    // would keep it lit until 0.3 s.
    Run(0.12);
    EXPECT_EQ(sprite->flash, 0) << "three hits within 0.1 s make one flash of 0.2 s";
}

}  // namespace
}  // namespace battle_test
