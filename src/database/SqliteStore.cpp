#include "database/SqliteStore.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unordered_map>

namespace fs = std::filesystem;

namespace database {
namespace {

// Tags the file as ours, so that another program's database in its place reads as damaged.
constexpr int kApplicationId = 0x52445442;
constexpr int kSchemaVersion = 1;

// One row per node. A node's row is keyed by its parent's path and its own key; the root's row has both empty.
// `grand` is the parent's parent path, set only on rows that an OrderIndex names (NULL on all others), so that
// the children of such a node, ordered by that child, are one range of the partial index node_order. `pos` keeps the order of members and is
// the index of array elements; `next` is the position the next new child of a container takes. `version` is
// the write sequence number of the transaction that last wrote the row (and, for a parent, the last removal
// of one of its children), so the largest version in a subtree changes with every write to it.
constexpr const char* kCreateSchema = R"(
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

bool IsContainer(int kind) { return kind == kArray || kind == kObject; }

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
    sBumpNext,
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
    kStatementCount
};

constexpr const char* kSql[kStatementCount] = {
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
    "UPDATE node SET next = next + 1 WHERE parent = ?1 AND key = ?2 RETURNING next - 1",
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
};

bool IsDamageCode(int rc) {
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
    std::string_view ColText(int c) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, c))) : std::string_view();
    }

private:
    sqlite3_stmt* s_;
};

int KindOf(const Value& v) {
    switch (v.type()) {
        case Value::value_t::null: return kNull;
        case Value::value_t::boolean: return v.get<bool>() ? kTrue : kFalse;
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float: return kNumber;
        case Value::value_t::string: return kString;
        case Value::value_t::array: return kArray;
        default: return kObject;
    }
}

// The value of a row from its kind and value column; an empty container for arrays and objects.
Value RowValue(const Use& u, int kindCol, int valueCol) {
    switch (u.ColInt(kindCol)) {
        case kFalse: return false;
        case kTrue: return true;
        case kNumber:
            if (u.ColType(valueCol) == SQLITE_FLOAT) return sqlite3_column_double(u.get(), valueCol);
            return u.ColInt(valueCol);
        case kString: return std::string(u.ColText(valueCol));
        case kArray: return Value::array();
        case kObject: return Value::object();
        default: return nullptr;
    }
}

NodeInfo::Kind InfoKind(int kind) {
    switch (kind) {
        case kNull: return NodeInfo::Kind::null;
        case kFalse:
        case kTrue: return NodeInfo::Kind::boolean;
        case kNumber: return NodeInfo::Kind::number;
        case kString: return NodeInfo::Kind::string;
        case kArray: return NodeInfo::Kind::array;
        default: return NodeInfo::Kind::object;
    }
}

// Appends a member the caller knows to be new, without the linear search of the object's own insert.
void AppendMember(Value& object, std::string key, Value v) {
    auto& members = object.get_ref<Value::object_t&>();
    static_cast<Value::object_t::Container&>(members).emplace_back(std::move(key), std::move(v));
}

std::string JoinPath(std::string_view parent, std::string_view key) {
    std::string s;
    s.reserve(parent.size() + key.size() + 1);
    s += parent;
    if (!parent.empty()) s += '/';
    s += key;
    return s;
}

// The ends of the range of parent paths that lie strictly below `path` (not the root).
std::pair<std::string, std::string> BelowRange(const std::string& path) { return {path + '/', path + '0'}; }

// A child's place in a query: its key and the value it is ordered by.
struct Candidate {
    std::string key;
    Value order;
    bool intKey = false;
    std::int64_t keyNumber = 0;
};

int CompareCandidateKeys(const Candidate& a, const Candidate& b) {
    if (a.intKey && b.intKey) return a.keyNumber < b.keyNumber ? -1 : (a.keyNumber > b.keyNumber ? 1 : 0);
    if (a.intKey != b.intKey) return a.intKey ? -1 : 1;
    int c = a.key.compare(b.key);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Candidate MakeCandidate(std::string key, Value order) {
    Candidate c{std::move(key), std::move(order)};
    c.intKey = IntegerKey(c.key, &c.keyNumber);
    return c;
}

}  // namespace

// One connection with its statements.
struct Connection {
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
                                                       "the game next starts", doing, why));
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

namespace {

class SqlReader : public Writer {
public:
    SqlReader(Connection& c, const IndexSet& indexes) : c_(c), indexes_(indexes) {}

    // The node's own row; false when there is none.
    struct Row {
        int kind = kNull;
        Value leaf;
        std::int64_t pos = 0, next = 0;
    };
    Result<bool> Self(const std::string& parent, std::string_view key, Row* row) {
        Use u(c_[sSelf]);
        u.Text(1, parent).Text(2, key);
        int rc = u.Step();
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) return c_.Fault(rc, "reading");
        if (row) {
            row->kind = static_cast<int>(u.ColInt(0));
            row->leaf = IsContainer(row->kind) ? Value() : RowValue(u, 0, 1);
            row->pos = u.ColInt(2);
            row->next = u.ColInt(3);
        }
        return true;
    }

    Result<Value> Get(const Path& path) override {
        std::string self = path.str();
        Row row;
        if (path.root()) {
            row.kind = kObject;
        } else {
            auto found = Self(path.Parent().str(), path.last(), &row);
            if (!found) return found.error();
            if (!*found) return Value();
            if (!IsContainer(row.kind)) return row.leaf;
        }
        return Subtree(self, row.kind == kArray ? Value::array() : Value::object(), path.root());
    }

    // Builds a container from the rows below it. Rows come grouped by parent, each parent's group after the
    // group holding the parent itself, so every container is complete before its children are filled in.
    Result<Value> Subtree(const std::string& self, Value top, bool whole) {
        std::unordered_map<std::string, Value*> containers;
        containers.emplace(self, &top);

        struct Item {
            std::string key;
            std::int64_t pos;
            Value value;
        };
        std::string group;
        std::vector<Item> items;
        auto flush = [&] {
            if (items.empty()) return;
            auto it = containers.find(group);
            if (it != containers.end()) {
                Value& parent = *it->second;
                std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.pos < b.pos; });
                bool array = parent.is_array();
                for (auto& item : items) {
                    if (array)
                        parent.push_back(std::move(item.value));
                    else
                        AppendMember(parent, std::move(item.key), std::move(item.value));
                }
                // Register the containers only now: the group's own vector no longer moves.
                if (array) {
                    for (std::size_t k = 0; k < parent.size(); ++k)
                        if (parent[k].is_structured()) containers.emplace(JoinPath(group, std::to_string(k)), &parent[k]);
                } else {
                    for (auto m = parent.begin(); m != parent.end(); ++m)
                        if (m->is_structured()) containers.emplace(JoinPath(group, m.key()), &*m);
                }
            }
            items.clear();
        };
        auto scan = [&](Use& u) -> Status {
            int rc;
            while ((rc = u.Step()) == SQLITE_ROW) {
                std::string_view parent = u.ColText(0);
                if (parent != group) {
                    flush();
                    group.assign(parent);
                }
                items.push_back(Item{std::string(u.ColText(1)), u.ColInt(2), RowValue(u, 3, 4)});
            }
            if (rc != SQLITE_DONE) return c_.Fault(rc, "reading");
            return {};
        };

        if (whole) {
            Use all(c_[sAll]);
            if (Status s = scan(all)) return s;
        } else {
            {
                Use children(c_[sChildren]);
                children.Text(1, self);
                if (Status s = scan(children)) return s;
            }
            flush();
            auto [lo, hi] = BelowRange(self);
            Use below(c_[sRange]);
            below.Text(1, lo).Text(2, hi);
            if (Status s = scan(below)) return s;
        }
        flush();
        return top;
    }

    Result<NodeInfo> Info(const Path& path) override {
        if (path.root()) return NodeInfo{NodeInfo::Kind::object, {}};
        Row row;
        auto found = Self(path.Parent().str(), path.last(), &row);
        if (!found) return found.error();
        if (!*found) return NodeInfo{};
        return NodeInfo{InfoKind(row.kind), std::move(row.leaf)};
    }

    Result<std::size_t> ChildCount(const Path& path) override {
        Use u(c_[sCount]);
        std::string self = path.str();
        u.Text(1, self);
        int rc = u.Step();
        if (rc != SQLITE_ROW) return c_.Fault(rc, "counting");
        return static_cast<std::size_t>(u.ColInt(0));
    }

    Result<std::uint64_t> Version(const Path& path) override {
        auto one = [&](Use& u) -> Result<std::uint64_t> {
            int rc = u.Step();
            if (rc == SQLITE_DONE) return std::uint64_t(0);
            if (rc != SQLITE_ROW) return c_.Fault(rc, "reading");
            return static_cast<std::uint64_t>(u.ColInt(0));
        };
        if (path.root()) {
            Use u(c_[sVerAll]);
            return one(u);
        }
        std::string self = path.str(), parent = path.Parent().str();
        Use u(c_[sVerSelf]);
        u.Text(1, parent).Text(2, path.last());
        auto v = one(u);
        if (!v || *v == 0) return v;
        std::uint64_t best = *v;
        {
            Use c(c_[sVerChildren]);
            c.Text(1, self);
            auto w = one(c);
            if (!w) return w;
            best = std::max(best, *w);
        }
        auto [lo, hi] = BelowRange(self);
        Use r(c_[sVerRange]);
        r.Text(1, lo).Text(2, hi);
        auto w = one(r);
        if (!w) return w;
        return std::max(best, *w);
    }

    Result<std::string> Mark(std::string_view name) override {
        Use u(c_[sMarkGet]);
        u.Text(1, name);
        int rc = u.Step();
        if (rc == SQLITE_DONE) return std::string();
        if (rc != SQLITE_ROW) return c_.Fault(rc, "reading");
        return std::string(u.ColText(0));
    }

    Result<Children> Query(const Path& path, const QuerySpec& spec) override;

    Status Put(const Path&, const Value&) override { return Fail(Code::unavailable, "a read cannot write"); }
    Status SetMark(std::string_view, std::string_view) override {
        return Fail(Code::unavailable, "a read cannot write");
    }

protected:
    Connection& c_;
    const IndexSet& indexes_;

private:
    Result<std::vector<Candidate>> AllCandidates(const Path& path, const QuerySpec& spec);
    Result<std::vector<Candidate>> LastByChild(const std::string& self, const std::string& child, std::size_t limit,
                                               bool* complete);
};

// Candidates for every child of `path`, each with the value it is ordered by.
Result<std::vector<Candidate>> SqlReader::AllCandidates(const Path& path, const QuerySpec& spec) {
    std::string self = path.str();
    std::vector<Candidate> out;
    if (spec.order == QuerySpec::Order::value) {
        Use u(c_[sChildValues]);
        u.Text(1, self);
        int rc;
        while ((rc = u.Step()) == SQLITE_ROW) out.push_back(MakeCandidate(std::string(u.ColText(0)), RowValue(u, 1, 2)));
        if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
        return out;
    }

    std::unordered_map<std::string, std::size_t> index;
    {
        Use u(c_[sKeys]);
        u.Text(1, self);
        int rc;
        while ((rc = u.Step()) == SQLITE_ROW) {
            std::string key(u.ColText(0));
            if (spec.order == QuerySpec::Order::child) index.emplace(key, out.size());
            Value order = spec.order == QuerySpec::Order::key ? Value(key) : Value();
            out.push_back(MakeCandidate(std::move(key), std::move(order)));
        }
        if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
    }
    if (spec.order != QuerySpec::Order::child) return out;

    if (spec.child.depth() == 1 && indexes_.Has(self, spec.child.last())) {
        // One scan of the index: every grandchild of that name, each naming its parent.
        Use u(c_[sByChild]);
        u.Text(1, self).Text(2, spec.child.last());
        std::size_t skip = path.root() ? 0 : self.size() + 1;
        int rc;
        while ((rc = u.Step()) == SQLITE_ROW) {
            std::string_view parent = u.ColText(0);
            auto it = index.find(std::string(parent.substr(skip)));
            if (it != index.end()) out[it->second].order = RowValue(u, 1, 2);
        }
        if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
        return out;
    }
    for (auto& c : out) {
        auto info = Info(path.Child(c.key).Join(spec.child));
        if (!info) return info.error();
        switch (info->kind) {
            case NodeInfo::Kind::array: c.order = Value::array(); break;
            case NodeInfo::Kind::object: c.order = Value::object(); break;
            default: c.order = std::move(info->leaf);
        }
    }
    return out;
}

// The last `limit` children by one direct child, through the index, without visiting the others. `complete`
// is cleared when the answer needs children that lack that child (fewer than `limit` have it, or null elements
// reached), and the caller then takes the full way.
Result<std::vector<Candidate>> SqlReader::LastByChild(const std::string& self, const std::string& child,
                                                      std::size_t limit, bool* complete) {
    std::vector<Candidate> out;
    *complete = false;
    std::size_t skip = self.empty() ? 0 : self.size() + 1;
    int boundaryKind = 0;
    Value boundary;
    {
        Use u(c_[sByChildLast]);
        u.Text(1, self).Text(2, child).Int(3, static_cast<std::int64_t>(limit));
        int rc;
        while ((rc = u.Step()) == SQLITE_ROW) {
            int kind = static_cast<int>(u.ColInt(1));
            if (kind == kNull) return out;
            out.push_back(MakeCandidate(std::string(u.ColText(0).substr(skip)), RowValue(u, 1, 2)));
            boundaryKind = kind;
        }
        if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
    }
    if (out.size() < limit) return out;
    boundary = out.back().order;
    // The index orders ties by their paths' bytes, the query by CompareKeys: take in every child tied with the
    // last one, so the exact sort below decides which of them make the cut.
    Use u(c_[sByChildTie]);
    u.Text(1, self).Text(2, child).Int(3, boundaryKind).Leaf(4, IsContainer(boundaryKind) ? Value() : boundary);
    int rc;
    std::vector<Candidate> ties;
    while ((rc = u.Step()) == SQLITE_ROW) ties.push_back(MakeCandidate(std::string(u.ColText(0).substr(skip)), RowValue(u, 1, 2)));
    if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const Candidate& c) { return CompareValues(c.order, boundary) == 0; }),
              out.end());
    for (auto& t : ties) out.push_back(std::move(t));
    *complete = true;
    return out;
}

Result<Children> SqlReader::Query(const Path& path, const QuerySpec& spec) {
    bool byKey = spec.order == QuerySpec::Order::key;
    auto before = [&](const Candidate& a, const Candidate& b) {
        if (!byKey) {
            int c = CompareValues(a.order, b.order);
            if (c) return c < 0;
        }
        return CompareCandidateKeys(a, b) < 0;
    };
    // Where a child stands against a bound: <0 before it, 0 on it, >0 after it.
    auto against = [&](const Candidate& c, const QuerySpec::Bound& b) {
        if (byKey) return CompareKeys(c.key, b.value.get_ref<const std::string&>());
        int v = CompareValues(c.order, b.value);
        if (v || !b.key) return v;
        return CompareKeys(c.key, *b.key);
    };

    std::vector<Candidate> cands;
    bool done = false;
    if (spec.order == QuerySpec::Order::child && spec.child.depth() == 1 && spec.limit && spec.fromEnd &&
        !spec.start && !spec.end && indexes_.Has(path.str(), spec.child.last())) {
        auto fast = LastByChild(path.str(), spec.child.last(), spec.limit, &done);
        if (!fast) return fast.error();
        if (done) cands = std::move(*fast);
    }
    if (!done) {
        auto all = AllCandidates(path, spec);
        if (!all) return all.error();
        cands = std::move(*all);
        if (spec.start || spec.end) {
            cands.erase(std::remove_if(cands.begin(), cands.end(),
                                       [&](const Candidate& c) {
                                           return (spec.start && against(c, *spec.start) < 0) ||
                                                  (spec.end && against(c, *spec.end) > 0);
                                       }),
                        cands.end());
        }
    }

    std::size_t n = spec.limit ? std::min(spec.limit, cands.size()) : cands.size();
    if (n < cands.size()) {
        if (spec.fromEnd) {
            std::nth_element(cands.begin(), cands.end() - static_cast<std::ptrdiff_t>(n), cands.end(), before);
            cands.erase(cands.begin(), cands.end() - static_cast<std::ptrdiff_t>(n));
        } else {
            std::nth_element(cands.begin(), cands.begin() + static_cast<std::ptrdiff_t>(n), cands.end(), before);
            cands.resize(n);
        }
    }
    std::sort(cands.begin(), cands.end(), before);

    Children out;
    out.reserve(cands.size());
    for (auto& c : cands) {
        auto v = Get(path.Child(c.key));
        if (!v) return v.error();
        out.emplace_back(std::move(c.key), std::move(*v));
    }
    return out;
}

// Write sequence numbers, handed out in blocks: the block's end is stored, so a transaction rarely writes the
// counter. Another connection's commit (another process) makes the next transaction take a new block above
// everything that connection may have used, so numbers only ever grow across all writers of the file.
struct Sequence {
    std::int64_t next = 0, end = 0;
    std::int64_t dataVersion = -1;  // PRAGMA data_version after our last commit; -1: unknown
};

class SqlWriter final : public SqlReader {
public:
    SqlWriter(Connection& c, const IndexSet& indexes, Sequence& seq) : SqlReader(c, indexes), sequence_(seq) {}

    Status Put(const Path& path, const Value& value) override {
        if (Status s = NextSeq()) return s;
        if (path.root()) return PutRoot(value);

        // Walk down to the parent, making room on the way.
        std::string parent;
        Row row;
        bool inArray = false;
        for (std::size_t i = 0; i + 1 < path.depth(); ++i) {
            const std::string& key = path.keys()[i];
            if (inArray && !ArrayIndex(key, row.next))
                return Fail(Code::invalid_path, ArrayMessage(path, i));
            auto found = Self(parent, key, &row);
            if (!found) return found.error();
            std::string here = JoinPath(parent, key);
            if (!*found) {
                if (value.is_null()) return {};
                auto pos = NextPos(parent);
                if (!pos) return pos.error();
                if (Status s = Insert(parent, key, i, *pos, kObject, Value(), 0)) return s;
                row = Row{kObject, {}, *pos, 0};
            } else if (!IsContainer(row.kind)) {
                if (value.is_null()) return {};
                Use u(c_[sToObject]);
                u.Text(1, parent).Text(2, key).Int(3, seq_);
                if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
                row = Row{kObject, {}, row.pos, 0};
            }
            inArray = row.kind == kArray;
            parent = std::move(here);
        }

        const std::string& key = path.last();
        std::size_t depth = path.depth() - 1;
        if (inArray && !ArrayIndex(key, row.next)) return Fail(Code::invalid_path, ArrayMessage(path, depth));
        Row old;
        auto found = Self(parent, key, &old);
        if (!found) return found.error();

        if (value.is_null() && !inArray) {
            if (!*found) return {};
            if (Status s = RemoveNode(parent, key, old.kind)) return s;
            return Touch(path.Parent());
        }
        if (*found && !IsContainer(old.kind) && !value.is_structured()) {
            Use u(c_[sUpdateLeaf]);
            u.Text(1, parent).Text(2, key).Int(3, KindOf(value)).Leaf(4, value).Int(5, seq_);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
            return {};
        }
        std::int64_t pos;
        if (*found && IsContainer(old.kind) && value.is_structured()) return Rewrite(parent, key, depth, old, value);
        if (*found) {
            pos = old.pos;
            if (Status s = RemoveNode(parent, key, old.kind)) return s;
        } else {
            auto next = NextPos(parent);
            if (!next) return next.error();
            pos = *next;
        }
        return InsertValue(parent, key, depth, pos, value);
    }

    Status SetMark(std::string_view name, std::string_view value) override {
        Use u(c_[sMarkSet]);
        u.Text(1, name).Text(2, value);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }

private:
    Sequence& sequence_;
    std::int64_t seq_ = 0;

    Status NextSeq() {
        if (seq_) return {};
        if (sequence_.next >= sequence_.end) {
            constexpr std::int64_t kBlock = 1024;
            Use u(c_[sSeq]);
            u.Int(1, kBlock);
            int rc = u.Step();
            if (rc != SQLITE_ROW) return c_.Fault(rc, "writing");
            sequence_.end = u.ColInt(0) + 1;
            sequence_.next = sequence_.end - kBlock;
            while (u.Step() == SQLITE_ROW) {
            }
        }
        seq_ = sequence_.next++;
        return {};
    }

    static bool ArrayIndex(const std::string& key, std::int64_t length) {
        std::int64_t i = 0;
        return IntegerKey(key, &i) && i >= 0 && i < length;
    }
    static std::string ArrayMessage(const Path& path, std::size_t i) {
        return fmt::format("{}: {} is not an element of the array {}; an array changes length only when written "
                           "whole", path.str(), path.keys()[i], Path::FromKeys({path.keys().begin(),
                                                                                path.keys().begin() + i}).str());
    }

    Result<std::int64_t> NextPos(const std::string& parent) {
        // The parent's own row is keyed by the grandparent's path and the parent's key.
        std::string_view p = parent;
        std::size_t cut = p.rfind('/');
        std::string_view gp = cut == std::string_view::npos ? std::string_view() : p.substr(0, cut);
        std::string_view k = cut == std::string_view::npos ? p : p.substr(cut + 1);
        Use u(c_[sBumpNext]);
        u.Text(1, gp).Text(2, k);
        int rc = u.Step();
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail(Code::unavailable, "a parent row is missing")
                                                       : c_.Fault(rc, "writing");
        std::int64_t pos = u.ColInt(0);
        while (u.Step() == SQLITE_ROW) {
        }
        return pos;
    }

    Status Touch(const Path& node) {
        Use u(c_[sTouch]);
        std::string parent = node.root() ? std::string() : node.Parent().str();
        u.Text(1, parent).Text(2, node.root() ? std::string_view() : std::string_view(node.last())).Int(3, seq_);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }

    Status RemoveNode(const std::string& parent, const std::string& key, int kind) {
        {
            Use u(c_[sDeleteSelf]);
            u.Text(1, parent).Text(2, key);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "removing");
        }
        if (!IsContainer(kind)) return {};
        std::string self = JoinPath(parent, key);
        {
            Use u(c_[sDeleteChildren]);
            u.Text(1, self);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "removing");
        }
        auto [lo, hi] = BelowRange(self);
        Use u(c_[sDeleteRange]);
        u.Text(1, lo).Text(2, hi);
        if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "removing");
        return {};
    }

    // One row; `depth` is the number of keys of the parent's path.
    Status Insert(const std::string& parent, std::string_view key, std::size_t depth, std::int64_t pos, int kind,
                  const Value& leaf, std::int64_t next) {
        Use u(c_[sInsert]);
        u.Text(1, parent).Text(2, key);
        std::string_view grand;
        if (depth > 0) {
            std::size_t cut = parent.rfind('/');
            grand = cut == std::string::npos ? std::string_view("") : std::string_view(parent).substr(0, cut);
        }
        if (depth > 0 && indexes_.Has(grand, key))
            u.Text(3, grand);
        else
            u.Null(3);
        u.Int(4, pos).Int(5, kind).Leaf(6, leaf);
        if (IsContainer(kind))
            u.Int(7, next);
        else
            u.Null(7);
        u.Int(8, seq_);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }

    Status InsertValue(const std::string& parent, std::string_view key, std::size_t depth, std::int64_t pos,
                       const Value& v) {
        int kind = KindOf(v);
        if (!IsContainer(kind)) return Insert(parent, key, depth, pos, kind, v, 0);
        if (Status s = Insert(parent, key, depth, pos, kind, Value(), static_cast<std::int64_t>(v.size()))) return s;
        return InsertChildren(JoinPath(parent, key), depth + 1, v);
    }

    Status InsertChildren(const std::string& self, std::size_t depth, const Value& v) {
        std::int64_t i = 0;
        if (v.is_array()) {
            for (const auto& e : v) {
                if (Status s = InsertValue(self, std::to_string(i), depth, i, e)) return s;
                ++i;
            }
            return {};
        }
        for (auto it = v.begin(); it != v.end(); ++it, ++i)
            if (Status s = InsertValue(self, it.key(), depth, i, *it)) return s;
        return {};
    }

    // Replaces a container with another by changing only the rows that differ: rewriting a record with one new
    // field costs one row, not the whole record.
    Status Rewrite(const std::string& parent, const std::string& key, std::size_t depth, const Row& self,
                   const Value& value) {
        std::string here = JoinPath(parent, key);
        struct Old {
            int kind;
            Value leaf;
            std::int64_t pos, next;
            bool kept = false;
        };
        std::unordered_map<std::string, Old> old;
        auto scan = [&](Use& u) -> Status {
            int rc;
            while ((rc = u.Step()) == SQLITE_ROW) {
                std::string id(u.ColText(0));
                id += '\0';
                id += u.ColText(1);
                int kind = static_cast<int>(u.ColInt(3));
                old.emplace(std::move(id), Old{kind, IsContainer(kind) ? Value() : RowValue(u, 3, 4), u.ColInt(2),
                                               u.ColInt(5)});
            }
            return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "reading");
        };
        {
            Use u(c_[sChildren]);
            u.Text(1, here);
            if (Status s = scan(u)) return s;
        }
        {
            auto [lo, hi] = BelowRange(here);
            Use u(c_[sRange]);
            u.Text(1, lo).Text(2, hi);
            if (Status s = scan(u)) return s;
        }
        if (self.kind == KindOf(value)) {
            Use u(c_[sSetNextVersion]);
            u.Text(1, parent).Text(2, key).Int(3, static_cast<std::int64_t>(value.size())).Int(4, seq_);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
        } else if (Status s = Rewrite(parent, key, depth, self.pos, value)) {
            return s;
        }
        if (Status s = Merge(here, depth + 1, value, old)) return s;
        for (auto& [id, row] : old) {
            if (row.kept) continue;
            std::size_t cut = id.find('\0');
            std::string rowParent = id.substr(0, cut), rowKey = id.substr(cut + 1);
            Use u(c_[sDeleteSelf]);
            u.Text(1, rowParent).Text(2, rowKey);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "removing");
        }
        return {};
    }

    template <class OldMap>
    Status Merge(const std::string& self, std::size_t depth, const Value& v, OldMap& old) {
        std::int64_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            std::string key = v.is_array() ? std::to_string(i) : it.key();
            const Value& child = *it;
            int kind = KindOf(child);
            std::int64_t next = child.is_structured() ? static_cast<std::int64_t>(child.size()) : 0;
            auto found = old.find(self + '\0' + key);
            if (found == old.end()) {
                if (Status s = InsertValue(self, key, depth, i, child)) return s;
                continue;
            }
            auto& row = found->second;
            row.kept = true;
            bool same = row.kind == kind && row.pos == i &&
                        (IsContainer(kind) ? row.next == next : SameValue(row.leaf, child));
            if (!same)
                if (Status s = Rewrite(self, key, depth, i, child)) return s;
            if (IsContainer(kind) && IsContainer(row.kind))
                if (Status s = Merge(JoinPath(self, key), depth + 1, child, old)) return s;
            if (IsContainer(kind) && !IsContainer(row.kind))
                if (Status s = InsertChildren(JoinPath(self, key), depth + 1, child)) return s;
        }
        return {};
    }

    // Rewrites one row in place.
    Status Rewrite(const std::string& parent, std::string_view key, std::size_t depth, std::int64_t pos,
                   const Value& v) {
        (void)depth;
        Use u(c_[sRewrite]);
        int kind = KindOf(v);
        u.Text(1, parent).Text(2, key).Int(3, pos).Int(4, kind).Leaf(5, v);
        if (IsContainer(kind))
            u.Int(6, static_cast<std::int64_t>(v.size()));
        else
            u.Null(6);
        u.Int(7, seq_);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }

    Status PutRoot(const Value& value) {
        if (!value.is_object() && !value.is_null())
            return Fail(Code::invalid_value, "the root holds an object of nodes, not a single value");
        if (Status s = c_.Exec(sDeleteAll, "removing")) return s;
        {
            Use u(c_[sToObject]);
            u.Text(1, "").Text(2, "").Int(3, seq_);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
        }
        if (value.is_null() || value.empty()) return {};
        std::int64_t i = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++i)
            if (Status s = InsertValue("", it.key(), 0, i, *it)) return s;
        Use u(c_[sSetNext]);
        u.Text(1, "").Text(2, "").Int(3, i);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }
};

// What opening a file came to.
struct Attempt {
    enum State { kReady, kDamaged, kUnusable };
    State state = kUnusable;
    Db db;
    std::string why;
};

Attempt Failed(Attempt::State state, std::string why) { return Attempt{state, nullptr, std::move(why)}; }

int Query(sqlite3* db, const char* sql, std::string* first = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW && first) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        *first = p ? p : "";
    }
    while (rc == SQLITE_ROW) rc = sqlite3_step(raw);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Attempt FailFrom(sqlite3* db, int rc, const char* doing) {
    std::string why = fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return Failed(IsDamageCode(rc) ? Attempt::kDamaged : Attempt::kUnusable, std::move(why));
}

// Checks the file's contents: SQLite's own check, then that it is our store (`fresh` for an empty file).
Attempt Check(sqlite3* db, bool& fresh) {
    std::string text;
    int rc = Query(db, "PRAGMA quick_check", &text);
    if (rc != SQLITE_OK) return FailFrom(db, rc, "checking");
    if (text != "ok") return Failed(Attempt::kDamaged, fmt::format("checking: {}", text));
    std::string appId, version, tables;
    if ((rc = Query(db, "PRAGMA application_id", &appId)) != SQLITE_OK ||
        (rc = Query(db, "PRAGMA user_version", &version)) != SQLITE_OK ||
        (rc = Query(db,
                    "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema WHERE name NOT LIKE "
                    "'sqlite_%' ORDER BY name)",
                    &tables)) != SQLITE_OK)
        return FailFrom(db, rc, "reading its header");
    fresh = tables.empty() && version == "0" && appId == "0";
    if (fresh) return Attempt{Attempt::kReady, nullptr, {}};
    if (appId != std::to_string(kApplicationId)) return Failed(Attempt::kDamaged, "it is not a database of the game");
    if (version != std::to_string(kSchemaVersion) || tables != "meta node node_order")
        return Failed(Attempt::kDamaged, "its layout is not the database's");
    std::string root;
    if (Query(db, "SELECT kind FROM node WHERE parent = '' AND key = ''", &root) != SQLITE_OK || root != "6")
        return Failed(Attempt::kDamaged, "its root node is missing");
    return Attempt{Attempt::kReady, nullptr, {}};
}

Attempt Connect(const fs::path& file, int flags) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return FailFrom(raw, rc, "opening");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    return Attempt{Attempt::kReady, std::move(db), {}};
}

Attempt TryOpen(const fs::path& file) {
    bool fresh = true;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // Checked through a connection that cannot write, which would change the bytes that are to be kept.
        Attempt check = Connect(file, SQLITE_OPEN_READONLY);
        if (check.state != Attempt::kReady) return check;
        sqlite3_db_config(check.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Attempt checked = Check(check.db.get(), fresh);
        if (checked.state != Attempt::kReady) return checked;
    }
    Attempt a = Connect(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (a.state != Attempt::kReady) return a;
    sqlite3* db = a.db.get();
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // WAL: readers never wait for the writer. NORMAL sync: a commit survives the game being killed;
    // only a power cut can take the last few commits, and never damages the file.
    // The game's process keeps the file to itself: with no other process to coordinate with, a transaction
    // takes no file locks and the log's index lives in memory (set before WAL mode starts, so no shared-memory
    // file is made). A second copy of the game on the same folder is told the store is busy.
    Query(db, "PRAGMA locking_mode = EXCLUSIVE");
    std::string mode;
    Query(db, "PRAGMA journal_mode = WAL", &mode);
    if (mode != "wal") return Failed(Attempt::kUnusable, fmt::format("its folder does not take a write-ahead log"));
    Query(db, "PRAGMA synchronous = NORMAL");

    Query(db, "PRAGMA cache_size = -16000");
    if (fresh) {
        std::string create = fmt::format("BEGIN IMMEDIATE; PRAGMA application_id = {}; PRAGMA user_version = {}; {} COMMIT;",
                                         kApplicationId, kSchemaVersion, kCreateSchema);
        char* err = nullptr;
        int rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, &err);
        std::string message = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        if (rc != SQLITE_OK) {
            Query(db, "ROLLBACK");
            return Failed(Attempt::kUnusable, fmt::format("creating: {}", message));
        }
    }
    return a;
}

bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    std::error_code ec;
    if (fs::exists(to, ec)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves a damaged file and its journal files to "<file>.damaged-YYYYMMDD-HHMMSS" (UTC, with a counter after it
// when that name is taken).
bool MoveAside(const fs::path& file, fs::path& moved, std::string& err) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = file.string() + ".damaged-" + stamp;
    for (int n = 1; n <= 100; ++n) {
        fs::path target = n == 1 ? base : fmt::format("{}-{}", base, n);
        if (!RenameNoReplace(file, target)) {
            if (errno == EEXIST) continue;
            err = std::strerror(errno);
            return false;
        }
        moved = target;
        std::error_code ec;
        fs::remove(file.string() + "-shm", ec);
        for (const char* suffix : {"-wal", "-journal"}) {
            fs::path side = file.string() + suffix;
            if (!fs::exists(side, ec)) continue;
            if (!RenameNoReplace(side, target.string() + suffix)) fs::remove(side, ec);
        }
        return true;
    }
    err = "too many damaged files of the same second";
    return false;
}

}  // namespace

struct SqliteStore::Impl {
    std::mutex mutex;
    Connection writer;  // one connection: requests are serialised by the mutex anyway
    fs::path file;
    Sequence sequence;
    IndexSet indexes;

    std::int64_t DataVersion() {
        Use u(writer[sDataVersion]);
        return u.Step() == SQLITE_ROW ? u.ColInt(0) : -2;
    }
};

SqliteStore::SqliteStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SqliteStore::~SqliteStore() = default;

const fs::path& SqliteStore::File() const { return impl_->file; }

Result<std::unique_ptr<SqliteStore>> SqliteStore::Open(const fs::path& file, std::string* notice) {
    if (notice) notice->clear();
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) return Fail(Code::unavailable, fmt::format("cannot create the folder of {}: {}", file.string(), ec.message()));

    Attempt a = TryOpen(file);
    if (a.state == Attempt::kDamaged) {
        std::string reason = a.why;
        a.db.reset();
        fs::path moved;
        std::string err;
        if (!MoveAside(file, moved, err))
            return Fail(Code::unavailable, fmt::format("{} is damaged ({}) and could not be moved aside: {}",
                                                       file.string(), reason, err));
        spdlog::warn("Database: {} was damaged ({}); moved it to {} and started a fresh one", file.string(), reason,
                     moved.string());
        if (notice)
            *notice = fmt::format("The game's database file was damaged, so a fresh one was started. The old file "
                                  "was kept as {}.", moved.filename().string());
        a = TryOpen(file);
    }
    if (a.state != Attempt::kReady) return Fail(Code::unavailable, fmt::format("cannot use {}: {}", file.string(), a.why));

    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->writer.db = std::move(a.db);
    if (int rc = impl->writer.Prepare(); rc != SQLITE_OK)
        return Fail(Code::unavailable, fmt::format("preparing {}: {}", file.string(), sqlite3_errmsg(impl->writer.db.get())));
    return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(impl)));
}

Status SqliteStore::Read(const std::function<Status(Reader&)>& fn) {
    std::lock_guard lock(impl_->mutex);
    Connection& c = impl_->writer;
    if (Status s = c.Exec(sBegin, "reading")) return s;
    SqlReader reader(c, impl_->indexes);
    Status result = fn(reader);
    c.Exec(sCommit, "reading");
    return result;
}

Status SqliteStore::Write(const std::function<Status(Writer&)>& fn) {
    std::lock_guard lock(impl_->mutex);
    Connection& w = impl_->writer;
    if (Status s = w.Exec(sBeginImmediate, "writing")) return s;
    // Someone else committed since our last commit: numbers of the current block may be in use.
    if (impl_->DataVersion() != impl_->sequence.dataVersion) impl_->sequence.next = impl_->sequence.end = 0;
    SqlWriter writer(w, impl_->indexes, impl_->sequence);
    Status result = fn(writer);
    if (!result) result = w.Exec(sCommit, "committing");
    if (result) {
        // The block taken in this transaction, if any, is undone with it.
        w.Exec(sRollback, "writing");
        impl_->sequence.next = impl_->sequence.end = 0;
        impl_->sequence.dataVersion = -1;
        return result;
    }
    impl_->sequence.dataVersion = impl_->DataVersion();
    return {};
}

Status SqliteStore::UseIndexes(const std::vector<OrderIndex>& indexes) {
    IndexSet wanted{indexes};
    std::string text = wanted.Text();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->indexes = wanted;
    }
    return Write([&](Writer& w) -> Status {
        auto stored = w.Mark("indexes");
        if (!stored) return stored.error();
        if (*stored == (text.empty() ? "none" : text)) return {};
        // Declarations changed: index exactly the rows they name now.
        Connection& c = impl_->writer;
        if (Status s = c.Exec(sClearGrand, "indexing")) return s;
        std::set<std::string> names;
        for (const auto& ix : indexes) names.insert(ix.child);
        for (const auto& name : names) {
            std::vector<std::string> parents;
            {
                Use u(c[sRowsNamed]);
                u.Text(1, name);
                int rc;
                while ((rc = u.Step()) == SQLITE_ROW) parents.emplace_back(u.ColText(0));
                if (rc != SQLITE_DONE) return c.Fault(rc, "indexing");
            }
            for (const auto& parent : parents) {
                if (parent.empty()) continue;
                std::size_t cut = parent.rfind('/');
                std::string grand = cut == std::string::npos ? std::string() : parent.substr(0, cut);
                if (!wanted.Has(grand, name)) continue;
                Use u(c[sSetGrand]);
                u.Text(1, parent).Text(2, name).Text(3, grand);
                if (int rc = u.Step(); rc != SQLITE_DONE) return c.Fault(rc, "indexing");
            }
        }
        return w.SetMark("indexes", text.empty() ? std::string("none") : text);
    });
}

}  // namespace database
