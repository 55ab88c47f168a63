#pragma once
// The server's side of the database protocol (docs/server.md, "Client"): the routes that answer the game's
// HTTP client from a database::Database, and the event streams of its listeners, mounted on a FrontServer.
// redoubt-server and the tests of the client serve with it, so both sides of the protocol live in one place.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "database/Database.h"
#include "platform/HttpFront.h"

namespace platform {

struct DatabaseServiceOptions {
    /// Seconds since 1970 that tokens are checked against, and by which the event streams opened with them end
    /// when the tokens expire; the system clock when unset.
    std::function<std::int64_t()> now;
    /// Whether a player is served at all (a banned player is not); asked on every request that carries a
    /// valid token, the sign-in included. Everyone when unset.
    std::function<bool(const std::string& uid)> allowPlayer;
    /// A node whose children are player ids (the ban list): when one is added or changed, allowPlayer is asked
    /// about that player again, and a refused player's open listeners are closed. None when empty.
    std::string revokedBy;
    /// Receives each batch of analytics events a signed-in game sends (a JSON array); dropped when unset.
    std::function<void(const database::Value& batch)> analytics;
    /// The longest analytics post, in bytes.
    std::size_t analyticsBytes = 1u << 20;
    /// Requests one player may make a second, and at once after a pause (0: no limit).
    double playerRate = 50;
    double playerBurst = 200;
    /// Listeners (event streams) one player, and one address, may hold open at once.
    int listenersPerPlayer = 32;
    int listenersPerAddress = 1024;
    /// Tokens whose signature held, kept so that a player's next requests are not verified again: each is
    /// still checked against the clock on every request (it is refused once it is too old), and allowPlayer
    /// is still asked every time. At most this many are kept; 0 verifies every request.
    std::size_t tokenCache = 4096;
};

/// Adds the routes /db/<path>.json (GET, PUT, PATCH, DELETE, POST; a GET that accepts text/event-stream is a
/// listener), /auth/signin and /analytics, and a Date header on every answer. `db` must outlive the server, and
/// its listeners are the service's: it pumps them on a thread of its own.
void MountDatabaseService(FrontServer& server, database::Database& db, DatabaseServiceOptions options = {});

/// The game's ban list: `PlayerBanned/<uid>` true bans the player.
inline constexpr const char* kBanList = "PlayerBanned";
/// Serves every player but those the ban list holds: an `allowPlayer` for a server of the game, with `kBanList`
/// as its `revokedBy`.
std::function<bool(const std::string& uid)> BanListAllows(database::Database& db);

/// The HTTP status the protocol answers for an error of the tree.
int StatusOf(database::Code code);

}  // namespace platform
