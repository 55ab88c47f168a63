#include "platform/DatabaseService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <unordered_map>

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

// Set by a handler that answered without reading the request's body: the connection closes after the answer,
// since what is left of the body cannot be read as the next request.
thread_local bool t_closeAfter = false;

using Clock = std::chrono::steady_clock;

std::string AddressText(const sockaddr_storage& a) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, buf, sizeof buf);
    else if (a.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, buf, sizeof buf);
    return buf;
}

int PortOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return 0;
}

// A connection whose reads end at a deadline: the header must be whole within the header limit from the moment
// the server waits for it, and the body within the body limit after that. A client that trickles bytes cannot
// hold the connection longer than that, however often it sends.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(socket_t sock, const ServerLimits& limits) : sock_(sock), limits_(limits) {
        socklen_t n = sizeof peer_;
        getpeername(sock_, reinterpret_cast<sockaddr*>(&peer_), &n);
        n = sizeof local_;
        getsockname(sock_, reinterpret_cast<sockaddr*>(&local_), &n);
    }
    std::string peer() const { return AddressText(peer_); }

    // A new request begins: its header's clock starts.
    void Begin() {
        inHeader_ = true;
        matched_ = 0;
        deadline_ = Clock::now() + limits_.header;
    }
    // Whether a byte of the next request arrives in time, and before the server stops.
    bool WaitForRequest(const std::atomic<socket_t>& listening) const {
        if (at_ < end_) return true;
        while (listening != INVALID_SOCKET) {
            auto slice = std::min(deadline_, Clock::now() + std::chrono::milliseconds(100));
            if (Wait(POLLIN, slice)) return true;
            if (Clock::now() >= deadline_) return false;
        }
        return false;
    }

    bool is_readable() const override { return at_ < end_ || Wait(POLLIN, deadline_); }
    bool is_writable() const override { return Wait(POLLOUT, Clock::now() + std::chrono::seconds(5)); }
    // Reads through a buffer of its own: the request's lines are read a byte at a time, and each byte would
    // otherwise be a system call or two. A wait comes only when nothing has arrived yet.
    ssize_t read(char* ptr, size_t size) override {
        if (at_ == end_) {
            bool direct = size >= sizeof buffer_;  // a large body goes straight to its place
            ssize_t n = Receive(direct ? ptr : buffer_, direct ? size : sizeof buffer_);
            if (n <= 0) return n;
            if (direct) {
                if (inHeader_) Scan(ptr, std::size_t(n));
                return n;
            }
            at_ = 0;
            end_ = std::size_t(n);
        }
        std::size_t n = std::min(size, end_ - at_);
        std::memcpy(ptr, buffer_ + at_, n);
        at_ += n;
        if (inHeader_) Scan(ptr, n);
        return ssize_t(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        for (;;) {
            ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0 || errno == EINTR) {
                if (n >= 0) return n;
                continue;
            }
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !is_writable()) return -1;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = AddressText(peer_);
        port = PortOf(peer_);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = AddressText(local_);
        port = PortOf(local_);
    }
    socket_t socket() const override { return sock_; }

private:
    socket_t sock_;
    const ServerLimits& limits_;
    sockaddr_storage peer_{}, local_{};
    Clock::time_point deadline_{};
    bool inHeader_ = true;
    int matched_ = 0;  // how much of "\r\n\r\n" the bytes so far end with
    char buffer_[4096];
    std::size_t at_ = 0, end_ = 0;  // what of the buffer is yet to be read

    // What has arrived, or once something arrives before the deadline.
    ssize_t Receive(char* into, std::size_t size) {
        for (;;) {
            ssize_t n = ::recv(sock_, into, size, MSG_DONTWAIT);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !Wait(POLLIN, deadline_)) return -1;
        }
    }

    bool Wait(short events, Clock::time_point until) const {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{sock_, events, 0};
            int r = ::poll(&p, 1, int(std::min<long long>(left, 1000)));
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
    }
    // Finds the blank line that ends the header; from there the body's clock runs.
    void Scan(const char* p, std::size_t n) {
        static const char kEnd[] = "\r\n\r\n";
        for (std::size_t i = 0; i < n && inHeader_; ++i) {
            if (p[i] == kEnd[matched_]) ++matched_;
            else matched_ = p[i] == '\r' ? 1 : 0;
            if (matched_ == 4) {
                inHeader_ = false;
                deadline_ = Clock::now() + limits_.body;
            }
        }
    }
};

// Tokens already verified, by their text, with the player they name and the time they were made. A token's
// signature and id are checked once; its time against the clock on every use, as a fresh check would, so a
// token leaves the cache's use the moment it would fail. The cache is bounded: when full, the tokens past
// their time go, and if none are, all go (they are verified again on their next use).
class TokenCache {
public:
    explicit TokenCache(std::size_t capacity) : capacity_(capacity) {}

    std::optional<std::string> Verify(const std::string& token, std::int64_t now) {
        if (capacity_ == 0) return Identity::VerifyToken(token, now, kSkew);
        {
            std::lock_guard lock(m_);
            auto it = known_.find(token);
            if (it != known_.end()) {
                if (Fresh(it->second.made, now)) return it->second.uid;
                known_.erase(it);
                return std::nullopt;
            }
        }
        auto uid = Identity::VerifyToken(token, now, kSkew);
        if (!uid) return uid;
        std::lock_guard lock(m_);
        if (known_.size() >= capacity_) {
            std::erase_if(known_, [&](const auto& e) { return !Fresh(e.second.made, now); });
            if (known_.size() >= capacity_) known_.clear();
        }
        known_.emplace(token, Entry{*uid, MadeAt(token)});
        return uid;
    }

private:
    static constexpr std::int64_t kSkew = 600;
    struct Entry {
        std::string uid;
        std::int64_t made;
    };
    static bool Fresh(std::int64_t made, std::int64_t now) { return made <= now + kSkew && made >= now - kSkew; }
    // The seconds field of a token that verified ("v1.<id>.<key>.<seconds>.<signature>").
    static std::int64_t MadeAt(const std::string& token) {
        std::size_t end = token.rfind('.');
        std::size_t start = token.rfind('.', end - 1) + 1;
        return std::stoll(token.substr(start, end - start));
    }
    std::size_t capacity_;
    std::mutex m_;
    std::unordered_map<std::string, Entry> known_;
};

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
    // A message may quote what the client sent, bytes that are not UTF-8 included: they are shown replaced.
    res.set_content(body.dump(-1, ' ', false, Value::error_handler_t::replace), "application/json");
}

void Error(httplib::Response& res, const database::Error& e) {
    Json(res, StatusOf(e.code), {{"error", std::string(database::CodeName(e.code))}, {"message", e.message}});
}

}  // namespace

std::function<bool(const std::string&)> BanListAllows(database::Database& db) {
    return [&db](const std::string& uid) {
        auto v = db.Get(database::Auth::Operator(), "PlayerBanned/" + uid);
        return !(v && v->is_boolean() && v->get<bool>());
    };
}

LimitedServer::LimitedServer(ServerLimits limits) : limits_(limits) {
    // Only SO_REUSEADDR: a second server on a port in use fails to bind instead of sharing it.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_payload_max_length(limits_.bodyBytes);
    int threads = std::max(1, limits_.threads);
    new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
}

bool LimitedServer::listen_after_bind() {
    // Listening again on a bound socket only changes the length of its queue.
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, kBacklog);
    return httplib::Server::listen_after_bind();
}

bool LimitedServer::listen(const std::string& host, int port, int socket_flags) {
    return bind_to_port(host, port, socket_flags) && listen_after_bind();
}

bool LimitedServer::process_and_close_socket(socket_t sock) {
    // An answer goes out as its header and then its body: without this, the body waits for the client's
    // delayed acknowledgement of the header on a kept-alive connection.
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    DeadlineStream strm(sock, limits_);
    std::string ip = strm.peer();
    bool admitted;
    {
        std::lock_guard lock(m_);
        admitted = ++open_[ip] <= limits_.connectionsPerAddress;
    }
    bool ret = false;
    if (admitted) {
        // Keep-alive: a few requests a connection, each under its own limits.
        for (int left = 5; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            strm.Begin();
            if (!strm.WaitForRequest(svr_sock_)) break;
            bool closed = false;
            t_closeAfter = false;
            ret = process_request(strm, left == 1 || t_closeAfter, closed,
                                  [&](httplib::Request& req) { strm.get_remote_ip_and_port(req.remote_addr, req.remote_port); });
            if (!ret || closed || t_closeAfter) break;
        }
    } else {
        const std::string body = R"({"error":"unavailable","message":"too many connections from this address"})";
        const std::string busy = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        (void)!::send(sock, busy.data(), busy.size(), MSG_NOSIGNAL);
    }
    {
        std::lock_guard lock(m_);
        if (--open_[ip] <= 0) open_.erase(ip);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
}

void MountDatabaseService(httplib::Server& server, database::Database& db, DatabaseServiceOptions options) {
    auto now = options.now ? options.now : [] {
        return std::int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count());
    };
    // Who asks: a player by a valid token, nobody without one; a bad token is refused outright, and so is
    // every request of a player the server no longer serves (a ban holds for tokens made before it).
    auto tokens = std::make_shared<TokenCache>(options.tokenCache);
    auto who = [now, tokens, allow = options.allowPlayer](const httplib::Request& req, httplib::Response& res,
                                                          database::Auth& auth) {
        std::string h = req.get_header_value("Authorization");
        if (h.empty()) {
            auth = database::Auth::Guest();
            return true;
        }
        if (h.rfind("Bearer ", 0) == 0)
            if (auto uid = tokens->Verify(h.substr(7), now())) {
                if (allow && !allow(*uid)) {
                    bool signin = req.path == "/auth/signin";
                    Json(res, 403, {{"error", signin ? "refused" : "permission_denied"},
                                    {"message", signin ? "this player may not sign in" : "this player is banned"}});
                    return false;
                }
                auth = database::Auth::Player(*uid);
                return true;
            }
        Json(res, 401, {{"error", "unauthenticated"}, {"message", "the token is not valid"}});
        return false;
    };
    // Polls held open, by the address that asked.
    struct Held {
        std::mutex m;
        std::map<std::string, int> by;
    };
    auto held = std::make_shared<Held>();
    const int heldCap = options.heldPerAddress;
    const std::size_t analyticsBytes = options.analyticsBytes;
    // An analytics post is refused before its body is read when it is too long or comes from nobody.
    server.set_pre_routing_handler([analyticsBytes](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/analytics") return httplib::Server::HandlerResponse::Unhandled;
        bool tooLong = req.has_header("Content-Length") &&
                       std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > analyticsBytes;
        bool guest = req.get_header_value("Authorization").empty();
        if (!tooLong && !guest) return httplib::Server::HandlerResponse::Unhandled;
        t_closeAfter = true;
        res.set_header("Connection", "close");
        if (guest)
            Json(res, 401, {{"error", "unauthenticated"}, {"message", "analytics are taken from signed-in players"}});
        else
            Json(res, 413, {{"error", "too_large"},
                            {"message", "an analytics post is at most " + std::to_string(analyticsBytes) + " bytes"}});
        return httplib::Server::HandlerResponse::Handled;
    });
    auto closing = options.closing ? options.closing : std::make_shared<std::atomic<bool>>(false);
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Date", HttpDate());
    });

    // A plain answer at the root: a client's check that the server is there, and its network time.
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { Json(res, 200, {{"ok", true}}); });

    const char* node = R"(/db/(.*)\.json)";
    server.Get(node, [&db, closing, who, held, heldCap](const httplib::Request& req, httplib::Response& res) {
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
        if (!since.empty() && req.has_param("wait") && tag == since) {
            {
                std::lock_guard lock(held->m);
                if (held->by[req.remote_addr] >= heldCap)
                    return Json(res, 429, {{"error", "too_many_requests"},
                                           {"message", "this address holds too many waiting requests"}});
                ++held->by[req.remote_addr];
            }
            struct Release {
                Held& h;
                const std::string& ip;
                ~Release() {
                    std::lock_guard lock(h.m);
                    if (--h.by[ip] <= 0) h.by.erase(ip);
                }
            } release{*held, req.remote_addr};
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

    server.Post("/auth/signin", [who](const httplib::Request& req, httplib::Response& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        if (auth.uid.empty()) return Json(res, 401, {{"error", "unauthenticated"}, {"message", "no token"}});
        Json(res, 200, {{"uid", auth.uid}});
    });
    server.Post("/analytics", [who, analyticsBytes, sink = options.analytics](const httplib::Request& req,
                                                                               httplib::Response& res) {
        database::Auth auth;
        if (!who(req, res, auth)) return;
        if (auth.uid.empty())
            return Json(res, 401, {{"error", "unauthenticated"}, {"message", "analytics are taken from signed-in players"}});
        if (req.body.size() > analyticsBytes)
            return Json(res, 413, {{"error", "too_large"},
                                   {"message", "an analytics post is at most " + std::to_string(analyticsBytes) + " bytes"}});
        auto batch = database::ParseJson(req.body);
        if (!batch || !batch->is_array())
            return Json(res, 400, {{"error", "invalid_value"}, {"message", "expected an array of events"}});
        if (sink) sink(*batch);
        Json(res, 200, {{"ok", true}, {"received", batch->size()}});
    });
}

}  // namespace platform
