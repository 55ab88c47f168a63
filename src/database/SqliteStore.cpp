#include "database/SqliteStore.h"

#include <spdlog/spdlog.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include "database/sqlite/Checkpointer.h"
#include "database/sqlite/File.h"
#include "database/sqlite/TreeWriter.h"
#include "database/sqlite/Turns.h"

namespace fs = std::filesystem;

namespace database {

using namespace sqlite;

namespace {
constexpr int kCheckpointPages = 8000;
// The most a server's log holds before its writes wait for the copy: about 56 MB, under its file's 64 MB.
constexpr int kServerLogPages = 14000;

// A write's view that notes the paths it puts, so that the values kept there can be dropped once it commits.
class NotedWrites final : public Writer {
public:
    explicit NotedWrites(Writer& w) : w_(w) {}
    Result<Value> Get(const Path& p) override { return w_.Get(p); }
    Result<NodeInfo> Info(const Path& p) override { return w_.Info(p); }
    Result<std::size_t> ChildCount(const Path& p) override { return w_.ChildCount(p); }
    Result<std::uint64_t> Version(const Path& p) override { return w_.Version(p); }
    Result<Children> Query(const Path& p, const QuerySpec& q) override { return w_.Query(p, q); }
    Result<std::string> Mark(std::string_view name) override { return w_.Mark(name); }
    Status SetMark(std::string_view name, std::string_view value) override { return w_.SetMark(name, value); }
    Status Put(const Path& p, const Value& v) override {
        paths.push_back(p);
        return w_.Put(p, v);
    }
    std::vector<Path> paths;

private:
    Writer& w_;
};
}  // namespace

// A lock on the store's file that keeps other processes out while reads are spread over several connections
// (which share the file, so SQLite's own locks no longer do). It is a lock of the whole open file, not one of
// SQLite's byte-range locks, and is released last, once every connection is closed.
struct ProcessLock {
    int fd = -1;
    ProcessLock() = default;
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;
    ~ProcessLock() {
        if (fd >= 0) ::close(fd);
    }
};

struct SqliteStore::Impl {
    ProcessLock lock;   // first: released after the connections below are closed
    Turns turns;        // the writer's: a server's in the order they were asked for (Turns.h)
    Connection writer;  // one connection: requests take turns on it anyway
    fs::path file;
    Sequence sequence;
    IndexSet indexes;
    // A server's records are many and rewritten in turn: with fewer entries than players (8,192 in the bench),
    // the one rewritten next has mostly just left, and is read back. Its bytes are held to the same 16 MB.
    WriteCache cache;

    // The readers' connections; closed before the writer, whose close copies the log into the file.
    ReaderPool<Connection> readers;
    // With readers (a server's store, which no other process writes while it is open): the values read lately.
    ReadCache values;
    // With readers: copies the log into the file beside the writer (stopped before any connection closes).
    std::unique_ptr<Checkpointer> checkpointer;

    ~Impl() {
        if (checkpointer) {
            sqlite3_wal_hook(writer.db.get(), nullptr, nullptr);
            checkpointer.reset();
        }
    }

    explicit Impl(bool server) : turns(server), cache(server ? 16384 : WriteCache::kEntries) {}

    std::int64_t DataVersion() {
        Use u(writer[sDataVersion]);
        return u.Step() == SQLITE_ROW ? u.ColInt(0) : -2;
    }
};

SqliteStore::SqliteStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SqliteStore::~SqliteStore() = default;

const fs::path& SqliteStore::File() const { return impl_->file; }

Result<std::unique_ptr<SqliteStore>> SqliteStore::Open(const fs::path& file, std::string* notice, int readers) {
    if (notice) notice->clear();
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec)
        return Fail(Code::unavailable, fmt::format("cannot create the folder of {}: {}", file.string(), ec.message()));

    Attempt a = TryOpen(file, readers <= 0);
    if (a.state == Attempt::kDamaged) {
        std::string reason = a.why;
        a.db.reset();
        fs::path moved;
        std::string err;
        if (!MoveAside(file, moved, err))
            return Fail(Code::unavailable,
                        fmt::format("{} is damaged ({}) and could not be moved aside: {}", file.string(), reason, err));
        spdlog::warn("Database: {} was damaged ({}); moved it to {} and started a fresh one", file.string(), reason,
                     moved.string());
        if (notice)
            *notice = fmt::format(
                "The game's database file was damaged, so a fresh one was started. The old file "
                "was kept as {}.",
                moved.filename().string());
        a = TryOpen(file, readers <= 0);
    }
    if (a.state != Attempt::kReady)
        return Fail(Code::unavailable, fmt::format("cannot use {}: {}", file.string(), a.why));

    auto impl = std::make_unique<Impl>(readers > 0);
    impl->file = file;
    impl->writer.db = std::move(a.db);
    // A checkpoint copies the log into the file and syncs both. Every 8,000 pages (about 32 MB of log) instead
    // of SQLite's 1,000 makes it an eighth as frequent; pages written again and again, as a player's records
    // are, are copied once per checkpoint. The game's store runs it in the commit that finds the log that long
    // (the one wait on the disk a commit can meet); a server's, on a thread of its own (below). The log's file
    // keeps its size (up to 40 MB; a server's, whose log runs on past 8,000 pages while its copy is made, 64 MB)
    // after one, so that later commits write over it instead of growing it again.
    sqlite3_wal_autocheckpoint(impl->writer.db.get(), kCheckpointPages);
    sqlite3_exec(impl->writer.db.get(),
                 readers > 0 ? "PRAGMA journal_size_limit = 67108864" : "PRAGMA journal_size_limit = 41943040",
                 nullptr, nullptr, nullptr);
    if (int rc = impl->writer.Prepare(); rc != SQLITE_OK)
        return Fail(Code::unavailable,
                    fmt::format("preparing {}: {}", file.string(), sqlite3_errmsg(impl->writer.db.get())));
    if (readers > 0) {
        impl->lock.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (impl->lock.fd < 0 || ::flock(impl->lock.fd, LOCK_EX | LOCK_NB) != 0)
            return Fail(Code::unavailable, fmt::format("cannot use {}: another program has it open", file.string()));
        for (int i = 0; i < readers; ++i) {
            Attempt r = Connect(file, SQLITE_OPEN_READONLY);
            if (r.state != Attempt::kReady)
                return Fail(Code::unavailable, fmt::format("cannot read {}: {}", file.string(), r.why));
            auto c = std::make_unique<Connection>();
            c->db = std::move(r.db);
            sqlite3_exec(c->db.get(), "PRAGMA cache_size = -16000", nullptr, nullptr, nullptr);
            if (int rc = c->Prepare(); rc != SQLITE_OK)
                return Fail(Code::unavailable,
                            fmt::format("preparing {}: {}", file.string(), sqlite3_errmsg(c->db.get())));
            impl->readers.Add(std::move(c));
        }
        // Tens of milliseconds of copying and syncing, which every write queued behind the commit that met them
        // would wait for: a server's store copies beside the writer instead, on a connection of its own (whose
        // close leaves the last copy to the writer's).
        Attempt k = Connect(file, SQLITE_OPEN_READWRITE);
        if (k.state != Attempt::kReady)
            return Fail(Code::unavailable, fmt::format("cannot open {} to copy its log: {}", file.string(), k.why));
        sqlite3_db_config(k.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // NORMAL: its copies sync the log before they write the file, and the file before the log starts again.
        sqlite3_exec(k.db.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        // A connection opens the log at its first read; a copy asked of one that has not read yet does nothing.
        if (sqlite3_exec(k.db.get(), "SELECT 1 FROM meta LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK)
            return Fail(Code::unavailable,
                        fmt::format("cannot open {} to copy its log: {}", file.string(), sqlite3_errmsg(k.db.get())));
        impl->checkpointer = std::make_unique<Checkpointer>(std::move(k.db), impl->turns, kCheckpointPages, kServerLogPages);
        impl->checkpointer->Watch(impl->writer.db.get());
    }
    return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(impl)));
}

Status SqliteStore::Read(const std::function<Status(Reader&)>& fn) {
    if (!impl_->readers.empty()) {
        // Values kept are answered from memory; anything else reads in a transaction of a reader connection,
        // which starts from the last commit, so a read begun after a write returned sees it.
        return ReadKept(impl_->values, impl_->readers, [](Connection& c) { return c.Exec(sBegin, "reading"); }, fn);
    }
    if (MemoryOnly::Refuses()) return MemoryOnly::Refusal();
    std::lock_guard turn(impl_->turns);
    Connection& c = impl_->writer;
    if (Status s = c.Exec(sBegin, "reading")) return s;
    SqlReader<Connection> reader(c, impl_->indexes);
    Status result = fn(reader);
    c.Exec(sCommit, "reading");
    return result;
}

Status SqliteStore::Write(const std::function<Status(Writer&)>& fn) {
    if (MemoryOnly::Refuses()) return MemoryOnly::Refusal();
    std::lock_guard turn(impl_->turns);
    Connection& w = impl_->writer;
    if (Status s = w.Exec(sBeginImmediate, "writing")) return s;
    // Someone else committed since our last commit: numbers of the current block may be in use.
    if (impl_->DataVersion() != impl_->sequence.dataVersion) {
        impl_->sequence.next = impl_->sequence.end = 0;
        impl_->cache.Clear();
        impl_->values.Clear();
    }
    SqlWriter<Connection> writer(w, impl_->indexes, impl_->sequence, &impl_->cache);
    NotedWrites noted(writer);
    bool keeps = !impl_->readers.empty();
    Status result = keeps ? fn(noted) : fn(writer);
    if (!result) result = w.Exec(sCommit, "committing");
    if (result) {
        // What the cache learnt in this transaction is undone with it.
        impl_->cache.Clear();
        // The block taken in this transaction, if any, is undone with it.
        w.Exec(sRollback, "writing");
        impl_->sequence.next = impl_->sequence.end = 0;
        impl_->sequence.dataVersion = -1;
        return result;
    }
    impl_->sequence.dataVersion = impl_->DataVersion();
    // The values kept where it wrote go before the write answers, so a read begun after it sees it.
    if (keeps) impl_->values.Drop(noted.paths);
    return {};
}

bool SqliteStore::RetriesInWrite() const { return !impl_->readers.empty(); }

Status SqliteStore::UseIndexes(const std::vector<OrderIndex>& indexes) {
    IndexSet wanted{indexes};
    {
        std::lock_guard turn(impl_->turns);
        impl_->indexes = wanted;
    }
    impl_->readers.SetIndexes(wanted);
    return Write([&](Writer& w) { return Reindex(impl_->writer, w, wanted); });
}

}  // namespace database
