#pragma once
// The player's public profile at "Profile/<id>": name, avatar, country, stars per level, owned heroes and
// guns, currencies and level. It is rewritten whole before each competitive battle, so others who open it
// from a result list see the player as they last played.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Ids.h"
#include "foundation/JsonParse.h"

namespace redoubt {

class Profile {
public:
    static constexpr const char* dataPath = "Profile/";

    std::optional<int> avatar;  ///< Never set; always written as null.
    std::string id;
    std::string playerName;
    int playerAvtIndex = 0;
    int countryCode = 0;
    int starNormal = 0;
    int starHard = 0;
    int starVeryHard = 0;
    int stars = 0;
    std::vector<std::pair<HeroID, int>> heroesPack;  ///< Owned heroes in catalog order with their levels.
    std::vector<std::pair<GunID, int>> gunsPack;     ///< Owned guns in catalog order with their ranks.
    int gold = 0;
    int energy = 0;
    int vipLevel = 0;
    int heroesCount = 0;
    int playerExpCurrent = 0;
    JSON_FIELDS(avatar, id, playerName, playerAvtIndex, countryCode, starNormal, starHard, starVeryHard, stars,
                heroesPack, gunsPack, gold, energy, vipLevel, heroesCount, playerExpCurrent)

    /// The own player's profile from the saved progress.
    static Profile GetMineProfile();
    /// Skipped (true at once) while a test switch is on; otherwise written whole.
    void PushProfile(std::function<void(bool)> callback) const;
    /// With an empty id nothing is written and nothing called back.
    static void PushProfile(const Profile& profile, std::function<void(bool)> callback);
    /// Null when missing or unreadable.
    static void GetProfile(const std::string& id, std::function<void(std::optional<Profile>)> callback);
};

}  // namespace redoubt
