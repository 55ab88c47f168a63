#pragma once
// The tournaments' client over the database layer. Every operation reports on the main thread through its
// callback; a failure arrives as false, null, -1 or an empty map and the page turns it into a notice.
//
// The best result only ever improves: UploadMineData reads the stored result first and writes only a
// better one. A place is paid once: ResignTop reads the place and removes it, and hands it out only when
// the removal went through.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "online/tournament/TournamentRecords.h"

namespace redoubt {

class TournamentAPI {
public:
    using BoolCallback = std::function<void(bool)>;
    static constexpr const char* tournamentPath = "Tournament/";

    /// "Tournament/normal" or "Tournament/myrdex".
    static std::string Branch(TournamentType type);

    static void DownloadData(TournamentType type, std::function<void(TournamentData)> callback);
    static void LoadSetup(TournamentType type, std::function<void(std::optional<TournamentSetup>)> callback);
    /// The 50 best waves.
    static void LoadPlayerDatas(TournamentType type, std::function<void(std::map<std::string, PlayerRankStruct>)> callback);
    static void LoadMineData(TournamentType type, std::function<void(std::optional<PlayerRankStruct>)> callback);
    static void LoadPlayerTops(TournamentType type, std::function<void(std::map<std::string, int>)> callback);
    /// True also when the stored result is as good (nothing written).
    static void UploadMineData(PlayerRankStruct data, TournamentType type, BoolCallback callback);
    static void UploadPlayerData(const PlayerRankStruct& data, TournamentType type, BoolCallback callback);
    static void UploadPlayerTops(const std::map<std::string, int>& tops, TournamentType type, BoolCallback callback);
    static void DeletePlayerDatas(TournamentType type, BoolCallback callback);
    static void DeletePlayerData(TournamentType type, const std::string& id, BoolCallback callback);
    static void UploadSetup(TournamentType type, const TournamentSetup& setup, BoolCallback callback);
    /// The place, once removed; -1 when there is none or it could not be removed.
    static void ResignTop(TournamentType type, const std::string& id, std::function<void(int)> callback);
    /// Whether the latest ResignTop could not reach the database (its read or its removal failed), which the
    /// page reports as a lost connection rather than as a place already claimed.
    static inline bool resignUnreached = false;

    /// The clock the tournaments read (network time); tests may set their own.
    static inline std::function<DateTime()> clock;
    static DateTime Now();
};

}  // namespace redoubt
