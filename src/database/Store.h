#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/Path.h"
#include "database/Value.h"

namespace database {

/// What a query asks of the children of one node. Children are ordered by their key, by their own value or by
/// the value of one of their descendants (`child`), ties always by key (CompareValues, CompareKeys). The bounds
/// are inclusive; a bound's key, when given, places it among children of an equal value. `limit` children are
/// kept from the start of that order, or from its end when `fromEnd`; 0 keeps them all.
struct QuerySpec {
    enum class Order { key, value, child };
    struct Bound {
        Value value;  ///< for Order::key, the key as a string
        std::optional<std::string> key;
    };

    Order order = Order::key;
    Path child;
    std::optional<Bound> start, end;
    std::size_t limit = 0;
    bool fromEnd = false;
};

/// The children a query selected, in its order.
using Children = std::vector<std::pair<std::string, Value>>;

/// What is stored at one node, without its children.
struct NodeInfo {
    enum class Kind { absent, null, boolean, number, string, array, object };
    Kind kind = Kind::absent;
    Value leaf;  ///< the value of a leaf; null for arrays and objects
};

/// A declaration that queries order the children of some nodes by one of their own children: `parent` is a
/// path pattern whose "$" keys match any key, `child` the child's key. Stores keep such values in an index, so
/// that "the last 50 of 10,000 by wave" reads 50 entries; any other order by child reads every child.
struct OrderIndex {
    std::vector<std::string> parent;
    std::string child;
};

/// A node's whole value with its compact JSON text, made once: what a read answered from memory shares, so that
/// its answer copies bytes instead of making them again.
struct KeptValue {
    Value value;
    std::string json;
    /// What a server derives from the text once for all who read it (its HTTP tag), made by the first who needs
    /// it: `Derived(fn)` answers fn(json), calling fn only once.
    template <class Fn>
    const std::string& Derived(Fn&& fn) const {
        std::call_once(derivedOnce_, [&] { derived_ = fn(json); });
        return derived_;
    }

private:
    mutable std::once_flag derivedOnce_;
    mutable std::string derived_;
};
using Kept = std::shared_ptr<const KeptValue>;
inline Kept MakeKept(Value value) {
    auto kept = std::make_shared<KeptValue>();
    kept->json = value.dump();
    kept->value = std::move(value);
    return kept;
}

/// Reads of one consistent state of the tree. A store may answer Get from values it keeps in memory (each one
/// a whole committed state) until the read asks anything else; reads that must agree with each other ask the
/// other thing first (Version, Position).
class Reader {
public:
    virtual ~Reader() = default;
    /// The whole value at `path`; null when nothing is there.
    virtual Result<Value> Get(const Path& path) = 0;
    /// Get with the value's JSON text; a store that keeps values answers it from memory without a copy.
    virtual Result<Kept> GetKept(const Path& path) {
        auto v = Get(path);
        if (!v) return v.error();
        return MakeKept(std::move(*v));
    }
    virtual Result<NodeInfo> Info(const Path& path) = 0;
    virtual Result<std::size_t> ChildCount(const Path& path) = 0;
    /// A number that changes whenever anything at or below `path` is written; 0 while nothing is there.
    virtual Result<std::uint64_t> Version(const Path& path) = 0;
    virtual Result<Children> Query(const Path& path, const QuerySpec& spec) = 0;
    /// A setting of the store itself (not part of the tree); empty when unset.
    virtual Result<std::string> Mark(std::string_view name) = 0;
    /// The number of the last commit under the top-level key `key` that this state includes, in a store with a
    /// feed (Store::Follow); the commits under each top-level key are numbered 1, 2, 3... in the order they
    /// happen, and every node lies under one such key.
    Result<std::uint64_t> Position(std::string_view key) {
        auto mark = Mark("seq/" + std::string(key));
        if (!mark) return mark.error();
        return static_cast<std::uint64_t>(std::strtoull(mark->c_str(), nullptr, 10));
    }
};

/// The state of a write transaction: reads see the writes made so far.
class Writer : public Reader {
public:
    /// Replaces the node at `path` with `value` (already checked with CheckValue), creating missing parents as
    /// objects and turning a leaf parent into one; null removes the node. Below an array only an existing
    /// element can be replaced (null makes it a null element): arrays change length only when written whole.
    virtual Status Put(const Path& path, const Value& value) = 0;
    virtual Status SetMark(std::string_view name, std::string_view value) = 0;
};

/// The writes of one commit, as its transaction made them (paths and the values put there, null removing).
using Puts = std::vector<std::pair<Path, Value>>;
/// Receives the commits of a shared store, those of each top-level key in their order: the key, the commit's
/// number among that key's commits and its writes below the key, or no writes when those are no longer known
/// (the follower fell too far behind; or the database was lost and came back, with the number 0), which asks
/// the receiver to read the key's nodes again, whatever it heard before. Commits of different keys have no
/// order between them.
using Feed = std::function<void(const std::string& key, std::uint64_t position, const Puts* puts)>;
/// Whether the receiver of a feed holds anything that a commit's writes under the top-level key `key` would be
/// applied to; a store may report the commits of a key it answers false for without their writes (as unknown),
/// and save reading them.
using Heeds = std::function<bool(const std::string& key)>;

/// While one lives on a thread, the stores answer that thread's requests only from what they hold in memory: one
/// that would have to ask the database or the file fails at once (`unavailable`) and marks the scope missed, so
/// that the caller asks again without one. For a thread that must never wait on the store.
class MemoryOnly {
public:
    MemoryOnly() : outer_(current_) { current_ = this; }
    ~MemoryOnly() { current_ = outer_; }
    MemoryOnly(const MemoryOnly&) = delete;
    MemoryOnly& operator=(const MemoryOnly&) = delete;

    bool Missed() const { return missed_; }
    /// Asked by a store before it waits: whether a scope forbids that on this thread (it is then marked missed).
    static bool Refuses() {
        if (!current_) return false;
        current_->missed_ = true;
        return true;
    }
    static Error Refusal() { return Fail(Code::unavailable, "the answer is not in memory"); }

private:
    inline static thread_local MemoryOnly* current_ = nullptr;
    MemoryOnly* outer_;
    bool missed_ = false;
};

/// Where the tree is kept. Every call is one transaction of the store; a failed one leaves no trace. The tree
/// knows nothing of access rules: those are the Database's. Members may be called from any thread.
class Store {
public:
    virtual ~Store() = default;
    virtual Status Read(const std::function<Status(Reader&)>& fn) = 0;
    /// Runs `fn` in one write transaction and commits when it answers ok; reads through the writer see the
    /// transaction's own writes. A store may run `fn` more than once before it commits (each run from the
    /// state before it), so it must start afresh each time; only the last run's work is committed.
    virtual Status Write(const std::function<Status(Writer&)>& fn) = 0;
    /// Replaces the order indexes the store keeps; the first call after a change of declarations rebuilds them.
    virtual Status UseIndexes(const std::vector<OrderIndex>& indexes) = 0;

    /// Whether other processes write this store too; such a store reports every commit, its own and theirs,
    /// through Follow.
    virtual bool Shared() const { return false; }
    /// Whether a transaction that met another writer runs its function again inside the write instead of
    /// reading again: so it is over a shared store, and over one whose writes take their turns in the order they
    /// came, where a read outside would meet every write queued behind it again and again.
    virtual bool RetriesInWrite() const { return Shared(); }
    /// Starts reporting each commit made after the current one to `feed`, on a thread of the store; an empty
    /// feed stops it (and waits until no report is running). Only a shared store reports anything. `heeds`, when
    /// given, is asked on that thread before each report.
    virtual void Follow(Feed feed, Heeds heeds = {}) {
        (void)feed;
        (void)heeds;
    }
    /// Reports at once, on the calling thread, the commits made until now that were not reported yet.
    virtual Status CatchUp() { return {}; }
};

}  // namespace database
