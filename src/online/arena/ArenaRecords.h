#pragma once
// The arena league's records as the online database keeps them under "ArenaVer3/":
//
//   ArenaVer3/activate                                  the operator's switch (true: open)
//   ArenaVer3/playerDatas/<id>                          Arena::PlayerData: the player's rank and room
//   ArenaVer3/rankDatas/Rank<r>/info                    Arena::RankData::Info: newest room, hours open
//   ArenaVer3/rankDatas/Rank<r>/rooms/Room<n>/info      map and creation time
//   .../Room<n>/playerDatas/<id>                        each member's best result
//   .../Room<n>/resultDatas/<id>                        each member's place once the room is closed
//   .../Room<n>/activate                                absent while the room runs, false once closed
//
// Ten ranks; rooms of at most 50 players of one rank. A room takes newcomers for its rank's duration
// (24 hours unless the operator says otherwise) and is closed one hour later by the first member who looks:
// the best ten go up, places 41 and below go down (only in rooms of more than ten), and everyone collects
// a reward by rank and place.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Ids.h"
#include "foundation/JsonParse.h"

namespace redoubt {

/// The league's constants.
struct ArenaLeague {
    static constexpr int minCountOnRoom = 10;  ///< A room of this many or fewer changes nobody's rank.
    static constexpr int topToUp = 10;         ///< Places 1..10 are promoted.
    static constexpr int topToDown = 40;       ///< Places 41 and below are demoted.
    static constexpr int timeDelay = 1;        ///< Hours between a room's end and its closing.
    static constexpr int rankMin = 1;
    static constexpr int rankMax = 10;
    static constexpr int limit = 50;           ///< Members of one room.

    /// The rank change of the member at `place` (1 = best) of a room of `count` members in `rank`.
    static int RankPlus(int place, int count, int rank);
};

namespace Arena {

/// A player's place in the league.
struct PlayerData {
    std::string id;
    int rank = 1;
    int room = -1;  ///< -1: none
    JSON_FIELDS(id, rank, room)
};

namespace RankData {

struct Info {
    int lastRoom = 0;   ///< The newest room of the rank; only ever raised.
    int duration = 24;  ///< Hours a room takes newcomers.
    JSON_FIELDS(lastRoom, duration)
};

namespace Room {

struct Info {
    int map = 0;
    std::string timeCreatedJson;  ///< The creation date as JSON text, quotes included.
    JSON_FIELDS(map, timeCreatedJson)

    /// The zero date for a missing or unreadable text, so such a room counts as long over.
    DateTime timeCreated() const;
    void setTimeCreated(const DateTime& t);
};

/// A member's best result.
struct PlayerData {
    std::string id;
    std::string playerName;
    int vipLevel = 0;
    int avartaIndex = 0;
    CountryCode countryCode = CountryCode::none;
    std::vector<HeroID> heroesUsed;
    int wave = 0;
    TimeSpan time;
    JSON_FIELDS(id, playerName, vipLevel, avartaIndex, countryCode, heroesUsed, wave, time)

    /// More waves is better; at equal waves the longer time.
    int CompareTo(const PlayerData& other) const;
};

/// A member's closing result.
struct ResultData {
    std::string id;
    int rank = 1;
    int top = 1;       ///< Place in the room, 1 = best.
    int rankPlus = 0;  ///< +1, 0 or -1.
    JSON_FIELDS(id, rank, top, rankPlus)
};

}  // namespace Room

struct RoomRecord {
    Room::Info info;
    std::map<std::string, Room::PlayerData> playerDatas;
    std::map<std::string, Room::ResultData> resultDatas;
    bool activate = true;
    JSON_FIELDS(info, playerDatas, resultDatas, activate)

    bool avaiable() const;
    /// The members, best first.
    std::vector<Room::PlayerData> Sorted() const;
};

}  // namespace RankData
}  // namespace Arena

/// A stored room as the arena may show it: null when the text is not a room (a damaged or hostile record,
/// logged). Members whose record is not an object, or names another id than its key, are left out.
std::optional<Arena::RankData::RoomRecord> ParseRoom(const std::string& json);

}  // namespace redoubt
