#include "bosses/spider/SpiderLairs.h"

#include <fmt/format.h>

#include "battle/GamePlay.h"
#include "battle/Map.h"
#include "engine/content/Content.h"
#include "foundation/Catalog.h"

namespace redoubt {

REGISTER_DATA(SpiderLairs)

void SpiderLairs::Check(engine::DataCheck& check) const {
    const ResourcesData& catalog = ResourcesData::Instance();
    for (size_t i = 0; i < lairs.size(); ++i) {
        const Lair& lair = lairs[i];
        const std::string at = fmt::format("lairs.{}", i);
        const EnemyDatabase* boss = catalog.GetEnemyDatabase(lair.boss);
        if (!boss) {
            check.Error(at + ".boss", fmt::format("no enemy kind '{}' in the catalog", NameOf(lair.boss)));
            continue;
        }
        if (!GamePlay_LoadMap::HasOwnMap(lair.stage)) {
            check.Error(at + ".stage", fmt::format("stage {} names no map of its own in the catalog's mapDatabases, "
                                                   "so the spider would fight on a random map",
                                                   lair.stage));
            continue;
        }
        const std::string name = GamePlay_LoadMap::MapTemplate(GameMode::normal, lair.stage);
        engine::GameObject* map = check.Build(name);
        if (!map) continue;
        const std::string file = fmt::format("templates/{}.yaml", name);

        bool road = false;
        for (engine::GameObject* c : map->children())
            if (auto* p = c->Get<Path>(); p && p->way == boss->wayType && p->movement == boss->movementType && p->points.size() >= 2)
                road = true;
        if (!road)
            check.ErrorIn(file, "children",
                          fmt::format("map {} has no {} path of the {} way for {} to walk", name,
                                      NameOf(boss->movementType), NameOf(boss->wayType), boss->enemyName));

        engine::GameObject* flags = map->Find("Inviroment/FlagSpiderRocket");
        if (!flags || flags->tag != "Inviroment" || flags->children().empty())
            check.ErrorIn(file, map->Find("Inviroment") ? "children.Inviroment" : "children",
                          fmt::format("map {} has no rocket points for {}: an object FlagSpiderRocket under "
                                      "Inviroment with at least one child",
                                      name, boss->enemyName));
    }
}

}  // namespace redoubt
