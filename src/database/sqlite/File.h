#pragma once
// Opening the store's file: checks that it is ours and whole, and setting a damaged one aside.
#include <filesystem>
#include <string>

#include "database/sqlite/Sql.h"

namespace database::sqlite {

// What opening a file came to.
struct Attempt {
    enum State { kReady, kDamaged, kUnusable };
    State state = kUnusable;
    Db db;
    std::string why;
};

/// How long a connection waits for a lock that another holds before it answers busy.
constexpr int kBusyMs = 5000;

/// Opens a connection with the store's settings.
Attempt Connect(const std::filesystem::path& file, int flags);
/// Opens `file` for the store, checking an existing file first (nothing is written to one that fails) and
/// creating the schema in a new one. `exclusive` keeps the file to this connection alone; otherwise other
/// connections may read it beside this one, through SQLite's shared-memory index of the log.
Attempt TryOpen(const std::filesystem::path& file, bool exclusive = true);
/// Moves a damaged file and its journal files to "<file>.damaged-YYYYMMDD-HHMMSS" (UTC, with a counter after
/// it when that name is taken).
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& moved, std::string& err);

}  // namespace database::sqlite
