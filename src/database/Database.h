#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "database/Rules.h"
#include "database/Store.h"
#include "database/Value.h"

namespace database {

/// Which children of a node a query picks, built in one line:
/// `Query::ByChild("wave").LimitToLast(50)`, `Query::ByKey().StartAt("m").EndAt("n")`.
/// Bounds are inclusive; for ByKey they are keys (strings). A misbuilt query (two limits, a bound beside
/// EqualTo, a malformed child path) is refused when it runs, with invalid_query.
class Query {
public:
    static Query ByKey();
    static Query ByValue();
    /// By the value at `child` below each child ("wave", or "stats/wave"); a child without it counts as null.
    static Query ByChild(std::string_view child);

    Query& StartAt(Value value, std::optional<std::string> key = std::nullopt);
    Query& EndAt(Value value, std::optional<std::string> key = std::nullopt);
    Query& EqualTo(Value value, std::optional<std::string> key = std::nullopt);
    Query& LimitToFirst(std::size_t n);
    Query& LimitToLast(std::size_t n);

private:
    friend class Database;
    QuerySpec spec_;
    std::string child_;
    std::string misuse_;
    bool equal_ = false;
};

enum class ChildEvent { added, changed, removed };

/// Called with a child's key and its value (for `removed`, the value it had).
using ChildCallback = std::function<void(const std::string& key, const Value& value)>;
using ListenerId = std::uint64_t;

/// The operations the game and the server make on the tree. Every operation checks its path and value, then the
/// access rules for `auth`, and runs as one transaction of the store: it happens whole or not at all, and a
/// refused or failed request changes nothing. Nothing throws; every failure is an Error. Members may be called
/// from any thread; listener callbacks run only inside Pump.
class Database {
public:
    struct Options {
        std::filesystem::path file;   ///< the store's file (SqliteStore::kFileName in the player's folder)
        std::filesystem::path rules;  ///< the access rules; empty: only the operator may read or write
        std::filesystem::path seed;   ///< JSON object of root nodes written into a fresh store; empty: none
        int readers = 0;              ///< connections of their own for reads (a server's); 0: the writer's
        /// A PostgreSQL database ("postgresql://...") to keep the tree in instead of `file`, shared with every
        /// other server on it; empty: the SQLite file.
        std::string store;
    };

    /// Opens the store (the embedded file, or the database of `store`), loads the rules and seeds a fresh store. `notice` receives a sentence for the
    /// player when the store's file was damaged and set aside, and is cleared otherwise.
    static Result<std::unique_ptr<Database>> Open(const Options& options, std::string* notice = nullptr);

    Database(std::unique_ptr<Store> store, Rules rules);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Writes `seed` (an object of root nodes) as the operator, once in the store's life: a store that has been
    /// seeded before keeps what it holds. Answers whether it wrote.
    Result<bool> Seed(const Value& seed);

    /// The value at `path`; null when nothing is stored there.
    Result<Value> Get(const Auth& auth, std::string_view path);
    /// Get with the value's compact JSON text, shared with the values a server's store keeps in memory (a read
    /// answered from there copies neither).
    Result<Kept> GetKept(const Auth& auth, std::string_view path);
    /// Replaces the node at `path` with `value`; null removes it. Members holding null are dropped: null is what
    /// an absent node reads as.
    Status Set(const Auth& auth, std::string_view path, Value value);
    /// Set with the value given as JSON text.
    Status SetJson(const Auth& auth, std::string_view path, std::string_view json);
    /// Sets several nodes at once: `children` maps paths relative to `path` ("a", "a/b") to their new values,
    /// null removing. All of them are written or none; no path may lie below another.
    Status Update(const Auth& auth, std::string_view path, const Value& children);
    Status Remove(const Auth& auth, std::string_view path);
    /// Adds `value` as a new child of `path` under a fresh key that sorts after every key this process made
    /// before (time first, then a counter and random digits), and answers the key.
    Result<std::string> Push(const Auth& auth, std::string_view path, Value value);

    /// The children of `path` that `query` picks, as an object whose members are in the query's order.
    Result<Value> Query(const Auth& auth, std::string_view path, const database::Query& query);

    /// Reads the node, hands its value (null when absent) to `fn` and writes what `fn` answers if nothing was
    /// written at or below the node in between; otherwise reads again and retries, up to 25 attempts in all.
    /// `fn` must depend only on its argument and must not write to the database (over a shared store its second
    /// run is inside the write, which then commits). Answers the value committed; an answer equal to the value read
    /// commits without writing. `fn` answering nothing ends it with `aborted`; too many conflicts with
    /// `conflict`.
    Result<Value> Transaction(const Auth& auth, std::string_view path,
                              const std::function<std::optional<Value>(const Value& current)>& fn);

    /// Listens to the direct children of `path`: after each committed write through this database that adds,
    /// changes or removes one of them, the callback is queued, and Pump delivers it. Children present when the
    /// listener starts are not reported. Needs read access to `path`.
    Result<ListenerId> OnChildAdded(const Auth& auth, std::string_view path, ChildCallback callback);
    Result<ListenerId> OnChildChanged(const Auth& auth, std::string_view path, ChildCallback callback);
    Result<ListenerId> OnChildRemoved(const Auth& auth, std::string_view path, ChildCallback callback);
    /// Stops a listener; its queued callbacks are dropped. Unknown ids are ignored.
    void RemoveListener(ListenerId id);
    /// Delivers the queued listener callbacks on the calling thread, in the order of the writes, and answers
    /// how many ran.
    std::size_t Pump();

    /// The clock the rules read as `now`, in milliseconds since 1970 (UTC); the system clock by default.
    void SetClock(std::function<std::int64_t()> clock);

    Store& store();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;

    Result<ListenerId> Listen(const Auth& auth, std::string_view path, ChildEvent kind, ChildCallback callback);
};

}  // namespace database
