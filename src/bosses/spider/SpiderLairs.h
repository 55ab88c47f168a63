#pragma once
// The stages the spiders fight on and what their maps must give them: the road each spider walks (for the
// first spider, a road of the special way that ends where it fights) and the points its rocket salvos
// fall on, the children of the map object "FlagSpiderRocket". The content check holds every lair to it,
// so a map that lacks either fails with the map's file and line, and it holds the second spider's wave
// table to bring a wave that ends its first halt.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {

class EnemyDatabase;

class SpiderLairs : public engine::DataAsset {
public:
    struct Lair {
        int stage = 0;
        EnemyID boss = EnemyID::none;
        FIELDS(stage, boss)
    };
    std::vector<Lair> lairs;
    FIELDS(lairs)

    void Check(engine::DataCheck& check) const override;

private:
    void CheckFirstHalt(engine::DataCheck& check, const Lair& lair, const EnemyDatabase& boss) const;
};

}  // namespace redoubt
