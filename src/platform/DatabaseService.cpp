#include "platform/DatabaseService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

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

// The longest a listener's poll is held open.
constexpr int kMaxWaitSeconds = 30;

std::string HttpDate() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

void Json(httplib::Response& res, int status, const Value& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void Error(httplib::Response& res, const database::Error& e) {
    Json(res, StatusOf(e.code), {{"error", std::string(database::CodeName(e.code))}, {"message", e.message}});
}

}  // namespace

void MountDatabaseService(httplib::Server& server, database::Database& db, DatabaseServiceOptions options) {
    auto now = options.now ? options.now : [] {
        return std::int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count());
    };
    // Who asks: a player by a valid token, nobody without one; a bad token is refused outright.
    auto who = [now](const httplib::Request& req, httplib::Response& res, database::Auth& auth) {
        std::string h = req.get_header_value("Authorization");
        if (h.empty()) {
            auth = database::Auth::Guest();
            return true;
        }
        if (h.rfind("Bearer ", 0) == 0)
            if (auto uid = Identity::VerifyToken(h.substr(7), now())) {
                auth = database::Auth::Player(*uid);
                return true;
            }
        Json(res, 401, {{"error", "unauthenticated"}, {"message", "the token is not valid"}});
        return false;
    };
    auto closing = options.closing ? options.closing : std::make_shared<std::atomic<bool>>(false);
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Date", HttpDate());
    });

    // A plain answer at the root: a client's check that the server is there, and its network time.
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { Json(res, 200, {{"ok", true}}); });

    const char* node = R"(/db/(.*)\.json)";
    server.Get(node, [&db, closing, who](const httplib::Request& req, httplib::Response& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        std::string path = req.matches[1];
        if (req.has_param("orderBy")) {
            auto q = DbQuery::FromParams([&](const std::string& n) -> std::optional<std::string> {
                if (!req.has_param(n.c_str())) return std::nullopt;
                return req.get_param_value(n.c_str());
            });
            if (!q) return Error(res, {Code::invalid_query, "the query's parameters do not make a query"});
            auto r = db.Query(auth, path, q->Build());
            if (!r) return Error(res, r.error());
            return Json(res, 200, *r);
        }
        auto r = db.Get(auth, path);
        if (!r) return Error(res, r.error());
        std::string tag = DbEtag(*r);
        // A listener's long poll: with the tag it holds and "wait", the answer waits until the node changes.
        std::string since = req.get_header_value("If-None-Match");
        if (!since.empty() && req.has_param("wait")) {
            int wait = std::clamp(std::atoi(req.get_param_value("wait").c_str()), 0, kMaxWaitSeconds);
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
            while (tag == since && std::chrono::steady_clock::now() < until && !closing->load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                r = db.Get(auth, path);
                if (!r) return Error(res, r.error());
                tag = DbEtag(*r);
            }
        }
        res.set_header("ETag", tag);
        if (!since.empty() && tag == since) {
            res.status = 304;
            return;
        }
        Json(res, 200, *r);
    });
    server.Put(node, [&db, who](const httplib::Request& req, httplib::Response& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        std::string path = req.matches[1];
        auto value = database::ParseJson(req.body);
        if (!value) return Error(res, value.error());
        std::string ifMatch = req.get_header_value("If-Match");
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
        if (stale) return Json(res, 412, {{"error", "conflict"}, {"message", "the node changed since it was read"}});
        if (!r) return Error(res, r.error());
        Json(res, 200, {{"ok", true}});
    });
    server.Patch(node, [&db, who](const httplib::Request& req, httplib::Response& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        auto value = database::ParseJson(req.body);
        if (!value) return Error(res, value.error());
        if (auto s = db.Update(auth, std::string(req.matches[1]), *value)) return Error(res, s);
        Json(res, 200, {{"ok", true}});
    });
    server.Delete(node, [&db, who](const httplib::Request& req, httplib::Response& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        if (auto s = db.Remove(auth, std::string(req.matches[1]))) return Error(res, s);
        Json(res, 200, {{"ok", true}});
    });
    server.Post(node, [&db, who](const httplib::Request& req, httplib::Response& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        auto value = database::ParseJson(req.body);
        if (!value) return Error(res, value.error());
        auto key = db.Push(auth, std::string(req.matches[1]), std::move(*value));
        if (!key) return Error(res, key.error());
        Json(res, 200, {{"name", *key}});
    });

    server.Post("/auth/signin", [who, allow = options.allowSignIn](const httplib::Request& req, httplib::Response& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        if (auth.uid.empty()) return Json(res, 401, {{"error", "unauthenticated"}, {"message", "no token"}});
        if (allow && !allow(auth.uid))
            return Json(res, 403, {{"error", "refused"}, {"message", "this player may not sign in"}});
        Json(res, 200, {{"uid", auth.uid}});
    });
    server.Post("/analytics", [sink = options.analytics](const httplib::Request& req, httplib::Response& res) {
        auto batch = database::ParseJson(req.body);
        if (!batch || !batch->is_array())
            return Json(res, 400, {{"error", "invalid_value"}, {"message", "expected an array of events"}});
        if (sink) sink(*batch);
        Json(res, 200, {{"ok", true}, {"received", batch->size()}});
    });
}

}  // namespace platform
