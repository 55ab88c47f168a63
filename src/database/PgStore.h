#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "database/Store.h"

namespace database {

/// The tree in a PostgreSQL database, one row per node as in SqliteStore (docs/server.md gives the schema),
/// shared by every process that opens the same database. Writes under one top-level key are serialised across
/// all of them by that key's row (its commit counter), so the key's commits are numbered in the order they
/// happen, while writes under other keys commit beside them; each commit records its writes in the table `feed`
/// and announces its key (NOTIFY), and Follow reports them, each key's in its order, to every process.
/// Reads run side by side on connections of their own, each on one snapshot; the whole values of paths read
/// lately are kept, and a read that asks only those is answered from memory (every commit drops the values it
/// touches: this server's before its write answers, another server's as soon as the feed reports it; none is kept while the feed cannot be followed). A commit is durable once the
/// call returns: it frees its rows without waiting for the disk, and a second transaction after it, on a
/// connection of its own while the writer goes on, waits for the flush before anyone is answered or told. Writes
/// that need nothing from the database make their rows before their keys' rows are taken, and commit in one
/// exchange. A connection the server dropped is made again on its next use, so a store whose database
/// went away serves again as soon as it is back; the requests made meanwhile fail with `unavailable`. A database
/// that says nothing for the URL's `answer_timeout` (30 s) while an answer is awaited is taken as gone: its
/// connection is dropped and made again on its next use, so that a stopped or hung database holds no request.
class PgStore final : public Store {
public:
    /// Whether `url` names a PostgreSQL database ("postgresql://..." or "postgres://...").
    static bool IsUrl(std::string_view url);

    /// Connects to the database at `url` (libpq's URL form) with one writer and `readers` reader connections
    /// (at least one), making the tables when the database has none. Fails (unavailable) when it cannot
    /// connect, or when the database holds tables that are not a store of ours.
    static Result<std::unique_ptr<PgStore>> Open(const std::string& url, int readers = 4);

    ~PgStore() override;
    PgStore(const PgStore&) = delete;
    PgStore& operator=(const PgStore&) = delete;

    Status Read(const std::function<Status(Reader&)>& fn) override;
    Status Write(const std::function<Status(Writer&)>& fn) override;
    Status UseIndexes(const std::vector<OrderIndex>& indexes) override;
    bool Shared() const override { return true; }
    void Follow(Feed feed, Heeds heeds = {}) override;
    Status CatchUp() override;

private:
    struct Impl;
    explicit PgStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace database
