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
    /// The 50 highest profiles by the field `property` ("gold", "heroesCount", "stars", "vipLevel"), without
    /// banned players, in the database's order (lowest first); empty when none could be read. Records that
    /// are not profiles, or that claim another player's id than their key, are left out.
    static void GetTopProfiles(const std::string& property, std::function<void(std::vector<Profile>)> callback);
    /// With an empty id nothing is done and nothing called back.
    static void DeleteProfile(const std::string& id, std::function<void(bool)> callback);
    /// Whether a name may stand as a player's name: 1 to `kMaxName` characters once trimmed, no control
    /// characters. Empty when it may, else the language key of the reason.
    static std::string CheckName(const std::string& name);
    /// The name without control characters, direction marks or blanks at its ends.
    static std::string CleanName(const std::string& name);
    static constexpr int kMaxName = 24;
};

/// The property a leaderboard orders by; each member names the `Profile` field of the query.
enum class LeaderboardType { gold = 0, heroesCount = 1, stars = 2, vipLevel = 3 };

}  // namespace redoubt

ENUM_NAMES(redoubt::LeaderboardType, gold, heroesCount, stars, vipLevel)
