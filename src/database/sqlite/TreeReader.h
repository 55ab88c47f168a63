/*
 * Rebuilds JSON values from a table holding one row per node, found by its parent's path and its
 * own key. A single-row lookup answers for leaves, kinds and missing nodes; for a container the
 * rows below it are scanned as well and assembled parent by parent. Missing nodes come back as
 * null, kind-less or version 0 rather than as errors, while any other unexpected result code
 * becomes a fault. The class also serves as the base of the writer, so its own writing methods
 * refuse. `ReadKept` puts a cache in front and takes a connection only once the cache needs one.
 */
#pragma once
// Reads of the tree from its rows: values, versions and ordered queries.
#include <algorithm>
#include <unordered_map>

#include "database/ReadCache.h"
#include "database/sqlite/Sql.h"

namespace database::sqlite {

// Over the connection type of either store: SQLite's (Sql.h) or PostgreSQL's (postgres/Connection.h), which
// keep the same rows and answer the same statements.
template <class C>
class SqlReader : public Writer {
public:
    using Use = typename C::Use;
    SqlReader(C& c, const IndexSet& indexes) : c_(c), indexes_(indexes) {}

    // The node's own row; false when there is none.
    struct Row {
        int kind = kNull;
        Value leaf;
        // `pos` orders a node among its siblings; `next` holds a container's child count as a
        // whole write leaves it, and is what bounds the indexes of an array.
        std::int64_t pos = 0, next = 0;
    };
    // `row` may be null when only existence matters, and it is left as it was when no row is
    // found.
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

    // The root is taken to be an object without looking up its row, so an empty store reads as an
    // empty object, while any other missing node reads as null.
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
        // Maps a path to the container already placed in the tree under `top`. The pointers hold
        // only while the vectors around them stay put, which is why registration waits for a
        // finished group.
        std::unordered_map<std::string, Value*> containers;
        containers.emplace(self, &top);

        // Children wait here until their group ends, because rows need not arrive in sibling
        // order: by bytes the array key "10" comes before "2", and sorting on `pos` puts element 2
        // first again.
        struct Item {
            std::string key;
            std::int64_t pos;
            Value value;
        };
        std::string group;
        std::vector<Item> items;
        auto flush = [&] {
            if (items.empty()) return;
            // A group whose parent was not registered as a container is dropped.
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
                    // Element 2 of the array at "a/b" is registered as "a/b/2", the parent path
                    // that its own children's rows carry.
                    for (std::size_t k = 0; k < parent.size(); ++k)
                        if (parent[k].is_structured())
                            containers.emplace(JoinPath(group, std::to_string(k)), &parent[k]);
                } else {
                    for (auto m = parent.begin(); m != parent.end(); ++m)
                        if (m->is_structured()) containers.emplace(JoinPath(group, m.key()), &*m);
                }
            }
            items.clear();
        };
        // Flushes a group only when the next parent shows up, so the last one stays in `items` for
        // the caller to flush.
        auto scan = [&](Use& u) -> Status {
            int rc;
            while ((rc = u.Step()) == SQLITE_ROW) {
                std::string_view parent = u.ColText(0);
                if (parent != group) {
                    flush();
                    // Copied, since the column's text does not outlive the next step.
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
                // Direct children carry exactly `self` as parent and deeper rows a longer path,
                // hence two scans. By bytes a path such as "a-b" falls between "a" and "a/c", so
                // the rows wanted need not be adjacent.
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
        // No further row follows to push out the last group; without this its children would be
        // missing from the result.
        flush();
        return top;
    }

    // Reads one row at most: a container reports its kind with a null leaf, and a missing node
    // gives the default `NodeInfo`.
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

    // The largest number found on the node's row, its children's and all deeper ones: with 7, 12
    // and 9 the answer is 12. A change below therefore shows in each ancestor without their rows
    // being written.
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
        // Passes on both a fault and a missing node, whose version is 0, before the two scans
        // below.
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

    // A mark that was not set reads as an empty string, so a caller cannot tell it from one set to
    // empty.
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
    C& c_;
    const IndexSet& indexes_;

private:
    Result<std::vector<Candidate>> AllCandidates(const Path& path, const QuerySpec& spec);
    Result<std::vector<Candidate>> LastByKey(const std::string& self, std::size_t limit, bool* complete);
    Result<std::vector<Candidate>> LastByChild(const std::string& self, const std::string& child, std::size_t limit,
                                               bool* complete);
};

/// A read through the values kept in `cache`: those are answered from memory; anything else reads in a
/// transaction of a connection of `pool`, begun by `begin(connection)` when the read first asks it (every write
/// answered before is in it) and ended once `fn` is done.
template <class C, class Begin>
Status ReadKept(ReadCache& cache, ReaderPool<C>& pool, Begin begin, const std::function<Status(Reader&)>& fn) {
    // Declaration order matters: the reader refers to the connection and the index set, and being
    // declared last it is destroyed first.
    std::optional<typename ReaderPool<C>::Lease> lease;
    std::shared_ptr<const IndexSet> indexes;
    std::optional<SqlReader<C>> reader;
    // Runs when `read` first needs the database. On either failure the lease is dropped again, so
    // the commit at the end is skipped.
    auto open = [&]() -> Result<Reader*> {
        lease.emplace(pool);
        if (!lease->c) {
            lease.reset();
            return Fail(Code::unavailable, "reading: the database cannot be reached");
        }
        indexes = pool.Indexes();
        if (Status s = begin(*lease->c)) {
            lease.reset();
            return s;
        }
        return &reader.emplace(*lease->c, *indexes);
    };
    Status result;
    {
        // Scoped so that the cached read is gone before the transaction ends.
        CachedRead<decltype(open)> read(cache, open);
        result = fn(read);
    }
    // Runs whether or not `fn` succeeded, so the transaction is not left open on a leased
    // connection; the status returned is that of `fn`.
    if (lease) lease->c->Exec(sCommit, "reading");
    return result;
}

}  // namespace database::sqlite
