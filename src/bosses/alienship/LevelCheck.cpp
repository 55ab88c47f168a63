// The content check of the alien-ship level against each map it may be laid over: the ship and its
// phases must be there, each ship spawner's road must exist on the level or on the map, and every part
// the guns must destroy must stand where it can be hurt once the ship has arrived, within the reach of
// the longest-reaching gun built on one of the map's gun points.
#include <algorithm>
#include <cmath>
#include <limits>
#include <fmt/format.h>

#include "battle/Health.h"
#include "battle/Map.h"
#include "battle/Waves.h"
#include "bosses/alienship/AlienShip.h"
#include "bosses/alienship/Nuclear.h"
#include "bosses/alienship/ShipWeapons.h"
#include "engine/content/Content.h"
#include "engine/physics/Collider.h"
#include "foundation/Catalog.h"
#include "foundation/GunCatalog.h"
#include "units/GunPoint.h"

namespace redoubt {

using engine::GameObject;

namespace {

/// The field path of a descendant in the level's own file: "children.A.children.B".
std::string FieldPath(GameObject& root, GameObject& o) {
    std::vector<std::string> names;
    for (GameObject* p = &o; p && p != &root; p = p->parent()) names.push_back(p->name);
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += (out.empty() ? "" : ".") + std::string("children.") + *it;
    return out;
}

/// The world position of a part of the ship once it has flown to the end of its path.
engine::Vec2 Arrived(GameObject& ship, GameObject& part, engine::Vec2 end) {
    engine::Vec2 local = part.transform.position2() - ship.transform.position2();
    return end + local;
}

/// The farthest any gun of the catalog reaches, at its best level.
float LongestReach() {
    float best = 0;
    for (const GunDatabase* g : ResourcesData::Instance().GetGunDatabases())
        for (int l = 1; l <= g->LevelCount(); ++l)
            if (const GunData* d = g->LevelData(l)) best = std::max(best, d->range);
    return best;
}

/// A part the guns must destroy can be reached from some gun point of the map by the longest-reaching gun:
/// a gun hits what its range touches, so the part's own size counts. Told at the nearest gun point's line
/// of the map's file, or at the map's children when it has none.
void CheckReach(const DataSpawnEnemy::MapBossCheck& c, GameObject& part, engine::Vec2 at, float reach) {
    float radius = 0;
    if (auto* circle = part.Get<engine::CircleCollider>()) radius = circle->radius;
    std::vector<GunPoint*> points;
    c.map.GetAllInChildren(points, true);
    GunPoint* nearest = nullptr;
    float gap = std::numeric_limits<float>::max();
    for (GunPoint* p : points) {
        float d = glm::length(p->transform().position2() - c.map.transform.position2() - at) - radius;
        if (d < gap) gap = d, nearest = p;
    }
    if (nearest && gap < reach) return;
    if (!c.check.FirstTime(fmt::format("alienship-reach:{}:{}", c.mapName, part.Path()))) return;
    if (!nearest) {
        c.InMap({"children", fmt::format("it has no gun point to reach {} of the alien ship", part.name)});
        return;
    }
    c.InMap({FieldPath(c.map, nearest->gameObject()),
             fmt::format("{} of the alien ship stands at ({:.2f}, {:.2f}) once the ship has arrived, {:.2f} from its "
                         "nearest gun point {}: beyond the longest reach of any gun ({:.2f}), so no gun can destroy it",
                         part.name, at.x, at.y, gap, nearest->gameObject().name, reach)});
}

void CheckLevel(const DataSpawnEnemy::MapBossCheck& c) {
    GameObject& level = c.boss;
    const std::string& levelName = c.bossName;
    GameObject& map = c.map;
    const std::string& mapName = c.mapName;
    engine::DataCheck& check = c.check;
    auto* controller = level.Get<AlienShipController>();
    if (!controller) return;  // another kind of level
    const std::string file = fmt::format("templates/{}.yaml", levelName);
    auto fail = [&](GameObject* at, const std::string& field, const std::string& message) {
        std::string path = at ? FieldPath(level, *at) : std::string();
        if (!field.empty()) path += (path.empty() ? "" : ".") + field;
        if (check.FirstTime(fmt::format("alienship:{}:{}:{}", levelName, path, message))) check.ErrorIn(file, path, message);
    };

    GameObject* spawners = level.Find(controller->shipSpawners);
    if (!spawners) fail(nullptr, "AlienShipController.shipSpawners", fmt::format("no child '{}' holds the ship spawners", controller->shipSpawners));
    std::vector<ShipSpawner*> list;
    level.GetAllInChildren(list, true);
    for (ShipSpawner* s : list) {
        GameObject& o = s->gameObject();
        if (s->database.empty() || !engine::Content::Get().HasData(s->database))
            fail(&o, "ShipSpawner.database", fmt::format("no enemy kind '{}' for the ship spawner", s->database));
        bool onLevel = FindAbove(o, s->path) && FindAbove(o, s->path)->Get<Path>();
        GameObject* onMap = map.Find(s->path);
        if (!onLevel && !(onMap && onMap->Get<Path>()))
            fail(&o, "ShipSpawner.path",
                 fmt::format("map {} has no path '{}' for the ship spawner to send its craft along", mapName, s->path));
        if (s->max < 1) fail(&o, "ShipSpawner.max", "expected at least 1");
        if (s->timeSpawn.x < 0 || s->timeSpawn.y < s->timeSpawn.x)
            fail(&o, "ShipSpawner.timeSpawn", "expected [min, max] seconds with 0 <= min <= max");
    }

    GameObject* shipObj = level.Find(controller->alienShipObj);
    auto* ship = shipObj ? shipObj->Get<AlienShip>() : nullptr;
    if (!ship) {
        fail(nullptr, "AlienShipController.alienShipObj", fmt::format("no child '{}' with an AlienShip", controller->alienShipObj));
        return;
    }
    GameObject* flight = FindAbove(*shipObj, ship->path);
    auto* path = flight ? flight->Get<Path>() : nullptr;
    if (!path || path->points.size() < 2) {
        fail(shipObj, "AlienShip.path", fmt::format("no flight path '{}' of at least two points", ship->path));
        return;
    }
    const engine::Vec2 end = path->points.back();

    // A part the guns must destroy has to stand on the field once the ship is there (off it, nothing is
    // hurt) and within a gun's reach of the map's gun points.
    const float reach = LongestReach();
    auto onField = [&](GameObject& part) {
        engine::Vec2 at = Arrived(*shipObj, part, end);
        if (std::fabs(at.x) > Base_Healthy::kHalfWidth || std::fabs(at.y) > Base_Healthy::kHalfHeight)
            fail(&part, "", fmt::format("the part stands at ({:.1f}, {:.1f}) once the ship has arrived, off the field "
                                        "where nothing can be hurt",
                                        at.x, at.y));
        else CheckReach(c, part, at, reach);
        if (!part.Get<Base_Healthy>()) fail(&part, "", "a part to destroy needs its health (Base_Healthy)");
    };

    if (ship->rockets.empty()) fail(shipObj, "AlienShip.rockets", "the ship has no rocket pod");
    for (size_t i = 0; i < ship->rockets.size(); ++i) {
        GameObject* pod = shipObj->Find(ship->rockets[i]);
        auto* rocket = pod ? pod->Get<AlienShipRocket>() : nullptr;
        if (!rocket) {
            fail(shipObj, fmt::format("AlienShip.rockets.{}", i), fmt::format("no rocket pod '{}' on the ship", ship->rockets[i]));
            continue;
        }
        if (!pod->Find(rocket->posAttack)) fail(pod, "AlienShipRocket.posAttack", fmt::format("the pod has no launch point '{}'", rocket->posAttack));
        GameObject* from = pod->parent();
        if (!from || !from->Find(rocket->hintObj)) fail(pod, "AlienShipRocket.hintObj", fmt::format("no hint '{}' beside the pod", rocket->hintObj));
        if (!from || !from->Find(rocket->loader) || !from->Find(rocket->loader)->Get<AlienShipWeaponLoader>())
            fail(pod, "AlienShipRocket.loader", fmt::format("no gauge '{}' beside the pod", rocket->loader));
        if (rocket->rocketSource.empty()) fail(pod, "AlienShipRocket.rocketSource", "the pod has no rocket");
        onField(*pod);
    }
    auto elements = [&](GameObject* spawner, const std::vector<std::string>& names, const char* field) {
        if (names.empty()) fail(spawner, field, "the spawner has no element to destroy");
        for (size_t i = 0; i < names.size(); ++i) {
            GameObject* e = spawner->Find(names[i]);
            if (!e) fail(spawner, fmt::format("{}.{}", field, i), fmt::format("no element '{}'", names[i]));
            else onField(*e);
        }
    };
    GameObject* bubbles = shipObj->Find(ship->bubbleSpawner);
    if (auto* b = bubbles ? bubbles->Get<AlienShipBubbleSpawner>() : nullptr) elements(bubbles, b->elements, "AlienShipBubbleSpawner.elements");
    else fail(shipObj, "AlienShip.bubbleSpawner", fmt::format("no bubble spawner '{}' on the ship", ship->bubbleSpawner));
    GameObject* aliens = shipObj->Find(ship->alienSpawner);
    if (auto* a = aliens ? aliens->Get<AlienShipAlienSpawner>() : nullptr) elements(aliens, a->elements, "AlienShipAlienSpawner.elements");
    else fail(shipObj, "AlienShip.alienSpawner", fmt::format("no alien spawner '{}' on the ship", ship->alienSpawner));
    GameObject* core = shipObj->Find(ship->nuclear);
    if (auto* n = core ? core->Get<AlienShipNuclear>() : nullptr) {
        onField(*core);
        if (!core->Find(n->loader)) fail(core, "AlienShipNuclear.loader", fmt::format("the core has no gauge '{}'", n->loader));
    } else {
        fail(shipObj, "AlienShip.nuclear", fmt::format("no nuclear core '{}' on the ship", ship->nuclear));
    }
}

const bool kLevelRule = [] {
    DataSpawnEnemy::MapBossRules().push_back([](const DataSpawnEnemy::MapBossCheck& c) { CheckLevel(c); });
    return true;
}();

}  // namespace

}  // namespace redoubt
