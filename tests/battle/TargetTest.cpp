// Target finding: which units a finder may attack, the order it gives them in, the focus target, and the
// aim-and-fire loop built on it.
#include "BattleFixture.h"

#include "battle/FindTarget.h"
#include "battle/Motor.h"

using namespace redoubt;

namespace battle_test {
namespace {

/// A finder at the origin with a fixed range that hits road units.
class TestFinder : public Base_FindTarget {
public:
    // Tests measure against this range of 3, with distances taken to the edge of a unit's
    // collider.
    float reach = 3;
    std::vector<MovementType> types{MovementType::road};
    float range() const override { return reach; }
    Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return types; }
};

/// Road progress of a test unit.
class Progress : public engine::Component, public IEnemyMovement {
public:
    // The exitMost order puts the smallest value first, so 4 left comes before 6 and 9.
    float left = 0;
    float distanceExit() override { return left; }
};

// Gives a unit a movement type for the finder to compare with its typeTargets(). A unit without
// such a component is not filtered by type.
class Moving : public engine::Component, public IMovementData {
public:
    MovementType type = MovementType::road;
    MovementType movementType() const override { return type; }
};

class TargetTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        Pool();
        // The opponent layer is set while the object is being built. `finder` is a plain pointer
        // to a component of that object, so it is valid as long as the object lives.
        finder = Build("Gun", [](GameObject& g) { g.Add<TestFinder>()->layerOpponent = {"Enemy"}; })->Get<TestFinder>();
    }
    /// A unit `x` from the finder with `hp` left and `exit` of road to go.
    GameObject* Foe(const std::string& name, float x, float hp, float exit = -1) {
        GameObject* u = Unit(name, {x, 0}, 100, [&](GameObject& g) {
            // The default of -1 leaves the unit without road progress, while an exit of 0 still
            // adds the component.
            if (exit >= 0) g.Add<Progress>()->left = exit;
            g.Add<SelectTarget>();
        });
        // Health is set once the unit is built, so units can differ in the health they have left,
        // which the weakest and strongest orders compare.
        u->Get<Base_Healthy>()->SetCurrentHp(hp);
        return u;
    }
    // Turns the result of FindTargets() into names, keeping its order, so a failed check prints a
    // readable list.
    std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (GameObject* o : finder->FindTargets()) out.push_back(o->name);
        return out;
    }
    TestFinder* finder = nullptr;
};

TEST_F(TargetTest, EachSortModeOrdersTheUnitsInRangeFirst) {
    // Colliders of radius 0.25: "far" at 3.5 is out of the range of 3 but inside the gathering margin.
    Foe("near", 1, 80, 9);
    Foe("mid", 2, 30, 4);
    Foe("edge", 2.5f, 50, 6);
    // It has the least health and the least road left, so weakest and exitMost would put it first
    // if units in range did not go before those outside.
    Foe("far", 3.5f, 10, 1);
    Foe("gone", 5.5f, 60, 2);  // beyond range + 2
    struct Case {
        TypeFindTarget mode;
        std::vector<std::string> order;
    };
    // Among the units in range the health is 80, 30 and 50 and the road left 9, 4 and 6. Weakest
    // therefore gives mid, edge, near, and strongest the reverse. "far" ends each list, and "gone"
    // is in none.
    const Case cases[] = {
        {TypeFindTarget::nearest, {"near", "mid", "edge", "far"}},
        {TypeFindTarget::farest, {"edge", "mid", "near", "far"}},
        {TypeFindTarget::weakest, {"mid", "edge", "near", "far"}},
        {TypeFindTarget::strongest, {"near", "edge", "mid", "far"}},
        {TypeFindTarget::exitMost, {"mid", "edge", "near", "far"}},
    };
    for (const Case& c : cases) {
        finder->typeFindTarget = c.mode;
        EXPECT_EQ(Order(), c.order) << NameOf(c.mode);
    }
}

TEST_F(TargetTest, RangeIsMeasuredToTheCollidersEdgeAndIsStrict) {
    // 3.25 and 0.25 have exact binary values, so the edge lies at exactly 3 and the check really
    // tests the strict comparison. The other unit's edge is at 2.99.
    GameObject* edge = Foe("edge", 3.25f, 50);  // its collider reaches exactly to 3
    GameObject* inside = Foe("inside", 3.24f, 50);
    EXPECT_FALSE(finder->TargetInRange(*edge));
    EXPECT_TRUE(finder->TargetInRange(*inside));
    EXPECT_EQ(finder->FindTarget(), inside);
}

TEST_F(TargetTest, WhatAFinderRefuses) {
    // The units here stand at distance 1, well inside the range, so a refusal has to come from the
    // one trait in which a unit differs.
    GameObject* fine = Foe("fine", 1, 50);
    GameObject* dead = Foe("dead", 1, 50);
    // 100 damage against 50 health kills it; the object itself stays in the scene and has to be
    // refused for being dead.
    dead->Get<Base_Healthy>()->TakeDamage(nullptr, 100);
    GameObject* air = Build("air", [](GameObject& g) {
        g.transform.SetLocalPosition({1, 0, 0});
        g.layer = engine::Layers::Physics("Enemy");
        g.Add<Base_Data>()->data.maxHp = 50;
        g.Add<Moving>()->type = MovementType::air;
        g.Add<Base_Healthy>();
        g.Add<Base_Affect>();
        g.Add<engine::CircleCollider>();
    });
    // The object is initialised after its components are in place and its health and movement type
    // are set.
    PoolingObject::InitObject(*air);
    GameObject* hidden = Unit("hidden", {1, 0}, 50, [](GameObject& g) { g.Add<ObjectInsideTerrain>()->insideTerrain = true; });
    GameObject* ours = Unit("ours", {1, 0}, 50);
    ours->layer = engine::Layers::Physics("Gun");
    GameObject* world = Unit("world", {1, 0}, 50);  // no movement data: any finder of its layer takes it
    EXPECT_TRUE(finder->AcceptTarget(*fine));
    EXPECT_FALSE(finder->AcceptTarget(*dead));
    EXPECT_FALSE(finder->AcceptTarget(*air));
    EXPECT_FALSE(finder->AcceptTarget(*hidden));
    EXPECT_FALSE(finder->AcceptTarget(*ours));
    EXPECT_TRUE(finder->AcceptTarget(*world));
    // The same unit is accepted once air is among the types, which shows that its type alone was
    // the reason for the refusal above.
    finder->types = {MovementType::road, MovementType::air};
    EXPECT_TRUE(finder->AcceptTarget(*air));
    // The unit stands at 1, inside the excluded inner 1.5, so it is refused although it is within
    // the outer range.
    finder->rangeExclude = 1.5f;
    EXPECT_FALSE(finder->AcceptTarget(*fine)) << "too close";
    TargetManager::Select(fine);
    EXPECT_NE(finder->FindTarget(), fine) << "not even as the focus target";
    // The selection is kept by TargetManager and not by the finder, so it is cleared there.
    TargetManager::Select(nullptr);
}

TEST_F(TargetTest, TheFocusTargetComesFirstWhenTheFinderMayAttackIt) {
    GameObject* near = Foe("near", 1, 50);
    GameObject* focus = Foe("focus", 2.5f, 50);
    // Its edge is at 3.75: outside the range of 3, but within the extra margin of 2 in which
    // candidates are gathered.
    GameObject* far = Foe("far", 4, 50);
    EXPECT_EQ(finder->FindTarget(), near);
    TargetManager::Select(focus);
    ASSERT_NE(focus->Get<SelectTarget>(), nullptr);
    EXPECT_EQ(finder->FindTarget(), focus);
    EXPECT_NE(focus->Get<SelectTarget>()->mark(), nullptr) << "the focus mark shows on it";
    // There is one focus target at a time, so selecting another takes the mark off the first.
    TargetManager::Select(far);
    EXPECT_EQ(focus->Get<SelectTarget>()->mark(), nullptr);
    EXPECT_EQ(finder->FindTarget(), near) << "a focus target out of range is passed over";
    far->SetActive(false);
    EXPECT_EQ(TargetManager::target(), nullptr) << "a focus target switched off is forgotten";
}

// A result from FindTarget() does not mean that the target can be hit. With nobody in range it
// gives a gathered candidate outside it, and TargetInRange() tells the two apart.
TEST_F(TargetTest, OnlyOutOfRangeCandidatesStillGiveATarget) {
    GameObject* far = Foe("far", 4, 50);
    EXPECT_EQ(finder->FindTarget(), far);
    EXPECT_FALSE(finder->TargetInRange(*far));
}

/// An attacker that counts its shots and idles.
class Shooter : public Drone_Attack {
public:
    // `shots` and `times` grow together: entry i of one belongs to entry i of the other.
    std::vector<std::string> shots;
    int idles = 0;
    std::vector<double> times;

protected:
    void Attack(GameObject& t) override {
        shots.push_back(t.name);
        // This is the engine's game time, the clock on which the gap between shots is checked.
        times.push_back(engine::Time::time);
    }
    void OnIdle() override { ++idles; }
};

TEST_F(TargetTest, TheAttackLoopFacesItsTargetThenFiresEveryAttackTime) {
    GameObject* hero = Build("Hero", [](GameObject& g) {
        g.layer = engine::Layers::Physics("Hero");
        g.Add<Base_Data>()->data.maxHp = 100;
        g.Add<Base_Healthy>();
        g.Add<Base_Affect>();
        g.Add<Drone_FindTarget>()->layerOpponent = {"Enemy"};
        g.Add<Shooter>();
    });
    auto* data = hero->Get<Base_Data>();
    auto attack = std::make_unique<AttackData>();
    attack->maxHp = 100;
    attack->range = 3;
    attack->timeAttack = 1.5f;
    attack->typeTarget = {MovementType::road};
    // The attack data moves into the component here, so `attack` is empty afterwards. It is in
    // place before InitObject() is called.
    data->currentData = std::move(attack);
    auto* shooter = hero->Get<Shooter>();
    PoolingObject::InitObject(*hero);
    // Idling every half second gives calls at about 0.5 and 1.0 s, hence at least two.
    Run(1.2);
    EXPECT_GE(shooter->idles, 2) << "with nothing in reach it idles every half second";
    EXPECT_TRUE(shooter->shots.empty());

    GameObject* behind = Foe("behind", 0, 500);
    // Its edge is 1.75 away and so within range. Only the direction keeps the attacker from firing
    // at once.
    behind->transform.SetLocalPosition({0, -2, 0});  // the body faces up: this one is behind it
    Run(0.05);
    EXPECT_TRUE(shooter->shots.empty()) << "it turns before it fires";
    // The 2.95 s since the unit appeared must hold the turn and two shots 1.5 s apart, which
    // leaves about 1.45 s for turning to the target.
    Run(2.9);
    ASSERT_GE(shooter->shots.size(), 2u);
    EXPECT_GE(shooter->times[1] - shooter->times[0], 1.5 - 1e-6);
    GameObject* focus = Foe("focus", 1.5f, 500);
    TargetManager::Select(focus);
    size_t before = shooter->shots.size();
    Run(3);
    // Just the last shot is checked for its target, because shots made before the attacker has
    // turned may still go to the old one.
    ASSERT_GT(shooter->shots.size(), before);
    EXPECT_EQ(shooter->shots.back(), "focus") << "the next shots go to the focus target";
    TargetManager::Select(nullptr);
}

}  // namespace
}  // namespace battle_test
