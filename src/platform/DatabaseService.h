#pragma once
// The server's side of the database protocol (docs/server.md, "Client"): the routes that answer the game's
// HTTP client from a database::Database, mounted on an HTTP server. redoubt-server and the tests of the
// client serve with it, so both sides of the protocol live in one place.
#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "database/Database.h"

namespace httplib {
class Server;
}

namespace platform {

struct DatabaseServiceOptions {
    /// Seconds since 1970 that tokens are checked against; the system clock when unset.
    std::function<std::int64_t()> now;
    /// Whether a player id may sign in; everyone when unset.
    std::function<bool(const std::string& uid)> allowSignIn;
    /// Receives each batch of analytics events the game sends (a JSON array); dropped when unset.
    std::function<void(const database::Value& batch)> analytics;
    /// Set it before stopping the server: the listeners' held polls then answer at once instead of keeping
    /// the server's threads (and its stop) waiting.
    std::shared_ptr<std::atomic<bool>> closing;
};

/// Adds the routes /db/<path>.json (GET, PUT, PATCH, DELETE, POST), /auth/signin and /analytics, and a Date
/// header on every answer. `db` must outlive the server.
void MountDatabaseService(httplib::Server& server, database::Database& db, DatabaseServiceOptions options = {});

/// The HTTP status the protocol answers for an error of the tree.
int StatusOf(database::Code code);

}  // namespace platform
