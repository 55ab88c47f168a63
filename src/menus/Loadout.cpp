/*
 * Filters the saved guns, heroes and items in use down to entries the loadout may hold. One
 * template does the filtering for the three lists, and each list brings its own cap and its own
 * test against the catalog. The repair step runs these filters over the stored lists and writes a
 * list back only when filtering changed it.
 */
#include "menus/Loadout.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "foundation/Catalog.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"

namespace redoubt::menus {

namespace {

// The cap counts kept entries, not entries read. With a cap of 2, the list A, A, B, C gives A, B:
// the second A takes no room, and the loop stops before C.
template <class Id, class Allowed>
std::vector<Id> Keep(const std::vector<Id>& saved, size_t cap, Allowed allowed) {
    std::vector<Id> out;
    for (Id id : saved) {
        if (out.size() >= cap) break;
        if (std::find(out.begin(), out.end(), id) != out.end()) continue;
        if (allowed(id)) out.push_back(id);
    }
    return out;
}

}  // namespace

std::vector<GunID> Loadout::SoundGuns(const std::vector<GunID>& saved) {
    return Keep(saved, kMaxGuns, [](GunID id) {
        const GunDatabase* g = ResourcesData::Instance().GetGunDatabase(id);
        return g && !g->hiden && g->unlocked();
    });
}

std::vector<HeroID> Loadout::SoundHeroes(const std::vector<HeroID>& saved) {
    return Keep(saved, kMaxHeroes, [](HeroID id) {
        // `none` is turned away here, before the catalog is asked for it.
        const HeroDatabase* h = id == HeroID::none ? nullptr : ResourcesData::Instance().GetHeroDatabase(id);
        return h && h->unlocked();
    });
}

std::vector<ItemID> Loadout::SoundItems(const std::vector<ItemID>& saved) {
    return Keep(saved, kMaxItems, [](ItemID id) { return ResourcesData::Instance().GetItemDatabase(id) != nullptr; });
}

bool Loadout::Repair() {
    bool changed = false;
    if (auto saved = GameDatas::gunsUsed(), sound = SoundGuns(saved); sound != saved) {
        // The number logged is the difference in length, so duplicates and entries over the cap
        // are counted too.
        spdlog::warn("The saved guns in use named {} entries that cannot be used; kept {}", saved.size() - sound.size(),
                     sound.size());
        GameDatas::SetGunsUsed(sound);
        // Posted after the list is stored, so a listener that reads the saved guns finds the
        // repaired list.
        EventDispatcher<>::PostEvent(EventID::GunsUsedChanged, sound);
        changed = true;
    }
    if (auto saved = GameDatas::heroesUsed(), sound = SoundHeroes(saved); sound != saved) {
        spdlog::warn("The saved hero lineup named heroes that cannot be used; kept {}", sound.size());
        GameDatas::SetHeroesUsed(sound);
        changed = true;
    }
    if (auto saved = GameDatas::itemsUsed(), sound = SoundItems(saved); sound != saved) {
        spdlog::warn("The saved items in use named items that cannot be used; kept {}", sound.size());
        GameDatas::SetItemsUsed(sound);
        changed = true;
    }
    return changed;
}

}  // namespace redoubt::menus
