#include "database/sqlite/Checkpointer.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "database/sqlite/File.h"

namespace database::sqlite {

namespace {
// Once a copy had fewer pages than this to copy (those written while the one before it ran), the last ones
// are copied in a turn of the writer's. Their cost is mostly the two syncs, and a sync waits for every page
// still on its way to the disk, so the copies before it leave as little as they can: each copies about what
// was written during the last, a few times fewer each time.
constexpr int kFewPages = 64;
// Copies without the writer before that turn is taken anyway.
constexpr int kMostCopies = 16;
// The longest the last copy waits for the reads still in the log.
constexpr int kReadersWaitMs = 100;
// The longest a writer that found the log at its limit waits for the copy under way to end.
constexpr int kCatchUpMs = 5000;
}  // namespace

Checkpointer::Checkpointer(Db db, Turns& turns, int pages, int mostPages)
    : db_(std::move(db)), turns_(turns), pages_(pages), mostPages_(mostPages), due_(pages), mostDue_(mostPages) {
    sqlite3_busy_timeout(db_.get(), kReadersWaitMs);
    thread_ = std::thread([this] { Run(); });
}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard l(m_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Checkpointer::Watch(sqlite3* writer) { sqlite3_wal_hook(writer, &Checkpointer::Committed, this); }

// On the writer's thread, in its turn, after each commit.
int Checkpointer::Committed(void* self, sqlite3* writer, const char*, int frames) {
    auto& k = *static_cast<Checkpointer*>(self);
    if (frames < k.lastFrames_) {  // the log started again
        k.due_ = k.pages_;
        k.mostDue_ = k.mostPages_;
    }
    k.lastFrames_ = frames;
    if (frames >= k.mostDue_) {
        // The writes came faster than the copies could keep up with (the syncs they wait for are slower than the
        // writes), and the log is at its limit: this writer copies what is left itself, in its turn, so that the
        // write after it starts the log again. While a copy of the thread's runs, SQLite refuses a second at once
        // (busy, and no length of the log told), so it asks again until that copy has ended, up to kCatchUpMs.
        // The reads still in the log it waits for as the thread's last copy does, up to kReadersWaitMs (not the
        // writer's own wait of seconds): while one outlasts that, the log cannot start again, and a commit that
        // waited seconds for it, and the next, and the next, would hold every write back as long.
        sqlite3_busy_timeout(writer, kReadersWaitMs);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCatchUpMs);
        int rc, log, done;
        while ((rc = sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_RESTART, &log, &done)) ==
                   SQLITE_BUSY &&
               log < 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sqlite3_busy_timeout(writer, kBusyMs);
        if (rc == SQLITE_BUSY) {
            // The thread's copy still under way, or a read still in the log: the writes go on, and this is tried
            // again a quarter of the way further.
            k.mostDue_ = frames + k.pages_ / 4;
        } else if (rc != SQLITE_OK) {
            spdlog::warn("Database: copying the log into the file: {}", sqlite3_errmsg(writer));
        }
        return SQLITE_OK;
    }
    if (frames >= k.due_) {
        // Asked again a quarter of the way further, should the log not start again (a reader still in it).
        k.due_ = frames + k.pages_ / 4;
        {
            std::lock_guard l(k.m_);
            k.wanted_ = true;
        }
        k.wake_.notify_one();
    }
    return SQLITE_OK;
}

void Checkpointer::Run() {
    std::unique_lock l(m_);
    while (true) {
        wake_.wait(l, [&] { return wanted_ || stop_; });
        if (stop_) return;
        l.unlock();
        Copy();
        l.lock();
        // What was asked meanwhile was this copy's to do, or is asked again a quarter of the way further.
        wanted_ = false;
    }
}

void Checkpointer::Copy() {
    int log = 0, done = 0, before = 0;
    for (int copies = 0; copies < kMostCopies; ++copies) {
        int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &done);
        if (rc == SQLITE_BUSY) return;  // a writer that found the log at its limit is copying it (Committed)
        if (rc != SQLITE_OK) {
            spdlog::warn("Database: copying the log into the file: {}", sqlite3_errmsg(db_.get()));
            return;
        }
        if (log < 0) {
            spdlog::warn("Database: copying the log into the file: the copying connection has not opened the log");
            return;
        }
        if (log < pages_) return;  // it started again meanwhile
        // All of it copied, and few pages came while this copy ran: the rest is for the writer's turn.
        if (done == log && log - before < kFewPages) break;
        before = log;
    }
    // A copy that does not reach the log's end (a commit came while it ran) does not sync the file; the one that
    // does syncs everything the copies before it wrote. That sync, of tens of megabytes, is made here, before the
    // writer waits, so that the last copy's sync has only its own few pages left to write.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
        file->pMethods)
        file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    // The last pages, with the writer waiting: the write after this starts the log again. It can only if no read
    // is still in the log (one begun before this copy ended), so the copy waits for those, up to kReadersWaitMs;
    // reads begun after it read the file alone. Busy is what it answers when they outlast that: the copy is made
    // all the same, and the log starts again a little later instead.
    turns_.LockFirst();
    struct Release {
        Turns& t;
        ~Release() { t.unlock(); }
    } release{turns_};
    int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_RESTART, &log, &done);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        spdlog::warn("Database: copying the log into the file: {}", sqlite3_errmsg(db_.get()));
}

}  // namespace database::sqlite
