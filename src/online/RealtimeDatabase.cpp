/*
 * Turns database and HTTP requests into routines that report through callbacks. The static
 * functions find the running manager, wrap the request in a function object and pass it to a
 * coroutine (IEWrite, IERead or IETransaction), which starts the task, waits for it and answers.
 * Start must run first, since it sets the client that requests use and Update pumps. The reason of
 * a failed request goes into the one shared lastError_, which a later failure overwrites and a
 * success does not clear. Downloader follows the same pattern for HTTP but keeps no error text.
 */
#include "online/RealtimeDatabase.h"

#include "engine/app/Engine.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "online/OnlinePlatform.h"
#include "online/OnlineUi.h"
#include "platform/Http.h"

namespace redoubt {

REGISTER_COMPONENT(RealtimeDatabaseManager)
REGISTER_COMPONENT(Downloader)
REGISTER_COMPONENT(MessengerManager)


namespace {
// Gives the last non-empty segment of a path, used as the key of a snapshot. Trailing slashes are
// skipped first: in "a/b//" `end` is 2 and `start` is 1, so one character from index 2 is taken,
// "b". A path without a slash is its own key; an empty path or one of slashes alone gives an empty
// key.
std::string LastKey(const std::string& path) {
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return {};
    size_t start = path.find_last_of('/', end);
    return path.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}
}  // namespace

std::uint64_t DatabaseReference::ChildAdded(platform::DatabaseClient::ChildCallback callback) const {
    auto* m = RealtimeDatabaseManager::Instance();
    if (!m || !m->realtimeDatabase) return 0;
    return m->realtimeDatabase->OnChildAdded(path_, std::move(callback));
}

void DatabaseReference::RemoveListener(std::uint64_t id) {
    if (auto* m = RealtimeDatabaseManager::Instance(); m && m->realtimeDatabase) m->realtimeDatabase->RemoveListener(id);
}

RealtimeDatabaseManager* RealtimeDatabaseManager::Create() {
    // Calling this again returns the existing manager. Without an engine there is no scene to hold
    // the object, so the answer is null.
    if (Instance()) return Instance();
    auto* e = engine::Engine::Get();
    if (!e) return nullptr;
    return e->scene().CreateObject(kObjectName)->Add<RealtimeDatabaseManager>();
}

void RealtimeDatabaseManager::Awake() { LastingService::Awake(); }

void RealtimeDatabaseManager::Start() {
    // A duplicate leaves before it takes the client, so its pointer stays null and its Update
    // pumps nothing.
    if (duplicate()) return;
    realtimeDatabase = &OnlinePlatform::Get().client();
    // A damaged store was set aside when it opened: the player hears of it in the first scene with a notice.
    if (std::string file = OnlinePlatform::Get().TakeSetAside(); !file.empty())
        StartNotices::Add(language::Format(onlineui::Text("notice_databaseDamaged"), {file}));
    // The player's key is read now rather than at the first sign-in, so a damaged one is told here too.
    OnlinePlatform::Get().identity();
}

void RealtimeDatabaseManager::Update() {
    if (realtimeDatabase) realtimeDatabase->Pump();
}

// The common body of all writes: `start` receives the client and returns the task, so set, JSON
// set and remove differ only in the function passed in. The parameters are taken by value because
// the coroutine outlives the call that created it.
engine::Routine RealtimeDatabaseManager::IEWrite(std::function<platform::Task<Value>(platform::DatabaseClient&)> start,
                                                 BoolCallback cb) {
    if (!realtimeDatabase) {
        lastError_ = "unavailable: the database is not ready";
        if (cb) cb(false);
        co_return;
    }
    // Writes are always handed to the client, reachable or not: the answer follows its task.
    platform::Task<Value> task = start(*realtimeDatabase);
    co_await WaitTask(task);
    // The reason is stored before the callback runs, so a callback that receives false can read
    // lastError() at once.
    if (!task.IsCompleted()) lastError_ = task.Error();
    if (cb) cb(task.IsCompleted());
}

engine::Routine RealtimeDatabaseManager::IERead(std::function<platform::Task<Value>(platform::DatabaseClient&)> start,
                                                std::string key, SnapshotCallback cb) {
    // Unlike a write, a read fails at once while the network is unreachable. If the client is
    // missing as well, the message names the client rather than the connection.
    if (!platform::Network::Reachable() || !realtimeDatabase) {
        lastError_ = realtimeDatabase ? platform::kConnectionLost : "unavailable: the database is not ready";
        if (cb) cb(nullptr);
        co_return;
    }
    platform::Task<Value> task = start(*realtimeDatabase);
    co_await WaitTask(task);
    if (!task.IsCompleted()) {
        lastError_ = task.Error();
        if (cb) cb(nullptr);
        co_return;
    }
    // A task that completes with a null value still yields a snapshot, one whose HasValue() is
    // false; the null pointer is kept for failures.
    if (cb) cb(std::make_shared<DataSnapshot>(key, task.Result()));
}

engine::Routine RealtimeDatabaseManager::IETransaction(std::string path, platform::TransactionFn fn, SnapshotCallback cb) {
    if (!realtimeDatabase) {
        lastError_ = "unavailable: the database is not ready";
        if (cb) cb(nullptr);
        co_return;
    }
    // As with writes, reachability is not tested here and the task decides the outcome. `path` is
    // passed without a move because the snapshot's key is taken from it after the wait.
    platform::Task<Value> task = realtimeDatabase->Transaction(path, std::move(fn));
    co_await WaitTask(task);
    if (!task.IsCompleted()) {
        lastError_ = task.Error();
        if (cb) cb(nullptr);
        co_return;
    }
    if (cb) cb(std::make_shared<DataSnapshot>(LastKey(path), task.Result()));
}

engine::RoutineId RealtimeDatabaseManager::StartWrite(std::function<platform::Task<Value>(platform::DatabaseClient&)> start,
                                                      BoolCallback callback) {
    // With no manager there is nothing to run a routine on, so the callback gets false inside this
    // call and the handle is empty. A caller must therefore be ready for the answer before it has
    // stored the handle. A manager that has no client yet is handled by IEWrite instead.
    auto* m = Instance();
    if (!m) {
        lastError_ = "unavailable: the database is not ready";
        if (callback) callback(false);
        return {};
    }
    return m->StartRoutine(m->IEWrite(std::move(start), std::move(callback)));
}

engine::RoutineId RealtimeDatabaseManager::UploadDatabaseJson(std::string path, std::string json, BoolCallback callback) {
    // Path and text are moved into the lambda, which the routine keeps, so nothing refers back to
    // the caller's strings when the request is made.
    return StartWrite(
        [path = std::move(path), json = std::move(json)](platform::DatabaseClient& c) { return c.SetJson(path, json); },
        std::move(callback));
}

engine::RoutineId RealtimeDatabaseManager::UploadDatabase(std::string path, Value obj, BoolCallback callback) {
    return StartWrite([path = std::move(path), obj = std::move(obj)](platform::DatabaseClient& c) { return c.Set(path, obj); },
                      std::move(callback));
}

engine::RoutineId RealtimeDatabaseManager::DeleteDatabase(std::string path, BoolCallback callback) {
    return StartWrite([path = std::move(path)](platform::DatabaseClient& c) { return c.Remove(path); }, std::move(callback));
}

engine::RoutineId RealtimeDatabaseManager::DownloadDatabase(std::string path, SnapshotCallback callback) {
    auto* m = Instance();
    // A call made before the client is set is answered here, without starting a routine;
    // DownloadQuery leaves that case to IERead.
    if (!m || !m->realtimeDatabase) {
        lastError_ = "unavailable: the database is not ready";
        if (callback) callback(nullptr);
        return {};
    }
    // The key must be taken before the next statement moves `path` into the lambda.
    std::string key = LastKey(path);
    return m->StartRoutine(
        m->IERead([path = std::move(path)](platform::DatabaseClient& c) { return c.Get(path); }, key, std::move(callback)));
}

engine::RoutineId RealtimeDatabaseManager::DownloadQuery(DatabaseReference query, SnapshotCallback callback) {
    auto* m = Instance();
    if (!m) {
        lastError_ = "unavailable: the database is not ready";
        if (callback) callback(nullptr);
        return {};
    }
    std::string key = LastKey(query.path());
    return m->StartRoutine(m->IERead(
        [query](platform::DatabaseClient& c) {
            // A reference with an order, a bound or a limit runs as a query, a plain one as a
            // simple read. A limit alone is enough: LimitToLast(5) on a plain node becomes a query
            // ordered by key. The OrderBy functions replace the whole query, so they belong before
            // limits and bounds in a chain.
            return query.query() ? c.Query(query.path(), *query.query()) : c.Get(query.path());
        },
        key, std::move(callback)));
}

engine::RoutineId RealtimeDatabaseManager::RunTransaction(std::string path, platform::TransactionFn transaction,
                                                          SnapshotCallback callback) {
    auto* m = Instance();
    if (!m) {
        lastError_ = "unavailable: the database is not ready";
        if (callback) callback(nullptr);
        return {};
    }
    return m->StartRoutine(m->IETransaction(std::move(path), std::move(transaction), std::move(callback)));
}

std::optional<DatabaseReference> RealtimeDatabaseManager::GetReference(std::string path) {
    auto* m = Instance();
    // An empty optional means that the client is not ready. No request is made here, and
    // lastError() is left as it was.
    if (!m || !m->realtimeDatabase) return std::nullopt;
    return DatabaseReference(std::move(path));
}

void RealtimeDatabaseManager::StopProcess(engine::RoutineId handle) {
    // The empty handle returned by a request that could not start is accepted, so callers may pass
    // on what they got without a test.
    if (!handle) return;
    if (auto* m = Instance()) m->StopRoutine(handle);
}

// ---- Downloader ----

Downloader* Downloader::Create() {
    if (Instance()) return Instance();
    auto* e = engine::Engine::Get();
    if (!e) return nullptr;
    return e->scene().CreateObject("Downloader")->Add<Downloader>();
}

engine::RoutineId Downloader::Download(std::string url, std::function<void(float)> onProcess,
                                       std::function<void(std::shared_ptr<DownloadHandler>)> callBack) {
    auto* d = Instance();
    // The callback is not called in this case, unlike with the database requests, so a caller that
    // waits for an answer has to look at the handle.
    if (!d) return {};
    return d->StartRoutine(d->IEDownload(std::move(url), std::move(onProcess), std::move(callBack)));
}

engine::Routine Downloader::IEDownload(std::string url, std::function<void(float)> onProcess,
                                       std::function<void(std::shared_ptr<DownloadHandler>)> callBack) {
    platform::Task<platform::HttpResponse> task = platform::Http::Get(url);
    bool told = false;
    // The task is polled here rather than through WaitTask so that progress can be reported
    // between frames. `told` remembers whether the loop made any report.
    while (!task.IsDone()) {
        if (onProcess) onProcess(task.Progress());
        told = true;
        co_await engine::NextFrame();
    }
    // A download that ended before its first frame still tells its progress once: full when it arrived, as far
    // as it got when it failed.
    if (onProcess && task.IsCompleted()) onProcess(1.0f);
    else if (onProcess && !told) onProcess(task.Progress());
    std::shared_ptr<DownloadHandler> result;
    // Both tests are needed: a task also completes when the server answers with an error status,
    // and Result() is read only after completion.
    if (task.IsCompleted() && task.Result().ok()) {
        const auto& r = task.Result();
        // Progress 1.0 has already been reported when a body is refused here, so only a non-null
        // handler tells the caller that the download is usable.
        if (!r.body.empty() && r.body.find("<!DOCTYPE") == std::string::npos) {
            result = std::make_shared<DownloadHandler>();
            result->text = r.body;
            result->data.assign(r.body.begin(), r.body.end());
            result->headers = r.headers;
        }
    }
    // Nothing is logged here: a failure is the caller's to tell.
    if (callBack) callBack(result);
}

engine::RoutineId Downloader::Upload(std::string url, std::map<std::string, std::string> form,
                                     std::function<void(bool failed)> callback) {
    auto* d = Instance();
    if (!d) return {};
    return d->StartRoutine(d->IEUpload(std::move(url), std::move(form), std::move(callback)));
}

engine::Routine Downloader::IEUpload(std::string url, std::map<std::string, std::string> form, std::function<void(bool)> cb) {
    platform::HttpRequest req;
    req.method = "POST";
    req.url = std::move(url);
    req.contentType = "application/x-www-form-urlencoded";
    for (auto& [k, v] : form) {
        // The separator is added only once the body has text, so {a: 1, b: 2} becomes "a=1&b=2"
        // with no leading "&". Key and value are escaped separately, before "=" is put between
        // them, which keeps the separators themselves plain. The map sends its keys in sorted
        // order.
        if (!req.body.empty()) req.body += '&';
        req.body += platform::Http::Escape(k) + "=" + platform::Http::Escape(v);
    }
    platform::Task<platform::HttpResponse> task = platform::Http::Send(std::move(req));
    co_await WaitTask(task);
    // True means failure here, the opposite of the database's BoolCallback. The order of the tests
    // keeps Result() from being read on a task that did not complete.
    bool failed = !task.IsCompleted() || !task.Result().ok();
    if (cb) cb(failed);
}

}  // namespace redoubt
