#include "platform/Preferences.h"

#include <sqlite3.h>
#include <spdlog/spdlog.h>

#include "database/sqlite/File.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Tags the file as ours, so that another program's database in its place reads as a wrong schema.
constexpr int kApplicationId = 0x52445054;
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK (kind IN (1, 2, 3)), value)";

enum Kind { kInt = 1, kFloat = 2, kString = 3 };

using database::sqlite::Db;
using database::sqlite::IsDamageCode;
using database::sqlite::MoveAside;
using database::sqlite::Stmt;

// A cached statement borrowed for one call: reset and unbound on the way out, so it holds no lock afterwards.
class Borrow {
public:
    explicit Borrow(const Stmt& s) : s_(s.get()) {}
    ~Borrow() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_;
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
    sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* s, int index) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, index))) : std::string();
}

// Runs a statement of constant text and returns its result code; the first column of its first row, if any,
// goes to `first`.
int Query(sqlite3* db, const char* sql, std::string* first = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW && first) *first = ColumnText(raw, 0);
    while (rc == SQLITE_ROW) rc = sqlite3_step(raw);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryInt(sqlite3* db, const char* sql, int& out) {
    std::string text;
    int rc = Query(db, sql, &text);
    out = std::atoi(text.c_str());
    return rc;
}

// What opening a file came to.
struct Attempt {
    enum State { kReady, kDamaged, kUnusable };
    State state = kUnusable;
    Db db;
    std::string why;
};

Attempt Fail(Attempt::State state, std::string why) { return Attempt{state, nullptr, std::move(why)}; }

// Sorts a failed check into damage (the file's bytes are wrong) and anything else (the file could not be
// reached: permissions, locks, I/O).
Attempt FailFrom(sqlite3* db, int rc, const char* doing) {
    std::string why = fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return Fail(IsDamageCode(rc) ? Attempt::kDamaged : Attempt::kUnusable, std::move(why));
}

// Checks that the file holds our one table and nothing else. `fresh` is set for an empty database.
bool CheckSchema(sqlite3* db, bool& fresh, std::string& why) {
    int appId = 0, version = 0;
    if (QueryInt(db, "PRAGMA application_id", appId) != SQLITE_OK ||
        QueryInt(db, "PRAGMA user_version", version) != SQLITE_OK) {
        why = fmt::format("reading its header: {}", sqlite3_errmsg(db));
        return false;
    }
    if (appId != 0 && appId != kApplicationId) {
        why = "it belongs to another program";
        return false;
    }

    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema WHERE substr(name, 1, 7) <> 'sqlite_'", -1, &raw,
                       nullptr);
    Stmt objects(raw);
    std::vector<std::string> found;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) found.push_back(ColumnText(raw, 0) + " " + ColumnText(raw, 1));
    if (rc != SQLITE_DONE) {
        why = fmt::format("reading its schema: {}", sqlite3_errmsg(db));
        return false;
    }
    fresh = found.empty() && version == 0;
    if (fresh) return true;
    if (found != std::vector<std::string>{"table prefs"} || version != kSchemaVersion) {
        why = "its layout is not that of a settings file";
        return false;
    }

    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &raw, nullptr);
    Stmt columns(raw);
    std::vector<std::string> names;
    while (sqlite3_step(raw) == SQLITE_ROW) names.push_back(ColumnText(raw, 0));
    if (names != std::vector<std::string>{"key", "kind", "value"}) {
        why = "its layout is not that of a settings file";
        return false;
    }
    return true;
}

// The integrity check and the schema check, on a connection already open.
Attempt CheckContents(sqlite3* db, bool& fresh) {
    std::string check;
    int rc = Query(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return FailFrom(db, rc, "checking");
    if (check != "ok") return Fail(Attempt::kDamaged, fmt::format("checking: {}", check));
    std::string why;
    if (!CheckSchema(db, fresh, why)) return Fail(Attempt::kDamaged, why);
    return Attempt{Attempt::kReady, nullptr, {}};
}

// Opens `file`, checks it through, and readies it for writing. Nothing is written to a file that fails a check.
Attempt TryOpen(const fs::path& file) {
    bool fresh = true;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // Checked through a connection that cannot write: one that can would checkpoint into a damaged file as
        // it closes, changing the very bytes that are to be kept.
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        Db check(raw);
        if (rc != SQLITE_OK) return FailFrom(raw, rc, "opening");
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, 2000);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Attempt checked = CheckContents(raw, fresh);
        if (checked.state != Attempt::kReady) return checked;
    }

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return FailFrom(raw, rc, "opening");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 2000);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    // WAL with a full sync: a commit is on disk when the call returns, and readers never wait for the writer.
    // A file system without WAL support keeps the rollback journal, which is as safe.
    Query(raw, "PRAGMA journal_mode = WAL");
    Query(raw, "PRAGMA synchronous = FULL");

    if (fresh) {
        std::string create = fmt::format(
            "BEGIN IMMEDIATE; PRAGMA application_id = {}; PRAGMA user_version = {}; {}; COMMIT", kApplicationId,
            kSchemaVersion, kCreateTable);
        char* err = nullptr;
        rc = sqlite3_exec(raw, create.c_str(), nullptr, nullptr, &err);
        std::string message = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        if (rc != SQLITE_OK) return Fail(Attempt::kUnusable, fmt::format("creating: {}", message));
    } else {
        // A write that changes nothing, to learn now rather than at the first Set whether the file takes writes.
        rc = Query(raw, fmt::format("PRAGMA user_version = {}", kSchemaVersion).c_str());
        if (rc != SQLITE_OK) return Fail(Attempt::kUnusable, fmt::format("writing: {}", sqlite3_errmsg(raw)));
    }
    return Attempt{Attempt::kReady, std::move(db), {}};
}

// A store in memory, holding a copy of `source` when one is given.
Db OpenMemory(sqlite3* source) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(raw);
        return nullptr;
    }
    Db db(raw);
    sqlite3_extended_result_codes(raw, 1);
    if (source) {
        if (sqlite3_backup* b = sqlite3_backup_init(raw, "main", source, "main")) {
            sqlite3_backup_step(b, -1);
            if (sqlite3_backup_finish(b) == SQLITE_OK) return db;
        }
        spdlog::warn("Preferences: could not copy the settings into memory: {}", sqlite3_errmsg(raw));
    }
    if (Query(raw, kCreateTable) != SQLITE_OK && Query(raw, "SELECT 1 FROM prefs") != SQLITE_OK) return nullptr;
    return db;
}

// The file's settings copied into memory, read without locks or journals, for a file that can be read but not
// written; null when it holds none or fails a check.
Db ReadOnlyCopy(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(file, ec).string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c))
            uri += static_cast<char>(c);
        else
            uri += fmt::format("%{:02X}", c);
    }
    uri += "?immutable=1";
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    Db source(raw);
    bool fresh = false;
    if (rc != SQLITE_OK || CheckContents(raw, fresh).state != Attempt::kReady || fresh) return nullptr;
    return OpenMemory(raw);
}

}  // namespace

struct PreferencesStore::Impl {
    // Recursive, since a batch holds it from its beginning to its end while its thread reads and writes.
    mutable std::recursive_mutex mutex;
    Db db;
    fs::path file;
    Stmt get, set, remove, clear, keys, all;
    int batchDepth = 0;      // batches open on the thread that holds the mutex for them
    bool batchOpen = false;  // the outermost batch has its transaction
    bool batchFailed = false;

    // What the file holds, row by row, as this connection sees it (a batch's writes included): reads are
    // answered from here, and every write that the file took is made here too. The store is the file's only
    // writer while it is open. Where the file could not be read whole, reads ask the file.
    struct Row {
        int kind = 0;
        int sqlType = SQLITE_NULL;  // how the value is held in the file
        std::int64_t i = 0;
        double f = 0;
        std::string s;
    };
    std::map<std::string, Row, std::less<>> rows;
    bool mirrored = false;

    bool Prepare() {
        auto prepare = [&](Stmt& s, const char* sql) {
            sqlite3_stmt* raw = nullptr;
            int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
            s.reset(raw);
            return rc == SQLITE_OK;
        };
        return prepare(get, "SELECT kind, value FROM prefs WHERE key = ?1") &&
               prepare(set,
                       "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value") &&
               prepare(remove, "DELETE FROM prefs WHERE key = ?1") && prepare(clear, "DELETE FROM prefs") &&
               prepare(keys, "SELECT key FROM prefs ORDER BY key") &&
               prepare(all, "SELECT key, kind, value FROM prefs");
    }

    static Row RowOf(sqlite3_stmt* s, int kindColumn) {
        Row r;
        r.kind = sqlite3_column_int(s, kindColumn);
        r.sqlType = sqlite3_column_type(s, kindColumn + 1);
        if (r.sqlType == SQLITE_INTEGER) r.i = sqlite3_column_int64(s, kindColumn + 1);
        else if (r.sqlType == SQLITE_FLOAT) r.f = sqlite3_column_double(s, kindColumn + 1);
        else if (r.sqlType == SQLITE_TEXT) r.s = ColumnText(s, kindColumn + 1);
        return r;
    }

    // Reads every row of the file again; where that fails, reads go to the file from then on.
    void Mirror() {
        std::lock_guard lock(mutex);
        rows.clear();
        Borrow s(all);
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) rows.insert_or_assign(ColumnText(s.get(), 0), RowOf(s.get(), 1));
        mirrored = rc == SQLITE_DONE;
        if (!mirrored) {
            rows.clear();
            spdlog::warn("Preferences: reading the settings whole: {}; each is read from the file", sqlite3_errmsg(db.get()));
        }
    }

    // Calls `use` with the row of `key`, or with null when there is none.
    template <class Use>
    void Find(std::string_view key, Use&& use) const {
        std::lock_guard lock(mutex);
        if (mirrored) {
            auto it = rows.find(key);
            use(it == rows.end() ? nullptr : &it->second);
            return;
        }
        Borrow s(get);
        BindText(s.get(), 1, key);
        int rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW) {
            Row r = RowOf(s.get(), 0);
            use(&r);
            return;
        }
        if (rc != SQLITE_DONE) spdlog::error("Preferences: reading {:?}: {}", key, sqlite3_errmsg(db.get()));
        use(nullptr);
    }

    // Finds `key`; calls `read` on the row when it holds a value of type `kind` stored as `sqlType`.
    template <class Read>
    bool Lookup(std::string_view key, Kind kind, int sqlType, Read&& read) const {
        bool found = false;
        Find(key, [&](const Row* r) {
            if (!r || r->kind != kind || r->sqlType != sqlType) return;
            read(*r);
            found = true;
        });
        return found;
    }

    bool Store(std::string_view key, Row row) {
        std::lock_guard lock(mutex);
        Borrow s(set);
        BindText(s.get(), 1, key);
        sqlite3_bind_int(s.get(), 2, row.kind);
        if (row.kind == kInt) sqlite3_bind_int64(s.get(), 3, row.i);
        else if (row.kind == kFloat) sqlite3_bind_double(s.get(), 3, row.f);
        else BindText(s.get(), 3, row.s);
        if (!Done(s.get(), key)) return false;
        if (mirrored) rows.insert_or_assign(std::string(key), std::move(row));
        return true;
    }

    bool Done(sqlite3_stmt* s, std::string_view key) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return true;
        spdlog::error("Preferences: writing {:?}: {}", key, sqlite3_errmsg(db.get()));
        if (batchDepth > 0) batchFailed = true;
        // A failed write inside a batch may have rolled the batch's earlier writes back.
        if (mirrored) Mirror();
        return false;
    }
};

PreferencesStore::PreferencesStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PreferencesStore::~PreferencesStore() = default;

std::unique_ptr<PreferencesStore> PreferencesStore::Open(const fs::path& file, std::string* notice,
                                                         OpenReport* report) {
    std::string note;
    OpenReport told;
    Attempt attempt;

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        attempt.why = fmt::format("creating its folder: {}", ec.message());
    } else {
        attempt = TryOpen(file);
    }

    if (attempt.state == Attempt::kDamaged) {
        std::string reason = attempt.why;
        attempt.db.reset();
        fs::path moved;
        std::string err;
        if (MoveAside(file, moved, err)) {
            spdlog::warn("Preferences: {} was damaged ({}); moved it to {} and started fresh settings",
                         file.string(), reason, moved.string());
            told = {OpenReport::Problem::setAside, moved.filename().string()};
            note = fmt::format(
                "The settings file was damaged, so the game starts with default settings. The old file was kept "
                "as {}.",
                moved.filename().string());
            attempt = TryOpen(file);
            if (attempt.state != Attempt::kReady) {
                spdlog::warn("Preferences: cannot create {} ({}); using settings in memory for this run",
                             file.string(), attempt.why);
                attempt = {};
                note += " Settings will not be saved this time.";
                told.problem = OpenReport::Problem::setAsideInMemory;
            }
        } else {
            spdlog::warn("Preferences: {} is damaged ({}) and could not be moved aside ({}); using settings in "
                         "memory for this run",
                         file.string(), reason, err);
            note = "The settings file is damaged and could not be set aside, so settings will not be saved this time.";
            told = {OpenReport::Problem::damagedInMemory, {}};
        }
    } else if (attempt.state == Attempt::kUnusable) {
        spdlog::warn("Preferences: cannot use {} ({}); using settings in memory for this run", file.string(),
                     attempt.why);
        attempt.db = ReadOnlyCopy(file);
        note = attempt.db
                   ? "The settings file cannot be written, so changes to settings will not be saved this time."
                   : "The settings file cannot be opened, so settings will not be saved this time.";
        told.problem = attempt.db ? OpenReport::Problem::readOnly : OpenReport::Problem::unopenable;
    }

    auto impl = std::make_unique<Impl>();
    if (attempt.state == Attempt::kReady) {
        impl->db = std::move(attempt.db);
        impl->file = file;
        if (!impl->Prepare()) {
            spdlog::warn("Preferences: cannot use {} ({}); using settings in memory for this run", file.string(),
                         sqlite3_errmsg(impl->db.get()));
            note = "The settings file cannot be opened, so settings will not be saved this time.";
            told = {OpenReport::Problem::unopenable, {}};
            impl = std::make_unique<Impl>();
        }
    }
    if (!impl->db) {
        impl->db = attempt.db ? std::move(attempt.db) : OpenMemory(nullptr);
        if (!impl->db || !impl->Prepare()) {
            spdlog::error("Preferences: cannot create settings in memory");
            if (notice) *notice = "Settings are not available.";
            if (report) *report = {OpenReport::Problem::unopenable, {}};
            return nullptr;
        }
    }
    impl->Mirror();
    if (notice) *notice = std::move(note);
    if (report) *report = std::move(told);
    return std::unique_ptr<PreferencesStore>(new PreferencesStore(std::move(impl)));
}

bool PreferencesStore::HasKey(std::string_view key) const {
    bool found = false;
    impl_->Find(key, [&](const Impl::Row* r) { found = r != nullptr; });
    return found;
}

std::int64_t PreferencesStore::GetInt(std::string_view key, std::int64_t def) const {
    impl_->Lookup(key, kInt, SQLITE_INTEGER, [&](const Impl::Row& r) { def = r.i; });
    return def;
}

float PreferencesStore::GetFloat(std::string_view key, float def) const {
    impl_->Lookup(key, kFloat, SQLITE_FLOAT, [&](const Impl::Row& r) { def = static_cast<float>(r.f); });
    return def;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view def) const {
    std::string out(def);
    impl_->Lookup(key, kString, SQLITE_TEXT, [&](const Impl::Row& r) { out = r.s; });
    return out;
}

bool PreferencesStore::SetInt(std::string_view key, std::int64_t value) {
    Impl::Row r;
    r.kind = kInt, r.sqlType = SQLITE_INTEGER, r.i = value;
    return impl_->Store(key, std::move(r));
}

bool PreferencesStore::SetFloat(std::string_view key, float value) {
    // SQLite keeps a NaN as NULL, which would read back as a number that was never set.
    if (std::isnan(value)) {
        spdlog::warn("Preferences: refused NaN for {:?}", key);
        return false;
    }
    Impl::Row r;
    r.kind = kFloat, r.sqlType = SQLITE_FLOAT, r.f = value;
    return impl_->Store(key, std::move(r));
}

bool PreferencesStore::SetString(std::string_view key, std::string_view value) {
    Impl::Row r;
    r.kind = kString, r.sqlType = SQLITE_TEXT, r.s = std::string(value);
    return impl_->Store(key, std::move(r));
}

bool PreferencesStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(impl_->mutex);
    Borrow s(impl_->remove);
    BindText(s.get(), 1, key);
    if (!impl_->Done(s.get(), key)) return false;
    if (auto it = impl_->rows.find(key); it != impl_->rows.end()) impl_->rows.erase(it);
    return true;
}

bool PreferencesStore::DeleteAll() {
    std::lock_guard lock(impl_->mutex);
    Borrow s(impl_->clear);
    if (!impl_->Done(s.get(), "*")) return false;
    impl_->rows.clear();
    return true;
}

std::vector<std::string> PreferencesStore::Keys() const {
    std::lock_guard lock(impl_->mutex);
    Borrow s(impl_->keys);
    std::vector<std::string> out;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) out.push_back(ColumnText(s.get(), 0));
    if (rc != SQLITE_DONE) spdlog::error("Preferences: listing keys: {}", sqlite3_errmsg(impl_->db.get()));
    return out;
}

void PreferencesStore::BeginBatch() {
    impl_->mutex.lock();
    if (impl_->batchDepth++ > 0) return;
    impl_->batchFailed = false;
    // IMMEDIATE takes the write lock now, so no write of the batch can fail later for want of it.
    int rc = Query(impl_->db.get(), "BEGIN IMMEDIATE");
    impl_->batchOpen = rc == SQLITE_OK;
    if (!impl_->batchOpen)
        spdlog::error("Preferences: cannot start a batch of writes ({}); each is saved on its own",
                      sqlite3_errmsg(impl_->db.get()));
}

bool PreferencesStore::EndBatch(bool commit) {
    auto& m = *impl_;
    if (m.batchDepth == 0) {
        spdlog::error("Preferences: a batch of writes ended that was never begun");
        return false;
    }
    if (!commit) m.batchFailed = true;
    bool stored = !m.batchFailed;
    if (--m.batchDepth == 0) {
        sqlite3* db = m.db.get();
        // A failed write may have ended the transaction already (SQLite rolls back on some errors).
        bool live = m.batchOpen && !sqlite3_get_autocommit(db);
        if (m.batchOpen && !live) stored = false;
        if (live && stored && Query(db, "COMMIT") != SQLITE_OK) {
            spdlog::error("Preferences: a batch of writes could not be saved: {}", sqlite3_errmsg(db));
            stored = false;
        }
        if (live && !sqlite3_get_autocommit(db)) Query(db, "ROLLBACK");
        if (!stored && commit) spdlog::error("Preferences: a batch of writes was dropped whole, as one of them failed");
        m.batchOpen = false;
        m.batchFailed = false;
        // What was dropped is gone from the file: the copy in memory reads it again.
        if (!stored && m.mirrored) m.Mirror();
    }
    m.mutex.unlock();
    return stored;
}

bool PreferencesStore::IsPersistent() const { return !impl_->file.empty(); }

const fs::path& PreferencesStore::File() const { return impl_->file; }

}  // namespace platform
