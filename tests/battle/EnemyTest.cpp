// The basic enemy on its lane: what a kill pays, what the road's end costs, the SOS alert, and reuse from
// the pool.
#include "BattleFixture.h"

#include "battle/Enemy.h"
#include "battle/Map.h"
#include "battle/PathMovement.h"
#include "foundation/QuestValue.h"

using namespace redoubt;

namespace battle_test {
namespace {

/// Counts how often it is switched on: the HUD's SOS alert restarts by being switched off and on.
class Counter : public engine::Component {
public:
    int enabled = 0;
    void OnEnable() override { ++enabled; }
};

class EnemyTest : public BattleTest {
protected:
    void Begin() {
        Start();
        Pool()->sources.push_back({"enemies/tk_s1"});
        GameObject* battle = Battle();
        Build("Sos", [](GameObject& g) { g.Add<Counter>(); });
        battle->Get<GamePlay_UIs>()->sosObj = "Sos";
        Frames(1);
    }
    /// A crawler from the pool, initialised and walking `lane` from its first point.
    GameObject* Crawler(const std::vector<Vec3>* lane) {
        GameObject* e = PoolingManager::GetObjectPooled(engine::TemplateRef{"enemies/tk_s1"});
        EXPECT_NE(e, nullptr);
        e->Get<ObjectInit>()->Init();
        e->transform.SetPosition((*lane)[0]);
        GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
        e->Get<Enemy_Motor>()->SetPath(lane, 0);
        return e;
    }
    int Sos() { return scene().Find("Sos")->Get<Counter>()->enabled - 1; }
    std::vector<Vec3> lane{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
};

TEST_F(EnemyTest, AKillPaysByStageAndMode) {
    struct Case {
        GameMode mode;
        int stage;
        int paid;  // the crawler's price is 5
        bool coin;
    };
    const Case cases[] = {
        {GameMode::normal, 1, 25, true}, {GameMode::normal, 2, 10, true}, {GameMode::normal, 3, 5, true},
        {GameMode::normal, 4, 5, false}, {GameMode::arena, 2, 5, true},   {GameMode::tournament, 1, 5, true},
    };
    for (const Case& c : cases) {
        GameSetup::gameMode = c.mode;
        GameSetup::stageSelect = c.stage;
        Begin();
        GameObject* e = Crawler(&lane);
        Frames(2);
        int money = GamePlay_Data::Money();
        int kills = QuestValue::countKillEnemies();
        e->Get<IDamageable>()->TakeDamage(nullptr, 1000);
        std::string what = NameOf(c.mode) + " stage " + std::to_string(c.stage);
        EXPECT_EQ(GamePlay_Data::Money() - money, c.paid) << what;
        EXPECT_EQ(GamePlay_Data::CountEnemies(), 0) << what;
        EXPECT_EQ(QuestValue::countKillEnemies(), kills + 1) << what;
        EXPECT_EQ(PoolingManager::Instance()->MadeCount("fx/status/Money"), c.coin ? 1u : 0u) << what;
        Frames(2);
        EXPECT_FALSE(e->activeSelf()) << what << ": gone back to the pool after its blast";
    }
}

TEST_F(EnemyTest, AKillInTheFrameItWasSetOnTheMapStillCountsOff) {
    // A fresh crawler, hit at its entrance before its first frame (a blast or beam already waiting there):
    // it must pay, leave the count and go, or the wave's end never comes.
    GameSetup::stageSelect = 4;  // a kill pays the crawler's price, 5
    Begin();
    GameObject* e = Crawler(&lane);
    int money = GamePlay_Data::Money();
    e->Get<IDamageable>()->TakeDamage(nullptr, 1000);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    EXPECT_EQ(GamePlay_Data::Money() - money, 5);
    Frames(2);
    EXPECT_FALSE(e->activeSelf()) << "gone back to the pool after its blast";
}

TEST_F(EnemyTest, TheRoadsEndCostsOneLifeAndPaysNothing) {
    Begin();
    GameObject* e = Crawler(&lane);
    int money = GamePlay_Data::Money();
    int kills = QuestValue::countKillEnemies();
    Run(4);
    EXPECT_EQ(GamePlay_Data::Healthy(), 19);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    EXPECT_EQ(GamePlay_Data::Money(), money);
    EXPECT_EQ(QuestValue::countKillEnemies(), kills);
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(e->Get<Enemy_Healthy>()->hp, 0);
    // Reused, it comes back whole.
    GameObject* again = Crawler(&lane);
    EXPECT_EQ(again, e);
    EXPECT_GT(again->Get<Enemy_Healthy>()->hp, 0);
}

TEST_F(EnemyTest, OneSosAlertALife) {
    Begin();
    std::vector<Vec3> road;
    for (int i = 0; i <= 12; ++i) road.push_back({float(i), 0, 0});
    GameObject* e = Crawler(&road);
    auto* mover = e->Get<PathMovement>();
    Run(6);
    EXPECT_LT(mover->distanceToEnd(), 5);
    EXPECT_EQ(Sos(), 1);
    mover->speed = -1;  // pushed back along its lane
    Run(3);
    EXPECT_GT(mover->distanceToEnd(), 5);
    mover->speed = 1;
    Run(4);
    EXPECT_LT(mover->distanceToEnd(), 5);
    EXPECT_EQ(Sos(), 1) << "no second alert in the same life";
    e->Get<IDamageable>()->TakeDamage(nullptr, 1000);
    Frames(3);
    GameObject* again = Crawler(&road);
    ASSERT_EQ(again, e);
    again->transform.SetPosition({9, 0, 0});
    again->Get<Enemy_Motor>()->SetPath(&road, 10);
    Frames(2);
    EXPECT_EQ(Sos(), 2) << "reused, it can raise one again";
}

TEST_F(EnemyTest, APausedEnemyStandsAndItsWalkSettles) {
    Begin();
    GameObject* e = Crawler(&lane);
    Run(0.5);
    auto* motor = e->Get<Enemy_Motor>();
    auto* walk = e->Get<Enemy_Animate>();
    EXPECT_GT(walk->s, 0.4f);
    float facing = e->Find("Body")->transform.rotation();
    Vec2 at = e->transform.position2();
    motor->pause = true;
    float s = walk->s;
    Run(0.25);
    EXPECT_EQ(e->transform.position2(), at);
    EXPECT_NEAR(walk->s, s - 0.25f, 0.02f) << "the walk settles toward 0 at one unit a second";
    EXPECT_EQ(e->Find("Body")->transform.rotation(), facing);
}

}  // namespace
}  // namespace battle_test
