/*
 * Ranks tournament results, turns the database's JSON into records and finds the gifts for a final
 * place. SortedBestFirst orders results through CompareTo, and PlacesOf numbers them as they
 * stand, so it needs a list already sorted. ParseSetup and ParseResult test the raw JSON before
 * FromJson fills a record, then check the values, logging a warning and answering null for what
 * they refuse.
 */
#include "online/tournament/TournamentRecords.h"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"

namespace redoubt {

REGISTER_DATA(RewardTournament)

int PlayerRankStruct::CompareTo(const PlayerRankStruct& other) const {
    if (wave != other.wave) return wave < other.wave ? -1 : 1;
    if (time != other.time) return time < other.time ? -1 : 1;
    return 0;
}

std::vector<PlayerRankStruct> SortedBestFirst(std::vector<PlayerRankStruct> list) {
    // Equal results keep their incoming order. The comparison must stay strict: with >= two equal
    // results would each come before the other, which std::stable_sort does not allow.
    std::stable_sort(list.begin(), list.end(),
                     [](const PlayerRankStruct& a, const PlayerRankStruct& b) { return a.CompareTo(b) > 0; });
    return list;
}

std::map<std::string, int> PlacesOf(const std::vector<PlayerRankStruct>& sorted) {
    std::map<std::string, int> places;
    const int n = std::min<int>(50, int(sorted.size()));
    // An entry without an id is skipped but still uses up its place: ids "a", "" and "c" give a
    // place 1 and c place 3.
    for (int i = 0; i < n; ++i)
        if (!sorted[i].id.empty()) places[sorted[i].id] = i + 1;
    return places;
}

namespace {

nlohmann::json ParseObject(const std::string& json) {
    // The last argument turns exceptions off, so broken text gives a discarded value. That and
    // valid JSON of another type both come back as null, which the callers test for.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    return j.is_object() ? j : nlohmann::json();
}

bool IsTime(const nlohmann::json& j, const char* key) {
    return j.contains(key) && j[key].is_string() && DateTime::ParseIso(j[key].get<std::string>()).has_value();
}

}  // namespace

std::optional<TournamentSetup> ParseSetup(const std::string& json, TournamentType kind, int stages) {
    nlohmann::json j = ParseObject(json);
    auto refuse = [&](const char* why) -> std::optional<TournamentSetup> {
        spdlog::warn("Tournament: the setup of '{}' was refused: {}", NameOf(kind), why);
        return std::nullopt;
    };
    if (j.is_null()) return refuse("not a record");
    if (!IsTime(j, "start") || !IsTime(j, "end")) return refuse("no start or end time");
    if (!j.contains("stage") || !j["stage"].is_number_integer()) return refuse("no stage");
    TournamentSetup s = JsonParse::FromJson<TournamentSetup>(json);
    if (!(s.start.ToTimePoint() < s.end.ToTimePoint())) return refuse("it ends before it starts");
    // The max keeps stage 1 acceptable even when the stage count is 0.
    if (s.stage < 1 || s.stage > std::max(1, stages)) return refuse("its stage is not a tournament map");
    if (kind == TournamentType::myrdex) {
        const auto& h = s.heroesUsed;
        auto known = [](HeroID id) { return id != HeroID::none && int(id) >= 0 && int(id) <= int(HeroID::ben); };
        // The presence and size tests must come first, since the later ones read entries 0 and 1.
        if (!h || h->size() != 2 || (*h)[0] == (*h)[1] || !known((*h)[0]) || !known((*h)[1]))
            return refuse("the fixed heroes are not two different heroes");
    }
    return s;
}

std::optional<PlayerRankStruct> ParseResult(const std::string& key, const std::string& json) {
    nlohmann::json j = ParseObject(json);
    if (j.is_null() || !j.contains("wave") || !j["wave"].is_number_integer()) {
        spdlog::warn("Tournament: the result under '{}' is not a result and was left out", key);
        return std::nullopt;
    }
    PlayerRankStruct r = JsonParse::FromJson<PlayerRankStruct>(json);
    if (r.id != key) {
        spdlog::warn("Tournament: the result under '{}' names '{}' and was left out", key, r.id);
        return std::nullopt;
    }
    // A negative wave or time is raised to zero; the result itself is kept.
    r.wave = std::max(0, r.wave);
    if (r.time < TimeSpan{}) r.time = TimeSpan{};
    return r;
}

GiftList RewardTournament::GetGift(int topIndex) const {
    GiftList out;
    if (topIndex < 1) return out;
    // Place 1 reads entry 0. With three entries, place 3 reads the last one and place 4 gets
    // rewardNormal. The test above keeps the index from going below zero.
    const std::vector<GiftPack>& packs =
        topIndex > int(rewardTops.size()) ? rewardNormal : rewardTops[topIndex - 1].giftPacks;
    for (const GiftPack& pack : packs)
        if (auto g = pack.GetGift()) out.push_back(std::move(g));
    return out;
}

void RewardTournament::Check(engine::DataCheck& check) const {
    if (rewardTops.empty()) check.Error("rewardTops", "needs the rewards of place 1 at least");
    if (rewardNormal.empty()) check.Error("rewardNormal", "needs the reward of the places beyond the top ones");
}

const RewardTournament* RewardTournament::Get(const std::string& name) {
    return engine::Content::Get().Data<RewardTournament>(name);
}

}  // namespace redoubt
