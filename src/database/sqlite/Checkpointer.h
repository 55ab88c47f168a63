#pragma once
// Copying a server's log into its file beside the writer, so that no commit waits for it.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "database/sqlite/Sql.h"
#include "database/sqlite/Turns.h"

namespace database::sqlite {

/// Copies the log into the file (and syncs both) on a thread and a connection of its own, once the log has
/// grown past `pages` since it last started again, instead of in the commit that finds it so long. A commit
/// then only appends to the log, as every other commit does.
///
/// SQLite starts the log again from its beginning only in a write that begins once every page of the log is
/// in the file; under a steady queue of writes there is always a commit newer than the copy, so the log would
/// grow for as long as the queue lasts. So the copy runs without the writer until what is left is a few
/// pages, and then copies those in a turn of the writer's own (`turns`), taken before the writes waiting, and
/// waits there for the reads still in the log: the write after it starts the log again. Should the writes come
/// faster than the copies (a sync is slower than the writes it waits for) and the log reach `mostPages`, the
/// commit that finds it so makes the last copy itself, in its turn, and the writes behind it wait for that (for
/// a read still in the log, briefly: one that lasts longer lets the log grow a little further before the next).
class Checkpointer {
public:
    /// `db` is a connection to the store's file that writes nothing else; `turns` is the writer's. The log is
    /// kept under `mostPages`, should its writes come faster than they are copied.
    Checkpointer(Db db, Turns& turns, int pages, int mostPages);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    /// Watches the commits of `writer` (SQLite's hook after each commit, in place of its own copying).
    void Watch(sqlite3* writer);

private:
    static int Committed(void* self, sqlite3*, const char*, int frames);
    void Run();
    void Copy();

    Db db_;
    Turns& turns_;
    const int pages_, mostPages_;
    // The writer's own, set in its commits: the log's length after the last one, when to ask again, and when
    // to copy in the commit itself.
    int lastFrames_ = 0, due_, mostDue_;

    std::mutex m_;
    std::condition_variable wake_;
    bool wanted_ = false, stop_ = false;
    std::thread thread_;
};

}  // namespace database::sqlite
