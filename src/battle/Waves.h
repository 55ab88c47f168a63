#pragma once
// The wave engine: a stage's wave table turned into enemies on the map.
#include <map>
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "battle/Screen.h"

namespace engine {
class Random;
}

namespace redoubt {

/// A stage's waves for one game mode: content/data/<Mode>/DataSpawnMap<stage>.yaml ("Normal", "Tournament",
/// "Arena", "TryHero"). Waves are played in order; each expands its groups in order.
class DataSpawnEnemy : public engine::DataAsset {
public:
    struct Group {
        EnemyID enemyID = EnemyID::none;
        int count = 0;
        int pathIndex = 0;          ///< Which path of the kind's way and movement type; -1 picks at random.
        float timeSpawn = 0;        ///< Seconds before the first enemy of each row.
        float timeSpawnGroup = 0;   ///< Seconds more before the group's first enemy.
        FIELDS(enemyID, count, pathIndex, timeSpawn, timeSpawnGroup)
    };
    struct Wave {
        std::vector<Group> groups;
        FIELDS(groups)
    };
    std::vector<Wave> waves;

    // Settings of the tool the tables were first made with; the game reads none of them.
    std::vector<std::string> enemyDatabases;
    std::vector<int> enemyDatabasesCount;
    int maxWave = 0;
    engine::Vec2 timeGroup{2, 4};
    int maxEnemiesInWave = 50;
    float distanceRow = 0.5f;
    struct EnemyIDs {
        std::vector<EnemyID> enemyIDs;
        FIELDS(enemyIDs)
    };
    std::vector<EnemyIDs> listEnemyIDs;
    /// Bosses that belong to the map in this stage's battles rather than to a wave: each is placed under the
    /// map when it loads and runs on its own from there.
    std::vector<engine::TemplateRef> bossSources;
    FIELDS(waves, enemyDatabases, enemyDatabasesCount, maxWave, timeGroup, maxEnemiesInWave, distanceRow, listEnemyIDs,
           bossSources)

    /// The most a wave may send, and the longest it may take to send them on a road of one lane (every
    /// enemy then waits its group's `timeSpawn`): beyond these a wave overruns the next one's call.
    static constexpr int kMostEnemiesInWave = 100;
    static constexpr float kLongestWave = 240;

    /// "Normal/DataSpawnMap3"; empty for a mode without tables.
    static std::string NameFor(GameMode mode, int stage);
    /// Every enemy kind must be in the catalog with a template, and every map the stage may be fought on must
    /// have a path of the kind's way and movement type and a gun point. No wave may be empty or overlong, no
    /// table may lie beyond its mode's last stage, and every stage a mode can play must have its table.
    void Check(engine::DataCheck& check) const override;

    /// A rule on a kind's battle template, built in the check's scratch scene: it says what is wrong (empty:
    /// nothing). Enemy parts built above the battle core (weapons and the like) add theirs at start-up, and
    /// each table's check asks them once per kind, reporting at the group that names the kind.
    using KindRule = std::string (*)(engine::GameObject& root, const EnemyDatabase& kind, engine::DataCheck& check);
    static std::vector<KindRule>& KindRules();

    /// What is wrong where a map carries a boss: the place in the map's file and why (an empty reason: nothing).
    struct MapFault {
        std::string fieldPath;
        std::string reason;
    };
    /// What a rule on a boss of `bossSources` is asked about: the boss's template and one map the stage may be
    /// fought on, both built in the check's scratch scene. A rule ignores bosses of other kinds and reports
    /// what it finds through `check`, or through one of the two helpers.
    struct MapBossCheck {
        engine::GameObject& boss;
        const std::string& bossName;  ///< the boss's template, "bosses/crawler/crawler"
        engine::GameObject& map;
        const std::string& mapName;   ///< the map's template, "maps/map05"
        int stage;                    ///< the stage that drew the map
        const std::string& table;     ///< the wave table, "Normal/DataSpawnMap30"
        const std::string& tableField;  ///< where the table names the boss, "bossSources.0"
        engine::DataCheck& check;
        /// Reports a fault in the map's file.
        void InMap(const MapFault& fault) const;
        /// Reports a fault of the boss on this map at the table's line that names the boss.
        void AtTable(const std::string& reason) const;
    };
    /// Boss parts add their rules at start-up; each is asked once per boss and map.
    using MapBossRule = void (*)(const MapBossCheck& c);
    static std::vector<MapBossRule>& MapBossRules();
};

/// One timed spawn of the wave being prepared.
struct EnemyPack {
    const EnemyDatabase* database = nullptr;
    int pathIndex = 0;
    int laneIndex = 0;
    float timeSpawn = 0;  ///< Seconds to wait before this enemy, after the one before.
};

/// The battle's wave engine. It waits for the opening camera move, loads the stage's table for the mode,
/// and then, wave by wave: expands the wave into timed spawns, waits for the wave to be called (in
/// tournament and arena at once; otherwise by the next-wave button, or a wave-direction marker, or, without
/// a button, by itself after the next-wave time), and sends the enemies from the pool onto their lanes.
/// After the last wave it waits for the field to clear and ends the battle as a victory.
class GamePlay_SpawnEnemies : public engine::Component {
public:
    std::string buttonNextWave;  ///< Scene path of the next-wave button; empty: whichever the scene has.
    bool canCallWave = true;     ///< A tutorial clears it to hold the next wave before its countdown.
    bool canAllEnemies = false;  ///< The last wave has been sent.
    bool canCallEnemies = false; ///< The wave waiting has been called.
    bool tutorialBlocking = false;
    FIELDS(buttonNextWave, canCallWave, canAllEnemies, canCallEnemies, tutorialBlocking)

    static GamePlay_SpawnEnemies* Instance();

    void CallNextWave() { canCallEnemies = true; }
    /// A copy of the kind's template from the pool, not yet initialised.
    engine::GameObject* GetEnemy(EnemyID id);
    const std::vector<EnemyPack>& enemyPacks() const { return enemyPacks_; }
    const DataSpawnEnemy* table() const { return table_.get(); }

    /// The timed spawns of one group of wave `w` (0-based) of `maxWave`, on the kind's paths: rows as wide
    /// as the chosen path has lanes, a lone row of an even count leaving an odd road's centre lane free.
    /// A path index of -1 is drawn from `random` (in a normal battle at the normal level, from the first
    /// path only in the first 30 % of the waves and from the first two until 60 %) and kept in the group.
    static void ExpandGroup(DataSpawnEnemy::Group& group, const EnemyDatabase& database,
                            const std::vector<const Lanes*>& paths, int w, int maxWave, GameMode mode, GameLevel level,
                            engine::Random& random, std::vector<EnemyPack>& out);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine IESpawn();
    engine::Routine IECallByItself(int wave, float seconds);
    INextWaveButton* Button() const;
    void PrepareWave(int w);
    void Spawn(const EnemyPack& pack);

    std::map<EnemyID, const EnemyDatabase*> enemyDatabases_;
    std::vector<EnemyPack> enemyPacks_;
    std::unique_ptr<DataSpawnEnemy> table_;  ///< The battle's own copy: path picks written back stay in it.
    int calledWave_ = -1;
};

}  // namespace redoubt
