// Updates, pushes, transactions and listeners.
#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "database/DatabaseFixture.h"

using database::ChildEvent;
using database::Code;
using database::Value;

TEST_P(DatabaseTest, UpdateWritesAllOrNothing) {
    ASSERT_FALSE(db->Set(op, "u", J(R"({"a": 1, "b": {"c": 2}, "d": 3})")));
    ASSERT_FALSE(db->Update(op, "u", J(R"({"a": 10, "b/c": 20, "b/e": 21, "d": null, "new/deep": true})")));
    EXPECT_EQ(Get("u").dump(), R"({"a":10,"b":{"c":20,"e":21},"new":{"deep":true}})");

    const Value before = Get("u");
    Value nan = J(R"({"a": 2, "b/e/ok": 0})");
    nan["b/e/ok"] = std::nan("");
    const std::pair<Value, Code> bad[] = {
        {J(R"({"a": 1, "b/c": 1.5, "x.y": 1})"), Code::invalid_path},
        {J(R"({"a": 1, "b": {"ok": 1, "bad#": 2}})"), Code::invalid_value},
        {J(R"({"a": 2, "a/b": 1})"), Code::invalid_path},
        {J(R"({"a": 2, "b/c/x": 1, "b/c": 3})"), Code::invalid_path},
        {nan, Code::invalid_value},
    };
    for (const auto& [children, code] : bad) {
        EXPECT_EQ(db->Update(op, "u", children).code, code) << children.dump();
        EXPECT_EQ(Get("u").dump(), before.dump()) << children.dump();
    }
    // A failure found only while writing (an array cannot grow by a path) undoes the children already written.
    ASSERT_FALSE(db->Set(op, "u/list", J("[1, 2]")));
    EXPECT_EQ(db->Update(op, "u", J(R"({"a": 99, "list/5": 1})")).code, Code::invalid_path);
    EXPECT_EQ(Get("u/a"), 10);
}

TEST_P(DatabaseTest, PushKeysAreUniqueAndInTimeOrder) {
    std::int64_t now = 1'700'000'000'000;
    db->SetClock([&] { return now; });
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i) {
        if (i == 100) now += 5;
        if (i == 200) now -= 1000;  // a clock that steps back keeps the order
        auto k = db->Push(op, "chat/room", J(R"({"message": "hi"})"));
        ASSERT_TRUE(k) << k.error().Text();
        keys.push_back(*k);
    }
    for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]);
    auto all = db->Query(op, "chat/room", database::Query::ByKey().LimitToLast(1));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->begin().key(), keys.back());
}

// On the game's store and on a server's (reads on connections of their own, writes in order of arrival).
TEST_P(DatabaseTest, TransactionsFromEightThreadsLoseNoIncrement) {
    constexpr int kThreads = 8, kEach = 250;
    for (int readers : {0, 2}) {
        SCOPED_TRACE(readers ? "a server's store" : "the game's store");
        database::Database::Options o;
        o.readers = readers;
        Open(o);
        std::string counter = "counter" + std::to_string(readers);
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kEach; ++i) {
                    auto r = db->Transaction(op, counter, [](const Value& v) -> std::optional<Value> {
                        return v.is_null() ? 1 : v.get<std::int64_t>() + 1;
                    });
                    if (!r) ++failed;
                }
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(failed.load(), 0);
        EXPECT_EQ(Get(counter), kThreads * kEach);
    }
}

TEST_P(DatabaseTest, TransactionRetriesOnAConcurrentWriteAndReportsWhatItCommitted) {
    ASSERT_FALSE(db->Set(op, "room/lastRoom", 4));
    int calls = 0;
    auto r = db->Transaction(op, "room/lastRoom", [&](const Value& v) -> std::optional<Value> {
        if (++calls == 1) {
            EXPECT_FALSE(db->Set(op, "room/lastRoom", 7));  // a writer gets in between
        }
        return v.get<std::int64_t>() >= 5 ? v : Value(5);
    });
    ASSERT_TRUE(r) << r.error().Text();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(*r, 7);  // left as it was, and still reported as committed
    EXPECT_EQ(Get("room/lastRoom"), 7);

    // Raising only when the node is empty: a write below it also counts as a change.
    ASSERT_FALSE(db->Set(op, "info", J(R"({"map": 3})")));
    calls = 0;
    r = db->Transaction(op, "info", [&](const Value& v) -> std::optional<Value> {
        if (++calls == 1) {
            EXPECT_FALSE(db->Set(op, "info/map", 4));
        }
        return v;
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dump(), R"({"map":4})");

    auto aborted = db->Transaction(op, "info", [](const Value&) { return std::optional<Value>(); });
    EXPECT_EQ(aborted.error().code, Code::aborted);
    auto thrown = db->Transaction(op, "info", [](const Value& v) -> std::optional<Value> { return v.at("nothing"); });
    EXPECT_EQ(thrown.error().code, Code::aborted);
    auto invalid = db->Transaction(op, "info", [](const Value&) -> std::optional<Value> { return J(R"({"a#": 1})"); });
    EXPECT_EQ(invalid.error().code, Code::invalid_value);
    EXPECT_EQ(Get("info").dump(), R"({"map":4})");
}

// On a server's store a transaction that met another writer runs again inside the write: its commit is heard
// by the listeners as any other write's is, the write that got in between first.
TEST_P(DatabaseTest, ListenersHearATransactionThatRanAgainInsideTheWrite) {
    database::Database::Options o;
    o.readers = 2;
    Open(o);
    ASSERT_FALSE(db->Set(op, "room/lastRoom", 4));
    std::vector<std::string> heard;
    auto changed = db->OnChildChanged(op, "room", [&](const std::string& key, const Value& v) {
        heard.push_back(fmt::format("{} {}", key, v.dump()));
    });
    ASSERT_TRUE(changed);
    int calls = 0;
    auto r = db->Transaction(op, "room/lastRoom", [&](const Value& v) -> std::optional<Value> {
        if (++calls == 1) {
            EXPECT_FALSE(db->Set(op, "room/lastRoom", 7));
        }
        return v.get<std::int64_t>() + 1;
    });
    ASSERT_TRUE(r) << r.error().Text();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(*r, 8);
    db->Pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"lastRoom 7", "lastRoom 8"}));
}

TEST_P(DatabaseTest, ListenersHearAddedChangedAndRemovedChildren) {
    ASSERT_FALSE(db->Set(op, "Chat/lobby/m0", J(R"({"message": "before"})")));
    std::vector<std::string> heard;
    auto log = [&](const char* what) {
        return [&, what](const std::string& key, const Value& v) {
            heard.push_back(fmt::format("{} {} {}", what, key, v.dump()));
        };
    };
    auto added = db->OnChildAdded(op, "Chat/lobby", log("added"));
    auto changed = db->OnChildChanged(op, "Chat/lobby", log("changed"));
    auto removed = db->OnChildRemoved(op, "Chat/lobby", log("removed"));
    ASSERT_TRUE(added && changed && removed);

    ASSERT_FALSE(db->Set(op, "Chat/lobby/m1", J(R"({"message": "hi"})")));
    ASSERT_FALSE(db->Set(op, "Chat/lobby/m1/likes/p2", true));  // a change deep inside a child
    ASSERT_FALSE(db->Set(op, "Chat/lobby/m1/likes/p2", true));  // the same value: no change
    ASSERT_FALSE(db->Set(op, "Chat/other/x", 1));               // another room
    ASSERT_FALSE(db->Remove(op, "Chat/lobby/m0"));
    ASSERT_FALSE(db->Set(op, "Chat/lobby/m1/message", "hi!"));
    EXPECT_TRUE(heard.empty()) << "callbacks wait for Pump";
    EXPECT_EQ(db->Pump(), 4u);
    EXPECT_EQ(heard, (std::vector<std::string>{
                         R"(added m1 {"message":"hi"})",
                         R"(changed m1 {"message":"hi","likes":{"p2":true}})",
                         R"(removed m0 {"message":"before"})",
                         R"(changed m1 {"message":"hi!","likes":{"p2":true}})",
                     }));

    // A write that replaces the room reports each child once.
    heard.clear();
    ASSERT_FALSE(db->Set(op, "Chat", J(R"({"lobby": {"m1": {"message": "hi!", "likes": {"p2": true}}, "m2": 2}})")));
    db->Pump();
    EXPECT_EQ(heard, std::vector<std::string>{"added m2 2"});

    heard.clear();
    db->RemoveListener(*added);
    ASSERT_FALSE(db->Set(op, "Chat/lobby/m3", 3));
    ASSERT_FALSE(db->Remove(op, "Chat/lobby"));
    db->Pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"removed m1 {\"message\":\"hi!\",\"likes\":{\"p2\":true}}",
                                               "removed m2 2", "removed m3 3"}));
    EXPECT_EQ(db->OnChildAdded(op, "bad.path", log("x")).error().code, Code::invalid_path);
}

TEST_P(DatabaseTest, AnyChangeBelowANodeChangesItsVersion) {
    // The version transactions compare must move with every change of content at or below the node, however the
    // change was written, and stay put for writes elsewhere.
    ASSERT_FALSE(db->Set(op, "r", J(R"({"a": {"x": 1}, "b": 2})")));
    ASSERT_FALSE(db->Set(op, "r/a/y", 2));  // a child added by path...
    ASSERT_FALSE(db->Set(op, "r/a/x", 1));  // ...then another written after it
    const std::pair<const char*, Value> changes[] = {
        {"r", J(R"({"a": {"x": 1}, "b": 2})")},            // the whole node again, without y (not the newest row)
        {"r/a/x", 5},                                      // a leaf below
        {"r", J(R"({"a": {"x": 5, "z": [1]}, "b": 2})")},  // a child added by a whole write
        {"r/a/z/0", 2},                                    // an array element
        {"r/a", nullptr},                                  // a removal below
    };
    for (const auto& [path, value] : changes) {
        std::uint64_t before = Version("r/a"), top = Version("r");
        ASSERT_FALSE(db->Set(op, "elsewhere", path));
        EXPECT_EQ(Version("r"), top) << "a write elsewhere";
        ASSERT_FALSE(db->Set(op, path, value));
        EXPECT_NE(Version("r"), top) << path << " " << value.dump();
        if (std::string_view(path) != "r/a") {
            EXPECT_NE(Version("r/a"), before) << path << " " << value.dump();
        }
    }
    EXPECT_EQ(Version("r/a"), 0u);
}

TEST_P(DatabaseTest, ARecordRewrittenFromMemoryMovesItsVersionAsAnyWriteDoes) {
    // A record written whole twice is rewritten from the value kept: only the rows that differ are written. Its
    // version and its parts' still move with each change below them, and with a rewrite that changes nothing.
    ASSERT_FALSE(db->Set(op, "r/p", J(R"({"a": {"x": 1, "y": [1, 2]}, "b": 2})")));
    ASSERT_FALSE(db->Set(op, "r/p", J(R"({"a": {"x": 1, "y": [1, 2]}, "b": 2})")));
    const std::pair<const char*, bool> rewrites[] = {
        // the record afterwards, and whether that changes something below "a"
        {R"({"a": {"x": 1, "y": [1, 2]}, "b": 3})", false},  // a leaf of the record
        {R"({"a": {"x": 1, "y": [1, 5]}, "b": 3})", true},   // a leaf two containers down
        {R"({"a": {"x": 1, "y": [1, 5]}, "b": 3})", false},  // nothing
        {R"({"a": {"x": 1, "y": [1, 5]}, "c": 3})", false},  // a key for another, the count the same
        {R"({"a": {"x": 1, "y": [1]}, "c": 3})", true},      // an element fewer
    };
    for (const auto& [text, belowA] : rewrites) {
        std::uint64_t record = Version("r/p"), top = Version("r"), a = Version("r/p/a");
        ASSERT_FALSE(db->Set(op, "r/p", J(text)));
        EXPECT_EQ(Get("r/p"), J(text));
        EXPECT_NE(Version("r/p"), record) << text;
        EXPECT_NE(Version("r"), top) << text;
        if (belowA) {
            EXPECT_NE(Version("r/p/a"), a) << text;
        }
    }
}

TEST_P(DatabaseTest, RewritingARecordWholeMatchesWhatWasWrittenAroundIt) {
    // A record rewritten whole after writes at, below and above it, after a refused request and after a
    // transaction that gave up, reads back as the last whole write with the changes since, row for row.
    struct Step {
        const char* path;
        Value value;
        const char* expect;  // the record "r/p" afterwards
    };
    const Step steps[] = {
        {"r/p", J(R"({"a": 1, "b": {"c": [1, 2, 3]}, "d": "x"})"), R"({"a":1,"b":{"c":[1,2,3]},"d":"x"})"},
        {"r/p", J(R"({"a": 2, "b": {"c": [1, 2, 3]}, "d": "x"})"), R"({"a":2,"b":{"c":[1,2,3]},"d":"x"})"},
        {"r/p/b/c/1", 9, R"({"a":2,"b":{"c":[1,9,3]},"d":"x"})"},
        {"r/p", J(R"({"a": 2, "b": {"c": [1, 2, 3]}, "d": "x"})"), R"({"a":2,"b":{"c":[1,2,3]},"d":"x"})"},
        {"r/p/e", true, R"({"a":2,"b":{"c":[1,2,3]},"d":"x","e":true})"},
        {"r/p", J(R"({"d": "x", "a": 2, "b": {"c": [1]}})"), R"({"d":"x","a":2,"b":{"c":[1]}})"},
        {"r", J(R"({"p": {"a": 3, "b": 4}})"), R"({"a":3,"b":4})"},
        {"r/p", J(R"({"a": 3, "b": {"n": null, "m": [true, false]}})"), R"({"a":3,"b":{"m":[true,false]}})"},
        {"r/p", J(R"({"a": [3], "b": 5})"), R"({"a":[3],"b":5})"},
        {"r/p", J(R"([{"x": 1}, 2])"), R"([{"x":1},2])"},
        {"r/p", J(R"({"0": {"x": 1}, "1": 2.5})"), R"({"0":{"x":1},"1":2.5})"},
        {"r/p/1", nullptr, R"({"0":{"x":1}})"},
        {"r/p", J(R"({"0": {"x": 1}, "1": 2.5})"), R"({"0":{"x":1},"1":2.5})"},
    };
    for (const auto& s : steps) {
        ASSERT_FALSE(db->Set(op, s.path, s.value)) << s.path;
        EXPECT_EQ(Get("r/p").dump(), s.expect) << "after " << s.path << " " << s.value.dump();
    }
    // Refused and abandoned requests leave the record as it was, and the next whole write still lands.
    EXPECT_TRUE(db->Set(op, "r/p", J(R"({"a": 1, "bad.key": 2})")));
    EXPECT_EQ(db->Transaction(op, "r/p", [](const Value&) { return std::optional<Value>(); }).error().code,
              Code::aborted);
    ASSERT_FALSE(db->Update(op, "r", J(R"({"p/0/x": 7, "q": 1})")));
    EXPECT_EQ(Get("r/p").dump(), R"({"0":{"x":7},"1":2.5})");
    ASSERT_FALSE(db->Set(op, "r/p", J(R"({"0": {"x": 1}, "1": 2.5})")));
    EXPECT_EQ(Get("r/p").dump(), R"({"0":{"x":1},"1":2.5})");
    // The store reopened reads the same.
    db.reset();
    Open();
    EXPECT_EQ(Get("r").dump(), R"({"p":{"0":{"x":1},"1":2.5},"q":1})");
}
