// The embedded store's file: what survives a reopen, the seed, and a damaged file.
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "database/DatabaseFixture.h"
#include "database/ReadCache.h"
#include "database/sqlite/Sql.h"

using database::Code;

TEST_P(DatabaseTest, ReopenKeepsDataAndSeedsOnlyOnce) {
    std::filesystem::path seed = folder / "seed.json";
    WriteBytes(seed, R"({"Version": {"Android": "1.0.0"}, "ArenaVer3": {"activate": true}})");
    Open({File(), {}, seed});
    EXPECT_EQ(Get("Version/Android"), "1.0.0");
    ASSERT_FALSE(db->Set(op, "Version/Android", "1.2.0"));
    ASSERT_FALSE(db->Remove(op, "ArenaVer3"));
    ASSERT_FALSE(db->Set(op, "Profile/p1/gold", 9223372036854775807));
    ASSERT_FALSE(db->Set(op, "Profile/p1/ratio", 0.1));

    Open({File(), {}, seed});  // the seed is not applied again
    EXPECT_EQ(Get("Version/Android"), "1.2.0");
    EXPECT_TRUE(Get("ArenaVer3").is_null());
    EXPECT_EQ(Get("Profile/p1").dump(), R"({"gold":9223372036854775807,"ratio":0.1})");
    auto again = db->Seed(J(R"({"Version": {"Android": "9"}})"));
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);

    WriteBytes(seed, R"({"Version": )");
    db.reset();
    auto broken = database::Database::Open({File(), {}, seed});
    EXPECT_EQ(broken.error().code, Code::invalid_value) << broken.error().Text();
}

TEST_F(SqliteTest, DamagedFileIsMovedAsideAndAFreshStoreSeeded) {
    ASSERT_FALSE(db->Set(op, "lost", 1));
    db.reset();
    std::string bytes = ReadBytes(File());
    ASSERT_GT(bytes.size(), 4096u);
    // Scribble over the pages after the header.
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    WriteBytes(File(), bytes);
    std::filesystem::remove(File().string() + "-wal");

    std::filesystem::path seed = folder / "seed.json";
    WriteBytes(seed, R"({"Version": {"Android": "1.0.0"}})");
    std::string notice;
    auto opened = database::Database::Open({File(), {}, seed}, &notice);
    ASSERT_TRUE(opened) << opened.error().Text();
    db = std::move(*opened);
    EXPECT_NE(notice.find("damaged"), std::string::npos) << notice;
    EXPECT_TRUE(Get("lost").is_null());
    EXPECT_EQ(Get("Version/Android"), "1.0.0");

    std::vector<std::string> aside;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        if (std::string name = e.path().filename(); name.starts_with("db.sqlite.damaged-") && !name.ends_with("-wal"))
            aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].size(), std::string("db.sqlite.damaged-YYYYMMDD-HHMMSS").size()) << aside[0];
    EXPECT_EQ(ReadBytes(folder / aside[0]), bytes);  // kept as it was

    // Another program's database in its place is set aside too, and a file of ours opens without a notice.
    db.reset();
    std::filesystem::path other = folder / "other.sqlite";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    ASSERT_TRUE(database::Database::Open({other}, &notice));
    EXPECT_FALSE(notice.empty());
    ASSERT_TRUE(database::Database::Open({other}, &notice));
    EXPECT_TRUE(notice.empty()) << notice;
}

// A server's store reads on connections of its own: every read begun after a write returned sees it, however
// many threads write and read at once, an indexed query included; and no second store takes the file while
// this one has it.
TEST_P(DatabaseTest, ReadersSeeEveryWriteThatReturnedBeforeThem) {
    database::Database::Options o;
    o.file = File();
    o.readers = 3;
    Open(o);
    ASSERT_FALSE(db->store().UseIndexes({{{"T"}, "wave"}}));
    std::atomic<int> failed{0}, stale{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            std::string me = "T/p" + std::to_string(t);
            for (int i = 1; i <= 40; ++i) {
                if (db->Set(op, me, {{"wave", t * 1000 + i}})) {
                    ++failed;
                    continue;
                }
                auto got = db->Get(op, me + "/wave");
                if (!got || *got != t * 1000 + i) ++stale;
                auto top = db->Query(op, "T", database::Query::ByChild("wave").EqualTo(t * 1000 + i));
                if (!top || !top->contains("p" + std::to_string(t))) ++stale;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(stale.load(), 0);
    auto top = db->Query(op, "T", database::Query::ByChild("wave").LimitToLast(1));
    ASSERT_TRUE(top) << top.error().Text();
    EXPECT_EQ(top->dump(), R"({"p5":{"wave":5040}})");

    if (Postgres()) return;
    auto second = database::SqliteStore::Open(File(), nullptr, 2);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, Code::unavailable);
    EXPECT_NE(second.error().message.find("another program"), std::string::npos) << second.error().Text();
    Open(o);  // the file is free again once the store is closed
    EXPECT_EQ(Get("T/p3/wave"), 3040);
}

// A server's store copies its log into the file beside the writer. Under writes that never pause, the log
// must still start again (its file stays within its limit instead of growing for as long as the writes last),
// every write answered must be read back at once, and after the process is killed in the middle of it all the
// file opens whole with every answered write in it, each record as one write left it.
TEST_F(SqliteTest, AServersLogStartsAgainUnderSteadyWritesAndAKillLosesNothingAnswered) {
    db.reset();
    constexpr int kThreads = 4, kWrites = 8000;
    auto record = [](int t, int n) {
        // A pad that differs from one write to the next, so that each rewrites its pages.
        return database::Value{{"n", n}, {"pad", std::string(12000, char('a' + (t * 7 + n) % 26))}};
    };
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        database::Database::Options o;
        o.file = File();
        o.readers = 2;
        auto opened = database::Database::Open(o);
        if (!opened) ::_exit(2);
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([&, t] {
                std::string path = "T/p" + std::to_string(t);
                for (int n = 1;; ++n) {
                    std::array<int, 2> report{t, n};
                    if ((*opened)->Set(op, path, record(t, n)))
                        report[1] = -1;
                    else if (auto got = (*opened)->Get(op, path + "/n"); !got || *got != n)
                        report[1] = -2;
                    if (::write(pipeFds[1], report.data(), sizeof report) != sizeof report || report[1] < 0) ::_exit(3);
                }
            });
        for (auto& w : writers) w.join();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    ASSERT_GT(child, 0);

    std::array<int, kThreads> answered{};
    int total = 0, fault = 0;
    std::uintmax_t longestLog = 0;
    bool killed = false;
    auto killChild = [&] {
        if (!killed) ::kill(child, SIGKILL);
        killed = true;
    };
    for (;;) {
        if (total >= kWrites) killChild();
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) break;  // nothing for 30 s: stuck
        std::array<int, 2> report{};
        if (::read(pipeFds[0], report.data(), sizeof report) != sizeof report) break;  // the child is gone
        if (report[1] < 0)
            fault = report[1];
        else
            answered[std::size_t(report[0])] = report[1];
        if (++total % 100 == 0) {
            std::error_code ec;
            longestLog = std::max(longestLog, std::filesystem::file_size(File().string() + "-wal", ec));
        }
    }
    killChild();
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    ASSERT_EQ(fault, 0) << "-1: a write failed; -2: a read after it did not see it";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    ASSERT_GE(total, kWrites);
    // About 32,000 pages were written: a log that never started again would pass 120 MB.
    EXPECT_LE(longestLog, std::uintmax_t(64) << 20);

    std::string notice;
    database::Database::Options o;
    o.file = File();
    auto reopened = database::Database::Open(o, &notice);
    ASSERT_TRUE(reopened) << reopened.error().Text();
    db = std::move(*reopened);
    EXPECT_TRUE(notice.empty()) << notice;
    for (int t = 0; t < kThreads; ++t) {
        database::Value got = Get("T/p" + std::to_string(t));
        ASSERT_TRUE(got.contains("n")) << got.dump().substr(0, 80);
        int n = got["n"].get<int>();
        // The write after the last one answered may have committed before the kill, unanswered.
        EXPECT_TRUE(n == answered[std::size_t(t)] || n == answered[std::size_t(t)] + 1)
            << "writer " << t << ": " << n << " stored, " << answered[std::size_t(t)] << " answered";
        EXPECT_EQ(got, record(t, n)) << "writer " << t;
    }
}

// A read of a server's store that lasts while the log passes its limit keeps the log from starting again. The
// writes go on beside it, none held back for long, and once the read ends the log starts again.
TEST_F(SqliteTest, AServersWritesGoOnBesideAReadThatOutlastsItsLogsLimit) {
    database::Database::Options o;
    o.file = File();
    o.readers = 2;
    Open(o);
    ASSERT_FALSE(db->Set(op, "T/held", 1));
    std::mutex m;
    std::condition_variable cv;
    bool reading = false, done = false;
    std::thread reader([&] {
        db->store().Read([&](database::Reader& r) {
            auto v = r.Version(*database::Path::Parse("T/held"));  // not kept in memory: its transaction begins
            EXPECT_TRUE(v);
            std::unique_lock l(m);
            reading = true;
            cv.notify_all();
            cv.wait(l, [&] { return done; });
            return database::Status{};
        });
    });
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return reading; });
    }
    auto write = [&](int n) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(db->Set(op, "T/p" + std::to_string(n % 50),
                             database::Value{{"n", n}, {"pad", std::string(12000, char('a' + n % 26))}}));
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    // About four pages a write: past 14,000 pages, where the writer copies the log itself, and 2,000 further.
    std::int64_t longest = 0;  // ms
    for (int n = 0; n < 4500 && longest < 1000; ++n) longest = std::max<std::int64_t>(longest, write(n));
    std::error_code ec;
    EXPECT_GT(std::filesystem::file_size(File().string() + "-wal", ec), std::uintmax_t(14000) * 4096)
        << "the log did not reach its limit beside the read";
    {
        std::lock_guard l(m);
        done = true;
    }
    cv.notify_all();
    reader.join();
    EXPECT_LT(longest, 1000) << "a write waited that many milliseconds for the read";

    for (int n = 0; n < 1000; ++n) write(n);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // How long the log is now, asked of a copy (which needs its connection to have read first).
    ASSERT_EQ(sqlite3_exec(raw, "SELECT 1 FROM meta LIMIT 1", nullptr, nullptr, nullptr), SQLITE_OK);
    int log = -1, copied = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_GE(log, 0);
    EXPECT_LT(log, 8000) << "the log did not start again once the read ended";
}

// The records a writer keeps: a write drops what lies at, above and below its path and nothing beside it (a
// key that only begins like it included), and the record written longest ago leaves first when it is full.
TEST(WriteCache, TakesOnlyWhatAWriteTouchesAndForgetsTheOldestFirst) {
    using database::sqlite::WriteCache;
    WriteCache cache;
    for (const char* p : {"a", "a/b", "a/b/c", "ab", "a/bc", "x"}) cache.Keep(p, database::Value{{"at", p}}, 10);
    EXPECT_EQ(cache.Take("a/b"), (database::Value{{"at", "a/b"}}));
    EXPECT_TRUE(cache.Take("ab"));
    EXPECT_TRUE(cache.Take("a/bc"));
    EXPECT_FALSE(cache.Take("a/bc"));  // taken is gone
    EXPECT_FALSE(cache.Take("a"));      // above the write to a/b
    EXPECT_FALSE(cache.Take("a/b/c"));  // below it
    EXPECT_TRUE(cache.Take("x"));

    for (std::size_t i = 0; i <= WriteCache::kEntries; ++i) cache.Keep("r" + std::to_string(i), i, 10);
    EXPECT_FALSE(cache.Take("r0"));
    EXPECT_TRUE(cache.Take("r1"));
    cache.Keep("r2", 2, 10);  // written again: now the newest
    cache.Keep("n1", 0, 10);
    cache.Keep("n2", 0, 10);
    EXPECT_FALSE(cache.Take("r3"));
    EXPECT_TRUE(cache.Take("r2"));
    cache.Take("");  // the root is above everything
    EXPECT_FALSE(cache.Take("n2"));

    const std::size_t fit = WriteCache::kTotalBytes / WriteCache::kMaxBytes;
    for (std::size_t i = 0; i <= fit; ++i) cache.Keep("b" + std::to_string(i), 0, WriteCache::kMaxBytes);
    EXPECT_FALSE(cache.Take("b0")) << "more than the bytes allowed were kept";
    EXPECT_TRUE(cache.Take("b1"));
    EXPECT_TRUE(cache.Take("b" + std::to_string(fit)));
}

// The values a server keeps: bounded by bytes (text and parsed values) as well as by count, the one kept longest
// ago leaving first; and, while the other servers' commits cannot be heard, nothing is kept, not even by a read
// that began before they were heard again.
TEST(ReadCache, KeepsWithinItsBytesOldestOutAndNothingWhileDeaf) {
    using database::ReadCache;
    auto record = [](int i) { return database::MakeKept(database::Value{{"name", std::string(2000, 'a' + i % 26)}}); };
    const std::size_t each = record(0)->json.size() + database::ValueBytes(record(0)->value);
    ASSERT_GT(each, record(0)->json.size() + 2000) << "the parsed value is not counted";
    ReadCache cache(10 * each + each / 2);  // room for ten
    for (int i = 0; i < 10; ++i) cache.Keep("r" + std::to_string(i), record(i), cache.Generation());
    EXPECT_EQ(cache.Bytes(), 10 * each);
    EXPECT_TRUE(cache.Find("r0"));
    cache.Keep("r0", record(0), cache.Generation());  // kept again: now the newest
    for (int i = 10; i < 13; ++i) cache.Keep("r" + std::to_string(i), record(i), cache.Generation());
    EXPECT_EQ(cache.Bytes(), 10 * each) << "past its bytes";
    for (const char* gone : {"r1", "r2", "r3"}) EXPECT_FALSE(cache.Find(gone)) << gone;
    for (const char* kept : {"r0", "r4", "r12"}) EXPECT_TRUE(cache.Find(kept)) << kept;
    cache.Drop(std::vector<database::Path>{*database::Path::Parse("r4")});
    EXPECT_EQ(cache.Bytes(), 9 * each);
    cache.Keep("big", database::MakeKept(std::string(ReadCache::kMaxBytes, 'x')), cache.Generation());
    EXPECT_FALSE(cache.Find("big"));

    std::uint64_t before = cache.Generation();
    cache.Deaf();
    EXPECT_FALSE(cache.Find("r0"));
    EXPECT_EQ(cache.Bytes(), 0u);
    cache.Keep("r0", record(0), cache.Generation());
    EXPECT_FALSE(cache.Find("r0")) << "kept while deaf";
    std::uint64_t whileDeaf = cache.Generation();
    cache.Listening();
    cache.Keep("r0", record(0), before);
    cache.Keep("r1", record(1), whileDeaf);
    EXPECT_FALSE(cache.Find("r0") || cache.Find("r1")) << "a read begun before the feed was caught up filled it";
    cache.Keep("r2", record(2), cache.Generation());
    EXPECT_TRUE(cache.Find("r2"));
}

// A server's store keeps the values it read whole, with their JSON text: a read that needs nothing else is
// answered from memory (MemoryOnly), and every write drops what it changes, at, above and below its path,
// before it answers, so the next read sees it.
TEST_P(DatabaseTest, KeptValuesFollowEveryWriteAtAboveAndBelowThem) {
    database::Database::Options o;
    o.file = File();
    o.readers = 2;
    Open(o);
    database::Value model = J(R"({"K": {"a": {"b": 1, "c": 2}, "d": 3}, "M": 7})");
    ASSERT_FALSE(db->Set(op, "", model));
    const std::vector<std::string> reads{"", "K", "K/a", "K/a/b", "K/d", "M", "N"};
    auto at = [&](const std::string& path) {
        auto ptr = nlohmann::ordered_json::json_pointer(path.empty() ? "" : "/" + path);
        return model.contains(ptr) ? model.at(ptr) : database::Value();
    };
    const std::vector<std::pair<std::string, database::Value>> writes{
        {"K/a/b", 10},                  // below kept nodes, and one of them
        {"K/a", J(R"({"x": 1})")},      // a kept node and what lies below it
        {"K", J(R"({"d": 4})")},        // a parent of kept nodes
        {"N", "new"},                   // a node read while absent
        {"M", nullptr},                 // a kept leaf removed
        {"", J(R"({"K": {"a": 5}})")},  // the root
    };
    for (const auto& [path, value] : writes) {
        for (const auto& r : reads) {
            // A read fills the memory unless a commit was reported meanwhile (on PostgreSQL the feed reports
            // this server's own commits again, a moment later).
            bool kept = false;
            for (int attempt = 0; attempt < 50 && !kept; ++attempt) {
                if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ASSERT_TRUE(db->GetKept(op, r));
                database::MemoryOnly memory;
                auto again = db->GetKept(op, r);
                kept = !memory.Missed();
                if (kept) {
                    EXPECT_EQ((*again)->json, (*again)->value.dump());
                }
            }
            ASSERT_TRUE(kept) << r << " was not kept";
        }
        auto wrote = db->Set(op, path, value);
        ASSERT_FALSE(wrote) << path << ": " << wrote.Text();
        if (path.empty()) model = value;
        else if (value.is_null()) model.erase(path);
        else model[nlohmann::ordered_json::json_pointer("/" + path)] = value;
        for (const auto& r : reads) {
            auto got = db->GetKept(op, r);
            ASSERT_TRUE(got) << got.error().Text();
            EXPECT_EQ((*got)->json, at(r).dump()) << "a read of " << r << " after a write of " << path;
        }
    }
}
