#include "bosses/spider/SpiderLairs.h"

#include <fmt/format.h>

#include "battle/GamePlay.h"
#include "battle/Map.h"
#include "battle/Waves.h"
#include "bosses/spider/SpiderT2.h"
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

        CheckFirstHalt(check, lair, *boss);
    }
}

void SpiderLairs::CheckFirstHalt(engine::DataCheck& check, const Lair& lair, const EnemyDatabase& boss) const {
    // The second spider's first halt lasts until it has lost half its health or a given wave is called. A
    // table that brings it in earlier but has no such wave leaves a defence that cannot wound it facing a
    // spider that never moves on, and a battle that never ends.
    engine::GameObject* spider = boss.source.empty() ? nullptr : check.Build(boss.source.name);
    if (!spider || !spider->Get<SpiderT2_Action>()) return;
    const std::string tableName = DataSpawnEnemy::NameFor(GameMode::normal, lair.stage);
    const DataSpawnEnemy* table = engine::Content::Get().Data<DataSpawnEnemy>(tableName);
    if (!table) return;
    const int release = SpiderT2_Action::kWaveEndsPhase1;
    for (size_t w = 0; w < table->waves.size(); ++w)
        for (const DataSpawnEnemy::Group& g : table->waves[w].groups)
            if (g.enemyID == lair.boss) {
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
