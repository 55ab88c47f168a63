// The tournaments against the embedded store: the records and their ordering, the download with the own
// result and without banned players, a result that only improves, the reset of an ended tournament, a
// place paid once, the pages' states and the boards' texts.
#include <functional>
#include <optional>
#include <set>

#include "OnlineFixture.h"
#include "engine/scene/Object.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/DateTime.h"
#include "foundation/GameDatas.h"
#include "foundation/JsonParse.h"
#include "foundation/Language.h"
#include "online/tournament/BoardTournament.h"
#include "online/tournament/TournamentAPI.h"

using namespace onlinetest;
using redoubt::DateTime;
using redoubt::PlayerRankStruct;
using redoubt::TimeSpan;
using redoubt::TournamentAPI;
using redoubt::TournamentSetup;
using redoubt::TournamentType;

namespace {

PlayerRankStruct Result(const std::string& id, int wave, double seconds) {
    PlayerRankStruct r;
    r.id = id;
    r.playerName = "P " + id;
    r.wave = wave;
    r.time = TimeSpan::FromSeconds(seconds);
    return r;
}

json ResultJson(const std::string& id, int wave, double seconds) {
    return json::parse(redoubt::JsonParse::ToJson(Result(id, wave, seconds)));
}

std::string Iso(const DateTime& t) { return redoubt::JsonParse::ToJson(t).substr(1, 19); }

}  // namespace

TEST(TournamentRecordsTest, ResultsRankByWaveThenLongerTime) {
    struct Case {
        int waveA;
        double timeA;
        int waveB;
        double timeB;
        int expect;
    };
    const Case cases[] = {{10, 5, 9, 500, 1}, {10, 60, 10, 61, -1}, {10, 60, 10, 60, 0}, {0, 0, 1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Result("a", c.waveA, c.timeA).CompareTo(Result("b", c.waveB, c.timeB)), c.expect)
            << c.waveA << "/" << c.timeA << " against " << c.waveB << "/" << c.timeB;

    std::vector<PlayerRankStruct> sixty;
    for (int i = 0; i < 60; ++i) sixty.push_back(Result("p" + std::to_string(i), i % 20, i));
    auto sorted = redoubt::SortedBestFirst(sixty);
    EXPECT_EQ(sorted.front().id, "p59") << "wave 19 with the longest time";
    EXPECT_EQ(sorted[1].id, "p39");
    auto places = redoubt::PlacesOf(sorted);
    EXPECT_EQ(places.size(), 50u) << "a reset with 60 results hands out places 1..50 only";
    EXPECT_EQ(places["p59"], 1);
    EXPECT_EQ(places[sorted[49].id], 50);
    EXPECT_FALSE(places.count(sorted[50].id));
}

TEST(TournamentRecordsTest, RecordsAreWrittenInTheirOrderAndDamagedSetupsRefused) {
    TournamentSetup s;
    s.start = *DateTime::FromParts(2026, 3, 1, 12, 0, 0, 0, redoubt::DateKind::Unspecified);
    s.end = s.start + TimeSpan::FromDays(5);
    s.stage = 3;
    EXPECT_EQ(redoubt::JsonParse::ToJson(s),
              R"({"start":"2026-03-01T12:00:00","end":"2026-03-06T12:00:00","stage":3,"heroesUsed":null})");
    PlayerRankStruct r = Result("me", 12, 754.25);
    r.heroesUsed = {redoubt::HeroID::raptor};
    EXPECT_EQ(redoubt::JsonParse::ToJson(r),
              R"({"id":"me","avt":0,"playerName":"P me","vipLevel":0,"countryCode":0,"heroesUsed":[2],"wave":12,"time":"00:12:34.2500000"})");

    const std::string good = R"({"start":"2026-03-01T12:00:00","end":"2026-03-08T12:00:00","stage":2)";
    struct Case {
        std::string json;
        TournamentType kind;
        bool accepted;
    };
    const Case cases[] = {
        {good + "}", TournamentType::normal, true},
        {good + R"(,"heroesUsed":[0,5]})", TournamentType::myrdex, true},
        {good + R"(,"heroesUsed":[5,5]})", TournamentType::myrdex, false},
        {good + R"(,"heroesUsed":[4,1]})", TournamentType::myrdex, false},
        {good + "}", TournamentType::myrdex, false},
        {R"({"start":"2026-03-08T12:00:00","end":"2026-03-01T12:00:00","stage":2})", TournamentType::normal, false},
        {R"({"start":"soon","end":"2026-03-01T12:00:00","stage":2})", TournamentType::normal, false},
        {R"({"start":"2026-03-01T12:00:00","end":"2026-03-08T12:00:00","stage":99})", TournamentType::normal, false},
        {R"("a text")", TournamentType::normal, false},
    };
    for (const Case& c : cases) EXPECT_EQ(redoubt::ParseSetup(c.json, c.kind, 10).has_value(), c.accepted) << c.json;

    EXPECT_FALSE(redoubt::ParseResult("me", R"({"id":"you","wave":3})")) << "a result under another's key";
    EXPECT_FALSE(redoubt::ParseResult("me", R"({"id":"me","wave":"many"})"));
    EXPECT_EQ(redoubt::ParseResult("me", R"({"id":"me","wave":-4})")->wave, 0);
}

class TournamentTest : public OnlineTest {
protected:
    std::string me;
    void SetUp() override {
        Start();
        SignIn();
        me = redoubt::GameDatas::playerID();
        ASSERT_FALSE(me.empty());
        TournamentAPI::clock = [] { return DateTime::UtcNow(); };
    }
    void TearDown() override {
        TournamentAPI::clock = nullptr;
        OnlineTest::TearDown();
    }
    template <class T>
    std::optional<T> Await(std::function<void(std::function<void(T)>)> op, int frames = 60) {
        std::optional<T> got;
        op([&](T v) { got = std::move(v); });
        for (int i = 0; i < frames && !got; ++i) Frames(1);
        return got;
    }
    /// A setup of `kind` that started `startedHours` ago and ends `endsInHours` from now.
    void SeedSetup(TournamentType kind, double startedHours, double endsInHours, int stage = 2) {
        DateTime now = DateTime::UtcNow();
        json setup = {{"start", Iso(now - TimeSpan::FromHours(startedHours))},
                      {"end", Iso(now + TimeSpan::FromHours(endsInHours))},
                      {"stage", stage}};
        if (kind == TournamentType::myrdex) setup["heroesUsed"] = {0, 6};
        Put(TournamentAPI::Branch(kind) + "/setup", setup);
    }
    redoubt::TournamentData Download(TournamentType kind = TournamentType::normal) {
        auto d = Await<redoubt::TournamentData>([&](auto cb) { TournamentAPI::DownloadData(kind, cb); });
        EXPECT_TRUE(d.has_value());
        return d ? std::move(*d) : redoubt::TournamentData{};
    }
    bool Upload(int wave, double seconds) {
        auto ok = Await<bool>([&](auto cb) { TournamentAPI::UploadMineData(Result(me, wave, seconds), TournamentType::normal, cb); });
        return ok && *ok;
    }
};

TEST_F(TournamentTest, TheDownloadAddsTheOwnResultAndLeavesOutBannedPlayers) {
    SeedSetup(TournamentType::normal, 1, 24);
    redoubt::TournamentData empty = Download();
    ASSERT_TRUE(empty.setup);
    EXPECT_EQ(empty.setup->stage, 2);
    EXPECT_TRUE(empty.playerDatas.empty());

    json results = json::object();
    for (int i = 0; i < 55; ++i) results["p" + std::to_string(i)] = ResultJson("p" + std::to_string(i), 100 + i, 60);
    results[me] = ResultJson(me, 1, 10);
    Put(TournamentAPI::Branch(TournamentType::normal) + "/playerDatas", results);
    Put(TournamentAPI::Branch(TournamentType::normal) + "/playerTops", {{"p54", 1}, {"gone", 2}, {"bad", "first"}});
    Put("PlayerBanned/p54", true);
    redoubt::TournamentData d = Download();
    EXPECT_TRUE(d.playerDatas.count(me)) << "the own result, outside the 50 best, is still there";
    EXPECT_FALSE(d.playerDatas.count("p54")) << "banned";
    EXPECT_FALSE(d.playerDatas.count("p4")) << "below the 50 best";
    EXPECT_EQ(d.playerDatas.size(), 50u) << "49 of the 50 best (one banned) and the own";
    EXPECT_EQ(d.playerTops, (std::map<std::string, int>{{"gone", 2}})) << "the banned and the damaged place left out";

    Put(TournamentAPI::Branch(TournamentType::normal) + "/setup", nullptr);
    EXPECT_FALSE(Download().setup) << "a branch without setup";
}

TEST_F(TournamentTest, OnlyABetterResultIsWritten) {
    ASSERT_TRUE(Upload(10, 100)) << redoubt::RealtimeDatabaseManager::lastError();
    const std::string path = TournamentAPI::Branch(TournamentType::normal) + "/playerDatas/" + me;
    EXPECT_EQ(Read(path)["wave"], 10);
    EXPECT_TRUE(Upload(9, 900));
    EXPECT_TRUE(Upload(10, 100));
    EXPECT_TRUE(Upload(10, 50));
    EXPECT_EQ(Read(path)["time"], "00:01:40") << "a lower wave, or the same wave in no longer time, writes nothing";
    EXPECT_TRUE(Upload(10, 130));
    EXPECT_EQ(Read(path)["time"], "00:02:10");
    EXPECT_TRUE(Upload(11, 1));
    EXPECT_EQ(Read(path)["wave"], 11);

    PlayerRankStruct nobody = Result("", 50, 1);
    auto ok = Await<bool>([&](auto cb) { TournamentAPI::UploadPlayerData(nobody, TournamentType::normal, cb); });
    EXPECT_FALSE(*ok);
}

TEST_F(TournamentTest, APlaceIsPaidOnceAndALostConnectionPaysNothing) {
    Put(TournamentAPI::Branch(TournamentType::myrdex) + "/playerTops", {{me, 12}});
    Ask("network off");
    auto lost = Await<int>([&](auto cb) { TournamentAPI::ResignTop(TournamentType::myrdex, me, cb); }, 300);
    EXPECT_EQ(*lost, -1);
    Ask("network on");
    EXPECT_EQ(Read(TournamentAPI::Branch(TournamentType::myrdex) + "/playerTops/" + me), 12) << "nothing lost";

    auto first = Await<int>([&](auto cb) { TournamentAPI::ResignTop(TournamentType::myrdex, me, cb); });
    EXPECT_EQ(*first, 12) << redoubt::RealtimeDatabaseManager::lastError();
    auto second = Await<int>([&](auto cb) { TournamentAPI::ResignTop(TournamentType::myrdex, me, cb); });
    EXPECT_EQ(*second, -1);
    auto noId = Await<int>([&](auto cb) { TournamentAPI::ResignTop(TournamentType::myrdex, "", cb); });
    EXPECT_EQ(*noId, -1);
}

TEST_F(TournamentTest, RewardsByPlace) {
    const redoubt::RewardTournament* reward = redoubt::RewardTournament::Get("RewardTournament");
    ASSERT_TRUE(reward);
    ASSERT_EQ(reward->rewardTops.size(), 5u);
    auto gold = [&](int place) {
        auto gifts = reward->GetGift(place);
        return gifts.empty() ? 0 : gifts[0]->count;
    };
    EXPECT_EQ(gold(5), reward->rewardTops[4].giftPacks[0].count);
    EXPECT_EQ(gold(6), reward->rewardNormal[0].count);
    EXPECT_EQ(gold(50), gold(6));
    EXPECT_GT(gold(1), gold(2));
    EXPECT_TRUE(reward->GetGift(0).empty());
}

TEST_F(TournamentTest, AResetDrawsANewTournamentOfTheKind) {
    const DateTime now = DateTime::UtcNow();
    std::set<int> stages;
    for (int i = 0; i < 40; ++i) {
        TournamentSetup s = redoubt::TournamentPage::NewSetup(TournamentType::myrdex, now);
        ASSERT_TRUE(s.heroesUsed);
        ASSERT_EQ(s.heroesUsed->size(), 2u);
        EXPECT_NE((*s.heroesUsed)[0], (*s.heroesUsed)[1]);
        for (redoubt::HeroID h : *s.heroesUsed) EXPECT_NE(h, redoubt::HeroID::none);
        EXPECT_EQ(s.start - now, TimeSpan::FromMinutes(10));
        EXPECT_EQ(s.end - now, TimeSpan::FromDays(7));
        stages.insert(s.stage);
    }
    EXPECT_GT(stages.size(), 3u);
    EXPECT_GE(*stages.begin(), 1);
    EXPECT_LE(*stages.rbegin(), redoubt::ResourcesData::Instance().GetCountStageTournament());
    TournamentSetup n = redoubt::TournamentPage::NewSetup(TournamentType::normal, now);
    EXPECT_FALSE(n.heroesUsed);
    EXPECT_EQ(n.end - now, TimeSpan::FromDays(5));
}

// ---- the pages and boards in the menu

class TournamentBoardTest : public TournamentTest {
protected:
    void SetUp() override {
        Start("", "GameMenu");
        SignIn();
        me = redoubt::GameDatas::playerID();
        ASSERT_FALSE(me.empty());
        TournamentAPI::clock = [] { return DateTime::UtcNow(); };
    }
    redoubt::BoardTournament* Open(TournamentType kind) {
        redoubt::GameTournamentSetup::tournamentType = kind;  // the kind last looked at
        auto* boards = redoubt::Board_UIs::Instance;
        if (!boards) return nullptr;
        boards->OpenBoard("BoardTournament");
        auto* board = boards->GetBoard<redoubt::BoardTournament>("BoardTournament");
        redoubt::TournamentPage* page = board ? board->Page(int(kind)) : nullptr;
        for (int i = 0; page && i < 600; ++i) {
            Frames(1);
            if (page->reached != "reset" && !page->reached.empty() && !redoubt::onlineui::BusyShown()) break;
        }
        Frames(70);  // the rows, one a frame
        return board;
    }
    void CloseBoard() {
        redoubt::Board_UIs::Instance->CloseBoard("BoardTournament");
        Frames(2);
    }
    std::string Text(engine::GameObject& root, const char* path) {
        engine::GameObject* o = root.Find(path);
        return o && o->Get<engine::Text>() ? o->Get<engine::Text>()->text : "";
    }
};

TEST_F(TournamentBoardTest, AnEndedTournamentIsResetAfterHalfAnHourAndItsPlacesClaimedOnce) {
    const std::string branch = TournamentAPI::Branch(TournamentType::normal);
    SeedSetup(TournamentType::normal, 120, -0.25);  // ended a quarter of an hour ago
    json results = json::object();
    results[me] = ResultJson(me, 30, 600);
    results["rival"] = ResultJson("rival", 31, 600);
    Put(branch + "/playerDatas", results);

    redoubt::BoardTournament* board = Open(TournamentType::normal);
    ASSERT_TRUE(board);
    redoubt::TournamentPage* page = board->Page(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->reached, "shown");
    EXPECT_TRUE(page->ended);
    EXPECT_FALSE(page->canPlay());
    EXPECT_EQ(Text(page->gameObject(), "Side/Notice"), redoubt::onlineui::Text("notice_tournament_ended"));
    EXPECT_FALSE(Read(branch + "/playerDatas").is_null()) << "not reset within the half hour";
    ASSERT_EQ(page->playerDatas.size(), 2u);
    EXPECT_EQ(page->playerDatas[0].id, "rival");
    CloseBoard();

    SeedSetup(TournamentType::normal, 120, -0.6);
    board = Open(TournamentType::normal);
    EXPECT_EQ(Read(branch + "/playerTops"), json({{"rival", 1}, {me, 2}}));
    EXPECT_TRUE(Read(branch + "/playerDatas").is_null());
    ASSERT_TRUE(page->claimable);
    EXPECT_FALSE(page->started) << "the new tournament opens in ten minutes";
    EXPECT_NE(Text(page->gameObject(), "Side/Notice").find("00:"), std::string::npos) << Text(page->gameObject(), "Side/Notice");

    // Playing before the start does nothing.
    page->Play();
    Frames(10);
    EXPECT_FALSE(redoubt::Board_UIs::Instance->IsBoardActive("BoardSelectStage"));

    const redoubt::RewardTournament* reward = redoubt::RewardTournament::Get("RewardTournament");
    const int gold = redoubt::GameDatas::Gold();
    // Offline, the claim says the connection is lost (not that the place was claimed) and keeps the place.
    Ask("network off");
    page->ClaimReward();
    Frames(10);
    Ask("network on");
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_canNotConnectToServer");
    EXPECT_EQ(redoubt::GameDatas::Gold(), gold);
    EXPECT_EQ(Read(branch + "/playerTops/" + me), 2);

    page->ClaimReward();
    Frames(10);
    EXPECT_EQ(redoubt::GameDatas::Gold(), gold + reward->rewardTops[1].giftPacks[0].count);
    engine::GameObject* panel = board->gameObject().Find("ClaimPanel");
    ASSERT_TRUE(panel && panel->activeSelf());
    EXPECT_EQ(Text(*panel, "Frame/Describe"), redoubt::BoardNoticeRewardTournament::DescribeText(2));
    EXPECT_TRUE(Read(branch + "/playerTops/" + me).is_null());

    page->ClaimReward();
    Frames(10);
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_rewardClaimed");
    EXPECT_EQ(redoubt::GameDatas::Gold(), gold + reward->rewardTops[1].giftPacks[0].count) << "paid once";
}

TEST_F(TournamentBoardTest, AResetWithNoResultsStillStartsTheNextTournament) {
    const std::string branch = TournamentAPI::Branch(TournamentType::myrdex);
    SeedSetup(TournamentType::myrdex, 200, -2);
    redoubt::BoardTournament* board = Open(TournamentType::myrdex);
    ASSERT_TRUE(board);
    redoubt::TournamentPage* page = board->Page(1);
    EXPECT_TRUE(board->gameObject().Find("Frame/Body/Pages/Myrdex")->activeSelf()) << "reopens on the kind last played";
    EXPECT_FALSE(board->gameObject().Find("Frame/Body/Pages/Normal")->activeSelf());
    json setup = Read(branch + "/setup");
    ASSERT_TRUE(setup.is_object()) << redoubt::RealtimeDatabaseManager::lastError();
    auto start = DateTime::ParseIso(setup["start"].get<std::string>());
    ASSERT_TRUE(start);
    const double minutes = (start->ToTimePoint() - DateTime::UtcNow().ToTimePoint()) / std::chrono::seconds(60);
    EXPECT_NEAR(minutes, 10, 1) << setup.dump();
    ASSERT_EQ(setup["heroesUsed"].size(), 2u);
    EXPECT_FALSE(page->claimable);
    EXPECT_EQ(page->heroesUsed.size(), 2u);
    EXPECT_TRUE(page->gameObject().Find("Side/Show/Hero1")->activeSelf());
}

TEST_F(TournamentBoardTest, ARunningTournamentListsResultsAndPlaysItsStage) {
    SeedSetup(TournamentType::myrdex, 1, 48, 7);
    json results = json::object();
    for (int i = 0; i < 40; ++i) results["p" + std::to_string(i)] = ResultJson("p" + std::to_string(i), 100 - i, 60);
    results[me] = ResultJson(me, 1, 1);
    Put(TournamentAPI::Branch(TournamentType::myrdex) + "/playerDatas", results);
    redoubt::BoardTournament* board = Open(TournamentType::myrdex);
    redoubt::TournamentPage* page = board->Page(1);
    ASSERT_TRUE(page->canPlay());
    EXPECT_EQ(Text(page->gameObject(), "Side/Notice"), redoubt::onlineui::Text("notice_tournament_goingOn"));
    EXPECT_FALSE(Text(page->gameObject(), "Side/Duration").empty());

    // The rows: medals for the first three, the own row at 41 with its frame and background.
    engine::GameObject* content = page->gameObject().Find("Results/List/Content");
    std::vector<redoubt::PlayerRankItem*> rows;
    content->GetAllInChildren(rows, false);
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_EQ(rows[1]->background, 2);
    EXPECT_EQ(rows[29]->background, 4);
    EXPECT_TRUE(rows[40]->mine);
    EXPECT_EQ(rows[40]->background, 0);
    EXPECT_TRUE(rows[40]->gameObject().Find("Mine")->activeSelf());
    EXPECT_EQ(Text(rows[0]->gameObject(), "Wave"), "Wave: 100");
    Frames(2);
    EXPECT_TRUE(page->gameObject().Find("Results/Pinned")->activeSelf()) << "the own row, below the view, kept in sight";

    // The reward board: the five best by name, then the places beyond.
    page->playerDatas.resize(3);
    page->OpenBoardReward();
    engine::GameObject* rewards = board->gameObject().Find("RewardPanel");
    ASSERT_TRUE(rewards->activeSelf());
    EXPECT_EQ(Text(*rewards, "Frame/Rows/Top1/Name"), "P p0");
    EXPECT_EQ(Text(*rewards, "Frame/Rows/Top3/Name"), "P p2");
    EXPECT_EQ(Text(*rewards, "Frame/Rows/Top4/Name"), "Top 4");
    EXPECT_EQ(Text(*rewards, "Frame/Rows/Top6/Name"), "Top 6 - 50");

    page->Play();
    Frames(20);
    EXPECT_TRUE(redoubt::Board_UIs::Instance->IsBoardActive("BoardSelectStage"));
    EXPECT_EQ(page->stage, 7);
    EXPECT_EQ(page->heroesUsed, (std::vector<redoubt::HeroID>{redoubt::HeroID::scarlett, redoubt::HeroID::satt}));
    EXPECT_EQ(Read("Profile/" + me)["id"], me);
}

TEST_F(TournamentBoardTest, ALostConnectionClosesTheBoardWithItsNotice) {
    SeedSetup(TournamentType::normal, 1, 48);
    Ask("network off");
    const int gold = redoubt::GameDatas::Gold();
    redoubt::Board_UIs::Instance->OpenBoard("BoardTournament");
    Frames(400);
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_canNotConnectToServer");
    EXPECT_FALSE(redoubt::Board_UIs::Instance->IsBoardOpening("BoardTournament"));
    EXPECT_EQ(redoubt::GameDatas::Gold(), gold);
    Ask("network on");
    EXPECT_FALSE(Read(TournamentAPI::Branch(TournamentType::normal) + "/setup").is_null()) << "nothing lost";
}

TEST_F(TournamentTest, TheClaimLineShowsThePlaceLargeAndCyan) {
    const std::string line = redoubt::BoardNoticeRewardTournament::DescribeText(12);
    EXPECT_NE(line.find("<color=#00FFFFFF><size=40>12</size></color>"), std::string::npos) << line;
    EXPECT_EQ(redoubt::TournamentRewardItem::TopLabel(5), "Top 5");
    EXPECT_EQ(redoubt::TournamentRewardItem::TopLabel(6), "Top 6 - 50");
}
