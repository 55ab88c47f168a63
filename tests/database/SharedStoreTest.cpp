// Several servers on one PostgreSQL database: each one's listeners hear every commit of all of them, once and
// in commit order, commits under different top-level keys do not wait for each other, and a database that goes
// away and comes back costs no committed write.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "database/DatabaseFixture.h"
#include "database/PgStore.h"
#include "database/SqliteStore.h"
#include "database/postgres/Connection.h"

using database::Auth;
using database::Status;
using database::Value;

namespace {

std::unique_ptr<database::Database> OpenOn(const std::string& url) {
    database::Database::Options o;
    o.store = url;
    o.readers = 2;
    auto db = database::Database::Open(o);
    EXPECT_TRUE(db) << db.error().Text();
    return db ? std::move(*db) : nullptr;
}

// Pumps until `done` holds or ten seconds pass.
template <class F>
bool PumpUntil(const std::vector<database::Database*>& dbs, F done) {
    for (int i = 0; i < 2000; ++i) {
        for (auto* db : dbs) db->Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Every write answered ok is under `path`, and the listener that counts into `heard` hears each of them once.
void ExpectKeptAndHeardOnce(database::Database& db, const std::string& path, const std::vector<std::string>& acked,
                            std::mutex& m, std::map<std::string, int>& heard) {
    auto all = db.Get(Auth::Operator(), path);
    ASSERT_TRUE(all) << all.error().Text();
    for (const auto& key : acked) EXPECT_TRUE(all->contains(key)) << key << " was answered ok and is gone";
    ASSERT_TRUE(PumpUntil({&db}, [&] {
        std::lock_guard lock(m);
        for (const auto& key : acked)
            if (!heard.count(key)) return false;
        return true;
    }));
    std::lock_guard lock(m);
    for (const auto& key : acked) EXPECT_EQ(heard[key], 1) << key;
}

// A store on a PostgreSQL cluster of the test's own, which the test may kill, freeze and start again.
class LostDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestPostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)";
        cluster.emplace();
        ASSERT_TRUE(cluster->Started()) << cluster->url;
    }
    // The store on the cluster, with `parameters` added to its URL.
    std::unique_ptr<database::Database> Open(const std::string& parameters = "") {
        return OpenOn(cluster->url + parameters);
    }

    std::optional<OwnCluster> cluster;
    const Auth op = Auth::Operator();
};

// Pumps until `done` holds, then a little longer, so that a change reported twice would show.
template <class F>
bool HearAll(const std::vector<database::Database*>& dbs, F done) {
    if (!PumpUntil(dbs, done)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto* db : dbs) db->Pump();
    return true;
}

// Two servers on a fresh schema of the tests' database.
class TwoServers : public testing::Test {
protected:
    void SetUp() override {
        if (TestPostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)";
        schema = std::make_unique<PostgresSchema>();
        one = OpenOn(schema->url);
        two = OpenOn(schema->url);
        ASSERT_TRUE(one && two);
    }
    std::unique_ptr<PostgresSchema> schema;
    std::unique_ptr<database::Database> one, two;
    const Auth op = Auth::Operator();
};

// A write of a store of its own, held open once it has put `value` at `path`, until Release (or 20 s).
class HeldWrite {
public:
    HeldWrite(const std::string& url, const std::string& path, Value value) {
        auto store = database::PgStore::Open(url, 1);
        EXPECT_TRUE(store) << store.error().Text();
        if (!store) return;
        store_ = std::move(*store);
        thread_ = std::thread([this, at = *database::Path::Parse(path), value] {
            Status s = store_->Write([&](database::Writer& w) -> Status {
                if (Status e = w.Put(at, value)) return e;
                std::unique_lock lock(m_);
                inside_ = true;
                cv_.notify_all();
                cv_.wait_for(lock, std::chrono::seconds(20), [&] { return release_; });
                return {};
            });
            EXPECT_FALSE(s) << s.Text();
        });
    }
    ~HeldWrite() { Release(); }
    /// Whether the write is in its transaction (waits up to 10 s for it).
    bool Inside() {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return inside_; });
    }
    /// Lets the write commit, and waits until it has.
    void Release() {
        {
            std::lock_guard lock(m_);
            release_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::unique_ptr<database::PgStore> store_;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool inside_ = false, release_ = false;
};

// A TCP port on the loopback that relays each connection to the database's local socket, and can be cut: Stop
// closes every connection it relays and the port itself, until Start opens it again.
class Relay {
public:
    explicit Relay(std::string socketPath) : target_(std::move(socketPath)) { Start(); }
    ~Relay() { Stop(); }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    /// `url` (a URL of the tests' database) through this relay.
    std::string Url(const std::string& url) const {
        std::size_t from = url.find("host="), to = url.find('&', url.find("port=", from));
        return url.substr(0, from) + "host=127.0.0.1&port=" + std::to_string(port_) + url.substr(to);
    }
    void Start() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(port_);
        socklen_t size = sizeof at;
        ASSERT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&at), size), 0) << std::strerror(errno);
        ASSERT_EQ(::listen(listen_, 64), 0);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&at), &size);
        port_ = ntohs(at.sin_port);
        ASSERT_EQ(::pipe(wake_), 0);
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        if (!thread_.joinable()) return;
        char c = 0;
        (void)!::write(wake_[1], &c, 1);
        thread_.join();
        for (int fd : {listen_, wake_[0], wake_[1]}) ::close(fd);
    }

private:
    void Run() {
        std::vector<int> fds;  // pairs: the client's end, then the database's
        while (true) {
            std::vector<pollfd> polled{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
            for (int fd : fds) polled.push_back({fd, POLLIN, 0});
            if (::poll(polled.data(), polled.size(), -1) < 0) continue;
            if (polled[0].revents) break;
            std::vector<int> open;
            for (std::size_t i = 0; i < fds.size(); i += 2) {
                bool ended = false;
                for (std::size_t side : {i, i + 1}) {
                    if (!polled[side + 2].revents || ended) continue;
                    char buf[65536];
                    ssize_t n = ::read(fds[side], buf, sizeof buf);
                    for (ssize_t sent = 0, w = 0; n > 0 && sent < n; sent += w)
                        if ((w = ::write(fds[side ^ 1], buf + sent, static_cast<std::size_t>(n - sent))) <= 0) n = 0;
                    ended = n <= 0;
                }
                if (ended) {
                    ::close(fds[i]);
                    ::close(fds[i + 1]);
                } else {
                    open.insert(open.end(), {fds[i], fds[i + 1]});
                }
            }
            fds = std::move(open);
            if (polled[1].revents) {
                int client = ::accept(listen_, nullptr, nullptr);
                int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un to{};
                to.sun_family = AF_UNIX;
                std::snprintf(to.sun_path, sizeof to.sun_path, "%s", target_.c_str());
                if (client >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                    fds.insert(fds.end(), {client, server});
                } else {
                    if (client >= 0) ::close(client);
                    ::close(server);
                }
            }
        }
        for (int fd : fds) ::close(fd);
    }

    std::string target_;
    int port_ = 0, listen_ = -1, wake_[2] = {-1, -1};
    std::thread thread_;
};

// The local socket of the tests' database.
std::string DatabaseSocket() {
    std::string url = TestPostgresUrl();
    auto param = [&](const std::string& name) {
        std::size_t at = url.find(name + "=") + name.size() + 1;
        return url.substr(at, url.find('&', at) - at);
    };
    return param("host") + "/.s.PGSQL." + param("port");
}

}  // namespace

TEST_F(TwoServers, EveryServerHearsEveryCommitOnceInCommitOrder) {
    ASSERT_FALSE(one->Set(op, "C/n", 0));

    struct Heard {
        std::mutex m;
        std::vector<std::string> added;
        std::vector<std::int64_t> counts;
    } heard[2];
    database::Database* dbs[2] = {one.get(), two.get()};
    for (int d = 0; d < 2; ++d) {
        ASSERT_TRUE(dbs[d]->OnChildAdded(op, "F", [&h = heard[d]](const std::string& k, const Value&) {
            std::lock_guard lock(h.m);
            h.added.push_back(k);
        }));
        ASSERT_TRUE(dbs[d]->OnChildChanged(op, "C", [&h = heard[d]](const std::string&, const Value& v) {
            std::lock_guard lock(h.m);
            h.counts.push_back(v.get<std::int64_t>());
        }));
    }

    // Four writers, two on each server: new children, and increments of one counter that race.
    constexpr int kEach = 40;
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            database::Database& db = *dbs[t % 2];
            for (int i = 0; i < kEach; ++i) {
                if (db.Set(op, "F/w" + std::to_string(t) + "_" + std::to_string(i), i)) ++failed;
                auto n = db.Transaction(op, "C/n", [](const Value& v) -> std::optional<Value> {
                    return v.get<std::int64_t>() + 1;
                });
                if (!n) ++failed;
            }
        });
    for (auto& w : writers) w.join();
    ASSERT_EQ(failed.load(), 0);

    std::vector<database::Database*> both{one.get(), two.get()};
    ASSERT_TRUE(HearAll(both, [&] {
        for (auto& h : heard) {
            std::lock_guard lock(h.m);
            if (h.added.size() < 4 * kEach || h.counts.size() < 4 * kEach) return false;
        }
        return true;
    }));
    std::vector<std::int64_t> everyCount;
    for (int n = 1; n <= 4 * kEach; ++n) everyCount.push_back(n);
    for (auto& h : heard) {
        std::set<std::string> distinct(h.added.begin(), h.added.end());
        EXPECT_EQ(h.added.size(), distinct.size()) << "a child reported twice";
        EXPECT_EQ(distinct.size(), 4u * kEach);
        EXPECT_EQ(h.counts, everyCount) << "each increment once, in the order they committed";
    }

    // Values a server keeps in memory follow every commit: its own at once, the other's as the feed reports it,
    // a write below a kept node included.
    ASSERT_EQ(two->Get(op, "F/w0_0").value(), 0);
    ASSERT_TRUE(two->Get(op, "F"));
    ASSERT_EQ(one->Get(op, "F/w0_0").value(), 0);
    ASSERT_FALSE(one->Set(op, "F/w0_0", 99));
    EXPECT_EQ(one->Get(op, "F/w0_0").value(), 99);
    EXPECT_TRUE(PumpUntil(both, [&] {
        return two->Get(op, "F/w0_0").value() == 99 && two->Get(op, "F").value()["w0_0"] == 99;
    }));
}

// A write reaches the listeners of its own server before it answers when one of them hears of it (a listener
// under its key, or of the root), and waits for no one when none does; the other server hears it from the feed.
TEST_F(TwoServers, AWriteReachesItsOwnListenersBeforeItAnswers) {
    std::map<std::string, int> heard;  // by the node listened to, on server one
    std::mutex m;
    for (const char* node : {"A", "B"})
        ASSERT_TRUE(one->OnChildAdded(op, node, [&, node](const std::string&, const Value&) {
            std::lock_guard lock(m);
            ++heard[node];
        }));
    int rootHeard = 0;
    ASSERT_TRUE(two->OnChildChanged(op, "", [&](const std::string&, const Value&) { ++rootHeard; }));
    auto count = [&](const char* node) {
        std::lock_guard lock(m);
        return heard[node];
    };
    const struct {
        database::Database* db;
        const char* path;
        int a, b;  // what server one has heard once the write answered
    } writes[] = {{one.get(), "A/x", 1, 0}, {one.get(), "Z/x", 1, 0}, {one.get(), "B/x", 1, 1},
                  {two.get(), "Z/y", 1, 1}, {one.get(), "A/y", 2, 1}};
    int rootBefore = 0;
    for (const auto& w : writes) {
        ASSERT_FALSE(w.db->Set(op, w.path, 1)) << w.path;
        one->Pump();
        EXPECT_EQ(count("A"), w.a) << w.path;
        EXPECT_EQ(count("B"), w.b) << w.path;
        if (w.db == two.get()) {
            // The root's listener is server two's own: it hears of the write before it answers.
            two->Pump();
            EXPECT_GT(rootHeard, rootBefore) << w.path;
        }
        rootBefore = rootHeard;
    }
    // What server two wrote under A reaches server one's listener through the feed.
    ASSERT_FALSE(two->Set(op, "A/z", 1));
    std::vector<database::Database*> both{one.get(), two.get()};
    EXPECT_TRUE(PumpUntil(both, [&] { return count("A") == 3; }));
}

// Under a key no listener holds a node of, the feed's reports leave the commits' writes out: the values a
// server keeps follow the other server's commits there by the paths those commits list.
TEST_F(TwoServers, ValuesKeptFollowCommitsUnderAKeyNoOneListensTo) {
    const Value record{{"a", 1}, {"b", {{"c", 2}}}};
    ASSERT_FALSE(one->Set(op, "Q/r", record));
    ASSERT_FALSE(one->Set(op, "Q/s", 7));
    ASSERT_EQ(two->Get(op, "Q/r").value(), record);  // kept by the second server from now on
    ASSERT_EQ(two->Get(op, "Q/r/b").value(), record["b"]);
    ASSERT_EQ(two->Get(op, "Q/s").value(), 7);
    ASSERT_FALSE(one->Set(op, "Q/r/b/c", 3));
    std::vector<database::Database*> both{one.get(), two.get()};
    EXPECT_TRUE(PumpUntil(both, [&] { return two->Get(op, "Q/r/b").value() == Value{{"c", 3}}; }));
    EXPECT_EQ(two->Get(op, "Q/r").value(), (Value{{"a", 1}, {"b", {{"c", 3}}}}));
    EXPECT_EQ(two->Get(op, "Q/s").value(), 7);
}

// The database is stopped as by a crash in the middle of a stream of writes and started again: every write
// that was answered ok is there, the store writes again by itself, and its listener heard every one of them.
TEST_F(LostDatabase, ADatabaseLostAndRestoredMidLoadCostsNoCommittedWrite) {
    auto db = Open();
    ASSERT_TRUE(db);
    std::mutex m;
    std::map<std::string, int> heard;
    ASSERT_TRUE(db->OnChildAdded(op, "R", [&](const std::string& k, const Value&) {
        std::lock_guard lock(m);
        ++heard[k];
    }));

    std::atomic<bool> restored{false};
    std::atomic<int> afterRestore{0}, failures{0};
    std::vector<std::string> acked;
    std::mutex ackedMutex;
    // Four writers, so that the writes cut off are several committed together.
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 100000 && afterRestore < 50; ++i) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                if (db->Set(op, "R/" + key, i)) {
                    ++failures;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                std::lock_guard lock(ackedMutex);
                acked.push_back(key);
                if (restored) ++afterRestore;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(cluster->Run("kill"), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(cluster->Run("resume"), "");
    restored = true;
    for (auto& w : writers) w.join();
    EXPECT_GE(afterRestore.load(), 50) << "the store did not write again after the database came back";
    EXPECT_GT(failures.load(), 0) << "the database was not away at all";

    ExpectKeptAndHeardOnce(*db, "R", acked, m, heard);
}

// The database's processes stop where they stand in the middle of a stream of writes (hung: its socket takes
// what is sent, and nothing comes back). With an answer timeout of 2 s a read and a write answer `unavailable`
// instead of waiting for it; once the processes run again the store writes and reads again by itself, its
// listener hears a write made after, and every write answered ok, before or during, is there.
TEST_F(LostDatabase, ADatabaseThatStopsAnsweringIsGivenUpOnAndServedAgainOnceItRuns) {
    auto db = Open("&answer_timeout=2");
    ASSERT_TRUE(db);
    std::mutex m;
    std::map<std::string, int> heard;
    ASSERT_TRUE(db->OnChildAdded(op, "H", [&](const std::string& k, const Value&) {
        std::lock_guard lock(m);
        ++heard[k];
    }));
    auto heardOf = [&](const std::string& key) {
        std::lock_guard lock(m);
        return heard.count(key) > 0;
    };
    ASSERT_FALSE(db->Set(op, "H/before", 1));
    ASSERT_TRUE(PumpUntil({db.get()}, [&] { return heardOf("before"); }));

    std::atomic<bool> thawed{false};
    std::vector<std::string> acked{"before"};
    std::mutex ackedMutex;
    std::thread writer([&] {
        for (int i = 0; !thawed; ++i) {
            std::string key = "w" + std::to_string(i);
            if (db->Set(op, "H/" + key, i)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            std::lock_guard lock(ackedMutex);
            acked.push_back(key);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(cluster->Run("freeze"), "");
    auto start = std::chrono::steady_clock::now();
    auto write = std::async(std::launch::async, [&] { return db->Set(op, "H/during", 2); });
    auto read = std::async(std::launch::async, [&] { return db->Get(op, "Never/read"); });
    // Does not hang: generous, for a loaded machine.
    bool wrote = write.wait_until(start + std::chrono::seconds(20)) == std::future_status::ready;
    bool readIt = read.wait_until(start + std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_EQ(cluster->Run("thaw"), "");  // whatever they did, so that nothing below waits for good
    EXPECT_TRUE(wrote) << "a write still waits for the stopped database after 20 s";
    EXPECT_TRUE(readIt) << "a read still waits for the stopped database after 20 s";
    Status w = write.get();
    auto r = read.get();
    EXPECT_EQ(w.code, database::Code::unavailable) << w.Text();
    EXPECT_FALSE(r) << "read " << r->dump() << " of a stopped database";
    if (!r) {
        EXPECT_EQ(r.error().code, database::Code::unavailable) << r.error().Text();
    }

    // Running again, it is served again unaided.
    EXPECT_TRUE(PumpUntil({db.get()}, [&] { return !db->Set(op, "H/after", 3); })) << "no write succeeds again";
    thawed = true;
    writer.join();
    EXPECT_TRUE(PumpUntil({db.get()}, [&] { return heardOf("after"); })) << "the listener did not hear a write made after";
    acked.push_back("after");
    ExpectKeptAndHeardOnce(*db, "H", acked, m, heard);
}

// Writes queued behind one whose database stops answering are not each given a connection attempt of their
// own against it, one after another (a stopped database takes the connection and says nothing, for up to
// connect_timeout, 10 s): they answer `unavailable` with the write that met the silence, and the store writes
// again once the database runs.
TEST_F(LostDatabase, WritesQueuedBehindOneGivenUpOnAnswerWithIt) {
    auto db = Open("&answer_timeout=2&connect_timeout=10");
    ASSERT_TRUE(db);
    ASSERT_FALSE(db->Set(op, "Q/before", 1));
    EXPECT_EQ(cluster->Run("freeze"), "");
    using Clock = std::chrono::steady_clock;
    auto timed = [&](const std::string& path) {
        return std::async(std::launch::async, [this, &db, path] {
            Status s = db->Set(op, path, 1);
            return std::make_pair(s, Clock::now());
        });
    };
    auto start = Clock::now();
    auto first = timed("Q/first");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it holds the writer, waiting
    std::vector<std::future<std::pair<Status, Clock::time_point>>> queued;
    for (int i = 0; i < 3; ++i) queued.push_back(timed("Q/queued" + std::to_string(i)));
    bool answered = true;
    for (auto& f : queued) answered = f.wait_until(start + std::chrono::seconds(30)) == std::future_status::ready && answered;
    answered = first.wait_until(start + std::chrono::seconds(30)) == std::future_status::ready && answered;
    EXPECT_EQ(cluster->Run("thaw"), "");
    ASSERT_TRUE(answered) << "a write still waits for the stopped database after 30 s";
    auto [firstStatus, firstAt] = first.get();
    EXPECT_EQ(firstStatus.code, database::Code::unavailable) << firstStatus.Text();
    for (auto& f : queued) {
        auto [s, at] = f.get();
        EXPECT_EQ(s.code, database::Code::unavailable) << s.Text();
        // With the first, not a connection attempt later (generous, for a loaded machine).
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(at - firstAt).count(), 5000)
            << "ms after the first: a queued write waited for a connection of its own";
    }
    EXPECT_TRUE(PumpUntil({db.get()}, [&] { return !db->Set(op, "Q/after", 3); })) << "no write succeeds again";
}

// Reads waiting for a reader connection while the database stops answering answer `unavailable` with the
// reads that met its silence, not each after a connection attempt of its own on a reader, a few at a time.
TEST_F(LostDatabase, ReadsWaitingForAReaderOfADatabaseGivenUpOnAnswerWithIt) {
    auto db = Open("&answer_timeout=2&connect_timeout=10");  // two readers
    ASSERT_TRUE(db);
    ASSERT_FALSE(db->Set(op, "R/before", 1));
    EXPECT_EQ(cluster->Run("freeze"), "");
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    std::vector<std::future<std::pair<bool, Clock::time_point>>> reads;
    for (int i = 0; i < 6; ++i)
        reads.push_back(std::async(std::launch::async, [this, &db, i] {
            auto r = db->Get(op, "R/never" + std::to_string(i));
            return std::make_pair(!r && r.error().code == database::Code::unavailable, Clock::now());
        }));
    bool answered = true;
    for (auto& f : reads) answered = f.wait_until(start + std::chrono::seconds(40)) == std::future_status::ready && answered;
    EXPECT_EQ(cluster->Run("thaw"), "");
    ASSERT_TRUE(answered) << "a read still waits for the stopped database after 40 s";
    for (auto& f : reads) {
        auto [unavailable, at] = f.get();
        EXPECT_TRUE(unavailable);
        // Generous, for a loaded machine: the answer timeout is 2 s, a connection attempt 10 s.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count(), 8000)
            << "ms: a read waited for a reader's connection attempt of its own";
    }
    EXPECT_TRUE(PumpUntil({db.get()}, [&] { return bool(db->Get(op, "R/before")); })) << "no read succeeds again";
}

// `answer_timeout` is the store's own parameter of its URL: taken out before libpq reads the rest, which stays
// as it was; a value that is not a number of seconds is refused.
TEST(SharedStore, TheAnswerTimeoutIsTheStoresOwnParameterOfItsUrl) {
    struct Case {
        const char* url;
        const char* libpq;
        int ms;
    };
    const Case cases[] = {
        {"postgresql:///redoubt", "postgresql:///redoubt", 30000},
        {"postgresql:///redoubt?answer_timeout=2", "postgresql:///redoubt", 2000},
        {"postgresql:///r?host=/tmp/x&answer_timeout=0.5&port=5432", "postgresql:///r?host=/tmp/x&port=5432", 500},
        {"postgresql://h/r?user=u&answer_timeout=0", "postgresql://h/r?user=u", 0},
        {"postgresql://h/r?options=-cx%3D1&my_answer_timeout=3", "postgresql://h/r?options=-cx%3D1&my_answer_timeout=3",
         30000},
        // Escaped as libpq unescapes the names and values of its query.
        {"postgresql:///r?answer%5Ftimeout=1%2E5&port=5432", "postgresql:///r?port=5432", 1500},
        // The later of two wins, as with libpq's own.
        {"postgresql:///r?answer_timeout=1&answer_timeout=3", "postgresql:///r", 3000},
        // A password may hold '?' and '&' unescaped (libpq ends it at the '@'), and the parameter's name.
        {"postgresql://u:pa?answer_timeout=1@h/r?port=1", "postgresql://u:pa?answer_timeout=1@h/r?port=1", 30000},
        {"postgresql://u:a?b&&c@h/r", "postgresql://u:a?b&&c@h/r", 30000},
        // Keywords and values are libpq's alone, whatever their values hold.
        {"host=/tmp/x dbname=r password=a?answer_timeout=1", "host=/tmp/x dbname=r password=a?answer_timeout=1", 30000},
    };
    for (const Case& c : cases) {
        auto parted = database::postgres::ParseStoreUrl(c.url);
        EXPECT_EQ(parted.error, "") << c.url;
        EXPECT_EQ(parted.url, c.libpq) << c.url;
        EXPECT_EQ(parted.answerMs, c.ms) << c.url;
    }
    for (const char* bad : {"postgresql:///r?answer_timeout=", "postgresql:///r?answer_timeout=2s",
                            "postgresql:///r?answer_timeout=-1", "postgresql:///r?answer_timeout=nan",
                            "postgresql:///r?answer_timeout=%3", "postgresql:///r?answer_timeout"}) {
        EXPECT_NE(database::postgres::ParseStoreUrl(bad).error, "") << bad;
        auto store = database::PgStore::Open(bad, 1);
        ASSERT_FALSE(store) << bad;
        EXPECT_EQ(store.error().code, database::Code::invalid_value) << store.error().Text();
    }
}

// Writes that wait at once on one server are committed together: one that fails after writing part of itself
// (an update whose second path would grow an array) takes nothing of itself or of the others with it, and every
// server still hears each write that stood exactly once.
TEST_F(TwoServers, WritesCommittedTogetherStandOrFallEachAlone) {
    ASSERT_FALSE(one->Set(op, "Arr", Value::array({1, 2})));
    ASSERT_FALSE(one->Set(op, "C/n", 0));
    std::mutex m;
    std::map<std::string, int> heard[2];
    database::Database* dbs[2] = {one.get(), two.get()};
    for (int d = 0; d < 2; ++d)
        ASSERT_TRUE(dbs[d]->OnChildAdded(op, "G", [&, d](const std::string& k, const Value&) {
            std::lock_guard lock(m);
            ++heard[d][k];
        }));

    constexpr int kThreads = 8, kEach = 30;
    std::atomic<int> wrong{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            database::Database& db = *dbs[t % 2];
            for (int i = 0; i < kEach; ++i) {
                std::string key = std::to_string(t) + "_" + std::to_string(i);
                if (db.Set(op, "G/ok" + key, i)) ++wrong;
                auto bad = db.Update(op, "", Value{{"G/bad" + key, i}, {"Arr/9", i}});
                if (!bad || bad.code != database::Code::invalid_path) ++wrong;
                if (!db.Transaction(op, "C/n", [](const Value& v) -> std::optional<Value> { return v.get<std::int64_t>() + 1; }))
                    ++wrong;
            }
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(wrong.load(), 0);

    auto g = two->Get(op, "G");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->size(), std::size_t(kThreads * kEach)) << g->dump();
    for (auto& [key, value] : g->items()) EXPECT_EQ(key.rfind("ok", 0), 0u) << key << " of a refused update stayed";
    EXPECT_EQ(one->Get(op, "Arr").value(), Value::array({1, 2}));
    EXPECT_EQ(one->Get(op, "C/n").value(), kThreads * kEach) << "an increment lost or made twice";
    std::vector<database::Database*> both{one.get(), two.get()};
    ASSERT_TRUE(PumpUntil(both, [&] {
        std::lock_guard lock(m);
        return heard[0].size() == std::size_t(kThreads * kEach) && heard[1].size() == std::size_t(kThreads * kEach);
    }));
    std::lock_guard lock(m);
    for (auto& h : heard)
        for (auto& [key, n] : h) {
            EXPECT_EQ(n, 1) << key;
            EXPECT_EQ(key.rfind("ok", 0), 0u) << key;
        }
}

// A server rewrites a record whole by what it wrote there last; another server's writes inside the record in
// between make it write every row that differs.
TEST_F(TwoServers, ARecordRewrittenAfterAnotherServerWroteInsideItIsExact) {
    const Value record{{"a", 1}, {"b", {{"c", 2}}}};
    ASSERT_FALSE(one->Set(op, "P/r", record));
    ASSERT_FALSE(two->Set(op, "P/r/b/c", 3));
    ASSERT_FALSE(two->Set(op, "P/r/d", 4));
    ASSERT_FALSE(one->Set(op, "P/other", 5));  // a write elsewhere between, by the first server
    ASSERT_FALSE(one->Set(op, "P/r", record));
    EXPECT_EQ(two->Get(op, "P/r").value(), record);
    ASSERT_FALSE(two->Set(op, "P", Value{{"r", {{"a", 9}}}}));
    ASSERT_FALSE(one->Set(op, "P/r", record));
    EXPECT_EQ(two->Get(op, "P").value(), (Value{{"r", record}}));
}

// A batch made from memory forgets the records kept that another server wrote inside since, its own or not:
// by the paths the feed lists, or all of the key's when a commit lists none (a server from before the feed
// listed them may have written anywhere under its key).
TEST_F(TwoServers, RecordsKeptAreForgottenWhereAnotherServerWrote) {
    const Value record{{"a", 1}, {"b", {{"c", 2}}}};
    const Value next{{"a", 2}, {"b", {{"c", 2}}}};
    for (bool listed : {true, false}) {
        const std::string r = listed ? "P/r1" : "P/r0", s = listed ? "P/s1" : "P/s0";
        for (const auto& path : {r, r, s, s}) ASSERT_FALSE(one->Set(op, path, record));  // each kept from the second
        ASSERT_FALSE(two->Set(op, s + "/b/c", 3));
        if (!listed) PostgresSchema::Run("UPDATE " + schema->name + ".feed SET paths = NULL");
        ASSERT_FALSE(one->Set(op, r, next));
        ASSERT_FALSE(one->Set(op, s, next));
        EXPECT_EQ(two->Get(op, r).value(), next) << listed;
        EXPECT_EQ(two->Get(op, s).value(), next) << listed;
    }
}

// A store whose feed was made without its list of paths gains it when a server opens it, and serves on.
TEST(SharedStore, AStoreMadeBeforeItsFeedListedPathsIsTakenOn) {
    if (TestPostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)";
    PostgresSchema schema;
    const Auth op = Auth::Operator();
    const Value record{{"a", 1}, {"b", {{"c", 2}}}};
    {
        auto db = OpenOn(schema.url);
        ASSERT_TRUE(db);
        ASSERT_FALSE(db->Set(op, "P/r", record));
    }
    PostgresSchema::Run("ALTER TABLE " + schema.name + ".feed DROP COLUMN paths");
    auto one = OpenOn(schema.url), two = OpenOn(schema.url);
    ASSERT_TRUE(one && two);
    ASSERT_FALSE(one->Set(op, "P/r", record));
    ASSERT_FALSE(one->Set(op, "P/r", record));
    ASSERT_FALSE(two->Set(op, "P/r/b/c", 3));
    const Value next{{"a", 2}, {"b", {{"c", 2}}}};
    ASSERT_FALSE(one->Set(op, "P/r", next));
    EXPECT_EQ(two->Get(op, "P/r").value(), next);
}

// A record rewritten from the value kept, its rows made before its key's row was taken, moves the version that
// another server's transaction on its parent compares: the transaction runs again on what it wrote. So it does
// under a key whose counter and commits are gone (a store damaged or cut back by hand), which knows none of its
// commits: the write fails the check and runs the ordinary way, its rows still taking a version of their own.
TEST_F(TwoServers, ARecordRewrittenFromMemoryMovesItsParentsVersion) {
    for (bool counterGone : {false, true}) {
        const std::string key = counterGone ? "Q" : "P";
        SCOPED_TRACE(counterGone ? "the key's counter gone" : "the key as it is");
        ASSERT_FALSE(one->Set(op, key + "/r", Value{{"n", 1}}));
        ASSERT_FALSE(one->Set(op, key + "/r", Value{{"n", 2}}));  // kept: rewritten from memory from now on
        if (counterGone)
            PostgresSchema::Run("DELETE FROM " + schema->name + ".meta WHERE key = 'seq/" + key + "'; DELETE FROM " +
                                schema->name + ".feed WHERE key = '" + key + "'");
        int runs = 0;
        auto done = two->Transaction(op, key, [&](const Value& current) -> std::optional<Value> {
            if (++runs == 1) {
                EXPECT_FALSE(one->Set(op, key + "/r", Value{{"n", 3}}));
            }
            Value next = current;
            next["runs"] = runs;
            return next;
        });
        ASSERT_TRUE(done) << done.error().Text();
        EXPECT_GE(runs, 2) << "the transaction did not see the write beside it";
        EXPECT_EQ(two->Get(op, key).value(), (Value{{"r", {{"n", 3}}}, {"runs", runs}}));
    }
}

// A write whose function throws, among others waiting at once, throws to its own caller only: the others
// commit, and the store writes on.
TEST_F(TwoServers, AWriteThatThrowsTakesOnlyItselfDown) {
    auto store = database::PgStore::Open(schema->url, 1);
    ASSERT_TRUE(store) << store.error().Text();
    std::atomic<int> thrown{0}, failed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                database::Path path = *database::Path::Parse("T/" + std::to_string(t) + "_" + std::to_string(i));
                try {
                    Status s = (*store)->Write([&](database::Writer& w) -> Status {
                        if (Status e = w.Put(path, i)) return e;
                        if (t == 0 && i % 2 == 0) throw std::runtime_error("a failing write");
                        return {};
                    });
                    if (s) ++failed;
                } catch (const std::runtime_error&) {
                    ++thrown;
                }
            }
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(thrown.load(), 10);
    EXPECT_EQ(failed.load(), 0);
    auto t = one->Get(op, "T");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), 8u * 20 - 10);
    for (int i = 0; i < 20; i += 2) EXPECT_FALSE(t->contains("0_" + std::to_string(i)));
}

// Commits are ordered by top-level key: a transaction held open under one key does not hold up another
// server's writes under another key, and holds up those under its own until it commits.
TEST_F(TwoServers, WritesUnderDifferentKeysDoNotWaitForEachOther) {
    HeldWrite held(schema->url, "A/held", 1);
    ASSERT_TRUE(held.Inside());
    // Under another key: done while the first transaction is still open.
    auto other = std::async(std::launch::async, [&] { return two->Set(op, "B/free", 2); });
    EXPECT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "a write under B waited for A";
    // Under the same key: it waits for that commit, and then sees it.
    auto same = std::async(std::launch::async, [&] {
        return two->Transaction(op, "A/held", [](const Value& v) -> std::optional<Value> {
            return v.is_null() ? Value("lost") : Value(v.get<std::int64_t>() + 1);
        });
    });
    EXPECT_EQ(same.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "A was written twice at once";
    held.Release();
    EXPECT_FALSE(other.get());
    auto after = same.get();
    ASSERT_TRUE(after) << after.error().Text();
    EXPECT_EQ(*after, 2);
    EXPECT_EQ(one->Get(op, "A/held").value(), 2);
}

// Two servers writing under two keys at once: every server hears every change of each key once, in the order
// that key's commits happened.
TEST_F(TwoServers, ChangesOfTwoKeysWrittenAtOnceAreEachHeardOnceInOrder) {
    constexpr int kEach = 60;
    const char* keys[2] = {"Left", "Right"};
    ASSERT_FALSE(one->Set(op, "Left/n", 0));
    ASSERT_FALSE(two->Set(op, "Right/n", 0));
    struct Heard {
        std::mutex m;
        std::vector<std::int64_t> values[2];
    } heard[2];
    database::Database* dbs[2] = {one.get(), two.get()};
    for (int d = 0; d < 2; ++d)
        for (int k = 0; k < 2; ++k)
            ASSERT_TRUE(dbs[d]->OnChildChanged(op, keys[k], [&h = heard[d], k](const std::string&, const Value& v) {
                std::lock_guard lock(h.m);
                h.values[k].push_back(v.get<std::int64_t>());
            }));
    // Each key is counted up by both servers at once, two writers on each.
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            database::Database& db = *dbs[t % 2];
            for (int i = 0; i < kEach / 2; ++i) {
                auto n = db.Transaction(op, std::string(keys[t / 2]) + "/n",
                                        [](const Value& v) -> std::optional<Value> { return v.get<std::int64_t>() + 1; });
                if (!n) {
                    ADD_FAILURE() << n.error().Text();
                    ++failed;
                }
            }
        });
    for (auto& w : writers) w.join();
    ASSERT_EQ(failed.load(), 0);
    std::vector<database::Database*> both{one.get(), two.get()};
    ASSERT_TRUE(HearAll(both, [&] {
        for (auto& h : heard) {
            std::lock_guard lock(h.m);
            if (h.values[0].size() < kEach || h.values[1].size() < kEach) return false;
        }
        return true;
    }));
    std::vector<std::int64_t> each;
    for (int n = 1; n <= kEach; ++n) each.push_back(n);
    for (int d = 0; d < 2; ++d)
        for (int k = 0; k < 2; ++k) EXPECT_EQ(heard[d].values[k], each) << "server " << d << ", key " << keys[k];
}

// A rule that reads another top-level key reads it as it stands when the write commits: a write under that
// key in progress on another server is waited for, not read around.
TEST_F(TwoServers, ARuleReadingAnotherKeyWaitsForItsWrite) {
    auto rules = database::Rules::Parse(R"(rules:
  Stock:
    read: true
  Orders/$item:
    write: "root.child('Stock/' + $item).val() > 0"
...
)",
                                        "rules.yaml");
    ASSERT_TRUE(rules) << rules.error().Text();
    auto pg = database::PgStore::Open(schema->url, 1);
    ASSERT_TRUE(pg) << pg.error().Text();
    database::Database shop(std::move(*pg), std::move(*rules));
    ASSERT_FALSE(one->Set(op, "Stock/apple", 5));

    HeldWrite soldOut(schema->url, "Stock/apple", 0);
    ASSERT_TRUE(soldOut.Inside());
    auto order = std::async(std::launch::async, [&] { return shop.Set(Auth::Player("u1"), "Orders/apple", 1); });
    EXPECT_EQ(order.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the rule read the stock while it was being written";
    soldOut.Release();
    Status placed = order.get();
    EXPECT_EQ(placed.code, database::Code::permission_denied) << placed.Text();
    EXPECT_TRUE(one->Get(op, "Orders/apple").value().is_null());
    // With stock again, the same order is allowed.
    ASSERT_FALSE(one->Set(op, "Stock/apple", 3));
    EXPECT_FALSE(shop.Set(Auth::Player("u1"), "Orders/apple", 1));
}

// A transaction's rows go to the database gathered by kind; writes of one node that follow each other, odd
// texts and values of every kind come out as the embedded store, which writes each row at once, has them.
TEST(SharedStore, ManyWritesInOneTransactionEndAsOnTheEmbeddedStore) {
    if (TestPostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)";
    PostgresSchema schema;
    TempFolder dir;
    auto pg = database::PgStore::Open(schema.url, 1);
    ASSERT_TRUE(pg) << pg.error().Text();
    auto lite = database::SqliteStore::Open(dir / "db.sqlite");
    ASSERT_TRUE(lite) << lite.error().Text();
    const std::string odd = "a \"quote\", a back\\slash, {braces,commas}, NULL, ünïcode";
    auto at = [](const char* p) { return *database::Path::Parse(p); };
    std::vector<std::pair<database::Path, Value>> steps = {
        {at("R/a"), Value{{"s", odd}, {"e", ""}, {"n", 1}, {"d", 0.5}, {"list", Value::array({1, "two", Value{{"k", true}}})}}},
        {at("R/a/n"), 2},
        {at("R/b"), Value{{"x", Value{{"y", "NULL"}}}}},
        {at("R/a"), Value{{"s", odd + "!"}, {"e", ""}, {"n", 3}, {"d", -0.0}, {"list", Value::array({1, "three"})}, {"new", "{}"}}},
        {at("R/a/list/1"), "four"},
        {at("R/b/x/y"), Value()},
        {at("R/b/z"), Value::array({})},
        {at("R/a/s"), "\\"},
        {at("R/c"), 7},
        {at("R/c"), Value{{"deep", Value{{"er", 1.25}}}}},
    };
    for (database::Store* store : {static_cast<database::Store*>(pg->get()), static_cast<database::Store*>(lite->get())}) {
        // Twice: the second time over the rows the first left, with the records kept from it.
        for (int round = 0; round < 2; ++round) {
            Status s = store->Write([&](database::Writer& w) -> Status {
                for (const auto& [path, value] : steps)
                    if (Status e = w.Put(path, value)) return e;
                return {};
            });
            ASSERT_FALSE(s) << s.Text();
        }
    }
    auto read = [&](database::Store& store) {
        Value out;
        Status s = store.Read([&](database::Reader& r) -> Status {
            auto v = r.Get(at("R"));
            if (!v) return v.error();
            out = std::move(*v);
            return {};
        });
        EXPECT_FALSE(s) << s.Text();
        return out;
    };
    Value fromPg = read(**pg);
    EXPECT_EQ(fromPg.dump(), read(**lite).dump());
    EXPECT_EQ(fromPg["a"]["s"], "\\");
    EXPECT_EQ(fromPg["a"]["list"], Value::array({1, "four"}));
    EXPECT_TRUE(std::signbit(fromPg["a"]["d"].get<double>()));
    EXPECT_EQ(fromPg["b"].dump(), R"({"x":{},"z":[]})");
}

// A server cut off from the database (here: through a relay that is cut) serves nothing it kept from before:
// another server's version change and ban are not hidden behind its memory. Its reads fail with `unavailable`
// until it reaches the database again, and then answer what the other server wrote.
// A database that takes the connection and then says nothing (its machine or its process hung) is given up on
// within the connect timeout, so that a server starting, or connecting again after losing it, goes on rather
// than waiting for it for good.
TEST(SharedStore, ADatabaseThatNeverAnswersIsGivenUpOn) {
    // Listened on and never accepted: the system completes each connection, and nobody answers on it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), size), 0) << std::strerror(errno);
    ASSERT_EQ(::listen(fd, 8), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    std::string url = "postgresql://127.0.0.1:" + std::to_string(ntohs(at.sin_port)) + "/redoubt?user=redoubt";

    auto start = std::chrono::steady_clock::now();
    auto opening = std::async(std::launch::async, [&] { return database::PgStore::Open(url, 1); });
    bool ended = opening.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);  // a connection still waiting fails now
    auto store = opening.get();
    EXPECT_TRUE(ended) << "still connecting after 30 s";
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().code, database::Code::unavailable) << store.error().Text();
    EXPECT_LT(seconds, 25);
}

TEST(SharedStore, AServerCutOffFromTheDatabaseServesNothingItKeptFromBefore) {
    if (TestPostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)";
    PostgresSchema schema;
    Relay relay(DatabaseSocket());
    auto a = OpenOn(relay.Url(schema.url));
    auto b = OpenOn(schema.url);
    ASSERT_TRUE(a && b);
    const Auth op = Auth::Operator();
    const std::string version = "Version/Android", ban = "PlayerBanned/u1";
    ASSERT_FALSE(b->Set(op, version, "1.0.0"));
    auto kept = [&](const std::string& path) {
        database::MemoryOnly memory;
        return a->Get(op, path);
    };
    ASSERT_TRUE(PumpUntil({a.get()}, [&] {
        (void)a->Get(op, version);
        (void)a->Get(op, ban);
        return kept(version) && kept(ban);
    })) << "the values read were not kept";
    EXPECT_EQ(*kept(version), "1.0.0");

    relay.Stop();
    ASSERT_TRUE(PumpUntil({}, [&] { return !kept(version) && !kept(ban); }))
        << "the values kept are still served while the server is cut off";
    ASSERT_FALSE(b->Set(op, version, "1.1.0"));
    ASSERT_FALSE(b->Set(op, ban, true));
    for (const std::string& path : {version, ban}) {
        auto v = a->Get(op, path);
        ASSERT_FALSE(v) << path << " answered " << v->dump() << " while cut off";
        EXPECT_EQ(v.error().code, database::Code::unavailable) << v.error().Text();
    }

    relay.Start();
    EXPECT_TRUE(PumpUntil({a.get()}, [&] {
        auto v = a->Get(op, version);
        auto banned = a->Get(op, ban);
        return v && *v == "1.1.0" && banned && *banned == true;
    })) << "the server did not come back with the other server's writes";
    EXPECT_TRUE(PumpUntil({}, [&] {
        (void)a->Get(op, version);
        return bool(kept(version));
    })) << "nothing is kept once it is back";
}
