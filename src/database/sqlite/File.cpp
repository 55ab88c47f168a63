#include "database/sqlite/File.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace fs = std::filesystem;

namespace database::sqlite {

static Attempt Failed(Attempt::State state, std::string why) { return Attempt{state, nullptr, std::move(why)}; }

static int Query(sqlite3* db, const char* sql, std::string* first = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW && first) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        *first = p ? p : "";
    }
    while (rc == SQLITE_ROW) rc = sqlite3_step(raw);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

static Attempt FailFrom(sqlite3* db, int rc, const char* doing) {
    std::string why = fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return Failed(IsDamageCode(rc) ? Attempt::kDamaged : Attempt::kUnusable, std::move(why));
}

// Checks the file's contents: SQLite's own check, then that it is our store (`fresh` for an empty file).
static Attempt Check(sqlite3* db, bool& fresh) {
    std::string text;
    int rc = Query(db, "PRAGMA quick_check", &text);
    if (rc != SQLITE_OK) return FailFrom(db, rc, "checking");
    if (text != "ok") return Failed(Attempt::kDamaged, fmt::format("checking: {}", text));
    std::string appId, version, tables;
    if ((rc = Query(db, "PRAGMA application_id", &appId)) != SQLITE_OK ||
        (rc = Query(db, "PRAGMA user_version", &version)) != SQLITE_OK ||
        (rc = Query(db,
                    "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema WHERE name NOT LIKE "
                    "'sqlite_%' ORDER BY name)",
                    &tables)) != SQLITE_OK)
        return FailFrom(db, rc, "reading its header");
    fresh = tables.empty() && version == "0" && appId == "0";
    if (fresh) return Attempt{Attempt::kReady, nullptr, {}};
    if (appId != std::to_string(kApplicationId)) return Failed(Attempt::kDamaged, "it is not a database of the game");
    if (version != std::to_string(kSchemaVersion) || tables != "meta node node_order")
        return Failed(Attempt::kDamaged, "its layout is not the database's");
    std::string root;
    if (Query(db, "SELECT kind FROM node WHERE parent = '' AND key = ''", &root) != SQLITE_OK || root != "6")
        return Failed(Attempt::kDamaged, "its root node is missing");
    return Attempt{Attempt::kReady, nullptr, {}};
}

Attempt Connect(const fs::path& file, int flags) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return FailFrom(raw, rc, "opening");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyMs);
    return Attempt{Attempt::kReady, std::move(db), {}};
}

Attempt TryOpen(const fs::path& file, bool exclusive) {
    bool fresh = true;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // Checked through a connection that cannot write, which would change the bytes that are to be kept.
        Attempt check = Connect(file, SQLITE_OPEN_READONLY);
        if (check.state != Attempt::kReady) return check;
        sqlite3_db_config(check.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Attempt checked = Check(check.db.get(), fresh);
        if (checked.state != Attempt::kReady) return checked;
    }
    Attempt a = Connect(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (a.state != Attempt::kReady) return a;
    sqlite3* db = a.db.get();
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // WAL: readers never wait for the writer. NORMAL sync: a commit survives the game being killed;
    // only a power cut can take the last few commits, and never damages the file.
    // The game's process keeps the file to itself: with no other process to coordinate with, a transaction
    // takes no file locks and the log's index lives in memory (set before WAL mode starts, so no shared-memory
    // file is made). A second copy of the game on the same folder is told the store is busy. A server that
    // reads through several connections shares the file among them instead, and keeps other processes out
    // with a lock of its own (SqliteStore::Open).
    if (exclusive) Query(db, "PRAGMA locking_mode = EXCLUSIVE");
    std::string mode;
    Query(db, "PRAGMA journal_mode = WAL", &mode);
    if (mode != "wal") return Failed(Attempt::kUnusable, fmt::format("its folder does not take a write-ahead log"));
    Query(db, "PRAGMA synchronous = NORMAL");

    Query(db, "PRAGMA cache_size = -16000");
    if (fresh) {
        std::string create =
            fmt::format("BEGIN IMMEDIATE; PRAGMA application_id = {}; PRAGMA user_version = {}; {} COMMIT;",
                        kApplicationId, kSchemaVersion, kCreateSchema);
        char* err = nullptr;
        int rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, &err);
        std::string message = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        if (rc != SQLITE_OK) {
            Query(db, "ROLLBACK");
            return Failed(Attempt::kUnusable, fmt::format("creating: {}", message));
        }
    }
    return a;
}

// Renames without ever replacing an existing file; errno tells why on failure.
static bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: check first, and accept the narrow race.
    std::error_code ec;
    if (fs::exists(to, ec)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool MoveAside(const fs::path& file, fs::path& moved, std::string& err) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = file.string() + ".damaged-" + stamp;
    for (int n = 1; n <= 100; ++n) {
        fs::path target = n == 1 ? base : fmt::format("{}-{}", base, n);
        if (!RenameNoReplace(file, target)) {
            if (errno == EEXIST) continue;
            err = std::strerror(errno);
            return false;
        }
        moved = target;
        // A journal left beside the fresh file would be replayed into it, so one that holds anything goes with
        // the file, or at least away. The shared-memory index holds nothing of its own: SQLite rebuilds it.
        std::error_code ec;
        fs::remove(file.string() + "-shm", ec);
        for (const char* suffix : {"-wal", "-journal"}) {
            fs::path side = file.string() + suffix;
            if (!fs::exists(side, ec)) continue;
            if (fs::file_size(side, ec) == 0 && !ec && fs::remove(side, ec)) continue;
            if (RenameNoReplace(side, target.string() + suffix)) continue;
            std::string why = std::strerror(errno);
            if (!fs::remove(side, ec)) {
                err = fmt::format("moving {}: {}", side.filename().string(), why);
                return false;
            }
        }
        return true;
    }
    err = "too many damaged files of the same second";
    return false;
}

}  // namespace database::sqlite
