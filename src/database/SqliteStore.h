#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "database/Store.h"

namespace database {

/// The tree in one SQLite file, in WAL mode, one row per node (docs/server.md gives the schema). Each Read and
/// Write is one SQLite transaction; writes are serialised inside the process and by SQLite's lock between
/// processes. A commit is durable once the call returns unless the machine loses power, which can drop the
/// last commits but never damages the file. A store opened with reader connections serves reads on them, side
/// by side and beside the one writer, and keeps the values it read lately in memory (ReadCache.h), each dropped
/// by the commit that changes it before that write returns; a read that starts after a write returned sees it.
class SqliteStore final : public Store {
public:
    /// The file's name inside the player's folder.
    static constexpr std::string_view kFileName = "db.sqlite";

    /// Opens or creates the store at `file`, creating missing folders. A file that is damaged or is not a store
    /// of ours is moved aside to "<file>.damaged-YYYYMMDD-HHMMSS" (never deleted) and a fresh store takes its
    /// place; `notice`, when given, then receives a sentence saying so, and is cleared otherwise. Fails
    /// (unavailable) only when no store can be made at `file` at all, or when another process holds it.
    /// With `readers` above 0, reads go to that many connections of their own instead of the writer's (a
    /// server's store); with none, the writer's one connection holds the file alone (the game's store).
    static Result<std::unique_ptr<SqliteStore>> Open(const std::filesystem::path& file, std::string* notice = nullptr,
                                                     int readers = 0);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    Status Read(const std::function<Status(Reader&)>& fn) override;
    Status Write(const std::function<Status(Writer&)>& fn) override;
    Status UseIndexes(const std::vector<OrderIndex>& indexes) override;
    /// A store with readers takes its writes in the order they came.
    bool RetriesInWrite() const override;

    const std::filesystem::path& File() const;

private:
    struct Impl;
    explicit SqliteStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace database
