#pragma once
// The server's side of the database protocol (docs/server.md, "Client"): the routes that answer the game's
// HTTP client from a database::Database, mounted on an HTTP server. redoubt-server and the tests of the
// client serve with it, so both sides of the protocol live in one place.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "database/Database.h"

namespace platform {

/// What one client may take of a server (docs/server.md, "Limits").
struct ServerLimits {
    /// From the moment the server waits for a request to the end of its header, idle time included.
    std::chrono::milliseconds header{10000};
    /// From the end of a request's header to the end of its body.
    std::chrono::milliseconds body{30000};
    /// The longest request body; a longer one is answered 413 and read no further than its length.
    std::size_t bodyBytes = 11u << 20;
    /// Connections one address may hold open at once; the next is answered 503 and closed.
    int connectionsPerAddress = 16;
    /// Threads that serve connections (each open connection holds one while it is served).
    int threads = 64;
};

/// An HTTP server that holds every client to ServerLimits and refuses a port another server listens on.
class LimitedServer : public httplib::Server {
public:
    explicit LimitedServer(ServerLimits limits = {});
    const ServerLimits& limits() const { return limits_; }

    /// Connections that may wait to be accepted: clients that reconnect all at once (a connection closes after
    /// a few requests) are queued rather than left to send their first packet again a second later.
    static constexpr int kBacklog = 1024;
    /// Serves on the address bound before, with a queue of kBacklog connections.
    bool listen_after_bind();
    bool listen(const std::string& host, int port, int socket_flags = 0);

private:
    bool process_and_close_socket(socket_t sock) override;
    ServerLimits limits_;
    std::mutex m_;
    std::map<std::string, int> open_;
};

struct DatabaseServiceOptions {
    /// Seconds since 1970 that tokens are checked against; the system clock when unset.
    std::function<std::int64_t()> now;
    /// Whether a player is served at all (a banned player is not); asked on every request that carries a
    /// valid token, the sign-in included. Everyone when unset.
    std::function<bool(const std::string& uid)> allowPlayer;
    /// Receives each batch of analytics events a signed-in game sends (a JSON array); dropped when unset.
    std::function<void(const database::Value& batch)> analytics;
    /// The longest analytics post, in bytes.
    std::size_t analyticsBytes = 1u << 20;
    /// Listeners' polls one address may have held at once; the next is answered 429 at once.
    int heldPerAddress = 8;
    /// Tokens whose signature held, kept so that a player's next requests are not verified again: each is
    /// still checked against the clock on every request (it is refused once it is too old), and allowPlayer
    /// is still asked every time. At most this many are kept; 0 verifies every request.
    std::size_t tokenCache = 4096;
    /// Set it before stopping the server: the listeners' held polls then answer at once instead of keeping
    /// the server's threads (and its stop) waiting.
    std::shared_ptr<std::atomic<bool>> closing;
};

/// Adds the routes /db/<path>.json (GET, PUT, PATCH, DELETE, POST), /auth/signin and /analytics, and a Date
/// header on every answer. `db` must outlive the server.
void MountDatabaseService(httplib::Server& server, database::Database& db, DatabaseServiceOptions options = {});

/// Serves every player but those the ban list holds (`PlayerBanned/<uid>` true): an `allowPlayer` for a server
/// of the game.
std::function<bool(const std::string& uid)> BanListAllows(database::Database& db);

/// The HTTP status the protocol answers for an error of the tree.
int StatusOf(database::Code code);

}  // namespace platform
