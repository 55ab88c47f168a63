#pragma once
// The menu scene through the driver for a player who has played the stage openings already, so that no
// board opens by itself.
#include <string>

#include "../foundation/FoundationDriver.h"
#include "foundation/GameDatas.h"

namespace redoubt::testing {

/// Opens the menu with the rating, thank-you and first-reward boards all behind the player, and plays
/// `settle` seconds of it. With `offers`, the package offers that pop with progress are behind them too.
inline void QuietMenu(Driver& d, double settle = 0, bool offers = true) {
    if (offers) {
        GameDatas::SetTimePopBeginerPack(DateTime::Now() + TimeSpan::FromDays(30));
        GameDatas::SetCountPopSpecialPack(7);
    }
    GameDatas::SetRateOnStore(true);
    GameDatas::SetTimeLifeBoardThankYou(DateTime::Now());
    GameDatas::SetCountNoticeFirstReward(1);
    GameDatas::SetTimeGetFirstReward(DateTime::Now() + TimeSpan::FromDays(30));
    Send(d, "scene GameMenu");
    if (settle > 0) Send(d, "step " + std::to_string(settle));
}

}  // namespace redoubt::testing
