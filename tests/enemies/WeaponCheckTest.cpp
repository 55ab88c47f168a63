// The content check of armed kinds: a wave table that sends a kind whose template is wrong for it, or whose
// weapon fires the wrong thing or has no finder, fails with the table's file and line.
#include "battle/BattleFixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace battle_test {
namespace {

class WeaponCheckTest : public ContentCheckTest {
protected:
    /// A fault of a kind's template is told once, at the first group of any table that sends the kind: a
    /// wave table's file and a line in it.
    static bool AtSomeGroup(const std::vector<engine::ContentError>& errors, const std::string& says) {
        for (auto& e : errors)
            if (e.file.rfind("data/", 0) == 0 && e.file.find("/DataSpawnMap") != std::string::npos && e.line > 1 &&
                e.message.find(says) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(WeaponCheckTest, AWrongWeaponOrBodyFailsAtTheGroupThatSendsIt) {
    // The light tank's machine gun swapped for a cannon that fires a laser bolt; the lancer's weapon moved
    // to an object without a finder; the gunship wearing the bomber's data; and a kind the catalog lacks.
    copy_.Write("templates/enemies/tk_t0.yaml", R"(base: enemies/turret_tank
Enemy_Data: {database: enemies/tk_t0}
children:
  Body:
    children:
      Turret:
        Enemy_Attack_CannonsGun: {body: Body/Turret, head: Body/Head, startDirection: [1, 0], rocketSource: fx/enemies/laser_bolt}
)");
    copy_.Write("templates/enemies/tk_t8.yaml", R"(base: enemies/turret_tank
Enemy_Data: {database: enemies/tk_t8}
children:
  Body:
    children:
      Lance:
        Enemy_Attack_LaserGun: {head: Body/Head, laserSource: fx/enemies/laser_bolt}
)");
    copy_.Write("templates/enemies/pl_t3.yaml", "base: enemies/pl_t4\n");
    copy_.Write("data/Normal/DataSpawnMap6.yaml", R"(type: DataSpawnEnemy
waves:
  - groups:
      - {enemyID: tk_t0, count: 2, pathIndex: -1, timeSpawn: 1, timeSpawnGroup: 0}
      - {enemyID: tk_t8, count: 2, pathIndex: -1, timeSpawn: 1, timeSpawnGroup: 0}
  - groups:
      - {enemyID: pl_t3, count: 2, pathIndex: -1, timeSpawn: 1, timeSpawnGroup: 0}
      - {enemyID: tk_t99, count: 1, pathIndex: -1, timeSpawn: 1, timeSpawnGroup: 0}
)");
    auto errors = Check();
    const std::string table = "data/Normal/DataSpawnMap6.yaml";
    EXPECT_TRUE(AtSomeGroup(errors, "template enemies/tk_t0 has a weapon on Turret whose `rocketSource` "
                                    "fx/enemies/laser_bolt is no BulletCannons shell"))
        << All(errors);
    EXPECT_TRUE(AtSomeGroup(errors, "template enemies/tk_t8 has a weapon on Lance with no target finder beside it"))
        << All(errors);
    EXPECT_TRUE(AtSomeGroup(errors, "template enemies/pl_t3 must carry `Enemy_Data: {database: enemies/pl_t3}`, "
                                    "not 'enemies/pl_t4'"))
        << All(errors);
    EXPECT_TRUE(Has(errors, table, 8, "expected one of: none, tk_t1")) << All(errors);
    int told = 0;
    for (auto& e : errors) told += e.message.find("template enemies/tk_t0 ") != std::string::npos;
    EXPECT_EQ(told, 1) << "once, however many tables send the light tank";
}

TEST_F(WeaponCheckTest, ASpawnerNamingAnUnknownChildFailsAtItsOwnLine) {
    // The carrier's template as it stands, but for the kind it sets down: one the catalog lacks.
    std::ifstream in(copy_.root() / "templates/enemies/tk_t10.yaml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("Enemy_SpawnChild: {spawnID: tk_s1");
    ASSERT_NE(at, std::string::npos);
    int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
    text.replace(at, std::string("Enemy_SpawnChild: {spawnID: tk_s1").size(), "Enemy_SpawnChild: {spawnID: tk_s9");
    copy_.Write("templates/enemies/tk_t10.yaml", text);
    auto errors = Check();
    EXPECT_TRUE(Has(errors, "templates/enemies/tk_t10.yaml", line, "expected one of")) << All(errors);
}

}  // namespace
}  // namespace battle_test
