// Two redoubt-server processes on one PostgreSQL database serve one tree: the game's database client on each
// sees what the other's wrote, an arena room and a tournament result, and its listener hears the other's new
// children. The whole games, played by pointer input on two servers, are online/two-games.py --shared.
#include <fmt/chrono.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <thread>

#include "OnlineFixture.h"
#include "engine/core/Version.h"
#include "platform/DatabaseClient.h"
#include "platform/Identity.h"
#include "platform/LoopbackPort.h"
#include "platform/PostgresSchema.h"

namespace {


// redoubt-server as an operator starts it on the shared store, stopped with SIGTERM.
struct ServerProcess {
    pid_t pid = -1;
    int port = UnusedLoopbackPort();
    ServerProcess(const std::filesystem::path& dir, const std::string& store) {
        auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "redoubt-server";
        std::string portText = std::to_string(port), data = dir.string(),
                    content = engine::BuiltContentDir().string();
        pid = ::fork();
        if (pid == 0) {
            ::execl(program.c_str(), program.c_str(), "--data", data.c_str(), "--port", portText.c_str(), "--store",
                    store.c_str(), "--content", content.c_str(), "--readers", "2", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~ServerProcess() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

template <class T>
platform::Task<T> Wait(platform::Task<T> t) {
    for (int i = 0; i < 10000 && !t.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return t;
}

// A game's client on one server, signed in as a player of its own.
struct Game {
    std::optional<platform::Identity> id;
    std::unique_ptr<platform::DatabaseClient> client;
    Game(const std::filesystem::path& dir, const std::string& url) {
        auto made = platform::Identity::LoadOrCreate(dir);
        EXPECT_TRUE(made);
        id.emplace(std::move(*made));
        client = platform::DatabaseClient::Remote(url);
        client->SetCredentials({[this] { return id->id(); }, [this] { return id->Token(std::time(nullptr)); }});
    }
};

}  // namespace

TEST(SharedServers, GamesOnTwoServersOfOneDatabaseSeeEachOther) {
    if (TestPostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)";
    TempFolder dir;
    PostgresSchema schema;
    ServerProcess one(dir / "one", schema.url), two(dir / "two", schema.url);
    Game a(dir / "a", one.url()), b(dir / "b", two.url());
    // Both servers answer (the second one found the tables the first made).
    for (Game* g : {&a, &b}) {
        platform::Task<database::Value> up = Wait(g->client->Get("Version/Android"));
        for (int i = 0; i < 100 && !up.IsCompleted(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            up = Wait(g->client->Get("Version/Android"));
        }
        ASSERT_TRUE(up.IsCompleted()) << up.Error();
    }

    std::vector<std::string> heard;
    ASSERT_NE(a.client->OnChildAdded("Tournament/normal/playerDatas",
                                     [&](const std::string& key, const database::Value&) { heard.push_back(key); }),
              0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the listener holds the node's first state

    // B, on the second server, opens an arena room and posts a tournament result.
    std::string now = fmt::format("\"{:%Y-%m-%dT%H:%M:%S}Z\"", fmt::gmtime(std::time(nullptr)));
    auto room = Wait(b.client->Set("ArenaVer3/rankDatas/Rank1/rooms/Room1/info",
                                   database::Value{{"map", 3}, {"timeCreatedJson", now}}));
    ASSERT_TRUE(room.IsCompleted()) << room.Error();
    auto result = Wait(b.client->Set("Tournament/normal/playerDatas/" + b.id->id(),
                                     database::Value{{"id", b.id->id()}, {"wave", 9}, {"time", "00:02:00"}}));
    ASSERT_TRUE(result.IsCompleted()) << result.Error();

    // A, on the first server, sees both, and its listener heard the result.
    auto seen = Wait(a.client->Get("ArenaVer3/rankDatas/Rank1/rooms/Room1/info/map"));
    ASSERT_TRUE(seen.IsCompleted()) << seen.Error();
    EXPECT_EQ(seen.Result(), 3);
    auto top = Wait(a.client->Query("Tournament/normal/playerDatas", platform::DbQuery::ByChild("wave").LimitToLast(1)));
    ASSERT_TRUE(top.IsCompleted()) << top.Error();
    EXPECT_TRUE(top.Result().contains(b.id->id())) << top.Result().dump();
    for (int i = 0; i < 1000 && heard.empty(); ++i) {
        a.client->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(heard, std::vector<std::string>{b.id->id()});
}
