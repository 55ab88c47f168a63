/*
 * Checks wave tables against the catalog and the maps, and plays them in battle. Checking takes
 * the mode and stage from the table's name, builds the maps that stage may use, then tests bosses,
 * waves and groups against them. In play, one long routine copies the stage's table and takes each
 * wave through the same order: expand its groups into timed packs, wait for the call, then spawn
 * the packs from the pool. The routine shares flags such as `canCallEnemies` with buttons and
 * tutorials, and the enemy count in `GamePlay_Data` with the battle. That count has to fall to
 * zero after the last wave before victory is called.
 */
#include "battle/Waves.h"

#include "battle/SafeArea.h"

#include <algorithm>
#include <fmt/format.h>
#include <set>
#include <spdlog/spdlog.h>

#include "battle/Enemy.h"
#include "battle/GamePlay.h"
#include "battle/Map.h"
#include "battle/PathMovement.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Catalog.h"
#include "proof/Proof.h"

namespace redoubt {

REGISTER_DATA(DataSpawnEnemy)
REGISTER_COMPONENT(GamePlay_SpawnEnemies)

using engine::GameObject;

namespace {
engine::Ref<GamePlay_SpawnEnemies> g_spawner;

// Null for a mode without tables. `NameFor` turns that into an empty name, and `IESpawn` then
// finds no asset and sends nothing.
const char* ModeFolder(GameMode mode) {
    switch (mode) {
        case GameMode::normal: return "Normal";
        case GameMode::tournament: return "Tournament";
        case GameMode::arena: return "Arena";
        case GameMode::tryHero: return "TryHero";
        default: return nullptr;
    }
}
}  // namespace

// ---- DataSpawnEnemy

std::string DataSpawnEnemy::NameFor(GameMode mode, int stage) {
    const char* folder = ModeFolder(mode);
    return folder ? fmt::format("{}/DataSpawnMap{}", folder, stage) : std::string();
}

namespace {

/// What a map template offers the wave tables, read from its unwoken copy.
struct MapOffer {
    std::set<std::pair<WayType, MovementType>> ways;
    bool gunPoint = false;
    std::vector<std::string> shortRoads;
};

// Roads are read from the direct children of "Paths", or of the root when the map has no such
// child; a `Path` nested deeper is not seen. The gun points are searched through the whole map.
MapOffer ReadMap(GameObject& root) {
    MapOffer offer;
    GameObject* holder = root.Find("Paths");
    for (GameObject* child : holder ? holder->children() : root.children())
        if (auto* p = child->Get<Path>()) {
            offer.ways.insert({p->way, p->movement});
            // A road without lanes, or whose first lane has no points, still counts as offered in
            // `ways`, so it is reported once as too short and not also as a missing way.
            const Lanes& lanes = p->GetPath();
            if (lanes.empty() || lanes[0].empty()) offer.shortRoads.push_back(child->name);
        }
    std::vector<GunPoint*> points;
    root.GetAllInChildren(points, true);
    offer.gunPoint = !points.empty();
    return offer;
}

}  // namespace

// Findings are reported and the check goes on where it can, so one run shows as many faults as
// possible. `FirstTime` keys guard the tests on things that several tables share, such as maps and
// enemy templates, which would otherwise be reported again for each table.
void DataSpawnEnemy::Check(engine::DataCheck& check) const {
    // The stage and mode come from the asset's own name.
    GameMode mode = GameMode::normal;
    int stage = 0;
    bool named = false;
    for (GameMode m : {GameMode::normal, GameMode::tournament, GameMode::arena, GameMode::tryHero}) {
        std::string prefix = fmt::format("{}/DataSpawnMap", ModeFolder(m));
        // `rfind` with position 0 matches only at the start of the name, so this is a prefix test.
        if (assetName.rfind(prefix, 0) == 0) {
            std::string digits = assetName.substr(prefix.size());
            // At most four digits, which also keeps `stoi` from overflowing.
            // "Normal/DataSpawnMap12" gives stage 12; "Normal/DataSpawnMap" and
            // "Normal/DataSpawnMap1b" are refused here, and stage 0 just below.
            if (!digits.empty() && digits.size() < 5 && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
                mode = m;
                stage = std::stoi(digits);
                named = stage >= 1;
            }
        }
    }
    if (!named) {
        check.Error("", fmt::format("a wave table is named <Mode>/DataSpawnMap<stage>, as Normal/DataSpawnMap3; "
                                    "'{}' is not",
                                    assetName));
        // Nothing further can be tested without a mode and stage, since they choose the maps.
        return;
    }
    if (waves.empty()) check.Error("waves", "expected at least one wave");

    // The stages each mode can be played on: a table beyond the last is never played and is most likely
    // misnamed, and every stage that can be played needs its table.
    const ResourcesData& stages = ResourcesData::Instance();
    // Tournament and arena share one stage count. The hero trial has one stage per entry of its
    // own list.
    auto lastStage = [&stages](GameMode m) {
        switch (m) {
            case GameMode::normal: return stages.GetCountStage();
            case GameMode::tournament:
            case GameMode::arena: return stages.GetCountStageTournament();
            case GameMode::tryHero: return int(stages.GetMapTryHeroDatabases().size());
            default: return 0;
        }
    };
    if (int last = lastStage(mode); stage > last)
        check.Error("", fmt::format("stage {} is beyond the last stage of {} mode, {}: no battle plays this table",
                                    stage, NameOf(mode), last));
    // This looks at the tables of all four modes, not just this one, so it is done under a single
    // key.
    if (check.FirstTime("every-stage-has-a-table")) {
        // `lists` runs parallel to `modes`: entry m names the catalog list that makes the stages
        // of mode m playable. Stages count from 1 and list entries from 0, so a missing table for
        // normal stage 3 is reported at mapDatabases.2.
        const char* lists[] = {"mapDatabases", "mapTournamentNormalDatabases", "mapTournamentNormalDatabases",
                               "mapTryHeroDatabases"};
        GameMode modes[] = {GameMode::normal, GameMode::tournament, GameMode::arena, GameMode::tryHero};
        for (int m = 0; m < 4; ++m)  // the hero trial plays stage 1 alone
            for (int s = 1; s <= (modes[m] == GameMode::tryHero ? 1 : lastStage(modes[m])); ++s)
                if (std::string name = NameFor(modes[m], s); !engine::Content::Get().HasData(name))
                    check.ErrorIn("data/ResourcesData.yaml", fmt::format("{}.{}", lists[m], s - 1),
                                  fmt::format("stage {} can be played in {} mode but has no wave table {}", s,
                                              NameOf(modes[m]), name));
    }

    // The maps a battle on this stage may be fought on.
    const std::vector<int> mapStages = GamePlay_LoadMap::MapStages(stage);
    // `stage` here is the stage the map was drawn for, which can differ from the stage of the
    // table being checked.
    struct Fought {
        std::string name;
        int stage;
        MapOffer offer;
    };
    // The roads a boss of the table lays over each map (`MapOverlay`) are the map's in its battles.
    std::vector<GameObject*> overlays;
    // Empty and unbuildable sources are passed over silently here; the loop over `bossSources`
    // further down reports them.
    for (const engine::TemplateRef& source : bossSources)
        if (GameObject* boss = source.empty() ? nullptr : check.Build(source.name); boss && boss->Get<MapOverlay>())
            overlays.push_back(boss);
    std::vector<Fought> maps;
    for (int s : mapStages) {
        std::string name = GamePlay_LoadMap::MapTemplate(mode, s);
        if (name.empty()) {
            check.Error("", fmt::format("stage {} has no map to be fought on", s));
            continue;
        }
        GameObject* root = check.Build(name);
        if (!root) continue;
        // The map's own roads are read first, then the roads of each boss overlay are added, so a
        // kind that can walk only on an overlay's road still passes the way test at the end.
        maps.push_back({name, s, ReadMap(*root)});
        for (GameObject* overlay : overlays)
            if (GameObject* part = MapOverlay::PartFor(*overlay, root->name))
                for (Path* road : MapOverlay::RoadsOf(*part)) maps.back().offer.ways.insert({road->way, road->movement});
        const Fought& f = maps.back();
        std::string file = fmt::format("templates/{}.yaml", name);
        // The fault is tested before `FirstTime`, so the key is used up only when there is
        // something to report.
        if (!f.offer.gunPoint && check.FirstTime("gunpoint:" + name))
            check.ErrorIn(file, "", fmt::format("map {} has no gun point (a child with a GunPoint, as "
                                                "`base: world/gunpoint`)",
                                                name));
        for (auto& road : f.offer.shortRoads)
            if (check.FirstTime("road:" + name + "/" + road))
                check.ErrorIn(file, "children." + road,
                              fmt::format("road {} of map {} is too short for lanes: it needs three points "
                                          "after resampling",
                                          road, name));
    }

    // Once for every stage's own map: the roads and points stay clear of the battle's interface.
    if (check.FirstTime("safe-area")) {
        std::vector<std::string> own;
        for (int s = 1; s <= 10; ++s)
            if (std::string name = GamePlay_LoadMap::MapTemplate(GameMode::normal, s); !name.empty()) own.push_back(name);
        CheckSafeArea(check, own);
    }

    // The map's own bosses: every map the stage may be fought on must have what each of them needs.
    for (size_t b = 0; b < bossSources.size(); ++b) {
        const engine::TemplateRef& source = bossSources[b];
        std::string at = fmt::format("bossSources.{}", b);
        if (source.empty()) {
            check.Error(at, "expected the template of a boss");
            continue;
        }
        GameObject* boss = check.Build(source.name);
        if (!boss) {
            check.Error(at, fmt::format("no boss template '{}'", source.name));
            continue;
        }
        for (const Fought& f : maps) {
            // The key joins boss and map, so a pair that appears in several tables is judged once,
            // and its report names the table that came to it first.
            if (!check.FirstTime("boss:" + source.name + "@" + f.name)) continue;
            GameObject* root = check.Build(f.name);
            if (!root) continue;
            // The struct holds references to locals of this loop, so a rule must not keep it after
            // returning.
            MapBossCheck c{*boss, source.name, *root, f.name, f.stage, assetName, at, check};
            for (MapBossRule rule : MapBossRules()) rule(c);
        }
    }

    const ResourcesData& catalog = ResourcesData::Instance();
    for (size_t w = 0; w < waves.size(); ++w) {
        if (waves[w].groups.empty()) check.Error(fmt::format("waves.{}", w), fmt::format("wave {} has no group", w + 1));
        // Totals for the whole wave, compared with the two limits after the loop. A group of 10
        // with `timeSpawn` 2 and `timeSpawnGroup` 5 adds 10 enemies and 5 + 10 * 2 = 25 seconds.
        // Negative counts add zero, so they cannot hide an excess in another group.
        int sent = 0;
        float seconds = 0;
        for (const Group& g : waves[w].groups) {
            sent += std::max(0, g.count);
            seconds += g.timeSpawnGroup + float(std::max(0, g.count)) * g.timeSpawn;
        }
        if (sent > kMostEnemiesInWave)
            check.Error(fmt::format("waves.{}", w), fmt::format("wave {} sends {} enemies; a wave sends at most {}",
                                                                w + 1, sent, kMostEnemiesInWave));
        if (seconds > kLongestWave)
            check.Error(fmt::format("waves.{}", w),
                        fmt::format("wave {} takes {:.0f} s to send on a road of one lane; a wave takes at most {:.0f} s",
                                    w + 1, seconds, kLongestWave));
        for (size_t g = 0; g < waves[w].groups.size(); ++g) {
            const Group& group = waves[w].groups[g];
            std::string at = fmt::format("waves.{}.groups.{}", w, g);
            if (group.count <= 0) check.Error(at + ".count", "expected a count of at least 1");
            if (group.pathIndex < -1) check.Error(at + ".pathIndex", "expected a path index, or -1 for a random one");
            if (group.timeSpawn < 0 || group.timeSpawnGroup < 0) check.Error(at, "waits cannot be negative");
            // `kind` stays null both for an unset id and for one the catalog does not know. The
            // `continue` below then skips the template and path tests, which all read from `kind`.
            const EnemyDatabase* kind = group.enemyID == EnemyID::none ? nullptr : catalog.GetEnemyDatabase(group.enemyID);
            if (!kind) {
                check.Error(at + ".enemyID", fmt::format("no enemy kind '{}' in the catalog (ResourcesData's "
                                                         "enemyDatabases)",
                                                         NameOf(group.enemyID)));
                continue;
            }
            if (kind->source.empty()) {
                check.Error(at + ".enemyID", fmt::format("enemy kind '{}' ({}) has no battle template: its catalog "
                                                         "entry lacks `source`",
                                                         NameOf(group.enemyID), kind->assetName));
                continue;
            }
            // Keyed by template name, so a template used by many groups or tables is built and
            // judged once, at the first group that leads to it.
            if (check.FirstTime("kind:" + kind->source.name)) {
                GameObject* root = check.Build(kind->source.name);
                auto* data = root ? root->Get<Enemy_Data>() : nullptr;
                // The template's `Enemy_Data` has to point back to the catalog entry that names
                // the template; otherwise the spawned enemy would carry another kind's data.
                if (root && (!data || data->database != kind->assetName))
                    check.Error(at + ".enemyID",
                                fmt::format("enemy kind '{}': template {} must carry `Enemy_Data: {{database: {}}}`{}",
                                            NameOf(group.enemyID), kind->source.name, kind->assetName,
                                            data ? fmt::format(", not '{}'", data->database) : std::string()));
                if (root)
                    for (KindRule rule : KindRules()) {
                        std::string fault = rule(*root, *kind, check);
                        if (!fault.empty())
                            check.Error(at + ".enemyID", fmt::format("enemy kind '{}': template {} {}", NameOf(group.enemyID),
                                                                     kind->source.name, fault));
                    }
            }
            // No `FirstTime` here: the fault lies in the group's choice of kind, so each group is
            // reported for each map that lacks its road.
            for (const Fought& f : maps)
                if (!f.offer.ways.count({kind->wayType, kind->movementType}))
                    check.Error(at + ".enemyID",
                                fmt::format("enemy kind '{}' takes {} paths of the {} way, which map {} (stage {}) "
                                            "lacks",
                                            NameOf(group.enemyID), NameOf(kind->movementType), NameOf(kind->wayType),
                                            f.name, f.stage));
        }
    }
}

// An empty reason means no fault, so a rule can pass on its result without testing it first.
void DataSpawnEnemy::MapBossCheck::InMap(const MapFault& fault) const {
    if (fault.reason.empty()) return;
    check.ErrorIn(fmt::format("templates/{}.yaml", mapName), fault.fieldPath,
                  fmt::format("map {} (stage {}) cannot carry the boss {} of {}: {}", mapName, stage, bossName, table,
                              fault.reason));
}

void DataSpawnEnemy::MapBossCheck::AtTable(const std::string& reason) const {
    if (reason.empty()) return;
    check.Error(tableField, fmt::format("boss {} on map {} (stage {}): {}", bossName, mapName, stage, reason));
}

// The list is a function-local static, built on the first call. Rules can therefore be added from
// static initialisers in other source files, whatever order those run in.
std::vector<DataSpawnEnemy::MapBossRule>& DataSpawnEnemy::MapBossRules() {
    static std::vector<MapBossRule> rules;
    return rules;
}

// Built on first use for the same reason as `MapBossRules`.
std::vector<DataSpawnEnemy::KindRule>& DataSpawnEnemy::KindRules() {
    static std::vector<KindRule> rules;
    return rules;
}

// ---- GamePlay_SpawnEnemies

GamePlay_SpawnEnemies* GamePlay_SpawnEnemies::Instance() { return g_spawner.Get(); }

void GamePlay_SpawnEnemies::Awake() { g_spawner = this; }

// Clears the shared reference only if it still points here, so destroying an old spawner does not
// unhook a newer one that has already woken.
void GamePlay_SpawnEnemies::OnDestroy() {
    if (g_spawner.Get() == this) g_spawner = {};
}

// The kinds are indexed before the routine starts because `PrepareWave` looks them up. `emplace`
// keeps the first entry if two share an id.
void GamePlay_SpawnEnemies::Start() {
    for (const EnemyDatabase* e : ResourcesData::Instance().GetEnemyDatabase())
        if (e) enemyDatabases_.emplace(e->enemyID, e);
    StartRoutine(IESpawn());
}

// Null for a kind that is not in the catalog; `Spawn` handles that.
GameObject* GamePlay_SpawnEnemies::GetEnemy(EnemyID id) {
    auto it = enemyDatabases_.find(id);
    if (it == enemyDatabases_.end()) return nullptr;
    return PoolingManager::GetObjectPooled(it->second->source);
}

// If the named object is found, the search ends there, even when it holds no button. The
// scene-wide lookup is used only when no path is set or the path leads nowhere.
INextWaveButton* GamePlay_SpawnEnemies::Button() const {
    if (!buttonNextWave.empty())
        if (GameObject* o = scene().Find(buttonNextWave)) return o->GetInChildren<INextWaveButton>(true);
    return FindScreenPart<INextWaveButton>();
}

// Settles one path for the whole group, then gives each enemy a lane and a wait. It appends to
// `out`, so calling it group by group builds the wave in order.
void GamePlay_SpawnEnemies::ExpandGroup(DataSpawnEnemy::Group& group, const EnemyDatabase& database,
                                        const std::vector<const Lanes*>& paths, int w, int maxWave, GameMode mode,
                                        GameLevel level, engine::Random& random, std::vector<EnemyPack>& out) {
    if (paths.empty()) {
        spdlog::error("Waves: the map has no {} path of the {} way for {}", NameOf(database.movementType),
                      NameOf(database.wayType), NameOf(database.enemyID));
        return;
    }
    int count = int(paths.size());
    int index = group.pathIndex;
    if (index == -1) {
        if (mode == GameMode::normal && level == GameLevel::normal) {
            // With 10 waves, w = 2 gives 0.2 and only path 0; w = 4 gives 0.4 and path 0 or 1; w =
            // 7 gives 0.7 and any path. `Range` leaves out its upper bound, and `min` keeps the
            // draw inside a map with fewer paths.
            float progress = maxWave > 0 ? float(w) / float(maxWave) : 0.f;
            int from = progress < 0.3f ? 1 : progress < 0.6f ? 2 : count;
            index = random.Range(0, std::min(from, count));
            // Writing the pick back replaces the -1, so expanding this group again keeps the same
            // path. Other modes and levels leave the -1 and draw afresh.
            group.pathIndex = index;
        } else {
            index = random.Range(0, count);
        }
    }
    // A table may name a path the map does not have: index 5 on a map with 3 paths becomes 2, the
    // last one.
    index = std::clamp(index, 0, count - 1);
    // At least 1, because the row arithmetic below divides by it.
    int lanes = std::max(1, int(paths[size_t(index)]->size()));
    for (int i = 0; i < group.count; ++i) {
        // `row` is the index of the first enemy in this row. With 3 lanes and 5 enemies, i = 0 to
        // 2 have row 0 and lanes 0, 1, 2. For i = 3 and 4, row is 3 and `inRow` is 2, so the shift
        // below moves them from lanes 0 and 1 to 1 and 2. The shift stays in range, since an even
        // row on an odd road leaves at least one lane over.
        int row = lanes * (i / lanes);
        int inRow = std::min(lanes, group.count - row);
        int lane = i - row;
        if (lanes % 2 == 1 && inRow % 2 == 0) lane += 1;
        // Only a row's first enemy waits the full `timeSpawn`; the rest follow after a short
        // random gap that keeps the row from looking rigid. On a road of one lane each enemy is
        // its own row, which is the case the check's time limit counts.
        float wait = i == row ? group.timeSpawn : random.Range(0.2f, 0.5f);
        if (i == 0) wait += group.timeSpawnGroup;
        out.push_back({&database, index, lane, wait});
    }
}

// The groups are taken by reference so that a path pick is stored in `table_`. The local generator
// is used only when no random service is installed. A group of unknown kind is logged and left
// out, and the rest of the wave goes on.
void GamePlay_SpawnEnemies::PrepareWave(int w) {
    enemyPacks_.clear();
    engine::Random fallback;
    engine::Random& random = engine::Services::random ? *engine::Services::random : fallback;
    for (auto& group : table_->waves[size_t(w)].groups) {
        auto it = enemyDatabases_.find(group.enemyID);
        if (it == enemyDatabases_.end()) {
            spdlog::error("Waves: no enemy kind {} in the catalog", NameOf(group.enemyID));
            continue;
        }
        const EnemyDatabase& db = *it->second;
        ExpandGroup(group, db, Map::GetPaths(db.wayType, db.movementType), w, GamePlay_Data::MaxWave(),
                    GameSetup::gameMode, GameSetup::gameLevel, random, enemyPacks_);
    }
}

// Something else may have called the wave during the wait. `calledWave_` is then -1 or a later
// wave, and the test stops this old timer from calling the wrong one.
engine::Routine GamePlay_SpawnEnemies::IECallByItself(int wave, float seconds) {
    co_await engine::Seconds(seconds);
    if (calledWave_ == wave) CallNextWave();
}

void GamePlay_SpawnEnemies::Spawn(const EnemyPack& pack) {
    GameObject* e = GetEnemy(pack.database->enemyID);
    if (!e) {
        spdlog::error("Waves: cannot make an enemy of kind {}", NameOf(pack.database->enemyID));
        // `IESpawn` has already counted this enemy. Without taking it back, the count would never
        // reach zero and the battle could not end.
        GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
        return;
    }
    // A pooled copy comes uninitialised, so it is set up first, then placed on the first point of
    // its lane and handed to its motor.
    if (auto* init = e->Get<ObjectInit>()) init->Init();
    else PoolingObject::InitObject(*e);
    const auto& paths = Map::GetPaths(pack.database->wayType, pack.database->movementType);
    const Lanes* lanes = paths.empty() ? nullptr : paths[size_t(std::clamp(pack.pathIndex, 0, int(paths.size()) - 1))];
    int lane = lanes ? std::clamp(pack.laneIndex, 0, int(lanes->size()) - 1) : 0;
    if (lanes && !(*lanes)[size_t(lane)].empty()) e->transform.SetPosition((*lanes)[size_t(lane)][0]);
    if (auto* motor = e->Get<Enemy_Motor>()) motor->SetPath(lanes, lane, 0);
}

// Runs the whole battle as one routine. Without a table it logs and stops, so no wave is sent and
// `CallEndGame` is not reached from here.
engine::Routine GamePlay_SpawnEnemies::IESpawn() {
    if (auto* opening = FindScreenPart<IOpeningView>())
        if (!opening->OpeningComplete()) co_await engine::Until([opening] { return opening->OpeningComplete(); });

    const GameMode mode = GameSetup::gameMode;
    const int stage = GameSetup::stageSelect;
    std::string name = DataSpawnEnemy::NameFor(mode, stage);
    const DataSpawnEnemy* asset = name.empty() ? nullptr : engine::Content::Get().Data<DataSpawnEnemy>(name);
    if (!asset) {
        spdlog::error("Waves: no wave table {} for stage {}", name, stage);
        co_return;
    }
    // A private copy, because `ExpandGroup` writes path picks into it; the loaded asset stays as
    // it was for the next battle.
    table_ = std::make_unique<DataSpawnEnemy>(*asset);
    const int maxWave = int(table_->waves.size());
    GamePlay_Data::SetMaxWave(maxWave);
    const bool calledAtOnce = mode == GameMode::tournament || mode == GameMode::arena;

    for (int w = 0; w < maxWave; ++w) {
        PrepareWave(w);
        // Reset before the holds below, so the previous wave's call does not carry over, while a
        // call made during a hold still counts for this wave.
        canCallEnemies = calledAtOnce;
        if (!canCallWave) co_await engine::Until([this] { return canCallWave; });
        if (tutorialBlocking) co_await engine::Until([this] { return !tutorialBlocking; });

        INextWaveButton* button = Button();
        // Set before the timer starts, since `IECallByItself` compares against it. The timer is
        // only for scenes without a button.
        calledWave_ = w;
        if (button) button->Action(true);
        else if (!canCallEnemies) StartRoutine(IECallByItself(w, GameSetup::timeNextWave()));
        IWaveMarkers* markers = FindScreenPart<IWaveMarkers>();
        if (!canCallEnemies && markers) {
            std::vector<WaveEntrance> entrances;
            for (const EnemyPack& p : enemyPacks_) {
                const auto& paths = Map::GetPaths(p.database->wayType, p.database->movementType);
                if (paths.empty()) continue;
                const Lanes* lanes = paths[size_t(std::clamp(p.pathIndex, 0, int(paths.size()) - 1))];
                const Lane* lane0 = lanes->empty() ? nullptr : &(*lanes)[0];
                // Packs that share a movement type and a road become one entrance, with a count
                // per kind. Roads are told apart by the address of their first lane, so 5 enemies
                // of one kind spread over 3 lanes of one path give one marker with a count of 5.
                auto it = std::find_if(entrances.begin(), entrances.end(), [&](const WaveEntrance& e) {
                    return e.type == p.database->movementType && e.lane == lane0;
                });
                if (it == entrances.end()) {
                    entrances.push_back({p.database->movementType, lane0, {}});
                    it = entrances.end() - 1;
                }
                ++it->enemies[p.database];
            }
            markers->CallDirect(entrances);
        }
        if (!canCallEnemies) co_await engine::Until([this] { return canCallEnemies; });
        // From here a timer still running finds no matching wave and does nothing.
        calledWave_ = -1;
        if (button) button->Idle();
        if (markers) markers->ClearDirect();

        // The first wave is tested first, so a table with a single wave plays "start_wave".
        PlaySound(w == 0 ? "start_wave" : w == maxWave - 1 ? "last_wave" : "next_wave");
        GamePlay_Data::SetWaveCurrent(w + 1);
        if (auto* uis = GamePlay_UIs::Instance()) uis->ActiveWave();

        // The spawns keep to the running sum of their waits from the call, in battle time.
        double due = engine::Time::time;
        std::vector<EnemyPack> packs = enemyPacks_;
        for (const EnemyPack& pack : packs) {
            due += pack.timeSpawn;
            if (engine::Time::time < due) co_await engine::Until([due] { return engine::Time::time >= due; });
            // Counted before the boss pause and before `Spawn`, so the field does not look clear
            // while an enemy is on its way.
            GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
            if (pack.database->boss) {
                if (auto* c = GamePlay_Controller::Instance()) c->CallWarningBoss(GamePlay_Controller::WarningKey(pack.database->enemyID));
                if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(4, 0.05f);
                if (auto* music = FindScreenPart<IBattleMusic>()) music->PlayMusicBoss();
                // The three seconds for the warning go into `due` itself, so the enemies after the
                // boss move back by the same amount.
                due += 3;
                co_await engine::Until([due] { return engine::Time::time >= due; });
            }
            Spawn(pack);
        }
        // On this stage the next wave is not even prepared until fewer than two enemies are left.
        if (GameSetup::IsStage1Normal() && GamePlay_Data::CountEnemies() >= 2)
            co_await engine::Until([] { return GamePlay_Data::CountEnemies() < 2; });
    }
    // Raised before the final wait, so others can tell that nothing more will be sent while
    // enemies are still on the field.
    canAllEnemies = true;
    if (GamePlay_Data::CountEnemies() > 0) co_await engine::Until([] { return GamePlay_Data::CountEnemies() <= 0; });
    if (auto* c = GamePlay_Controller::Instance()) c->CallEndGame(true);
}

}  // namespace redoubt
