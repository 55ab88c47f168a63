#include "database/PgStore.h"

#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <type_traits>
#include <thread>

#include "database/postgres/Connection.h"
#include "database/sqlite/TreeWriter.h"

namespace database {

using postgres::Connection;
using postgres::ResultPtr;
using postgres::kFlushed;
using sqlite::IndexSet;
using sqlite::Sequence;
using sqlite::SqlReader;
using sqlite::SqlWriter;
using sqlite::ReaderPool;
using sqlite::ReadKept;
using sqlite::WriteCache;
using sqlite::S;
using sqlite::sBegin;
using sqlite::sCommit;
using sqlite::sRollback;

namespace {
// Commits older than this leave the feed (every 1,024th commit of a key looks at that key's); a follower that
// far behind reads again.
constexpr const char* kFeedKept = "10 minutes";
constexpr std::size_t kFeedBatch = 256;
// The most writes one transaction gathers, and about the most text of their changes.
constexpr std::size_t kBatchWrites = 64;
constexpr std::size_t kBatchBytes = 8 << 20;

// What one write put under one top-level key: its paths, and the puts as the feed holds them (a JSON list of
// [path, value]), made as each is put, so that the values themselves are not copied.
struct Written {
    std::vector<Path> paths;
    std::string text;
    void Add(const Path& path, const Value& value) {
        text += text.empty() ? "[[" : ",[";
        text += Value(path.str()).dump();
        text += ',';
        text += value.dump();
        text += ']';
        paths.push_back(path);
    }
    std::string Text() const { return text.empty() ? "[]" : text + ']'; }
};

// The paths of a commit's writes as the feed lists them beside their values: one a line (no key holds a
// control character), so that a check of paths reads none of the values.
std::string PathsText(const std::vector<Path>& paths) {
    std::string out;
    for (const auto& path : paths) {
        if (!out.empty()) out += '\n';
        out += path.str();
    }
    return out;
}

// Calls fn with each path of a feed row's list of paths.
template <class Fn>
void EachPath(std::string_view paths, Fn&& fn) {
    for (std::size_t at = 0; at <= paths.size();) {
        std::size_t cut = std::min(paths.find('\n', at), paths.size());
        fn(std::string(paths.substr(at, cut - at)));
        at = cut + 1;
    }
}

bool ParsePuts(std::string_view text, Puts& out) {
    auto list = ParseJson(text);
    if (!list || !list->is_array()) return false;
    for (auto& item : *list) {
        if (!item.is_array() || item.size() != 2 || !item[0].is_string()) return false;
        auto path = Path::Parse(item[0].get_ref<const std::string&>());
        if (!path) return false;
        out.emplace_back(std::move(*path), std::move(item[1]));
    }
    return true;
}

// Runs one statement of text with text parameters on `c`; answers its result, or nothing with the reason in
// `why` (a database that does not answer in time is a connection lost).
ResultPtr Query(Connection& c, const char* sql, const std::vector<std::string>& params, std::string& why) {
    ResultPtr r = c.Ask(sql, params);
    if (!r) why = c.error;
    return r;
}
}  // namespace

// The top-level key a path lies under; empty for the root itself.
const std::string& TopKey(const Path& p) {
    static const std::string kRoot;
    return p.root() ? kRoot : p.keys()[0];
}

// The row of `meta` that holds a top-level key's last commit number, and the range of all such rows.
std::string CounterRow(std::string_view key) { return "seq/" + std::string(key); }
constexpr const char* kCounters = "SELECT substr(key, 5), value::bigint FROM meta WHERE key >= 'seq/' AND key < 'seq0'";

struct PgStore::Impl {
    std::string url;  // as libpq takes it: without the store's own parameters
    int answerMs = postgres::kAnswerMs;  // how long an answer of the database is waited for (`answer_timeout`)
    std::string channel;  // NOTIFY's channel: one per schema, as one schema holds one tree
    std::string flushedRow;  // "flushed/<a number of this process's own>": see kFlushed

    std::mutex mutex;  // the writer's
    Connection writer;
    Sequence sequence;
    IndexSet indexes;
    WriteCache cache;
    // Each top-level key's commit counter as our last transaction under it left it; a key not here is unknown.
    std::map<std::string, std::int64_t> lastSeq;

    // Writes waiting for the writer. One caller at a time leads: it takes the writes waiting at that moment,
    // runs them in one transaction of the database and answers each once that transaction has committed.
    struct Job {
        const std::function<Status(Writer&)>* fn;
        Status result;
        bool done = false;
        bool flushing = false;  // committed, its flush under way by the caller that led its transaction
        std::exception_ptr thrown;  // what its function threw, thrown again to its own caller
        // The locks it asked for and could not take in order when it last ran: taken first, in order, when it
        // next runs at the head of a transaction.
        std::set<std::string> needs;
        bool needsRoot = false;
        // It needed the database while its rows were being made ahead of the transaction (see RunHeld): it
        // runs the ordinary way.
        bool slow = false;
        // Its caller waits on it: woken when it is answered, or when it is the first waiting and no one leads.
        std::condition_variable wake;
    };
    std::mutex jobsMutex;
    std::deque<Job*> jobs;
    bool leading = false;

    ReaderPool<Connection> readers;
    ReadCache values;

    // The feed: what was reported last of each top-level key, and the thread that listens for commits.
    std::mutex feedMutex;
    Feed feed;
    Heeds heeds;  // whether a commit's writes under a key are wanted: else only its paths are read
    std::map<std::string, std::uint64_t> reported;
    bool started = false;  // `reported` is known
    std::thread follower;
    std::atomic<bool> stopping{false};
    int wake = -1;  // an eventfd that ends the follower's wait
    // The last commit of each top-level key that this server made, for CatchUp.
    std::mutex committedMutex;
    std::map<std::string, std::uint64_t> committed;

    ~Impl() {
        StopFollowing();
        StopTrimming();
        if (wake >= 0) ::close(wake);
    }

    // A statement of text on the writer, sent behind what was sent ahead and answered with it: one exchange.
    ResultPtr WriterQuery(const char* sql, const std::vector<std::string>& params, std::string& why) {
        std::vector<ResultPtr> out;
        if (!writer.SendAhead(sql, params) || writer.Settle("writing", &out, 1) || out.size() != 1) {
            why = writer.error;
            return nullptr;
        }
        return std::move(out[0]);
    }

    // What the writer knows of the rows without reading them: forgotten whenever a transaction fails, and
    // when the connection was lost (a commit seen just before may not have reached the disk).
    void Forget() {
        cache.Clear();
        lastSeq.clear();
    }

    // Connects a connection again when the server dropped it; answers why it cannot. The values kept in
    // memory go: what was read just before the database went away may have been lost with it.
    std::string Ready(Connection& c) {
        if (!c.Broken()) return {};
        values.Clear();
        if (std::string why = c.Open(url, answerMs); !why.empty()) {
            if (c.givenUp) c.givenUp();
            return why;
        }
        return c.Prepare();
    }
    // Begins a transaction (with a statement of its own or of text); a connection found dropped is made again
    // once, as nothing was sent on it yet (not one dropped for an answer that did not come in time: the
    // database is then not answering, not gone).
    template <class Text>
    Status Begin(Connection& c, Text begin, std::string_view doing) {
        for (int attempt = 0;; ++attempt) {
            if (std::string why = Ready(c); !why.empty())
                return Fail(Code::unavailable, fmt::format("{}: the database cannot be reached ({})", doing, why));
            Status s;
            if constexpr (std::is_same_v<Text, S>)
                s = c.Exec(begin, doing);
            else
                s = c.Run(begin, doing);
            if (!s || !c.Broken() || c.timedOut || attempt > 0) return s;
            spdlog::warn("Database: the connection to the database was lost; connecting again");
        }
    }

    // The locks of one write transaction. Each top-level key has a counter row in `meta`; a transaction that
    // reads or writes below a key holds that row (FOR UPDATE) to its commit, so the commits under one key
    // happen one at a time and are numbered in their order, while commits under other keys go on beside them.
    // The root's row ('seq') is held shared by every transaction and exclusively by one that reads or writes
    // the root itself or the store's marks, which then has the whole tree to itself. Rows are taken in one
    // order (the root's first, then the keys by their bytes); a row a transaction needs out of that order is
    // only taken if it is free, else the write that asked for it waits for the next transaction, where it
    // comes first and takes what it needs in order, so two transactions never wait for each other.
    struct Held {
        std::int64_t seq;  // the key's counter: its last commit, this transaction's included
    };
    struct Txn {
        bool root = false;  // the root's row is held exclusively
        std::map<std::string, Held> keys;
        // Version numbers taken after the last row was locked: each write takes one (see Lock).
        std::deque<std::int64_t> versions;
        std::size_t want = 1;  // how many to take at once: the writes of the batch still to run
        // The writes run ahead of their transaction (RunHeld): nothing is taken, each write's version is the
        // placeholder of its number `write`.
        bool hold = false;
        int write = 0;
    };

    // Why a write stopped before it finished: a row it could not take in order.
    struct Deferred {
        bool any = false;
        bool root = false;
        std::string key;
    };

    // Takes the counter row of `key` for the transaction, and fresh version numbers after it. A node's version
    // is the largest number among the rows of its subtree, and numbers are handed out in the order they are
    // asked for: taken after the rows are locked, a write's number exceeds every number already under its
    // key, so a version compared by a transaction changes with every write at or below its node.
    Status Lock(Txn& t, const std::string& key, Deferred& deferred) {
        if (t.keys.count(key)) return {};
        if (t.hold) {
            t.keys.emplace(key, Held{0});
            return {};
        }
        bool inOrder = t.root || t.keys.empty() || key > t.keys.rbegin()->first;
        // With the row, in the same exchange: the version numbers, and the writes other servers committed
        // under the key since our last transaction there (when they are few), for ForgetOthersWrites. They are
        // a statement of their own behind the row's, so that they are read once the row is held, as the
        // commits it waited for left them.
        auto last = lastSeq.find(key);
        std::int64_t since = last == lastSeq.end() ? -1 : last->second;
        std::string why;
        std::string row = CounterRow(key);
        std::string take = fmt::format("SELECT value::bigint FROM meta WHERE key = $1 FOR UPDATE{}", inOrder ? "" : " SKIP LOCKED");
        static const std::string after = fmt::format(
            "SELECT nextval('node_version'), NULL FROM generate_series(1, $1::int) "
            "UNION ALL (SELECT NULL, COALESCE(paths, '') FROM feed WHERE key = $2 AND pos > $3::bigint ORDER BY pos LIMIT {})",
            kFeedBatch + 1);
        std::vector<std::string> params{std::to_string(std::max<std::size_t>(t.want, 1)), key,
                                        std::to_string(since < 0 ? std::numeric_limits<std::int64_t>::max() : since)};
        std::vector<ResultPtr> got;
        auto exchange = [&] {
            got.clear();
            if (writer.SendAhead(take.c_str(), {row}) && writer.SendAhead(after.c_str(), params) &&
                !writer.Settle("writing", &got, 2) && got.size() == 2)
                return true;
            why = writer.error;
            return false;
        };
        bool ok = exchange();
        if (ok && PQntuples(got[0].get()) == 0 && inOrder) {
            // The key's first commit: its counter is made (two servers making it at once make it once).
            if (!WriterQuery("INSERT INTO meta (key, value) VALUES ($1, '0') ON CONFLICT DO NOTHING", {row}, why))
                return Fail(Code::unavailable, fmt::format("writing: {}", why));
            ok = exchange();
        }
        if (!ok) return Fail(Code::unavailable, fmt::format("writing: {}", why));
        if (PQntuples(got[0].get()) == 0) {
            if (inOrder) return Fail(Code::unavailable, fmt::format("writing: the counter of {} is missing", key));
            deferred = {true, false, key};
            return Fail(Code::unavailable, "the write waits for another transaction");
        }
        std::int64_t now = std::strtoll(PQgetvalue(got[0].get(), 0, 0), nullptr, 10);
        PGresult* r = got[1].get();
        t.versions.clear();
        std::vector<std::string_view> paths;
        for (int i = 0; i < PQntuples(r); ++i) {
            if (!PQgetisnull(r, i, 0))
                t.versions.push_back(std::strtoll(PQgetvalue(r, i, 0), nullptr, 10));
            else
                paths.emplace_back(PQgetvalue(r, i, 1), static_cast<std::size_t>(PQgetlength(r, i, 1)));
        }
        std::sort(t.versions.begin(), t.versions.end());
        t.keys.emplace(key, Held{now});
        if (now != since) ForgetOthersWrites(key, since, now, std::move(paths));
        return {};
    }

    // A version number for a write: one taken after every row the transaction holds.
    Result<std::int64_t> NextVersion(Txn& t) {
        if (t.hold) return Connection::Placeholder(t.write);
        if (t.versions.empty()) {
            std::string why;
            ResultPtr r = WriterQuery("SELECT nextval('node_version') FROM generate_series(1, $1::int)",
                                {std::to_string(std::max<std::size_t>(t.want, 1))}, why);
            if (!r) return Fail(Code::unavailable, fmt::format("writing: {}", why));
            for (int i = 0; i < PQntuples(r.get()); ++i) t.versions.push_back(std::strtoll(PQgetvalue(r.get(), i, 0), nullptr, 10));
            std::sort(t.versions.begin(), t.versions.end());
        }
        std::int64_t v = t.versions.front();
        t.versions.pop_front();
        return v;
    }

    // A write's view of the transaction: every read and write first takes the row of its top-level key (the
    // root's, for the root and the marks), and what is put is remembered by key, for the feed.
    class Guarded final : public Writer {
    public:
        Guarded(Impl& impl, Txn& t, SqlWriter<Connection>& w) : impl_(impl), t_(t), w_(w) {}
        Result<Value> Get(const Path& p) override {
            if (Status s = Need(p)) return s;
            return w_.Get(p);
        }
        Result<NodeInfo> Info(const Path& p) override {
            if (Status s = Need(p)) return s;
            return w_.Info(p);
        }
        Result<std::size_t> ChildCount(const Path& p) override {
            if (Status s = Need(p)) return s;
            return w_.ChildCount(p);
        }
        Result<std::uint64_t> Version(const Path& p) override {
            if (Status s = Need(p)) return s;
            return w_.Version(p);
        }
        Result<Children> Query(const Path& p, const QuerySpec& q) override {
            if (Status s = Need(p)) return s;
            return w_.Query(p, q);
        }
        Result<std::string> Mark(std::string_view name) override {
            if (Status s = Need(Path())) return s;
            return w_.Mark(name);
        }
        Status SetMark(std::string_view name, std::string_view value) override {
            if (Status s = Need(Path())) return s;
            wrote = true;
            return w_.SetMark(name, value);
        }
        Status Put(const Path& p, const Value& v) override {
            // Removing a top-level key changes the root's own row: that takes the root.
            std::vector<std::string> keys;
            if (p.root() || (p.depth() == 1 && v.is_null())) {
                if (Status s = Need(Path())) return s;
                if (p.root()) {
                    // The root replaced: every key there was and every key written is a commit of that key.
                    auto old = w_.Query(p, QuerySpec{});
                    if (!old) return old.error();
                    std::set<std::string> all;
                    for (auto& [k, value] : *old) all.insert(k);
                    if (v.is_object())
                        for (auto it = v.begin(); it != v.end(); ++it) all.insert(it.key());
                    keys.assign(all.begin(), all.end());
                }
            }
            if (!p.root()) keys.push_back(TopKey(p));
            for (const auto& k : keys) {
                touched.insert(k);
                if (Status s = impl_.Lock(t_, k, deferred)) return s;
            }
            if (!versioned_) {
                // One number for all of this write's rows, taken once the rows it writes under are held.
                auto version = impl_.NextVersion(t_);
                if (!version) return version.error();
                impl_.sequence.next = *version;
                impl_.sequence.end = *version + 1;
                versioned_ = true;
                for (const auto& [k, held] : t_.keys) locked_.insert(k);
            } else if (!t_.root && !t_.hold) {
                // A key it did not hold when it took its number: it runs again with that key held first.
                for (const auto& k : keys)
                    if (!locked_.count(k)) {
                        deferred = {true, false, k};
                        return Fail(Code::unavailable, "the write waits for another transaction");
                    }
            }
            wrote = true;
            Status s = w_.Put(p, v);
            if (s) return s;
            if (p.root()) {
                for (const auto& k : keys) {
                    const Value* part = nullptr;
                    if (v.is_object())
                        if (auto it = v.find(k); it != v.end()) part = &*it;
                    puts[k].Add(Path::FromKeys({k}), part ? *part : Value());
                }
            } else {
                puts[TopKey(p)].Add(p, v);
            }
            return s;
        }

        std::map<std::string, Written> puts;  // what was put, by top-level key
        bool wrote = false;                // a write was tried, whether or not it succeeded
        Deferred deferred;
        std::set<std::string> touched;  // the keys it read or wrote under

    private:
        Status Need(const Path& p) {
            if (p.root()) {
                if (t_.root) return {};
                deferred = {true, true, {}};
                return Fail(Code::unavailable, "the write waits for the whole tree");
            }
            touched.insert(TopKey(p));
            return impl_.Lock(t_, TopKey(p), deferred);
        }
        Impl& impl_;
        Txn& t_;
        SqlWriter<Connection>& w_;
        bool versioned_ = false;
        std::set<std::string> locked_;  // the keys held when the version was taken
    };

    // A write that ran and stands, to be committed: what it put under each top-level key.
    struct Made {
        Job* job;
        std::map<std::string, Written> puts;
    };
    // Adds a write that stands to `made`, and the text of its changes to `bytes`.
    static void AddMade(std::vector<Made>& made, Job& job, std::map<std::string, Written> puts, std::size_t& bytes) {
        for (const auto& [key, written] : puts) bytes += written.text.size();
        made.push_back({&job, std::move(puts)});
    }

    // Each key's new counter and each commit's row of the feed, as the arrays of kCommits; `count` gets how many
    // commits each key has among them.
    static std::vector<std::string> CommitsArgs(const std::vector<Made>& made, std::map<std::string, std::int64_t>& count) {
        std::string keys = "{", places = "{", changes = "{", paths = "{", rows = "{", counts = "{";
        for (const Made& m : made)
            for (const auto& [key, written] : m.puts) {
                Connection::AppendArrayElement(keys, key);
                Connection::AppendArrayElement(places, std::to_string(++count[key]));
                Connection::AppendArrayElement(changes, written.Text());
                Connection::AppendArrayElement(paths, PathsText(written.paths));
            }
        for (const auto& [key, n] : count) {
            Connection::AppendArrayElement(rows, CounterRow(key));
            Connection::AppendArrayElement(counts, std::to_string(n));
        }
        std::vector<std::string> out{rows, counts, keys, places, changes, paths};
        for (auto& a : out) a += '}';
        return out;
    }

    // Runs the writes of `batch` in order in one transaction; each that succeeds is one commit of each
    // top-level key it wrote under, with that key's next number. A write refused before it wrote anything (the
    // rules, a version that moved, a row it could not take in order) leaves nothing to undo and the others go
    // on; one that fails after writing undoes the whole transaction, is answered its failure, and the writes
    // before it run again in the next. Every answer is set only once it is final, a success only after the
    // commit. Answers the writes to run again (the rest of the batch is answered).
    std::vector<Job*> RunBatch(const std::vector<Job*>& batch) {
        Job& first = *batch.front();
        if (!first.slow && !first.needsRoot && first.needs.empty() && !writer.Broken()) return RunHeld(batch);
        Connection& w = writer;
        Txn t;
        t.want = batch.size();
        auto abandon = [&] {
            Forget();
            if (!w.Broken()) w.Exec(sRollback, "writing");
        };
        // Whether the transaction still stands, what was sent ahead answered.
        auto Intact = [&] { return !w.Settle("writing") && PQtransactionStatus(w.conn.get()) == PQTRANS_INTRANS; };
        auto failAll = [&](const Status& e) {
            for (Job* job : batch) job->result = e;
            return std::vector<Job*>{};
        };
        // The transaction and the root's row (then what the first write found it needed when it last ran, in
        // order), in one exchange with the database. It commits without waiting for the disk, and is made
        // durable after that, before anyone hears of it (SendFlush).
        Job& head = *batch.front();
        t.root = head.needsRoot;
        if (w.Broken()) Forget();
        if (Status s = Begin(w, t.root ? "BEGIN; SET LOCAL synchronous_commit = off; SELECT 1 FROM meta WHERE key = 'seq' FOR UPDATE"
                                       : "BEGIN; SET LOCAL synchronous_commit = off; SELECT 1 FROM meta WHERE key = 'seq' FOR KEY SHARE",
                             "writing")) {
            if (!w.Broken()) w.Exec(sRollback, "writing");
            return failAll(s);
        }
        // The rows of the writes go out without waiting for each answer; they are all answered before the
        // commit is recorded.
        w.pipelineFailed = false;
        w.deferWrites = true;
        struct Undefer {
            Connection& c;
            ~Undefer() { c.deferWrites = false; }
        } undefer{w};
        for (const auto& key : head.needs) {
            Deferred none;
            if (Status s = Lock(t, key, none)) {
                abandon();
                return failAll(s);
            }
        }
        std::vector<Made> made;
        std::vector<Job*> waiting;  // refused a row out of order before writing: they run again next
        std::size_t taken = 0, bytes = 0;
        for (; taken < batch.size() && bytes < kBatchBytes; ++taken) {
            Job& job = *batch[taken];
            t.want = batch.size() - taken;
            SqlWriter<Connection> tree(w, indexes, sequence, &cache);
            Guarded rec(*this, t, tree);
            Status refused;
            try {
                refused = (*job.fn)(rec);
            } catch (...) {
                job.thrown = std::current_exception();
                refused = Fail(Code::aborted, "the write failed");
                rec.wrote = true;  // what it left behind is unknown
            }
            if (w.pipelineFailed) {
                // A row sent ahead failed, so the transaction cannot stand; nothing of it is committed.
                Status e = w.Fault(0, "writing");
                abandon();
                job.result = e;
                for (Made& m : made) m.job->result = e;
                std::vector<Job*> again(waiting);
                again.insert(again.end(), batch.begin() + std::ptrdiff_t(taken) + 1, batch.end());
                return again;
            }
            if (rec.deferred.any) {
                job.thrown = nullptr;
                job.needsRoot = job.needsRoot || rec.deferred.root;
                if (!rec.deferred.key.empty()) job.needs.insert(rec.deferred.key);
                job.needs.insert(rec.touched.begin(), rec.touched.end());
                if (!rec.wrote && Intact()) {
                    waiting.push_back(&job);
                    continue;
                }
                // It wrote before it stopped: the transaction goes, and it runs first in the next one.
                abandon();
                std::vector<Job*> again{&job};
                for (Made& m : made) again.push_back(m.job);
                again.insert(again.end(), waiting.begin(), waiting.end());
                again.insert(again.end(), batch.begin() + std::ptrdiff_t(taken) + 1, batch.end());
                return again;
            }
            if (refused) {
                job.result = refused;
                if (!rec.wrote && Intact()) continue;
                // Its writes cannot be taken back alone: the others run again without it.
                abandon();
                std::vector<Job*> again;
                for (Made& m : made) again.push_back(m.job);
                again.insert(again.end(), waiting.begin(), waiting.end());
                again.insert(again.end(), batch.begin() + std::ptrdiff_t(taken) + 1, batch.end());
                return again;
            }
            AddMade(made, job, std::move(rec.puts), bytes);
        }
        std::vector<Job*> rest(waiting);
        rest.insert(rest.end(), batch.begin() + std::ptrdiff_t(taken), batch.end());
        if (made.empty()) {
            if (w.Exec(sRollback, "writing")) abandon();
            return rest;
        }
        return CommitMade(t, made, std::move(rest));
    }

    // Whether two paths (as their text) are one at, above or below the other.
    static bool Overlap(std::string_view a, std::string_view b) {
        if (a.size() > b.size()) std::swap(a, b);
        return b.starts_with(a) && (a.size() == b.size() || a.empty() || b[a.size()] == '/');
    }

    // Drops the records the writes `made` left in the writer's memory, when they are not committed.
    void Unkeep(const std::vector<Made>& made) {
        for (const Made& m : made)
            for (const auto& [key, written] : m.puts)
                for (const auto& path : written.paths) cache.Take(path.str());
    }

    // The writes of `batch` with their rows made before any row of the database is taken: each runs at once,
    // with nothing sent, as long as it needs nothing of the database (a record rewritten from the value kept,
    // under rules that read nothing stored); its rows are held, with a placeholder for its version that the
    // database fills in. Then one exchange begins the transaction, takes the row of each top-level key written
    // under, checks that none of the commits other servers made there since our last one wrote at, above or
    // below a path of ours (else the transaction fails before writing anything), takes the version number and
    // writes the rows held, the counters and the feed, and commits. So the keys' rows are held for the
    // database's own work, none of the writes' and no exchange with us. A write that needs the database stops
    // this: it and the writes after it run the ordinary way (RunBatch), first in the next transaction, as does
    // the whole batch when the check fails.
    std::vector<Job*> RunHeld(const std::vector<Job*>& batch) {
        Connection& w = writer;
        Txn t;
        t.hold = true;
        w.hold = true;
        w.heldMissed = false;
        w.held.clear();
        w.deferWrites = true;
        struct Unhold {
            Connection& c;
            ~Unhold() {
                c.hold = false;
                c.held.clear();
                c.deferWrites = false;
            }
        } unhold{w};
        std::vector<Made> made;
        std::size_t taken = 0, bytes = 0;
        for (; taken < batch.size() && bytes < kBatchBytes; ++taken) {
            Job& job = *batch[taken];
            std::size_t mark = w.held.size();
            t.write = int(made.size());
            w.holdFor = t.write;
            SqlWriter<Connection> tree(w, indexes, sequence, &cache);
            Guarded rec(*this, t, tree);
            Status refused;
            bool threw = false;
            try {
                refused = (*job.fn)(rec);
            } catch (...) {
                threw = true;
            }
            if (threw || w.heldMissed || rec.deferred.any || (refused && rec.wrote)) {
                // It runs the ordinary way, with what it found it needs taken first.
                w.held.resize(mark);
                w.heldMissed = false;
                for (const auto& [key, written] : rec.puts)
                    for (const auto& path : written.paths) cache.Take(path.str());
                job.needsRoot = job.needsRoot || rec.deferred.root;
                if (!rec.deferred.key.empty()) job.needs.insert(rec.deferred.key);
                job.slow = true;
                break;
            }
            if (refused) {
                job.result = refused;  // refused before writing, on nothing stored: final
                continue;
            }
            AddMade(made, job, std::move(rec.puts), bytes);
        }
        std::vector<Job*> rest(batch.begin() + std::ptrdiff_t(taken), batch.end());
        w.hold = false;
        if (made.empty()) return rest;
        // What goes back to the queue when the rows held cannot be used: every write, the first to run the
        // ordinary way.
        auto again = [&] {
            Unkeep(made);
            std::vector<Job*> out;
            for (Made& m : made) out.push_back(m.job);
            out.insert(out.end(), rest.begin(), rest.end());
            out.front()->slow = true;
            return out;
        };
        // The paths written under each key; nothing known of a key's commits is nothing known of other servers'
        // writes there.
        std::map<std::string, std::string> paths;
        for (const Made& m : made)
            for (const auto& [key, written] : m.puts) {
                std::string& list = paths.emplace(key, "{").first->second;
                for (const auto& path : written.paths) Connection::AppendArrayElement(list, path.str());
            }
        for (auto& [key, list] : paths) {
            if (!lastSeq.count(key)) return again();
            list += '}';
        }
        // One exchange: the transaction; each key's row, then in one statement the check that no other server
        // wrote at our paths since our last commit there and what they wrote (for the records kept), with the
        // version number in the last key's, once every row is held; the rows held, the counters and the feed;
        // and the commit.
        bool sent = w.SendAhead("BEGIN", {}) && w.SendAhead("SET LOCAL synchronous_commit = off", {}) &&
                    w.SendAhead(postgres::kShareRoot, {});
        const int checked = w.pending;  // the statements from here on are counted
        for (auto it = paths.begin(); it != paths.end(); ++it) {
            const auto& [key, list] = *it;
            std::string since = std::to_string(lastSeq.at(key));
            bool lastKey = std::next(it) == paths.end();
            sent = sent && w.SendAhead(postgres::kTakeKey, {CounterRow(key)}) &&
                   w.SendAhead(lastKey ? postgres::kTheirsSinceVersioned : postgres::kTheirsSince,
                               {key, since, list, CounterRow(key)});
        }
        const int written = w.pending;  // a failure from here on may leave the transaction unknown
        w.pipelineFailed = false;
        sent = sent && w.SendHeld();
        std::map<std::string, std::int64_t> count;
        sent = sent && w.SendAhead(postgres::kCommits, CommitsArgs(made, count)) && w.SendAhead("COMMIT", {});
        const int total = w.pending;
        std::vector<ResultPtr> got;
        Status s = w.Settle("committing", &got, total - checked);
        if (!s && (!sent || int(got.size()) != total - checked)) s = w.Fault(0, "committing");
        if (s) {
            bool before = w.failedAt >= 0 && w.failedAt < written;  // refused before anything was written
            if (!w.Broken()) w.Exec(sRollback, "writing");
            if (before && !w.Broken()) return again();  // another server wrote there: the ordinary way
            Forget();
            for (Made& m : made) m.job->result = s;
            return rest;
        }
        // What the other servers wrote under each key since our last commit there, and our commits' numbers.
        std::size_t at = 0;
        for (const auto& [key, list] : paths) {
            PGresult* theirs = got[at + 1].get();
            for (int i = 0; i < PQntuples(theirs); ++i) {
                if (!PQgetisnull(theirs, i, 1)) continue;  // the check's own row
                if (PQgetisnull(theirs, i, 0)) {
                    cache.Take(key);  // a commit of a server that does not list its paths
                    continue;
                }
                EachPath(std::string_view(PQgetvalue(theirs, i, 0), std::size_t(PQgetlength(theirs, i, 0))),
                         [&](const std::string& path) { cache.Take(path); });
            }
            at += 2;
        }
        PGresult* numbered = got[got.size() - 2].get();
        std::map<std::string, std::int64_t> last;
        for (int i = 0; i < PQntuples(numbered); ++i) {
            std::int64_t& pos = last[PQgetvalue(numbered, i, 0)];
            pos = std::max(pos, std::int64_t(std::strtoll(PQgetvalue(numbered, i, 1), nullptr, 10)));
        }
        std::set<std::string> trimmed;
        Durable& d = durable.emplace();
        d.started = w.started;
        for (const auto& [key, pos] : last) {
            if ((pos - count[key]) / 1024 != pos / 1024) trimmed.insert(key);
            lastSeq[key] = pos;
            d.keys.insert(key);
            d.commits[key] = std::uint64_t(pos);
        }
        if (!trimmed.empty()) Trim(trimmed);
        for (Made& m : made) {
            d.jobs.push_back(m.job);
            for (auto& [key, written] : m.puts) d.paths.push_back(std::move(written.paths));
        }
        return rest;
    }

    // Commits the writes `made` of transaction `t`, whose rows are sent or gathered: each key's counter, each
    // write's row of the feed, the commit and the durable transaction behind it, in one exchange. Answers each
    // write, and hands `rest` back (the writes to run again).
    std::vector<Job*> CommitMade(Txn& t, std::vector<Made>& made, std::vector<Job*> rest) {
        Connection& w = writer;
        auto abandon = [&] {
            Forget();
            if (!w.Broken()) w.Exec(sRollback, "writing");
        };
        // Each key's new counter and each commit's writes in the feed, in one statement.
        std::set<std::string> notified, trimmed;
        for (Made& m : made)
            for (auto& [key, puts] : m.puts) {
                Held& held = t.keys.at(key);
                std::int64_t before = held.seq++;
                if (before / 1024 != held.seq / 1024) trimmed.insert(key);
                notified.insert(key);
            }
        // They go out behind the rows, with the commit, and are all answered at once.
        bool sent = true;
        std::map<std::string, std::int64_t> count;
        if (!notified.empty()) sent = w.SendAhead(postgres::kCommits, CommitsArgs(made, count));
        // The commit; the transaction that makes it durable follows on a connection of its own (Flush), so that
        // the writer goes on to the next transaction meanwhile.
        if (sent) sent = w.SendAhead("COMMIT", {});
        Status result = w.Settle("committing");
        if (!result && !sent) result = w.Fault(0, "committing");
        if (result) {
            abandon();
            for (Made& m : made) m.job->result = result;
            return rest;
        }
        for (const auto& [key, held] : t.keys) lastSeq[key] = held.seq;
        if (!trimmed.empty()) Trim(trimmed);
        Durable& d = durable.emplace();
        d.started = w.started;
        d.keys = notified;
        for (const auto& key : notified) d.commits[key] = std::uint64_t(t.keys.at(key).seq);
        for (Made& m : made) {
            d.jobs.push_back(m.job);
            for (auto& [key, written] : m.puts) d.paths.push_back(std::move(written.paths));
        }
        return rest;
    }

    // The feed's rows that left its time, removed by a thread of the store on a connection of its own, outside
    // every transaction of writes: a key's trim reads its rows from the oldest, so it waits for no key's row and
    // no write waits for it.
    std::mutex trimMutex;
    std::condition_variable trimWake;
    std::set<std::string> toTrim;
    bool trimStop = false;
    std::thread trimmer;

    void Trim(const std::set<std::string>& keys) {
        {
            std::lock_guard lock(trimMutex);
            toTrim.insert(keys.begin(), keys.end());
            if (!trimmer.joinable()) trimmer = std::thread([this] { TrimLoop(); });
        }
        trimWake.notify_one();
    }
    void TrimLoop() {
        Connection c;
        // Up to the key's first row still young, by the key's own index.
        static const std::string cut = fmt::format(
            "DELETE FROM feed WHERE key = $1 AND pos < COALESCE((SELECT pos FROM feed WHERE key = $1"
            " AND made >= now() - interval '{}' ORDER BY pos LIMIT 1), 0)",
            kFeedKept);
        std::unique_lock lock(trimMutex);
        while (true) {
            trimWake.wait(lock, [&] { return trimStop || !toTrim.empty(); });
            if (trimStop) return;
            std::string key = *toTrim.begin();
            toTrim.erase(toTrim.begin());
            lock.unlock();
            std::string why;
            if (c.Broken()) why = c.Open(url, answerMs);
            if (why.empty() && !Query(c, cut.c_str(), {key}, why))
                spdlog::warn("Database: the old commits of {} stay in the feed for now ({})", key, why);
            lock.lock();
        }
    }
    void StopTrimming() {
        {
            std::lock_guard lock(trimMutex);
            trimStop = true;
        }
        trimWake.notify_one();
        if (trimmer.joinable()) trimmer.join();
    }

    // Writes committed and not yet durable: made by CommitMade, under the writer's lock, and completed by Flush
    // after it, by the caller that led their transaction.
    struct Durable {
        std::vector<Job*> jobs;
        std::set<std::string> keys;                     // the keys written under, announced once durable
        std::map<std::string, std::uint64_t> commits;  // each key's last commit among them
        std::vector<std::vector<Path>> paths;           // where they wrote, dropped from the values kept
        std::string started;                            // the database's start as the writer met it
    };
    std::optional<Durable> durable;

    // The connections that make commits durable, each with its own row of `meta`, one per transaction in flight.
    struct Flusher {
        Connection c;
        std::string row;
    };
    std::mutex flushersMutex;
    std::vector<std::unique_ptr<Flusher>> flushers;
    std::vector<Flusher*> idleFlushers;

    // Makes the writes of `d` durable (see SendFlush), then answers them: ok, their values dropped from memory
    // and their commits released to this server's listeners; or unavailable when the database was lost before
    // the flush was done (they may or may not have been kept, as with any write cut off while committing).
    void Flush(Durable& d) {
        Flusher* f = nullptr;
        {
            std::lock_guard lock(flushersMutex);
            if (idleFlushers.empty()) {
                flushers.push_back(std::make_unique<Flusher>());
                flushers.back()->row = fmt::format("{}.{}", flushedRow, flushers.size());
                idleFlushers.push_back(flushers.back().get());
            }
            f = idleFlushers.back();
            idleFlushers.pop_back();
        }
        Status result;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A connection found dropped before anything was sent on it, or made to the database before it last
            // started, is made again once.
            if (f->c.Broken() || f->c.started != d.started)
                if (std::string why = f->c.Open(url, answerMs); !why.empty() || !(why = f->c.Prepare()).empty()) {
                    result = Fail(Code::unavailable, fmt::format("committing: the database cannot be reached ({})", why));
                    break;
                }
            if (f->c.started != d.started) {
                // The database started again after the commit, which it may have lost.
                result = Fail(Code::unavailable, "committing: the database was restarted");
                break;
            }
            bool sent = SendFlush(f->c, d.keys, f->row);
            result = f->c.Settle("committing");
            if (!result && !sent) result = f->c.Fault(0, "committing");
            if (!result || !f->c.Broken() || f->c.timedOut || attempt > 0) break;
        }
        {
            std::lock_guard lock(flushersMutex);
            idleFlushers.push_back(f);
        }
        if (!result) {
            {
                std::lock_guard lock(committedMutex);
                for (const auto& [key, pos] : d.commits) committed[key] = std::max(committed[key], pos);
            }
            for (const auto& paths : d.paths) values.Drop(paths);
        }
        for (Job* job : d.jobs) job->result = result;
    }

    // The transaction that makes a commit durable, sent on a connection `c` of its own once the commit was
    // answered. The commit itself does not wait for the disk, so that the rows it holds are free the moment it
    // commits (the other servers' transactions under its keys go on while its log is flushed, and so does this
    // server's next transaction); this one commits durably, and its flush takes the log to the disk through
    // every commit before it (the log is written in order), the other's included. It writes a row of its
    // connection's own (`row`), which no other transaction writes, so that it has a commit to flush and waits
    // for no one; and it announces the keys written, so that no listener hears of a commit before it is on the
    // disk.
    bool SendFlush(Connection& c, const std::set<std::string>& keys, const std::string& row) {
        // The keys announced, separated by '/' (which no key holds); too many to tell is all of them.
        std::string named;
        for (const auto& key : keys) named += (named.empty() ? "" : "/") + key;
        if (named.size() > 4000) named.clear();
        return c.SendAhead("BEGIN", {}) && c.SendAhead("SET LOCAL synchronous_commit = on", {}) &&
               c.SendAhead(kFlushed, {row}) &&
               (keys.empty() || c.SendAhead("SELECT pg_notify($1, $2)", {channel, named}, true)) &&
               c.SendAhead("COMMIT", {});
    }

    // Other processes committed under `key` since our last transaction there (its counter went from `since` to
    // `now`): the containers we wrote whole there and they wrote at, above or below are forgotten, read from the
    // feed; when their commits are not all there (or our last is unknown), all of that key's. `paths` are the
    // lists the feed holds for its rows after `since` (empty for a row that lists none), read once the row was held.
    void ForgetOthersWrites(const std::string& key, std::int64_t since, std::int64_t now,
                            std::vector<std::string_view> paths) {
        if (since < 0 || now < since || now - since > std::int64_t(kFeedBatch)) {
            cache.Take(key);
            return;
        }
        if (std::int64_t(paths.size()) != now - since) {
            cache.Take(key);
            return;
        }
        for (std::string_view list : paths) {
            if (list.empty()) {  // a commit of a server that does not list its paths
                cache.Take(key);
                return;
            }
            EachPath(list, [&](const std::string& path) { cache.Take(path); });
        }
    }

    using Lease = ReaderPool<Connection>::Lease;

    // Every key's counter as `c` sees it.
    static Result<std::map<std::string, std::uint64_t>> Counters(Connection& c) {
        std::string why;
        ResultPtr r = Query(c, kCounters, {}, why);
        if (!r) return Fail(Code::unavailable, fmt::format("reading the commits: {}", why));
        std::map<std::string, std::uint64_t> out;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            out.emplace(PQgetvalue(r.get(), i, 0), std::strtoull(PQgetvalue(r.get(), i, 1), nullptr, 10));
        return out;
    }

    // Reports the commits that `c` can see and that were not reported: of the keys named, or of every key when
    // none is. Locks are taken in one order: the feed's, then the database's listeners' (inside `feed`), then a
    // reader connection.
    Status Deliver(Connection& c, const std::set<std::string>* keys = nullptr) {
        std::lock_guard lock(feedMutex);
        return DeliverLocked(c, keys);
    }
    Status DeliverLocked(Connection& c, const std::set<std::string>* keys) {
        if (!feed) return {};
        if (!started) {
            // Following began while the database was away: reports start from the current commits.
            auto now = Counters(c);
            if (!now) return now.error();
            reported = std::move(*now);
            started = true;
        }
        if (keys) {
            for (const auto& key : *keys)
                if (Status s = DeliverKey(c, key)) return s;
            return {};
        }
        auto now = Counters(c);
        if (!now) return now.error();
        for (const auto& [key, pos] : *now)
            if (pos > reported[key])
                if (Status s = DeliverKey(c, key)) return s;
        return {};
    }
    Status DeliverKey(Connection& c, const std::string& key) {
        std::uint64_t& last = reported[key];
        // With nothing that heeds the key's writes, the values kept need only the paths written: the commits are
        // reported without their writes, and their values are neither read nor parsed.
        const bool writes = !heeds || heeds(key);
        while (true) {
            std::string why;
            ResultPtr r = Query(c,
                                writes ? "SELECT pos, changes FROM feed WHERE key = $1 AND pos > $2 ORDER BY pos LIMIT 256"
                                       : "SELECT pos, paths FROM feed WHERE key = $1 AND pos > $2 ORDER BY pos LIMIT 256",
                                {key, std::to_string(last)}, why);
            if (!r) return Fail(Code::unavailable, fmt::format("reading the commits: {}", why));
            int rows = PQntuples(r.get());
            for (int i = 0; i < rows; ++i) {
                std::uint64_t pos = std::strtoull(PQgetvalue(r.get(), i, 0), nullptr, 10);
                std::string_view text(PQgetvalue(r.get(), i, 1), static_cast<std::size_t>(PQgetlength(r.get(), i, 1)));
                if (!writes && pos == last + 1 && !PQgetisnull(r.get(), i, 1)) {
                    std::vector<Path> paths;
                    bool listed = true;
                    EachPath(text, [&](const std::string& p) {
                        auto path = Path::Parse(p);
                        if (path) paths.push_back(std::move(*path));
                        listed = listed && path;
                    });
                    values.Drop(listed ? paths : std::vector<Path>{Path::FromKeys({key})});
                    feed(key, pos, nullptr);
                    last = pos;
                    continue;
                }
                Puts puts;
                bool known = pos == last + 1 && writes && ParsePuts(text, puts);
                if (known) {
                    values.Drop(puts);
                } else {
                    // Its writes are not known here (or not asked for, from a server that lists no paths).
                    values.Drop({{Path::FromKeys({key}), Value()}});
                    if (pos != last + 1 || writes)
                        spdlog::warn("Database: commits {} to {} of {} are no longer in the feed; listeners read again",
                                     last + 1, pos, key);
                }
                feed(key, pos, known ? &puts : nullptr);
                last = pos;
            }
            if (static_cast<std::size_t>(rows) < kFeedBatch) return {};
        }
    }

    // After the database was lost: what was heard or kept just before may not have reached its disk, so the
    // values kept are forgotten, reports go on from each key's commit as the database has it now, and every
    // listener reads its node again and hears what differs from what it held.
    void Resync(Connection& c) {
        std::lock_guard lock(feedMutex);
        values.Clear();
        if (!feed) return;
        auto now = Counters(c);
        if (!now) {
            started = false;
            return;
        }
        std::set<std::string> keys;
        for (const auto& [key, pos] : reported) keys.insert(key);
        for (const auto& [key, pos] : *now) keys.insert(key);
        reported = std::move(*now);
        started = true;
        for (const auto& key : keys) feed(key, 0, nullptr);
    }

    void FollowLoop() {
        Connection listen;
        std::set<std::string> keys;
        bool all = true;  // every key is looked at: on start, after a wait with no notice, after a notice of many
        bool listened = false;  // the connection was made once already
        while (!stopping) {
            if (listen.Broken()) {
                // Cut off, the other servers' commits are not heard: the values kept could be ones they
                // changed, so reads go to the database until the feed is followed again and caught up.
                if (listened) values.Deaf();
                std::string why = listen.Open(url, answerMs);
                if (why.empty()) {
                    std::unique_ptr<char, decltype(&PQfreemem)> id(
                        PQescapeIdentifier(listen.conn.get(), channel.c_str(), channel.size()), PQfreemem);
                    std::string sql = "LISTEN " + std::string(id ? id.get() : "");
                    if (Status s = listen.Run(sql.c_str(), "listening")) why = s.message;
                }
                if (!why.empty()) {
                    values.Deaf();
                    listen.conn.reset();
                    Sleep(500);
                    continue;
                }
                if (listened) Resync(listen);
                listened = true;
                all = true;  // whatever was committed while we were not listening is read first
            }
            Status s = Deliver(listen, all ? nullptr : &keys);
            if (s)
                values.Deaf();
            else if (all)
                values.Listening();  // every commit up to the counters just read is reported and dropped
            if (s && listen.Broken()) continue;
            keys.clear();
            all = bool(s);
            // Notices that came while the feed was read are taken before waiting for more.
            if (!Notices(listen, keys, all) && !all) {
                pollfd fds[2] = {{PQsocket(listen.conn.get()), POLLIN, 0}, {wake, POLLIN, 0}};
                int ready = ::poll(fds, 2, 500);
                if (fds[1].revents) break;
                if (ready <= 0) all = true;
                PQconsumeInput(listen.conn.get());
                Notices(listen, keys, all);
            }
        }
    }
    // The keys the notices received name; a notice that names none stands for all of them. Answers whether
    // there was any.
    static bool Notices(Connection& listen, std::set<std::string>& keys, bool& all) {
        bool any = false;
        while (PGnotify* n = PQnotifies(listen.conn.get())) {
            any = true;
            std::string_view named = n->extra ? n->extra : "";
            if (named.empty()) all = true;
            for (std::size_t at = 0; !named.empty() && at <= named.size();) {
                std::size_t cut = std::min(named.find('/', at), named.size());
                keys.emplace(named.substr(at, cut - at));
                at = cut + 1;
            }
            PQfreemem(n);
        }
        return any;
    }
    void Sleep(int ms) {
        pollfd fd{wake, POLLIN, 0};
        ::poll(&fd, 1, ms);
    }
    void StopFollowing() {
        if (!follower.joinable()) return;
        stopping = true;
        std::uint64_t one = 1;
        (void)!::write(wake, &one, sizeof one);
        follower.join();
        std::uint64_t drained;
        (void)!::read(wake, &drained, sizeof drained);
        stopping = false;
    }
};

bool PgStore::IsUrl(std::string_view url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

PgStore::PgStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PgStore::~PgStore() = default;

Result<std::unique_ptr<PgStore>> PgStore::Open(const std::string& url, int readers) {
    auto impl = std::make_unique<Impl>();
    auto fail = [&](std::string_view why) { return Fail(Code::unavailable, fmt::format("cannot use the database: {}", why)); };
    postgres::StoreUrl parted = postgres::ParseStoreUrl(url);
    if (!parted.error.empty()) return Fail(Code::invalid_value, fmt::format("cannot use the database: {}", parted.error));
    impl->url = parted.url;
    impl->answerMs = parted.answerMs;
    Connection& w = impl->writer;
    if (std::string why = w.Open(impl->url, impl->answerMs); !why.empty()) return fail(why);
    std::string why;
    // Two servers starting at once make the tables once: the first takes the lock, the second finds them.
    if (Status s = w.Run("BEGIN", "opening")) return fail(s.message);
    ResultPtr r = Query(w,
                        "SELECT pg_advisory_xact_lock(hashtext('redoubt:' || current_schema())), current_schema(),"
                        " to_regclass('node') IS NOT NULL, to_regclass('meta') IS NOT NULL,"
                        " to_regclass('feed') IS NOT NULL",
                        {}, why);
    if (!r) return fail(why);
    std::string schema = PQgetvalue(r.get(), 0, 1);
    int tables = 0;
    for (int c = 2; c <= 4; ++c) tables += PQgetvalue(r.get(), 0, c)[0] == 't';
    if (tables == 0) {
        if (Status s = w.Run(postgres::kCreateSchema, "making the tables")) return fail(s.message);
        spdlog::info("Database: made the tables of a new store in schema {}", schema);
    } else {
        ResultPtr ours = tables == 3 ? Query(w, "SELECT value FROM meta WHERE key = 'seq'", {}, why) : nullptr;
        if (!ours || PQntuples(ours.get()) != 1)
            return fail(fmt::format("schema {} holds tables that are not a store of the game", schema));
        // A store made when one counter ordered every commit: its feed (commits of the last minutes) gives way
        // to one by key, and version numbers go on above every version there is.
        ResultPtr layout = Query(w,
                                 "SELECT EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()"
                                 " AND table_name = 'feed' AND column_name = 'key'), to_regclass('node_version') IS NOT NULL,"
                                 " EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()"
                                 " AND table_name = 'feed' AND column_name = 'paths')",
                                 {}, why);
        if (!layout) return fail(why);
        if (PQgetvalue(layout.get(), 0, 0)[0] != 't') {
            if (Status s = w.Run(("DROP TABLE feed; " + std::string(postgres::kCreateFeed)).c_str(), "making the tables"))
                return fail(s.message);
            spdlog::info("Database: the store in schema {} now orders its commits by top-level key", schema);
        } else if (PQgetvalue(layout.get(), 0, 2)[0] != 't') {
            // Its commits so far list no paths: a server that checks paths reads them as unknown.
            if (Status s = w.Run(postgres::kAddFeedPaths, "making the tables")) return fail(s.message);
        }
        if (PQgetvalue(layout.get(), 0, 1)[0] != 't') {
            std::string sql = std::string(postgres::kCreateVersion) +
                              "; SELECT setval('node_version', GREATEST((SELECT max(version) FROM node), 0) + 1)";
            if (Status s = w.Run(sql.c_str(), "making the tables")) return fail(s.message);
        }
    }
    if (Status s = w.Run("COMMIT", "opening")) return fail(s.message);
    if (std::string bad = w.Prepare(); !bad.empty()) return fail(bad);
    impl->channel = ("redoubt_" + schema).substr(0, 63);
    // A row of its own for this process; those of servers gone for a day leave.
    std::random_device random;
    impl->flushedRow = fmt::format("flushed/{:08x}{:08x}", random(), random());
    if (Status s = w.Run("DELETE FROM meta WHERE key >= 'flushed/' AND key < 'flushed0'"
                         " AND value::bigint < extract(epoch FROM now())::bigint - 86400",
                         "opening"))
        return fail(s.message);
    for (int i = 0; i < std::max(readers, 1); ++i) {
        auto c = std::make_unique<Connection>();
        if (std::string bad = c->Open(impl->url, impl->answerMs); !bad.empty()) return fail(bad);
        if (std::string bad = c->Prepare(); !bad.empty()) return fail(bad);
        c->givenUp = [pool = &impl->readers] { pool->TurnAwayWaiting(); };
        impl->readers.Add(std::move(c));
    }
    impl->wake = ::eventfd(0, EFD_CLOEXEC);
    return std::unique_ptr<PgStore>(new PgStore(std::move(impl)));
}

Status PgStore::Read(const std::function<Status(Reader&)>& fn) {
    // Values kept are answered from memory; anything else reads one snapshot of the database.
    return ReadKept(impl_->values, impl_->readers,
                    [&](Connection& c) { return impl_->Begin(c, sBegin, "reading"); }, fn);
}

Status PgStore::Write(const std::function<Status(Writer&)>& fn) {
    if (MemoryOnly::Refuses()) return MemoryOnly::Refusal();
    Impl& m = *impl_;
    Impl::Job job;
    job.fn = &fn;
    std::unique_lock q(m.jobsMutex);
    m.jobs.push_back(&job);
    while (!job.done) {
        if (m.leading || job.flushing) {
            job.wake.wait(q);
            continue;
        }
        // No one leads: this caller takes the writes waiting now (its own among them, or after them).
        m.leading = true;
        std::vector<Impl::Job*> batch;
        while (!m.jobs.empty() && batch.size() < kBatchWrites) {
            batch.push_back(m.jobs.front());
            m.jobs.pop_front();
        }
        q.unlock();
        std::vector<Impl::Job*> again;
        std::optional<Impl::Durable> committed;
        std::string gaveUp;  // why the writer's database is given up on, when it is
        {
            std::lock_guard writer(m.mutex);
            const bool wasUp = !m.writer.Broken();
            try {
                again = m.RunBatch(batch);
            } catch (...) {
                // Its own state is unknown: nothing of the transaction stands, and every caller hears so.
                std::exception_ptr e = std::current_exception();
                m.Forget();
                if (!m.writer.Broken()) m.writer.Exec(sRollback, "writing");
                for (Impl::Job* j : batch) j->thrown = e;
                again.clear();
                m.durable.reset();
            }
            committed = std::move(m.durable);
            m.durable.reset();
            // It said nothing for the answer timeout, or it could not be connected to again: the writes waiting
            // now would each wait as long again for the same answer.
            if (m.writer.Broken() && (m.writer.timedOut || !wasUp)) {
                const Status& first = batch.front()->result;
                gaveUp = first ? first.message : m.writer.error;
                if (gaveUp.empty()) gaveUp = "the connection to the database is lost";
            }
        }
        auto flushing = [&](Impl::Job* j) {
            return committed && std::find(committed->jobs.begin(), committed->jobs.end(), j) != committed->jobs.end();
        };
        q.lock();
        for (Impl::Job* j : batch) {
            j->flushing = flushing(j);
            j->done = std::find(again.begin(), again.end(), j) == again.end() && !j->flushing;
        }
        m.jobs.insert(m.jobs.begin(), again.begin(), again.end());
        if (!gaveUp.empty()) {
            // Nothing of theirs was sent: they answer at once, and the next write tries the database again.
            Status lost = Fail(Code::unavailable, fmt::format("the database cannot be reached: {}", gaveUp));
            for (Impl::Job* j : m.jobs) {
                j->result = lost;
                j->done = true;
                j->wake.notify_one();
            }
            m.jobs.clear();
        }
        // The writer is free for the next transaction while this one's flush is under way.
        m.leading = false;
        for (Impl::Job* j : batch)
            if (j->done) j->wake.notify_one();
        if (!m.jobs.empty()) m.jobs.front()->wake.notify_one();
        if (committed) {
            q.unlock();
            m.Flush(*committed);
            q.lock();
            for (Impl::Job* j : committed->jobs) {
                j->flushing = false;
                j->done = true;
                j->wake.notify_one();
            }
        }
    }
    if (job.thrown) std::rethrow_exception(job.thrown);
    return job.result;
}

Status PgStore::UseIndexes(const std::vector<OrderIndex>& indexes) {
    IndexSet wanted{indexes};
    {
        std::lock_guard lock(impl_->mutex);
        impl_->indexes = wanted;
    }
    impl_->readers.SetIndexes(wanted);
    return Write([&](Writer& w) { return Reindex(impl_->writer, w, wanted); });
}

void PgStore::Follow(Feed feed, Heeds heeds) {
    impl_->StopFollowing();
    std::lock_guard lock(impl_->feedMutex);
    impl_->feed = std::move(feed);
    impl_->heeds = std::move(heeds);
    if (!impl_->feed) return;
    // Commits from now on: each key's current number is where its reports start.
    Impl::Lease lease(impl_->readers);
    impl_->reported.clear();
    impl_->started = false;
    if (lease.c && impl_->Ready(*lease.c).empty()) {
        if (auto now = Impl::Counters(*lease.c)) {
            impl_->reported = std::move(*now);
            impl_->started = true;
        }
    }
    // The values kept hold for the commits up to these counters; without them, none is kept until the
    // follower has read the feed.
    if (!impl_->started) impl_->values.Deaf();
    impl_->follower = std::thread([this] { impl_->FollowLoop(); });
}

Status PgStore::CatchUp() {
    std::lock_guard lock(impl_->feedMutex);
    if (!impl_->feed) return {};
    // The keys this server has committed under beyond what was reported: their commits up to ours, and any
    // other server's among them.
    std::set<std::string> behind;
    {
        std::lock_guard mine(impl_->committedMutex);
        for (const auto& [key, pos] : impl_->committed)
            if (!impl_->started || pos > impl_->reported[key]) behind.insert(key);
    }
    if (behind.empty()) return {};
    Impl::Lease lease(impl_->readers);
    if (!lease.c) return Fail(Code::unavailable, "reading the commits: the database cannot be reached");
    if (std::string why = impl_->Ready(*lease.c); !why.empty())
        return Fail(Code::unavailable, fmt::format("reading the commits: {}", why));
    return impl_->DeliverLocked(*lease.c, &behind);
}

}  // namespace database
