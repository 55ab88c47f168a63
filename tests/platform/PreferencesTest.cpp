/*
 * Checks a settings store kept in an SQLite file, mostly by changing it through one store object
 * and then reading it through another opened on the same path, so that the answer comes from the
 * file. The fixture gives each test a folder of its own and a path in it, which Open reads at the
 * time of the call. Tests of sudden death and of missing rights run the store in a forked child
 * and learn the outcome from its exit status. Tests of damage write the file by hand first, then
 * look at what Open moved aside and what its notice says.
 */
#include "platform/Preferences.h"

#include "platform/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <cmath>
#include <csignal>
#include <limits>
#include <regex>
#include <thread>

using platform::PreferencesStore;
namespace fs = std::filesystem;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    // Declared before `file`, which is built from it.
    TempFolder dir;
    fs::path file = dir / "prefs.db";

    // A null store is only recorded as a failure and still returned, because the ASSERT macros
    // need a function that returns void. Callers that use the result at once rely on the store
    // being there.
    std::unique_ptr<PreferencesStore> Open(std::string* notice = nullptr) {
        std::string ignored;
        auto store = PreferencesStore::Open(file, notice ? notice : &ignored);
        EXPECT_NE(store, nullptr);
        return store;
    }

    // Runs `body` in a child process that is then killed without closing or checkpointing anything, and
    // answers how the child ended: killed, or the exit code `body` chose to report a fault with.
    int RunAndKill(const std::function<void()>& body) {
        // Fork copies the whole process, so no store may be open in the parent here: an SQLite
        // connection must not be carried into a child.
        pid_t child = fork();
        if (child == 0) {
            body();
            raise(SIGKILL);
            _exit(0);
        }
        // The results cannot be confused: -1 when the child could not be started or waited for,
        // SIGKILL for a death by signal, and 1000 plus the code for an exit. A body that calls
        // _exit(3) yields 1003, and even exit code 9 gives 1009 rather than SIGKILL's own 9.
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) return -1;
        return WIFSIGNALED(status) ? SIGKILL : 1000 + WEXITSTATUS(status);
    }

    // Every file beside the store that a damaged one was moved to.
    std::vector<fs::path> DamagedFiles() const {
        // Matches by prefix, so a journal moved aside under the same name with a suffix is listed
        // too.
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) out.push_back(e.path());
        // A directory iterator gives no particular order; sorting makes the result repeatable.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PreferencesTest, EachTypeRoundTripsAndSurvivesReopen) {
    // The length is given because a string built from the bare literal would stop at the nul,
    // after 35 bytes. Quotes and SQL in the text show whether values and keys are bound rather
    // than pasted into a statement.
    const std::string awkward("it's \"quoted\"; DROP TABLE prefs; --\0after nul \xC3\xA9", 44);
    {
        // Filled beforehand so that the check below proves Open clears the notice on success, not
        // merely that it leaves it alone.
        std::string notice = "stale";
        auto store = Open(&notice);
        EXPECT_EQ(notice, "");
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(store->File(), file);
        EXPECT_TRUE(store->SetInt("max", std::numeric_limits<std::int64_t>::max()));
        EXPECT_TRUE(store->SetInt("min", std::numeric_limits<std::int64_t>::min()));
        EXPECT_TRUE(store->SetFloat("volume", 0.1f));
        EXPECT_TRUE(store->SetFloat("far", -std::numeric_limits<float>::infinity()));
        EXPECT_TRUE(store->SetString("name", awkward));
        EXPECT_TRUE(store->SetString("empty", ""));
        EXPECT_TRUE(store->SetString(awkward, "key too"));
        EXPECT_TRUE(store->SetInt("max", std::numeric_limits<std::int64_t>::max()));  // rewrite, same value
    }
    // The first store is gone with its block, so what follows is read back from the file.
    std::string notice;
    auto store = Open(&notice);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<std::int64_t>::min());
    // 0.1 has no exact binary form, so exact equality would fail if the value were rounded on its
    // way to the file and back.
    EXPECT_EQ(store->GetFloat("volume"), 0.1f);
    EXPECT_EQ(store->GetFloat("far"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->GetString("name"), awkward);
    // A stored empty string is a value, not a missing key, so the default must not appear.
    EXPECT_EQ(store->GetString("empty", "default"), "");
    EXPECT_EQ(store->GetString(awkward), "key too");
    // Keys come back sorted, not in order of writing: the awkward key begins with "it's" and so
    // falls between "far" and "max".
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"empty", "far", awkward, "max", "min", "name", "volume"}));
}

// Reads never convert: "s" holds the text "12", yet GetInt answers the default -1 and not 12.
TEST_F(PreferencesTest, AKeyHasOneTypeAndOtherReadsGiveTheDefault) {
    auto store = Open();
    store->SetInt("i", 7);
    store->SetFloat("f", 2.5f);
    store->SetString("s", "12");

    EXPECT_EQ(store->GetFloat("i", -1), -1);
    EXPECT_EQ(store->GetString("i", "def"), "def");
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetString("f", "def"), "def");
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetFloat("s", -1), -1);
    // "I" differs from the stored "i" only in case, so it must count as missing; the empty key is
    // an ordinary key that was never set.
    for (const char* missing : {"missing", "I", ""}) {
        EXPECT_FALSE(store->HasKey(missing)) << missing;
        EXPECT_EQ(store->GetInt(missing, 5), 5);
        EXPECT_EQ(store->GetFloat(missing, 5), 5);
        EXPECT_EQ(store->GetString(missing, "5"), "5");
    }

    // A Set of another type replaces both type and value.
    store->SetString("i", "now text");
    EXPECT_TRUE(store->HasKey("i"));
    EXPECT_EQ(store->GetInt("i", -1), -1);
    EXPECT_EQ(store->GetString("i"), "now text");
    // Still three keys: the text took the place of the integer under "i" instead of joining it.
    EXPECT_EQ(store->Keys().size(), 3u);
}

// SQLite turns a NaN into NULL, so it could not be read back as a float. The refusal is tried on a
// new key, which must not appear, and on an existing one, which must keep 1.5.
TEST_F(PreferencesTest, NaNIsRefusedAndLeavesTheOldValue) {
    auto store = Open();
    EXPECT_FALSE(store->SetFloat("fresh", std::nanf("")));
    EXPECT_FALSE(store->HasKey("fresh"));
    store->SetFloat("speed", 1.5f);
    EXPECT_FALSE(store->SetFloat("speed", std::nanf("")));
    EXPECT_EQ(store->GetFloat("speed"), 1.5f);
}

TEST_F(PreferencesTest, DeletesLastAcrossReopen) {
    {
        auto store = Open();
        for (const char* k : {"a", "b", "c"}) store->SetInt(k, 1);
        EXPECT_TRUE(store->DeleteKey("b"));
        // Deleting a key that is not there counts as success.
        EXPECT_TRUE(store->DeleteKey("never there"));
        EXPECT_FALSE(store->HasKey("b"));
    }
    {
        auto store = Open();
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"a", "c"}));
        EXPECT_TRUE(store->DeleteAll());
        EXPECT_TRUE(store->Keys().empty());
        store->SetInt("after", 2);
    }
    // Had DeleteAll changed only memory, "a" and "c" would return here beside "after".
    EXPECT_EQ(Open()->Keys(), std::vector<std::string>{"after"});
}

// The process dies right after the Set returns, without closing or checkpointing anything.
TEST_F(PreferencesTest, AWriteOutlivesAKilledProcess) {
    // The child opens the store directly instead of through the fixture, whose EXPECT would record
    // a failure only in the child's copy of the test state, where the parent never sees it.
    ASSERT_EQ(RunAndKill([&] {
                  auto store = PreferencesStore::Open(file);
                  store->SetInt("level", 12);
                  store->SetString("hero", "Vale");
              }),
              SIGKILL);

    std::string notice;
    auto store = Open(&notice);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(store->GetInt("level"), 12);
    EXPECT_EQ(store->GetString("hero"), "Vale");
}

// The writes of a batch land together at its outermost end: a process killed inside it leaves none of them,
// while a write committed before the batch stays.
TEST_F(PreferencesTest, ABatchIsStoredWholeOrNotAtAll) {
    ASSERT_EQ(RunAndKill([&] {
                  auto store = PreferencesStore::Open(file);
                  store->SetInt("before", 1);
                  store->BeginBatch();
                  store->SetInt("wins", 4);
                  store->BeginBatch();
                  store->SetString("stars", "3");
                  store->EndBatch();  // an inner batch stores nothing yet
                  if (store->GetInt("wins") != 4) _exit(3);  // the batch reads its own writes
                  store->SetFloat("gold", 250);
              }),
              SIGKILL) << "1003 means the batch did not read its own writes";
    {
        auto store = Open();
        // The outer batch was begun but never ended, so "wins", "gold" and even "stars", whose
        // inner batch did end, are lost.
        EXPECT_EQ(store->Keys(), std::vector<std::string>{"before"});

        store->BeginBatch();
        store->SetInt("wins", 4);
        store->SetFloat("gold", 250);
        EXPECT_TRUE(store->EndBatch());
        store->BeginBatch();
        store->SetInt("wins", 5);
        store->DeleteKey("gold");
        // EndBatch answers whether the writes were stored, so dropping them on request gives false
        // as well.
        EXPECT_FALSE(store->EndBatch(false)) << "a batch ended without commit drops its writes";
    }
    // Read from the file again: "wins" is 4 and not the dropped 5, and "gold" is back although the
    // dropped batch deleted it.
    auto store = Open();
    EXPECT_EQ(store->GetInt("wins"), 4);
    EXPECT_EQ(store->GetFloat("gold"), 250);
}

// Reads are answered from memory: after every kind of change, in and out of batches, what the store reads is
// what the file holds, as a store opened afresh on it reads.
TEST_F(PreferencesTest, ReadsAnswerWhatTheFileHoldsAfterEveryChange) {
    // Stays open through the whole test while a second store is opened on the same file after each
    // step, so a stale value in its memory shows as a difference.
    auto store = Open();
    const std::vector<std::string> keys{"i", "f", "s", "gone", "never"};
    // Each key is read as each type, so a wrong type shows as well as a wrong value. The defaults
    // -9 and "def" are never written by a step. ASSERT_NE returns from this lambda only; the loop
    // over the steps goes on.
    auto same = [&](const std::string& step) {
        auto fresh = PreferencesStore::Open(file);
        ASSERT_NE(fresh, nullptr);
        for (const auto& k : keys) {
            EXPECT_EQ(store->HasKey(k), fresh->HasKey(k)) << step << ": " << k;
            EXPECT_EQ(store->GetInt(k, -9), fresh->GetInt(k, -9)) << step << ": " << k;
            EXPECT_EQ(store->GetFloat(k, -9), fresh->GetFloat(k, -9)) << step << ": " << k;
            EXPECT_EQ(store->GetString(k, "def"), fresh->GetString(k, "def")) << step << ": " << k;
        }
    };
    const std::vector<std::pair<std::string, std::function<void()>>> steps{
        {"each type", [&] { store->SetInt("i", 7), store->SetFloat("f", 0.1f), store->SetString("s", "x"), store->SetInt("gone", 1); }},
        {"a type replaced", [&] { store->SetString("i", "now text"), store->SetInt("s", 3); }},
        {"a NaN refused", [&] { store->SetFloat("f", std::nanf("")); }},
        {"a key deleted", [&] { store->DeleteKey("gone"); }},
        {"a batch stored", [&] {
             store->BeginBatch();
             store->SetInt("i", 8), store->SetFloat("f", 2.5f), store->DeleteKey("s"), store->SetInt("gone", 2);
             store->EndBatch();
         }},
        {"a batch dropped", [&] {
             store->BeginBatch();
             store->SetInt("i", 9), store->DeleteKey("f"), store->SetString("never", "was");
             EXPECT_EQ(store->GetInt("i"), 9) << "a batch reads its own writes";
             EXPECT_FALSE(store->HasKey("f"));
             store->EndBatch(false);
         }},
        {"everything deleted", [&] { store->DeleteAll(); }},
        {"written again", [&] { store->SetFloat("f", -1.5f), store->SetString("s", std::string("a\0b", 3)); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        same(name);
    }
    // Comparing two stores would miss a mistake both make alike, so the final state is also
    // checked against fixed values.
    EXPECT_EQ(store->GetInt("i", -1), -1);
    EXPECT_EQ(store->GetFloat("f"), -1.5f);
    EXPECT_EQ(store->GetString("s"), std::string("a\0b", 3));
}

// A row that the file holds in a form the game never writes (a kind that does not match its value) reads as
// the default, as the file's query did.
TEST_F(PreferencesTest, ARowOfAnotherFormReadsAsTheDefault) {
    // The temporary store creates the table and is gone at the end of the statement, before the
    // raw connection opens the file.
    Open()->SetInt("ok", 1);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // The columns are key, kind and value. Kind 1 marks an integer and 2 a float, so each row
    // pairs a kind with a value of another type: text under 1, the integer 4 under 2, and 2.5
    // under 1.
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO prefs VALUES ('odd', 1, 'text'), ('real', 2, 4), ('int', 1, 2.5)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    auto store = Open();
    // The row exists, so the key counts as present even though no getter can read it.
    EXPECT_TRUE(store->HasKey("odd"));
    EXPECT_EQ(store->GetInt("odd", -1), -1);
    EXPECT_EQ(store->GetString("odd", "def"), "def");
    EXPECT_EQ(store->GetFloat("real", -1), -1) << "an integer under the kind of a float";
    EXPECT_EQ(store->GetInt("int", -1), -1) << "a float under the kind of an integer";
    EXPECT_EQ(store->GetInt("ok"), 1);
}

TEST_F(PreferencesTest, CreatesMissingFolders) {
    // Neither folder exists yet, and the fixture's Open picks up the changed path.
    file = dir / "a" / "b" / "prefs.db";
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("x", 1);
    EXPECT_TRUE(fs::exists(file));
}

// Each way a file can be damaged: it is moved aside byte for byte, and a working fresh store takes its place.
TEST_F(PreferencesTest, ADamagedFileIsMovedAsideAndReplaced) {
    // `damage` gets a path where nothing exists yet and must leave a file there that is not empty.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& f) { WriteBytes(f, "this is no database, only some text\n"); }},
        {"truncated store",
         [](const fs::path& f) {
             {
                 // The inner block destroys the store before the file is measured and cut. The
                 // values alone come to 300 times 100, or 30,000 bytes, so halving the file loses
                 // data and not just spare room.
                 auto store = PreferencesStore::Open(f);
                 for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'x'));
             }
             fs::resize_file(f, fs::file_size(f) / 2);
         }},
        {"another program's database",
         [](const fs::path& f) {
             // A sound SQLite database without the store's table: being readable is not enough to
             // be accepted.
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"our table with other columns",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // Here the table's name fits and a version is set, but the table has two columns
             // where the store's rows have three values.
             sqlite3_exec(db, "PRAGMA user_version = 1; CREATE TABLE prefs (key TEXT PRIMARY KEY, value)", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        fs::path f = folder / "prefs.db";
        c.damage(f);
        // Taken before Open, which moves the file away.
        const std::string original = ReadBytes(f);
        ASSERT_FALSE(original.empty());

        std::string notice;
        auto store = PreferencesStore::Open(f, &notice);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_TRUE(store->Keys().empty());

        std::vector<fs::path> moved;
        for (auto& e : fs::directory_iterator(folder.path()))
            if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) moved.push_back(e.path());
        ASSERT_EQ(moved.size(), 1u);
        // The whole name must match: eight digits, a hyphen and six digits, with nothing after
        // them when no earlier file has the name.
        EXPECT_TRUE(std::regex_match(moved[0].filename().string(), std::regex(R"(prefs\.db\.damaged-\d{8}-\d{6})")))
            << moved[0];
        EXPECT_EQ(ReadBytes(moved[0]), original);
        EXPECT_NE(notice.find(moved[0].filename().string()), std::string::npos) << notice;

        EXPECT_TRUE(store->SetInt("after", 3));
        // Closes the fresh store, so that the value read below comes from the replacement file,
        // which must now open without a notice.
        store.reset();
        notice = "stale";
        EXPECT_EQ(PreferencesStore::Open(f, &notice)->GetInt("after"), 3);
        EXPECT_EQ(notice, "");
    }
}

// Damage found twice in the same second must not overwrite the first file set aside, and the journal beside a
// damaged file goes with it instead of being replayed into the fresh one.
TEST_F(PreferencesTest, MovingAsideNeverOverwritesAndTakesTheJournal) {
    WriteBytes(file, "first damaged file, long enough to look like something");
    // SQLite finds a database's write-ahead log by the name with "-wal" added, so one left behind
    // would sit beside the fresh file as if it belonged to it.
    WriteBytes(dir / "prefs.db-wal", "its journal");
    // The returned store is destroyed at once, so the next write does not hit a file that is still
    // open.
    Open();
    WriteBytes(file, "second damaged file");
    Open();

    auto moved = DamagedFiles();
    std::vector<std::string> contents;
    for (auto& m : moved) contents.push_back(ReadBytes(m));
    // Compared by content, since the names depend on the clock.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file, long enough to look like something",
                                                  "its journal", "second damaged file"}));
    bool walMoved = std::any_of(moved.begin(), moved.end(), [](const fs::path& p) {
        std::string n = p.filename().string();
        // The size test comes first because a shorter name would make the subtraction wrap round,
        // and compare would throw.
        return n.size() > 4 && n.compare(n.size() - 4, 4, "-wal") == 0;
    });
    EXPECT_TRUE(walMoved);
}

TEST_F(PreferencesTest, AnUnopenablePathGivesAStoreInMemory) {
    WriteBytes(dir / "plain-file", "x");
    fs::create_directories(dir / "folder-in-the-way" / "prefs.db");
    // Two obstacles: a plain file where a parent folder is needed, and a folder standing at the
    // store's own path.
    for (fs::path target : {dir / "plain-file" / "prefs.db", dir / "folder-in-the-way" / "prefs.db"}) {
        SCOPED_TRACE(target.string());
        std::string notice;
        auto store = PreferencesStore::Open(target, &notice);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_TRUE(store->File().empty());
        EXPECT_NE(notice.find("not be saved"), std::string::npos) << notice;
        EXPECT_TRUE(store->SetString("k", "v"));
        EXPECT_EQ(store->GetString("k"), "v");
    }
    EXPECT_TRUE(DamagedFiles().empty());
    // A path that cannot be opened is not a damaged file, so what stands there must not be moved
    // aside.
    EXPECT_TRUE(fs::is_directory(dir / "folder-in-the-way" / "prefs.db"));
}

// A folder the player cannot write: the saved settings still apply for this run, in memory, and the file is left
// as it was. Runs as an unprivileged user, since root writes anywhere.
TEST_F(PreferencesTest, AReadOnlyFolderKeepsTheSettingsInMemory) {
    {
        auto store = Open();
        store->SetInt("volume", 4);
        store->SetString("language", "de");
    }
    const std::string before = ReadBytes(file);
    // Without write access to the folder, SQLite cannot create a journal beside the file and
    // nothing can be renamed there. The mode also lets another user in, which the 0700 of mkdtemp
    // would not.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because after setuid the process would no longer have the
        // right to do it. Exit code 77 tells the parent to skip; 1 to 5 name the check that
        // failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        std::string notice;
        auto store = PreferencesStore::Open(file, &notice);
        if (!store) _exit(1);
        if (store->IsPersistent()) _exit(2);
        if (notice.find("not be saved") == std::string::npos) _exit(3);
        if (store->GetInt("volume") != 4 || store->GetString("language") != "de") _exit(4);
        if (!store->SetInt("volume", 9) || store->GetInt("volume") != 9) _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Restored before the assertions below can leave the test: the last Open and the removal of
    // the folder both need write access.
    chmod(dir.path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check " << WEXITSTATUS(status);
    // The child's 9 lived in its memory only.
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Open()->GetInt("volume"), 4);
}

TEST_F(PreferencesTest, ABackgroundReaderSeesWholeWrites) {
    auto store = Open();
    store->SetInt("n", 0);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        std::int64_t last = 0;
        while (!done) {
            std::int64_t n = store->GetInt("n", -1);
            // The writer only counts up from 0 to 200, so a smaller number than the last is wrong:
            // 56 after 57, or the default -1 if the key seemed to vanish. Failures are counted
            // here and checked after the join.
            if (n < last || n > 200) ++bad;
            last = n;
            store->Keys();
        }
    });
    for (int i = 1; i <= 200; ++i) store->SetInt("n", i);
    // Set before the join, since the reader loops until it sees it; the join must come before the
    // store is destroyed.
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

}  // namespace
