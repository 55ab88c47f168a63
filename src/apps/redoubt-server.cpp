// redoubt-server: the online database over HTTP for games started with --server URL. It serves one store
// (db.sqlite in its folder, or with --store a PostgreSQL database that several servers share) under the game's
// access rules, checks each player's signed token, refuses the
// requests of a banned player, holds every client to the limits of docs/server.md, and writes the analytics
// batches it receives to analytics.jsonl beside the store. Reads are served by several connections of the
// store at once, beside its one writer.
// With --clear-banned it instead removes the records of banned players from the store and exits.
#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include <csignal>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

#include "database/Database.h"
#include "database/PgStore.h"
#include "database/SqliteStore.h"
#include "platform/DatabaseService.h"
#include "engine/core/Version.h"
#include "online/community/BannedTool.h"

int main(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by a thread of their own (below), never by a handler: every thread started
    // from here on leaves them to it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CLI::App app{"Redoubt's game server"};
    std::string data = "redoubt-server-data", host = "127.0.0.1";
    int port = 8080, readers = 8;
    std::string content = engine::BuiltContentDir();
    std::string store;
    app.add_option("--store", store,
                   "A PostgreSQL database to keep the tree in (postgresql://...), shared with other servers on it; "
                   "?answer_timeout=SECONDS sets how long an answer of it is waited for (30); "
                   "without it, db.sqlite in the data folder")
        ->check([](const std::string& url) {
            return database::PgStore::IsUrl(url) ? std::string() : std::string("a store is named postgresql://...");
        });
    app.add_option("--data", data, "The server's folder: its store and what it logs");
    app.add_option("--host", host, "The address to listen on");
    app.add_option("--port", port, "The port to listen on")->check(CLI::Range(1, 65535));
    app.add_option("--readers", readers, "Connections of the store that serve reads beside its writer")
        ->check(CLI::Range(1, 64));
    app.add_option("--content", content, "The content folder with database/rules.yaml and database/seed.json");
    bool clearBanned = false;
    app.add_flag("--clear-banned", clearBanned,
                 "Remove the profile and tournament results of every banned player from the store, then exit");
    CLI11_PARSE(app, argc, argv);

    std::error_code made;
    std::filesystem::create_directories(data, made);
    std::error_code seen;
    if (made || !std::filesystem::is_directory(data, seen)) {
        std::cerr << "Cannot make the folder " << data << ": " << (made ? made.message() : "a file is in the way")
                  << "\n";
        return 1;
    }
    database::Database::Options o;
    o.file = std::filesystem::path(data) / database::SqliteStore::kFileName;
    o.rules = std::filesystem::path(content) / "database/rules.yaml";
    o.seed = std::filesystem::path(content) / "database/seed.json";
    o.readers = readers;
    o.store = store;
    std::string notice;
    auto db = database::Database::Open(o, &notice);
    if (!notice.empty()) spdlog::warn("{}", notice);
    if (!db) {
        std::cerr << "Cannot open the store: " << db.error().Text() << "\n";
        return 1;
    }
    database::Database& tree = **db;
    if (clearBanned) {
        redoubt::BannedCleanup done = redoubt::ClearBannedProfiles(tree);
        std::cout << done.ids.size() << " banned players, " << done.removed << " records removed\n";
        for (const std::string& e : done.errors) std::cerr << "Not removed: " << e << "\n";
        return done.errors.empty() ? 0 : 1;
    }

    std::mutex logM;
    std::ofstream analytics(std::filesystem::path(data) / "analytics.jsonl", std::ios::app);
    platform::DatabaseServiceOptions so;
    // A banned player is served nothing: neither a sign-in nor any request with a token made before the ban.
    so.allowPlayer = platform::BanListAllows(tree);
    so.revokedBy = platform::kBanList;  // a ban also closes the player's open listeners
    so.analytics = [&](const database::Value& batch) {
        std::lock_guard lock(logM);
        for (auto& line : batch) analytics << line.dump() << '\n';
        analytics.flush();
    };

    // On PostgreSQL the writes that wait at once are committed together, so a write held up by another
    // server's commit holds a worker while more gather behind it: enough workers for a full batch of them.
    platform::ServerLimits limits;
    if (!store.empty()) limits.workers = 64;
    platform::FrontServer server(limits);
    platform::MountDatabaseService(server, tree, so);
    if (!server.Bind(host, port)) {
        std::cerr << "Cannot listen on " << host << ":" << port << ": the address is in use or not this machine's\n";
        return 1;
    }
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    spdlog::info("Serving {} on http://{}:{}", store.empty() ? o.file.string() : "the PostgreSQL database", host,
                 port);
    server.Run();  // until the signal's Stop
    stopper.join();
    return 0;
}
