/*
 * Runs the arena league as chains of asynchronous reads, writes and transactions on the online
 * database. A player's entry names a rank and a room, and the other paths are built from those two
 * numbers. Posting a result goes from entry to rank info to room, joining or creating a room on
 * the way; closing a room turns its members into results, which each player later collects.
 * Requests share the static routine handles and the busy overlay, which each one shows before it
 * starts and hides in its answer, CheckServer and the deletes excepted.
 */
#include "online/arena/ArenaAPI.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/TimeOnline.h"
#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"

namespace redoubt {

namespace {

using DB = RealtimeDatabaseManager;

template <class T>
std::optional<T> Parsed(const Snapshot& s) {
    // A failed read and an empty place both come back as nothing, so callers of Parsed cannot tell
    // them apart.
    if (!s || !s->HasValue()) return std::nullopt;
    if (!s->value().is_object()) {
        spdlog::warn("Arena: the record at '{}' is not an object and was refused", s->Key());
        return std::nullopt;
    }
    return JsonParse::FromJson<T>(s->GetRawJsonValue());
}

double HoursBetween(const DateTime& from, const DateTime& to) {
    using namespace std::chrono;
    // Fractions are kept: 90 minutes give 1.5, and the result is negative when `to` is earlier.
    return duration<double, std::ratio<3600>>(to.ToTimePoint() - from.ToTimePoint()).count();
}

// The battle's end posts its result here.
const bool g_linked = [] {
    // The hook is set during static initialization, so the battle code can call it without
    // including this class. The id copied from the result does not decide where it is stored,
    // because PostData puts the signed-in player's id in its place.
    GamePlay_Controller::uploadArena = [](const BattleResult& r, std::function<void(bool)> done) {
        ArenaAPI::Member data;
        data.heroesUsed = r.heroesUsed;
        data.id = r.id;
        data.playerName = r.playerName;
        data.vipLevel = r.vipLevel;
        data.avartaIndex = r.avatar;
        data.countryCode = r.countryCode;
        data.wave = r.wave;
        // The fraction of a second is cut off before the result is stored or compared: 83.7
        // becomes 83.
        data.time = TimeSpan::FromSeconds(double(int64_t(r.time)));
        ArenaAPI::PostData(std::move(data), std::move(done));
    };
    return true;
}();

}  // namespace

// An empty id means there is no player to act for; PostData without a room, GetRoomCurrent and
// both close-out steps then answer without sending a request.
std::string ArenaAPI::id() { return GameDatas::playerID(); }

std::string ArenaAPI::RankPath(int rank) { return std::string(root) + "/rankDatas/Rank" + std::to_string(rank); }

// Rank 2, room 5 ends in "/rankDatas/Rank2/rooms/Room5". The info, activate, playerDatas and
// resultDatas records of a room lie below this path.
std::string ArenaAPI::RoomPath(int rank, int room) { return RankPath(rank) + "/rooms/Room" + std::to_string(room); }

DateTime ArenaAPI::Now() { return clock ? clock() : TimeOnline::UTCValue(); }

void ArenaAPI::CheckServer(BoolCallback callback) {
    checkServer = DB::DownloadDatabase(std::string(root) + "activate", [callback](Snapshot s) {
        // Set before the callback runs, so the callback can already read it. A missing or
        // non-boolean switch counts as reached but closed.
        checkServerReached = s != nullptr;
        bool open = s && s->value().is_boolean() && s->value().get<bool>();
        if (callback) callback(open);
    });
}

void ArenaAPI::GetPlayerData(const std::string& id, std::function<void(Arena::PlayerData)> callback) {
    onlineui::Busy(true);
    getPlayerData = DB::DownloadDatabase(std::string(root) + "playerDatas/" + id, [callback](Snapshot s) {
        onlineui::Busy(false);
        // A missing entry, a failed read and a refused record all become the default entry.
        Arena::PlayerData entry = Parsed<Arena::PlayerData>(s).value_or(Arena::PlayerData{});
        // Rank and room go straight into database paths and rank arithmetic, so values outside the
        // league are dropped here. A room of -1 is valid and means the player has none.
        if (entry.rank < ArenaLeague::rankMin || entry.rank > ArenaLeague::rankMax || entry.room < -1) {
            spdlog::warn("Arena: the player's entry (rank {}, room {}) is out of the league; read as a new one",
                         entry.rank, entry.room);
            entry = {};
        }
        if (callback) callback(entry);
    });
}

void ArenaAPI::PushPlayerData(const std::string& id, int rank, int room, BoolCallback callback) {
    // The whole entry is replaced; passing -1 as the room takes the player out of their room.
    Arena::PlayerData entry{id, rank, room};
    onlineui::Busy(true);
    pushPlayerData = DB::UploadDatabaseJson(std::string(root) + "playerDatas/" + id, JsonParse::ToJson(entry),
                                            [callback](bool ok) {
                                                onlineui::Busy(false);
                                                if (callback) callback(ok);
                                            });
}

void ArenaAPI::GetRankInfo(int rank, std::function<void(std::optional<RankInfo>)> callback) {
    onlineui::Busy(true);
    getRankInfo = DB::DownloadDatabase(RankPath(rank) + "/info", [callback](Snapshot s) {
        onlineui::Busy(false);
        if (callback) callback(Parsed<RankInfo>(s));
    });
}

void ArenaAPI::GetRoom(int rank, int room, std::function<void(std::optional<Room>)> callback) {
    onlineui::Busy(true);
    getRoom = DB::DownloadDatabase(RoomPath(rank, room), [callback](Snapshot s) {
        onlineui::Busy(false);
        std::optional<Room> r;
        // Rooms go through ParseRoom and not Parsed. Null covers both a room that does not exist
        // yet and one that could not be read.
        if (s && s->HasValue()) r = ParseRoom(s->GetRawJsonValue());
        if (callback) callback(std::move(r));
    });
}

void ArenaAPI::GetRoomInfo(int rank, int room, std::function<void(std::optional<RoomInfo>)> callback) {
    onlineui::Busy(true);
    getRoomInfo = DB::DownloadDatabase(RoomPath(rank, room) + "/info", [callback](Snapshot s) {
        onlineui::Busy(false);
        if (callback) callback(Parsed<RoomInfo>(s));
    });
}

void ArenaAPI::CreateRoom(int rank, int room, BoolCallback callback) {
    onlineui::Busy(true);
    // Two transactions in a row: first the rank's newest room number, then the room's info.
    // Several clients may create the same room at once, and both updates are written so that the
    // later one does no harm.
    changeLastRoom = DB::RunTransaction(
        RankPath(rank) + "/info/lastRoom/",
        [room](const Value& current) -> std::optional<Value> {
            // With room 5 requested, a stored 7 stays 7, while a stored 4, a missing value or one
            // that is not an integer becomes 5.
            if (current.is_number_integer() && current.get<int64_t>() >= room) return current;
            return Value(room);
        },
        [rank, room, callback](Snapshot s) {
            onlineui::Busy(false);
            if (!s || !s->HasValue()) {
                if (callback) callback(false);
                return;
            }
            RoomInfo info;
            info.setTimeCreated(Now());
            info.map = GameSetup::stageSelect;
            // Built once, outside the update function, so that function depends on nothing but its
            // captured value and the current one.
            Value written = {{"map", info.map}, {"timeCreatedJson", info.timeCreatedJson}};
            onlineui::Busy(true);
            changeRoomInfo = DB::RunTransaction(
                RoomPath(rank, room) + "/info",
                [written](const Value& current) -> std::optional<Value> {
                    // The first writer fixes the map and creation time. A client that comes second
                    // keeps them and still gets true, since the room has an info.
                    return current.is_null() ? written : current;
                },
                [callback](Snapshot s2) {
                    onlineui::Busy(false);
                    if (callback) callback(s2 && s2->HasValue());
                });
        });
}

void ArenaAPI::GetData(const std::string& id, int rank, int room, std::function<void(std::optional<Member>)> callback) {
    onlineui::Busy(true);
    getData = DB::DownloadDatabase(RoomPath(rank, room) + "/playerDatas/" + id, [callback](Snapshot s) {
        onlineui::Busy(false);
        if (callback) callback(Parsed<Member>(s));
    });
}

void ArenaAPI::PostData(Member data, int rank, int room, BoolCallback callback) {
    // Copied first, because data is moved into the callback within the same call that needs the
    // id.
    std::string who = data.id;
    GetData(who, rank, room, [data = std::move(data), rank, room, callback](std::optional<Member> stored) {
        // A stored result that is equal or better stays and the answer is true without a write.
        // When nothing was stored or read, the new result is uploaded.
        if (stored && stored->CompareTo(data) >= 0) {
            if (callback) callback(true);
            return;
        }
        onlineui::Busy(true);
        postData = DB::UploadDatabaseJson(RoomPath(rank, room) + "/playerDatas/" + data.id, JsonParse::ToJson(data),
                                          [callback](bool ok) {
                                              onlineui::Busy(false);
                                              if (callback) callback(ok);
                                          });
    });
}

void ArenaAPI::PostData(Member data, BoolCallback callback) {
    const std::string me = id();
    if (me.empty()) {
        if (callback) callback(false);
        return;
    }
    // The caller's id is overwritten, so a result can be filed under the signed-in player alone.
    data.id = me;
    GetPlayerData(me, [data = std::move(data), me, callback](Arena::PlayerData entry) mutable {
        // A player who already has a room posts there or nowhere: in a closed room the answer is
        // false, and the player stays tied to it until CaculateRewardAndRank sets the room back to
        // -1.
        if (entry.room != -1) {
            GetRoom(entry.rank, entry.room, [data = std::move(data), entry, callback](std::optional<Room> room) mutable {
                if (room && room->activate) PostData(std::move(data), entry.rank, entry.room, callback);
                else if (callback) callback(false);
            });
            return;
        }
        GetRankInfo(entry.rank, [data = std::move(data), me, entry, callback](std::optional<RankInfo> info) mutable {
            if (!info) {
                if (callback) callback(false);
                return;
            }
            GetRoom(entry.rank, info->lastRoom,
                    [data = std::move(data), me, entry, info = *info, callback](std::optional<Room> room) mutable {
                        // The entry is written before the result. If the second write fails, the
                        // player already belongs to the room, and the next post takes the direct
                        // path above.
                        auto join = [data = std::move(data), me, rank = entry.rank, callback](int number) mutable {
                            PushPlayerData(me, rank, number, [data = std::move(data), rank, number, callback](bool ok) mutable {
                                if (ok) PostData(std::move(data), rank, number, callback);
                                else if (callback) callback(false);
                            });
                        };
                        // Joining needs a free, active room that is still within its duration.
                        // With a duration of 24, a room created at 10:00 takes new players until
                        // just before 10:00 the next day.
                        const bool open = room && room->avaiable() &&
                                          Now().ToTimePoint() < (room->info.timeCreated() + TimeSpan::FromHours(info.duration)).ToTimePoint();
                        if (open) {
                            join(info.lastRoom);
                            return;
                        }
                        // A lastRoom of 3 whose room exists but is not open leads to room 4. When
                        // room 3 itself was not found, 3 is used, and CreateRoom keeps any info
                        // already there.
                        const int number = room ? info.lastRoom + 1 : info.lastRoom;
                        CreateRoom(entry.rank, number, [join = std::move(join), number, callback](bool ok) mutable {
                            if (ok) join(number);
                            else if (callback) callback(false);
                        });
                    });
        });
    });
}

void ArenaAPI::GetRoomCurrent(std::function<void(Current)> callback) {
    const std::string me = id();
    if (me.empty()) {
        // A missing room in the answer marks failure; the 1, -1 and 24 beside it are placeholders
        // for rank, room and duration.
        if (callback) callback({1, -1, 24, std::nullopt});
        return;
    }
    GetPlayerData(me, [callback](Arena::PlayerData entry) {
        if (entry.room == -1) {
            // Having no room is not a failure, so the board gets a blank room stamped with the
            // current time, which tells this case from the null room above.
            Room empty;
            empty.info.setTimeCreated(Now());
            if (callback) callback({entry.rank, -1, 24, empty});
            return;
        }
        // The room is passed on even when it is null, so a callback can receive a real rank and
        // room number without a room. Missing rank info turns the whole answer into the failure
        // form.
        GetRoom(entry.rank, entry.room, [entry, callback](std::optional<Room> room) {
            GetRankInfo(entry.rank, [entry, room, callback](std::optional<RankInfo> info) {
                if (!info) {
                    if (callback) callback({1, -1, 24, std::nullopt});
                    return;
                }
                if (callback) callback({entry.rank, entry.room, info->duration, room});
            });
        });
    });
}

// ---- close-out

void ArenaAPI::DeactivateRoom(int rank, int room, BoolCallback callback) {
    onlineui::Busy(true);
    // False is written just where no flag is stored; an existing value is kept. The answer is true
    // whenever a value is present after the transaction.
    deactivateRoom = DB::RunTransaction(
        RoomPath(rank, room) + "/activate",
        [](const Value& current) -> std::optional<Value> { return current.is_null() ? Value(false) : current; },
        [callback](Snapshot s) {
            onlineui::Busy(false);
            if (callback) callback(s && s->HasValue());
        });
}

void ArenaAPI::PushResult(int rank, int room, const std::map<std::string, Result>& results, BoolCallback callback) {
    onlineui::Busy(true);
    // Replaces the room's whole result map in one write. It is keyed by player id, which is how
    // TakeResult finds a single player's record.
    pushResult = DB::UploadDatabaseJson(RoomPath(rank, room) + "/resultDatas", JsonParse::ToJson(results), [callback](bool ok) {
        onlineui::Busy(false);
        if (callback) callback(ok);
    });
}

void ArenaAPI::TakeResult(const std::string& id, int rank, int room,
                          std::function<void(bool taken, std::optional<Result>)> callback) {
    onlineui::Busy(true);
    // Three outcomes leave this method. False with null means nothing was stored or it could not
    // be removed; true with null means a record was removed but refused; true with a result means
    // it may be paid.
    getResult = DB::DownloadDatabase(RoomPath(rank, room) + "/resultDatas/" + id, [id, rank, room, callback](Snapshot s) {
        onlineui::Busy(false);
        if (!s || !s->HasValue()) {
            if (callback) callback(false, std::nullopt);
            return;
        }
        // Parsed before the removal, but a record that fails to parse is still removed, so it
        // cannot hold the player in the closed room.
        std::optional<Result> result = Parsed<Result>(s);
        // A result is removed before it is handed over, so it pays once; a failed removal leaves it for later.
        DeleteResult(id, rank, room, [result, id, rank, callback](bool removed) mutable {
            if (!removed) {
                // Nothing is paid, and the result waits for the next opening; the caller goes on without it
                // rather than waiting for an answer that never comes.
                spdlog::warn("Arena: the result could not be removed; it waits for the next opening");
                if (callback) callback(false, std::nullopt);
                return;
            }
            // A result that is not this player's, not of this room's rank, or that moves by more than one rank
            // or names no place is refused: it pays nothing.
            if (result && (result->id != id || result->rank != rank || result->rankPlus < -1 || result->rankPlus > 1 ||
                           result->top < 1)) {
                spdlog::warn("Arena: the result stored for the player (id '{}', rank {}, place {}, change {}) does not "
                             "fit the room of rank {} and was refused",
                             result->id, result->rank, result->top, result->rankPlus, rank);
                // The callback still gets taken as true, which lets CaculateRewardAndRank release
                // the player from the room.
                result.reset();
            }
            if (callback) callback(true, result);
        });
    });
}

void ArenaAPI::GetResult(const std::string& id, int rank, int room, std::function<void(std::optional<Result>)> callback) {
    // Drops the taken flag, so callers here cannot tell a refused record from an absent one.
    TakeResult(id, rank, room, [callback](bool, std::optional<Result> result) {
        if (callback) callback(std::move(result));
    });
}

void ArenaAPI::DeleteResult(const std::string& id, int rank, int room, BoolCallback callback) {
    DB::DeleteDatabase(RoomPath(rank, room) + "/resultDatas/" + id, std::move(callback));
}

void ArenaAPI::DeleteDatas(int rank, int room, BoolCallback callback) {
    // Removes the members alone; the room's info, flag and results stay, and players can still
    // collect.
    DB::DeleteDatabase(RoomPath(rank, room) + "/playerDatas", std::move(callback));
}

std::map<std::string, ArenaAPI::Result> ArenaAPI::CloseOut(const Room& room, int rank) {
    std::map<std::string, Result> results;
    std::vector<Member> members = room.Sorted();
    const int n = int(members.size());
    for (int i = 0; i < n; ++i)
        results[members[i].id] = Result{members[i].id, rank, i + 1, ArenaLeague::RankPlus(i + 1, n, rank)};
    return results;
}

void ArenaAPI::CaculateAndCleanCurrentRoom(BoolCallback callback) {
    // Every early exit answers false, so the caller hears back whether the room was not due,
    // already closed or unreadable.
    auto fail = [callback] {
        if (callback) callback(false);
    };
    const std::string me = id();
    if (me.empty()) return fail();
    GetPlayerData(me, [fail, callback](Arena::PlayerData entry) {
        if (entry.room == -1) return fail();
        GetRankInfo(entry.rank, [entry, fail, callback](std::optional<RankInfo> info) {
            // A duration of zero or less is refused, since it would make a room due almost as soon
            // as it was created.
            if (!info || info->duration <= 0) return fail();
            GetRoomInfo(entry.rank, entry.room, [entry, info = *info, fail, callback](std::optional<RoomInfo> roomInfo) {
                if (!roomInfo) return fail();
                // A room is due later than it stops taking players: with a duration of 24 its age
                // must exceed 24 hours plus ArenaLeague::timeDelay.
                if (!(HoursBetween(roomInfo->timeCreated(), Now()) > info.duration + ArenaLeague::timeDelay)) return fail();
                GetRoom(entry.rank, entry.room, [entry, fail, callback](std::optional<Room> room) {
                    if (!room || !room->activate) return fail();
                    // The order matters. The flag goes first so that posts find the room closed,
                    // then the results are stored, and the members they were computed from are
                    // deleted last, once the results are known to be saved.
                    DeactivateRoom(entry.rank, entry.room, [entry, room = *room, fail, callback](bool ok) {
                        if (!ok) return fail();
                        PushResult(entry.rank, entry.room, CloseOut(room, entry.rank), [entry, fail, callback](bool pushed) {
                            if (!pushed) return fail();
                            DeleteDatas(entry.rank, entry.room, callback);
                        });
                    });
                });
            });
        });
    });
}

void ArenaAPI::CaculateRewardAndRank(std::function<void(std::optional<Result>)> callback) {
    const std::string me = id();
    if (me.empty()) {
        if (callback) callback(std::nullopt);
        return;
    }
    GetPlayerData(me, [me, callback](Arena::PlayerData entry) {
        if (entry.room == -1) {
            if (callback) callback(std::nullopt);
            return;
        }
        // Taking the result comes before changing the entry, because the entry's rank and room are
        // the path to the result.
        TakeResult(me, entry.rank, entry.room, [me, entry, callback](bool taken, std::optional<Result> result) {
            if (!taken) {
                if (callback) callback(std::nullopt);
                return;
            }
            if (!result) {
                // The stored result was removed but refused: nothing is paid, and the player leaves the closed
                // room at the same rank rather than staying tied to it.
                PushPlayerData(me, entry.rank, -1, [callback](bool) {
                    if (callback) callback(std::nullopt);
                });
                return;
            }
            // Rank 3 with a change of -1 becomes 2. The clamp keeps a player at the top or bottom
            // rank inside the league.
            const int rank = std::clamp(entry.rank + result->rankPlus, ArenaLeague::rankMin, ArenaLeague::rankMax);
            // The result is handed over whatever this write answers: it is already gone from the
            // database and could not be collected again.
            PushPlayerData(me, rank, -1, [result, callback](bool) {
                if (callback) callback(result);
            });
        });
    });
}

void ArenaAPI::CancelAllProcess() {
    // The handles hold the latest request of each kind. Deletes keep no handle, so one already
    // under way is not stopped.
    for (engine::RoutineId* h : {&checkServer, &postData, &getData, &getPlayerData, &pushPlayerData, &getRankInfo, &getRoom,
                                 &getRoomInfo, &deactivateRoom, &changeLastRoom, &changeRoomInfo, &pushResult, &getResult}) {
        if (*h) DB::StopProcess(*h);
        *h = {};
    }
    // Requests hide the overlay in their own answers, so abandoning them means hiding it here.
    onlineui::Busy(false);
}

std::string ArenaAPI::GetRankTex(int rank) {
    // Rank 3 looks up the text "rank_name_3".
    return language::LanguageManager::GetText("rank_name_" + std::to_string(rank));
}

}  // namespace redoubt
