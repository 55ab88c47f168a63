// The embedded database's figures: 1 KB records written and read back, the last 50 of 10,000 children by one
// of their values, and eight threads incrementing one counter by transactions. Requests run as a signed-in
// player under the game's access rules.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "apps/bench/BenchProfile.h"
#include "database/Database.h"
#include "engine/core/Version.h"

namespace {

double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// A chat message of about 1 KB (ten nodes): the longest text the rules take, 300 characters of three bytes.
database::Value Message(const std::string& uid) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "日";
    return {{"time", "2025-03-01T12:00:00.0000000+00:00"},
            {"message", text},
            {"senderName", "Ada"},
            {"sender", uid},
            {"id", ""},
            {"roomName", "lobby"},
            {"avartarIndex", 3},
            {"countryCode", 77},
            {"systemLanguage", 10},
            {"likes", database::Value::object()}};
}

// Arg 0: a profile rewritten with a new gold count each time (the tournament and arena boards upload it
// before each battle). Arg 1: a new chat message each time.
void BM_DatabaseWriteRead1KB(benchmark::State& state) {
    auto db = BenchDatabase("redoubt-bench-db-1kb");
    const std::string uid = "player-0001";
    auto me = database::Auth::Player(uid);
    const bool chat = state.range(0) == 1;
    database::Value v = chat ? Message(uid) : BenchProfile(uid, 0);
    state.counters["bytes"] = double(v.dump().size());
    double writeNs = 0, readNs = 0, writeCpuNs = 0, readCpuNs = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        std::string path = "Profile/" + uid;
        if (chat) {
            path = fmt::format("Chat/lobby/m{:08}", ++n);
            v["id"] = path.substr(11);
        } else {
            v["gold"] = ++n;
        }
        double c0 = ThreadCpuNs();
        auto t0 = std::chrono::steady_clock::now();
        if (auto e = db->Set(me, path, v)) state.SkipWithError(e.Text().c_str());
        auto t1 = std::chrono::steady_clock::now();
        double c1 = ThreadCpuNs();
        auto back = db->Get(me, path);
        auto t2 = std::chrono::steady_clock::now();
        double c2 = ThreadCpuNs();
        writeCpuNs += c1 - c0;
        readCpuNs += c2 - c1;
        if (!back || back->size() != v.size()) state.SkipWithError("read back something else");
        writeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        readNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["writeUs"] = benchmark::Counter(writeNs / 1000, benchmark::Counter::kAvgIterations);
    state.counters["readUs"] = benchmark::Counter(readNs / 1000, benchmark::Counter::kAvgIterations);
    // The processor time of the same calls: the figure to read on a busy machine, where waiting for a core
    // inflates the clock's.
    state.counters["writeCpuUs"] = benchmark::Counter(writeCpuNs / 1000, benchmark::Counter::kAvgIterations);
    state.counters["readCpuUs"] = benchmark::Counter(readCpuNs / 1000, benchmark::Counter::kAvgIterations);
    // The figures of docs/server.md.
    state.SetLabel(chat ? "goal: writeUs no worse than 135, readUs than 16" : "goal: writeUs no worse than 90, readUs than 50");
}
BENCHMARK(BM_DatabaseWriteRead1KB)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DatabaseQueryLast50Of10000(benchmark::State& state) {
    auto db = BenchDatabase("redoubt-bench-db-query");
    database::Value results = database::Value::object();
    for (int i = 0; i < 10000; ++i) {
        std::string id = fmt::format("player-{:05}", i);
        results[id] = {{"id", id},
                       {"avt", i % 40},
                       {"playerName", fmt::format("Player {}", i)},
                       {"vipLevel", i % 12},
                       {"countryCode", i % 249},
                       {"heroesUsed", {i % 8, (i + 3) % 8}},
                       {"wave", (i * 7919) % 997},
                       {"time", "00:12:34.5678900"}};
    }
    if (auto e = db->Set(database::Auth::Operator(), "Tournament/normal/playerDatas", results))
        state.SkipWithError(e.Text().c_str());
    auto me = database::Auth::Player("player-00001");
    auto query = database::Query::ByChild("wave").LimitToLast(50);
    for (auto _ : state) {
        auto top = db->Query(me, "Tournament/normal/playerDatas", query);
        if (!top || top->size() != 50) state.SkipWithError("the query failed");
        benchmark::DoNotOptimize(top);
    }
    state.SetLabel("goal: no worse than 0.55 ms");
}
BENCHMARK(BM_DatabaseQueryLast50Of10000)->Unit(benchmark::kMillisecond);

void BM_DatabaseTransactions8Threads(benchmark::State& state) {
    auto db = BenchDatabase("redoubt-bench-db-tx");
    const std::string path = "ArenaVer3/rankDatas/Rank1/info/lastRoom";  // raised by one at a time, by the rules
    constexpr int kThreads = 8, kEach = 500;
    std::int64_t committed = 0, failed = 0;
    for (auto _ : state) {
        std::atomic<int> bad{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                auto me = database::Auth::Player(fmt::format("player-{}", t));
                for (int i = 0; i < kEach; ++i) {
                    auto r = db->Transaction(me, path, [](const database::Value& v) -> std::optional<database::Value> {
                        return v.get<std::int64_t>() + 1;
                    });
                    if (!r) ++bad;
                }
            });
        for (auto& th : threads) th.join();
        committed += kThreads * kEach - bad;
        failed += bad;
    }
    auto stored = db->Get(database::Auth::Operator(), path);
    if (!stored || *stored != committed) state.SkipWithError("an increment was lost");
    state.counters["commits"] = benchmark::Counter(double(committed), benchmark::Counter::kIsRate);
    state.counters["failed"] = double(failed);
    state.SetLabel("goal: commits no worse than 16k/s, none lost");
}
BENCHMARK(BM_DatabaseTransactions8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
