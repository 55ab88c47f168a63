#include "platform/DatabaseService.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include <spdlog/spdlog.h>

#include "platform/DatabaseClient.h"
#include "platform/Identity.h"

namespace platform {

using database::Code;
using database::Value;

int StatusOf(Code code) {
    switch (code) {
        case Code::ok: return 200;
        case Code::invalid_path:
        case Code::invalid_value:
        case Code::invalid_query: return 400;
        case Code::too_large: return 413;
        case Code::permission_denied: return 403;
        case Code::not_found: return 404;
        case Code::conflict:
        case Code::aborted: return 409;
        case Code::unavailable:
        case Code::invalid_rules: return 503;
    }
    return 500;
}

namespace {

// What a request is told of a token that would hold but for its time; a stream opened with it ends with the same.
constexpr const char* kTokenExpired = "the token is more than 10 minutes away from the server's clock";

// Tokens already verified, by their text, with the player they name and the time they were made. A token's
// signature and id are checked once; its time against the clock on every use, as a fresh check would, so a
// token leaves the cache's use the moment it would fail. The cache is bounded: when full, the tokens past
// their time go, and if none are, all go (they are verified again on their next use).
class TokenCache {
public:
    explicit TokenCache(std::size_t capacity) : capacity_(capacity) {}

    enum class Why { ok, forged, expired };
    struct Verdict {
        Why why;
        std::string uid;
        std::int64_t expires = 0;  // the last second of the server's clock at which the token holds
    };

    Verdict Verify(const std::string& token, std::int64_t now) {
        if (capacity_ > 0) {
            std::lock_guard lock(m_);
            auto it = known_.find(token);
            if (it != known_.end()) {
                if (Fresh(it->second.made, now)) return {Why::ok, it->second.uid, it->second.made + kSkew};
                known_.erase(it);
                return {Why::expired, {}};
            }
        }
        auto uid = Identity::VerifyToken(token, now, kSkew);
        if (!uid) {
            // A token that holds at its own time is a player's, only too old (or too far ahead).
            auto made = MadeAt(token);
            return {made && Identity::VerifyToken(token, *made, kSkew) ? Why::expired : Why::forged, {}};
        }
        std::int64_t made = *MadeAt(token);
        if (capacity_ == 0) return {Why::ok, *uid, made + kSkew};
        std::lock_guard lock(m_);
        if (known_.size() >= capacity_) {
            std::erase_if(known_, [&](const auto& e) { return !Fresh(e.second.made, now); });
            if (known_.size() >= capacity_) known_.clear();
        }
        known_.emplace(token, Entry{*uid, made});
        return {Why::ok, *uid, made + kSkew};
    }

private:
    static constexpr std::int64_t kSkew = 600;
    struct Entry {
        std::string uid;
        std::int64_t made;
    };
    static bool Fresh(std::int64_t made, std::int64_t now) { return made <= now + kSkew && made >= now - kSkew; }
    // The seconds field of a token ("v1.<id>.<key>.<seconds>.<signature>"); nullopt when it has none.
    static std::optional<std::int64_t> MadeAt(const std::string& token) {
        std::size_t end = token.rfind('.');
        if (end == std::string::npos || end == 0) return std::nullopt;
        std::size_t dot = token.rfind('.', end - 1);
        if (dot == std::string::npos) return std::nullopt;
        std::string digits = token.substr(dot + 1, end - dot - 1);
        if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoll(digits);
    }
    std::size_t capacity_;
    std::mutex m_;
    std::unordered_map<std::string, Entry> known_;
};

std::string HttpDate() {
    // The text changes once a second: each thread makes it again only then.
    thread_local std::time_t last = -1;
    thread_local std::string text;
    std::time_t t = std::time(nullptr);
    if (t == last) return text;
    last = t;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    text = buf;
    return text;
}

std::string Dump(const Value& v) {
    // A message may quote what the client sent, bytes that are not UTF-8 included: they are shown replaced.
    return v.dump(-1, ' ', false, Value::error_handler_t::replace);
}

void Json(FrontResponse& res, int status, const Value& body) {
    res.status = status;
    res.body = Dump(body);
    res.contentType = "application/json";
}

// A node's value with its tag. A stored value is valid UTF-8, so its compact JSON is both the body and what the
// tag is made from.
void NodeAnswer(FrontResponse& res, const database::KeptValue& node) {
    res.status = 200;
    res.body = node.json;
    res.contentType = "application/json";
    res.headers.emplace_back("ETag", node.Derived([](const std::string& json) { return DbEtagOfText(json); }));
}

void Refuse(FrontResponse& res, int status, const std::string& code, const std::string& message) {
    Json(res, status, {{"error", code}, {"message", message}});
}

// What a client is told of an error. A failing store's own account (its file's path, its database's address,
// socket and user, the database's own error text) is the operator's business: it goes to the server's log, at
// most once a second, and the client learns only that the store is away for now.
std::string Told(const database::Error& e) {
    if (e.code != Code::unavailable) return e.message;
    static std::atomic<std::int64_t> lastLogged{0};
    static std::atomic<int> unlogged{0};
    std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now().time_since_epoch()).count();
    std::int64_t last = lastLogged.load();
    if (now > last && lastLogged.compare_exchange_strong(last, now)) {
        int more = unlogged.exchange(0);
        if (more > 0) spdlog::warn("Database: the store failed: {} ({} more failures since the last)", e.message, more);
        else spdlog::warn("Database: the store failed: {}", e.message);
    } else {
        ++unlogged;
    }
    return "the store cannot be reached just now; try again shortly";
}

void Error(FrontResponse& res, const database::Error& e) {
    Refuse(res, StatusOf(e.code), std::string(database::CodeName(e.code)), Told(e));
}

// The listeners' side of the service: event streams on nodes of the tree. Each node listened to is a topic with
// one listener of the tree for each kind of change; a thread pumps the tree's listeners and sends every change of
// a child to every stream of its node, as
//
//   event: child          data: {"key": <child's key>, "value": <its value, null once removed>}
//
// after a first event with the node's whole value (event: value), so a client that connects again learns what
// changed while it was away. Streams that closed leave their topics, and a topic without streams stops listening.
// A player the service stops serving (a ban) loses the streams already open: each child of the node `revokedBy`
// that is added or changed names a player, who is asked about again, and whose streams, when refused, end with
//
//   event: error          data: {"error": "revoked", "message": ...}
//
// A stream opened with a token lasts as long as the token would be accepted: once the server's clock passes the
// token's expiry it ends with `event: error` and `{"error": "token_expired", ...}`, as a request with that token
// would now be answered. The hub's tick looks at its clock, and only when it passes the soonest expiry of the
// streams open does it look through them, so streams cost no timer of their own.
class ListenHub {
public:
    using Allow = std::function<bool(const std::string& uid)>;
    using Clock = std::function<std::int64_t()>;
    ListenHub(database::Database& db, std::chrono::milliseconds keepAlive, Clock now, Allow allow,
              const std::string& revokedBy)
        : db_(db), keepAlive_(keepAlive), now_(std::move(now)), allow_(std::move(allow)) {
        if (allow_ && !revokedBy.empty()) {
            auto op = database::Auth::Operator();
            auto note = [this](const std::string& uid, const Value&) { revoked_.push_back(uid); };
            for (auto id : {db_.OnChildAdded(op, revokedBy, note), db_.OnChildChanged(op, revokedBy, note)})
                if (id) banIds_.push_back(*id);
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~ListenHub() { Stop(); }

    void Stop() {
        {
            std::lock_guard lock(m_);
            if (stop_) return;
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        for (auto& [path, t] : topics_)
            for (auto id : t.ids) db_.RemoveListener(id);
        for (auto id : banIds_) db_.RemoveListener(id);
        topics_.clear();
    }

    static constexpr std::int64_t kNever = INT64_MAX;

    /// `expires`: the last second of the server's clock at which the stream's token holds (kNever for a guest).
    void Subscribe(std::string path, database::Auth auth, std::int64_t expires, std::shared_ptr<EventStream> stream) {
        {
            std::lock_guard lock(m_);
            joining_.push_back({std::move(path), std::move(auth), expires, std::move(stream)});
        }
        wake_.notify_all();
    }

private:
    struct Joining {
        std::string path;
        database::Auth auth;
        std::int64_t expires;
        std::shared_ptr<EventStream> stream;
    };
    struct Listening {
        std::shared_ptr<EventStream> stream;
        std::string uid;  // empty: a guest's
        std::int64_t expires;
    };
    struct Topic {
        std::vector<database::ListenerId> ids;
        std::vector<Listening> streams;
        // The node's whole value as the streams joining now are sent it, made once while the node does not
        // change: many listeners of a large room share one text rather than each holding a copy.
        std::shared_ptr<const std::string> opening;
    };

    static std::shared_ptr<const std::string> Event(const char* kind, const Value& data) {
        return std::make_shared<const std::string>(std::string("event: ") + kind + "\ndata: " + Dump(data) + "\n\n");
    }
    static std::shared_ptr<const std::string> ErrorEvent(const database::Error& e) {
        return Event("error", {{"error", std::string(database::CodeName(e.code))}, {"message", Told(e)}});
    }

    void Run() {
        auto lastPing = std::chrono::steady_clock::now(), lastPrune = lastPing;
        for (;;) {
            std::vector<Joining> joining;
            {
                std::unique_lock lock(m_);
                wake_.wait_for(lock, std::chrono::milliseconds(10), [&] { return stop_ || !joining_.empty(); });
                if (stop_) return;
                joining.swap(joining_);
            }
            // A node whose listeners the store could not set up now is answered `unavailable`: its streams end,
            // and their clients ask again.
            for (auto& j : joining)
                if (database::Status s = Listen(j.path)) {
                    j.stream->Send(ErrorEvent(s));
                    j.stream->Close();
                    j.stream.reset();
                }
            db_.Pump();  // the changes so far, to the streams already there
            // A player banned since the stream's request was let in is refused now, before anything is sent; so
            // is a token that has run out since (let in at its last second, it may have passed by now).
            std::optional<std::int64_t> second;
            for (auto& j : joining) {
                if (!j.stream || j.auth.uid.empty()) continue;
                if (allow_ && !allow_(j.auth.uid)) {
                    Revoke(*j.stream);
                    j.stream.reset();
                    continue;
                }
                if (j.expires == kNever) continue;
                if (!second) second = now_();
                if (*second > j.expires) {
                    Expire(*j.stream);
                    j.stream.reset();
                }
            }
            for (auto& j : joining) {
                if (!j.stream) continue;
                // The node as it is now, if the stream's player may read it (a read of its first child, when the
                // value is already made).
                Topic& topic = topics_[j.path];
                database::Result<Value> now =
                    topic.opening ? db_.Query(j.auth, j.path, database::Query::ByKey().LimitToFirst(1)) : db_.Get(j.auth, j.path);
                if (!now) {
                    j.stream->Send(ErrorEvent(now.error()));
                    j.stream->Close();
                    continue;
                }
                if (!topic.opening) topic.opening = Event("value", *now);
                j.stream->Send(topic.opening);
                soonest_ = std::min(soonest_, j.expires);
                topic.streams.push_back({std::move(j.stream), j.auth.uid, j.expires});
            }
            RevokeBanned();
            if (soonest_ != kNever) {
                std::int64_t second = now_();
                if (second > soonest_) EndExpired(second);
            }
            auto now = std::chrono::steady_clock::now();
            if (now - lastPing >= keepAlive_) {
                lastPing = now;
                auto ping = std::make_shared<const std::string>(":\n\n");
                for (auto& [path, t] : topics_)
                    for (auto& s : t.streams) s.stream->Send(ping);
            }
            if (now - lastPrune >= std::chrono::seconds(1) || !joining.empty()) {
                lastPrune = now;
                Prune();
            }
        }
    }

    // The node's listeners of the tree, one for each kind of change: all three or, when the store refuses one,
    // none (a topic with some kinds only would stay deaf to the others for as long as it has streams).
    database::Status Listen(const std::string& path) {
        auto& t = topics_[path];
        if (!t.ids.empty()) return {};
        auto op = database::Auth::Operator();
        auto send = [this, path](bool removed) {
            return [this, path, removed](const std::string& key, const Value& value) {
                auto it = topics_.find(path);
                if (it == topics_.end()) return;
                it->second.opening.reset();  // the node changed
                if (it->second.streams.empty()) return;
                auto e = Event("child", {{"key", key}, {"value", removed ? Value() : value}});
                for (auto& s : it->second.streams) s.stream->Send(e);
            };
        };
        for (auto kind : {database::ChildEvent::added, database::ChildEvent::changed, database::ChildEvent::removed}) {
            auto id = kind == database::ChildEvent::added     ? db_.OnChildAdded(op, path, send(false))
                      : kind == database::ChildEvent::changed ? db_.OnChildChanged(op, path, send(false))
                                                              : db_.OnChildRemoved(op, path, send(true));
            if (!id) {
                for (auto done : t.ids) db_.RemoveListener(done);
                t.ids.clear();
                return id.error();
            }
            t.ids.push_back(*id);
        }
        return {};
    }

    void Prune() {
        for (auto it = topics_.begin(); it != topics_.end();) {
            auto& s = it->second.streams;
            std::erase_if(s, [](const Listening& e) { return !e.stream->Open(); });
            if (s.empty()) {
                for (auto id : it->second.ids) db_.RemoveListener(id);
                it = topics_.erase(it);
            } else {
                ++it;
            }
        }
    }

    static void Revoke(EventStream& stream) {
        stream.Send(Event("error", {{"error", "revoked"}, {"message", "this player is banned: the player's tokens are revoked"}}));
        stream.Close();
    }

    // A stream whose token has run out ends as a request with the token would now be answered.
    static void Expire(EventStream& stream) {
        static const auto expired = Event("error", {{"error", "token_expired"}, {"message", kTokenExpired}});
        stream.Send(expired);
        stream.Close();
    }

    // The streams whose token the clock has passed end; the soonest expiry of the others is kept for the next
    // look.
    void EndExpired(std::int64_t second) {
        soonest_ = kNever;
        for (auto& [path, t] : topics_)
            for (auto& s : t.streams) {
                if (s.expires == kNever || !s.stream->Open()) continue;
                if (s.expires >= second) {
                    soonest_ = std::min(soonest_, s.expires);
                    continue;
                }
                Expire(*s.stream);
            }
    }

    // The players named in the ban list since the last look, asked about again: the streams of one refused end.
    void RevokeBanned() {
        if (revoked_.empty()) return;
        std::vector<std::string> uids;
        uids.swap(revoked_);
        std::sort(uids.begin(), uids.end());
        uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
        for (const std::string& uid : uids) {
            bool open = false;
            for (auto& [path, t] : topics_)
                for (auto& s : t.streams) open = open || (s.uid == uid && s.stream->Open());
            if (!open || allow_(uid)) continue;
            for (auto& [path, t] : topics_)
                for (auto& s : t.streams)
                    if (s.uid == uid) Revoke(*s.stream);
        }
    }

    database::Database& db_;
    std::chrono::milliseconds keepAlive_;
    Clock now_;
    Allow allow_;
    std::int64_t soonest_ = kNever;  // no stream's token expires before this second (the hub's thread alone)
    std::vector<database::ListenerId> banIds_;
    std::vector<std::string> revoked_;  // filled by the ban list's listeners, inside Pump on the hub's thread
    std::mutex m_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::vector<Joining> joining_;
    std::map<std::string, Topic> topics_;  // the hub's thread alone
    std::thread thread_;
};

// Open streams by player and by address, against their caps.
struct StreamCounts {
    std::mutex m;
    std::unordered_map<std::string, int> byPlayer, byAddress;

    // The refusal's message, or empty when the stream may open (and is counted).
    std::string Take(const std::string& uid, const std::string& address, int perPlayer, int perAddress) {
        std::lock_guard lock(m);
        if (!uid.empty() && byPlayer[uid] >= perPlayer) return "this player holds too many listeners";
        if (byAddress[address] >= perAddress) return "this address holds too many listeners";
        if (!uid.empty()) ++byPlayer[uid];
        ++byAddress[address];
        return {};
    }
    void Give(const std::string& uid, const std::string& address) {
        std::lock_guard lock(m);
        if (!uid.empty() && --byPlayer[uid] <= 0) byPlayer.erase(uid);
        if (--byAddress[address] <= 0) byAddress.erase(address);
    }
};

}  // namespace

std::function<bool(const std::string&)> BanListAllows(database::Database& db) {
    return [&db](const std::string& uid) {
        auto v = db.Get(database::Auth::Operator(), std::string(kBanList) + "/" + uid);
        return !(v && v->is_boolean() && v->get<bool>());
    };
}

void MountDatabaseService(FrontServer& server, database::Database& db, DatabaseServiceOptions options) {
    auto now = options.now ? options.now : [] {
        return std::int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count());
    };
    // Who asks: a player by a valid token, nobody without one. A bad token is refused outright, as forged or as
    // expired; so is every request of a player the ban list holds (the ban revokes tokens made before it), and
    // of a player asking faster than the player's rate.
    auto tokens = std::make_shared<TokenCache>(options.tokenCache);
    auto rate = std::make_shared<RateLimiter>(options.playerRate, options.playerBurst);
    // `expires`, when asked for, is told the last second at which the player's token holds (a guest's never ends).
    auto identify = [now, tokens, allow = options.allowPlayer](const FrontRequest& req, FrontResponse& res,
                                                               database::Auth& auth, std::int64_t* expires = nullptr) {
        std::string h = req.Header("authorization");
        if (expires) *expires = ListenHub::kNever;
        if (h.empty()) {
            auth = database::Auth::Guest();
            return true;
        }
        if (h.rfind("Bearer ", 0) != 0) {
            Refuse(res, 401, "unauthenticated", "the Authorization header is not a bearer token");
            return false;
        }
        auto v = tokens->Verify(h.substr(7), now());
        if (v.why == TokenCache::Why::forged) {
            Refuse(res, 401, "unauthenticated", "the token is not valid");
            return false;
        }
        if (v.why == TokenCache::Why::expired) {
            Refuse(res, 401, "token_expired", kTokenExpired);
            return false;
        }
        if (allow && !allow(v.uid)) {
            if (req.path == "/auth/signin") Refuse(res, 403, "refused", "this player may not sign in");
            else Refuse(res, 403, "revoked", "this player is banned: the player's tokens are revoked");
            return false;
        }
        auth = database::Auth::Player(v.uid);
        if (expires) *expires = v.expires;
        return true;
    };
    auto withinRate = [rate](const database::Auth& auth, FrontResponse& res) {
        if (auth.uid.empty() || rate->Take(auth.uid)) return true;
        Refuse(res, 429, "rate_limited", "this player sends too many requests");
        res.headers.emplace_back("Retry-After", "1");
        return false;
    };
    auto who = [identify, withinRate](const FrontRequest& req, FrontResponse& res, database::Auth& auth,
                                      std::int64_t* expires = nullptr) {
        return identify(req, res, auth, expires) && withinRate(auth, res);
    };
    const std::size_t analyticsBytes = options.analyticsBytes;
    // An analytics post is refused before its body is read when it is too long or comes from nobody.
    server.SetHeaderCheck([analyticsBytes](const FrontRequest& req, FrontResponse& res) {
        if (req.path != "/analytics") return false;
        bool tooLong = std::strtoull(req.Header("content-length").c_str(), nullptr, 10) > analyticsBytes;
        bool guest = req.Header("authorization").empty();
        if (guest) Refuse(res, 401, "unauthenticated", "analytics are taken from signed-in players");
        else if (tooLong)
            Refuse(res, 413, "too_large", "an analytics post is at most " + std::to_string(analyticsBytes) + " bytes");
        return guest || tooLong;
    });
    // One without a length is cut off as it passes the limit, not read to the end of every request's limit.
    server.SetBodyLimit([analyticsBytes](const FrontRequest& req) -> std::size_t {
        return req.path == "/analytics" ? analyticsBytes : 0;
    });
    server.SetAnswerHook([](FrontResponse& res) { res.headers.emplace_back("Date", HttpDate()); });

    auto hub = std::make_shared<ListenHub>(db, server.limits().keepAlive, now, options.allowPlayer, options.revokedBy);
    server.AtEnd([hub] { hub->Stop(); });
    auto counts = std::make_shared<StreamCounts>();

    // A plain answer at the root: a client's check that the server is there, and its network time.
    server.Route("GET", "/", [](const FrontRequest&, FrontResponse& res) { Json(res, 200, {{"ok", true}}); });

    const char* node = "/db/*.json";
    server.Route("GET", node, [&db, who, hub, counts, options](const FrontRequest& req, FrontResponse& res) {
        database::Auth auth;
        std::int64_t expires;
        if (!who(req, res, auth, &expires)) return;
        std::string path = req.matches[0];
        if (req.HasParam("orderBy")) {
            auto q = DbQuery::FromParams([&](const std::string& n) -> std::optional<std::string> {
                if (!req.HasParam(n)) return std::nullopt;
                return req.Param(n);
            });
            if (!q) return Error(res, {Code::invalid_query, "the query's parameters do not make a query"});
            auto r = db.Query(auth, path, q->Build());
            if (!r) return Error(res, r.error());
            return Json(res, 200, *r);
        }
        auto r = db.GetKept(auth, path);
        if (!r) return Error(res, r.error());
        if (req.Header("accept").find("text/event-stream") != std::string::npos) {
            // A listener: the node's changes as they commit, on a stream that stays open.
            std::string refused = counts->Take(auth.uid, req.address, options.listenersPerPlayer, options.listenersPerAddress);
            if (!refused.empty()) {
                Refuse(res, 429, "too_many_listeners", refused);
                res.headers.emplace_back("Retry-After", "5");
                return;
            }
            res.open = [hub, counts, path, auth, expires, address = req.address](std::shared_ptr<EventStream> stream) {
                stream->OnClose([counts, uid = auth.uid, address] { counts->Give(uid, address); });
                hub->Subscribe(path, auth, expires, std::move(stream));
            };
            return;
        }
        NodeAnswer(res, **r);
    }, [&db, identify, withinRate](const FrontRequest& req, FrontResponse& res) {
        // A plain read whose player, ban list entry and node the store holds in memory is answered at once; any
        // other is left to a worker, with nothing of it done (its player's rate untouched).
        if (req.HasParam("orderBy") || req.Header("accept").find("text/event-stream") != std::string::npos) return false;
        database::MemoryOnly memory;
        database::Auth auth;
        FrontResponse refused;
        if (!identify(req, refused, auth)) {
            if (memory.Missed()) return false;
            res = std::move(refused);
            return true;
        }
        auto r = db.GetKept(auth, req.matches[0]);
        if (memory.Missed()) return false;
        if (!withinRate(auth, res)) return true;
        if (!r) Error(res, r.error());
        else NodeAnswer(res, **r);
        return true;
    });
    server.Route("PUT", node, [&db, who](const FrontRequest& req, FrontResponse& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        std::string path = req.matches[0];
        auto value = database::ParseJson(req.body);
        if (!value) return Error(res, value.error());
        std::string ifMatch = req.Header("if-match");
        if (ifMatch.empty()) {
            if (auto s = db.Set(auth, path, std::move(*value))) return Error(res, s);
            return Json(res, 200, {{"ok", true}});
        }
        // A conditional write: only while the node still has the tag the client read.
        bool stale = false;
        auto r = db.Transaction(auth, path, [&](const Value& current) -> std::optional<Value> {
            stale = DbEtag(current) != ifMatch;
            if (stale) return std::nullopt;
            return *value;
        });
        if (stale) return Refuse(res, 412, "conflict", "the node changed since it was read");
        if (!r) return Error(res, r.error());
        Json(res, 200, {{"ok", true}});
    });
    server.Route("PATCH", node, [&db, who](const FrontRequest& req, FrontResponse& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        auto value = database::ParseJson(req.body);
        if (!value) return Error(res, value.error());
        if (auto s = db.Update(auth, req.matches[0], *value)) return Error(res, s);
        Json(res, 200, {{"ok", true}});
    });
    server.Route("DELETE", node, [&db, who](const FrontRequest& req, FrontResponse& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        if (auto s = db.Remove(auth, req.matches[0])) return Error(res, s);
        Json(res, 200, {{"ok", true}});
    });
    server.Route("POST", node, [&db, who](const FrontRequest& req, FrontResponse& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        auto value = database::ParseJson(req.body);
        if (!value) return Error(res, value.error());
        auto key = db.Push(auth, req.matches[0], std::move(*value));
        if (!key) return Error(res, key.error());
        Json(res, 200, {{"name", *key}});
    });

    server.Route("POST", "/auth/signin", [who](const FrontRequest& req, FrontResponse& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        if (auth.uid.empty()) return Refuse(res, 401, "unauthenticated", "no token");
        Json(res, 200, {{"uid", auth.uid}});
    });
    server.Route("POST", "/analytics", [who, analyticsBytes, sink = options.analytics](const FrontRequest& req,
                                                                                      FrontResponse& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        if (auth.uid.empty()) return Refuse(res, 401, "unauthenticated", "analytics are taken from signed-in players");
        if (req.body.size() > analyticsBytes)
            return Refuse(res, 413, "too_large", "an analytics post is at most " + std::to_string(analyticsBytes) + " bytes");
        auto batch = database::ParseJson(req.body);
        if (!batch || !batch->is_array()) return Refuse(res, 400, "invalid_value", "expected an array of events");
        if (sink) sink(*batch);
        Json(res, 200, {{"ok", true}, {"received", batch->size()}});
    });
}

}  // namespace platform
