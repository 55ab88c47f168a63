// The wave engine: a wave's groups spread over the lanes in rows, the path drawn for a group, the spawn
// times of a table, the battle won once the field is clear, and the content check of wave tables.
#include <fstream>
#include <iterator>

#include "BattleFixture.h"

#include "battle/Enemy.h"
#include "battle/Map.h"
#include "battle/Waves.h"
#include "engine/core/Random.h"

using namespace redoubt;

namespace battle_test {
namespace {

// One expanded group as three lists of equal length: entry i of each belongs to the i-th enemy
// sent.
struct Expanded {
    std::vector<int> lanes, paths;
    std::vector<float> waits;
};

// Takes the group by value, so a path that ExpandGroup() writes into it does not reach the caller.
// Tests that look at the kept path call ExpandGroup() themselves.
Expanded Expand(DataSpawnEnemy::Group g, const std::vector<const Lanes*>& paths, int w = 0, int maxWave = 10,
                GameLevel level = GameLevel::hard, engine::Random* random = nullptr) {
    static EnemyDatabase kind;
    // Made afresh with the same seed on each call, so equal arguments give equal waits. Repeated
    // draws need a generator passed in, or each call would start the same sequence again.
    engine::Random fallback(3);
    std::vector<EnemyPack> out;
    GamePlay_SpawnEnemies::ExpandGroup(g, kind, paths, w, maxWave, GameMode::normal, level, random ? *random : fallback, out);
    Expanded e;
    for (auto& p : out) e.lanes.push_back(p.laneIndex), e.paths.push_back(p.pathIndex), e.waits.push_back(p.timeSpawn);
    return e;
}

DataSpawnEnemy::Group Group(int count, int path = 0, float timeSpawn = 1.5f, float timeSpawnGroup = 2) {
    DataSpawnEnemy::Group g;
    g.enemyID = EnemyID::tk_s1, g.count = count, g.pathIndex = path, g.timeSpawn = timeSpawn, g.timeSpawnGroup = timeSpawnGroup;
    return g;
}

// The lanes hold a single point, as the tests that use them depend on how many lanes a road has
// and not on where they run.
const Lanes kThree(3, Lane{{0, 0, 0}}), kTwo(2, Lane{{0, 0, 0}});

TEST(WaveGroupTest, GroupsFillRowsAsWideAsTheRoad) {
    // `rowStart` marks the enemies that open a new row. They wait the group's timeSpawn, while the
    // others follow closely in their row.
    struct Case {
        int count;
        const Lanes* road;
        std::vector<int> lanes;
        std::vector<bool> rowStart;
    };
    // Lane 0 is the centre. Seven on three lanes make rows of 3, 3 and 1, and the single last one
    // takes the centre. Five make rows of 3 and 2, and the pair is shifted by one to lanes 1 and
    // 2.
    const Case cases[] = {
        {7, &kThree, {0, 1, 2, 0, 1, 2, 0}, {1, 0, 0, 1, 0, 0, 1}},
        {5, &kThree, {0, 1, 2, 1, 2}, {1, 0, 0, 1, 0}},  // a last row of two leaves the centre free
        {2, &kThree, {1, 2}, {1, 0}},
        {2, &kTwo, {0, 1}, {1, 0}},  // no shift on an even road
        {3, &kTwo, {0, 1, 0}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        Expanded e = Expand(Group(c.count), {c.road});
        EXPECT_EQ(e.lanes, c.lanes) << c.count << " on " << c.road->size();
        for (size_t i = 0; i < e.waits.size(); ++i) {
            if (c.rowStart[i]) {
                // The first enemy of the group also waits timeSpawnGroup: 1.5 + 2 = 3.5. Later
                // rows wait 1.5.
                EXPECT_FLOAT_EQ(e.waits[i], i == 0 ? 3.5f : 1.5f) << "row start " << i;
            } else {
                // Within a row the wait is drawn at random from 0.2 up to but not including 0.5,
                // so the test checks bounds and not a value.
                EXPECT_GE(e.waits[i], 0.2f);
                EXPECT_LT(e.waits[i], 0.5f);
            }
        }
    }
    // Index 4 on a map with two paths is brought down to 1, the last one.
    EXPECT_EQ(Expand(Group(1, 4), {&kThree, &kTwo}).paths, std::vector<int>{1}) << "a path beyond the map's is its last";
}

TEST(WaveGroupTest, ARandomPathOpensUpAsTheBattleGoesOn) {
    const std::vector<const Lanes*> paths{&kThree, &kThree, &kThree};
    engine::Random random(11);
    // Collects the paths picked in 200 draws for the wave with index `w`. The draws share one
    // seeded generator, so they differ from each other yet repeat from run to run.
    auto drawn = [&](int w, GameLevel level) {
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) seen.insert(Expand(Group(1, -1), paths, w, 10, level, &random).paths[0]);
        return seen;
    };
    // Normal battles at the normal level: the first path in waves 1 to 3, the first two to wave 6.
    EXPECT_EQ(drawn(0, GameLevel::normal), (std::set<int>{0}));
    // Indexes start at 0, so 2 is the third wave, the last one held to the first path.
    EXPECT_EQ(drawn(2, GameLevel::normal), (std::set<int>{0}));
    EXPECT_EQ(drawn(3, GameLevel::normal), (std::set<int>{0, 1}));
    EXPECT_EQ(drawn(5, GameLevel::normal), (std::set<int>{0, 1}));
    // Index 6 is the seventh wave, from which the three paths are open.
    EXPECT_EQ(drawn(6, GameLevel::normal), (std::set<int>{0, 1, 2}));
    // Above the normal level there is no such opening up: the first wave may already take each of
    // the paths.
    EXPECT_EQ(drawn(0, GameLevel::hard), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(drawn(0, GameLevel::veryHard), (std::set<int>{0, 1, 2}));

    // The pick of a normal battle is kept in the group; other levels draw afresh.
    DataSpawnEnemy::Group g = Group(1, -1);
    EnemyDatabase kind;
    std::vector<EnemyPack> out;
    GamePlay_SpawnEnemies::ExpandGroup(g, kind, paths, 7, 10, GameMode::normal, GameLevel::normal, random, out);
    // The pick replaces the -1 in the group passed in, so expanding the same group again would
    // keep to that path.
    EXPECT_EQ(g.pathIndex, out[0].pathIndex);
    DataSpawnEnemy::Group h = Group(1, -1);
    GamePlay_SpawnEnemies::ExpandGroup(h, kind, paths, 7, 10, GameMode::normal, GameLevel::hard, random, out);
    // At the hard level the group still says -1, so its next expansion draws again.
    EXPECT_EQ(h.pathIndex, -1);
}

/// The battle without its screen: no opening to wait for and no button, so waves call themselves.
const char* kCoreOnly = R"(objects:
  GamePlay:
    GamePlay_Controller: {}
    GamePlay_Data: {}
    GamePlay_State: {}
    GamePlay_UIs: {}
    GamePlay_SpawnEnemies: {}
  Pool:
    PoolingManager: {sources: [fx/status/Money]}
  Screen:
    GamePlay_LoadMap: {}
)";

// Runs whole battles and records, in game time, when waves were called and enemies appeared. The
// tests then compare these times with the waits in the table.
class WavesTest : public BattleTest {
protected:
    /// The battle scene on a copy of the content whose stage-2 table is `table`.
    void Play(const std::string& table, GameLevel level = GameLevel::hard) {
        // The files are written before Start() is given the copy's root, and the stage and level
        // are chosen before the scene is loaded.
        copy_.Write("data/Normal/DataSpawnMap2.yaml", table);
        copy_.Write("scenes/GamePlay.yaml", kCoreOnly);
        GameSetup::stageSelect = 2;
        GameSetup::gameLevel = level;
        Start(5, copy_.root());
        ASSERT_TRUE(engine().LoadSceneNow("GamePlay"));
        // Records when a wave is called. The check on `w` leaves out reports of wave 0, the state
        // before the first call.
        GamePlay_Data::OnWaveChanged() += [this](int w, int) {
            if (w > 0) calls.push_back(engine::Time::time);
        };
        GamePlay_Data::OnCountEnemiesChanged() += [this](int n) {
            // The count also goes down when enemies leave the field, so just a rise is taken as a
            // spawn. `count` keeps the last value to compare with.
            if (n > count) spawns.push_back(engine::Time::time);
            count = n;
        };
    }
    ContentCopy copy_;
    std::vector<double> calls, spawns;
    int count = 0;
};

TEST_F(WavesTest, SpawnsKeepToTheRunningSumOfTheirWaitsFromTheCall) {
    Play(R"(type: DataSpawnEnemy
waves:
  - groups:
      - {enemyID: tk_s1, count: 4, pathIndex: 0, timeSpawn: 1.5, timeSpawnGroup: 2}
      - {enemyID: tk_t1, count: 2, pathIndex: 3, timeSpawn: 1, timeSpawnGroup: 4}
  - groups:
      - {enemyID: tk_s0, count: 1, pathIndex: 0, timeSpawn: 0.5, timeSpawnGroup: 0}
)");
    // Half of the 40 s countdown: the wave is prepared but not yet called.
    Run(20);
    EXPECT_EQ(GamePlay_Data::MaxWave(), 2);
    EXPECT_EQ(GamePlay_Data::WaveCurrent(), 0) << "the first wave waits for its call";
    auto* spawner = GamePlay_SpawnEnemies::Instance();
    ASSERT_NE(spawner, nullptr);
    std::vector<int> lanes;
    for (auto& p : spawner->enemyPacks()) lanes.push_back(p.laneIndex);
    // The four of the first group fill lanes 0, 1 and 2 and start a new row on 0. The two of the
    // second group are a short row of their own on lanes 1 and 2, not a continuation of that row.
    EXPECT_EQ(lanes, (std::vector<int>{0, 1, 2, 0, 1, 2}));

    // The run reaches 60 s. The call comes at 40 and the six spawns need at most 3.5 + 0.5 + 0.5 +
    // 1.5 + 5 + 0.5 = 11.5 s more, so they are over by then.
    Run(40);
    ASSERT_EQ(calls.size(), 1u) << "without a button, a wave calls itself after the next-wave time";
    EXPECT_NEAR(calls[0], 40, 0.05);
    ASSERT_EQ(spawns.size(), 6u);
    // Spawns happen on frames, so a measured time can be off by one frame of 1/60 s. The small
    // extra allows for rounding.
    const double frame = 1.0 / 60 + 1e-6;
    std::vector<double> at;
    for (double s : spawns) at.push_back(s - calls[0]);
    EXPECT_NEAR(at[0], 3.5, frame);
    // These follow another enemy in the same row, so their waits are random within 0.2 to 0.5 s.
    for (int i : {1, 2, 5}) {
        EXPECT_GE(at[i] - at[i - 1], 0.2 - frame) << i;
        EXPECT_LE(at[i] - at[i - 1], 0.5 + frame) << i;
    }
    // Enemy 3 opens the second row of its group and waits timeSpawn, 1.5 s. Enemy 4 opens the
    // second group and waits 1 + 4 = 5 s.
    EXPECT_NEAR(at[3] - at[2], 1.5, frame);
    EXPECT_NEAR(at[4] - at[3], 5, frame);

    // The next wave is prepared at once and calls itself the next-wave time after the last spawn.
    Run(60);
    ASSERT_EQ(calls.size(), 2u);
    // The countdown runs from the last spawn of the wave before, not from its call.
    EXPECT_NEAR(calls[1] - spawns[5], 40, 0.05);
    ASSERT_EQ(spawns.size(), 7u);
    EXPECT_NEAR(spawns[6] - calls[1], 0.5, frame);

    // Nothing stops them: they reach the base, and once the field is clear the battle is won on the lives
    // left.
    Run(120);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 0);
    // Six enemies of the first wave and one of the second reach the base at one life each, which
    // leaves 3 of 10.
    EXPECT_EQ(GamePlay_Data::Healthy(), 10 - 7) << "a hard battle starts with 10 lives";
    EXPECT_TRUE(spawner->canAllEnemies);
    ASSERT_NE(GamePlay_Controller::Instance(), nullptr);
    EXPECT_TRUE(GamePlay_Controller::Instance()->callEndGame);
    // Lost lives do not spoil the victory as long as some are left when the field is clear.
    EXPECT_TRUE(GamePlay_Controller::Instance()->victory);
}

TEST_F(WavesTest, ARandomPathPickStaysWithItsBattleAndLeavesTheTableAsAuthored) {
    Play(R"(type: DataSpawnEnemy
waves:
  - groups: [{enemyID: tk_s1, count: 1, pathIndex: -1, timeSpawn: 0, timeSpawnGroup: 0}]
  - groups: [{enemyID: tk_s1, count: 1, pathIndex: -1, timeSpawn: 0, timeSpawnGroup: 0}]
)",
         GameLevel::normal);
    // One second is enough for the first wave to be prepared; it is not called, and its pack can
    // be read already.
    Run(1);
    auto* spawner = GamePlay_SpawnEnemies::Instance();
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(spawner->enemyPacks().size(), 1u);
    // The table says -1, so an index of 0 or more shows that a path has been drawn.
    EXPECT_GE(spawner->enemyPacks()[0].pathIndex, 0);
    // The next battle on this stage draws its own path: the pick is not written into the loaded table.
    const auto* table = engine::Content::Get().Data<DataSpawnEnemy>("Normal/DataSpawnMap2");
    ASSERT_NE(table, nullptr);
    // At the normal level ExpandGroup() writes its pick into the group it is given. The first wave
    // has been expanded by now, so its -1 shows that the spawner worked on a group of its own.
    for (auto& wave : table->waves) EXPECT_EQ(wave.groups[0].pathIndex, -1);
}

TEST_F(WavesTest, AWaveCalledEarlyStartsAtOnceAndTheFirstStageWaitsForTheFieldToThin) {
    Play(R"(type: DataSpawnEnemy
waves:
  - groups:
      - {enemyID: tk_s1, count: 1, pathIndex: 0, timeSpawn: 0, timeSpawnGroup: 0}
      - {enemyID: tk_s0, count: 1, pathIndex: 0, timeSpawn: 0, timeSpawnGroup: 0}
      - {enemyID: tk_t1, count: 1, pathIndex: 0, timeSpawn: 0, timeSpawnGroup: 0}
  - groups: [{enemyID: tk_s1, count: 1, pathIndex: 0, timeSpawn: 0, timeSpawnGroup: 0}]
)");
    Run(1);
    // Set before the call: the wave called by hand still runs, and the hold applies to the one
    // after it.
    GamePlay_SpawnEnemies::Instance()->canCallWave = false;  // a tutorial holds the wave after this one
    GamePlay_SpawnEnemies::Instance()->CallNextWave();
    Run(0.1);
    ASSERT_EQ(calls.size(), 1u);
    // The wave starts at the call, at about 1 s, instead of at the end of the 40 s countdown.
    EXPECT_NEAR(calls[0], 1, 0.05);
    // The three are separate groups of one, so no random wait within a row comes between them.
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 3) << "waits of 0 spawn together";
    // Longer than the 40 s countdown, so the second wave would have called itself by now if it
    // were not held.
    Run(50);
    EXPECT_EQ(calls.size(), 1u) << "a held wave is not offered";
    GamePlay_SpawnEnemies::Instance()->canCallWave = true;
    // Once released, the wave calls itself within the 40 s countdown, with a second to spare.
    Run(41);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(WavesTest, OnStageOneTheNextCountdownWaitsUntilAtMostOneEnemyIsLeft) {
    // Writes its own files and starts the battle itself, because Play() is fixed to stage 2 and
    // the rule tested here belongs to stage 1.
    copy_.Write("data/Normal/DataSpawnMap1.yaml", R"(type: DataSpawnEnemy
waves:
  - groups: [{enemyID: tk_t1, count: 3, pathIndex: 0, timeSpawn: 0, timeSpawnGroup: 0}]
  - groups: [{enemyID: tk_s1, count: 1, pathIndex: 0, timeSpawn: 0, timeSpawnGroup: 0}]
)");
    copy_.Write("scenes/GamePlay.yaml", kCoreOnly);
    GameSetup::stageSelect = 1;
    Start(5, copy_.root());
    ASSERT_TRUE(engine().LoadSceneNow("GamePlay"));
    // On this stage the countdown is 20 s, which leaves one second for the three enemies to
    // appear.
    Run(21);
    EXPECT_EQ(GamePlay_Data::WaveCurrent(), 1);
    EXPECT_EQ(GamePlay_Data::CountEnemies(), 3);
    // A second countdown of 20 s would have run out in this time, so the wave number staying at 1
    // shows that it has not begun.
    Run(25);
    EXPECT_EQ(GamePlay_Data::WaveCurrent(), 1) << "three enemies on the field hold the countdown";
    // Two of them go: the countdown of 20 s starts then.
    std::vector<engine::GameObject*> alive;
    scene().ForEachObject([&](engine::GameObject& o) {
        // Inactive objects are passed over, so the list matches the enemies on the field. Killing
        // two of the three then leaves exactly the one that the rule allows.
        if (o.activeInHierarchy() && o.Get<Enemy_Healthy>()) alive.push_back(&o);
    });
    ASSERT_EQ(alive.size(), 3u);
    alive[0]->Get<IDamageable>()->TakeDamage(nullptr, 1e6f);
    alive[1]->Get<IDamageable>()->TakeDamage(nullptr, 1e6f);
    // 19 s after the kills the countdown is still running; with the next 1.5 s it has passed its
    // 20 s.
    Run(19);
    EXPECT_EQ(GamePlay_Data::WaveCurrent(), 1);
    Run(1.5);
    EXPECT_EQ(GamePlay_Data::WaveCurrent(), 2);
}

class WaveCheckTest : public ContentCheckTest {};

// The base case for the tests below: content with nothing changed gives no errors, so the ones
// found there come from what those tests write.
TEST_F(WaveCheckTest, TheGamesOwnTablesPass) {
    auto errors = Check();
    EXPECT_TRUE(errors.empty()) << All(errors);
}

TEST_F(WaveCheckTest, AMapWhosePointNoViewKeepsInSightFails) {
    // The first map with its first gun point moved so far out that no view close enough to play in shows
    // it with the rest of the map clear of the interface.
    std::ifstream in(engine::BuiltContentDir() / "templates/maps/map01.yaml");
    std::string map((std::istreambuf_iterator<char>(in)), {});
    size_t at = map.find("  GunPoint (5): {position: [");
    // Stops the test here if the map's text no longer has this point in this form, before the
    // position is used for the edit.
    ASSERT_NE(at, std::string::npos);
    size_t end = map.find(']', at);
    // The replaced stretch runs from the start of the entry through the closing bracket, and the
    // new text brings its own bracket. The rest of the line stays as it was.
    map.replace(at, end - at + 1, "  GunPoint (5): {position: [-34, 0, 0]");
    copy_.Write("templates/maps/map01.yaml", map);
    auto errors = Check();
    // One and the same error has to name the file, the map and the reason and carry a line number.
    // Matches spread over several errors do not count.
    bool found = false;
    for (auto& e : errors)
        found |= e.file == "templates/maps/map01.yaml" && e.message.find("of map maps/map01 at") != std::string::npos &&
                 e.message.find("falls under the battle's interface") != std::string::npos && e.line > 0;
    EXPECT_TRUE(found) << All(errors);
}

// The faults are spread over several files and checked in one go, so the test also shows that one
// broken file does not keep the others from being reported.
TEST_F(WaveCheckTest, BrokenTablesAndMapsFailWithFileAndLine) {
    // The air kind is given a template, so that only its missing path is wrong.
    copy_.Write("data/enemies/pl_t1.yaml", R"(type: EnemyDatabase
enemyID: pl_t1
enemyName: Dart
movementType: air
wayType: normal
source: enemies/tk_s1
data: {maxHp: 80, speedMovement: 1.6, price: 6}
)");
    // A kind whose entry names no battle template.
    copy_.Write("data/enemies/tk_t5.yaml", R"(type: EnemyDatabase
enemyID: tk_t5
enemyName: Mender
movementType: road
wayType: normal
data: {maxHp: 320, speedMovement: 0.8, price: 20}
)");
    copy_.Write("data/Normal/DataSpawnMap2.yaml", R"(# Broken on purpose.
type: DataSpawnEnemy
waves:
  - groups:
      - {enemyID: tk_s1, count: 3, pathIndex: 0, timeSpawn: 1, timeSpawnGroup: 0}
      - {enemyID: tk_t5, count: 2, pathIndex: 0, timeSpawn: 1, timeSpawnGroup: 0}
  - groups:
      - {enemyID: pl_t1, count: 2, pathIndex: 0, timeSpawn: 1, timeSpawnGroup: 0}
      - {enemyID: tk_s1, count: 0, pathIndex: 0, timeSpawn: 1, timeSpawnGroup: 0}
  - groups:
      - {enemyID: nobody, count: 1}
)");
    copy_.Write("data/Normal/DataSpawnMapX.yaml", "type: DataSpawnEnemy\nwaves: []\n");
    // An empty wave, one that sends too many and one that takes too long; a stage past the map's last; and
    // a stage of the map left without its table.
    copy_.Write("data/Normal/DataSpawnMap12.yaml", R"(type: DataSpawnEnemy
waves:
  - groups: []
  - groups:
      - {enemyID: tk_s1, count: 60, pathIndex: -1, timeSpawn: 0.5, timeSpawnGroup: 0}
      - {enemyID: tk_t1, count: 41, pathIndex: -1, timeSpawn: 0.5, timeSpawnGroup: 2}
  - groups:
      - {enemyID: tk_t20, count: 60, pathIndex: -1, timeSpawn: 4.1, timeSpawnGroup: 0}
  - groups:
      - {enemyID: tk_t1, count: 100, pathIndex: -1, timeSpawn: 2.3, timeSpawnGroup: 9}
)");
    copy_.Write("data/Normal/DataSpawnMap81.yaml", R"(type: DataSpawnEnemy
waves:
  - groups:
      - {enemyID: tk_s1, count: 3, pathIndex: -1, timeSpawn: 1, timeSpawnGroup: 0}
)");
    // Stage 37 remains playable on its map, so taking its table away has to be noticed from the
    // map's side.
    copy_.Remove("data/Normal/DataSpawnMap37.yaml");
    copy_.Write("data/Arena/DataSpawnMap11.yaml", R"(type: DataSpawnEnemy
waves:
  - groups:
      - {enemyID: tk_s1, count: 3, pathIndex: -1, timeSpawn: 1, timeSpawnGroup: 0}
)");
    // The map has road paths and no air path, which is what makes the pl_t1 group of the stage 2
    // table wrong. Road1 is just 0.5 long.
    copy_.Write("templates/maps/map02.yaml", R"(# A map with a road and no gun point.
name: Map02
components:
  MapArt: {world: canyon, seed: 21}
children:
  Road0: {Path: {movement: road, way: normal, points: [[-11.5, 3.5], [8.9, -1.5]]}}
  Road1: {Path: {movement: road, way: special, points: [[0, 0], [0.5, 0]]}}
)");
    auto errors = Check();
    const std::string table = "data/Normal/DataSpawnMap2.yaml";
    // Two checks on one line: the message has to name the enemy kind and also say what its entry
    // lacks.
    EXPECT_TRUE(Has(errors, table, 6, "enemy kind 'tk_t5'")) << All(errors);
    EXPECT_TRUE(Has(errors, table, 6, "lacks `source`")) << All(errors);
    EXPECT_TRUE(Has(errors, table, 8, "takes air paths of the normal way, which map maps/map02")) << All(errors);
    EXPECT_TRUE(Has(errors, table, 9, "count of at least 1")) << All(errors);
    EXPECT_TRUE(Has(errors, table, 11, "expected one of: none, tk_t1")) << All(errors);
    EXPECT_TRUE(Has(errors, "templates/maps/map02.yaml", 2, "has no gun point")) << All(errors);
    EXPECT_TRUE(Has(errors, "templates/maps/map02.yaml", 7, "road Road1 of map maps/map02 is too short")) << All(errors);
    EXPECT_TRUE(Has(errors, "data/Normal/DataSpawnMapX.yaml", 1, "Normal/DataSpawnMap3")) << All(errors);
    const std::string twelve = "data/Normal/DataSpawnMap12.yaml";
    EXPECT_TRUE(Has(errors, twelve, 3, "wave 1 has no group")) << All(errors);
    // The limit applies to the wave and not to a group: 60 + 41 = 101.
    EXPECT_TRUE(Has(errors, twelve, 4, "wave 2 sends 101 enemies; a wave sends at most 100")) << All(errors);
    // 60 enemies at 4.1 s each make 246 s.
    EXPECT_TRUE(Has(errors, twelve, 7, "wave 3 takes 246 s")) << All(errors);
    // 100 x 2.3 + 9 = 239 s. With exactly 100 enemies this wave also shows that the limit on
    // numbers is inclusive.
    EXPECT_FALSE(Has(errors, twelve, 9, "wave 4")) << "100 enemies in 239 s are within bounds\n" << All(errors);
    EXPECT_TRUE(Has(errors, "data/Normal/DataSpawnMap81.yaml", 1, "beyond the last stage of normal mode, 80"))
        << All(errors);
    EXPECT_TRUE(Has(errors, "data/Arena/DataSpawnMap11.yaml", 1, "beyond the last stage of arena mode, 10"))
        << All(errors);
    bool missing = false;
    // A table that does not exist has no line to point at, so the error is placed in
    // ResourcesData.yaml. The whole message is compared, not a part of it.
    for (auto& e : errors)
        missing |= e.file == "data/ResourcesData.yaml" && e.line > 0 &&
                   e.message == "stage 37 can be played in normal mode but has no wave table Normal/DataSpawnMap37";
    EXPECT_TRUE(missing) << All(errors);
    int gunPointErrors = 0;
    // Adds 1 for each error with this text, so a repeat of the map's error would make the count 2.
    for (auto& e : errors) gunPointErrors += e.message.find("has no gun point") != std::string::npos;
    EXPECT_EQ(gunPointErrors, 1) << "a broken map is reported once, whichever tables use it";
}

}  // namespace
}  // namespace battle_test
