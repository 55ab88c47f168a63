#pragma once
// The stages the spiders fight on and what their maps must give them: the road each spider walks (for the
// first spider, a road of the special way that ends where it fights) and the points its rocket salvos
// fall on, the children of the map object "FlagSpiderRocket". The content check holds every lair to it,
// so a map that lacks either fails with the map's file and line.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {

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
};

}  // namespace redoubt
