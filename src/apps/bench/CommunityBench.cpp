// The community's figures on the embedded store: the 50 highest of 100,000 profiles by gold, the last 50
// messages of a room of 10,000, and a backup of every saved value written and read back into the saved
// progress. Requests run as a signed-in player under the game's access rules.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "apps/bench/BenchProfile.h"
#include "database/Database.h"
#include "drive/Driver.h"
#include "engine/core/Version.h"
#include "foundation/GameDatas.h"
#include "online/OnlinePlatform.h"
#include "online/community/Backup.h"

namespace {

// Every field comes from `i` alone, so each run fills the store with the same profiles. `stars`
// has to be the sum of the three counts beside it: for i = 250 they are 10, 10 and 10, so 30. Gold
// is scattered instead of rising with the id: i = 1 gives 7919, i = 127 wraps round to 5710. As
// 1000003 is prime, no two of the 100,000 profiles share a value, and the ranking has no ties.
database::Value SmallProfile(const std::string& id, int i) {
    return {{"id", id},       {"playerName", fmt::format("Player {}", i)}, {"playerAvtIndex", i % 250}, {"countryCode", i % 249},
            {"starNormal", i % 240}, {"starHard", i % 120}, {"starVeryHard", i % 60}, {"stars", i % 240 + i % 120 + i % 60},
            {"heroesPack", database::Value::array({{{"Item1", 0}, {"Item2", 1 + i % 20}}})}, {"gunsPack", database::Value::array()},
            {"gold", (std::int64_t(i) * 7919) % 1000003}, {"energy", i % 500}, {"vipLevel", i % 15}, {"heroesCount", 1},
            {"playerExpCurrent", i % 300}};
}

void BM_LeaderboardTop50Of100000(benchmark::State& state) {
    auto db = BenchDatabase("redoubt-bench-leaderboard");
    // Written in parts of 10,000, as a write holds at most 10 MB.
    for (int part = 0; part < 10; ++part) {
        database::Value batch = database::Value::object();
        // Part 3 holds u0030000 to u0039999: the ranges neither overlap nor leave gaps, and the id
        // inside each profile equals its key.
        for (int i = part * 10000; i < (part + 1) * 10000; ++i) batch[fmt::format("u{:07}", i)] = SmallProfile(fmt::format("u{:07}", i), i);
        if (auto e = db->Update(database::Auth::Operator(), "Profile", batch)) {
            state.SkipWithError(e.Text().c_str());
            return;
        }
    }
    // The filling ran as the operator; the timed query runs as a player, the one written above for
    // i = 1.
    auto me = database::Auth::Player("u0000001");
    // The order by gold is ascending, so the highest fifty are at its end. The query is built
    // once, outside the timing.
    auto query = database::Query::ByChild("gold").LimitToLast(50);
    for (auto _ : state) {
        auto top = db->Query(me, "Profile", query);
        // The size is checked too, since a query that found too little would otherwise pass for a
        // fast one.
        if (!top || top->size() != 50) state.SkipWithError("the query failed");
        benchmark::DoNotOptimize(top);
    }
    state.SetLabel("goal: < 5 ms");
}
BENCHMARK(BM_LeaderboardTop50Of100000)->Unit(benchmark::kMillisecond);

void BM_ChatLast50Of10000(benchmark::State& state) {
    auto db = BenchDatabase("redoubt-bench-chat");
    database::Value room = database::Value::object();
    for (int i = 0; i < 10000; ++i) {
        // The zero-padded number comes before the sender, so key order is the order of writing and
        // the last fifty keys are messages 9950 to 9999. The last one, i = 9999, is
        // 20300107_009999_000_u0000099.
        std::string id = fmt::format("20300107_{:06}_000_u{:07}", i, i % 300);
        room[id] = {{"time", "2030-01-07T10:00:00Z"}, {"message", fmt::format("message number {} of the room", i)},
                    {"senderName", "Sender"}, {"sender", fmt::format("u{:07}", i % 300)}, {"id", id}, {"roomName", "lobby"},
                    {"avartarIndex", i % 250}, {"countryCode", 0}, {"systemLanguage", i % 7}};
    }
    if (auto e = db->Set(database::Auth::Operator(), "Chat/lobby", room)) state.SkipWithError(e.Text().c_str());
    auto me = database::Auth::Player("u0000001");
    auto query = database::Query::ByKey().LimitToLast(50);
    for (auto _ : state) {
        auto last = db->Query(me, "Chat/lobby", query);
        if (!last || last->size() != 50) state.SkipWithError("the query failed");
        benchmark::DoNotOptimize(last);
    }
    state.SetLabel("goal: < 2 ms");
}
BENCHMARK(BM_ChatLast50Of10000)->Unit(benchmark::kMillisecond);

// Every saved value the backup holds, from the saved progress into the record, written under the player's
// id, read back, checked and written into the saved progress again.
void BM_BackupWriteAndRestore(benchmark::State& state) {
    redoubt::GameOptions o;
    o.data = std::filesystem::temp_directory_path() / "redoubt-bench-backup";
    std::filesystem::remove_all(o.data);
    redoubt::Driver d(o);
    // Signing in comes before the player's id is read, as the backup is stored under that id.
    d.Execute("signin");
    database::Database* db = redoubt::OnlinePlatform::Get().embedded();
    const std::string id = redoubt::GameDatas::playerID();
    // With an empty id the path below would end at "Backup/" and name no player's record.
    if (!db || id.empty()) {
        state.SkipWithError("no embedded store or no player");
        return;
    }
    auto me = database::Auth::Player(id);
    std::size_t keys = 0, bytes = 0;
    for (auto _ : state) {
        redoubt::BackupStruct b;
        b.LoadData();
        const std::string json = redoubt::JsonParse::ToJson(b);
        if (auto e = db->SetJson(me, "Backup/" + id, json)) state.SkipWithError(e.Text().c_str());
        auto back = db->Get(me, "Backup/" + id);
        std::string why;
        // A failed read and a record that does not parse both end as an empty optional, so one
        // check covers them.
        auto record = back ? redoubt::BackupStruct::Parse(*back, why) : std::nullopt;
        if (!record) {
            state.SkipWithError("the record did not read back");
            // The loop must be left here, because `record` is dereferenced just below.
            break;
        }
        record->ForceData();
        // Assigned, not added up: the counters show the size of one backup, that of the last
        // round, however many rounds ran.
        keys = record->keysInt.size() + record->keysFloat.size() + record->keysString.size();
        bytes = json.size();
    }
    state.counters["keys"] = double(keys);
    state.counters["bytes"] = double(bytes);
    state.SetLabel("goal: < 50 ms");
}
BENCHMARK(BM_BackupWriteAndRestore)->Unit(benchmark::kMillisecond);

}  // namespace
