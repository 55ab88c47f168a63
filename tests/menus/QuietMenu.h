#pragma once
// The menu scene through the driver for a player who has played the stage openings already, so that no
// board opens by itself.
#include <nlohmann/json.hpp>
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

/// Stages 1 to `upTo` won on normal with `stars` stars each.
inline void WinNormal(int upTo, int stars = 3) {
    for (int s = 1; s <= upTo; ++s) GameDatas::SetStarsStage(s, GameLevel::normal, stars);
}

/// Taps the control whose path ends with `suffix`, by pointer; false when no such control is tappable now.
inline bool Tap(Driver& d, const std::string& suffix) {
    nlohmann::json buttons = Send(d, "buttons")["buttons"];
    for (auto& b : buttons)
        if (b["path"].get<std::string>().ends_with(suffix)) {
            Send(d, "tap " + std::to_string(b["screen"][0].get<float>()) + " " + std::to_string(b["screen"][1].get<float>()));
            return true;
        }
    return false;
}

}  // namespace redoubt::testing
