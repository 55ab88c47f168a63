// The flag fetcher against a flag server on the loopback: a picture is downloaded once and then comes from
// the file cache; an empty answer, a file that is no picture and a value that is no country code give
// nothing and leave nothing behind.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "OnlineFixture.h"
#include "online/community/NationalAPI.h"

using namespace onlinetest;
using redoubt::CountryCode;
using redoubt::NationalAPI;

namespace {

struct FlagServer {
    httplib::Server http;
    std::thread thread;
    int port = 0;
    std::atomic<int> requests{0};
    std::string png;

    FlagServer() {
        platform::Picture p;
        p.width = 4, p.height = 3;
        p.rgb.assign(4 * 3 * 3, 200);
        auto bytes = p.EncodePng();
        png.assign(bytes.begin(), bytes.end());
        http.Get("/flags/af.png", [this](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
        http.Get("/flags/al.png", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "image/png"); });
        http.Get("/flags/dz.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("\x89PNG but not really one", "image/png");
        });
        http.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FlagServer() {
        http.stop();
        thread.join();
    }
};

class FlagFetchTest : public OnlineTest {
protected:
    FlagServer server;
    std::filesystem::path cache() { return redoubt::StreamingAssets::streamingAssetPath() / NationalAPI::folder; }

    void SetUp() override {
        OnlineTest::SetUp();
        NationalAPI::addressOverride = "http://127.0.0.1:" + std::to_string(server.port) + "/flags";
    }
    void TearDown() override {
        NationalAPI::addressOverride.clear();
        OnlineTest::TearDown();
    }

    struct Answer {
        bool answered = false;
        std::optional<engine::SpriteFrame> sprite;
    };
    /// Asks for a flag; `frames` false: only what comes back at once, without a single frame.
    Answer Fetch(CountryCode code, bool frames = true) {
        auto a = std::make_shared<Answer>();
        NationalAPI::GetIcon(code, [a](std::optional<engine::SpriteFrame> s) {
            a->answered = true;
            a->sprite = std::move(s);
        });
        // The download comes back on its own thread: wait by the wall clock.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (frames && !a->answered && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return *a;
    }
};

}  // namespace

TEST_F(FlagFetchTest, AMissDownloadsAndCachesAndAHitDownloadsNothing) {
    Answer miss = Fetch(CountryCode::AF);
    ASSERT_TRUE(miss.answered);
    ASSERT_TRUE(miss.sprite);
    EXPECT_EQ(miss.sprite->size, (engine::Vec2{4, 3}));
    EXPECT_GE(miss.sprite->texture, 0);
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(ReadBytes(cache() / "AF"), server.png) << "the downloaded bytes are kept under the code's name";

    Answer hit = Fetch(CountryCode::AF, false);
    ASSERT_TRUE(hit.answered) << "a cached flag is answered at once";
    ASSERT_TRUE(hit.sprite);
    EXPECT_EQ(hit.sprite->size, (engine::Vec2{4, 3}));
    EXPECT_EQ(server.requests, 1);
}

TEST_F(FlagFetchTest, NothingUsableGivesNothingAndCachesNothing) {
    struct Case {
        CountryCode code;
        int requests;  ///< made for it
        const char* what;
    } cases[] = {
        {CountryCode::AL, 1, "an empty answer"},
        {CountryCode::DZ, 1, "a file that is no picture"},
        {CountryCode::AS, 1, "a flag the server does not have"},
        {CountryCode(-1), 0, "a value below the codes"},
        {CountryCode(100000), 0, "a value beyond the codes"},
    };
    for (auto& c : cases) {
        int before = server.requests;
        Answer a = Fetch(c.code);
        EXPECT_TRUE(a.answered) << c.what;
        EXPECT_FALSE(a.sprite) << c.what;
        EXPECT_EQ(server.requests - before, c.requests) << c.what;
    }
    std::error_code ec;
    EXPECT_TRUE(!std::filesystem::exists(cache(), ec) || std::filesystem::is_empty(cache(), ec));

    // Only a member's name ever becomes a file name; numbers, which NameOf gives for any other value, never do.
    EXPECT_EQ(NationalAPI::ImageName(CountryCode::GB), "GB");
    EXPECT_EQ(NationalAPI::ImageName(CountryCode::none), "none");
    EXPECT_FALSE(NationalAPI::ImageName(CountryCode(100000)));
}

TEST_F(FlagFetchTest, ACachedFlagSurvivesADamagedCopy) {
    // A cache file that is not a picture reads as a miss and is replaced by the download.
    std::filesystem::create_directories(cache());
    { std::ofstream(cache() / "AF") << "damaged"; }
    Answer a = Fetch(CountryCode::AF);
    ASSERT_TRUE(a.sprite);
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(ReadBytes(cache() / "AF"), server.png);
}
