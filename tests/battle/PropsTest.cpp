// The map's props: eggs that hatch onto the road, castles that break, the registry of named objects, the
// dog's trails and the ship's landing.
#include "battle/BattleFixture.h"

#include "battle/Enemy.h"
#include "battle/Map.h"
#include "battle/PathMovement.h"
#include "battle/Props.h"
#include "battle/Waves.h"

using namespace redoubt;
using namespace battle_test;

namespace {

// Plays the props inside real maps with a battle running, because they depend on roads, waves and
// named objects. JungleBattle sets the stage, starts the scene, pool and battle, and then loads
// the map; the tests on other maps repeat those steps in the same order. Wave changes are made by
// hand through GamePlay_Data, and time is run just short of or just past a known delay to pin down
// when something happens. Results are read from the enemy count, from child objects switched on or
// off, and from transforms.
class PropsTest : public BattleTest {
protected:
    /// The jungle map with its props, a battle and a wave engine that holds its own enemies back.
    GameObject* JungleBattle() {
        GameSetup::stageSelect = 5;
        Start();
        Pool();
        Battle();
        GameObject* map = engine::Content::Get().Instantiate(scene(), "maps/map05");
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_NE(map, nullptr);
        // The prefab may already carry a Map, and a second one must not be added.
        if (!map->Get<Map>()) map->Add<Map>();
        // With the wave engine holding back, any enemy counted in these tests comes from an egg.
        Build("Waves", [](GameObject& g) { g.Add<GamePlay_SpawnEnemies>()->canCallEnemies = false; });
        Frames(2);
        return map;
    }
};

TEST_F(PropsTest, EggsByTheRoadHatchOntoItAfterAWaveChangeAndCountForVictory) {
    GameObject* map = JungleBattle();
    std::vector<MonsterEgg*> eggs;
    map->GetAllInChildren(eggs);
    ASSERT_EQ(eggs.size(), 2u);
    for (MonsterEgg* egg : eggs) {
        // Fatal, because the next line looks through the path.
        ASSERT_NE(egg->path(), nullptr) << egg->gameObject().Path() << " found no road";
        // Lane 0 is the centre lane, and startIndex is the point on it where the hatchlings join.
        const Vec3 joins = (*egg->path())[0][size_t(egg->startIndex)];
        EXPECT_LT(glm::length(Vec2{joins.x, joins.y} - egg->transform().position2()), MonsterEgg::kReach);
    }
    // An egg far from every road never finds a place.
    GameObject* lone = Build("LoneEgg", [](GameObject& g) {
        g.transform.localPosition = {-9.5f, 7.f, 0};
        g.Add<MonsterEgg>()->dataSpawn = "enemies/tk_s1";
    });
    Frames(2);
    EXPECT_EQ(lone->Get<MonsterEgg>()->path(), nullptr);

    Run(10);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0) << "nothing hatches before the first wave";
    GamePlay_Data::SetWaveCurrent(1);
    Run(7.3);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0) << "the first hatch comes 7.383 s after the wave at the soonest";
    // 7.3 and 16 seconds make 23.3 since the wave began, past the latest first hatch at 22.483.
    Run(16);
    int hatched = GamePlay_Data::CountEnemies();
    EXPECT_GE(hatched, 2) << "each egg hatched at least once within 22.483 s";
    // Every hatchling walks the road of its egg, from the point where the egg joins it.
    std::vector<Enemy_Motor*> walking;
    for (GameObject* root : scene().Roots()) root->GetAllInChildren(walking);
    int onRoad = 0;
    for (Enemy_Motor* m : walking) {
        // Motors on switched-off objects are passed over, so that onRoad can be compared with the
        // count of living enemies.
        if (!m->gameObject().activeInHierarchy()) continue;
        ++onRoad;
        EXPECT_EQ(m->gameObject().Get<PathMovement>()->points() != nullptr, true);
    }
    EXPECT_EQ(onRoad, hatched) << "the enemy count is the hatchlings on the field";

    // An egg removed from the map no longer hears the wave changes; the one left still hatches.
    eggs[0]->gameObject().Destroy();
    Frames(1);
    GamePlay_Data::SetWaveCurrent(2);
    // Again longer than 22.483 seconds, so the egg that is left has to hatch at least once.
    Run(23);
    EXPECT_GT(GamePlay_Data::CountEnemies(), hatched);
}

TEST_F(PropsTest, NoEggHatchesOnceTheBattlesEndIsCalled) {
    JungleBattle();
    GamePlay_Data::SetWaveCurrent(1);
    // Set after the wave change but before the first hatch can fall due, so a wave that has
    // already begun must not bring hatchlings either. The 30 seconds outlast the longest wait for
    // a first hatch.
    GamePlay_Controller::Instance()->callEndGame = true;  // the last enemy fell: the outcome is fixed
    Run(30);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0) << "a hatchling after the end would hold a count the battle never clears";
}

TEST_F(PropsTest, CastlesBreakAtAnyHitAndTheRegistryFindsNamedObjects) {
    GameObject* map = JungleBattle();
    GameObject* crate = Inviroment::GetObject("Crate1");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(Inviroment::GetObject("NoSuchThing"), nullptr);
    EXPECT_EQ(Map::GetBackground(), nullptr) << "the jungle's background is the map's own child";
    auto* castle = crate->Get<Castle>();
    ASSERT_NE(castle, nullptr);
    EXPECT_TRUE(crate->Find("Active")->activeSelf());
    EXPECT_FALSE(crate->Find("Broken")->activeSelf());
    // No attacker and next to no damage: neither matters, as the first hit breaks it.
    castle->TakeDamage(nullptr, 0.001f);
    EXPECT_TRUE(castle->IsBroken());
    EXPECT_FALSE(crate->Find("Active")->activeSelf());
    EXPECT_TRUE(crate->Find("Broken")->activeSelf());
    // Init makes the castle whole again, so the same object can be used anew.
    castle->Init();
    EXPECT_FALSE(castle->IsBroken());
    EXPECT_TRUE(crate->Find("Active")->activeSelf());
    (void)map;
}

TEST_F(PropsTest, TheDogRunsItsTrailsUprightBothWays) {
    GameSetup::stageSelect = 4;
    Start();
    Pool();
    Battle();
    GameObject* map = engine::Content::Get().Instantiate(scene(), "maps/map04");
    ASSERT_NE(map, nullptr);
    if (!map->Get<Map>()) map->Add<Map>();
    Frames(2);
    Dog* dog = Dog::Instance();
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(Map::GetPaths(WayType::special, MovementType::road).size(), 0u) << "the dog's trails are no roads";
    dog->Action1();
    Run(0.5);
    EXPECT_FALSE(dog->FacingLeft()) << "the first trail runs east";
    // The sign of the y scale tells which way up the picture is: positive running east, negative
    // running west, where the body is turned around and would otherwise be upside down.
    EXPECT_GT(dog->gameObject().Find("Body/Flip")->transform.localScale.y, 0);
    Run(3);
    dog->Action3();
    Run(1.2);
    EXPECT_TRUE(dog->FacingLeft()) << "the second trail runs back west";
    EXPECT_LT(dog->gameObject().Find("Body/Flip")->transform.localScale.y, 0) << "turned over, so it stays upright";
}

TEST_F(PropsTest, MinesFlashTheirMarkerAndTheShipLiftsOffAndLandsAgain) {
    Start();
    Pool();
    Battle();
    GameObject* map = engine::Content::Get().Instantiate(scene(), "maps/map01");
    ASSERT_NE(map, nullptr);
    if (!map->Get<Map>()) map->Add<Map>();
    Frames(1);
    GameObject* mine = Inviroment::GetObject("Mine1");
    GameObject* ship = Inviroment::GetObject("Ship1");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(ship, nullptr);
    EXPECT_TRUE(mine->Find("Marker")->activeSelf());
    Run(2.1);
    EXPECT_FALSE(mine->Find("Marker")->activeSelf()) << "shown for two seconds";
    // Off and on again without a frame between: the marker has to return at once, not at the next
    // update.
    mine->SetActive(false);
    mine->SetActive(true);
    EXPECT_TRUE(mine->Find("Marker")->activeSelf()) << "and again each time it is switched on";

    GameObject* hull = ship->Find("Hull");
    GameObject* shadow = ship->Find("Shadow");
    EXPECT_FLOAT_EQ(hull->transform.localPosition.y, 0);
    // The ship's clock has run since the map was loaded, so the 2.1 seconds spent on the mine are
    // taken off its wait of 28; the 1.7 on top give it time to rise.
    Run(28 - 2.1 + 1.7);
    EXPECT_FLOAT_EQ(hull->transform.localPosition.y, Ship::kFlyHeight) << "up after its wait";
    EXPECT_GT(shadow->transform.localPosition.x, 0.5f) << "the shadow slides away as it rises";
    // The hull climbs in its own y while the ship's root moves by the same amount in z, towards
    // the viewer.
    EXPECT_FLOAT_EQ(ship->transform.localPosition.z, -Ship::kFlyHeight) << "drawn nearer the higher it is";
    Run(3 + 1.5);
    EXPECT_FLOAT_EQ(hull->transform.localPosition.y, 0) << "landed again";
    // On the ground the shadow rests 0.05 to the side, not at 0.
    EXPECT_NEAR(shadow->transform.localPosition.x, 0.05f, 1e-4f);
}

}  // namespace
