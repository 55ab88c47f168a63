#pragma once
// Hostile requests against a game server, each with the refusal it must meet: no token, a forged, expired,
// banned or another player's token, paths that escape the tree or exceed its limits, headers and bodies past
// their limits, JSON too deep or too long, malformed bodies and requests, and floods of requests and listeners,
// and clients that never finish a request. The server's tests send a few of each kind; redoubt-bench sends
// 10,000 and measures what they cost.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/Identity.h"

namespace hostile {

using Clock = std::chrono::steady_clock;

struct Answer {
    int status = -1;  ///< -1: the connection closed without an answer
    std::string code;  ///< the "error" member of the body
};

// A connection from a chosen address of the loopback (so that a load can come from many addresses).
class Raw {
public:
    Raw(const std::string& host, int port, const std::string& from) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        if (host == "127.0.0.1" && inet_pton(AF_INET, from.c_str(), &a.sin_addr) == 1)
            ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_port = htons(std::uint16_t(port));
        if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Raw() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Send(const std::string& s) {
        for (std::size_t at = 0; fd_ >= 0 && at < s.size();) {
            ssize_t n = ::send(fd_, s.data() + at, s.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return at > 0;  // a server may refuse before the whole body is sent
            at += std::size_t(n);
        }
        return fd_ >= 0;
    }
    // The answer: its header and as much of its body as its length says, within `ms`.
    Answer Read(int ms) {
        Answer a;
        std::string got;
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        std::size_t headEnd = std::string::npos, length = 0;
        while (fd_ >= 0 && Clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[16384];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, std::size_t(n));
            if (headEnd == std::string::npos && (headEnd = got.find("\r\n\r\n")) != std::string::npos) {
                std::string lower = got.substr(0, headEnd);
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
                if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
                    length = std::strtoull(lower.c_str() + at + 17, nullptr, 10);
                if (lower.find("text/event-stream") != std::string::npos) break;  // a stream: its header is the answer
            }
            if (headEnd != std::string::npos && got.size() >= headEnd + 4 + length) break;
        }
        if (got.size() < 12 || got.rfind("HTTP/1.1 ", 0) != 0) return a;
        a.status = std::atoi(got.c_str() + 9);
        if (headEnd != std::string::npos) {
            auto body = nlohmann::json::parse(got.substr(headEnd + 4), nullptr, false);
            if (body.is_object() && body.contains("error") && body["error"].is_string()) a.code = body["error"];
        }
        return a;
    }

private:
    int fd_ = -1;
};

/// One hostile request and the refusal it must meet.
struct Case {
    std::string kind, from;
    std::shared_ptr<const std::string> bytes;  // shared: some kinds send the same 10 MB
    int status;
    std::string code;
};

/// What one kind met.
struct Tally {
    int sent = 0, refusedRight = 0, allowed = 0, otherwise = 0;
    std::string sample;  ///< the first answer that was not the refusal
};

/// The players a load uses: valid tokens, their forged, expired and banned forms.
struct Cast {
    std::vector<std::pair<std::string, std::string>> players;  ///< uid, token
    std::string forged, expired, bannedUid, bannedToken;

    static Cast Make(const std::filesystem::path& dir, int players) {
        Cast c;
        std::time_t now = std::time(nullptr);
        for (int i = 0; i <= players; ++i) {
            auto id = platform::Identity::LoadOrCreate(dir / ("p" + std::to_string(i)));
            if (!id) continue;
            if (i == players) {
                c.bannedUid = id->id();
                c.bannedToken = id->Token(now);
                break;
            }
            c.players.emplace_back(id->id(), id->Token(now));
            if (i == 0) c.expired = id->Token(now - 3600);
        }
        c.forged = c.players[0].second;
        char& last = c.forged[c.forged.size() - 5];
        last = last == 'A' ? 'B' : 'A';
        return c;
    }
};

inline std::string Get(const std::string& target, const std::string& token = {}, const std::string& extra = {}) {
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") +
           extra + "Connection: close\r\n\r\n";
}
inline std::string Body(const std::string& method, const std::string& target, const std::string& token,
                        const std::string& body, std::size_t length = std::string::npos) {
    return method + " " + target + " HTTP/1.1\r\nHost: x\r\n" + (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(length == std::string::npos ? body.size() : length) +
           "\r\nConnection: close\r\n\r\n" + body;
}

/// `perKind` requests of every kind that is refused one by one (`huge` of the 10 MB ones), spread over addresses
/// of the loopback, at most `perAddress` from each so that no address meets its rate. A player's requests are
/// spread over the cast likewise.
inline std::vector<Case> Catalogue(const Cast& cast, int perKind, int huge, int perAddress) {
    std::vector<Case> out;
    int n = 0;
    auto from = [&] {
        int a = n++ / perAddress;
        return fmt::format("127.{}.{}.{}", 10 + a / 62500 % 10, 1 + a / 250 % 250, 1 + a % 250);
    };
    // The last player is the one the others write as; they are the rest.
    std::string victim = cast.players.back().first;
    auto player = [&](int i) { return cast.players[std::size_t(i) % (cast.players.size() - 1)]; };
    std::string deep = std::string(40, '[') + std::string(40, ']');
    std::string depth;
    for (int i = 0; i < 40; ++i) depth += "/a";
    std::string hugeJson = "[" + std::string(10500000, '1') + "]";
    struct Kind {
        const char* name;
        int count, status;
        const char* code;
        std::function<std::string(int)> make;
    };
    std::vector<Kind> kinds = {
        {"no token", perKind, 403, "permission_denied",
         [&](int) { return Body("PUT", "/db/Backup/" + victim + ".json", "", R"({"keysInt":{"Gold":1}})"); }},
        {"forged token", perKind, 401, "unauthenticated", [&](int) { return Get("/db/Version.json", cast.forged); }},
        {"not a bearer token", perKind, 401, "unauthenticated",
         [&](int) { return Get("/db/Version.json", "", "Authorization: Basic YWRtaW46YWRtaW4=\r\n"); }},
        {"expired token", perKind, 401, "token_expired", [&](int) { return Get("/db/Version.json", cast.expired); }},
        {"banned player's token", perKind, 403, "revoked", [&](int) { return Get("/db/Version.json", cast.bannedToken); }},
        {"another player's token", perKind, 403, "permission_denied",
         [&](int i) { return Body("PUT", "/db/Backup/" + victim + ".json", player(i).second, R"({"keysInt":{"Gold":9}})"); }},
        {"a path that escapes", perKind, 400, "invalid_path",
         [&](int i) { return Get(i % 2 ? "/db/../../etc/passwd.json" : "/db/%2e%2e/%2e%2e/etc/passwd.json"); }},
        {"a path too deep", perKind, 400, "invalid_path", [&](int) { return Get("/db" + depth + ".json"); }},
        {"a key too long", perKind, 400, "invalid_path", [&](int) { return Get("/db/" + std::string(800, 'k') + ".json"); }},
        {"a header too large", perKind, 431, "header_too_large",
         [&](int) { return Get("/db/Version.json", "", "X-Pad: " + std::string(20000, 'p') + "\r\n"); }},
        {"a body too large", perKind, 413, "too_large",
         [&](int) { return Body("PUT", "/db/Backup/x.json", "", std::string(1000, ' '), 12000000); }},
        {"JSON too deep", perKind, 413, "too_large",
         [&](int i) { return Body("PUT", "/db/Backup/" + player(i).first + "/keysInt.json", player(i).second, deep); }},
        {"JSON too long", huge, 413, "too_large",
         [&](int) { return Body("PUT", "/db/Backup/" + player(0).first + ".json", player(0).second, hugeJson); }},
        {"a malformed body", perKind, 400, "invalid_value",
         [&](int i) { return Body("PUT", "/db/Backup/" + player(i).first + "/keysInt.json", player(i).second, R"({"Gold":)"); }},
        {"a malformed request", perKind, 400, "bad_request", [&](int) { return std::string("NONSENSE\r\n\r\n"); }},
        {"no such route", perKind, 404, "not_found", [&](int) { return Get("/admin/users"); }},
        {"a method not served", perKind, 405, "method_not_allowed",
         [&](int) { return "OPTIONS /db/Version.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"; }},
        {"a guest's analytics", perKind, 401, "unauthenticated", [&](int) { return Body("POST", "/analytics", "", "[]"); }},
        {"analytics too long", perKind, 413, "too_large",
         [&](int i) { return Body("POST", "/analytics", player(i).second, "[", 2000000); }},
    };
    for (auto& k : kinds) {
        std::shared_ptr<const std::string> last;  // a request the same as the one before is shared
        for (int i = 0; i < k.count; ++i) {
            std::string bytes = k.make(i);
            if (!last || *last != bytes) last = std::make_shared<const std::string>(std::move(bytes));
            out.push_back({k.name, from(), last, k.status, k.code});
        }
    }
    // Mixed, so that each address sends several kinds and the load is not one kind after another.
    for (std::size_t i = 0; i < out.size(); ++i) std::swap(out[i], out[(i * 7919) % out.size()]);
    return out;
}

/// Sends every case on a connection of its own, `threads` at a time; what each kind met.
inline std::map<std::string, Tally> Run(const std::string& host, int port, const std::vector<Case>& cases, int threads) {
    std::map<std::string, Tally> tallies;
    std::mutex m;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < cases.size();) {
                const Case& c = cases[i];
                Raw r(host, port, c.from);
                r.Send(*c.bytes);
                Answer a = r.Read(15000);
                std::lock_guard lock(m);
                Tally& t = tallies[c.kind];
                ++t.sent;
                if (a.status == c.status && a.code == c.code) {
                    ++t.refusedRight;
                    continue;
                }
                if (a.status >= 200 && a.status < 300) ++t.allowed;
                else ++t.otherwise;
                if (t.sample.empty()) t.sample = fmt::format("{} {}", a.status, a.code);
            }
        });
    for (auto& t : pool) t.join();
    return tallies;
}

/// A flood of plain reads from one address: how many were served and how many refused as rate_limited (the
/// rest failed otherwise), and the seconds it took.
struct Flood {
    int served = 0, limited = 0, otherwise = 0;
    double seconds = 0;
};
inline Flood FloodFrom(const std::string& host, int port, const std::string& from, const std::string& token, int requests) {
    Flood f;
    auto start = Clock::now();
    for (int i = 0; i < requests; ++i) {
        Raw r(host, port, from);
        r.Send(Get("/db/Version.json", token));
        Answer a = r.Read(5000);
        if (a.status == 200) ++f.served;
        else if (a.status == 429 && a.code == "rate_limited") ++f.limited;
        else ++f.otherwise;
    }
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return f;
}

}  // namespace hostile
