#pragma once
// The one way into the online database. Every operation starts a routine on the manager's lasting object;
// the routine hands the request to the database client, waits for its task once a frame (WaitTask), and
// then calls the caller's callback on the main thread: a snapshot or true on success, null or false on
// failure. Each operation answers the handle of its routine, so a caller may abandon it (StopProcess);
// its callback then never runs. Nothing here shows anything: the busy overlay and notices are the callers'.
//
//   RealtimeDatabaseManager::DownloadDatabase("PlayerBanned/", [](Snapshot s) {
//       if (!s || !s->HasValue()) return;   // failed, or nothing stored
//       for (auto& [id, banned] : s->value().items()) ...
//   });
//
// Paths are keys joined by "/"; empty segments are ignored, so "ArenaVer3//rankDatas/" names the same node
// as "ArenaVer3/rankDatas".
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Singleton.h"
#include "platform/DatabaseClient.h"

namespace redoubt {

using platform::Value;

/// What a read or a transaction found at a node.
class DataSnapshot {
public:
    DataSnapshot(std::string key, Value value) : key_(std::move(key)), value_(std::move(value)) {}
    const std::string& Key() const { return key_; }
    /// The value; null when nothing is stored at the node.
    const Value& value() const { return value_; }
    bool HasValue() const { return !value_.is_null(); }
    std::string GetRawJsonValue() const { return value_.dump(); }

private:
    std::string key_;
    Value value_;
};
using Snapshot = std::shared_ptr<const DataSnapshot>;

/// A node of the tree, and a query on its children once ordered.
class DatabaseReference {
public:
    explicit DatabaseReference(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    DatabaseReference Child(const std::string& key) const { return DatabaseReference(path_ + "/" + key); }

    DatabaseReference OrderByChild(std::string child) const { return With([&](auto& q) { q = platform::DbQuery::ByChild(child); }); }
    DatabaseReference OrderByKey() const { return With([](auto& q) { q = platform::DbQuery::ByKey(); }); }
    DatabaseReference OrderByValue() const { return With([](auto& q) { q = platform::DbQuery::ByValue(); }); }
    DatabaseReference LimitToLast(std::size_t n) const { return With([n](auto& q) { q.limitToLast = n; }); }
    DatabaseReference LimitToFirst(std::size_t n) const { return With([n](auto& q) { q.limitToFirst = n; }); }
    DatabaseReference StartAt(Value v) const { return With([&](auto& q) { q.startAt = v; }); }
    DatabaseReference EndAt(Value v) const { return With([&](auto& q) { q.endAt = v; }); }
    DatabaseReference EqualTo(Value v) const { return With([&](auto& q) { q.equalTo = v; }); }
    /// The query built so far; nullopt for a plain node.
    const std::optional<platform::DbQuery>& query() const { return query_; }

    /// Calls back (on the main thread, once a frame) for each child added from now on; 0 when it cannot.
    std::uint64_t ChildAdded(platform::DatabaseClient::ChildCallback callback) const;
    static void RemoveListener(std::uint64_t id);

private:
    template <class F>
    DatabaseReference With(F&& f) const {
        DatabaseReference r = *this;
        if (!r.query_) r.query_ = platform::DbQuery::ByKey();
        f(*r.query_);
        return r;
    }
    std::string path_;
    std::optional<platform::DbQuery> query_;
};

/// Waits in a routine until a task has finished in any way: `co_await WaitTask(task);`.
template <class T>
auto WaitTask(platform::Task<T> task) {
    return engine::Until([task] { return task.IsDone(); });
}

class RealtimeDatabaseManager final : public LastingService<RealtimeDatabaseManager> {
public:
    static constexpr const char* kObjectName = "RealtimeDatabaseManager - System";

    /// The database client; null until the start hook has run.
    platform::DatabaseClient* realtimeDatabase = nullptr;

    using BoolCallback = std::function<void(bool)>;
    using SnapshotCallback = std::function<void(Snapshot)>;

    static engine::RoutineId UploadDatabaseJson(std::string path, std::string json, BoolCallback callback);
    /// A null value removes the node.
    static engine::RoutineId UploadDatabase(std::string path, Value obj, BoolCallback callback);
    static engine::RoutineId DeleteDatabase(std::string path, BoolCallback callback);
    static engine::RoutineId DownloadDatabase(std::string path, SnapshotCallback callback);
    static engine::RoutineId DownloadQuery(DatabaseReference query, SnapshotCallback callback);
    /// `transaction` must depend only on the value it is given; it may run again.
    static engine::RoutineId RunTransaction(std::string path, platform::TransactionFn transaction,
                                            SnapshotCallback callback);
    static std::optional<DatabaseReference> GetReference(std::string path);
    /// Stops the routine; its callback never runs. A write already sent is not recalled.
    static void StopProcess(engine::RoutineId handle);

    /// Why the last request that failed did so ("permission_denied: ...", "unavailable: connection lost").
    static const std::string& lastError() { return lastError_; }

    /// Makes the manager's object when there is none (the start-up does it before the first scene).
    static RealtimeDatabaseManager* Create();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine IEWrite(std::function<platform::Task<Value>(platform::DatabaseClient&)> start, BoolCallback cb);
    /// Starts a write on the running manager, or answers false at once when there is none.
    static engine::RoutineId StartWrite(std::function<platform::Task<Value>(platform::DatabaseClient&)> start,
                                        BoolCallback callback);
    engine::Routine IERead(std::function<platform::Task<Value>(platform::DatabaseClient&)> start, std::string key,
                           SnapshotCallback cb);
    engine::Routine IETransaction(std::string path, platform::TransactionFn fn, SnapshotCallback cb);
    static inline std::string lastError_;
};

/// What a download brought: the body as text and bytes, and the response headers.
struct DownloadHandler {
    std::string text;
    std::vector<unsigned char> data;
    std::map<std::string, std::string> headers;
};

/// Fetches files by URL with progress, on the same pattern as the database manager.
class Downloader final : public LastingService<Downloader> {
public:
    /// `onProcess` (may be null) gets the progress 0..1 once a frame; `callBack` (may be null) the download or
    /// null: an error, an empty body, or an HTML page ("<!DOCTYPE" anywhere). Without a Downloader nothing
    /// starts and the answer is a null handle.
    static engine::RoutineId Download(std::string url, std::function<void(float)> onProcess,
                                      std::function<void(std::shared_ptr<DownloadHandler>)> callBack);
    /// Posts a web form; `callback` receives true when the request failed.
    static engine::RoutineId Upload(std::string url, std::map<std::string, std::string> form,
                                    std::function<void(bool failed)> callback);
    static Downloader* Create();

private:
    engine::Routine IEDownload(std::string url, std::function<void(float)> onProcess,
                               std::function<void(std::shared_ptr<DownloadHandler>)> callBack);
    engine::Routine IEUpload(std::string url, std::map<std::string, std::string> form, std::function<void(bool)> cb);
};

/// A component without behaviour, kept for scenes that carry one.
class MessengerManager final : public engine::Component {};

}  // namespace redoubt
