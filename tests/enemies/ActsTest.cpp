// The special acts of single enemies: the mole's dives, the shield bomb, the convoy's queue, the boomer's
// blast and the hovering drone.
#include "SpecialsFixture.h"

#include "battle/Affect.h"
#include "battle/FindTarget.h"
#include "battle/PathMovement.h"
#include "engine/anim/Animator.h"
#include "enemies/Burrower.h"
#include "enemies/Convoy.h"
#include "enemies/Drone.h"
#include "enemies/ShieldBomb.h"

using namespace redoubt;

namespace battle_test {
namespace {

class ActsTest : public SpecialsTest {};

/// A finder that reaches the road only, 3 units round, as most guns do.
class RoadFinder : public Base_FindTarget {
public:
    float range() const override { return 3; }
    Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return types; }
    std::vector<MovementType> types{MovementType::road};
};

MovementType TypeOf(GameObject* o) { return o->Get<IMovementData>()->movementType(); }

TEST_F(ActsTest, TheMoleIsUpThenUnderAndOnlyALateHitBringsItUp) {
    Begin();
    GameObject* mole = Enemy("tk_t17");  // timeApear 1.2, timeDisapear 1: up 1.2 s, under 5 s
    GameObject* gun = Build("RoadGun", [](GameObject& g) {
        g.transform.SetLocalPosition(Vec3{-8, -1, 0});
        g.Add<RoadFinder>()->layerOpponent = {"Enemy"};
    });
    auto* finder = gun->Get<Base_FindTarget>();
    auto* action = mole->Get<TKT17_Action>();
    Frames(1);
    EXPECT_EQ(TypeOf(mole), MovementType::road);
    EXPECT_EQ(finder->FindTarget(), mole);
    Run(1.3);
    EXPECT_TRUE(action->underground);
    EXPECT_EQ(TypeOf(mole), MovementType::underground);
    EXPECT_FALSE(finder->AcceptTarget(*mole)) << "a road gun loses it under the ground";
    EXPECT_FALSE(mole->Find("Body/Above")->activeSelf());
    EXPECT_TRUE(mole->Find("Body/Mound")->activeSelf());

    // A hit 1 s after the dive is forgotten; one 3 s after brings it up in the next frame.
    Run(1.0);
    mole->Get<IDamageable>()->TakeDamage(nullptr, 1);
    Run(1.5);
    EXPECT_TRUE(action->underground);
    mole->Get<IDamageable>()->TakeDamage(nullptr, 1);
    Frames(2);
    EXPECT_FALSE(action->underground);
    EXPECT_EQ(finder->FindTarget(), mole);

    // Undisturbed: 1.2 s up, then 5 s under.
    Run(1.3);
    EXPECT_TRUE(action->underground);
    Run(4.8);
    EXPECT_TRUE(action->underground);
    Run(0.3);
    EXPECT_FALSE(action->underground);
}

TEST_F(ActsTest, TheSprintersShieldBombShieldsTheEnemiesAroundItAndGoes) {
    Begin();
    GameObject* sprinter = Enemy("tk_t12", 0, 10);
    GameObject* near = Enemy("tk_s1", 1, 11);
    GameObject* far = Enemy("tk_s1", 0, 24);
    near->Get<Enemy_Motor>()->pause = true;
    far->Get<Enemy_Motor>()->pause = true;
    sprinter->Get<Enemy_Motor>()->pause = true;
    Frames(1);
    Vec3 at = sprinter->transform.position();
    Kill(sprinter);
    std::vector<BombShield*> bombs;
    scene().ForEachObject([&](GameObject& o) {
        if (auto* b = o.Get<BombShield>(); b && o.activeInHierarchy()) bombs.push_back(b);
    });
    ASSERT_EQ(bombs.size(), 1u);
    GameObject& bomb = bombs[0]->gameObject();
    EXPECT_NEAR(bomb.transform.position().z, at.z - 3, 1e-4);
    Run(3.4);
    EXPECT_FALSE(near->Get<Base_Affect>()->IsShield());
    Run(0.2);
    EXPECT_TRUE(near->Get<Base_Affect>()->IsShield());
    EXPECT_FALSE(far->Get<Base_Affect>()->IsShield());
    float hp = Hp(near);
    near->Get<IDamageable>()->TakeDamage(nullptr, 10);
    EXPECT_EQ(Hp(near), hp) << "a shielded enemy takes no harm";
    Run(8.0);
    EXPECT_FALSE(near->Get<Base_Affect>()->IsShield());
    EXPECT_TRUE(bomb.activeInHierarchy());
    Run(2.5);  // 13 s after the drop it dims, and goes when that ends
    EXPECT_FALSE(bomb.activeInHierarchy());
}

TEST_F(ActsTest, ConvoyTrucksQueueBehindTheirOwnKind) {
    Begin();
    GameObject* ahead = Enemy("tk_t14", 0, 8);
    GameObject* behind = Enemy("tk_t14", 0, 6);  // a unit behind: inside its trigger, straight ahead
    ahead->Get<Enemy_Motor>()->pause = true;
    Frames(2);
    auto* queue = behind->GetInChildren<SET1Collision>();
    auto* signal = behind->Find("Body/Signal")->Get<engine::Animator>();
    EXPECT_TRUE(queue->IsCollision());
    EXPECT_EQ(signal->state(), "waggle");
    Vec3 held = behind->transform.position();
    Run(1.0);
    EXPECT_EQ(behind->transform.position(), held);
    EXPECT_FALSE(ahead->GetInChildren<SET1Collision>()->IsCollision()) << "the one ahead sees nobody in front";

    ahead->Get<Enemy_Motor>()->pause = false;
    Run(1.5);
    EXPECT_FALSE(queue->IsCollision());
    EXPECT_EQ(signal->state(), "idle");
    EXPECT_GT(behind->transform.position().x, held.x);

    // Two at the same spot do not stop each other; another kind in front does not stop it.
    EXPECT_FALSE(queue->PosInFront(queue->transform().position() + Vec3{0.1f, 0, 0}));
    EXPECT_TRUE(queue->PosInFront(queue->transform().position() + Vec3{0.5f, 0.4f, 0}));
    EXPECT_FALSE(queue->PosInFront(queue->transform().position() + Vec3{-0.5f, 0.1f, 0}));
}

TEST_F(ActsTest, AConvoyTrucksDeathPaysItsPriceAsItStands) {
    Begin();  // stage 1 of a normal battle, where other kills pay five times
    GameObject* truck = Enemy("tk_t14", 0, 5);
    Frames(1);
    GamePlay_Data::SetMoney(0);
    Kill(truck);
    EXPECT_EQ(GamePlay_Data::Money(), 44);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    Run(1.2);
    EXPECT_FALSE(truck->activeInHierarchy());
    EXPECT_EQ(GamePlay_Data::Money(), 44);
}

TEST_F(ActsTest, TheBoomersBlastHurtsTheGunsAroundWhereItFellOnceAndLate) {
    Begin();
    GameObject* boomer = Enemy("tk_t13", 0, 10);  // damage 80, rangeExplosive 1.6, extension 0.5
    boomer->Get<Enemy_Motor>()->pause = true;
    Vec3 at = road[0][10];
    GameObject* close = Target(Vec2{at.x, at.y + 1});
    GameObject* edge = Target(Vec2{at.x + 2.25f, at.y});  // outside the range, its collider inside the extension
    GameObject* away = Target(Vec2{at.x - 2.5f, at.y});
    GameObject* hero = Target(Vec2{at.x, at.y - 1.5f}, 1000, "Hero");
    Frames(1);
    Kill(boomer);
    Frames(1);  // its one death blast, then the clean-up into the pool
    ASSERT_FALSE(boomer->activeInHierarchy());
    Run(0.6);
    EXPECT_EQ(Hp(close), 1000) << "not before three quarters of a second";
    // The pool sends the boomer out again elsewhere meanwhile: the blast stays where it fell.
    boomer->transform.SetPosition(Vec3{-8, 5, 0});
    Run(0.3);
    EXPECT_EQ(Hp(close), 920);
    EXPECT_EQ(Hp(edge), 920);
    EXPECT_EQ(Hp(hero), 920);
    EXPECT_EQ(Hp(away), 1000);
    Run(2);
    EXPECT_EQ(Hp(close), 920) << "one blast";

    // A boomer that leaves by the road's end is cleaned up into the pool all the same, but does not blow.
    Vec3 end = road[0].back();
    GameObject* atEnd = Target(Vec2{end.x, end.y + 1});
    GameObject* runner = Enemy("tk_t13", 0, 29);
    runner->Get<Enemy_Motor>()->pause = false;
    Run(2);
    EXPECT_FALSE(runner->activeInHierarchy());
    EXPECT_EQ(Hp(atEnd), 1000);
    EXPECT_EQ(Hp(close), 920);
    // Sent out again from the pool and killed, it blows as before.
    GameObject* again = Enemy("tk_t13", 0, 10);
    ASSERT_EQ(again, runner);
    again->Get<Enemy_Motor>()->pause = true;
    Frames(1);
    Kill(again);
    Run(1);
    EXPECT_EQ(Hp(close), 840);
}

TEST_F(ActsTest, TheDroneHidesFiveSecondsThenHoversTheFieldAndHaltsToShoot) {
    Begin();
    pool->sources.push_back({"fx/guns/BulletHit"});
    GameObject* drone = Enemy("jyrex", 0, 0);
    drone->transform.SetPosition(Vec3{-8, 0, -6});
    auto* action = drone->Get<Invester_Action>();
    auto* motor = drone->Get<Invester_Motor>();
    Frames(2);
    EXPECT_FALSE(action->IsVisible());
    float hp = Hp(drone);
    drone->Get<IDamageable>()->TakeDamage(nullptr, 50);
    EXPECT_EQ(Hp(drone), hp) << "no harm while it cannot be seen";
    EXPECT_TRUE(motor->IsMoving()) << "it leaves the road at once";
    Run(5.1);
    EXPECT_TRUE(action->IsVisible());
    drone->Get<IDamageable>()->TakeDamage(nullptr, 50);
    EXPECT_EQ(Hp(drone), hp - 50);

    // It never walks its lane, and every point it rests at lies inside the field.
    for (int i = 0; i < 12; ++i) {
        Run(2.0);
        if (!motor->IsMoving()) {
            Vec3 p = drone->transform.position();
            EXPECT_LE(std::abs(p.x), 9.5f);
            EXPECT_LE(std::abs(p.y), 7.5f);
        }
    }
    for (int i = 0; i < 200; ++i) {
        Vec3 d = Invester_Action::RandomDestination();
        EXPECT_TRUE(std::abs(d.x) <= 9 && std::abs(d.y) <= 7 && d.z == -6);
    }

    // A gun within reach once its flight is over: it turns to it, shoots, and holds still while it fights.
    motor->Stop();
    Vec3 p = drone->transform.position();
    GameObject* gun = Target(Vec2{p.x + 1.5f, p.y - 0.5f});
    Run(1.5);
    EXPECT_LT(Hp(gun), 1000);
    EXPECT_FALSE(motor->IsMoving());
    Run(3.0);
    EXPECT_LT(glm::length(drone->transform.position() - p), 0.01f);
    EXPECT_LE(Hp(gun), 1000 - 4 * 10) << "one shot a second";
}

TEST_F(ActsTest, ADroneNothingCanReachLeavesByItsLanesEndAndCostsALife) {
    Begin();
    GameObject* drone = Enemy("jyrex", 0, 0);
    drone->transform.SetPosition(Vec3{-8, 5, -6});
    auto* action = drone->Get<Invester_Action>();
    EXPECT_GT(action->timeLeave, 0) << "the template gives the drone its time over the field";
    action->timeLeave = 6;
    int lives = GamePlay_Data::Healthy(), count = GamePlay_Data::CountEnemies();
    Run(4);
    EXPECT_FALSE(action->leaving());
    Run(40);
    EXPECT_FALSE(drone->activeInHierarchy()) << "it has flown to the end of its lane";
    EXPECT_EQ(GamePlay_Data::Healthy(), lives - 1);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), count - 1);
}

TEST_F(ActsTest, AGunJustBeyondItsReachNeitherHaltsTheDroneNorKeepsItAtItsLanesEnd) {
    // The shared aim loop keeps a target found in the band just past the range and turns toward it; a
    // drone that waited on that one stood still for good over the field, and again at its lane's end.
    Begin();
    pool->sources.push_back({"fx/guns/BulletHit"});
    GameObject* drone = Enemy("jyrex", 0, 0);
    drone->transform.SetPosition(Vec3{-6, 4, -6});
    auto* action = drone->Get<Invester_Action>();
    auto* motor = drone->Get<Invester_Motor>();
    action->timeLeave = 12;
    Run(5.1);
    motor->Stop();
    Vec3 p = drone->transform.position();
    // Its reach is 2.6; the gun's edge is 3.35 away, inside the band where targets are gathered.
    GameObject* far = Target(Vec2{p.x + 3.6f, p.y});
    Run(4);
    EXPECT_GT(glm::length(drone->transform.position() - p), 0.5f) << "it flies on after its rest";
    Kill(far);

    int lives = GamePlay_Data::Healthy();
    const Vec3 end = road[0].back();
    Target(Vec2{end.x + 3.6f, end.y}, 30);
    Run(60);
    EXPECT_FALSE(drone->activeInHierarchy()) << "it left at the end of its lane, at "
                                             << drone->transform.position().x << ", " << drone->transform.position().y;
    EXPECT_EQ(GamePlay_Data::Healthy(), lives - 1);
}

}  // namespace
}  // namespace battle_test
