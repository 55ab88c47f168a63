#pragma once
// The arena league's client over the database layer. Every operation reports on the main thread through
// its callback; a failure arrives as false or null and the caller turns it into a notice. Each kind of
// request keeps the handle of its latest routine so that the board's cancel button can abandon them all.
//
// Entering: PostData(data, cb) finds the player's entry (a player without one is rank 1, no room), puts a
// player without a room into the newest room of the rank (a new one when that one is full, closed or past
// its duration) and then stores the result only when it beats the stored one.
// Close-out: CaculateAndCleanCurrentRoom closes the player's room once it is due; CaculateRewardAndRank
// collects the player's result once (the result is removed before it is handed over).
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "engine/scene/Registry.h"
#include "online/arena/ArenaRecords.h"

namespace redoubt {

class ArenaAPI {
public:
    using Room = Arena::RankData::RoomRecord;
    using RoomInfo = Arena::RankData::Room::Info;
    using Member = Arena::RankData::Room::PlayerData;
    using Result = Arena::RankData::Room::ResultData;
    using RankInfo = Arena::RankData::Info;
    using BoolCallback = std::function<void(bool)>;

    static constexpr const char* root = "ArenaVer3/";
    static std::string id();

    static std::string RankPath(int rank);
    static std::string RoomPath(int rank, int room);

    /// True only when the switch reads true. `checkServerReached` tells a switch that is off from a read that
    /// failed (no connection), which the board reports differently.
    static void CheckServer(BoolCallback callback);
    static inline bool checkServerReached = false;
    /// A new entry (rank 1, no room) when nothing was read.
    static void GetPlayerData(const std::string& id, std::function<void(Arena::PlayerData)> callback);
    static void PushPlayerData(const std::string& id, int rank, int room, BoolCallback callback);
    static void GetRankInfo(int rank, std::function<void(std::optional<RankInfo>)> callback);
    static void GetRoom(int rank, int room, std::function<void(std::optional<Room>)> callback);
    static void GetRoomInfo(int rank, int room, std::function<void(std::optional<RoomInfo>)> callback);
    /// Raises the rank's newest room number to `room` (never lowers it) and writes the room's map and
    /// creation time when it has none; true when the room has an info afterwards.
    static void CreateRoom(int rank, int room, BoolCallback callback);
    static void GetData(const std::string& id, int rank, int room, std::function<void(std::optional<Member>)> callback);
    /// Stores data in a known room when it beats the stored result; true also when the stored one is as good.
    static void PostData(Member data, int rank, int room, BoolCallback callback);
    /// Places the player (a room of their rank) and stores the result.
    static void PostData(Member data, BoolCallback callback);
    /// (rank, room, duration, room): what the board shows.
    using Current = std::tuple<int, int, int, std::optional<Room>>;
    static void GetRoomCurrent(std::function<void(Current)> callback);

    // ---- close-out
    static void DeactivateRoom(int rank, int room, BoolCallback callback);
    static void PushResult(int rank, int room, const std::map<std::string, Result>& results, BoolCallback callback);
    /// Reads the player's result and removes it; the result goes to the callback only once it is removed (null
    /// when the removal fails: nothing is paid and the result waits for a later attempt; null also for a
    /// record that is not this player's result of this room).
    static void GetResult(const std::string& id, int rank, int room, std::function<void(std::optional<Result>)> callback);
    static void DeleteResult(const std::string& id, int rank, int room, BoolCallback callback);
    static void DeleteDatas(int rank, int room, BoolCallback callback);
    /// Closes the player's room when it is due; true when this client closed it and dropped its members.
    static void CaculateAndCleanCurrentRoom(BoolCallback callback);
    /// Collects the player's closing result and moves the player to the new rank with no room.
    static void CaculateRewardAndRank(std::function<void(std::optional<Result>)> callback);
    /// The results of a room being closed: places best first and each member's rank change.
    static std::map<std::string, Result> CloseOut(const Room& room, int rank);

    /// Stops every request kept and hides the busy overlay.
    static void CancelAllProcess();
    /// The rank's display name.
    static std::string GetRankTex(int rank);

    /// The clock the league reads (network time); tests may set their own.
    static inline std::function<DateTime()> clock;
    static DateTime Now();

private:
    /// Reads and removes the player's result: `taken` when one was stored and removed; the result is null
    /// when it could not be read as this player's result of this room.
    static void TakeResult(const std::string& id, int rank, int room,
                           std::function<void(bool taken, std::optional<Result>)> callback);
    static inline engine::RoutineId checkServer, postData, getData, getPlayerData, pushPlayerData, getRankInfo, getRoom,
        getRoomInfo, deactivateRoom, changeLastRoom, changeRoomInfo, pushResult, getResult;
};

}  // namespace redoubt
