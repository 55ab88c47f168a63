// The database access layer: callbacks on the main thread in a later frame with null or false for
// failure, the busy overlay while a request runs, offline failure with nothing local lost, and the path rule.
#include <chrono>
#include <fstream>
#include <thread>
#include <utility>

#include "OnlineFixture.h"
#include "engine/ui/Text.h"
#include "foundation/GameDatas.h"
#include "online/AccountAPI.h"

using namespace onlinetest;
using redoubt::RealtimeDatabaseManager;
using redoubt::Snapshot;

TEST_F(OnlineTest, AnswersComeOnTheMainThreadInALaterFrame) {
    Put("Version/Android", "9.9.9");
    auto main = std::this_thread::get_id();
    std::optional<std::thread::id> thread;
    Snapshot got;
    engine::RoutineId handle = RealtimeDatabaseManager::DownloadDatabase("Version/Android", [&](Snapshot s) {
        thread = std::this_thread::get_id();
        got = s;
    });
    EXPECT_TRUE(handle);
    EXPECT_FALSE(thread) << "the callback waits for the frame loop";
    Frames(2);
    ASSERT_TRUE(thread);
    EXPECT_EQ(*thread, main);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value(), "9.9.9");
    EXPECT_EQ(got->Key(), "Android");
}

TEST_F(OnlineTest, ReadsWritesAndTransactionsReportAsTheTreeAnswers) {
    SignIn();
    std::string me = redoubt::GameDatas::playerID();
    ASSERT_FALSE(me.empty());
    struct Case {
        const char* what;
        std::function<void(std::function<void(bool)>)> run;
        bool ok;
        const char* error;  // what the last error says on failure
    };
    const Case cases[] = {
        {"own backup written", [&](auto cb) { RealtimeDatabaseManager::UploadDatabaseJson("Backup/" + me, R"({"keysInt":{"Gold":5}})", cb); }, true, ""},
        {"another's backup refused", [&](auto cb) { RealtimeDatabaseManager::UploadDatabase("Backup/someoneElse", json{{"keysInt", {{"Gold", 1}}}}, cb); }, false, "permission_denied"},
        {"operator's node refused", [&](auto cb) { RealtimeDatabaseManager::DeleteDatabase("Version", cb); }, false, "permission_denied"},
        {"malformed value refused", [&](auto cb) { RealtimeDatabaseManager::UploadDatabaseJson("Backup/" + me, "{not json", cb); }, false, "invalid_value"},
    };
    for (const Case& c : cases) {
        std::optional<bool> answer;
        c.run([&](bool ok) { answer = ok; });
        Frames(2);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(*answer, c.ok) << c.what;
        if (!c.ok) {
            EXPECT_NE(RealtimeDatabaseManager::lastError().find(c.error), std::string::npos)
                << c.what << ": " << RealtimeDatabaseManager::lastError();
        }
    }
    EXPECT_EQ(Read("Backup/" + me + "/keysInt/Gold"), 5);
    EXPECT_EQ(Read("Version/Android"), "0.1.0") << "a refused delete changes nothing";

    // A path with doubled separators names the same node, to write as to read; a null upload removes a node; a
    // node that holds nothing reads as null.
    std::optional<bool> doubled, removed;
    RealtimeDatabaseManager::UploadDatabase("Backup//" + me + "//keysString/", json{{"Name", "x"}}, [&](bool ok) { doubled = ok; });
    Frames(2);
    EXPECT_EQ(Read("Backup/" + me + "/keysString/Name"), "x");
    RealtimeDatabaseManager::UploadDatabase("Backup/" + me + "/keysString", nullptr, [&](bool ok) { removed = ok; });
    Frames(2);
    EXPECT_TRUE(doubled && *doubled && removed && *removed);
    EXPECT_TRUE(Read("Backup/" + me + "/keysString").is_null());
    Snapshot same, empty;
    RealtimeDatabaseManager::DownloadDatabase("Backup//" + me + "/keysInt/", [&](Snapshot s) { same = s; });
    RealtimeDatabaseManager::DownloadDatabase("Backup/" + me + "/keysFloat", [&](Snapshot s) { empty = s; });
    Frames(2);
    ASSERT_TRUE(same && empty);
    EXPECT_EQ(same->value(), (json{{"Gold", 5}}));
    EXPECT_FALSE(empty->HasValue());

    // A transaction commits its function's answer; one that changes nothing commits too; one that gives up is null.
    Snapshot raised, unchanged, gaveUp;
    bool gaveUpAnswered = false;
    RealtimeDatabaseManager::RunTransaction("Backup/" + me + "/keysInt/Gold",
                                            [](const json& v) -> std::optional<json> { return v.get<int>() + 1; },
                                            [&](Snapshot s) { raised = s; });
    RealtimeDatabaseManager::RunTransaction("Backup/" + me + "/keysInt/Gold",
                                            [](const json& v) -> std::optional<json> { return v; },
                                            [&](Snapshot s) { unchanged = s; });
    RealtimeDatabaseManager::RunTransaction("Backup/" + me + "/keysInt/Gold", [](const json&) { return std::optional<json>(); },
                                            [&](Snapshot s) {
                                                gaveUp = s;
                                                gaveUpAnswered = true;
                                            });
    Frames(2);
    ASSERT_TRUE(raised && unchanged);
    EXPECT_EQ(raised->value(), 6);
    EXPECT_EQ(unchanged->value(), 6);
    EXPECT_TRUE(gaveUpAnswered);
    EXPECT_FALSE(gaveUp);
}

TEST_F(OnlineTest, OrderedQueriesPickTheLastByAChild) {
    SignIn();
    Put("Tournament/normal/playerDatas",
        json{{"a", {{"id", "a"}, {"wave", 3}}}, {"b", {{"id", "b"}, {"wave", 9}}}, {"c", {{"id", "c"}, {"wave", 5}}}});
    auto ref = RealtimeDatabaseManager::GetReference("Tournament/normal/playerDatas");
    ASSERT_TRUE(ref);
    Snapshot top;
    RealtimeDatabaseManager::DownloadQuery(ref->OrderByChild("wave").LimitToLast(2), [&](Snapshot s) { top = s; });
    Frames(2);
    ASSERT_TRUE(top);
    std::vector<std::string> keys;
    for (auto& [k, v] : top->value().items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"c", "b"}));
}

TEST_F(OnlineTest, AStoppedRequestNeverCallsBack) {
    bool called = false;
    auto h = RealtimeDatabaseManager::DownloadDatabase("Version", [&](Snapshot) { called = true; });
    RealtimeDatabaseManager::StopProcess(h);
    RealtimeDatabaseManager::StopProcess({});  // a null handle is nothing to stop
    Frames(3);
    EXPECT_FALSE(called);
}

TEST_F(OnlineTest, WithoutTheManagerEveryRequestFailsAtOnce) {
    auto ref = RealtimeDatabaseManager::GetReference("Version");
    ASSERT_TRUE(ref);
    // A manager whose start hook has not run has no database: nothing reaches a store, writes answer false,
    // reads and transactions null, and a plain read does so without starting a routine.
    {
        auto* m = RealtimeDatabaseManager::Instance();
        platform::DatabaseClient* client = std::exchange(m->realtimeDatabase, nullptr);
        std::optional<bool> wrote;
        int nulls = 0;
        EXPECT_FALSE(RealtimeDatabaseManager::DownloadDatabase("Version", [&](Snapshot s) { nulls += !s; }));
        EXPECT_EQ(nulls, 1) << "answered inside the call";
        RealtimeDatabaseManager::UploadDatabase("Version/Android", "9", [&](bool ok) { wrote = ok; });
        RealtimeDatabaseManager::DownloadQuery(ref->OrderByKey(), [&](Snapshot s) { nulls += !s; });
        RealtimeDatabaseManager::RunTransaction("Version", [](const json& v) { return std::optional<json>(v); },
                                                [&](Snapshot s) { nulls += !s; });
        EXPECT_FALSE(RealtimeDatabaseManager::GetReference("Version"));
        Frames(2);
        m->realtimeDatabase = client;
        EXPECT_EQ(wrote, false);
        EXPECT_EQ(nulls, 3);
        EXPECT_EQ(Read("Version/Android"), "0.1.0");
    }
    RealtimeDatabaseManager::Instance()->gameObject().Destroy();
    redoubt::Downloader::Instance()->gameObject().Destroy();
    Frames(1);
    // Each operation answers inside the call, false or null, and starts nothing.
    std::vector<std::optional<bool>> wrote(3);
    std::vector<bool> read(3, false);
    std::vector<Snapshot> got(3, std::make_shared<redoubt::DataSnapshot>("x", 1));
    auto reader = [&](int i) {
        return [&, i](Snapshot s) {
            read[i] = true;
            got[i] = s;
        };
    };
    EXPECT_FALSE(RealtimeDatabaseManager::UploadDatabase("Profile/x", 1, [&](bool ok) { wrote[0] = ok; }));
    EXPECT_FALSE(RealtimeDatabaseManager::UploadDatabaseJson("Profile/x", "1", [&](bool ok) { wrote[1] = ok; }));
    EXPECT_FALSE(RealtimeDatabaseManager::DeleteDatabase("Profile/x", [&](bool ok) { wrote[2] = ok; }));
    EXPECT_FALSE(RealtimeDatabaseManager::DownloadDatabase("Version", reader(0)));
    EXPECT_FALSE(RealtimeDatabaseManager::DownloadQuery(ref->OrderByKey().LimitToLast(1), reader(1)));
    EXPECT_FALSE(RealtimeDatabaseManager::RunTransaction("Version", [](const json& v) { return std::optional<json>(v); },
                                                         reader(2)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wrote[i], false) << "write " << i;
        EXPECT_TRUE(read[i]) << "read " << i;
        EXPECT_FALSE(got[i]) << "read " << i;
    }
    EXPECT_FALSE(RealtimeDatabaseManager::GetReference("Version"));

    // Without a downloader nothing is fetched and the callback never runs.
    bool downloaded = false;
    EXPECT_FALSE(redoubt::Downloader::Download("http://127.0.0.1:1/flag.png", nullptr,
                                               [&](std::shared_ptr<redoubt::DownloadHandler>) { downloaded = true; }));
    Frames(3);
    EXPECT_FALSE(downloaded);
}

TEST_F(OnlineTest, OfflineRequestsFailWithTheirNoticeAndLoseNoLocalProgress) {
    SignIn();
    redoubt::GameDatas::SetGold(1234);
    std::string me = redoubt::GameDatas::playerID();
    ASSERT_TRUE(Ask("network off")["ok"].get<bool>());

    // A read fails at once, without asking; a write is still handed to the client, whose task fails.
    Snapshot read = std::make_shared<redoubt::DataSnapshot>("x", 1);
    bool readAnswered = false;
    RealtimeDatabaseManager::DownloadDatabase("Version", [&](Snapshot s) {
        read = s;
        readAnswered = true;
    });
    EXPECT_TRUE(readAnswered);
    EXPECT_FALSE(read);
    std::optional<bool> wrote;
    RealtimeDatabaseManager::UploadDatabaseJson("Backup/" + me, R"({"keysInt":{"Gold":1234}})", [&](bool ok) { wrote = ok; });
    Frames(2);
    ASSERT_TRUE(wrote);
    EXPECT_FALSE(*wrote);
    EXPECT_EQ(RealtimeDatabaseManager::lastError(), platform::kConnectionLost);
    // A transaction too is handed to the client, and its failed task answers null.
    Snapshot raised = std::make_shared<redoubt::DataSnapshot>("x", 1);
    bool raisedAnswered = false;
    RealtimeDatabaseManager::RunTransaction("Backup/" + me + "/keysInt/Gold", [](const json&) { return std::optional<json>(1); },
                                            [&](Snapshot s) {
                                                raised = s;
                                                raisedAnswered = true;
                                            });
    Frames(2);
    EXPECT_TRUE(raisedAnswered);
    EXPECT_FALSE(raised);

    // A rewarded video asked for offline says so and grants nothing.
    int granted = 0;
    redoubt::AdManager::Instance()->ShowRewardEvent([&] { ++granted; }, "board_video");
    Seconds(20);
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_canNotConnectToServer");
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(scene().Find("Popups/BoardNotice")->activeInHierarchy()) << "the notice shows";

    EXPECT_EQ(redoubt::GameDatas::Gold(), 1234) << "local progress is untouched";
    EXPECT_TRUE(Read("Backup/" + me).is_null()) << "nothing reached the store";
    Ask("network on");
    wrote.reset();
    RealtimeDatabaseManager::UploadDatabaseJson("Backup/" + me, R"({"keysInt":{"Gold":1234}})", [&](bool ok) { wrote = ok; });
    Frames(2);
    EXPECT_TRUE(wrote && *wrote) << "back online, the same write goes through";
}

// A store file that cannot be read is moved aside when the game starts, and the first scene tells the player
// where the old file is; the game goes on with a fresh, seeded store.
TEST_F(OnlineTest, ADamagedStoreIsSetAsideAndThePlayerIsTold) {
    driver.reset();
    redoubt::OnlinePlatform::Reset();
    {
        std::ofstream out(folder / "db.sqlite", std::ios::binary | std::ios::trunc);
        out << std::string(8192, '\x5a');
    }
    Start();
    auto* board = scene().Find("Popups/BoardNotice");
    ASSERT_TRUE(board && board->activeInHierarchy()) << "the notice shows";
    auto* message = scene().Find("Popups/BoardNotice/Frame/Message");
    ASSERT_TRUE(message && message->Get<engine::Text>());
    EXPECT_NE(message->Get<engine::Text>()->text.find("db.sqlite.damaged-"), std::string::npos)
        << message->Get<engine::Text>()->text;
    EXPECT_EQ(Read("Version/Android"), "0.1.0") << "a fresh store, seeded";
    bool aside = false;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        aside = aside || e.path().filename().string().starts_with("db.sqlite.damaged-");
    EXPECT_TRUE(aside);
}

TEST_F(OnlineTest, TheBanListShowsTheOverlayWhileItReadsAndListsOnlyTrue) {
    SignIn();
    Put("PlayerBanned", json{{"cheater", true}, {"forgiven", false}, {"another", true}});
    std::optional<std::vector<std::string>> ids;
    redoubt::AccountAPI::GetListBanned([&](std::vector<std::string> v) { ids = v; });
    EXPECT_TRUE(redoubt::Proccessing::IsShown()) << "the overlay covers the request";
    Frames(2);
    EXPECT_FALSE(redoubt::Proccessing::IsShown());
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, (std::vector<std::string>{"cheater", "another"}));

    std::optional<bool> banned;
    redoubt::AccountAPI::IsBanned("forgiven", [&](bool b) { banned = b; });
    Frames(2);
    EXPECT_EQ(banned, false);

    // Only the operator bans: a player's ban is refused, the overlay still goes, the list is unchanged.
    redoubt::AccountAPI::Ban("forgiven");
    redoubt::AccountAPI::Ban("");  // no id: nothing is written, not even over the whole list
    Frames(2);
    EXPECT_FALSE(redoubt::Proccessing::IsShown());
    EXPECT_EQ(Read("PlayerBanned/forgiven"), false);

    // Unreadable (offline) or empty: nobody is banned.
    Ask("network off");
    ids.reset();
    redoubt::AccountAPI::GetListBanned([&](std::vector<std::string> v) { ids = v; });
    Frames(2);
    ASSERT_TRUE(ids);
    EXPECT_TRUE(ids->empty());
}

TEST_F(OnlineTest, TheDownloaderRefusesErrorsAndPages) {
    // Nothing listens on this port: the request fails, and a failure reads as null.
    bool answered = false;
    std::shared_ptr<redoubt::DownloadHandler> got = std::make_shared<redoubt::DownloadHandler>();
    std::vector<float> progress;
    EXPECT_TRUE(redoubt::Downloader::Download("http://127.0.0.1:1/flag.png", [&](float p) { progress.push_back(p); },
                                              [&](std::shared_ptr<redoubt::DownloadHandler> d) {
                                                  answered = true;
                                                  got = d;
                                              }));
    // The refusal comes back on the request's own thread: waited for by the wall clock, since frames without
    // a window run far faster than a busy machine schedules that thread.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(answered);
    EXPECT_FALSE(got);
    EXPECT_FALSE(progress.empty()) << "progress is told at least once, even of a request refused at once";
}

// The manager and the downloader are each one lasting object: a second copy destroys itself, and a request
// started before a scene change still answers after it.
TEST_F(OnlineTest, TheManagerIsOneLastingObjectWhoseRequestsOutliveAScene) {
    auto* manager = RealtimeDatabaseManager::Instance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->gameObject().name, RealtimeDatabaseManager::kObjectName);
    ASSERT_TRUE(redoubt::Downloader::Instance());
    EXPECT_EQ(redoubt::Downloader::Instance()->gameObject().name, "Downloader");
    scene().CreateObject("copy")->Add<RealtimeDatabaseManager>();
    scene().CreateObject("copy")->Add<redoubt::Downloader>();
    Frames(2);
    EXPECT_EQ(RealtimeDatabaseManager::Instance(), manager);
    EXPECT_FALSE(scene().Find("copy")) << "a second copy destroys its object";

    Put("Version/Android", "9.9.9");
    Snapshot got;
    RealtimeDatabaseManager::DownloadDatabase("Version/Android", [&](Snapshot s) { got = s; });
    Ask("scene MenuGallery");
    Frames(2);
    EXPECT_EQ(RealtimeDatabaseManager::Instance(), manager);
    ASSERT_TRUE(got) << "the routine lives on the lasting object";
    EXPECT_EQ(got->value(), "9.9.9");
}
