#pragma once
// The game's client of the online database: the same requests whether the tree is the embedded store in
// the player's folder or a server named with --server. Every request answers through a Task, so the game
// polls it from a routine and meets no thread. A refused or failed request faults with the tree's error
// text ("permission_denied: ...", "unavailable: connection lost"); while the connection is cut every
// request faults as a lost connection, for the embedded store too, so that offline play behaves alike.
//
// The embedded client runs each request at once on the calling thread and answers it with a finished task
// (a routine still sees it from the next frame), so a run without a server repeats exactly. The HTTP client
// speaks the protocol of docs/server.md ("Client") on a worker thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "database/Database.h"
#include "platform/Task.h"

namespace platform {

using database::Value;

/// What an ordered read asks: the children of a node by key, by value or by a child's value, between
/// inclusive bounds, the first or last n of them. Mirrors database::Query, and turns into URL parameters.
struct DbQuery {
    enum class Order { key, value, child };
    Order order = Order::key;
    std::string child;
    std::optional<Value> startAt, endAt, equalTo;
    std::size_t limitToFirst = 0, limitToLast = 0;

    static DbQuery ByKey() { return {}; }
    static DbQuery ByValue() {
        DbQuery q;
        q.order = Order::value;
        return q;
    }
    static DbQuery ByChild(std::string child) {
        DbQuery q;
        q.order = Order::child;
        q.child = std::move(child);
        return q;
    }
    DbQuery& LimitToLast(std::size_t n) { limitToLast = n; return *this; }
    DbQuery& LimitToFirst(std::size_t n) { limitToFirst = n; return *this; }
    DbQuery& StartAt(Value v) { startAt = std::move(v); return *this; }
    DbQuery& EndAt(Value v) { endAt = std::move(v); return *this; }
    DbQuery& EqualTo(Value v) { equalTo = std::move(v); return *this; }

    database::Query Build() const;
    /// "orderBy=...&limitToLast=..." with JSON values, percent-encoded.
    std::string UrlParams() const;
    /// The query that URL parameters describe; nullopt when they do not make one.
    static std::optional<DbQuery> FromParams(const std::function<std::optional<std::string>(const std::string&)>& param);
};

using TransactionFn = std::function<std::optional<Value>(const Value& current)>;

class DatabaseClient {
public:
    virtual ~DatabaseClient() = default;

    /// The node's value; null when nothing is stored there.
    virtual Task<Value> Get(std::string path) = 0;
    /// The children a query picks, as an object in the query's order.
    virtual Task<Value> Query(std::string path, DbQuery query) = 0;
    /// Writes complete with null.
    virtual Task<Value> Set(std::string path, Value value) = 0;
    virtual Task<Value> SetJson(std::string path, std::string json) = 0;
    virtual Task<Value> Update(std::string path, Value children) = 0;
    virtual Task<Value> Remove(std::string path) = 0;
    /// Completes with the new child's key (a string).
    virtual Task<Value> Push(std::string path, Value value) = 0;
    /// A read-modify-write of the node; completes with the value committed. `fn` may run more than once.
    virtual Task<Value> Transaction(std::string path, TransactionFn fn) = 0;

    using ChildCallback = std::function<void(const std::string& key, const Value& value)>;
    /// Calls back, from Pump, for each direct child of `path` added (changed, removed: with the value it had)
    /// from now on; children already there are not reported. 0 when it cannot listen. A server is watched by
    /// an event stream on a thread of the listener's own, so its changes arrive within a moment of their commit.
    virtual std::uint64_t Listen(std::string path, database::ChildEvent kind, ChildCallback callback) = 0;
    std::uint64_t OnChildAdded(std::string path, ChildCallback callback) {
        return Listen(std::move(path), database::ChildEvent::added, std::move(callback));
    }
    std::uint64_t OnChildChanged(std::string path, ChildCallback callback) {
        return Listen(std::move(path), database::ChildEvent::changed, std::move(callback));
    }
    std::uint64_t OnChildRemoved(std::string path, ChildCallback callback) {
        return Listen(std::move(path), database::ChildEvent::removed, std::move(callback));
    }
    virtual void RemoveListener(std::uint64_t id) = 0;
    /// Delivers pending listener calls on the calling thread (the game calls it once a frame).
    virtual void Pump() = 0;

    /// Who asks: the signed-in player's id (empty: nobody) and the token that proves it to a server.
    struct Credentials {
        std::function<std::string()> uid;
        std::function<std::string()> token;
    };
    void SetCredentials(Credentials c) {
        credentials_ = std::move(c);
        CredentialsChanged();
    }

    /// The embedded store in the player's folder.
    static std::unique_ptr<DatabaseClient> Local(std::shared_ptr<database::Database> db);
    /// A server at `baseUrl` ("http://host:port").
    static std::unique_ptr<DatabaseClient> Remote(std::string baseUrl);

protected:
    virtual void CredentialsChanged() {}
    std::string Uid() const { return credentials_.uid ? credentials_.uid() : std::string(); }
    std::string Token() const { return credentials_.token ? credentials_.token() : std::string(); }
    Credentials credentials_;
};

/// The entity tag of a value: a hash of its compact JSON, quoted, as the protocol sends it.
std::string DbEtag(const Value& value);
/// The same tag from the value's compact JSON, when that is at hand.
std::string DbEtagOfText(std::string_view text);

}  // namespace platform
