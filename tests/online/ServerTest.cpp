// The game's client against a server of the protocol on this machine: the same answers as the embedded
// store, refusals, tokens, transactions that race, sign-in that a server refuses, and analytics batches.
#include <arpa/inet.h>
#include <chrono>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <thread>

#include "OnlineFixture.h"
#include "apps/bench/HostileLoad.h"
#include "database/SqliteStore.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "online/GameAnalytics.h"
#include "online/Links.h"
#include "online/SignIn.h"
#include "platform/DatabaseService.h"
#include "platform/PostgresSchema.h"
#include "engine/core/Version.h"
#include "foundation/Boards.h"
#include "online/Profile.h"
#include "online/community/Backup.h"
#include "online/community/Chat.h"
#include "online/community/GiftCode.h"

#include <filesystem>
#include <fstream>

using namespace onlinetest;

namespace {

// A server of the protocol on a port of the loopback, over its own store.
struct TestServer {
    TempFolder dir;
    std::unique_ptr<database::Database> db;
    platform::FrontServer http;
    std::thread thread;
    int port = 0;
    std::atomic<bool> refuse{false};
    std::mutex m;
    std::vector<json> batches;
    std::vector<std::string> forms;

    explicit TestServer(platform::ServerLimits limits = {}, platform::DatabaseServiceOptions so = {},
                        const std::string& store = {})
        : http(limits) {
        database::Database::Options o;
        o.file = dir / "server.sqlite";
        o.store = store;
        o.rules = engine::BuiltContentDir() / "database/rules.yaml";
        o.seed = engine::BuiltContentDir() / "database/seed.json";
        o.readers = 4;  // as redoubt-server serves: reads beside the writer
        db = std::move(*database::Database::Open(o));
        so.allowPlayer = [this, banList = platform::BanListAllows(*db)](const std::string& uid) {
            return !refuse.load() && banList(uid);
        };
        so.revokedBy = platform::kBanList;
        so.analytics = [this](const json& b) {
            std::lock_guard lock(m);
            batches.push_back(b);
        };
        platform::MountDatabaseService(http, *db, so);
        // Two files beside the tree, for the downloader.
        http.Route("GET", "/flag.png", [](const platform::FrontRequest&, platform::FrontResponse& res) {
            res.body = std::string(200000, 'x');
            res.contentType = "image/png";
        });
        http.Route("GET", "/moved", [](const platform::FrontRequest&, platform::FrontResponse& res) {
            res.body = "<html><!DOCTYPE html>gone</html>";
            res.contentType = "text/html";
        });
        // A form's receiver, for the downloader's upload.
        http.Route("POST", "/form", [this](const platform::FrontRequest& req, platform::FrontResponse& res) {
            std::lock_guard lock(m);
            forms.push_back(req.body);
            res.body = "{}";
        });
        port = http.BindAnyPort("127.0.0.1");
        thread = std::thread([this] { http.Run(); });
        while (!http.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestServer() {
        http.Stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    /// The game's client on this server, signed in as a new player of its own.
    std::unique_ptr<platform::DatabaseClient> Player(const std::string& name) {
        auto id = platform::Identity::LoadOrCreate(dir / name);
        EXPECT_TRUE(id);
        platform::Identity& kept = players.emplace_back(std::move(*id));
        auto client = platform::DatabaseClient::Remote(url());
        client->SetCredentials({[&kept] { return kept.id(); }, [&kept] { return kept.Token(std::time(nullptr)); }});
        return client;
    }
    std::list<platform::Identity> players;
    size_t batchCount() {
        std::lock_guard lock(m);
        return batches.size();
    }
};

template <class T>
platform::Task<T> Wait(platform::Task<T> t) {
    for (int i = 0; i < 5000 && !t.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return t;
}

}  // namespace

TEST(ServerProtocol, TheClientSeesTheTreeAsTheEmbeddedStoreDoes) {
    TestServer server;
    auto id = platform::Identity::LoadOrCreate(server.dir / "player");
    ASSERT_TRUE(id);
    auto client = platform::DatabaseClient::Remote(server.url());
    bool signedIn = false;
    client->SetCredentials({[&] { return signedIn ? id->id() : ""; },
                            [&] { return signedIn ? id->Token(std::time(nullptr)) : ""; }});

    auto got = Wait(client->Get("Version/Android"));
    ASSERT_TRUE(got.IsCompleted()) << got.Error();
    EXPECT_EQ(got.Result(), "0.1.0");
    auto refused = Wait(client->Get("Profile"));
    EXPECT_TRUE(refused.IsFaulted());
    EXPECT_NE(refused.Error().find("permission_denied"), std::string::npos) << refused.Error();

    signedIn = true;
    std::string mine = "Tournament/normal/playerDatas/" + id->id();
    auto wrote = Wait(client->Set(mine, json{{"id", id->id()}, {"wave", 7}, {"time", "00:03:10"}}));
    ASSERT_TRUE(wrote.IsCompleted()) << wrote.Error();
    auto theirs = Wait(client->Set("Tournament/normal/playerDatas/other", json{{"id", "other"}, {"wave", 1}, {"time", "00:00:01"}}));
    EXPECT_NE(theirs.Error().find("permission_denied"), std::string::npos) << theirs.Error();
    ASSERT_FALSE(server.db->Set(database::Auth::Operator(), "Tournament/normal/playerDatas/b",
                                json{{"id", "b"}, {"wave", 12}, {"time", "00:01:00"}}));
    auto top = Wait(client->Query("Tournament/normal/playerDatas", platform::DbQuery::ByChild("wave").LimitToLast(1)));
    ASSERT_TRUE(top.IsCompleted()) << top.Error();
    EXPECT_EQ(top.Result().begin().key(), "b");

    // Two clients raise one counter at once: every raise lands, through the tag checks and retries.
    ASSERT_FALSE(server.db->Set(database::Auth::Operator(), "ArenaVer3/rankDatas/Rank1/info/lastRoom", 0));
    std::vector<platform::Task<json>> raises;
    auto other = platform::DatabaseClient::Remote(server.url());
    auto id2 = platform::Identity::LoadOrCreate(server.dir / "player2");
    other->SetCredentials({[&] { return id2->id(); }, [&] { return id2->Token(std::time(nullptr)); }});
    for (int i = 0; i < 8; ++i)
        raises.push_back((i % 2 ? other : client)->Transaction("ArenaVer3/rankDatas/Rank1/info/lastRoom", [](const json& v) {
            return std::optional<json>(v.is_number() ? v.get<int>() + 1 : 1);
        }));
    for (auto& t : raises) EXPECT_TRUE(Wait(t).IsCompleted()) << t.Error();
    EXPECT_EQ(*server.db->Get(database::Auth::Operator(), "ArenaVer3/rankDatas/Rank1/info/lastRoom"), 8);

    // A forged token is refused outright; so is the lost connection.
    client->SetCredentials({[&] { return id->id(); }, [&] { return id->Token(std::time(nullptr)) + "x"; }});
    EXPECT_NE(Wait(client->Get("Version")).Error().find("unauthenticated"), std::string::npos);
    platform::Network::SetCut(true);
    EXPECT_EQ(Wait(client->Get("Version")).Error(), platform::kConnectionLost);
    platform::Network::SetCut(false);
    httplib::Client raw(server.url());
    auto res = raw.Get("/db/Version.json");
    ASSERT_TRUE(res);
    EXPECT_FALSE(res->get_header_value("ETag").empty());
    auto root = raw.Get("/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->status, 200);
    EXPECT_FALSE(root->get_header_value("Date").empty()) << "network time reads the Date header";
}

// Listeners over a server: added, changed and removed children of a chat room reach Pump, on the thread that
// pumps; the children there before are not reported; a change made while the connection is cut arrives once
// it is back; a removed listener hears nothing more.
TEST(ServerProtocol, ListenersHearTheServersChanges) {
    TestServer server;
    auto client = server.Player("player");
    auto op = database::Auth::Operator();
    auto message = [](const std::string& text) { return json{{"message", text}, {"sender", "u1"}}; };
    ASSERT_FALSE(server.db->Set(op, "Chat/lobby/m0", message("before")));

    std::vector<std::string> heard;
    auto log = [&](const char* what) {
        return [&heard, what](const std::string& key, const json& v) {
            heard.push_back(std::string(what) + " " + key + " " + v.value("message", ""));
        };
    };
    auto added = client->OnChildAdded("Chat/lobby", log("added"));
    auto changed = client->OnChildChanged("Chat/lobby", log("changed"));
    auto removed = client->OnChildRemoved("Chat/lobby", log("removed"));
    ASSERT_TRUE(added && changed && removed);
    auto guest = platform::DatabaseClient::Remote(server.url());
    guest->OnChildAdded("PlayerBanned", log("refused"));  // a guest may not read it: the listener gives up
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the listeners hold the starting state

    auto until = [&](std::size_t n) {
        for (int i = 0; i < 400 && heard.size() < n; ++i) {
            client->Pump();
            guest->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        client->Pump();
    };
    ASSERT_FALSE(server.db->Set(op, "Chat/lobby/m1", message("hello")));
    ASSERT_FALSE(server.db->Set(op, "PlayerBanned/u9", true));
    until(1);
    ASSERT_FALSE(server.db->Set(op, "Chat/lobby/m1/message", "hello again"));
    until(2);
    ASSERT_FALSE(server.db->Remove(op, "Chat/lobby/m0"));
    until(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"added m1 hello", "changed m1 hello again", "removed m0 before"}));

    platform::Network::SetCut(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_FALSE(server.db->Set(op, "Chat/lobby/m2", message("while away")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client->Pump();
    EXPECT_EQ(heard.size(), 3u) << "nothing is heard while the connection is cut";
    platform::Network::SetCut(false);
    until(4);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard.back(), "added m2 while away");

    client->RemoveListener(added);
    ASSERT_FALSE(server.db->Set(op, "Chat/lobby/m3", message("unheard")));
    ASSERT_FALSE(server.db->Remove(op, "Chat/lobby/m1"));
    until(5);
    EXPECT_EQ(heard.back(), "removed m1 hello again");
    for (int i = 0; i < 30; ++i) {
        client->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](auto& h) { return h.find("unheard") != std::string::npos; }), 0);
}

// A node larger than the events a slow listener may leave waiting, and than one write, still reads whole and
// is listened to: its first value opens the stream, and a child added later is heard.
TEST(ServerProtocol, ALargeNodeIsReadAndListenedToWhole) {
    TestServer server;
    auto client = server.Player("player");
    auto op = database::Auth::Operator();
    const std::string megabyte(1u << 20, 'm');
    for (int i = 0; i < 11; ++i)
        ASSERT_FALSE(server.db->Set(op, "Chat/crowded/m" + std::to_string(10 + i), json{{"message", megabyte}}));

    auto whole = Wait(client->Get("Chat/crowded"));
    ASSERT_TRUE(whole.IsCompleted()) << int(whole.status()) << " " << whole.Error().substr(0, 200);
    EXPECT_EQ(whole.Result().size(), 11u);

    std::vector<std::string> heard;
    ASSERT_TRUE(client->OnChildAdded("Chat/crowded", [&](const std::string& key, const json&) { heard.push_back(key); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the listener holds the room's first value
    ASSERT_FALSE(server.db->Set(op, "Chat/crowded/m99", json{{"message", "one more"}}));
    for (int i = 0; i < 500 && heard.empty(); ++i) {
        client->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(heard, std::vector<std::string>{"m99"});
}

class ServerGameTest : public OnlineTest {
protected:
    std::unique_ptr<TestServer> server;
    void SetUp() override {
        server = std::make_unique<TestServer>();
        Start(server->url());
    }
    void TearDown() override {
        OnlineTest::TearDown();
        server.reset();
    }
    template <class F>
    void Until(F done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

TEST_F(ServerGameTest, ARefusedSignInOffersARetryThatCanSucceed) {
    server->refuse = true;
    int succeeded = 0, failed = 0, serviceEvents = 0;
    redoubt::EventDispatcher<>::AddEvent(redoubt::EventID::ServiceChanged, redoubt::Listener(nullptr, "count", [&](const std::any&) { ++serviceEvents; }));
    redoubt::GameService::SignInService([&] { ++succeeded; }, [&] { ++failed; });
    EXPECT_TRUE(redoubt::Proccessing::IsShown());
    auto& rec = redoubt::onlineui::Recorded();
    Until([&] { return rec.confirms > 0; });
    ASSERT_EQ(rec.confirms, 1) << "the refusal asks whether to try again";
    EXPECT_FALSE(redoubt::Proccessing::IsShown());
    EXPECT_TRUE(redoubt::GameDatas::playerID().empty());

    server->refuse = false;
    rec.confirmOK();  // try again
    Until([&] { return succeeded > 0; });
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(serviceEvents, 1);
    EXPECT_EQ(redoubt::GameDatas::playerID(), redoubt::OnlinePlatform::Get().identity()->id());

    // Requests now go as this player, over the server.
    std::optional<bool> wrote;
    std::string me = redoubt::GameDatas::playerID();
    redoubt::RealtimeDatabaseManager::UploadDatabaseJson("Backup/" + me, R"({"keysInt":{"Gold":3}})", [&](bool ok) { wrote = ok; });
    Until([&] { return wrote.has_value(); });
    EXPECT_EQ(wrote, true);
    EXPECT_EQ(*server->db->Get(database::Auth::Operator(), "Backup/" + me + "/keysInt/Gold"), 3);
}

TEST_F(ServerGameTest, TheDownloaderHandsOnFilesWithProgressButNotPages) {
    struct Case {
        const char* path;
        bool file;
    } cases[] = {{"/flag.png", true}, {"/moved", false}, {"/missing", false}};
    for (auto& c : cases) {
        bool answered = false;
        std::shared_ptr<redoubt::DownloadHandler> got;
        float last = -1;
        redoubt::Downloader::Download(server->url() + c.path, [&](float p) { last = p; },
                                      [&](std::shared_ptr<redoubt::DownloadHandler> d) {
                                          answered = true;
                                          got = d;
                                      });
        Until([&] { return answered; });
        ASSERT_TRUE(answered) << c.path;
        EXPECT_EQ(bool(got), c.file) << c.path;
        EXPECT_GE(last, 0) << c.path;
        if (got) {
            EXPECT_EQ(got->data.size(), 200000u);
            EXPECT_EQ(got->headers["content-type"], "image/png");
        }
    }
}

// An upload posts its form and reports whether the request ended with an error.
TEST_F(ServerGameTest, TheDownloadersUploadReportsAFailedRequest) {
    struct Case {
        const char* path;
        bool failed;
    } cases[] = {{"/form", false}, {"/missing", true}};
    for (auto& c : cases) {
        std::optional<bool> failed;
        EXPECT_TRUE(redoubt::Downloader::Upload(server->url() + c.path, {{"name", "Kestrel & co"}, {"wave", "12"}},
                                                [&](bool f) { failed = f; }));
        Until([&] { return failed.has_value(); });
        EXPECT_EQ(failed, c.failed) << c.path;
    }
    std::lock_guard lock(server->m);
    EXPECT_EQ(server->forms, std::vector<std::string>{"name=Kestrel%20%26%20co&wave=12"});
}

// The gallery's download button fetches the published version from the server by URL and keeps it in the
// file cache; cut off, it says that the download failed and keeps nothing new.
TEST_F(ServerGameTest, TheGalleryDownloadsIntoTheFileCache) {
    auto status = [&] {
        json texts = Ask("texts")["texts"];
        for (auto& t : texts)
            if (t["path"] == "Menu/Panel/Status") return t["text"].get<std::string>();
        return std::string();
    };
    auto press = [&] {
        json buttons = Ask("buttons")["buttons"];
        for (auto& b : buttons)
            if (b["path"] == "Menu/Panel/Buttons/Download")
                return Ask("tap " + std::to_string(b["screen"][0].get<double>()) + " " +
                           std::to_string(b["screen"][1].get<double>()))["ok"].get<bool>();
        return false;
    };
    ASSERT_TRUE(press());
    // The answer comes on the server's own time: wait for it by the wall clock, not by frames.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (status().rfind("Downloaded", 0) != 0 && std::chrono::steady_clock::now() < until) Ask("step 0.05");
    EXPECT_EQ(status(), "Downloaded 7 bytes: \"0.1.0\", cached");
    auto kept = redoubt::StreamingAssets::LoadDatas("downloads", "version.json");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), "\"0.1.0\"");

    std::filesystem::remove(redoubt::StreamingAssets::streamingAssetPath() / "downloads" / "version.json");
    Ask("network off");
    ASSERT_TRUE(press());
    Ask("step 0.5");
    EXPECT_EQ(status(), "Download failed");
    EXPECT_FALSE(redoubt::StreamingAssets::LoadDatas("downloads", "version.json"));
    Ask("network on");
}

TEST_F(ServerGameTest, AnalyticsGoInBatchesAndWaitWhileOffline) {
    auto& a = redoubt::OnlinePlatform::Get().analytics();
    a.SetBatchSize(3);
    int before = a.batchesSent();
    // The server takes analytics from signed-in players only: until then the lines wait, and go once signed in.
    for (int i = 0; i < 4; ++i) redoubt::GameAnalytics::LogEventRate(i);
    Frames(10);
    EXPECT_EQ(a.batchesSent(), before);
    EXPECT_EQ(server->batchCount(), 0u);
    SignIn();
    for (int i = 4; i < 7; ++i) redoubt::GameAnalytics::LogEventRate(i);
    Until([&] { return a.batchesSent() >= before + 2 && a.pending() == 0; });
    EXPECT_EQ(a.batchesSent(), before + 2) << "the four that waited, then a batch of three";
    EXPECT_EQ(a.pending(), 0u);
    platform::Network::SetCut(true);
    redoubt::GameAnalytics::LogEventRate(7);
    redoubt::GameAnalytics::LogEventRate(8);
    EXPECT_EQ(a.pending(), 2u) << "nothing is sent while the connection is cut";
    platform::Network::SetCut(false);
    a.Flush();
    Until([&] { return a.pending() == 0 && a.batchesSent() == before + 3; });
    std::lock_guard lock(server->m);
    ASSERT_EQ(server->batches.size(), 3u);
    EXPECT_EQ(server->batches[0].size(), 4u);
    json last = server->batches.back();
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[1]["event"], "rate_game");
    EXPECT_EQ(last[1]["params"]["rate_game_star"], "8");
}

namespace {

// A raw connection to the test server from a chosen loopback address, for clients that misbehave.
struct RawConnection {
    int fd = -1;
    /// `receiveBuffer`: the bytes the system may hold for this side unread (0: its default).
    RawConnection(int port, const char* from = "127.0.0.1", int receiveBuffer = 0) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, from, &a.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_port = htons(std::uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawConnection() {
        if (fd >= 0) ::close(fd);
    }
    bool Send(const std::string& s) { return fd >= 0 && ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size()); }
    // What the server sends until it closes, or until `ms` pass; `closed` tells which.
    std::string Read(int ms, bool* closed = nullptr) {
        std::string got;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                if (closed) *closed = true;
                return got;
            }
            got.append(buf, std::size_t(n));
        }
        if (closed) *closed = false;
        return got;
    }
    // Sends `piece` every 100 ms until the server closes the connection; the seconds that took (at most `most`).
    double TrickleUntilClosed(const std::string& piece, double most) {
        auto start = std::chrono::steady_clock::now();
        auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        while (seconds() < most) {
            bool closed = false;
            if (!Send(piece)) break;
            Read(100, &closed);
            if (closed) break;
        }
        return seconds();
    }
};

std::string Status(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

}  // namespace

// A ban holds on every request, including those with a token the player signed before it, and ends with the
// ban; the player's listeners open at the ban are closed, another player's stay.
TEST(ServerProtocol, ABanRefusesEveryRequestOfThePlayer) {
    TestServer server;
    auto id = platform::Identity::LoadOrCreate(server.dir / "player");
    auto other = platform::Identity::LoadOrCreate(server.dir / "other");
    ASSERT_TRUE(id && other);
    std::string token = id->Token(std::time(nullptr));  // made before the ban
    httplib::Client raw(server.url());
    httplib::Headers as{{"Authorization", "Bearer " + token}};
    std::string mine = "/db/Backup/" + id->id() + ".json";
    ASSERT_EQ(raw.Put(mine.c_str(), as, R"({"keysInt":{"Gold":1}})", "application/json")->status, 200);
    auto listen = [&](const std::string& bearer) {
        auto c = std::make_unique<RawConnection>(server.port);
        c->Send("GET /db/Chat/lobby.json HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\nAuthorization: Bearer " +
                bearer + "\r\n\r\n");
        std::string opened = c->Read(500);
        EXPECT_NE(opened.find("event: value"), std::string::npos) << opened;
        return c;
    };
    auto banned = listen(token), kept = listen(other->Token(std::time(nullptr)));

    auto op = database::Auth::Operator();
    ASSERT_FALSE(server.db->Set(op, "PlayerBanned/" + id->id(), true));
    bool closed = false;
    std::string ended = banned->Read(2000, &closed);
    EXPECT_TRUE(closed) << "the banned player's listener stays open: " << ended;
    EXPECT_NE(ended.find("event: error"), std::string::npos) << ended;
    EXPECT_NE(ended.find("revoked"), std::string::npos) << ended;
    ASSERT_FALSE(server.db->Set(op, "Chat/lobby/m1", json{{"message", "still heard"}, {"sender", "u1"}}));
    std::string heard = kept->Read(1000, &closed);
    EXPECT_FALSE(closed) << "another player's listener is not touched";
    EXPECT_NE(heard.find("still heard"), std::string::npos) << heard;
    auto read = raw.Get(mine.c_str(), as);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 403);
    EXPECT_NE(read->body.find("banned"), std::string::npos) << read->body;
    EXPECT_EQ(raw.Put(mine.c_str(), as, R"({"keysInt":{"Gold":99}})", "application/json")->status, 403);
    EXPECT_EQ(raw.Delete(mine.c_str(), as)->status, 403);
    EXPECT_EQ(raw.Get("/db/Version.json", as)->status, 403) << "not even what a guest may read, under the token";
    auto signin = raw.Post("/auth/signin", as, "", "application/json");
    EXPECT_EQ(signin->status, 403);
    EXPECT_NE(signin->body.find("refused"), std::string::npos);
    EXPECT_EQ(*server.db->Get(op, "Backup/" + id->id() + "/keysInt/Gold"), 1);

    ASSERT_FALSE(server.db->Remove(op, "PlayerBanned/" + id->id()));
    EXPECT_EQ(raw.Get(mine.c_str(), as)->status, 200);
    listen(token);  // listens again once the ban is gone
}

// An event stream lasts as long as its token: on the second the server's clock passes the token's 10 minutes it
// ends with the same code and words as a request with that token now gets, while a stream whose token is younger
// ends only at its own expiry, and a guest's stream never does.
TEST(ServerProtocol, AStreamEndsWhenItsTokenExpires) {
    const std::int64_t start = std::time(nullptr);
    std::atomic<std::int64_t> clock{start};
    platform::DatabaseServiceOptions so;
    so.now = [&] { return clock.load(); };
    TestServer server({}, so);
    auto id = platform::Identity::LoadOrCreate(server.dir / "player");
    auto other = platform::Identity::LoadOrCreate(server.dir / "other");
    ASSERT_TRUE(id && other);
    std::string oldToken = id->Token(start), youngToken = other->Token(start + 300);
    auto listen = [&](const std::string& bearer) {
        auto c = std::make_unique<RawConnection>(server.port);
        c->Send("GET /db/RemoteConfig.json HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n" +
                (bearer.empty() ? std::string() : "Authorization: Bearer " + bearer + "\r\n") + "\r\n");
        std::string opened;
        for (int i = 0; i < 50 && opened.find("event: value") == std::string::npos; ++i) opened += c->Read(100);
        EXPECT_NE(opened.find("event: value"), std::string::npos) << opened;
        return c;
    };
    // A node everyone may read, so that a guest listens to it too.
    auto old = listen(oldToken), young = listen(youngToken), guest = listen("");
    auto op = database::Auth::Operator();
    int written = 0;
    // A message written now: each stream named hears it, and stays open.
    auto heardBy = [&](std::initializer_list<RawConnection*> streams) {
        std::string text = "message " + std::to_string(++written);
        ASSERT_FALSE(server.db->Set(op, "RemoteConfig/m" + std::to_string(written), text));
        for (RawConnection* c : streams) {
            std::string got;
            bool closed = false;
            for (int i = 0; i < 50 && !closed && got.find(text) == std::string::npos; ++i) got += c->Read(100, &closed);
            EXPECT_NE(got.find(text), std::string::npos) << got;
            EXPECT_FALSE(closed) << got;
        }
    };
    // What ends the stream: its last event's data, once the server has closed it.
    auto endOf = [](RawConnection& c) {
        std::string got;
        bool closed = false;
        for (int i = 0; i < 50 && !closed; ++i) got += c.Read(100, &closed);
        EXPECT_TRUE(closed) << "the stream stays open: " << got;
        std::size_t at = got.rfind("event: error\ndata: ");
        if (at == std::string::npos) return json(got);
        std::size_t from = at + std::strlen("event: error\ndata: ");
        return json::parse(got.substr(from, got.find('\n', from) - from), nullptr, false);
    };
    httplib::Client raw(server.url());
    auto answerTo = [&](const std::string& token) {
        auto res = raw.Get("/db/Version.json", {{"Authorization", "Bearer " + token}});
        EXPECT_TRUE(res);
        return res ? std::make_pair(res->status, json::parse(res->body, nullptr, false)) : std::make_pair(-1, json());
    };

    clock = start + 600;  // the old token's last second
    heardBy({old.get(), young.get(), guest.get()});
    clock = start + 601;
    auto refused = answerTo(oldToken);
    EXPECT_EQ(refused.first, 401);
    EXPECT_EQ(refused.second.value("error", ""), "token_expired") << refused.second;
    EXPECT_EQ(endOf(*old), refused.second) << "the stream ends as the request is answered";
    heardBy({young.get(), guest.get()});

    clock = start + 901;
    EXPECT_EQ(endOf(*young), refused.second);
    clock = start + 100000;
    heardBy({guest.get()});
    EXPECT_EQ(server.http.Streams(), 1u) << "the streams that ended are gone from the server";
}

// A token checked in its last second may have run out by the time its stream opens: the stream is then sent
// nothing of the node, only the end a request with that token now gets, as a player banned in between is.
TEST(ServerProtocol, AStreamWhoseTokenRunsOutAsItOpensIsSentNothing) {
    const std::int64_t start = std::time(nullptr);
    std::atomic<int> asked{0};
    platform::DatabaseServiceOptions so;
    // The request's check reads the token's last second; every later look, the second after.
    so.now = [&] { return asked++ == 0 ? start + 600 : start + 601; };
    TestServer server({}, so);
    auto id = platform::Identity::LoadOrCreate(server.dir / "player");
    ASSERT_TRUE(id);
    RawConnection c(server.port);
    c.Send("GET /db/RemoteConfig.json HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\nAuthorization: Bearer " +
           id->Token(start) + "\r\n\r\n");
    std::string got;
    bool closed = false;
    for (int i = 0; i < 50 && !closed; ++i) got += c.Read(100, &closed);
    EXPECT_TRUE(closed) << got;
    EXPECT_NE(got.find("200 OK"), std::string::npos) << "the request was let in: " << got;
    EXPECT_EQ(got.find("event: value"), std::string::npos) << got;
    EXPECT_NE(got.find("event: error\ndata: {\"error\":\"token_expired\""), std::string::npos) << got;
}

// The game's listener across its token's expiry: the stream the server ends is asked for again at once with a
// fresh token (one, not a token each second), the new stream's first value tells the child written in between,
// and changes after it are heard, each child once. The first token is made nearly 10 minutes before the
// server's clock, as a listener that opens just before its token runs out.
TEST(ServerProtocol, TheGamesListenerGoesOnAcrossItsTokensExpiry) {
    std::atomic<std::int64_t> clock{std::time(nullptr)};
    platform::DatabaseServiceOptions so;
    so.now = [&] { return clock.load(); };
    TestServer server({}, so);
    auto id = platform::Identity::LoadOrCreate(server.dir / "player");
    ASSERT_TRUE(id);
    auto op = database::Auth::Operator();
    auto message = [](const std::string& text) { return json{{"message", text}, {"sender", "u1"}}; };
    std::atomic<int> tokens{0};
    auto client = platform::DatabaseClient::Remote(server.url());
    client->SetCredentials({[&] { return id->id(); }, [&] {
                                if (++tokens == 1) return id->Token(clock - 599);
                                // Asked again: the old stream has ended, and the new one is not open yet.
                                EXPECT_FALSE(server.db->Set(op, "Chat/lobby/between", message("between")));
                                return id->Token(clock);
                            }});
    std::vector<std::string> heard;
    ASSERT_TRUE(client->OnChildAdded("Chat/lobby", [&](const std::string& key, const json&) { heard.push_back(key); }));
    auto until = [&](const std::string& key) {
        for (int i = 0; i < 1000 && std::find(heard.begin(), heard.end(), key) == heard.end(); ++i) {
            client->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::find(heard.begin(), heard.end(), key) != heard.end();
    };
    // The stream is open once a child written after it is heard.
    int probes = 0;
    for (; probes < 200 && heard.empty(); ++probes) {
        ASSERT_FALSE(server.db->Set(op, "Chat/lobby/probe" + std::to_string(probes), message("probe")));
        client->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(until("probe" + std::to_string(probes - 1)));

    clock += 2;  // the first token's time is past
    ASSERT_TRUE(until("between")) << "the listener asked again: " << tokens << " tokens";
    ASSERT_FALSE(server.db->Set(op, "Chat/lobby/after", message("after")));
    ASSERT_TRUE(until("after"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    client->Pump();
    EXPECT_EQ(tokens, 2) << "one fresh token for the new stream";
    std::vector<std::string> once = heard;
    std::sort(once.begin(), once.end());
    EXPECT_EQ(std::adjacent_find(once.begin(), once.end()), once.end()) << "a child heard twice";
    EXPECT_EQ(heard.back(), "after");
}

// A game whose clock is more than 10 minutes from the server's has every token refused as it is sent. Its
// listener keeps asking, each time a little later, and once the clock is set right it is heard again.
TEST(ServerProtocol, AListenerRefusedForItsClocksSakeGoesOnOnceTheClockIsRight) {
    std::atomic<std::int64_t> skew{3600};
    platform::DatabaseServiceOptions so;
    so.now = [&] { return std::int64_t(std::time(nullptr)) + skew; };
    TestServer server({}, so);
    auto id = platform::Identity::LoadOrCreate(server.dir / "player");
    ASSERT_TRUE(id);
    std::atomic<int> tokens{0};
    auto client = platform::DatabaseClient::Remote(server.url());
    client->SetCredentials({[&] { return id->id(); }, [&] {
                                ++tokens;
                                return id->Token(std::time(nullptr));
                            }});
    std::vector<std::string> heard;
    ASSERT_TRUE(client->OnChildAdded("Chat/lobby", [&](const std::string& key, const json&) { heard.push_back(key); }));
    for (int i = 0; i < 200 && tokens < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(tokens, 3) << "the listener gave up once refused";
    client->Pump();
    EXPECT_TRUE(heard.empty());

    skew = 0;
    auto op = database::Auth::Operator();
    bool got = false;
    for (int i = 0; i < 400 && !got; ++i) {
        ASSERT_FALSE(server.db->Set(op, "Chat/lobby/m" + std::to_string(i), json{{"message", "hi"}, {"sender", "u1"}}));
        client->Pump();
        got = !heard.empty();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(got) << "not heard once the clock was right, after " << tokens << " tokens";
}

// While its store is away a server answers every request `unavailable` and tells the client nothing of the
// store's own account (its database's socket, folder and user, the database's own words), and it serves again
// by itself once the store is back.
TEST(ServerProtocol, AStoreAwayIsAnsweredUnavailableAndNoMore) {
    if (TestPostgresUrl().empty()) GTEST_SKIP() << "no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)";
    OwnCluster cluster;
    ASSERT_TRUE(cluster.Started()) << cluster.url;
    const std::string& url = cluster.url;

    TestServer server({}, {}, url);
    auto id = platform::Identity::LoadOrCreate(server.dir / "player");
    ASSERT_TRUE(id);
    httplib::Client raw(server.url());
    httplib::Headers as{{"Authorization", "Bearer " + id->Token(std::time(nullptr))}};
    std::string mine = "/db/Backup/" + id->id() + ".json";
    ASSERT_EQ(raw.Put(mine.c_str(), as, R"({"keysInt":{"Gold":1}})", "application/json")->status, 200);

    ASSERT_EQ(cluster.Run("kill"), "");
    std::vector<httplib::Result> answers;
    answers.push_back(raw.Get(mine.c_str(), as));
    answers.push_back(raw.Get("/db/Chat/lobby.json", as));
    answers.push_back(raw.Put(mine.c_str(), as, R"({"keysInt":{"Gold":2}})", "application/json"));
    httplib::Headers listening = as;
    listening.emplace("Accept", "text/event-stream");
    answers.push_back(raw.Get("/db/Chat/lobby.json", listening));
    for (auto& a : answers) {
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 503) << a->body;
        EXPECT_NE(a->body.find("\"unavailable\""), std::string::npos) << a->body;
        for (const char* told : {"PGSQL", "socket", "redoubt-test", "postgres"})
            EXPECT_EQ(a->body.find(told), std::string::npos) << a->body;
    }

    ASSERT_EQ(cluster.Run("resume"), "");
    int status = 0;
    for (int i = 0; i < 100 && status != 200; ++i) {
        auto r = raw.Get(mine.c_str(), as);
        status = r ? r->status : -1;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200) << "the server did not serve again once its store was back";
}

// A stream closed by its server sends what it was sent before closing: the event that says why it ends comes
// last, after events still on their way out, rather than being lost with the connection.
TEST(ServerProtocol, AStreamClosedAfterEventsSendsThemAllFirst) {
    platform::FrontServer http;
    http.Route("GET", "/s", [](const platform::FrontRequest&, platform::FrontResponse& res) {
        res.open = [](std::shared_ptr<platform::EventStream> s) {
            auto text = [](std::string t) { return std::make_shared<const std::string>(std::move(t)); };
            s->Send(text("event: value\ndata: {\"a\":1}\n\n"));
            s->Send(text("event: child\ndata: {\"key\":\"b\",\"value\":2}\n\n"));
            s->Send(text("event: error\ndata: {\"error\":\"token_expired\",\"message\":\"...\"}\n\n"));
            s->Close();
            s->Send(text("event: child\ndata: {\"key\":\"late\",\"value\":3}\n\n"));
        };
    });
    int port = http.BindAnyPort("127.0.0.1");
    std::thread serving([&] { http.Run(); });
    RawConnection c(port);
    c.Send("GET /s HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
    std::string got;
    bool closed = false;
    for (int i = 0; i < 50 && !closed; ++i) got += c.Read(100, &closed);
    EXPECT_TRUE(closed) << got;
    std::size_t value = got.find("event: value"), child = got.find("\"key\":\"b\""), error = got.find("event: error");
    EXPECT_NE(value, std::string::npos) << got;
    EXPECT_NE(child, std::string::npos) << got;
    EXPECT_NE(error, std::string::npos) << got;
    EXPECT_TRUE(value < child && child < error) << got;
    EXPECT_EQ(got.find("late"), std::string::npos) << "sent after the close: " << got;
    http.Stop();
    serving.join();
}

// A listener whose stream ends with an error that passes (the store away for a moment) connects again and goes
// on hearing the node; one whose read is refused stops.
TEST(ServerProtocol, AListenerMetByAStoreAwayConnectsAgain) {
    platform::FrontServer http;
    std::atomic<int> opened{0};
    http.Route("GET", "/db/*.json", [&](const platform::FrontRequest& req, platform::FrontResponse& res) {
        bool refused = req.matches[0] == "Closed";
        int n = opened++;
        res.open = [refused, n](std::shared_ptr<platform::EventStream> s) {
            auto text = [](std::string t) { return std::make_shared<const std::string>(std::move(t)); };
            if (refused || n == 0) {
                s->Send(text(std::string("event: error\ndata: {\"error\":\"") +
                             (refused ? "permission_denied" : "unavailable") + "\",\"message\":\"...\"}\n\n"));
                return s->Close();
            }
            s->Send(text("event: value\ndata: {}\n\n"));
            s->Send(text("event: child\ndata: {\"key\":\"a\",\"value\":1}\n\n"));
        };
    });
    int port = http.BindAnyPort("127.0.0.1");
    std::thread serving([&] { http.Run(); });
    auto client = platform::DatabaseClient::Remote("http://127.0.0.1:" + std::to_string(port));
    std::vector<std::string> heard;
    ASSERT_NE(client->OnChildAdded("Room", [&](const std::string& key, const json&) { heard.push_back(key); }), 0u);
    for (int i = 0; i < 300 && heard.empty(); ++i) {
        client->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(heard, std::vector<std::string>{"a"});
    // Refused for good: asked once, and not again.
    int before = opened;
    ASSERT_NE(client->OnChildAdded("Closed", [&](const std::string& key, const json&) { heard.push_back(key); }), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(opened - before, 1);
    client.reset();
    http.Stop();
    serving.join();
}

// A store that fails, when told to, one of the reads that read nothing of the tree (as a listener's setting-up
// by the operator, whom the rules let through unread, does), after letting `pass` such reads through.
class BareReadFails final : public database::Store {
public:
    explicit BareReadFails(std::unique_ptr<database::Store> inner) : inner_(std::move(inner)) {}
    void FailAfter(int pass) { pass_ = pass; }
    database::Status Read(const std::function<database::Status(database::Reader&)>& fn) override {
        bool read = false;
        database::Status s = inner_->Read([&](database::Reader& r) {
            Noting noting(r, read);
            return fn(noting);
        });
        if (s || read || pass_ < 0) return s;
        if (pass_-- > 0) return s;
        return database::Fail(database::Code::unavailable, "the store is away");
    }
    database::Status Write(const std::function<database::Status(database::Writer&)>& fn) override { return inner_->Write(fn); }
    database::Status UseIndexes(const std::vector<database::OrderIndex>& indexes) override { return inner_->UseIndexes(indexes); }
    bool RetriesInWrite() const override { return inner_->RetriesInWrite(); }

private:
    // A reader that notes whether anything was read through it.
    struct Noting final : database::Reader {
        Noting(database::Reader& r, bool& read) : r_(r), read_(read) {}
        database::Result<database::Value> Get(const database::Path& p) override { return read_ = true, r_.Get(p); }
        database::Result<database::NodeInfo> Info(const database::Path& p) override { return read_ = true, r_.Info(p); }
        database::Result<std::size_t> ChildCount(const database::Path& p) override { return read_ = true, r_.ChildCount(p); }
        database::Result<std::uint64_t> Version(const database::Path& p) override { return read_ = true, r_.Version(p); }
        database::Result<database::Children> Query(const database::Path& p, const database::QuerySpec& q) override {
            return read_ = true, r_.Query(p, q);
        }
        database::Result<std::string> Mark(std::string_view name) override { return read_ = true, r_.Mark(name); }
        database::Reader& r_;
        bool& read_;
    };
    std::unique_ptr<database::Store> inner_;
    std::atomic<int> pass_{-1};
};

// A node's three listeners of the tree (added, changed, removed) are set up together or not at all: when the
// store fails one of them, the stream is answered `unavailable` and its client asks again, rather than staying
// open on a node that tells it only some kinds of change. Each case fails a different one of the reads that
// read nothing, so that whichever is the listener of changes, its case shows whether the change is heard.
TEST(ServerProtocol, ANodeIsListenedToForEveryKindOfChangeOrNotAtAll) {
    TempFolder dir;
    auto file = database::SqliteStore::Open(dir / "server.sqlite", nullptr, 4);
    ASSERT_TRUE(file) << file.error().Text();
    auto flaky = std::make_unique<BareReadFails>(std::move(*file));
    BareReadFails& store = *flaky;
    auto rules = database::Rules::Load(engine::BuiltContentDir() / "database/rules.yaml");
    ASSERT_TRUE(rules) << rules.error().Text();
    database::Database db(std::move(flaky), std::move(*rules));
    const auto op = database::Auth::Operator();
    platform::FrontServer http;
    platform::MountDatabaseService(http, db, {});
    int port = http.BindAnyPort("127.0.0.1");
    std::thread serving([&] { http.Run(); });
    for (int pass = 0; pass < 4; ++pass) {
        SCOPED_TRACE(fmt::format("the bare read after {} fails", pass));
        auto id = platform::Identity::LoadOrCreate(dir / fmt::format("player{}", pass));
        ASSERT_TRUE(id);
        const std::string node = "Backup/" + id->id() + "/keysInt";
        ASSERT_FALSE(db.Set(op, node + "/a", 1));
        auto client = platform::DatabaseClient::Remote("http://127.0.0.1:" + std::to_string(port));
        client->SetCredentials({[&] { return id->id(); }, [&] { return id->Token(std::time(nullptr)); }});
        store.FailAfter(pass);
        std::vector<std::string> heard;
        ASSERT_NE(client->OnChildChanged(node, [&](const std::string& key, const json& v) {
            heard.push_back(key + " " + v.dump());
        }), 0u);
        // Written again and again until heard: the first writes may come before the stream is open.
        for (int i = 0; i < 500 && heard.empty(); ++i) {
            if (i % 20 == 0) {
                ASSERT_FALSE(db.Set(op, node + "/a", 2 + i));
            }
            client->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(heard.empty()) << "the change was not heard";
        store.FailAfter(-1);
    }
    http.Stop();
    serving.join();
}

// What the server takes from a client: bodies of bad text are refused as such, a zero limit is no query,
// analytics come from signed-in players in posts of bounded size, and a port in use is not shared.
TEST(ServerProtocol, BadBodiesAndAnalyticsAreRefusedWithTheirReason) {
    platform::DatabaseServiceOptions so;
    so.analyticsBytes = 2000;
    TestServer server({}, so);
    auto id = platform::Identity::LoadOrCreate(server.dir / "player");
    ASSERT_TRUE(id);
    httplib::Client raw(server.url());
    httplib::Headers as{{"Authorization", "Bearer " + id->Token(std::time(nullptr))}};
    std::string mine = "/db/Backup/" + id->id() + "/keysString.json";
    struct Case {
        const char* what;
        std::string body;
        int status;
    } cases[] = {
        {"not UTF-8", std::string("{\"Name\":\"\xff\xfe\"}"), 400},
        {"bytes after a NUL", std::string("{\"Name\":\"a\"}\0{\"Name\":\"b\"}", 25), 400},
        {"a NUL inside a string", std::string("{\"Name\":\"a\0b\"}", 14), 400},
        {"good text", R"({"Name":"a"})", 200},
    };
    for (auto& c : cases) {
        auto res = raw.Put(mine.c_str(), as, c.body, "application/json");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        if (c.status == 400) {
            EXPECT_NE(res->body.find("invalid_value"), std::string::npos) << c.what << ": " << res->body;
        }
    }
    EXPECT_EQ(*server.db->Get(database::Auth::Operator(), "Backup/" + id->id() + "/keysString/Name"), "a");

    for (const char* q : {"limitToFirst=0", "limitToLast=0"}) {
        auto res = raw.Get(("/db/Chat/lobby.json?orderBy=%24key&" + std::string(q)).c_str(), as);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << q << ": " << res->body;
    }
    EXPECT_EQ(raw.Get("/db/Chat/lobby.json?orderBy=%24key&limitToFirst=1", as)->status, 200);

    std::string batch = R"([{"event":"rate_game"}])";
    EXPECT_EQ(raw.Post("/analytics", batch, "application/json")->status, 401) << "nobody's analytics";
    EXPECT_EQ(raw.Post("/analytics", as, "[" + std::string(3000, ' ') + "]", "application/json")->status, 413);
    EXPECT_EQ(raw.Post("/analytics", as, batch, "application/json")->status, 200);
    EXPECT_EQ(server.batchCount(), 1u);
    {
        // Without a length, a post is refused as it passes its limit, not read up to a request's 11 MB.
        RawConnection chunked(server.port);
        ASSERT_TRUE(chunked.Send("POST /analytics HTTP/1.1\r\nHost: x\r\nAuthorization: " + as.begin()->second +
                                 "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"));
        std::string answer;
        std::size_t sent = 0;
        const std::string chunk = "400\r\n" + std::string(1024, ' ') + "\r\n";
        while (answer.empty() && sent < (64u << 10) && chunked.Send(chunk)) {
            sent += 1024;
            answer = chunked.Read(sent > 2000 ? 200 : 20);
        }
        EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
        EXPECT_NE(answer.find("too_large"), std::string::npos) << answer;
        EXPECT_LE(sent, 4096u) << "refused at the post's limit";
    }
    EXPECT_EQ(server.batchCount(), 1u);

    platform::FrontServer second;
    EXPECT_FALSE(second.Bind("127.0.0.1", server.port)) << "a port in use is not shared";
}

// Clients that trickle a header or a body, send too much, hold too many connections or too many listeners, keep
// a connection for more requests than it serves, or never read their listener's events are cut off at the
// limits, and the server keeps answering everyone else.
TEST(ServerLimits, SlowAndGreedyClientsAreCutOffAtTheLimits) {
    platform::ServerLimits limits;
    limits.header = std::chrono::milliseconds(500);
    limits.body = std::chrono::milliseconds(500);
    limits.bodyBytes = 64 * 1024;
    limits.connectionsPerAddress = 4;
    limits.requestsPerConnection = 3;
    platform::DatabaseServiceOptions so;
    so.listenersPerAddress = 2;
    TestServer server(limits, so);

    RawConnection header(server.port);
    ASSERT_TRUE(header.Send("GET / HTTP/1.1\r\n"));
    double took = header.TrickleUntilClosed("X-Slow: 1\r\n", 5);
    EXPECT_GT(took, 0.3) << "cut at the limit, not for a fault of the request";
    EXPECT_LT(took, 2.0) << "a header line every 100 ms";
    RawConnection body(server.port);
    ASSERT_TRUE(body.Send("PUT /db/Chat/lobby/m.json HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n"));
    took = body.TrickleUntilClosed("1", 5);
    EXPECT_GT(took, 0.3);
    EXPECT_LT(took, 2.0) << "a byte of the body every 100 ms";

    RawConnection big(server.port);
    ASSERT_TRUE(big.Send("PUT /db/Chat/lobby/m.json HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" +
                         std::string(100000, ' ')));
    EXPECT_EQ(Status(big.Read(2000)), "HTTP/1.1 413 Payload Too Large");

    // More slow clients than the server has threads, each from its own address: the others are still served.
    {
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < 12; ++i) {
            slow.push_back(std::make_unique<RawConnection>(server.port, ("127.0.0." + std::to_string(10 + i)).c_str()));
            slow.back()->Send("GET / HTTP/1.1\r\n");
        }
        std::atomic<bool> stop{false};
        std::thread trickle([&] {
            while (!stop)
                for (auto& c : slow) {
                    c->Send("X-Slow: 1\r\n");
                    std::this_thread::sleep_for(std::chrono::milliseconds(8));
                }
        });
        httplib::Client other(server.url());
        other.set_read_timeout(std::chrono::seconds(4));
        auto res = other.Get("/db/Version.json");
        stop = true;
        trickle.join();
        ASSERT_TRUE(res) << "the server stopped answering";
        EXPECT_EQ(res->status, 200);
    }

    // One address holds at most four connections; a fifth is turned away while other addresses are served.
    {
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<RawConnection>(server.port, "127.0.0.2"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RawConnection fifth(server.port, "127.0.0.2");
        EXPECT_EQ(Status(fifth.Read(1000)), "HTTP/1.1 503 Service Unavailable");
        httplib::Client other(server.url());
        auto res = other.Get("/");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }

    // Two listeners of one address stay open; a third is answered at once with 429, and a plain read is served.
    {
        const std::string listen = "GET /db/Version.json HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n";
        RawConnection a(server.port, "127.0.0.3"), b(server.port, "127.0.0.3");
        ASSERT_TRUE(a.Send(listen) && b.Send(listen));
        for (RawConnection* s : {&a, &b}) {
            bool closed = true;
            std::string got = s->Read(500, &closed);
            EXPECT_EQ(Status(got), "HTTP/1.1 200 OK");
            EXPECT_NE(got.find("event: value"), std::string::npos) << got;
            EXPECT_FALSE(closed) << "a listener's stream stays open";
        }
        RawConnection c(server.port, "127.0.0.3");
        ASSERT_TRUE(c.Send(listen));
        std::string third = c.Read(500);
        EXPECT_EQ(Status(third), "HTTP/1.1 429 Too Many Requests");
        EXPECT_NE(third.find("too_many_listeners"), std::string::npos) << third;
        EXPECT_NE(third.find("Retry-After: 5"), std::string::npos) << "the game's listener is told when to ask again";
        RawConnection d(server.port, "127.0.0.3");
        ASSERT_TRUE(d.Send("GET /db/Version.json HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_EQ(Status(d.Read(300)), "HTTP/1.1 200 OK") << "a plain read is not a listener";
    }

    // A kept-alive connection serves three requests; the third answer closes it.
    {
        RawConnection c(server.port, "127.0.0.4");
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(c.Send("GET /db/Version/Android.json HTTP/1.1\r\nHost: x\r\n\r\n")) << i;
            bool closed = false;
            std::string answer = c.Read(i < 3 ? 300 : 2000, &closed);
            EXPECT_EQ(Status(answer), "HTTP/1.1 200 OK") << i;
            EXPECT_EQ(closed, i == 3) << "request " << i << ": " << answer;
        }
    }

    // A listener that never reads while its node changes by megabytes is closed once 4 MB wait for it; the
    // server's memory does not hold more for it, and the others are still served.
    {
        RawConnection lazy(server.port, "127.0.0.5", 4096);
        ASSERT_TRUE(lazy.Send("GET /db/Version.json HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n"));
        for (int i = 0; i < 100 && server.http.Streams() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(server.http.Streams(), 1u);
        const std::string megabyte(1u << 20, 'm');
        for (int i = 0; i < 24 && server.http.Streams() > 0; ++i) {
            ASSERT_FALSE(server.db->Set(database::Auth::Operator(), "Version/filler" + std::to_string(i), megabyte));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (int i = 0; i < 200 && server.http.Streams() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(server.http.Streams(), 0u) << "a listener that reads nothing is kept";
        httplib::Client other(server.url());
        auto res = other.Get("/db/Version/Android.json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
}

// Two games on one server: a message that a second game (another program, another player) writes into a
// room reaches the chat of the first within a second, through the first game's listener.
TEST_F(ServerGameTest, AChatMessageOfAnotherGameArrivesWithinASecond) {
    Start(server->url(), "GameMenu");
    SignIn();
    auto* chat = redoubt::PopupManager::OpenPopup<redoubt::BoardChatRoom>("BoardChatRoom");
    ASSERT_TRUE(chat);
    chat->JoinRoom("lobby");
    Until([&] { return !redoubt::onlineui::BusyShown(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the listener holds the room's state

    TempFolder second;
    const auto drive = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "redoubt-drive";  // built beside the tests
    ASSERT_TRUE(std::filesystem::exists(drive)) << drive;
    {
        std::ofstream script(second / "script");
        script << "signin\n";
        script << "scene GameMenu\n";
        script << "request get Chat/lobby\n";
    }
    // The message as the second game's chat writes it, through that game's client as its own player.
    auto id2 = platform::Identity::LoadOrCreate(second / "player");
    ASSERT_TRUE(id2);
    redoubt::ChatMessage m;
    m.time = redoubt::DateTime::UtcNow();
    m.message = "hello from the other game";
    m.senderName = "Other";
    m.sender = id2->id();
    m.roomName = "lobby";
    m.id = redoubt::ChatMessage::MakeId(m.time, m.sender);
    {
        std::ofstream script(second / "script", std::ios::app);
        script << "request put Chat/lobby/" << m.id << " " << redoubt::JsonParse::ToJson(m) << "\n";
    }
    std::atomic<bool> done{false};
    std::chrono::steady_clock::time_point ended;
    std::thread other([&] {
        const std::string cmd = drive.string() + " --server " + server->url() + " --data " + (second / "player").string() + " < " +
                                (second / "script").string() + " > " + (second / "out").string() + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        ended = std::chrono::steady_clock::now();
        done = true;
    });
    std::optional<std::chrono::steady_clock::time_point> arrived;
    for (int i = 0; i < 6000 && !(done && arrived); ++i) {
        Frames(1);
        if (!arrived && !chat->chatMessages.empty()) arrived = std::chrono::steady_clock::now();
        if (done && !arrived && std::chrono::steady_clock::now() - ended > std::chrono::seconds(3)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    other.join();
    std::ifstream out(second / "out");
    std::string answers((std::istreambuf_iterator<char>(out)), {});
    ASSERT_NE(answers.find("\"ok\":true"), std::string::npos) << answers;
    ASSERT_TRUE(arrived) << "the message never arrived: " << answers;
    EXPECT_LT(std::chrono::duration<double>(*arrived - ended).count(), 1.0);
    ASSERT_EQ(chat->chatMessages.size(), 1u);
    EXPECT_EQ(chat->chatMessages[0].message, "hello from the other game");
    EXPECT_EQ(chat->chatMessages[0].sender, id2->id());
}

// The community's requests through a server as through the embedded store: the ranking query, a gift code's
// redemption under the rules, and a backup written and restored.
TEST_F(ServerGameTest, RankingsGiftCodesAndBackupsWorkThroughAServer) {
    SignIn();
    const std::string me = redoubt::GameDatas::playerID();
    auto op = database::Auth::Operator();
    json profiles = json::object();
    for (int i = 0; i < 60; ++i) {
        std::string id = "p" + std::to_string(i);
        profiles[id] = {{"id", id}, {"playerName", "P"}, {"stars", 0}, {"starNormal", 0}, {"starHard", 0}, {"starVeryHard", 0},
                        {"heroesPack", json::array()}, {"heroesCount", 0}, {"gold", i * 3}, {"vipLevel", 0}};
    }
    ASSERT_FALSE(server->db->Set(op, "Profile", profiles));
    std::optional<std::vector<redoubt::Profile>> top;
    redoubt::Profile::GetTopProfiles("gold", [&](std::vector<redoubt::Profile> p) { top = std::move(p); });
    Until([&] { return top.has_value(); });
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), 50u);
    int lowest = 1 << 30;
    for (auto& p : *top) lowest = std::min(lowest, p.gold);
    EXPECT_EQ(lowest, 30) << "the 50 highest of 60";

    std::optional<bool> first, second;
    redoubt::GiftCodeAPI::InsertId("FIRSTONLY", me, [&](bool ok) { first = ok; });
    Until([&] { return first.has_value(); });
    ASSERT_FALSE(server->db->Remove(op, "GiftCode/FIRSTONLY/received/" + me));
    ASSERT_FALSE(server->db->Set(op, "GiftCode/FIRSTONLY/received/rival", "rival"));
    redoubt::GiftCodeAPI::InsertId("FIRSTONLY", me, [&](bool ok) { second = ok; });
    Until([&] { return second.has_value(); });
    EXPECT_EQ(first, true);
    EXPECT_EQ(second, false) << "the one use is taken";

    redoubt::GameDatas::SetGold(777);
    std::optional<bool> backedUp;
    redoubt::GameCloud::Backup([&](bool ok) { backedUp = ok; });
    Until([&] { return backedUp.has_value(); });
    ASSERT_EQ(backedUp, true);
    redoubt::GameDatas::SetGold(1);
    std::optional<std::string> recovered;
    redoubt::GameCloud::Recover([&](const std::string& f) { recovered = f; });
    Until([&] { return recovered.has_value(); });
    EXPECT_EQ(recovered, "");
    EXPECT_EQ(redoubt::GameDatas::Gold(), 777);
}

// A token is verified once and then known, but never past its time: the server's clock moving on refuses it as
// it would a fresh one, a changed signature is not the known token, and more players than the cache holds are
// all still served.
TEST(ServerProtocol, KnownTokensStillExpireAndAFullCacheOnlyForgets) {
    std::atomic<std::int64_t> clock{std::time(nullptr)};
    platform::DatabaseServiceOptions so;
    so.now = [&] { return clock.load(); };
    so.tokenCache = 2;
    TestServer server({}, so);
    httplib::Client raw(server.url());
    struct Player {
        std::string read;
        httplib::Headers as;
    };
    std::vector<Player> players;
    for (int i = 0; i < 3; ++i) {
        auto id = platform::Identity::LoadOrCreate(server.dir / ("player" + std::to_string(i)));
        ASSERT_TRUE(id);
        players.push_back({"/db/Backup/" + id->id() + ".json", {{"Authorization", "Bearer " + id->Token(clock)}}});
    }
    auto statuses = [&] {
        std::vector<int> got;
        for (auto& p : players) {
            auto res = raw.Get(p.read.c_str(), p.as);
            got.push_back(res ? res->status : -1);
        }
        return got;
    };
    const std::vector<int> served{200, 200, 200}, refused{401, 401, 401};
    EXPECT_EQ(statuses(), served);
    EXPECT_EQ(statuses(), served) << "known or verified again, every player is served";

    std::string token = players[0].as.begin()->second;
    std::string changed = token;
    changed[changed.size() - 10] = changed[changed.size() - 10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(raw.Get(players[0].read.c_str(), {{"Authorization", changed}})->status, 401);

    clock += 599;
    EXPECT_EQ(statuses(), served);
    clock += 2;
    EXPECT_EQ(statuses(), refused) << "too old, though verified before";
    clock -= 1200;  // now the tokens were made 599 s ahead of the server's clock
    EXPECT_EQ(statuses(), served);
}

// Every accepted connection sends at once, so an answer on a kept-alive connection never waits for the
// client's acknowledgement of the one before; and a read right after a write on it sees the write.
TEST(ServerLimits, KeptAliveConnectionsSendWithoutDelayAndReadTheirWrites) {
    TestServer server;
    auto id = platform::Identity::LoadOrCreate(server.dir / "player");
    ASSERT_TRUE(id);
    RawConnection c(server.port);
    std::string token = id->Token(std::time(nullptr));
    std::string path = "/db/Backup/" + id->id() + "/keysInt/Gold.json";
    for (int gold = 1; gold <= 2; ++gold) {
        std::string body = std::to_string(gold);
        ASSERT_TRUE(c.Send("PUT " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
        ASSERT_EQ(Status(c.Read(300)), "HTTP/1.1 200 OK");
        ASSERT_TRUE(c.Send("GET " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token + "\r\n\r\n"));
        std::string answer = c.Read(300);
        ASSERT_EQ(Status(answer), "HTTP/1.1 200 OK");
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), body);
    }

    // The server's end of this connection, found among this process's sockets by its peer's address.
    sockaddr_in mine{};
    socklen_t n = sizeof mine;
    ASSERT_EQ(getsockname(c.fd, reinterpret_cast<sockaddr*>(&mine), &n), 0);
    int found = 0;
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in peer{};
        n = sizeof peer;
        if (fd == c.fd || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &n) != 0 || peer.sin_family != AF_INET ||
            peer.sin_port != mine.sin_port || peer.sin_addr.s_addr != mine.sin_addr.s_addr)
            continue;
        int on = 0;
        n = sizeof on;
        ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &n), 0);
        EXPECT_NE(on, 0) << "the server's socket waits to gather small sends";
        ++found;
    }
    EXPECT_EQ(found, 1);
}

// Hostile requests of every kind, a few of each: every one meets its own refusal and none is allowed; a flood of
// one address or one player is cut to its rate, a player's listeners to their cap, a client that never finishes
// its header to the header's time; and the server answers everyone after.
TEST(ServerLimits, HostileRequestsMeetTheirOwnRefusals) {
    platform::ServerLimits limits;
    limits.header = std::chrono::milliseconds(300);
    limits.addressRate = 20;
    limits.addressBurst = 20;
    platform::DatabaseServiceOptions so;
    so.playerRate = 10;
    so.playerBurst = 10;
    so.listenersPerPlayer = 3;
    TestServer server(limits, so);
    auto cast = hostile::Cast::Make(server.dir / "cast", 8);
    ASSERT_FALSE(server.db->Set(database::Auth::Operator(), "PlayerBanned/" + cast.bannedUid, true));

    hostile::Raw slow("127.0.0.1", server.port, "127.9.0.1");
    ASSERT_TRUE(slow.Send("GET /db/Version.json HTTP/1.1\r\nHost: x\r\nX-Never: "));
    auto tallies = hostile::Run("127.0.0.1", server.port, hostile::Catalogue(cast, 3, 1, 10), 4);
    EXPECT_EQ(tallies.size(), 19u);
    for (auto& [kind, t] : tallies) {
        EXPECT_EQ(t.refusedRight, t.sent) << kind << ": " << t.sample;
        EXPECT_EQ(t.allowed, 0) << kind;
    }
    hostile::Answer cut = slow.Read(2000);
    EXPECT_EQ(cut.status, 408);
    EXPECT_EQ(cut.code, "timeout");

    for (const std::string& token : {std::string(), cast.players[0].second}) {
        auto flood = hostile::FloodFrom("127.0.0.1", server.port, token.empty() ? "127.9.0.2" : "127.9.0.3", token, 60);
        EXPECT_EQ(flood.otherwise, 0);
        EXPECT_GE(flood.limited, 20) << (token.empty() ? "an address" : "a player");
        EXPECT_LE(flood.served, 20 + int(20 * flood.seconds) + 1) << "served past the burst and the rate";
    }

    std::vector<std::unique_ptr<hostile::Raw>> streams;
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) {
        streams.push_back(std::make_unique<hostile::Raw>("127.0.0.1", server.port, "127.9.0.4"));
        streams.back()->Send(hostile::Get("/db/Version.json", cast.players[1].second, "Accept: text/event-stream\r\n"));
        hostile::Answer a = streams.back()->Read(1000);
        statuses.push_back(a.status == 429 && a.code != "too_many_listeners" ? -429 : a.status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
    streams.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // closed streams no longer count
    hostile::Raw again("127.0.0.1", server.port, "127.9.0.5");
    again.Send(hostile::Get("/db/Version.json", cast.players[1].second, "Accept: text/event-stream\r\n"));
    EXPECT_EQ(again.Read(1000).status, 200) << "a closed listener leaves the player's count";

    auto res = httplib::Client(server.url()).Get("/db/Version.json");
    ASSERT_TRUE(res) << "the server stopped answering";
    EXPECT_EQ(res->status, 200);
    // Every connection of the load has gone: none is kept after its client left.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(server.http.Connections(), 2u);  // the stream still open and the read's connection, if not yet closed
}

// A server answers a read of what it holds in memory without a worker, on either store: such a read still
// meets the token check, the ban list (a ban written after the player's reads were kept takes effect at once)
// and the player's rate.
TEST(ServerLimits, ReadsAnsweredFromMemoryMeetEveryCheck) {
    for (bool postgres : {false, true}) {
        SCOPED_TRACE(postgres ? "on PostgreSQL" : "on SQLite");
        if (postgres && TestPostgresUrl().empty()) continue;
        std::unique_ptr<PostgresSchema> schema;
        if (postgres) schema = std::make_unique<PostgresSchema>();
        platform::DatabaseServiceOptions so;
        so.playerRate = 10;
        so.playerBurst = 10;
        platform::ServerLimits limits;
        limits.addressRate = 0;
        TestServer server(limits, so, schema ? schema->url : std::string());
        auto cast = hostile::Cast::Make(server.dir / "cast", 3);
        auto read = [&](const std::string& token, const std::string& from) {
            hostile::Raw r("127.0.0.1", server.port, from);
            r.Send(hostile::Get("/db/Version/Android.json", token));
            return r.Read(3000);
        };

        EXPECT_EQ(read("garbage", "127.9.2.1").status, 401);
        const std::string& banned = cast.players[1].second;
        for (int i = 0; i < 3; ++i) ASSERT_EQ(read(banned, "127.9.2.2").status, 200);
        ASSERT_FALSE(server.db->Set(database::Auth::Operator(), "PlayerBanned/" + cast.players[1].first, true));
        hostile::Answer a = read(banned, "127.9.2.2");
        EXPECT_EQ(a.status, 403);
        EXPECT_EQ(a.code, "revoked");
        ASSERT_FALSE(server.db->Set(database::Auth::Operator(), "PlayerBanned/" + cast.players[1].first, nullptr));
        EXPECT_EQ(read(banned, "127.9.2.2").status, 200);

        auto flood = hostile::FloodFrom("127.0.0.1", server.port, "127.9.2.3", cast.players[0].second, 40);
        EXPECT_EQ(flood.otherwise, 0);
        EXPECT_GE(flood.limited, 10);
        EXPECT_LE(flood.served, 10 + int(10 * flood.seconds) + 1) << "read from memory past the player's burst and rate";
    }
}
