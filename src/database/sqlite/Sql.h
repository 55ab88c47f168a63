#pragma once
// The SQLite store's shared pieces: its schema, its statements, and reading and binding rows.
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/Store.h"

namespace database::sqlite {

// Tags the file as ours, so that another program's database in its place reads as damaged.
inline constexpr int kApplicationId = 0x52445442;
inline constexpr int kSchemaVersion = 1;

// One row per node. A node's row is keyed by its parent's path and its own key; the root's row has both empty.
// `pos` keeps the order of an object's members and is an array element's index; `next` is an array's length
// (and a container's child count as last written whole). `grand` is the parent's parent path, set only on rows
// that an OrderIndex names (NULL on all others), so that the children of such a node, ordered by that child,
// are one range of the partial index node_order. `version` is the write sequence number of the transaction
// that last wrote the row (and, for a parent, the last removal of one of its children), so the largest version
// in a subtree changes with every write to it.
inline constexpr const char* kCreateSchema = R"(
CREATE TABLE meta (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;
CREATE TABLE node (
  parent  TEXT NOT NULL,
  key     TEXT NOT NULL,
  grand   TEXT,
  pos     INTEGER NOT NULL,
  kind    INTEGER NOT NULL,
  value,
  next    INTEGER,
  version INTEGER NOT NULL,
  PRIMARY KEY (parent, key)
) WITHOUT ROWID;
CREATE INDEX node_order ON node (grand, key, kind, value) WHERE grand IS NOT NULL;
INSERT INTO meta (key, value) VALUES ('seq', 0);
INSERT INTO node (parent, key, grand, pos, kind, value, next, version) VALUES ('', '', NULL, 0, 6, NULL, 0, 0);
)";

// Kinds as stored, in the order queries sort them.
enum Kind { kNull = 0, kFalse = 1, kTrue = 2, kNumber = 3, kString = 4, kArray = 5, kObject = 6 };

inline bool IsContainer(int kind) { return kind == kArray || kind == kObject; }

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The statements every connection keeps prepared.
enum S {
    sSelf,
    sChildren,
    sRange,
    sAll,
    sCount,
    sVerSelf,
    sVerChildren,
    sVerRange,
    sVerAll,
    sKeys,
    sChildValues,
    sByChild,
    sByChildLast,
    sByChildTie,
    sInsert,
    sDeleteSelf,
    sDeleteChildren,
    sDeleteRange,
    sDeleteAll,
    sTouch,
    sToObject,
    sUpdateLeaf,
    sSetNext,
    sRewrite,
    sSetNextVersion,
    sSeq,
    sMarkGet,
    sMarkSet,
    sBegin,
    sBeginImmediate,
    sCommit,
    sRollback,
    sDataVersion,
    sRowsNamed,
    sSetGrand,
    sClearGrand,
    sKeysLast,
    kStatementCount
};

inline constexpr const char* kSql[kStatementCount] = {
    "SELECT kind, value, pos, next FROM node WHERE parent = ?1 AND key = ?2",
    "SELECT parent, key, pos, kind, value, next FROM node WHERE parent = ?1 AND key > ''",
    "SELECT parent, key, pos, kind, value, next FROM node WHERE parent >= ?1 AND parent < ?2",
    "SELECT parent, key, pos, kind, value FROM node WHERE key > '' ORDER BY parent, key",
    "SELECT count(*) FROM node WHERE parent = ?1 AND key > ''",
    "SELECT version FROM node WHERE parent = ?1 AND key = ?2",
    "SELECT max(version) FROM node WHERE parent = ?1",
    "SELECT max(version) FROM node WHERE parent >= ?1 AND parent < ?2",
    "SELECT max(version) FROM node",
    "SELECT key FROM node WHERE parent = ?1 AND key > ''",
    "SELECT key, kind, value FROM node WHERE parent = ?1 AND key > ''",
    "SELECT parent, kind, value FROM node WHERE grand = ?1 AND key = ?2",
    "SELECT parent, kind, value FROM node WHERE grand = ?1 AND key = ?2 ORDER BY kind DESC, value DESC LIMIT ?3",
    "SELECT parent, kind, value FROM node WHERE grand = ?1 AND key = ?2 AND kind = ?3 AND value IS ?4",
    "INSERT INTO node (parent, key, grand, pos, kind, value, next, version) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
    "DELETE FROM node WHERE parent = ?1 AND key = ?2",
    "DELETE FROM node WHERE parent = ?1",
    "DELETE FROM node WHERE parent >= ?1 AND parent < ?2",
    "DELETE FROM node WHERE key > ''",
    "UPDATE node SET version = ?3 WHERE parent = ?1 AND key = ?2",
    "UPDATE node SET kind = 6, value = NULL, next = 0, version = ?3 WHERE parent = ?1 AND key = ?2",
    "UPDATE node SET kind = ?3, value = ?4, next = NULL, version = ?5 WHERE parent = ?1 AND key = ?2",
    "UPDATE node SET next = ?3 WHERE parent = ?1 AND key = ?2",
    "UPDATE node SET pos = ?3, kind = ?4, value = ?5, next = ?6, version = ?7 WHERE parent = ?1 AND key = ?2",
    "UPDATE node SET next = ?3, version = ?4 WHERE parent = ?1 AND key = ?2",
    "UPDATE meta SET value = value + ?1 WHERE key = 'seq' RETURNING value",
    "SELECT value FROM meta WHERE key = ?1",
    "INSERT INTO meta (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "PRAGMA data_version",
    "SELECT parent FROM node WHERE key = ?1",
    "UPDATE node SET grand = ?3 WHERE parent = ?1 AND key = ?2",
    "UPDATE node SET grand = NULL WHERE grand IS NOT NULL",
    "SELECT key FROM node WHERE parent = ?1 AND key > '' ORDER BY key DESC",
};

inline bool IsDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A prepared statement borrowed for one use: reset and unbound on the way out.
class Use {
public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& Text(int i, std::string_view t) {
        // Never a null pointer, which SQLite would bind as NULL rather than as empty text.
        sqlite3_bind_text64(s_, i, t.data() ? t.data() : "", t.size(), SQLITE_STATIC, SQLITE_UTF8);
        return *this;
    }
    Use& Int(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Use& Null(int i) {
        sqlite3_bind_null(s_, i);
        return *this;
    }
    /// Binds a leaf value as stored in the value column.
    Use& Leaf(int i, const Value& v) {
        if (v.is_number_float())
            sqlite3_bind_double(s_, i, v.get<double>());
        else if (v.is_number())
            sqlite3_bind_int64(s_, i, v.get<std::int64_t>());
        else if (v.is_string())
            Text(i, v.get_ref<const std::string&>());
        else
            sqlite3_bind_null(s_, i);
        return *this;
    }
    int Step() { return sqlite3_step(s_); }
    sqlite3_stmt* get() const { return s_; }

    std::int64_t ColInt(int c) const { return sqlite3_column_int64(s_, c); }
    int ColType(int c) const { return sqlite3_column_type(s_, c); }
    double ColDouble(int c) const { return sqlite3_column_double(s_, c); }
    std::string_view ColText(int c) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, c))) : std::string_view();
    }

private:
    sqlite3_stmt* s_;
};

inline int KindOf(const Value& v) {
    switch (v.type()) {
        case Value::value_t::null:
            return kNull;
        case Value::value_t::boolean:
            return v.get<bool>() ? kTrue : kFalse;
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float:
            return kNumber;
        case Value::value_t::string:
            return kString;
        case Value::value_t::array:
            return kArray;
        default:
            return kObject;
    }
}

// The value of a row from its kind and value column; an empty container for arrays and objects.
template <class U>
Value RowValue(const U& u, int kindCol, int valueCol) {
    switch (u.ColInt(kindCol)) {
        case kFalse:
            return false;
        case kTrue:
            return true;
        case kNumber:
            if (u.ColType(valueCol) == SQLITE_FLOAT) return u.ColDouble(valueCol);
            return u.ColInt(valueCol);
        case kString:
            return std::string(u.ColText(valueCol));
        case kArray:
            return Value::array();
        case kObject:
            return Value::object();
        default:
            return nullptr;
    }
}

inline NodeInfo::Kind InfoKind(int kind) {
    switch (kind) {
        case kNull:
            return NodeInfo::Kind::null;
        case kFalse:
        case kTrue:
            return NodeInfo::Kind::boolean;
        case kNumber:
            return NodeInfo::Kind::number;
        case kString:
            return NodeInfo::Kind::string;
        case kArray:
            return NodeInfo::Kind::array;
        default:
            return NodeInfo::Kind::object;
    }
}

// Appends a member the caller knows to be new, without the linear search of the object's own insert.
inline void AppendMember(Value& object, std::string key, Value v) {
    auto& members = object.get_ref<Value::object_t&>();
    static_cast<Value::object_t::Container&>(members).emplace_back(std::move(key), std::move(v));
}

inline std::string JoinPath(std::string_view parent, std::string_view key) {
    std::string s;
    s.reserve(parent.size() + key.size() + 1);
    s += parent;
    if (!parent.empty()) s += '/';
    s += key;
    return s;
}

// The ends of the range of parent paths that lie strictly below `path` (not the root).
inline std::pair<std::string, std::string> BelowRange(const std::string& path) { return {path + '/', path + '0'}; }

// A child's place in a query: its key and the value it is ordered by.
struct Candidate {
    std::string key;
    Value order;
    bool intKey = false;
    std::int64_t keyNumber = 0;
};

inline int CompareCandidateKeys(const Candidate& a, const Candidate& b) {
    if (a.intKey && b.intKey) return a.keyNumber < b.keyNumber ? -1 : (a.keyNumber > b.keyNumber ? 1 : 0);
    if (a.intKey != b.intKey) return a.intKey ? -1 : 1;
    int c = a.key.compare(b.key);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

inline Candidate MakeCandidate(std::string key, Value order) {
    Candidate c{std::move(key), std::move(order)};
    c.intKey = IntegerKey(c.key, &c.keyNumber);
    return c;
}

// One connection with its statements.
struct Connection {
    using Use = sqlite::Use;
    Db db;
    Stmt stmts[kStatementCount];

    sqlite3_stmt* operator[](S s) const { return stmts[s].get(); }

    int Prepare() {
        for (int i = 0; i < kStatementCount; ++i) {
            sqlite3_stmt* raw = nullptr;
            int rc = sqlite3_prepare_v3(db.get(), kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
            stmts[i].reset(raw);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    Error Fault(int rc, std::string_view doing) const {
        std::string why = sqlite3_errmsg(db.get());
        if (IsDamageCode(rc))
            return Fail(Code::unavailable, fmt::format("{}: the database file is damaged ({}); it is set aside when "
                                                       "the game next starts",
                                                       doing, why));
        return Fail(Code::unavailable, fmt::format("{}: {}", doing, why));
    }

    Status Exec(S s, std::string_view doing) {
        Use u((*this)[s]);
        int rc = u.Step();
        while (rc == SQLITE_ROW) rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : Fault(rc, doing);
    }
};

// The declared order indexes, asked per row: is the row at <grand>/<k>/<key> one of them?
struct IndexSet {
    std::vector<OrderIndex> list;

    bool Has(std::string_view grand, std::string_view key) const {
        for (const auto& ix : list)
            if (ix.child == key && Matches(ix.parent, grand)) return true;
        return false;
    }
    // `path` is a canonical path ("" for the root).
    static bool Matches(const std::vector<std::string>& pattern, std::string_view path) {
        if (path.empty()) return pattern.empty();
        std::size_t i = 0, at = 0;
        while (true) {
            std::size_t end = path.find('/', at);
            if (end == std::string_view::npos) end = path.size();
            if (i >= pattern.size()) return false;
            if (pattern[i] != "$" && pattern[i] != path.substr(at, end - at)) return false;
            ++i;
            if (end == path.size()) break;
            at = end + 1;
        }
        return i == pattern.size();
    }
    std::string Text() const {
        std::string t;
        for (const auto& ix : list) {
            for (const auto& p : ix.parent) t += p + "/";
            t += ">" + ix.child + ";";
        }
        return t;
    }
};

// Write sequence numbers, handed out in blocks: the block's end is stored, so a transaction rarely writes the
// counter. Another connection's commit (another process) makes the next transaction take a new block above
// everything that connection may have used, so numbers only ever grow across all writers of the file.
struct Sequence {
    std::int64_t next = 0, end = 0;
    std::int64_t dataVersion = -1;  // PRAGMA data_version after our last commit; -1: unknown
};

// The containers this connection wrote whole lately, as they are stored: a player's records are rewritten
// whole again and again, and with the last value at hand a rewrite finds the rows that differ without reading
// the record back. An entry is exactly the rows below its path: every write at, above or below the path
// drops it, and a transaction that does not commit drops them all. When full, the entry written longest ago
// leaves; a server's players are many, so it holds thousands of records.
class WriteCache {
public:
    static constexpr std::size_t kEntries = 4096;  ///< unless made with another number
    explicit WriteCache(std::size_t entries = kEntries) : capacity_(entries) {}
    static constexpr std::size_t kTotalBytes = 16 << 20;  ///< of JSON text, all entries together
    static constexpr std::size_t kMaxBytes = 64 * 1024;   ///< larger containers are read back instead

    /// Takes the entry of `path` out, and drops every entry above or below it.
    std::optional<Value> Take(const std::string& path) {
        std::optional<Value> out;
        // Above: the root and each parent of the path.
        Drop(std::string());
        for (std::size_t cut = path.find('/'); cut != std::string::npos; cut = path.find('/', cut + 1))
            Drop(path.substr(0, cut));
        if (auto it = entries_.find(path); it != entries_.end()) {
            out = std::move(it->second.value);
            Erase(it);
        }
        // Below: the keys from "path/" up to "path0", '0' following '/'.
        std::string from = path.empty() ? std::string() : path + '/';
        auto it = entries_.lower_bound(from);
        auto last = path.empty() ? entries_.end() : entries_.lower_bound(path + '0');
        while (it != last) it = Erase(it);
        return out;
    }
    void Keep(const std::string& path, const Value& value, std::size_t bytes) {
        if (bytes > kMaxBytes) return;
        Drop(path);
        while (!order_.empty() && (entries_.size() >= capacity_ || bytes_ + bytes > kTotalBytes))
            Erase(entries_.find(order_.front()));
        auto [it, added] = entries_.emplace(path, Entry{value, bytes, order_.end()});
        it->second.at = order_.insert(order_.end(), it->first);
        bytes_ += bytes;
    }
    void Clear() {
        entries_.clear();
        order_.clear();
        bytes_ = 0;
    }

private:
    struct Entry {
        Value value;
        std::size_t bytes;
        std::list<std::string>::iterator at;  // its place in `order_`
    };
    using Entries = std::map<std::string, Entry>;
    void Drop(const std::string& path) {
        if (auto it = entries_.find(path); it != entries_.end()) Erase(it);
    }
    Entries::iterator Erase(Entries::iterator it) {
        bytes_ -= it->second.bytes;
        order_.erase(it->second.at);
        return entries_.erase(it);
    }
    std::size_t capacity_;
    Entries entries_;
    std::list<std::string> order_;  // the paths kept, the one written longest ago first
    std::size_t bytes_ = 0;
};

// The reader connections of a store, each used by one read at a time, and the order indexes they read by
// (replaced whole when the declarations change).
template <class C>
class ReaderPool {
public:
    bool empty() const { return all_.empty(); }
    void Add(std::unique_ptr<C> c) {
        idle_.push_back(c.get());
        all_.push_back(std::move(c));
    }
    std::shared_ptr<const IndexSet> Indexes() {
        std::lock_guard lock(m_);
        return indexes_;
    }
    void SetIndexes(const IndexSet& wanted) {
        std::lock_guard lock(m_);
        indexes_ = std::make_shared<IndexSet>(wanted);
    }

    /// Those waiting for a connection now are handed none (`Lease::c` is null: their reads answer at once), as
    /// the database was just given up on; those that come after wait as before.
    void TurnAwayWaiting() {
        {
            std::lock_guard lock(m_);
            ++turnedAway_;
        }
        freed_.notify_all();
    }

    /// An idle connection for one read, waited for when all are busy, and handed back when the lease goes; none
    /// when the wait was turned away.
    class Lease {
    public:
        explicit Lease(ReaderPool& pool) : pool_(pool), c(pool.Take()) {}
        ~Lease() { pool_.GiveBack(c); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        ReaderPool& pool_;

    public:
        C* const c;
    };

private:
    C* Take() {
        std::unique_lock lock(m_);
        const std::uint64_t round = turnedAway_;
        freed_.wait(lock, [&] { return !idle_.empty() || turnedAway_ != round; });
        if (turnedAway_ != round) return nullptr;
        C* c = idle_.back();
        idle_.pop_back();
        return c;
    }
    void GiveBack(C* c) {
        if (!c) return;
        {
            std::lock_guard lock(m_);
            idle_.push_back(c);
        }
        freed_.notify_one();
    }
    std::vector<std::unique_ptr<C>> all_;
    std::vector<C*> idle_;
    std::mutex m_;
    std::condition_variable freed_;
    std::uint64_t turnedAway_ = 0;  // how many times the waiting were turned away
    std::shared_ptr<const IndexSet> indexes_ = std::make_shared<IndexSet>();
};

}  // namespace database::sqlite
