/*
 * Decides places and rank changes in the league and turns stored room text into records the arena
 * can use. ParseRoom prunes the raw JSON before the typed conversion; Sorted then orders the
 * members by CompareTo, and RankPlus turns a place in that order into a rank change.
 */
#include "online/arena/ArenaRecords.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "database/Value.h"

namespace redoubt {

// The tests run in order and the first that matches decides. In a room of 45 in rank 3, places
// 1-10 get +1, 11-40 get 0 and 41-45 get -1; rank 10 cannot rise and rank 1 cannot fall.
int ArenaLeague::RankPlus(int place, int count, int rank) {
    if (count <= minCountOnRoom) return 0;
    if (place <= topToUp) return rank < rankMax ? 1 : 0;
    if (place <= topToDown) return 0;
    return rank > rankMin ? -1 : 0;
}

namespace Arena::RankData {

DateTime Room::Info::timeCreated() const {
    if (timeCreatedJson.empty()) return {};
    return JsonParse::FromJson<DateTime>(timeCreatedJson);
}

void Room::Info::setTimeCreated(const DateTime& t) { timeCreatedJson = JsonParse::ToJson(t); }

int Room::PlayerData::CompareTo(const PlayerData& other) const {
    if (wave != other.wave) return wave < other.wave ? -1 : 1;
    if (time != other.time) return time < other.time ? -1 : 1;
    return 0;
}

bool RoomRecord::avaiable() const { return int(playerDatas.size()) < ArenaLeague::limit && activate; }

std::vector<Room::PlayerData> RoomRecord::Sorted() const {
    std::vector<Room::PlayerData> out;
    out.reserve(playerDatas.size());
    for (auto& [id, m] : playerDatas) out.push_back(m);
    // The map hands the members over in id order and the sort is stable, so equal results stay in
    // id order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.CompareTo(b) > 0; });
    return out;
}

}  // namespace Arena::RankData

std::optional<Arena::RankData::RoomRecord> ParseRoom(const std::string& json) {
    using Record = Arena::RankData::RoomRecord;
    // The false turns a parse error into a discarded value instead of an exception.
    database::Value v = database::Value::parse(json, nullptr, false);
    if (v.is_discarded() || !v.is_object()) {
        spdlog::warn("Arena: a room record that is not an object was refused");
        return std::nullopt;
    }
    // Members first: one that is not an object or that claims another id is left out rather than shown.
    if (auto it = v.find("playerDatas"); it != v.end()) {
        if (!it->is_object()) {
            spdlog::warn("Arena: a room's member list is not an object; shown empty");
            v.erase(it);
        } else {
            for (auto m = it->begin(); m != it->end();) {
                const bool sound = m->is_object() && m->contains("id") && (*m)["id"].is_string() &&
                                   (*m)["id"].get<std::string>() == m.key();
                if (!sound) {
                    spdlog::warn("Arena: the member record under '{}' was refused", m.key());
                    // erase returns the next entry, so the loop advances by itself only when
                    // nothing was removed.
                    m = it->erase(m);
                } else {
                    ++m;
                }
            }
        }
    }
    if (auto it = v.find("info"); it != v.end() && !it->is_object()) v.erase(it);
    if (auto it = v.find("resultDatas"); it != v.end() && !it->is_object()) v.erase(it);
    Record r = JsonParse::FromJson<Record>(v.dump());
    for (auto& [id, m] : r.playerDatas) {
        m.wave = std::max(0, m.wave);
        if (m.time.ticks < 0) m.time = {};
    }
    return r;
}

}  // namespace redoubt
