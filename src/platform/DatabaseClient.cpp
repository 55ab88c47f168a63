#include "platform/DatabaseClient.h"

#include <sodium.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "platform/Http.h"

namespace platform {

using database::Auth;

database::Query DbQuery::Build() const {
    database::Query q = order == Order::key     ? database::Query::ByKey()
                        : order == Order::value ? database::Query::ByValue()
                                                : database::Query::ByChild(child);
    if (equalTo) q.EqualTo(*equalTo);
    if (startAt) q.StartAt(*startAt);
    if (endAt) q.EndAt(*endAt);
    if (limitToFirst) q.LimitToFirst(limitToFirst);
    if (limitToLast) q.LimitToLast(limitToLast);
    return q;
}

std::string DbQuery::UrlParams() const {
    std::string out = "orderBy=";
    out += Http::Escape(order == Order::key ? "$key" : order == Order::value ? "$value" : child);
    auto add = [&](const char* name, const std::string& v) { out += std::string("&") + name + "=" + Http::Escape(v); };
    if (startAt) add("startAt", startAt->dump());
    if (endAt) add("endAt", endAt->dump());
    if (equalTo) add("equalTo", equalTo->dump());
    if (limitToFirst) add("limitToFirst", std::to_string(limitToFirst));
    if (limitToLast) add("limitToLast", std::to_string(limitToLast));
    return out;
}

std::optional<DbQuery> DbQuery::FromParams(const std::function<std::optional<std::string>(const std::string&)>& param) {
    auto orderBy = param("orderBy");
    if (!orderBy) return std::nullopt;
    DbQuery q;
    if (*orderBy == "$key") q.order = Order::key;
    else if (*orderBy == "$value") q.order = Order::value;
    else q = ByChild(*orderBy);
    auto json = [&](const char* name, std::optional<Value>& into) {
        auto v = param(name);
        if (!v) return true;
        auto parsed = database::ParseJson(*v);
        if (!parsed) return false;
        into = *parsed;
        return true;
    };
    auto count = [&](const char* name, std::size_t& into) {
        auto v = param(name);
        if (!v) return true;
        if (v->empty() || v->size() > 9 || v->find_first_not_of("0123456789") != std::string::npos) return false;
        into = std::stoul(*v);
        return into >= 1;  // a limit counts from 1; 0 would stand for no limit at all
    };
    if (!json("startAt", q.startAt) || !json("endAt", q.endAt) || !json("equalTo", q.equalTo) ||
        !count("limitToFirst", q.limitToFirst) || !count("limitToLast", q.limitToLast))
        return std::nullopt;
    return q;
}

std::string DbEtag(const Value& value) { return DbEtagOfText(value.dump()); }

std::string DbEtagOfText(std::string_view text) {
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : hash) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out + "\"";
}

namespace {

// ---- the embedded store ----

class LocalClient final : public DatabaseClient {
public:
    explicit LocalClient(std::shared_ptr<database::Database> db) : db_(std::move(db)) {}

    Task<Value> Get(std::string path) override {
        return Run([&](const Auth& a) { return db_->Get(a, path); });
    }
    Task<Value> Query(std::string path, DbQuery query) override {
        return Run([&](const Auth& a) { return db_->Query(a, path, query.Build()); });
    }
    Task<Value> Set(std::string path, Value value) override {
        return Write([&](const Auth& a) { return db_->Set(a, path, std::move(value)); });
    }
    Task<Value> SetJson(std::string path, std::string json) override {
        return Write([&](const Auth& a) { return db_->SetJson(a, path, json); });
    }
    Task<Value> Update(std::string path, Value children) override {
        return Write([&](const Auth& a) { return db_->Update(a, path, children); });
    }
    Task<Value> Remove(std::string path) override {
        return Write([&](const Auth& a) { return db_->Remove(a, path); });
    }
    Task<Value> Push(std::string path, Value value) override {
        return Run([&](const Auth& a) -> database::Result<Value> {
            auto key = db_->Push(a, path, std::move(value));
            if (!key) return key.error();
            return Value(*key);
        });
    }
    Task<Value> Transaction(std::string path, TransactionFn fn) override {
        return Run([&](const Auth& a) { return db_->Transaction(a, path, fn); });
    }
    std::uint64_t Listen(std::string path, database::ChildEvent kind, ChildCallback callback) override {
        if (!db_) return 0;
        auto id = kind == database::ChildEvent::added     ? db_->OnChildAdded(Who(), path, std::move(callback))
                  : kind == database::ChildEvent::changed ? db_->OnChildChanged(Who(), path, std::move(callback))
                                                          : db_->OnChildRemoved(Who(), path, std::move(callback));
        if (!id) {
            spdlog::warn("Database: cannot listen to {}: {}", path, id.error().Text());
            return 0;
        }
        return *id;
    }
    void RemoveListener(std::uint64_t id) override {
        if (db_) db_->RemoveListener(id);
    }
    void Pump() override {
        if (db_) db_->Pump();
    }

private:
    Auth Who() const {
        std::string uid = Uid();
        return uid.empty() ? Auth::Guest() : Auth::Player(uid);
    }
    template <class F>
    Task<Value> Run(F&& op) {
        if (!Network::Reachable()) return Task<Value>::Faulted(kConnectionLost);
        if (!db_) return Task<Value>::Faulted("unavailable: the online database could not be opened");
        database::Result<Value> r = op(Who());
        if (!r) return Task<Value>::Faulted(r.error().Text());
        return Task<Value>::Completed(std::move(*r));
    }
    template <class F>
    Task<Value> Write(F&& op) {
        return Run([&](const Auth& a) -> database::Result<Value> {
            database::Status s = op(a);
            if (s) return s;
            return Value();
        });
    }
    std::shared_ptr<database::Database> db_;
};

// ---- a server ----

std::string NodeUrl(const std::string& base, const std::string& path) {
    std::string url = base + "/db/";
    std::stringstream in(path);
    bool first = true;
    for (std::string key; std::getline(in, key, '/');) {
        if (key.empty()) continue;
        if (!first) url += '/';
        url += Http::Escape(key);
        first = false;
    }
    return url + ".json";
}

// A value the server sent: a node, a query's answer or a listener's event. A read may be larger than any one
// write (a room of many messages), so only the answer's own limits bound it (HttpRequest::maxBytes, and the
// stream's below); its nesting is still checked before it is parsed.
database::Result<Value> ParseAnswer(std::string_view text) { return database::ParseJson(text, SIZE_MAX); }

// The protocol's error body {"error": code, "message": text} as the tree's error text.
std::string ErrorOf(const HttpResponse& r) {
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    if (j.is_object() && j.contains("error"))
        return j.value("error", "error") + ": " + j.value("message", std::string());
    return "unavailable: the server answered " + std::to_string(r.status);
}

// The error body's code alone, or nothing when the body is not the protocol's.
std::string CodeOf(const HttpResponse& r) {
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    return j.is_object() && j.contains("error") && j["error"].is_string() ? j["error"].get<std::string>() : std::string();
}

// What the listeners of one client share with their threads: the callbacks and the queue Pump empties.
struct Watches {
    /// The client's token, while the client lives: the listeners' threads may outlast it.
    std::string Token() {
        std::lock_guard lock(m);
        return token ? token() : std::string();
    }
    std::function<std::string()> token;

    struct Event {
        std::uint64_t id;
        std::string key;
        Value value;
    };
    std::mutex m;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<struct Watch>> byId;
    std::map<std::uint64_t, DatabaseClient::ChildCallback> callbacks;
    std::vector<Event> queue;
};

// One listener on a server: an event stream of the node (docs/server.md, "Listeners"). The server sends the
// node's whole value as the stream opens and then every child that changes; the watch keeps the children it knows
// and queues those that differ, as its kind of event. While the connection is cut or the server is away it waits
// and connects again, and the first value after tells what changed meanwhile (one change per child, not each
// step between). A stream lasts as long as the token it was opened with: when the server ends it for the
// token's expiry, the watch asks again with a fresh one.
struct Watch {
    using Children = std::map<std::string, Value>;

    std::uint64_t id = 0;
    std::string path, url;
    database::ChildEvent kind = database::ChildEvent::added;
    std::atomic<bool> stop{false};

    enum class Ended { no, refused, expired };

    static void Run(Watch& w, Watches& shared) {
        std::optional<Children> known;
        int failures = 0;
        while (!w.stop) {
            if (!Network::Reachable()) {
                Pause(w, 250);
                continue;
            }
            HttpRequest r;
            r.url = w.url;
            r.headers.emplace_back("Accept", "text/event-stream");
            if (std::string t = shared.Token(); !t.empty())
                r.headers.emplace_back("Authorization", "Bearer " + t);
            r.timeoutSeconds = 40;  // the server says something at least every 15 s
            std::string pending;    // what has arrived of an event not yet whole
            bool heard = false;
            Ended ended = Ended::no;
            HttpResponse res;
            std::string error;
            auto opened = std::chrono::steady_clock::now();
            bool answered = Http::Stream(r, res, error, [&](std::string_view data) {
                if (w.stop) return false;
                pending.append(data);
                for (std::size_t end; (end = pending.find("\n\n")) != std::string::npos;) {
                    std::string event = pending.substr(0, end);
                    pending.erase(0, end + 2);
                    if (!Take(w, shared, event, known, ended)) return false;
                    heard = true;
                }
                return pending.size() < (64u << 20);
            });
            if (w.stop || ended == Ended::refused) return;
            // A token refused as it was sent is one this machine's clock made more than 10 minutes away from the
            // server's: it is met again until that clock is set right, and then the watch goes on by itself.
            bool skewed = answered && res.status == 401 && CodeOf(res) == "token_expired";
            if (skewed) ended = Ended::expired;
            if (ended == Ended::expired) {
                // The token made for this stream ran out: the next is made now, so the watch asks again at once.
                // A stream that lasted less than a minute had a token the server's clock already found old (this
                // machine's clock behind it by nearly the whole 10 minutes), and so would the next one: the watch
                // then waits longer each time, as after any failure, rather than ask again every second.
                if (std::chrono::steady_clock::now() - opened >= std::chrono::minutes(1)) {
                    failures = 0;
                    continue;
                }
                if (++failures == 1)
                    spdlog::info("Database: listening to {}: {}", w.path,
                                 skewed ? ErrorOf(res) : std::string("the token ran out as it was used"));
                Pause(w, Backoff(failures));
                continue;
            }
            if (answered && (res.status == 400 || res.status == 401 || res.status == 403 || res.status == 404)) {
                // Asking again would be refused again.
                spdlog::warn("Database: cannot listen to {}: {}", w.path, ErrorOf(res));
                return;
            }
            if (heard) failures = 0;
            if (++failures == 1 && !heard)
                spdlog::info("Database: listening to {}: {}", w.path, error.empty() ? ErrorOf(res) : error);
            Pause(w, Backoff(failures));
        }
    }

    // One event of the stream; false when the stream should end.
    static bool Take(Watch& w, Watches& shared, const std::string& event, std::optional<Children>& known, Ended& ended) {
        std::string kind, data;
        std::stringstream in(event);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("event:", 0) == 0) kind = line.substr(line.find_first_not_of(' ', 6));
            else if (line.rfind("data:", 0) == 0) data += line.substr(std::min(line.size(), line.find_first_not_of(' ', 5)));
        }
        if (kind.empty()) return true;  // a comment that keeps the stream open
        auto value = ParseAnswer(data);
        if (!value) return false;
        if (kind == "error") {
            std::string code = value->value("error", std::string("error"));
            // A store away for a moment passes: the stream ends and the listener connects again, as when the
            // connection is cut; so does the stream's token running out, with a fresh one. Any other error (the
            // read refused, the player banned) would be met again.
            if (code == "unavailable") {
                spdlog::info("Database: listening to {}: {}", w.path, value->value("message", std::string()));
                return false;
            }
            if (code == "token_expired") {
                ended = Ended::expired;
                return false;
            }
            spdlog::warn("Database: cannot listen to {}: {}: {}", w.path, code, value->value("message", std::string()));
            ended = Ended::refused;
            return false;
        }
        if (kind == "value") {
            Children now = ChildrenOf(*value);
            if (known) Queue(w, shared, *known, now);
            known = std::move(now);
        } else if (kind == "child" && known && value->is_object() && value->contains("key")) {
            std::string key = value->value("key", std::string());
            Value child = value->value("value", Value());
            Children before{}, after{};
            if (auto it = known->find(key); it != known->end()) before.emplace(key, it->second);
            if (!child.is_null()) after.emplace(key, child);
            Queue(w, shared, before, after);
            if (child.is_null()) known->erase(key);
            else (*known)[key] = std::move(child);
        }
        return true;
    }

    // The wait before the next try: longer after each failure, up to 5 s, and drawn from the later half of that,
    // so that the listeners of many games cut off together (a server restarted) do not all ask again together,
    // nor, since each stream's token is made as it opens, all reach their tokens' end together 10 minutes on.
    static int Backoff(int failures) {
        int ms = 250 * std::clamp(failures, 1, 20);
        thread_local std::minstd_rand spread{std::random_device{}()};
        return std::uniform_int_distribution<int>(ms / 2, ms)(spread);
    }

    static void Pause(const Watch& w, int ms) {
        for (int waited = 0; waited < ms && !w.stop; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    static Children ChildrenOf(const Value& v) {
        Children out;
        if (v.is_object())
            for (auto it = v.begin(); it != v.end(); ++it) out.emplace(it.key(), *it);
        else if (v.is_array())
            for (std::size_t i = 0; i < v.size(); ++i)
                if (!v[i].is_null()) out.emplace(std::to_string(i), v[i]);
        return out;
    }

    // The children that differ between two states of the node, as this watch's kind of event.
    static void Queue(const Watch& w, Watches& shared, const Children& before, const Children& after) {
        std::vector<Watches::Event> events;
        if (w.kind == database::ChildEvent::removed) {
            for (auto& [k, v] : before)
                if (!after.count(k)) events.push_back({w.id, k, v});
        } else {
            for (auto& [k, v] : after) {
                auto it = before.find(k);
                bool added = it == before.end();
                if (w.kind == database::ChildEvent::added ? added : !added && !database::SameValue(it->second, v))
                    events.push_back({w.id, k, v});
            }
        }
        if (events.empty() || w.stop) return;
        std::lock_guard lock(shared.m);
        for (auto& e : events) shared.queue.push_back(std::move(e));
    }
};

class RemoteClient final : public DatabaseClient {
public:
    explicit RemoteClient(std::string base) : base_(std::move(base)) {
        while (!base_.empty() && base_.back() == '/') base_.pop_back();
    }

    Task<Value> Get(std::string path) override { return Call("GET", NodeUrl(base_, path), ""); }
    Task<Value> Query(std::string path, DbQuery query) override {
        return Call("GET", NodeUrl(base_, path) + "?" + query.UrlParams(), "");
    }
    Task<Value> Set(std::string path, Value value) override { return Call("PUT", NodeUrl(base_, path), value.dump(), true); }
    Task<Value> SetJson(std::string path, std::string json) override {
        return Call("PUT", NodeUrl(base_, path), std::move(json), true);
    }
    Task<Value> Update(std::string path, Value children) override {
        return Call("PATCH", NodeUrl(base_, path), children.dump(), true);
    }
    Task<Value> Remove(std::string path) override { return Call("DELETE", NodeUrl(base_, path), "", true); }
    Task<Value> Push(std::string path, Value value) override {
        // The server answers {"name": key}.
        return Call("POST", NodeUrl(base_, path), value.dump(), false, "name");
    }

    Task<Value> Transaction(std::string path, TransactionFn fn) override {
        Task<Value> task;
        if (!Network::Reachable()) {
            task.Fail(kConnectionLost);
            return task;
        }
        std::string url = NodeUrl(base_, path), token = Token();
        RunInBackground([task, url, token, fn = std::move(fn)]() mutable {
            // Read with its tag, compute, write only if the tag still holds; on a clash, again.
            for (int attempt = 0; attempt < 25; ++attempt) {
                auto got = Blocking(Request("GET", url, "", token));
                if (!got.first) return void(task.Fail(got.second));
                const HttpResponse& r = *got.first;
                if (!r.ok()) return void(task.Fail(ErrorOf(r)));
                auto current = ParseAnswer(r.body);
                if (!current) return void(task.Fail("unavailable: the server sent a value that is not JSON"));
                std::optional<Value> next = fn(*current);
                if (!next) return void(task.Fail("aborted: the transaction gave up"));
                if (database::SameValue(*next, *current)) return void(task.Complete(std::move(*current)));
                HttpRequest put = Request("PUT", url, next->dump(), token);
                put.headers.emplace_back("If-Match", r.Header("etag"));
                auto wrote = Blocking(put);
                if (!wrote.first) return void(task.Fail(wrote.second));
                if (wrote.first->status == 412) continue;
                if (!wrote.first->ok()) return void(task.Fail(ErrorOf(*wrote.first)));
                return void(task.Complete(std::move(*next)));
            }
            task.Fail("conflict: the node kept changing");
        });
        return task;
    }

    ~RemoteClient() override {
        std::lock_guard lock(watches_->m);
        for (auto& [id, w] : watches_->byId) w->stop = true;
        watches_->token = nullptr;
    }

    void CredentialsChanged() override {
        std::lock_guard lock(watches_->m);
        watches_->token = credentials_.token;
    }

    std::uint64_t Listen(std::string path, database::ChildEvent kind, ChildCallback callback) override {
        auto w = std::make_shared<Watch>();
        w->url = NodeUrl(base_, path);
        w->path = std::move(path);
        w->kind = kind;
        std::uint64_t id;
        {
            std::lock_guard lock(watches_->m);
            id = w->id = watches_->nextId++;
            watches_->byId[id] = w;
            watches_->callbacks[id] = std::move(callback);
        }
        // The thread holds the shared state, not the client, so it may outlive either.
        std::thread([w, shared = watches_] { Watch::Run(*w, *shared); }).detach();
        return id;
    }
    void RemoveListener(std::uint64_t id) override {
        std::lock_guard lock(watches_->m);
        if (auto it = watches_->byId.find(id); it != watches_->byId.end()) {
            it->second->stop = true;
            watches_->byId.erase(it);
        }
        watches_->callbacks.erase(id);
    }
    void Pump() override {
        std::vector<Watches::Event> events;
        {
            std::lock_guard lock(watches_->m);
            events.swap(watches_->queue);
        }
        for (auto& e : events) {
            ChildCallback cb;
            {
                std::lock_guard lock(watches_->m);
                auto it = watches_->callbacks.find(e.id);
                if (it == watches_->callbacks.end()) continue;  // removed since it was queued
                cb = it->second;
            }
            if (cb) cb(e.key, e.value);
        }
    }

private:
    static HttpRequest Request(std::string method, std::string url, std::string body, const std::string& token) {
        HttpRequest r;
        r.method = std::move(method);
        r.url = std::move(url);
        r.body = std::move(body);
        if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
        return r;
    }
    // Sends and waits, on a worker: the response, or nothing and the error.
    static std::pair<std::optional<HttpResponse>, std::string> Blocking(const HttpRequest& r) {
        HttpResponse out;
        std::string error;
        if (!Http::Fetch(r, out, error)) return {std::nullopt, error};
        return {std::move(out), ""};
    }

    Task<Value> Call(std::string method, std::string url, std::string body, bool write = false,
                     std::string member = {}) {
        Task<Value> out;
        if (!Network::Reachable()) {
            out.Fail(kConnectionLost);
            return out;
        }
        HttpRequest request = Request(std::move(method), std::move(url), std::move(body), Token());
        RunInBackground([request = std::move(request), out, write, member]() mutable {
            auto got = Blocking(request);
            if (!got.first) return void(out.Fail(got.second));
            const HttpResponse& r = *got.first;
            if (!r.ok()) return void(out.Fail(ErrorOf(r)));
            if (write) return void(out.Complete(Value()));
            auto v = ParseAnswer(r.body);
            if (!v) return void(out.Fail("unavailable: the server sent a value that is not JSON"));
            if (!member.empty()) return void(out.Complete(v->is_object() ? v->value(member, Value()) : Value()));
            out.Complete(std::move(*v));
        });
        return out;
    }

    std::string base_;
    std::shared_ptr<Watches> watches_ = std::make_shared<Watches>();
};

}  // namespace

std::unique_ptr<DatabaseClient> DatabaseClient::Local(std::shared_ptr<database::Database> db) {
    return std::make_unique<LocalClient>(std::move(db));
}

std::unique_ptr<DatabaseClient> DatabaseClient::Remote(std::string baseUrl) {
    return std::make_unique<RemoteClient>(std::move(baseUrl));
}

}  // namespace platform
