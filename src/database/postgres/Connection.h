#pragma once
// One PostgreSQL connection of the store, with the same statements as the SQLite store's connection (same
// names, same columns in the same places), so that the tree's reader and writer run on either.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite/Sql.h"

namespace database::postgres {

using sqlite::S;
using sqlite::kStatementCount;

// The rows of sqlite/Sql.h in PostgreSQL's types. SQLite's one dynamically typed value column becomes three:
// `num` (integers and doubles, as exact decimals, so that both order by value as SQLite orders them), `dbl`
// (0 for an integer, 1 for a double, 2 for the double -0, which a decimal cannot tell from 0) and `txt`
// (strings). Text compares by its bytes (collation "C"), as
// SQLite's does, so the path ranges below a node are ranges of the primary key. `feed` holds every commit's
// writes for a while, by top-level key (see PgStore), `meta` the settings, the root's lock row ("seq") and each
// top-level key's last commit number ("seq/<key>"); `node_version` hands out the rows' version numbers.
// The feed and the version numbers alone, for a store made before they took this form.
inline constexpr const char* kCreateFeed =
    "CREATE TABLE feed (key text COLLATE \"C\" NOT NULL, pos bigint NOT NULL, made timestamptz NOT NULL DEFAULT now(),"
    " changes text NOT NULL, paths text, PRIMARY KEY (key, pos))";
// The list of paths beside each commit's changes, for a feed made before it held one.
// It waits at most a few seconds for the table (an open transaction on it would hold every server's commits
// behind the wait): the server that opens the store then says why it cannot, and is started again.
inline constexpr const char* kAddFeedPaths = "SET LOCAL lock_timeout = '5s'; ALTER TABLE feed ADD COLUMN paths text";
inline constexpr const char* kCreateVersion = "CREATE SEQUENCE node_version";

inline constexpr const char* kCreateSchema = R"(
CREATE TABLE meta (key text COLLATE "C" PRIMARY KEY, value text);
CREATE TABLE node (
  parent  text COLLATE "C" NOT NULL,
  key     text COLLATE "C" NOT NULL,
  grand   text COLLATE "C",
  pos     bigint NOT NULL,
  kind    smallint NOT NULL,
  num     numeric,
  dbl     smallint,
  txt     text COLLATE "C",
  next    bigint,
  version bigint NOT NULL,
  PRIMARY KEY (parent, key)
);
CREATE INDEX node_order ON node (grand, key, kind, num, txt) WHERE grand IS NOT NULL;
CREATE TABLE feed (key text COLLATE "C" NOT NULL, pos bigint NOT NULL, made timestamptz NOT NULL DEFAULT now(),
  changes text NOT NULL, paths text, PRIMARY KEY (key, pos));
CREATE SEQUENCE node_version;
INSERT INTO meta (key, value) VALUES ('seq', '0');
INSERT INTO node (parent, key, grand, pos, kind, next, version) VALUES ('', '', NULL, 0, 6, 0, 0);
)";

// A row's value as one column: a string's text, an integer's digits, a double's digits after a "d".
#define REDOUBT_PG_VALUE "COALESCE(txt, CASE dbl WHEN 0 THEN num::text WHEN 1 THEN 'd' || num::text ELSE 'd-0' END)"

struct Statement {
    const char* sql;
    // Where a leaf value is bound: its number, whether that is a double, its text (1-based; 0: not used).
    int num = 0, dbl = 0, txt = 0;
    // Where the write's version number is bound, and a row's position (which may be made from it).
    int version = 0, pos = 0;
};

inline constexpr Statement kSql[kStatementCount] = {
    {"SELECT kind, " REDOUBT_PG_VALUE ", pos, next FROM node WHERE parent = $1 AND key = $2"},
    // The rows below a node come grouped by parent, in key order, as SQLite's primary key hands them out.
    {"SELECT parent, key, pos, kind, " REDOUBT_PG_VALUE ", next FROM node WHERE parent = $1 AND key > ''"
     " ORDER BY parent, key"},
    {"SELECT parent, key, pos, kind, " REDOUBT_PG_VALUE ", next FROM node WHERE parent >= $1 AND parent < $2"
     " ORDER BY parent, key"},
    {"SELECT parent, key, pos, kind, " REDOUBT_PG_VALUE " FROM node WHERE key > '' ORDER BY parent, key"},
    {"SELECT count(*) FROM node WHERE parent = $1 AND key > ''"},
    {"SELECT version FROM node WHERE parent = $1 AND key = $2"},
    {"SELECT max(version) FROM node WHERE parent = $1"},
    {"SELECT max(version) FROM node WHERE parent >= $1 AND parent < $2"},
    {"SELECT max(version) FROM node"},
    {"SELECT key FROM node WHERE parent = $1 AND key > ''"},
    {"SELECT key, kind, " REDOUBT_PG_VALUE " FROM node WHERE parent = $1 AND key > ''"},
    {"SELECT parent, kind, " REDOUBT_PG_VALUE " FROM node WHERE grand = $1 AND key = $2"},
    {"SELECT parent, kind, " REDOUBT_PG_VALUE
     " FROM node WHERE grand = $1 AND key = $2 ORDER BY kind DESC, num DESC, txt DESC LIMIT $3"},
    {"SELECT parent, kind, " REDOUBT_PG_VALUE " FROM node WHERE grand = $1 AND key = $2 AND kind = $3"
     " AND num IS NOT DISTINCT FROM $4::numeric AND txt IS NOT DISTINCT FROM $5",
     4, 0, 5},
    {"INSERT INTO node (parent, key, grand, pos, kind, num, dbl, txt, next, version)"
     " VALUES ($1, $2, $3, $4, $5, $6::numeric, $9, $10, $7, $8)",
     6, 9, 10, 8, 4},
    {"DELETE FROM node WHERE parent = $1 AND key = $2"},
    {"DELETE FROM node WHERE parent = $1"},
    {"DELETE FROM node WHERE parent >= $1 AND parent < $2"},
    {"DELETE FROM node WHERE key > ''"},
    {"UPDATE node SET version = $3 WHERE parent = $1 AND key = $2", 0, 0, 0, 3},
    {"UPDATE node SET kind = 6, num = NULL, dbl = NULL, txt = NULL, next = 0, version = $3"
     " WHERE parent = $1 AND key = $2",
     0, 0, 0, 3},
    {"UPDATE node SET kind = $3, num = $4::numeric, dbl = $6, txt = $7, next = NULL, version = $5"
     " WHERE parent = $1 AND key = $2",
     4, 6, 7, 5},
    {"UPDATE node SET next = $3 WHERE parent = $1 AND key = $2"},
    {"UPDATE node SET pos = $3, kind = $4, num = $5::numeric, dbl = $8, txt = $9, next = $6, version = $7"
     " WHERE parent = $1 AND key = $2",
     5, 8, 9, 7, 3},
    {"UPDATE node SET next = $3, version = $4 WHERE parent = $1 AND key = $2", 0, 0, 0, 4},
    {"UPDATE meta SET value = (value::bigint + $1)::text WHERE key = 'seq' RETURNING value::bigint"},
    {"SELECT value FROM meta WHERE key = $1"},
    {"INSERT INTO meta (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
    {"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"},
    {"BEGIN"},
    {"COMMIT"},
    {"ROLLBACK"},
    {"SELECT value::bigint FROM meta WHERE key = 'seq'"},
    {"SELECT parent FROM node WHERE key = $1"},
    {"UPDATE node SET grand = $3 WHERE parent = $1 AND key = $2"},
    {"UPDATE node SET grand = NULL WHERE grand IS NOT NULL"},
    {"SELECT key FROM node WHERE parent = $1 AND key > '' ORDER BY key DESC"},
};

#undef REDOUBT_PG_VALUE

// The store's own statements of text that a transaction of writes sends again and again: prepared on every
// connection as it opens, so that the database neither parses nor plans them for each transaction.
inline constexpr const char* kTakeKey = "SELECT value::bigint FROM meta WHERE key = $1 FOR UPDATE";
inline constexpr const char* kShareRoot = "SELECT 1 FROM meta WHERE key = 'seq' FOR KEY SHARE";
inline constexpr const char* kVersions = "SELECT nextval('node_version') FROM generate_series(1, $1::int)";
// The keys' counters moved on (arrays of the keys' rows and of their commits' count) and the commits' rows of
// the feed (arrays of keys, of each commit's place among its key's, 1, 2..., and of changes), numbered after
// the counters as they were, with each commit's paths (one a line), in one statement; it answers each commit's
// key and number.
inline constexpr const char* kCommits =
    "WITH c AS (UPDATE meta SET value = (meta.value::bigint + v.n)::text FROM unnest($1::text[], $2::bigint[]) AS v(key, n)"
    " WHERE meta.key = v.key RETURNING substr(meta.key, 5) AS k, meta.value::bigint - v.n AS base)"
    " INSERT INTO feed (key, pos, changes, paths) SELECT f.key, c.base + f.i, f.changes, f.paths"
    " FROM unnest($3::text[], $4::bigint[], $5::text[], $6::text[]) AS f(key, i, changes, paths) JOIN c ON c.k = f.key"
    " RETURNING key, pos";
// What a transaction that made its rows before taking the row of key $1 asks once it holds it (its counter is
// row $4, our last commit there number $2, the paths we write $3): it fails (a division by zero) unless the
// feed holds every commit of the key after our last, each with its list of paths, and none of them wrote at,
// above or below one of ours; then it answers the lists of those commits (up to one more than a follower
// reads at once), for the records kept. A first row, of no list, is the check's own, there whether or not the
// counter is (a counter missing fails the check, as it leaves the key's commits unknown, and the version number
// would not be taken). It reads the lists only, none of the values. The second form also takes the
// transaction's version number, once the last key's row is held.
#define REDOUBT_PG_THEIRS(version, none)                                                                              \
    "SELECT NULL, 1 / (CASE WHEN m.n - $2::bigint <= 256"                                                        \
    " AND (SELECT count(paths) FROM feed WHERE key = $1 AND pos > $2::bigint) = m.n - $2::bigint"               \
    " AND NOT EXISTS (SELECT 1 FROM feed f, unnest(string_to_array(f.paths, E'\\n')) AS e(p),"                  \
    " unnest($3::text[]) AS mine(p) WHERE f.key = $1 AND f.pos > $2::bigint AND (e.p = mine.p"                   \
    " OR starts_with(e.p, mine.p || '/') OR starts_with(mine.p, e.p || '/'))) THEN 1 ELSE 0 END)" version         \
    " FROM (SELECT (SELECT value::bigint FROM meta WHERE key = $4) AS n) AS m"                                    \
    " UNION ALL (SELECT paths, NULL" none " FROM feed WHERE key = $1 AND pos > $2::bigint ORDER BY pos LIMIT 257)"
inline constexpr const char* kTheirsSince = REDOUBT_PG_THEIRS("", "");
inline constexpr const char* kTheirsSinceVersioned = REDOUBT_PG_THEIRS(", nextval('node_version')", ", NULL");
#undef REDOUBT_PG_THEIRS
// This server's own row in `meta`, written by the durable transaction that follows each commit of writes.
inline constexpr const char* kFlushed =
    "INSERT INTO meta (key, value) VALUES ($1, extract(epoch FROM now())::bigint::text)"
    " ON CONFLICT (key) DO UPDATE SET value = excluded.value";
inline constexpr const char* kPreparedText[] = {kTakeKey, kShareRoot, kVersions, kCommits, kFlushed,
                                                kTheirsSince, kTheirsSinceVersioned};

/// How long the store waits for an answer of the database, in milliseconds, unless its URL says otherwise.
inline constexpr int kAnswerMs = 30000;

/// A `--store` URL parted into what libpq is given and the store's own parameter, which libpq would refuse:
/// `answer_timeout`, the seconds (a decimal number; 0 for ever) an answer of the database is waited for before
/// its connection is given up on as lost. `error` tells why the URL cannot be used, when it cannot.
struct StoreUrl {
    std::string url;
    int answerMs = kAnswerMs;
    std::string error;
};
StoreUrl ParseStoreUrl(std::string_view url);

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultClearer {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;
using ResultPtr = std::unique_ptr<PGresult, ResultClearer>;

struct Connection;
struct StatementRef {
    Connection& c;
    S s;
};

// One statement's parameters and its answer, walked row by row as SQLite's are (Step answers SQLITE_ROW per
// row, then SQLITE_DONE, or SQLITE_ERROR with the reason kept on the connection).
class Use {
public:
    explicit Use(StatementRef r) : c_(r.c), s_(r.s) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& Text(int i, std::string_view t) {
        Slot(i) = std::string(t);
        return *this;
    }
    Use& Int(int i, std::int64_t v) {
        Slot(i) = std::to_string(v);
        return *this;
    }
    Use& Null(int i) {
        Slot(i).reset();
        return *this;
    }
    /// Binds a leaf value to the statement's number, double and text parameters.
    Use& Leaf(int, const Value& v);

    int Step();

    std::int64_t ColInt(int c) const {
        std::string_view t = ColText(c);
        std::int64_t v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    }
    int ColType(int c) const {
        if (PQgetisnull(r_.get(), row_, c)) return SQLITE_NULL;
        return PQgetvalue(r_.get(), row_, c)[0] == 'd' ? SQLITE_FLOAT : SQLITE_INTEGER;
    }
    double ColDouble(int c) const { return std::strtod(PQgetvalue(r_.get(), row_, c) + 1, nullptr); }
    std::string_view ColText(int c) const {
        return std::string_view(PQgetvalue(r_.get(), row_, c), static_cast<std::size_t>(PQgetlength(r_.get(), row_, c)));
    }

private:
    std::optional<std::string>& Slot(int i) {
        if (params_.size() < static_cast<std::size_t>(i)) params_.resize(static_cast<std::size_t>(i));
        return params_[static_cast<std::size_t>(i) - 1];
    }
    Connection& c_;
    S s_;
    std::vector<std::optional<std::string>> params_;
    ResultPtr r_;
    bool sent_ = false;  // sent ahead, its answer read at Settle
    int row_ = -1, rows_ = 0;
};

struct Connection {
    using Use = postgres::Use;
    Conn conn;
    std::string error;  // the last statement's failure

    /// How long an answer is waited for (milliseconds; 0: for ever), set by Open. Every wait for the database
    /// is one with nothing sent back for this long at most: past it the database is taken as lost (its process
    /// stopped or hung, say) and the connection is dropped, as one the database dropped is.
    int answerMs = kAnswerMs;
    /// The connection was dropped because the database did not answer in time: trying again at once would only
    /// wait as long again.
    bool timedOut = false;
    /// Called when the connection is given up on for the database's silence, or cannot be made (Ready): a
    /// reader's turns away the reads waiting for a reader, which would each wait as long again.
    std::function<void()> givenUp;
    /// Sends what libpq holds still unsent and waits until it holds the next answer whole, so that PQgetResult
    /// does not wait; false when the connection failed or the database said nothing for `answerMs` (the
    /// connection is then dropped, the reason in `error`).
    bool Await();
    /// The next answer of what was sent (PQgetResult once it is there); null at the end of a statement's
    /// answers, and when the connection was lost waiting (then `conn` is null).
    PGresult* Next();
    /// Drops the connection at once, without a word to the database (which may not be reading); answers false.
    bool Drop(std::string why);
    /// The answers of the statement (or statements of text) just sent, read to their end: the first failure's
    /// reason goes to `error` and nothing is answered; else the last result.
    ResultPtr Answer();
    /// Runs one statement of text with text parameters; answers its result, or nothing (the reason in `error`).
    ResultPtr Ask(const char* sql, const std::vector<std::string>& params = {});

    /// While set, statements that only write (no rows come back) are sent without waiting for their answers
    /// (libpq's pipeline): their answers are read together when a statement that reads comes next, or at
    /// Settle, so that a write of many rows costs one round trip to the database instead of one a row. A
    /// failure among them is only known then; it is kept in `error` and `pipelineFailed` is set.
    bool deferWrites = false;
    bool pipelineFailed = false;
    int pending = 0;  // statements sent ahead whose answers are not read yet
    std::vector<char> mayFail;  // of each of them, whether its failure counts
    /// Reads the answers of the statements sent ahead and leaves the pipeline; answers the first failure. The
    /// answers of the last `keep` statements sent are handed to `kept`, in order, when all of them succeeded.
    Status Settle(std::string_view doing, std::vector<ResultPtr>* kept = nullptr, int keep = 0);
    /// Sends a statement of text ahead, as a write's rows are while `deferWrites` holds; false when it could
    /// not be sent (the reason in `error`). The failure of one that `mayFail` is not Settle's. One of
    /// kPreparedText goes as the statement prepared.
    bool SendAhead(const char* sql, const std::vector<std::string>& params, bool mayFail = false);
    /// Appends `v` to the text of an array of texts as PostgreSQL reads it ("{" first, "}" after the last).
    static void AppendArrayElement(std::string& out, const std::optional<std::string>& v);

    /// The rows of a node written ahead (inserted, or updated by their key) are gathered, each kind of
    /// statement into one statement over arrays of their values, so that a transaction of many writes costs
    /// the database a few statements, not a few a write. Rows of different nodes may be written in any order;
    /// a second statement of a node already gathered, and any other statement, first sends what is gathered.
    using Params = std::vector<std::optional<std::string>>;
    /// Gathers a statement of the kinds gathered (`Gathers`); false when it could not be sent.
    bool Gather(S s, Params params);
    static bool Gathers(S s);
    /// Sends what was gathered, a statement of each kind; false when it could not be sent.
    bool SendGathered();
    struct Gathered {
        S s;
        std::vector<Params> rows;
    };
    std::vector<Gathered> gathered;
    std::set<std::pair<std::string, std::string>> gatheredNodes;

    /// While set, nothing is sent: the statements that would be sent ahead are kept in `held`, in order, each
    /// with the number of the write that made it (`holdFor`), to be sent later by SendHeld; any statement that
    /// needs its answer fails at once and sets `heldMissed` (the write needs the database itself). A write's
    /// version is bound as a placeholder (Placeholder).
    bool hold = false;
    bool heldMissed = false;
    int holdFor = 0;
    struct Held {
        S s;
        int write;
        Params params;
    };
    std::vector<Held> held;
    /// The version number a held write binds: negative, so that no stored version or position is one. The
    /// database puts the number the transaction took last (`currval`) in its place, so that the rows can be
    /// sent before that number is known here; a statement that cannot take it so makes the write miss.
    static std::int64_t Placeholder(int write) { return -1 - std::int64_t(write); }
    /// Sends the statements held (leaving hold); false when they could not be sent.
    bool SendHeld();
    bool held_ = false;  // sending what was held: gathered rows go in the form over arrays
    /// Of the last Settle that failed, the statement (counted from the first sent ahead) that the database
    /// refused; -1 when none was refused (the connection was lost, say).
    int failedAt = -1;
    /// Sends a prepared statement ahead; false when it could not be sent.
    bool SendPrepared(S s, const Params& params);

    // Stands where SQLite's store hands out a prepared statement: `Use u(c[sSelf])`.
    StatementRef operator[](S s) { return {*this, s}; }

    /// Connects, to wait up to `answerMs` for each answer; answers why not, or nothing.
    std::string Open(const std::string& url, int answerMs = kAnswerMs);
    /// When the database's server it is connected to started: a server started again since a commit lost
    /// what that commit had not yet written to the disk, and a connection to it cannot make that commit durable.
    std::string started;
    /// Prepares the statements (once the schema is there); answers why not, or nothing.
    std::string Prepare();
    bool Broken() const { return !conn || PQstatus(conn.get()) != CONNECTION_OK; }

    Error Fault(int, std::string_view doing) const {
        return Fail(Code::unavailable, fmt::format("{}: {}", doing, error.empty() ? "the database failed" : error));
    }
    Status Exec(S s, std::string_view doing);
    /// Runs one statement of text without parameters.
    Status Run(const char* sql, std::string_view doing);
};

}  // namespace database::postgres
