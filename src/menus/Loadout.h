#pragma once
// The saved loadout kept to what the inventories allow. A saved list can name what the catalog no longer
// has, a gun or hero the player does not own, the same entry twice, or more entries than the slots hold
// (an older or edited save). Repairing drops exactly those entries, keeps the order of the rest and
// touches no other progress; a list that was already sound is not written.
#include <vector>

#include "foundation/Ids.h"

namespace redoubt::menus {

class Loadout {
public:
    static constexpr size_t kMaxGuns = 5;
    static constexpr size_t kMaxHeroes = 2;
    static constexpr size_t kMaxItems = 6;

    /// The owned, offered guns of the list, each once, at most five.
    static std::vector<GunID> SoundGuns(const std::vector<GunID>& saved);
    /// The owned heroes of the list, each once, at most two.
    static std::vector<HeroID> SoundHeroes(const std::vector<HeroID>& saved);
    /// The catalog's items of the list, each once, at most six.
    static std::vector<ItemID> SoundItems(const std::vector<ItemID>& saved);

    /// Rewrites each saved list that is not sound; true when one was rewritten. A changed gun list is
    /// announced as a change of the guns in use.
    static bool Repair();
};

}  // namespace redoubt::menus
