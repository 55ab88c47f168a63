// Network time from a server's Date header, with the device clock behind it; the connection watch.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "FoundationDriver.h"
#include "platform/LoopbackPort.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"
#include "foundation/TimeOnline.h"

using namespace redoubt;
using namespace redoubt::testing;

namespace {

/// A web server on 127.0.0.1 that answers every GET with a fixed Date header, for as long as it lives.
class DateServer {
public:
    // The route is registered before the thread starts, and the constructor returns only once the
    // server reports that it is running. A test can therefore send its request straight after
    // making one.
    explicit DateServer(std::string date) {
        // The date is captured by value because the handler runs long after the constructor's
        // parameter has gone.
        server_.Get("/", [date](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", date);
            res.set_content("ok", "text/plain");
        });
        // Binding comes before the thread starts and lets the system pick a free port, so url() is
        // settled by the time the constructor returns and test runs side by side do not fight over
        // a fixed port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DateServer() {
        // stop() makes listen_after_bind() return. Joining first would wait forever, and leaving
        // the thread unjoined would end the program when the std::thread member is destroyed.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

/// Runs frames until the flag is up, for at most five seconds of real time (the answer comes from a thread).
bool AnsweredWithin(Driver& d, const std::atomic<bool>& flag) {
    // The deadline is taken from the steady clock, so neither the game's set clock nor a change to
    // the system time can stretch or shorten it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!flag && std::chrono::steady_clock::now() < until) {
        d.game().engine().Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The flag is read once more, so an answer that lands just as the deadline passes still
    // counts.
    return flag;
}

// The result of FromParts is dereferenced without a check, so the parts must form a real date and
// time.
DateTime At(int y, int mo, int d, int h, int mi, int s) { return *DateTime::FromParts(y, mo, d, h, mi, s); }

class TimeOnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameOptions o = FreshGame("time");
        // This is the same instant as `device` below, and the fallback tests compare against that,
        // so change the two together.
        o.clock = "2030-01-07T12:00:00Z";
        d = std::make_unique<Driver>(o);
        Send(*d, "scene Proof");
    }
    void TearDown() override {
        // The override and the cut are static and would outlive the fixture. Clearing them here
        // keeps one test's server address or lost network out of the next.
        TimeOnline::serverOverride.clear();
        InternetConnection::SetCut(false);
    }
    std::unique_ptr<Driver> d;
    const DateTime device = At(2030, 1, 7, 12, 0, 0);
};

TEST(TimeOnlineParse, TheDateHeaderIsReadExactly) {
    // Both weekdays are the true ones for their dates, which matters because a wrong weekday is
    // refused below. The second case is a real leap day at midnight.
    EXPECT_EQ(TimeOnline::ParseDate("Tue, 05 Mar 2024 17:04:09 GMT"), At(2024, 3, 5, 17, 4, 9));
    EXPECT_EQ(TimeOnline::ParseDate("Sat, 29 Feb 2020 00:00:00 GMT"), At(2020, 2, 29, 0, 0, 0));
    // Each string breaks one rule: the weekday, the two-digit day, the zone name, the month's
    // capital letter, a day that February lacks, an hour past 23, and finally no text at all.
    for (const char* bad : {"Wed, 05 Mar 2024 17:04:09 GMT",   // the day does not match the date
                            "Tue, 5 Mar 2024 17:04:09 GMT", "Tue, 05 Mar 2024 17:04:09 UTC", "Tue, 05 mar 2024 17:04:09 GMT",
                            "Tue, 30 Feb 2024 17:04:09 GMT", "Tue, 05 Mar 2024 24:04:09 GMT", ""})
        EXPECT_FALSE(TimeOnline::ParseDate(bad)) << bad;
}

TEST_F(TimeOnlineTest, WithoutAServerOrWhenOfflineTheDeviceClockAnswers) {
    // The default must be empty, or the next line would be asking a server instead of the device
    // clock.
    ASSERT_TRUE(TimeOnline::Server().empty());
    EXPECT_EQ(TimeOnline::UTCValue(), device) << "the game's set clock, so --clock holds";
    DateServer server("Tue, 05 Mar 2024 17:04:09 GMT");
    TimeOnline::serverOverride = server.url();
    // The server is up and would answer with a date in 2024, so getting the 2030 device time shows
    // that the cut is respected before any address is used.
    InternetConnection::SetCut(true);
    EXPECT_EQ(TimeOnline::UTCValue(), device);
    EXPECT_EQ(TimeOnline::Value(), device);
}

TEST_F(TimeOnlineTest, AServerOnThisMachineGivesItsTimeBlockingAndNot) {
    DateServer server("Tue, 05 Mar 2024 17:04:09 GMT");
    TimeOnline::serverOverride = server.url();
    EXPECT_EQ(TimeOnline::UTCValue(), At(2024, 3, 5, 17, 4, 9));
    EXPECT_EQ(TimeOnline::UTCValue().kind, DateKind::Unspecified) << "clock time, no zone attached";
    DateTime local = TimeOnline::Value();
    EXPECT_EQ(local.kind, DateKind::Local);
    EXPECT_EQ(local.ToUniversalTime(), At(2024, 3, 5, 17, 4, 9)) << "the same instant, in local time";

    // The asynchronous form calls back off the main thread; the caller only stores and flags.
    struct Answer {
        // The flag is atomic and is stored last. Once the test reads it as true, the two plain
        // fields written before it are complete and can be read from the main thread.
        std::atomic<bool> ready{false};
        DateTime time;
        std::thread::id thread;
    };
    // Shared ownership keeps the answer alive for the callback's thread, even if the wait below
    // gives up and the test returns first.
    auto answer = std::make_shared<Answer>();
    TimeOnline::GetValueUTC([answer](DateTime t) {
        answer->time = t;
        answer->thread = std::this_thread::get_id();
        answer->ready = true;
    });
    ASSERT_TRUE(AnsweredWithin(*d, answer->ready));
    EXPECT_EQ(answer->time, At(2024, 3, 5, 17, 4, 9));
    EXPECT_NE(answer->thread, std::this_thread::get_id());
}

TEST_F(TimeOnlineTest, ALocalTimeSevenHoursAheadIsTheNextDay) {
    DateServer server("Tue, 05 Mar 2024 17:04:09 GMT");
    TimeOnline::serverOverride = server.url();
    const char* was = std::getenv("TZ");
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // the variable. A null pointer means TZ was not set at all, which is restored differently
    // below.
    std::string saved = was ? was : "";
    // POSIX zone strings count hours west of Greenwich, so "-7" means seven hours ahead of UTC.
    // 17:04:09 plus seven hours is 00:04:09 on the next day, 6 March.
    setenv("TZ", "<+07>-7", 1);
    tzset();
    DateTime local = TimeOnline::Value();
    // The zone is put back before the check, and removed if it was not there before, because the
    // environment is shared by the whole process. tzset() must follow for the C library to notice.
    if (was) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    EXPECT_EQ(local, At(2024, 3, 6, 0, 4, 9));
}

TEST_F(TimeOnlineTest, ARefusedConnectionFallsBackToTheDeviceClock) {
    // Nothing listens on this port, so the connection is refused and the request fails for a
    // reason other than the cut.
    TimeOnline::serverOverride = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    EXPECT_EQ(TimeOnline::UTCValue(), device);
    // The pair starts with the flag false. The callback stores the time first and raises the flag
    // second, the order the waiting thread relies on.
    auto answer = std::make_shared<std::pair<std::atomic<bool>, DateTime>>();
    TimeOnline::GetValue([answer](DateTime t) {
        answer->second = t;
        answer->first = true;
    });
    ASSERT_TRUE(AnsweredWithin(*d, answer->first));
    EXPECT_LT((answer->second - device).TotalSeconds(), 3.0) << "the device clock, carried by the time the request took";
    EXPECT_GE((answer->second - device).TotalSeconds(), 0.0);
}

TEST_F(TimeOnlineTest, TheWatchPostsEverySecondAndTheNoticeFollowsIt) {
    // The game's own watch, which lasts the whole run, posts; it starts a period afresh here.
    auto& scene = d->game().engine().scene();
    auto* watch = scene.FindObjectOfType<InternetConnectionBehavior>();
    ASSERT_NE(watch, nullptr);
    watch->t = 0;
    engine::GameObject* notice = scene.CreateObject("Notice");
    notice->Add<NoticeInternetConnection>();
    // The board is a child of the notice and starts switched off, so the checks below see it come
    // on only through the notice's own reaction.
    engine::GameObject* board = scene.CreateObject("Board", notice);
    board->SetActive(false);
    int posts = 0;
    EventDispatcher<>::AddEvent(EventID::InternetConnectionChanged, {&posts, "count", [&](const std::any&) { ++posts; }});

    // With the period restarted at zero, posts fall at 1, 2 and 3 seconds. Stopping at 3.5 leaves
    // half a period on either side, so frame rounding cannot change the count.
    d->game().engine().Step(3.5);
    EXPECT_EQ(posts, 3) << "every period, changed or not";
    EXPECT_FALSE(board->activeSelf());
    InternetConnection::SetCut(true);
    // Slightly more than one period is enough for a post to fall inside the step wherever the
    // watch stands in its count.
    d->game().engine().Step(1.05);
    EXPECT_TRUE(board->activeSelf()) << "offline: shown within one period";
    InternetConnection::SetCut(false);
    d->game().engine().Step(1.05);
    EXPECT_FALSE(board->activeSelf());
}

// The running game: every scene's popups carry the offline notice, and the lasting watch drives it, in
// the start scene and after a scene change alike.
TEST_F(TimeOnlineTest, TheOfflineNoticeShowsInTheRunningGameWhileTheNetworkIsOff) {
    for (const char* scene : {"scene GameLoadStart", "scene FoundationGallery"}) {
        SCOPED_TRACE(scene);
        Send(*d, scene);
        const std::string board = "Popups/Connection";
        // A step longer than one period gives the watch time to post in the new scene, so the
        // hidden board reflects a working network and not merely a scene that has just opened.
        d->game().engine().Step(1.5);
        EXPECT_FALSE(Shown(*d, board));
        Send(*d, "network off");
        EXPECT_TRUE(FramesUntil(*d, 1.1, [&] { return Shown(*d, board); })) << "within one period";
        Send(*d, "tap 640 360");
        EXPECT_TRUE(Shown(*d, board)) << "it takes the tap and stays";
        Send(*d, "network on");
        EXPECT_TRUE(FramesUntil(*d, 1.1, [&] { return !Shown(*d, board); }));
    }
}

}  // namespace
