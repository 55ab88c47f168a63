#pragma once
// The tournament kinds and the one chosen for the next battle, apart from the rest of the battle set-up so
// that the online records can name them.
#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {

/// The two tournaments: the endless one and the fair one, played with fixed heroes.
enum class TournamentType { normal, myrdex };

/// The tournament chosen for the next battle; the tournament board writes it.
struct GameTournamentSetup {
    static inline TournamentType tournamentType = TournamentType::normal;
};

}  // namespace redoubt

ENUM_NAMES(redoubt::TournamentType, normal, myrdex)
