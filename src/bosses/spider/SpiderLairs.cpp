/*
 * Checks at data level that each configured lair can host its spider's fight. Check finds the boss
 * in the catalog, then the lair among the boss sources of the stage's wave table, and then holds
 * the lair's part for each map the stage may draw against that map's gun points. CheckFirstHalt
 * looks at the wave table alone, and CheckPods is a separate rule that a static initializer adds
 * for enemy templates. Faults go to the DataCheck with the place in the data they belong to, and
 * checking goes on as far as the pieces found allow.
 */
#include "bosses/spider/SpiderLairs.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "battle/GamePlay.h"
#include "battle/Map.h"
#include "battle/Waves.h"
#include "bosses/spider/SpiderPods.h"
#include "bosses/spider/SpiderT1.h"
#include "bosses/spider/SpiderT2.h"
#include "engine/anim/Animator.h"
#include "engine/content/Content.h"
#include "foundation/Catalog.h"
#include "units/GunPoint.h"

namespace redoubt {

REGISTER_DATA(SpiderLairs)

namespace {

using engine::GameObject;
using engine::Vec2;

// Projects p on the line through a and b and clamps the result to the segment. For a (0, 0), b
// (10, 0) and p (3, 4), t is 30 / 100 = 0.3 and the distance 4; for p (-3, 4), t is clamped to 0
// and the distance is 5. When a and b coincide, t stays 0, which avoids a division by zero and
// measures to a.
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab{b.x - a.x, b.y - a.y};
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.f, 1.f) : 0.f;
    float dx = a.x + ab.x * t - p.x, dy = a.y + ab.y * t - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

/// The first place of the line past `x` going west, where a spider that halts there stands.
bool FirstPastX(const std::vector<Vec2>& line, float x, Vec2& at) {
    // Takes the first sample strictly west of x, not the exact crossing: for x = 5 and samples at
    // 7, 5 and 4.2 it gives the one at 4.2. `at` is left alone when none qualifies.
    for (Vec2 p : line)
        if (p.x < x) {
            at = p;
            return true;
        }
    return false;
}

// `what` is worded to fit into the fault message, which quotes it before the coordinates.
struct FightPlace {
    std::string what;
    Vec2 at;
};

/// What a spider's template must hold for its brain, each fault at its own line: every pod its lists name
/// (a gun pod carries a SpiderGunAction, a rocket pod a SpiderRocketAction with launch points under its
/// barrels), and for the first spider the four gun pods that shield her body at the easiest level.
std::string CheckPods(GameObject& root, const EnemyDatabase& kind, engine::DataCheck& check) {
    // Both point into the lists of whichever brain the template carries, so the two spiders share
    // the loops below. A template with neither brain passes at once.
    const std::vector<std::string>* guns = nullptr;
    const std::vector<std::string>* rockets = nullptr;
    std::string brain;
    if (auto* t1 = root.Get<SpiderT1_Action>()) guns = &t1->guns, rockets = &t1->rockets, brain = "SpiderT1_Action";
    else if (auto* t2 = root.Get<SpiderT2_Action>()) guns = &t2->guns, rockets = &t2->rockets, brain = "SpiderT2_Action";
    else return {};
    const std::string file = fmt::format("templates/{}.yaml", kind.source.name);
    for (size_t i = 0; i < guns->size(); ++i) {
        GameObject* pod = root.Find((*guns)[i]);
        if (!pod || !pod->GetInChildren<SpiderGunAction>(true))
            check.ErrorIn(file, fmt::format("{}.guns.{}", brain, i),
                          fmt::format("{} has no gun pod '{}' (a part with a SpiderGunAction)", kind.enemyName, (*guns)[i]));
    }
    // Counts the names in the list, whether or not their pods were found; a missing pod has its
    // own fault from the loop above.
    if (brain == "SpiderT1_Action" && guns->size() < 4)
        check.ErrorIn(file, brain + ".guns",
                      fmt::format("{} names {} gun pod(s); she needs four, which shield her body at the easiest level",
                                  kind.enemyName, guns->size()));
    for (size_t i = 0; i < rockets->size(); ++i) {
        GameObject* pod = root.Find((*rockets)[i]);
        auto* rack = pod ? pod->GetInChildren<SpiderRocketAction>(true) : nullptr;
        // Looked up from the object that carries the SpiderRocketAction, which may lie deeper than
        // the pod itself, so the path in `barrels` is relative to that object.
        GameObject* barrels = rack ? rack->gameObject().Find(rack->barrels) : nullptr;
        if (!rack)
            check.ErrorIn(file, fmt::format("{}.rockets.{}", brain, i),
                          fmt::format("{} has no rocket pod '{}' (a part with a SpiderRocketAction)", kind.enemyName,
                                      (*rockets)[i]));
        else if (!barrels || barrels->children().empty())
            check.ErrorIn(file, fmt::format("{}.rockets.{}", brain, i),
                          fmt::format("the rocket pod '{}' of {} has no launch points: children of its '{}'",
                                      (*rockets)[i], kind.enemyName, rack->barrels));
    }
    // The faults have already gone to `check` with their own places, so the returned text stays
    // empty.
    return {};
}

// The constant exists for its initializer, which adds CheckPods to the rules during static
// initialization; its value is not read here.
const bool kPodRule = [] {
    DataSpawnEnemy::KindRules().push_back(&CheckPods);
    return true;
}();

}  // namespace

void SpiderLairs::Check(engine::DataCheck& check) const {
    const ResourcesData& catalog = ResourcesData::Instance();
    for (size_t i = 0; i < lairs.size(); ++i) {
        const Lair& lair = lairs[i];
        const std::string at = fmt::format("lairs.{}", i);
        const EnemyDatabase* boss = catalog.GetEnemyDatabase(lair.boss);
        // The checks below all dereference the boss, so an unknown kind ends the work on this lair
        // and the loop goes on with the next.
        if (!boss) {
            check.Error(at + ".boss", fmt::format("no enemy kind '{}' in the catalog", NameOf(lair.boss)));
            continue;
        }
        // Comes before the search for the lair, so a wave table that strands the spider is
        // reported even when the lair itself is not found.
        CheckFirstHalt(check, lair, *boss);

        // The lair: the boss source of the stage's table that lays parts over the map.
        const std::string tableName = DataSpawnEnemy::NameFor(GameMode::normal, lair.stage);
        // HasData is asked first, so an absent table becomes null and ends in the fault about a
        // missing lair below.
        const DataSpawnEnemy* table =
            engine::Content::Get().HasData(tableName) ? engine::Content::Get().Data<DataSpawnEnemy>(tableName) : nullptr;
        std::string lairName;
        GameObject* lairRoot = nullptr;
        if (table)
            for (const engine::TemplateRef& source : table->bossSources)
                if (GameObject* b = source.empty() ? nullptr : check.Build(source.name); b && b->Get<MapOverlay>()) {
                    lairName = source.name;
                    lairRoot = b;
                    break;
                }
        if (!lairRoot) {
            check.Error(at + ".stage", fmt::format("the wave table {} of stage {} lays no lair over its map: {} needs a "
                                                   "template with a MapOverlay among its bossSources",
                                                   tableName, lair.stage, boss->enemyName));
            continue;
        }
        const std::string file = fmt::format("templates/{}.yaml", lairName);
        const auto* overlay = lairRoot->Get<MapOverlay>();
        const std::string partsAt = "children." + overlay->parts;
        // May be null. Then `fights` and `halts` are unset and the checks on veil and fighting
        // places fall away, while those on road, rocket points and clearance still run.
        GameObject* spider = boss->source.empty() ? nullptr : check.Build(boss->source.name);
        // The first spider fights at its road's end, and its entrance fades the veil.
        const bool fights = spider && spider->Get<SpiderT1_Action>();
        const SpiderT2_Action* halts = spider ? spider->Get<SpiderT2_Action>() : nullptr;

        for (int s : GamePlay_LoadMap::MapStages(lair.stage)) {
            const std::string mapName = GamePlay_LoadMap::MapTemplate(GameMode::normal, s);
            GameObject* map = mapName.empty() ? nullptr : check.Build(mapName);
            if (!map) continue;
            // The part is matched by the name of the map's built root object, not by the name of
            // its template.
            GameObject* part = MapOverlay::PartFor(*lairRoot, map->name);
            if (!part) {
                check.ErrorIn(file, lairRoot->Find(overlay->parts) ? partsAt : "",
                              fmt::format("lair {} has no part {} for map {}, which stage {} may draw", lairName,
                                          map->name, mapName, lair.stage));
                continue;
            }
            const std::string partAt = partsAt + ".children." + map->name;

            Path* road = nullptr;
            // A path needs two points to be a line at all. When several match way and movement,
            // the last one is kept, as the loop does not stop at the first.
            for (Path* p : MapOverlay::RoadsOf(*part))
                if (p->way == boss->wayType && p->movement == boss->movementType && p->points.size() >= 2) road = p;
            // No `continue` yet: rocket points and veil do not depend on the road, so their faults
            // are reported in the same run.
            if (!road)
                check.ErrorIn(file, partAt,
                              fmt::format("lair {} on map {} has no {} path of the {} way for {} to walk", lairName,
                                          map->name, NameOf(boss->movementType), NameOf(boss->wayType),
                                          boss->enemyName));

            GameObject* flags = part->Find("FlagSpiderRocket");
            // The tag is compared letter for letter, so the objects in the data must carry this
            // exact spelling.
            if (!flags || flags->tag != "Inviroment" || flags->children().empty())
                check.ErrorIn(file, partAt,
                              fmt::format("lair {} on map {} has no rocket points for {}: an object "
                                          "FlagSpiderRocket tagged Inviroment with at least one child",
                                          lairName, map->name, boss->enemyName));

            // A veil of the map's own, else the one shared by all (reported once).
            GameObject* mask = part->Find("Mask");
            // The key decides how often a fault is told. A map's own veil is keyed by lair and
            // map; the shared one by the lair alone, so a bad shared veil on three maps gives one
            // fault, not three.
            std::string maskAt = partAt + ".children.Mask", maskKey = lairName + "/" + map->name;
            if (!mask) {
                mask = lairRoot->Find("Mask");
                maskAt = mask ? "children.Mask" : "children";
                maskKey = lairName;
            }
            auto* veil = mask ? mask->Get<engine::Animator>() : nullptr;
            // FirstTime stands last in the condition so that a key is used up only when there is a
            // fault to report.
            if (fights && (!mask || mask->tag != "Inviroment" || !veil || !veil->HasState("Fade")) &&
                check.FirstTime("spider-veil:" + maskKey))
                check.ErrorIn(file, maskAt,
                              fmt::format("lair {} has no veil for {}: an object Mask tagged Inviroment, in the "
                                          "part of a map or beside the parts, whose animator has a state Fade",
                                          lairName, boss->enemyName));
            // What follows measures along the road, so it cannot go on without one.
            if (!road) continue;

            // Where the road goes: clear of the guns, and the places the spider fights from in their reach.
            road->GetPath();
            const std::vector<Vec2>& line = road->Samples();
            std::vector<GunPoint*> points;
            map->GetAllInChildren(points, true);
            const std::string roadAt = fmt::format("{}.children.{}", partAt, road->gameObject().name);
            for (GunPoint* g : points) {
                Vec2 p = g->transform().position();
                // Measured to the segments and not just the samples: with samples at (0, 0) and
                // (10, 0), a gun point at (5, 1) is 1 away, though the nearest sample is about 5.1
                // off. A line of fewer than two samples has no segment, keeps the 1e9 and raises
                // no fault.
                float nearest = 1e9f;
                for (size_t k = 1; k < line.size(); ++k)
                    nearest = std::min(nearest, DistanceToSegment(p, line[k - 1], line[k]));
                // A road that passes at exactly `clearance` is accepted.
                if (nearest < clearance)
                    check.ErrorIn(file, roadAt,
                                  fmt::format("the road of {} on map {} passes {:.1f} from gun point {}; it keeps at "
                                              "least {:.1f} from every gun point",
                                              boss->enemyName, map->name, nearest, g->gameObject().name, clearance));
            }
            std::vector<FightPlace> places;
            // The end of the sampled line stands for the place where the first spider stops and
            // fights.
            if (fights && !line.empty()) places.push_back({"where it fights, its road's end", line.back()});
            if (halts) {
                Vec2 h;
                // Each halt is tested by itself, so a road that ends between the two x values
                // still has its first halt checked for guns and gets a fault for the second alone.
                for (auto [x, what] : {std::pair{halts->phase1X, "its first halt"}, {halts->phase2X, "its second halt"}}) {
                    if (FirstPastX(line, x, h)) places.push_back({what, h});
                    else
                        check.ErrorIn(file, roadAt,
                                      fmt::format("the road of {} on map {} never passes x = {}, where it halts",
                                                  boss->enemyName, map->name, x));
                }
            }
            for (const FightPlace& f : places) {
                int near = 0;
                for (GunPoint* g : points) {
                    Vec2 p = g->transform().position();
                    // A plain distance from gun point to fighting place, with the edge included: a
                    // point exactly `reach` away counts.
                    if (std::hypot(p.x - f.at.x, p.y - f.at.y) <= reach) ++near;
                }
                // With gunsInReach at 3, two points in range raise the fault and three pass. Each
                // place is counted afresh, so one gun point may serve both halts.
                if (near < gunsInReach)
                    check.ErrorIn(file, roadAt,
                                  fmt::format("{} on map {}, {} at ({:.1f}, {:.1f}), has {} gun points within {:.1f}; "
                                              "it needs {}",
                                              boss->enemyName, map->name, f.what, f.at.x, f.at.y, near, reach, gunsInReach));
            }
        }
    }
}

void SpiderLairs::CheckFirstHalt(engine::DataCheck& check, const Lair& lair, const EnemyDatabase& boss) const {
    // The second spider's first halt lasts until it has lost half its health or a given wave is called. A
    // table that brings it in earlier but has no such wave leaves a defence that cannot wound it facing a
    // spider that never moves on, and a battle that never ends.
    engine::GameObject* spider = boss.source.empty() ? nullptr : check.Build(boss.source.name);
    // The rule concerns the second spider's halts only; other bosses leave here.
    if (!spider || !spider->Get<SpiderT2_Action>()) return;
    const std::string tableName = DataSpawnEnemy::NameFor(GameMode::normal, lair.stage);
    const DataSpawnEnemy* table = engine::Content::Get().Data<DataSpawnEnemy>(tableName);
    if (!table) return;
    const int release = SpiderT2_Action::kWaveEndsPhase1;
    // Waves are gone through in order and the search returns at the first group that holds the
    // boss, faulty or not, so only its earliest appearance counts. A boss found in no group raises
    // no fault here.
    for (size_t w = 0; w < table->waves.size(); ++w)
        for (const DataSpawnEnemy::Group& g : table->waves[w].groups)
            if (g.enemyID == lair.boss) {
                // w counts from 0 and waves from 1, hence the + 1. Were the releasing wave 10, a
                // spider in wave 8 of 9 would be a fault; in wave 8 of 12 it passes, as wave 10 is
                // still to come, and so does one that first appears in wave 10 or later.
                if (int(w) + 1 < release && int(table->waves.size()) < release)
                    check.ErrorIn(fmt::format("data/{}.yaml", tableName), fmt::format("waves.{}", w),
                                  fmt::format("{} comes in wave {} of {}: its first halt ends when wave {} is called "
                                              "or it has lost half its health, so the table needs a wave {}, or a "
                                              "defence that cannot wound it never sees it move on",
                                              boss.enemyName, w + 1, table->waves.size(), release, release));
                return;
            }
}

}  // namespace redoubt
