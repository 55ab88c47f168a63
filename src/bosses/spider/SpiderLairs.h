#pragma once
// The stages the spiders fight on and what their lairs must give them. A spider's stage lays its lair over
// whichever map the stage draws (the wave table's `bossSources`, a template with a `MapOverlay`): for each
// of those maps, a part that holds the road the spider walks (for the first spider it ends where it
// fights), the points its rocket salvos fall on (the children of "FlagSpiderRocket") and, in the part or
// shared by all, the veil "Mask" that the first spider's entrance fades. The content check holds every
// lair to it on every map the stage can draw, with the lair's file and line: the road must keep clear of
// the map's gun points, and the places the spider fights from must stay in reach of enough of them. It
// also holds the second spider's wave table to bring a wave that ends its first halt.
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
    float clearance = 1.2f;  ///< The least distance of a spider's road from a gun point.
    float reach = 4.0f;      ///< How near a gun point must be to a place the spider fights from to count.
    int gunsInReach = 3;     ///< The gun points that must be in reach of each such place.
    FIELDS(lairs, clearance, reach, gunsInReach)

    void Check(engine::DataCheck& check) const override;

private:
    void CheckFirstHalt(engine::DataCheck& check, const Lair& lair, const EnemyDatabase& boss) const;
};

}  // namespace redoubt
