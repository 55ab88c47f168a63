/*
 * Reads and writes the tournament branches of the online database and turns raw answers into
 * checked records. A request raises the busy overlay before it starts and finishes in Answer,
 * which lowers it and calls the caller's function. DownloadData chains the loaders one after
 * another around a single shared TournamentData, so the caller receives setup, results and places
 * together, with banned players taken out. A battle's result enters through the hook set by
 * g_linked and goes to UploadMineData, which compares it with the stored result first.
 */
#include "online/tournament/TournamentAPI.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "battle/GamePlay.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/TimeOnline.h"
#include "online/AccountAPI.h"
#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"

namespace redoubt {

namespace {

using DB = RealtimeDatabaseManager;

int Stages() { return ResourcesData::Instance().GetCountStageTournament(); }

/// Hides the busy overlay and answers.
template <class F, class... A>
void Answer(const F& callback, A&&... args) {
    // The overlay goes down before the callback runs, because a callback may start the next
    // request, as DownloadData's chain does. In the reverse order this call would come after the
    // Busy(true) of the request just started.
    onlineui::Busy(false);
    if (callback) callback(std::forward<A>(args)...);
}

// The battle's end posts its result here, in the kind being played.
const bool g_linked = [] {
    GamePlay_Controller::uploadTournament = [](const BattleResult& r, std::function<void(bool)> done) {
        PlayerRankStruct data;
        data.id = r.id;
        data.avt = r.avatar;
        data.playerName = r.playerName;
        data.vipLevel = r.vipLevel;
        data.countryCode = r.countryCode;
        data.heroesUsed = r.heroesUsed;
        data.wave = r.wave;
        data.time = TimeSpan::FromSeconds(r.time);
        // The kind is read when a result is posted, not when the hook is set, so it is whatever
        // GameTournamentSetup holds at that moment.
        TournamentAPI::UploadMineData(std::move(data), GameTournamentSetup::tournamentType, std::move(done));
    };
    return true;
}();

}  // namespace

std::string TournamentAPI::Branch(TournamentType type) { return std::string(tournamentPath) + NameOf(type); }

DateTime TournamentAPI::Now() { return clock ? clock() : TimeOnline::UTCValue(); }

void TournamentAPI::DownloadData(TournamentType type, std::function<void(TournamentData)> callback) {
    // The steps below may run after DownloadData has returned, so the record lives in a
    // shared_ptr. Each lambda copies the pointer and keeps the same record alive until the last
    // step moves it out.
    auto data = std::make_shared<TournamentData>();
    LoadSetup(type, [type, data, callback](std::optional<TournamentSetup> setup) {
        data->setup = std::move(setup);
        LoadPlayerDatas(type, [type, data, callback](std::map<std::string, PlayerRankStruct> players) {
            data->playerDatas = std::move(players);
            // The rest of the chain is kept as one step because it is entered from two places:
            // directly when the player's own result needs no extra read, and from LoadMineData's
            // callback otherwise.
            auto tops = [type, data, callback] {
                LoadPlayerTops(type, [data, callback](std::map<std::string, int> tops) {
                    data->playerTops = std::move(tops);
                    AccountAPI::GetListBanned([data, callback](std::vector<std::string> banned) {
                        // Bans are applied last, after the player's own result was merged in, so
                        // that entry is dropped too if its id is banned. The remaining places are
                        // not renumbered: with places 1, 2 and 3 and the second player banned, 1
                        // and 3 remain.
                        for (const std::string& id : banned) {
                            data->playerDatas.erase(id);
                            data->playerTops.erase(id);
                        }
                        if (callback) callback(std::move(*data));
                    });
                });
            };
            const std::string me = GameDatas::playerID();
            // The downloaded list stops at 50 results, so a player ranked below them is missing
            // from it and is fetched by id. playerDatas can therefore hold 51 entries.
            if (me.empty() || data->playerDatas.count(me)) return tops();
            LoadMineData(type, [data, tops](std::optional<PlayerRankStruct> mine) {
                if (mine) data->playerDatas[mine->id] = std::move(*mine);
                tops();
            });
        });
    });
}

void TournamentAPI::LoadSetup(TournamentType type, std::function<void(std::optional<TournamentSetup>)> callback) {
    onlineui::Busy(true);
    DB::DownloadDatabase(Branch(type) + "/setup", [type, callback](Snapshot s) {
        std::optional<TournamentSetup> setup;
        // A failed read, an empty branch and a setup that ParseSetup refuses all reach the caller
        // as the same empty optional.
        if (s && s->HasValue()) setup = ParseSetup(s->GetRawJsonValue(), type, Stages());
        Answer(callback, std::move(setup));
    });
}

void TournamentAPI::LoadPlayerDatas(TournamentType type,
                                    std::function<void(std::map<std::string, PlayerRankStruct>)> callback) {
    std::map<std::string, PlayerRankStruct> none;
    auto ref = DB::GetReference(Branch(type) + "/playerDatas");
    if (!ref) return callback ? callback(none) : void();
    onlineui::Busy(true);
    // Ordering by wave is ascending, so the last 50 are the highest waves. The result is a map
    // keyed by id, which loses that order; a caller that needs ranks has to sort.
    DB::DownloadQuery(ref->OrderByChild("wave").LimitToLast(50), [callback](Snapshot s) {
        std::map<std::string, PlayerRankStruct> out;
        if (s && s->value().is_object())
            for (auto& [key, value] : s->value().items())
                if (auto r = ParseResult(key, value.dump())) out[key] = std::move(*r);
        Answer(callback, std::move(out));
    });
}

void TournamentAPI::LoadMineData(TournamentType type, std::function<void(std::optional<PlayerRankStruct>)> callback) {
    const std::string me = GameDatas::playerID();
    // With an empty id the path would end at "/playerDatas/" and name the whole list instead of
    // one result.
    if (me.empty()) return callback ? callback(std::nullopt) : void();
    onlineui::Busy(true);
    DB::DownloadDatabase(Branch(type) + "/playerDatas/" + me, [me, callback](Snapshot s) {
        std::optional<PlayerRankStruct> r;
        if (s && s->HasValue()) r = ParseResult(me, s->GetRawJsonValue());
        Answer(callback, std::move(r));
    });
}

void TournamentAPI::LoadPlayerTops(TournamentType type, std::function<void(std::map<std::string, int>)> callback) {
    onlineui::Busy(true);
    DB::DownloadDatabase(Branch(type) + "/playerTops", [callback](Snapshot s) {
        std::map<std::string, int> out;
        if (s && s->value().is_object()) {
            for (auto& [key, value] : s->value().items()) {
                // The range is tested on the 64-bit value before it is narrowed to int. Otherwise
                // 4294967297 could be cut down to 1 and pass for first place.
                if (value.is_number_integer() && value.get<int64_t>() >= 1 && value.get<int64_t>() <= 50)
                    out[key] = int(value.get<int64_t>());
                else
                    spdlog::warn("Tournament: the place of '{}' is not a place and was left out", key);
            }
        }
        Answer(callback, std::move(out));
    });
}

void TournamentAPI::UploadMineData(PlayerRankStruct data, TournamentType type, BoolCallback callback) {
    LoadMineData(type, [data = std::move(data), type, callback](std::optional<PlayerRankStruct> stored) {
        // Zero or less means the new result is no better: wave 28 against a stored 30 compares as
        // -1, so nothing is written and the caller still gets true.
        if (stored && data.CompareTo(*stored) <= 0) {
            // The callback is called directly, without Answer, because LoadMineData has by now
            // either lowered the overlay or never raised it.
            if (callback) callback(true);
            return;
        }
        UploadPlayerData(data, type, callback);
    });
}

void TournamentAPI::UploadPlayerData(const PlayerRankStruct& data, TournamentType type, BoolCallback callback) {
    if (data.id.empty()) return callback ? callback(false) : void();
    onlineui::Busy(true);
    DB::UploadDatabaseJson(Branch(type) + "/playerDatas/" + data.id, JsonParse::ToJson(data),
                           [callback](bool ok) { Answer(callback, ok); });
}

void TournamentAPI::UploadPlayerTops(const std::map<std::string, int>& tops, TournamentType type, BoolCallback callback) {
    onlineui::Busy(true);
    DB::UploadDatabaseJson(Branch(type) + "/playerTops/", JsonParse::ToJson(tops), [callback](bool ok) { Answer(callback, ok); });
}

void TournamentAPI::DeletePlayerDatas(TournamentType type, BoolCallback callback) {
    onlineui::Busy(true);
    DB::DeleteDatabase(Branch(type) + "/playerDatas", [callback](bool ok) { Answer(callback, ok); });
}

void TournamentAPI::DeletePlayerData(TournamentType type, const std::string& id, BoolCallback callback) {
    // An empty id would leave the path of the whole list, and the delete would then be aimed at
    // every player's result.
    if (id.empty()) return callback ? callback(false) : void();
    onlineui::Busy(true);
    DB::DeleteDatabase(Branch(type) + "/playerDatas/" + id, [callback](bool ok) { Answer(callback, ok); });
}

void TournamentAPI::UploadSetup(TournamentType type, const TournamentSetup& setup, BoolCallback callback) {
    onlineui::Busy(true);
    DB::UploadDatabaseJson(Branch(type) + "/setup", JsonParse::ToJson(setup), [callback](bool ok) { Answer(callback, ok); });
}

void TournamentAPI::ResignTop(TournamentType type, const std::string& id, std::function<void(int)> callback) {
    if (id.empty()) return callback ? callback(-1) : void();
    const std::string path = Branch(type) + "/playerTops/" + id;
    onlineui::Busy(true);
    // The flag is shared by all calls and settled just before the callback runs, so read it inside
    // the callback: the next ResignTop clears it again.
    resignUnreached = false;
    DB::DownloadDatabase(path, [path, callback](Snapshot s) {
        // A null snapshot is a failed read, while a snapshot without a whole number means there is
        // no place to claim. Both answer -1, and only this flag tells them apart.
        resignUnreached = s == nullptr;
        if (!s || !s->value().is_number_integer()) return Answer(callback, -1);
        const int64_t place = s->value().get<int64_t>();
        // A place that is no place of the top 50 pays nothing; it is removed all the same.
        DB::DeleteDatabase(path, [place, callback](bool removed) {
            resignUnreached = !removed;
            const bool fair = place >= 1 && place <= 50;
            if (!fair) spdlog::warn("Tournament: the stored place {} is out of the top 50; nothing is paid", place);
            // A place is handed out only after its removal succeeded: a stored 3 gives 3 when
            // removed and -1 when not, while a stored 51 gives -1 either way.
            Answer(callback, removed && fair ? int(place) : -1);
        });
    });
}

}  // namespace redoubt
