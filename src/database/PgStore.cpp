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
#include <optional>
#include <thread>

#include "database/postgres/Connection.h"
#include "database/sqlite/TreeWriter.h"

namespace database {

using postgres::Connection;
using postgres::ResultPtr;
using sqlite::IndexSet;
using sqlite::Sequence;
using sqlite::SqlReader;
using sqlite::SqlWriter;
using sqlite::ReaderPool;
using sqlite::WriteCache;
using sqlite::S;
using sqlite::sBegin;
using sqlite::sBeginImmediate;
using sqlite::sCommit;
using sqlite::sDataVersion;
using sqlite::sRollback;
using sqlite::sSeq;

namespace {
// Commits older than this leave the feed (every 1,024th commit looks); a follower that far behind reads again.
constexpr const char* kFeedKept = "10 minutes";
constexpr std::size_t kFeedBatch = 256;
// The most writes one transaction gathers, and about the most text of their changes.
constexpr std::size_t kBatchWrites = 64;
constexpr std::size_t kBatchBytes = 8 << 20;

// A writer that remembers what was put through it, for the feed.
class Recording final : public Writer {
public:
    explicit Recording(Writer& w) : w_(w) {}
    Result<Value> Get(const Path& p) override { return w_.Get(p); }
    Result<NodeInfo> Info(const Path& p) override { return w_.Info(p); }
    Result<std::size_t> ChildCount(const Path& p) override { return w_.ChildCount(p); }
    Result<std::uint64_t> Version(const Path& p) override { return w_.Version(p); }
    Result<Children> Query(const Path& p, const QuerySpec& q) override { return w_.Query(p, q); }
    Result<std::string> Mark(std::string_view name) override { return w_.Mark(name); }
    Status SetMark(std::string_view name, std::string_view value) override {
        wrote = true;
        return w_.SetMark(name, value);
    }
    Status Put(const Path& p, const Value& v) override {
        wrote = true;
        Status s = w_.Put(p, v);
        if (!s) puts.emplace_back(p, v);
        return s;
    }
    Puts puts;
    bool wrote = false;  // a write was tried, whether or not it succeeded

private:
    Writer& w_;
};

std::string PutsText(const Puts& puts) {
    Value list = Value::array();
    for (const auto& [path, value] : puts) list.push_back(Value::array({path.str(), value}));
    return list.dump();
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

// Runs one statement of text with text parameters; answers its result, or nothing with the reason in `why`.
ResultPtr Query(PGconn* c, const char* sql, std::vector<std::string> params, std::string& why) {
    std::vector<const char*> values;
    for (auto& p : params) values.push_back(p.c_str());
    ResultPtr r(PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) return r;
    why = r ? PQresultErrorMessage(r.get()) : PQerrorMessage(c);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    return nullptr;
}
}  // namespace

// The values lately read whole by path, so that a record read again and again is answered without the
// database. An entry is dropped by every commit that writes at, above or below its path: this server's own
// before its write answers, the other servers' as the feed reports them. A read fills it only when no commit
// was seen between its start and its answer, so an entry never holds a state older than one already dropped.
class ReadCache {
public:
    static constexpr std::size_t kEntries = 50000;
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    std::uint64_t Generation() {
        std::lock_guard lock(m_);
        return generation_;
    }
    std::optional<Value> Find(const std::string& path) {
        std::lock_guard lock(m_);
        auto it = entries_.find(path);
        if (it == entries_.end()) return std::nullopt;
        return it->second;
    }
    void Keep(const std::string& path, const Value& v, std::uint64_t since) {
        if (JsonSize(v, kMaxBytes + 1) > kMaxBytes) return;
        std::lock_guard lock(m_);
        if (generation_ != since) return;
        if (entries_.size() >= kEntries) entries_.clear();
        entries_.insert_or_assign(path, v);
    }
    void Drop(const Puts& puts) {
        std::lock_guard lock(m_);
        ++generation_;
        for (const auto& [path, value] : puts) {
            std::string p = path.str();
            if (p.empty()) {
                entries_.clear();
                return;
            }
            // The entries above the path: each of its parents, the root included.
            for (std::size_t cut = p.find('/'); cut != std::string::npos; cut = p.find('/', cut + 1))
                entries_.erase(p.substr(0, cut));
            entries_.erase(std::string());
            // The path itself and everything below it: keys from "p" up to "p/"'s last, '0' following '/'.
            entries_.erase(entries_.lower_bound(p), entries_.lower_bound(p + '0'));
        }
    }
    void Clear() {
        std::lock_guard lock(m_);
        ++generation_;
        entries_.clear();
    }

private:
    std::mutex m_;
    std::uint64_t generation_ = 0;
    std::map<std::string, Value> entries_;
};

struct PgStore::Impl {
    std::string url;
    std::string channel;  // NOTIFY's channel: one per schema, as one schema holds one tree

    std::mutex mutex;  // the writer's
    Connection writer;
    Sequence sequence;
    IndexSet indexes;
    WriteCache cache;
    std::int64_t lastSeq = -1;  // the commit counter as our last transaction left it; -1: unknown

    // Writes waiting for the writer. One caller at a time leads: it takes the writes waiting at that moment,
    // runs them in one transaction of the database and answers each once that transaction has committed.
    struct Job {
        const std::function<Status(Writer&)>* fn;
        Status result;
        bool done = false;
        std::exception_ptr thrown;  // what its function threw, thrown again to its own caller
    };
    std::mutex jobsMutex;
    std::condition_variable jobsDone;
    std::deque<Job*> jobs;
    bool leading = false;

    ReaderPool<Connection> readers;
    ReadCache values;

    // The feed: what was reported last, and the thread that listens for commits.
    std::mutex feedMutex;
    Feed feed;
    std::uint64_t reported = 0;
    bool started = false;  // `reported` is known
    std::thread follower;
    std::atomic<bool> stopping{false};
    int wake = -1;  // an eventfd that ends the follower's wait

    ~Impl() {
        StopFollowing();
        if (wake >= 0) ::close(wake);
    }

    // Connects a connection again when the server dropped it; answers why it cannot.
    std::string Ready(Connection& c) {
        if (!c.Broken()) return {};
        if (std::string why = c.Open(url); !why.empty()) return why;
        return c.Prepare();
    }
    // Begins a transaction; a connection found dropped is made again once, as nothing was sent on it yet.
    Status Begin(Connection& c, S begin, std::string_view doing) {
        for (int attempt = 0;; ++attempt) {
            if (std::string why = Ready(c); !why.empty())
                return Fail(Code::unavailable, fmt::format("{}: the database cannot be reached ({})", doing, why));
            Status s = c.Exec(begin, doing);
            if (!s || !c.Broken() || attempt > 0) return s;
            spdlog::warn("Database: the connection to the database was lost; connecting again");
        }
    }

    // Runs the writes of `batch` in order in one transaction; each that succeeds is one commit, with the next
    // number. The counter's row is the lock every writer of every process takes first and holds to the commit:
    // transactions happen one at a time, each sees all commits before it, and the numbers follow their order.
    // A write refused before it wrote anything (the rules, a version that moved) leaves nothing to undo and
    // the others go on; one that fails after writing undoes the whole transaction, is answered its failure,
    // and the writes before it run again in the next. Every answer is set only once it is final, a success
    // only after the commit. Answers the writes to run again (the rest of the batch is answered).
    std::vector<Job*> RunBatch(const std::vector<Job*>& batch) {
        Connection& w = writer;
        if (Status s = Begin(w, sBeginImmediate, "writing")) {
            for (Job* job : batch) job->result = s;
            return {};
        }
        auto abandon = [&] {
            cache.Clear();
            if (!w.Broken()) w.Exec(sRollback, "writing");
            lastSeq = -1;
        };
        std::int64_t first = 0;
        {
            postgres::Use u(w[sSeq]);
            u.Int(1, 0);
            if (u.Step() != SQLITE_ROW) {
                Status e = w.Fault(0, "writing");
                abandon();
                for (Job* job : batch) job->result = e;
                return {};
            }
            first = u.ColInt(0);
        }
        if (first != lastSeq) ForgetOthersWrites(first);
        struct Made {
            Job* job;
            Puts puts;
        };
        std::vector<Made> made;
        std::vector<std::string> params{"", channel};
        std::int64_t seq = first;
        std::size_t taken = 0, bytes = 0;
        for (; taken < batch.size() && bytes < kBatchBytes; ++taken) {
            Job& job = *batch[taken];
            sequence.next = seq + 1;
            sequence.end = seq + 2;
            SqlWriter<Connection> tree(w, indexes, sequence, &cache);
            Recording rec(tree);
            Status refused;
            try {
                refused = (*job.fn)(rec);
            } catch (...) {
                job.thrown = std::current_exception();
                refused = Fail(Code::aborted, "the write failed");
                rec.wrote = true;  // what it left behind is unknown
            }
            if (refused) {
                job.result = refused;
                if (!rec.wrote && PQtransactionStatus(w.conn.get()) == PQTRANS_INTRANS) continue;
                // Its writes cannot be taken back alone: the others run again without it.
                abandon();
                std::vector<Job*> again;
                for (Made& m : made) again.push_back(m.job);
                again.insert(again.end(), batch.begin() + std::ptrdiff_t(taken) + 1, batch.end());
                return again;
            }
            ++seq;
            params.push_back(std::to_string(seq));
            params.push_back(PutsText(rec.puts));
            bytes += params.back().size();
            made.push_back({&job, std::move(rec.puts)});
        }
        std::vector<Job*> rest(batch.begin() + std::ptrdiff_t(taken), batch.end());
        if (made.empty()) {
            if (w.Exec(sRollback, "writing")) abandon();
            return rest;
        }
        // The new counter, each commit's writes in the feed, and the last number announced, in one statement.
        params[0] = std::to_string(seq);
        std::string sql = "WITH s AS (UPDATE meta SET value = $1 WHERE key = 'seq'), f AS (INSERT INTO feed (pos, changes) VALUES ";
        for (std::size_t i = 0; i < made.size(); ++i)
            sql += fmt::format("{}(${}::bigint, ${})", i ? ", " : "", 3 + 2 * i, 4 + 2 * i);
        sql += ") SELECT pg_notify($2, $1)";
        std::string why;
        Status result;
        if (!Query(w.conn.get(), sql.c_str(), std::move(params), why))
            result = Fail(Code::unavailable, fmt::format("recording the commit: {}", why));
        if (!result && seq / 1024 != first / 1024) {
            std::string trim = fmt::format("DELETE FROM feed WHERE made < now() - interval '{}'", kFeedKept);
            if (!Query(w.conn.get(), trim.c_str(), {}, why)) result = Fail(Code::unavailable, fmt::format("writing: {}", why));
        }
        if (!result) result = w.Exec(sCommit, "committing");
        if (result) {
            abandon();
            for (Made& m : made) m.job->result = result;
            return rest;
        }
        lastSeq = seq;
        for (Made& m : made) {
            values.Drop(m.puts);
            m.job->result = {};
        }
        return rest;
    }

    // Other processes committed since our last transaction (the counter stands at `now`): the containers we
    // wrote whole and they wrote at, above or below are forgotten, read from the feed; when their commits are
    // not all there (or our last is unknown), all of them.
    void ForgetOthersWrites(std::int64_t now) {
        if (lastSeq < 0 || now < lastSeq || now - lastSeq > std::int64_t(kFeedBatch)) {
            cache.Clear();
            return;
        }
        std::string why;
        ResultPtr r = Query(writer.conn.get(), "SELECT changes FROM feed WHERE pos > $1 AND pos <= $2 ORDER BY pos",
                            {std::to_string(lastSeq), std::to_string(now)}, why);
        if (!r || PQntuples(r.get()) != now - lastSeq) {
            cache.Clear();
            return;
        }
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            Puts puts;
            if (!ParsePuts(std::string_view(PQgetvalue(r.get(), i, 0), static_cast<std::size_t>(PQgetlength(r.get(), i, 0))), puts)) {
                cache.Clear();
                return;
            }
            for (const auto& [path, value] : puts) cache.Take(path.str());
        }
    }

    using Lease = ReaderPool<Connection>::Lease;

    // Reports the commits after `reported` that `c` can see, in order. Locks are taken in one order: the
    // feed's, then the database's listeners' (inside `feed`), then a reader connection.
    Status Deliver(PGconn* c) {
        std::lock_guard lock(feedMutex);
        return DeliverLocked(c);
    }
    Status DeliverLocked(PGconn* c) {
        if (!feed) return {};
        if (!started) {
            // Following began while the database was away: reports start from the current commit.
            std::string why;
            ResultPtr r = Query(c, "SELECT value::bigint FROM meta WHERE key = 'seq'", {}, why);
            if (!r || PQntuples(r.get()) != 1) return Fail(Code::unavailable, fmt::format("reading the commits: {}", why));
            reported = std::strtoull(PQgetvalue(r.get(), 0, 0), nullptr, 10);
            started = true;
        }
        while (true) {
            std::string why;
            ResultPtr r = Query(c, "SELECT pos, changes FROM feed WHERE pos > $1 ORDER BY pos LIMIT 256",
                                {std::to_string(reported)}, why);
            if (!r) return Fail(Code::unavailable, fmt::format("reading the commits: {}", why));
            int rows = PQntuples(r.get());
            for (int i = 0; i < rows; ++i) {
                std::uint64_t pos = std::strtoull(PQgetvalue(r.get(), i, 0), nullptr, 10);
                Puts puts;
                bool known = pos == reported + 1 &&
                             ParsePuts(std::string_view(PQgetvalue(r.get(), i, 1),
                                                        static_cast<std::size_t>(PQgetlength(r.get(), i, 1))),
                                       puts);
                if (known) {
                    values.Drop(puts);
                } else {
                    values.Clear();
                    spdlog::warn("Database: commits {} to {} are no longer in the feed; listeners read again",
                                 reported + 1, pos);
                }
                feed(pos, known ? &puts : nullptr);
                reported = pos;
            }
            if (static_cast<std::size_t>(rows) < kFeedBatch) return {};
        }
    }

    void FollowLoop() {
        Connection listen;
        while (!stopping) {
            if (listen.Broken()) {
                std::string why = listen.Open(url);
                if (why.empty()) {
                    std::unique_ptr<char, decltype(&PQfreemem)> id(
                        PQescapeIdentifier(listen.conn.get(), channel.c_str(), channel.size()), PQfreemem);
                    std::string sql = "LISTEN " + std::string(id ? id.get() : "");
                    if (Status s = listen.Run(sql.c_str(), "listening")) why = s.message;
                }
                if (!why.empty()) {
                    listen.conn.reset();
                    Sleep(500);
                    continue;
                }
            }
            // Whatever was committed while we were not listening is read first.
            if (Status s = Deliver(listen.conn.get()); s && listen.Broken()) continue;
            pollfd fds[2] = {{PQsocket(listen.conn.get()), POLLIN, 0}, {wake, POLLIN, 0}};
            ::poll(fds, 2, 500);
            if (fds[1].revents) break;
            PQconsumeInput(listen.conn.get());
            while (PGnotify* n = PQnotifies(listen.conn.get())) PQfreemem(n);
        }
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
    impl->url = url;
    auto fail = [&](std::string_view why) { return Fail(Code::unavailable, fmt::format("cannot use the database: {}", why)); };
    Connection& w = impl->writer;
    if (std::string why = w.Open(url); !why.empty()) return fail(why);
    std::string why;
    // Two servers starting at once make the tables once: the first takes the lock, the second finds them.
    if (Status s = w.Run("BEGIN", "opening")) return fail(s.message);
    ResultPtr r = Query(w.conn.get(),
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
        ResultPtr ours = tables == 3 ? Query(w.conn.get(), "SELECT value FROM meta WHERE key = 'seq'", {}, why) : nullptr;
        if (!ours || PQntuples(ours.get()) != 1)
            return fail(fmt::format("schema {} holds tables that are not a store of the game", schema));
    }
    if (Status s = w.Run("COMMIT", "opening")) return fail(s.message);
    if (std::string bad = w.Prepare(); !bad.empty()) return fail(bad);
    impl->channel = ("redoubt_" + schema).substr(0, 63);
    for (int i = 0; i < std::max(readers, 1); ++i) {
        auto c = std::make_unique<Connection>();
        if (std::string bad = c->Open(url); !bad.empty()) return fail(bad);
        if (std::string bad = c->Prepare(); !bad.empty()) return fail(bad);
        impl->readers.Add(std::move(c));
    }
    impl->wake = ::eventfd(0, EFD_CLOEXEC);
    return std::unique_ptr<PgStore>(new PgStore(std::move(impl)));
}

// A read that answers whole values of paths from the cache until it needs anything else; from then on it reads
// one snapshot of the database, taken when it first asks it (every write answered before is in it), values too.
class PgStore::CachedRead final : public Writer {
public:
    explicit CachedRead(Impl& impl) : impl_(impl), since_(impl.values.Generation()) {}
    ~CachedRead() override {
        if (lease_) lease_->c->Exec(sCommit, "reading");
    }

    Result<Value> Get(const Path& p) override {
        if (!reader_) {
            std::string key = p.str();
            if (auto hit = impl_.values.Find(key)) return std::move(*hit);
            if (Status s = Begin()) return s;
            auto v = reader_->Get(p);
            if (v) impl_.values.Keep(key, *v, since_);
            return v;
        }
        return reader_->Get(p);
    }
    Result<NodeInfo> Info(const Path& p) override {
        if (Status s = Begin()) return s;
        return reader_->Info(p);
    }
    Result<std::size_t> ChildCount(const Path& p) override {
        if (Status s = Begin()) return s;
        return reader_->ChildCount(p);
    }
    Result<std::uint64_t> Version(const Path& p) override {
        if (Status s = Begin()) return s;
        return reader_->Version(p);
    }
    Result<Children> Query(const Path& p, const QuerySpec& q) override {
        if (Status s = Begin()) return s;
        return reader_->Query(p, q);
    }
    Result<std::string> Mark(std::string_view name) override {
        if (Status s = Begin()) return s;
        return reader_->Mark(name);
    }
    Status Put(const Path&, const Value&) override { return Fail(Code::unavailable, "a read cannot write"); }
    Status SetMark(std::string_view, std::string_view) override { return Fail(Code::unavailable, "a read cannot write"); }

private:
    Status Begin() {
        if (reader_) return {};
        if (MemoryOnly::Refuses()) return MemoryOnly::Refusal();
        lease_.emplace(impl_.readers);
        indexes_ = impl_.readers.Indexes();
        if (Status s = impl_.Begin(*lease_->c, sBegin, "reading")) {
            lease_.reset();
            return s;
        }
        reader_.emplace(*lease_->c, *indexes_);
        return {};
    }
    Impl& impl_;
    std::uint64_t since_;
    std::optional<Impl::Lease> lease_;
    std::shared_ptr<const IndexSet> indexes_;
    std::optional<SqlReader<Connection>> reader_;
};

Status PgStore::Read(const std::function<Status(Reader&)>& fn) {
    CachedRead read(*impl_);
    return fn(read);
}

Status PgStore::Write(const std::function<Status(Writer&)>& fn) {
    if (MemoryOnly::Refuses()) return MemoryOnly::Refusal();
    Impl& m = *impl_;
    Impl::Job job{&fn, {}};
    std::unique_lock q(m.jobsMutex);
    m.jobs.push_back(&job);
    while (!job.done) {
        if (m.leading) {
            m.jobsDone.wait(q);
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
        {
            std::lock_guard writer(m.mutex);
            try {
                again = m.RunBatch(batch);
            } catch (...) {
                // Its own state is unknown: nothing of the transaction stands, and every caller hears so.
                std::exception_ptr e = std::current_exception();
                m.cache.Clear();
                if (!m.writer.Broken()) m.writer.Exec(sRollback, "writing");
                m.lastSeq = -1;
                for (Impl::Job* j : batch) j->thrown = e;
                again.clear();
            }
        }
        q.lock();
        for (Impl::Job* j : batch) j->done = std::find(again.begin(), again.end(), j) == again.end();
        m.jobs.insert(m.jobs.begin(), again.begin(), again.end());
        m.leading = false;
        m.jobsDone.notify_all();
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

void PgStore::Follow(Feed feed) {
    impl_->StopFollowing();
    std::lock_guard lock(impl_->feedMutex);
    impl_->feed = std::move(feed);
    if (!impl_->feed) return;
    // Commits from now on: the current number is where the reports start.
    Impl::Lease lease(impl_->readers);
    impl_->reported = 0;
    impl_->started = false;
    if (impl_->Ready(*lease.c).empty()) {
        postgres::Use u((*lease.c)[sDataVersion]);
        if (u.Step() == SQLITE_ROW) {
            impl_->reported = static_cast<std::uint64_t>(u.ColInt(0));
            impl_->started = true;
        }
    }
    impl_->follower = std::thread([this] { impl_->FollowLoop(); });
}

Status PgStore::CatchUp() {
    std::lock_guard lock(impl_->feedMutex);
    if (!impl_->feed) return {};
    Impl::Lease lease(impl_->readers);
    if (std::string why = impl_->Ready(*lease.c); !why.empty())
        return Fail(Code::unavailable, fmt::format("reading the commits: {}", why));
    return impl_->DeliverLocked(lease.c->conn.get());
}

}  // namespace database
