// Enemies that bring more enemies: the carrier's batches, the launcher's capsules, the capsule shot at a
// death, and a child with no road to walk.
#include "SpecialsFixture.h"

#include "battle/Affect.h"
#include "battle/GamePlay.h"
#include "battle/PathMovement.h"
#include "enemies/Spawners.h"

using namespace redoubt;

namespace battle_test {
namespace {

class SpawnersTest : public SpecialsTest {
protected:
    /// A carrier on point `index` of the test road, killed once its first child is down: the count before.
    int KillCarrierAt(int index) {
        Begin();
        GameObject* carrier = Enemy("tk_t10", 0, index);
        Frames(1);
        const int counted = GamePlay_Data::CountEnemies();  // the carrier and its first child
        Kill(carrier);
        return counted;
    }
};

TEST_F(SpawnersTest, TheCarrierStandsWhileItSetsAChildDownEachSecondAndEachCounts) {
    Begin();
    GameObject* carrier = Enemy("tk_t10", 0, 4);  // countSpawn 3, timeSpawnAction 7, children tk_s1
    auto* spawner = carrier->Get<Enemy_SpawnChild>();
    Frames(1);
    EXPECT_TRUE(spawner->IsAction);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 2);
    Vec3 at = carrier->transform.position();
    Run(1.0);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 3);
    Run(1.0);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 4);
    EXPECT_EQ(carrier->transform.position(), at) << "it stands while it sets children down";
    Run(1.1);
    EXPECT_FALSE(spawner->IsAction);
    Run(1.0);
    EXPECT_GT(carrier->transform.position().x, at.x) << "and walks once the batch is down";
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 4);

    std::vector<GameObject*> children = Active(EnemyID::tk_s1);
    ASSERT_EQ(children.size(), 3u);
    for (GameObject* c : children) {
        // Each walks on from where its parent stood, on one of the parent's lanes.
        auto* m = c->Get<Enemy_Motor>();
        EXPECT_EQ(m->GetPath(), &road);
        EXPECT_GE(m->GetCurrentIndex(), 4);
        EXPECT_GT(c->transform.position().x, at.x - 0.6f);
    }
    Kill(children[0]);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 3) << "a child's death lowers the count like any other";

    Run(6.0);  // 7 s after the batch ended: the next one
    EXPECT_TRUE(spawner->IsAction);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 4);
}

TEST_F(SpawnersTest, ACapsuleCountsOnlyOnceItLandsAheadOnTheRoad) {
    Begin();
    GameObject* hexel = Enemy("hexel", 1, 10);  // a capsule at once, then every 6 s; children tk_s0
    Frames(1);
    ASSERT_EQ(MadeCountOf("fx/capsule"), 1u);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 1) << "nothing counts while the capsule flies";
    Run(2.0);
    std::vector<GameObject*> buggies = Active(EnemyID::tk_s0);
    ASSERT_EQ(buggies.size(), 1u);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 2);
    // It landed 4 or 5 points ahead of the launcher (about 2 to 2.5 units) and walks on from there.
    auto* m = buggies[0]->Get<Enemy_Motor>();
    EXPECT_EQ(m->GetPath(), &road);
    EXPECT_GE(m->GetCurrentIndex(), 14);
    EXPECT_GT(buggies[0]->transform.position().x, hexel->transform.position().x + 1.2f);
    EXPECT_EQ(pool->IdleCount("fx/capsule"), 1u) << "the landed capsule is back in its pool";

    // Frozen, the launcher shoots nothing until it thaws (each landing raises the count by one).
    int landed = 0, last = GamePlay_Data::CountEnemies();
    GamePlay_Data::OnCountEnemiesChanged() += [&](int n) {
        if (n > last) ++landed;
        last = n;
    };
    hexel->Get<Base_Affect>()->Freeze(8);
    Run(6.0);
    EXPECT_EQ(landed, 0);
    Run(3.5);
    EXPECT_EQ(landed, 1);
}

TEST_F(SpawnersTest, AChildWithNoRoadIsNotSentAndTakesNothingFromThePool) {
    Begin();
    // A carrier and a launcher that were never put on a road: their children would stand where no road
    // leads to the base, and the battle could never be won.
    GameObject* carrier = PoolingManager::GetObjectPooled(engine::TemplateRef{"enemies/tk_t10"});
    carrier->Get<ObjectInit>()->Init();
    GameObject* hexel = PoolingManager::GetObjectPooled(engine::TemplateRef{"enemies/hexel"});
    hexel->Get<ObjectInit>()->Init();
    Run(3.5);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    EXPECT_EQ(MadeCountOf("enemies/tk_s1"), 0u);
    EXPECT_EQ(MadeCountOf("enemies/tk_s0"), 0u);
    EXPECT_EQ(MadeCountOf("fx/capsule"), 0u);
    // Nor does a lane index or a point off the road make one.
    EXPECT_EQ(SpawnChildOnRoad(EnemyID::tk_s1, Vec3{0, 0, 0}, &road, 5, 0), nullptr);
    EXPECT_EQ(SpawnChildOnRoad(EnemyID::tk_s1, Vec3{0, 0, 0}, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
}

TEST_F(SpawnersTest, ACarrierKilledNearTheEndThrowsItsLastCapsuleOntoTheLastPoint) {
    const int counted = KillCarrierAt(28);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), counted - 1);
    // The capsule flies to the last point of its lane (3 to 5 ahead of 28 is held at 30).
    std::vector<SpawnEnemyBullet*> flying;
    scene().ForEachObject([&](GameObject& o) {
        if (auto* b = o.Get<SpawnEnemyBullet>(); b && o.activeInHierarchy()) flying.push_back(b);
    });
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_EQ(flying[0]->currentIndex, 30);
    EXPECT_EQ(flying[0]->spawnID, EnemyID::tk_s1);
    Run(2.5);
    EXPECT_FALSE(flying[0]->gameObject().activeInHierarchy());
    for (int i = 0; i < 40; ++i) {
        CapsuleAim aim = AimCapsule(road, 10, 4, 5);
        EXPECT_TRUE(aim.index == 14 || aim.index == 15) << aim.index;
        EXPECT_TRUE(aim.lane == 0 || aim.lane == 1);
    }
}

TEST_F(SpawnersTest, OnceTheBattlesEndIsCalledACapsuleLandsEmptyAndABatchSetsNothingDown) {
    // The carrier falls as the battle's last counted enemy and its end is called: neither the capsule it
    // throws as it dies nor the rest of its batch may bring an enemy onto the field of a battle that is over.
    const int counted = KillCarrierAt(6);
    GamePlay_Controller::Instance()->callEndGame = true;
    Run(2.5);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), counted - 1) << "its first child alone is still out";
    int walking = 0;
    scene().ForEachObject([&](GameObject& o) {
        if (o.activeInHierarchy() && o.Get<Enemy_Motor>()) ++walking;
    });
    EXPECT_EQ(walking, 1);
}

}  // namespace
}  // namespace battle_test
