#pragma once
// The tournaments' records as the online database keeps them, one branch per kind:
//
//   Tournament/<kind>/setup               TournamentSetup: when it opens and closes, its stage, fixed heroes
//   Tournament/<kind>/playerDatas/<id>    PlayerRankStruct: each player's best result while it runs
//   Tournament/<kind>/playerTops/<id>     the place the player reached in the last closed tournament
//
// <kind> is `normal` (the player's own lineup, five days) or `myrdex` (two heroes drawn at each reset that
// every player uses at level 20, seven days). The furthest wave counts; at equal waves the longer time.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "battle/TournamentKind.h"
#include "engine/scene/Registry.h"
#include "foundation/DateTime.h"
#include "foundation/Gifts.h"
#include "foundation/Ids.h"
#include "foundation/JsonParse.h"

namespace redoubt {

/// One tournament as its setup describes it.
struct TournamentSetup {
    DateTime start;
    DateTime end;
    int stage = 1;
    std::optional<std::vector<HeroID>> heroesUsed;  ///< `myrdex`: the two heroes every player uses; else null.
    JSON_FIELDS(start, end, stage, heroesUsed)
};

/// A player's best result in the running tournament.
struct PlayerRankStruct {
    std::string id;
    int avt = 0;
    std::string playerName;
    int vipLevel = 0;
    CountryCode countryCode = CountryCode::none;
    std::vector<HeroID> heroesUsed;
    int wave = 0;
    TimeSpan time;
    JSON_FIELDS(id, avt, playerName, vipLevel, countryCode, heroesUsed, wave, time)

    /// More waves is better; at equal waves the longer time.
    int CompareTo(const PlayerRankStruct& other) const;
};

/// A branch as the client downloaded it.
struct TournamentData {
    std::map<std::string, PlayerRankStruct> playerDatas;
    std::map<std::string, int> playerTops;
    std::optional<TournamentSetup> setup;  ///< None: the branch could not be read or has no setup.
};

/// The results best first.
std::vector<PlayerRankStruct> SortedBestFirst(std::vector<PlayerRankStruct> list);

/// Places 1.. of the best results, at most 50: what a reset hands out.
std::map<std::string, int> PlacesOf(const std::vector<PlayerRankStruct>& sorted);

/// A stored setup the client may use: null when the text is not one (no times, the end not after the
/// start, a stage out of range, fixed heroes that are not two different ones).
std::optional<TournamentSetup> ParseSetup(const std::string& json, TournamentType kind, int stages);
/// A stored result the client may show: null when the text is not a result or names another id than `key`.
std::optional<PlayerRankStruct> ParseResult(const std::string& key, const std::string& json);

/// The tournament's rewards by final place.
class RewardTournament : public engine::DataAsset {
public:
    struct GiftForTop {
        std::vector<GiftPack> giftPacks;
        FIELDS(giftPacks)
    };
    std::vector<GiftForTop> rewardTops;  ///< Entry i for place i + 1.
    std::vector<GiftPack> rewardNormal;  ///< Every place beyond `rewardTops`.
    FIELDS(rewardTops, rewardNormal)

    /// Fresh copies of the place's gifts; none below place 1.
    GiftList GetGift(int topIndex) const;
    void Check(engine::DataCheck& check) const override;
    static const RewardTournament* Get(const std::string& name);
};

}  // namespace redoubt
