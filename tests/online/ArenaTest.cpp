// The arena league against the embedded store and its rules: entering a room, keeping only a better
// result, new rooms when one is full or over, the close-out's places and rank changes, a result paid
// once, damaged records refused, and a lost connection.
#include <functional>
#include <optional>

#include "OnlineFixture.h"
#include "engine/scene/Object.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/DateTime.h"
#include "foundation/GiftScreens.h"
#include "foundation/GameDatas.h"
#include "foundation/JsonParse.h"
#include "online/arena/ArenaAPI.h"
#include "online/ProfilePlayer.h"
#include "online/arena/BoardArena.h"

using namespace onlinetest;
using redoubt::ArenaAPI;
using redoubt::ArenaLeague;
using redoubt::BoardArena;
using redoubt::DateTime;
using redoubt::TimeSpan;
using Member = ArenaAPI::Member;
using Result = ArenaAPI::Result;

namespace {

// The id is left unset. The record that ends up in the store carries the player's id all the same,
// which the better-result test checks.
Member Score(int wave, double seconds, const std::string& name = "me") {
    Member m;
    m.playerName = name;
    m.wave = wave;
    m.time = TimeSpan::FromSeconds(seconds);
    return m;
}

// Gives a UTC time in the text form that rooms store as their creation time. Tests age a room by
// rewriting this value instead of moving the clock.
std::string Ago(double hours) {
    return redoubt::JsonParse::ToJson(DateTime::UtcNow() - TimeSpan::FromHours(hours));
}

// Goes through the game's own serializer, so seeded members have the same shape as posted ones.
// The text is parsed again because the store needs an object here, not a string. The id doubles as
// the player's name.
json MemberJson(const std::string& id, int wave, int seconds) {
    return json::parse(redoubt::JsonParse::ToJson([&] {
        Member m = Score(wave, seconds, id);
        m.id = id;
        return m;
    }()));
}

}  // namespace

// Tests seed the store directly, run one ArenaAPI operation through Await, and then read the store
// back to see what it did.
class ArenaTest : public OnlineTest {
protected:
    std::string me;
    void SetUp() override {
        Start();
        SignIn();
        // The id is read after the sign-in and serves as the key of every record about this
        // player, so an empty one would make all the paths below wrong.
        me = redoubt::GameDatas::playerID();
        ASSERT_FALSE(me.empty());
    }
    /// Runs an operation and the frames until it answers.
    template <class T>
    std::optional<T> Await(std::function<void(std::function<void(T)>)> op, int frames = 60) {
        // An empty result means that no answer came in time, which is different from an answer of
        // false or of "nothing". When T is itself an optional, the outer one says that the call
        // answered and the inner one what it found.
        std::optional<T> got;
        op([&](T v) { got = std::move(v); });
        // An operation that answers within the call needs no frame at all; otherwise the wait ends
        // with the first answer or after `frames` frames.
        for (int i = 0; i < frames && !got; ++i) Frames(1);
        return got;
    }
    // True only when the call answered and said yes. No answer and a refusal both come back as
    // false, so callers print the database's last error to tell them apart.
    bool Post(int wave, double seconds) {
        auto r = Await<bool>([&](auto cb) { ArenaAPI::PostData(Score(wave, seconds), cb); });
        return r && *r;
    }
    json Mine(int rank, int room) { return Read(ArenaAPI::RoomPath(rank, room) + "/playerDatas/" + me); }
    /// A room of rank `rank` with the player and `others` rivals, created `hoursAgo`.
    void SeedRoom(int rank, int room, int others, double hoursAgo, int myWave = 5) {
        // Four places have to agree for a player to be in a room: the rank's settings, the room's
        // own info, its member list, and the player's entry that points back to the room.
        Put(ArenaAPI::RankPath(rank) + "/info", {{"lastRoom", room}, {"duration", 24}});
        Put(ArenaAPI::RoomPath(rank, room) + "/info", {{"map", 6}, {"timeCreatedJson", Ago(hoursAgo)}});
        json members = json::object();
        members[me] = MemberJson(me, myWave, 100);
        for (int i = 0; i < others; ++i) {
            std::string id = "rival" + std::to_string(i);
            // Rival i holds wave 100 - i and so takes place i + 1. With 49 rivals the weakest has
            // wave 52, and the player's wave 5 comes last at place 50.
            members[id] = MemberJson(id, 100 - i, 60);  // every rival beats the player's wave 5 unless fewer
        }
        Put(ArenaAPI::RoomPath(rank, room) + "/playerDatas", members);
        // Operations on the current room take no rank or room from the test, so this entry is what
        // leads them there.
        Put(std::string("ArenaVer3/playerDatas/") + me, {{"id", me}, {"rank", rank}, {"room", room}});
    }
};

TEST(ArenaLeagueTest, MarksAndLinesFollowPlaceRoomSizeAndRank) {
    // The place ranges hold the first and last marked place, both included; an empty one means
    // that nobody is marked.
    struct Case {
        int count, rank;
        std::vector<int> expectUp, expectDown;  // places marked
        int promotionAfter, demotionAfter;      // the place a line follows; 0: none
    };
    // Ten members move nobody, while with eleven the first ten go up. In a room of 45, places 41
    // to 45 go down. The highest rank, 10, has no promotion and the lowest, 1, no demotion, even
    // in a full room.
    const Case cases[] = {
        {10, 3, {}, {}, 0, 0},
        {11, 2, {1, 10}, {}, 10, 0},
        {45, 5, {1, 10}, {41, 45}, 10, 40},
        {50, 10, {}, {41, 50}, 0, 40},
        {50, 1, {1, 10}, {}, 10, 0},
    };
    for (const Case& c : cases) {
        auto lines = BoardArena::Lines(c.count, c.rank);
        ASSERT_EQ(int(lines.size()), c.count);
        for (int place = 1; place <= c.count; ++place) {
            // Places count from 1 and the list from 0.
            int mark = lines[place - 1].rankPlus;
            bool up = !c.expectUp.empty() && place >= c.expectUp[0] && place <= c.expectUp[1];
            bool down = !c.expectDown.empty() && place >= c.expectDown[0] && place <= c.expectDown[1];
            EXPECT_EQ(mark, up ? 1 : down ? -1 : 0) << c.count << " in rank " << c.rank << ", place " << place;
            // The marks shown in the list must agree with the rule for a single place, or players
            // would see a promotion they do not get.
            EXPECT_EQ(mark, ArenaLeague::RankPlus(place, c.count, c.rank));
            int line = lines[place - 1].barrierAfter;
            // A line belongs to the last place above it. For 45 members in rank 5 the promotion
            // line (1) follows place 10 and the demotion line (-1) place 40.
            EXPECT_EQ(line, place == c.promotionAfter ? 1 : place == c.demotionAfter ? -1 : 0)
                << c.count << " in rank " << c.rank << ", after place " << place;
        }
    }
}

TEST_F(ArenaTest, RewardBandsAndTitles) {
    const redoubt::ArenaReward* reward = redoubt::ArenaReward::Get();
    ASSERT_TRUE(reward);
    // Compares only the count of the first gift, and gives 0 when a place has no gifts at all.
    auto gold = [&](int rank, int top) {
        auto gifts = reward->GetGift(rank, top);
        return gifts.empty() ? 0 : gifts[0]->count;
    };
    // Together these checks pin the edges of the bands: 1 and 2 differ, 4 to 10 pay alike, 11 to
    // 39 pay alike, and so do 40 to 50.
    EXPECT_NE(gold(1, 1), gold(1, 2));
    EXPECT_EQ(gold(1, 4), gold(1, 10));
    EXPECT_NE(gold(1, 10), gold(1, 11));
    EXPECT_EQ(gold(1, 11), gold(1, 39));
    EXPECT_EQ(gold(1, 40), gold(1, 50));
    EXPECT_GT(gold(10, 1), gold(1, 1)) << "higher ranks pay more";
    // The league ends at rank 10; a rank beyond it gives an empty list instead of the nearest
    // rank's gifts.
    EXPECT_TRUE(reward->GetGift(11, 1).empty());
    // A band of a single place shows one number instead of a range.
    EXPECT_EQ(redoubt::RewardInfomationItem::Title(3, 3), "Top 3");
    EXPECT_EQ(redoubt::RewardInfomationItem::Title(4, 10), "Top 4-10");
}

TEST_F(ArenaTest, ANewPlayerEntersRankOneAndOnlyABetterResultReplacesTheStoredOne) {
    // The store has no entry for this player yet, so the first post must also create the entry and
    // place the player. Its weak result of wave 1 in 1 second then serves as the placeholder that
    // the steps below improve on.
    ASSERT_TRUE(Post(1, 1)) << redoubt::RealtimeDatabaseManager::lastError();
    json entry = Read("ArenaVer3/playerDatas/" + me);
    EXPECT_EQ(entry["rank"], 1);
    EXPECT_EQ(entry["room"], 0);
    EXPECT_TRUE(Read(ArenaAPI::RoomPath(1, 0) + "/info").contains("timeCreatedJson"));
    EXPECT_EQ(Read(ArenaAPI::RankPath(1) + "/info/lastRoom"), 0) << "the first room keeps the seeded number";

    struct Step {
        int wave;
        double seconds;
        int storedWave;
        double storedSeconds;
    };
    // The steps share one stored record, so their order matters. Waves decide first; at equal
    // waves the longer time is better, so 660 seconds replace 600 but 540 do not. At the end 13
    // waves in 5 seconds beat 3 waves in 9000.
    const Step steps[] = {
        {12, 600, 12, 600},  // beats the placeholder
        {12, 540, 12, 600},  // shorter at the same wave: kept
        {12, 600, 12, 600},  // equal: not written, still true
        {12, 660, 12, 660},  // longer: replaces
        {13, 5, 13, 5},      // more waves, any time
        {3, 9000, 13, 5},    // fewer waves: kept
    };
    for (const Step& s : steps) {
        // True means that the post went through, not that the record changed; a worse or equal
        // result also answers true.
        EXPECT_TRUE(Post(s.wave, s.seconds)) << s.wave << "/" << s.seconds;
        json stored = Mine(1, 0);
        EXPECT_EQ(stored["wave"], s.storedWave) << s.wave << "/" << s.seconds;
        EXPECT_EQ(stored["time"], TimeSpan::FromSeconds(s.storedSeconds).ToText()) << s.wave << "/" << s.seconds;
    }
    EXPECT_EQ(Mine(1, 0)["id"], me);
}

TEST_F(ArenaTest, AFullClosedOrExpiredRoomSendsNewcomersToTheNextRoom) {
    struct Case {
        const char* what;
        std::function<void()> seed;
    };
    const Case cases[] = {
        {"full", [&] {
             json members = json::object();
             for (int i = 0; i < ArenaLeague::limit; ++i) members["p" + std::to_string(i)] = MemberJson("p" + std::to_string(i), 3, 60);
             Put(ArenaAPI::RoomPath(2, 4) + "/playerDatas", members);
         }},
        {"closed", [&] { Put(ArenaAPI::RoomPath(2, 4) + "/activate", false); }},
        {"past its duration", [&] { Put(ArenaAPI::RoomPath(2, 4) + "/info/timeCreatedJson", Ago(24.5)); }},
    };
    // Writing the whole rank anew clears what the case before left behind, such as room 5 or the
    // closed flag of room 4. Without it a later case could pass for an earlier one's reason.
    for (const Case& c : cases) {
        Put("ArenaVer3/rankDatas/Rank2", {{"info", {{"lastRoom", 4}, {"duration", 24}}}});
        Put(ArenaAPI::RoomPath(2, 4) + "/info", {{"map", 7}, {"timeCreatedJson", Ago(1)}});
        // Room -1 stands for a player who has a rank but no room, so the post has to look for one.
        Put("ArenaVer3/playerDatas/" + me, {{"id", me}, {"rank", 2}, {"room", -1}});
        // The seed runs last because it spoils the open room written just above it. The expired
        // case, for example, replaces the age of 1 hour with 24.5, past the duration of 24.
        c.seed();
        ASSERT_TRUE(Post(4, 100)) << c.what << ": " << redoubt::RealtimeDatabaseManager::lastError();
        // The rank's last room was 4, so the newcomer opens room 5. The player's entry, the rank's
        // counter and the new member record must all name it.
        EXPECT_EQ(Read("ArenaVer3/playerDatas/" + me)["room"], 5) << c.what;
        EXPECT_EQ(Read(ArenaAPI::RankPath(2) + "/info/lastRoom"), 5) << c.what;
        EXPECT_EQ(Mine(2, 5)["wave"], 4) << c.what;
    }
    // An open room of room for more takes the newcomer as it is.
    Put("ArenaVer3/rankDatas/Rank2", {{"info", {{"lastRoom", 4}, {"duration", 24}}}});
    // The same room without any spoiling: one hour old, not closed and without members. The player
    // goes in and no room 5 is needed.
    Put(ArenaAPI::RoomPath(2, 4) + "/info", {{"map", 7}, {"timeCreatedJson", Ago(1)}});
    Put("ArenaVer3/playerDatas/" + me, {{"id", me}, {"rank", 2}, {"room", -1}});
    ASSERT_TRUE(Post(4, 100));
    EXPECT_EQ(Read("ArenaVer3/playerDatas/" + me)["room"], 4);
}

TEST_F(ArenaTest, PostingIntoAClosedRoomWritesNothing) {
    // Here the player's entry already points to the room, unlike the newcomers above. Such a
    // player is not moved on to another room; the post simply fails.
    SeedRoom(3, 2, 4, 2);
    Put(ArenaAPI::RoomPath(3, 2) + "/activate", false);
    // Wave 50 would beat the stored wave 5, so only the closed flag can be what stops the write.
    EXPECT_FALSE(Post(50, 50));
    EXPECT_EQ(Mine(3, 2)["wave"], 5) << "nothing written";
}

TEST_F(ArenaTest, CloseOutRanksEveryMemberAndTheResultIsCollectedOnce) {
    // Eleven members in rank 3: the ten rivals (waves 100..91) are promoted, the player (wave 5, place 11) stays.
    SeedRoom(3, 2, 10, 25.5);
    // The room is 25.5 hours old, past its 24 hours and the extra hour that late results are
    // given.
    auto closed = Await<bool>([](auto cb) { ArenaAPI::CaculateAndCleanCurrentRoom(cb); });
    ASSERT_TRUE(closed && *closed) << redoubt::RealtimeDatabaseManager::lastError();
    // Closing turns the member list into a result list and clears the active flag, so a room holds
    // one or the other afterwards.
    json room = Read(ArenaAPI::RoomPath(3, 2));
    EXPECT_EQ(room["activate"], false);
    EXPECT_FALSE(room.contains("playerDatas"));
    ASSERT_EQ(room["resultDatas"].size(), 11u);
    EXPECT_EQ(room["resultDatas"]["rival0"]["top"], 1);
    EXPECT_EQ(room["resultDatas"]["rival0"]["rankPlus"], 1);
    // The tenth rival has wave 91 and place 10, the last that goes up; the player at place 11 is
    // the first who stays.
    EXPECT_EQ(room["resultDatas"]["rival9"]["rankPlus"], 1);
    EXPECT_EQ(room["resultDatas"][me]["top"], 11);
    EXPECT_EQ(room["resultDatas"][me]["rankPlus"], 0);

    auto again = Await<bool>([](auto cb) { ArenaAPI::CaculateAndCleanCurrentRoom(cb); });
    ASSERT_TRUE(again);
    // The call does answer, with false. This matters because any member's game may try to close
    // the same room.
    EXPECT_FALSE(*again) << "a closed room is not closed twice";

    auto result = Await<std::optional<Result>>([](auto cb) { ArenaAPI::CaculateRewardAndRank(cb); });
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->top, 11);
    EXPECT_EQ((*result)->rank, 3);
    // Collecting adds the rank change to the player's rank, here 3 + 0, and sets the room to -1 so
    // that the next post looks for a new one.
    json entry = Read("ArenaVer3/playerDatas/" + me);
    EXPECT_EQ(entry["rank"], 3);
    EXPECT_EQ(entry["room"], -1);
    // Removing the stored result is what keeps it from being collected again.
    EXPECT_TRUE(Read(ArenaAPI::RoomPath(3, 2) + "/resultDatas/" + me).is_null());
    auto twice = Await<std::optional<Result>>([](auto cb) { ArenaAPI::CaculateRewardAndRank(cb); });
    // The second call has to answer, but with no result; a call that never answered would fail
    // here instead.
    ASSERT_TRUE(twice);
    EXPECT_FALSE(*twice) << "a result pays once";
}

TEST_F(ArenaTest, DemotionAndTheCloseOutDeadline) {
    // Fifty members in rank 5, the player last: demoted to rank 4, after the room's deadline only.
    SeedRoom(5, 0, 49, 25.0 - 0.01);
    // At 24.99 hours the room has passed its duration of 24 but not the deadline of 24 + 1 hours,
    // so it stays open and keeps its members.
    auto early = Await<bool>([](auto cb) { ArenaAPI::CaculateAndCleanCurrentRoom(cb); });
    ASSERT_TRUE(early);
    EXPECT_FALSE(*early) << "not before duration + 1 hour";
    EXPECT_TRUE(Read(ArenaAPI::RoomPath(5, 0)).contains("playerDatas"));

    // Moving the creation time back carries the same room over the deadline, so nothing but its
    // age differs between the two attempts.
    Put(ArenaAPI::RoomPath(5, 0) + "/info/timeCreatedJson", Ago(25.1));
    auto closed = Await<bool>([](auto cb) { ArenaAPI::CaculateAndCleanCurrentRoom(cb); });
    ASSERT_TRUE(closed && *closed) << redoubt::RealtimeDatabaseManager::lastError();
    json results = Read(ArenaAPI::RoomPath(5, 0) + "/resultDatas");
    // Rival i has place i + 1, so rivals 39 and 40 sit on either side of the demotion line in this
    // room of fifty.
    EXPECT_EQ(results["rival39"]["rankPlus"], 0) << "place 40 stays";
    EXPECT_EQ(results["rival40"]["rankPlus"], -1) << "place 41 goes down";
    EXPECT_EQ(results[me]["top"], 50);
    auto result = Await<std::optional<Result>>([](auto cb) { ArenaAPI::CaculateRewardAndRank(cb); });
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->rankPlus, -1);
    // Rank 5 with a change of -1 gives 4.
    EXPECT_EQ(Read("ArenaVer3/playerDatas/" + me)["rank"], 4);
}

TEST_F(ArenaTest, DamagedAndHostileRecordsAreRefused) {
    // Gives three good members: the player and two rivals. The count below must come back to
    // exactly these.
    SeedRoom(2, 1, 2, 1);
    // A member record under another's key, one that is no record at all, and a result with a wild change.
    Put(ArenaAPI::RoomPath(2, 1) + "/playerDatas/impostor", MemberJson(me, 999, 999));
    Put(ArenaAPI::RoomPath(2, 1) + "/playerDatas/junk", "not a record");
    auto room = Await<std::optional<ArenaAPI::Room>>([](auto cb) { ArenaAPI::GetRoom(2, 1, cb); });
    ASSERT_TRUE(room && *room);
    // One bad record costs only itself; the rest of the room stays readable. A member counts only
    // when its id matches the key it is stored under.
    EXPECT_EQ((*room)->playerDatas.size(), 3u) << "the impostor and the junk are left out";
    EXPECT_FALSE((*room)->playerDatas.count("impostor"));

    Put(ArenaAPI::RoomPath(2, 9), "a room that is a string");
    // When the room as a whole cannot be read, the call still answers, with no room.
    auto broken = Await<std::optional<ArenaAPI::Room>>([](auto cb) { ArenaAPI::GetRoom(2, 9, cb); });
    ASSERT_TRUE(broken);
    EXPECT_FALSE(*broken);

    Put("ArenaVer3/playerDatas/" + me, {{"id", me}, {"rank", 77}, {"room", 1}});
    auto entry = Await<redoubt::Arena::PlayerData>([&](auto cb) { ArenaAPI::GetPlayerData(me, cb); });
    ASSERT_TRUE(entry);
    // The rank of 77 is not cut down to the highest one. The whole entry is given up, its room
    // included, so a forged rank brings no advantage.
    EXPECT_EQ(entry->rank, 1) << "an entry out of the league reads as a new one";
    EXPECT_EQ(entry->room, -1);

    // Results that are not this player's result of this room pay nothing; each is removed and the player
    // leaves the closed room at the same rank.
    const json hostile[] = {
        {{"id", me}, {"rank", 9}, {"top", 1}, {"rankPlus", 1}},
        {{"id", me}, {"rank", 2}, {"top", -4}, {"rankPlus", 0}},
        {{"id", me}, {"rank", 2}, {"top", 1}, {"rankPlus", 5}},
        {{"id", "someone"}, {"rank", 2}, {"top", 1}, {"rankPlus", 1}},
        "not a result",
    };
    // Each record breaks one rule: a rank that is not the room's, a place below 1, a change larger
    // than one rank, another player's id, and a value that is no object.
    for (const json& record : hostile) {
        // The pass before took the player out of the room, so the entry has to be written again
        // for each record.
        Put("ArenaVer3/playerDatas/" + me, {{"id", me}, {"rank", 2}, {"room", 1}});
        Put(ArenaAPI::RoomPath(2, 1) + "/resultDatas/" + me, record);
        auto result = Await<std::optional<Result>>([](auto cb) { ArenaAPI::CaculateRewardAndRank(cb); });
        ASSERT_TRUE(result) << record.dump();
        EXPECT_FALSE(*result) << record.dump();
        // A refused record is removed too; left in place, it would be met again at every visit.
        EXPECT_TRUE(Read(ArenaAPI::RoomPath(2, 1) + "/resultDatas/" + me).is_null()) << record.dump();
        // Comparing the whole entry shows that the rank stays 2 even where the record claims a
        // promotion, and that the player is free to enter a new room.
        EXPECT_EQ(Read("ArenaVer3/playerDatas/" + me), json({{"id", me}, {"rank", 2}, {"room", -1}})) << record.dump();
    }
}

TEST_F(ArenaTest, ALostConnectionFailsEveryStepAndLosesNothing) {
    ASSERT_TRUE(Post(6, 120));
    json before = Read("ArenaVer3/playerDatas/" + me);
    Ask("network off");
    // Wave 20 would beat the stored 6 if the connection held, so an unchanged record below shows
    // that the failed post wrote nothing.
    EXPECT_FALSE(Post(20, 999));
    Ask("network on");
    EXPECT_EQ(Read("ArenaVer3/playerDatas/" + me), before);
    EXPECT_EQ(Mine(1, 0)["wave"], 6);
}

// ---- the board, in the menu

class ArenaBoardTest : public ArenaTest {
protected:
    // Replaces the base class's SetUp rather than adding to it, because the board needs the menu
    // scene to open in.
    void SetUp() override {
        Start("", "GameMenu");
        SignIn();
        me = redoubt::GameDatas::playerID();
        ASSERT_FALSE(me.empty());
    }
    BoardArena* Open() {
        auto* boards = redoubt::Board_UIs::Instance;
        if (!boards) return nullptr;
        boards->OpenBoard("BoardArena");
        auto* board = boards->GetBoard<BoardArena>("BoardArena");
        // The board leaves `reached` empty while it works and then names where it ended: "room",
        // "maintenance" or "offline". After 600 frames the wait gives up, and the still empty name
        // fails the caller's comparison.
        for (int i = 0; board && i < 600 && board->reached.empty(); ++i) Frames(1);
        return board;
    }
    // The extra frames let the closing finish before a test opens the board again.
    void CloseBoard() {
        redoubt::Board_UIs::Instance->CloseBoard("BoardArena");
        Frames(2);
    }
};

TEST_F(ArenaBoardTest, AClosedRoomsRewardIsPaidOnceAndThePlayerMovesOn) {
    Put(ArenaAPI::RankPath(3) + "/info", {{"lastRoom", 2}, {"duration", 24}});
    // The room looks as it does after a close-out: inactive, without members and with the player's
    // result waiting. First place in rank 3 with a change of +1 should pay that place's gifts and
    // lead to rank 4.
    Put(ArenaAPI::RoomPath(3, 2), {{"info", {{"map", 6}, {"timeCreatedJson", Ago(30)}}},
                                   {"activate", false},
                                   {"resultDatas", {{me, {{"id", me}, {"rank", 3}, {"top", 1}, {"rankPlus", 1}}}}}});
    Put("ArenaVer3/playerDatas/" + me, {{"id", me}, {"rank", 3}, {"room", 2}});
    const redoubt::ArenaReward* reward = redoubt::ArenaReward::Get();
    ASSERT_TRUE(reward);
    const int prize = reward->GetGift(3, 1)[0]->count;
    // Read before the board opens, because opening it is what collects and pays the reward.
    const int gold = redoubt::GameDatas::Gold();

    BoardArena* board = Open();
    ASSERT_TRUE(board);
    // Reaching the room shows that the board went on by itself after the payment: it collected the
    // result, changed the rank and found a new room.
    EXPECT_EQ(board->reached, "room");
    EXPECT_EQ(redoubt::GameDatas::Gold(), gold + prize);
    engine::GameObject* panel = board->gameObject().Find("RewardPanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(panel->Get<redoubt::BoardRewardArena>()->state(), "rank_up");
    json entry = Read("ArenaVer3/playerDatas/" + me);
    EXPECT_EQ(entry["rank"], 4);
    EXPECT_GE(entry["room"].get<int>(), 0) << "placed in a room of the new rank";

    // Hidden by hand so that the last check can tell whether the second visit opens it again.
    panel->SetActive(false);
    CloseBoard();
    board = Open();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->reached, "room");
    EXPECT_EQ(redoubt::GameDatas::Gold(), gold + prize) << "paid once";
    EXPECT_FALSE(panel->activeSelf());
}

// The rules panel: six rules with the league's numbers, the fixed list of the best rewards, and every rank's
// place bands with that rank's gifts.
TEST_F(ArenaBoardTest, TheRulesPanelShowsTheLeaguesNumbersAndEveryRanksRewards) {
    BoardArena* board = Open();
    ASSERT_TRUE(board);
    // Presses the button as a player would, at its position on the screen, so the test also covers
    // that the button can be reached and not only what it opens.
    auto buttons = Ask("buttons")["buttons"];
    auto rules = std::find_if(buttons.begin(), buttons.end(), [](auto& b) { return b["path"].template get<std::string>().ends_with("Side/Rules"); });
    ASSERT_NE(rules, buttons.end());
    Ask("tap " + std::to_string(int((*rules)["screen"][0])) + " " + std::to_string(int((*rules)["screen"][1])));
    Frames(3);
    engine::GameObject* panel = board->gameObject().Find("InfoPanel");
    ASSERT_TRUE(panel && panel->activeSelf());

    const std::string text = panel->Find("Frame/List/Content/Rules")->Get<engine::Text>()->text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    // Each number is searched for with the tag brackets around it, so a 5 cannot be found inside a
    // 50. The delay appears in the panel multiplied by 60.
    for (int n : {ArenaLeague::limit, ArenaLeague::timeDelay * 60, ArenaLeague::minCountOnRoom})
        EXPECT_NE(text.find(">" + std::to_string(n) + "<"), std::string::npos) << n << " in " << text;

    auto counts = [](engine::GameObject* gifts) {
        std::vector<std::string> out;
        // Only active cells count, since a row may hold more cells than it has gifts. The texts
        // are compared in order, so gifts in the wrong place fail as well.
        for (auto* cell : gifts->children())
            if (cell->activeSelf()) out.push_back(cell->Get<redoubt::GiftPreview>()->countText());
        return out;
    };
    auto* best = panel->Find("Frame/List/Content/Best")->Get<redoubt::RewardMaxInfomationItem>();
    ASSERT_TRUE(best);
    ASSERT_EQ(best->gifts().size(), best->giftPacks.size());
    std::vector<std::string> packs;
    for (const redoubt::GiftPack& p : best->giftPacks) packs.push_back("+" + std::to_string(p.count));
    EXPECT_EQ(counts(best->gameObject().Find("Gifts")), packs);

    const redoubt::ArenaReward* reward = redoubt::ArenaReward::Get();
    // Takes the lowest rank, the highest and one between them, with a place from three different
    // bands. The expected texts come from the reward table itself, so changed prizes do not break
    // the test.
    for (int rank : {1, 7, 10})
        for (auto [band, top] : {std::pair{"Top1", 1}, {"Top4", 4}, {"Top40", 40}}) {
            engine::GameObject* item = panel->Find("Frame/List/Content/Ranks/Rank" + std::to_string(rank) + "/Bands/" + band);
            ASSERT_TRUE(item) << rank << " " << band;
            std::vector<std::string> want;
            for (auto& g : reward->GetGift(rank, top)) want.push_back("+" + std::to_string(g->count));
            EXPECT_EQ(counts(item->Find("Gifts")), want) << "rank " << rank << ", " << band;
        }
    EXPECT_EQ(panel->Find("Frame/List/Content/Ranks/Rank1/Bands/Top4/Title")->Get<engine::Text>()->text, "Top 4-10");
}

TEST_F(ArenaBoardTest, MaintenanceAndALostConnectionEachSayWhatHappened) {
    // Switches off the whole league rather than a single room.
    Put("ArenaVer3/activate", false);
    BoardArena* board = Open();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->reached, "maintenance");
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_maintenanceSystem");
    // Under maintenance the board closes itself after the notice, unlike the offline state below,
    // where it stays open with a message.
    EXPECT_FALSE(redoubt::Board_UIs::Instance->IsBoardOpening("BoardArena"));

    // The room cannot be placed (the rank has no settings): the board says so in place of the list.
    Put("ArenaVer3/activate", true);
    // Writing null removes the rank. A new player belongs in rank 1, so there is nothing to place
    // them by, although the connection itself works.
    Put(ArenaAPI::RankPath(1), nullptr);
    board = Open();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->reached, "offline");
    auto* notice = board->gameObject().Find("Frame/Body/Side/Notice")->Get<engine::Text>();
    EXPECT_EQ(notice->text, redoubt::onlineui::Text("notice_arenaDisconnected"));
    // Without a room there is no battle to enter, so the button must not be offered.
    EXPECT_FALSE(board->gameObject().Find("Frame/Body/Side/Play")->activeSelf());
    CloseBoard();

    // Offline from the start: the sign-in asks to retry, and giving up closes the board with nothing lost.
    Ask("network off");
    const int gold = redoubt::GameDatas::Gold();
    // The recorder may have counted prompts before this point, so only a rise above this number
    // proves a new one.
    const int confirms = redoubt::onlineui::Recorded().confirms;
    // Opened without the helper, because the board now waits for an answer to the prompt.
    redoubt::Board_UIs::Instance->OpenBoard("BoardArena");
    Frames(30);
    ASSERT_GT(redoubt::onlineui::Recorded().confirms, confirms) << "the sign-in's retry prompt";
    ASSERT_TRUE(redoubt::onlineui::Recorded().confirmCancel);
    // Calls what the prompt's cancel button would call, which stands for the player giving up.
    redoubt::onlineui::Recorded().confirmCancel();
    Frames(5);
    EXPECT_FALSE(redoubt::Board_UIs::Instance->IsBoardOpening("BoardArena"));
    EXPECT_EQ(redoubt::GameDatas::Gold(), gold);
    Ask("network on");
}

TEST_F(ArenaBoardTest, ARowsProfileShowsOwnedHeroesFirstOrSaysThereIsNone) {
    auto* popup = redoubt::PopupManager::OpenPopup<redoubt::BoardProfilePlayer>("BoardProfilePlayer");
    ASSERT_TRUE(popup);
    // No profile is stored under this id, so the popup hides itself and leaves only a notice.
    popup->Setup("nobody");
    Frames(3);
    EXPECT_FALSE(popup->gameObject().activeSelf());
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_noDataProfile");

    // A record under one key that claims another player's id is refused like a missing one.
    Put("Profile/impostor", {{"id", "rival"}, {"playerName", "Rival 7"}});
    // The refusal before left the very same notice, so without clearing it the next check would
    // pass even if nothing were said.
    redoubt::onlineui::Recorded().lastNotice.clear();
    popup = redoubt::PopupManager::OpenPopup<redoubt::BoardProfilePlayer>("BoardProfilePlayer");
    popup->Setup("impostor");
    Frames(3);
    EXPECT_FALSE(popup->gameObject().activeSelf());
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_noDataProfile");

    // The profile owns one hero, whose Item2 is the level. The first cell must therefore show 12,
    // and not the 3 of Item1.
    Put("Profile/rival", {{"id", "rival"}, {"playerName", "Rival 7"}, {"heroesPack", {{{"Item1", 3}, {"Item2", 12}}}},
                          {"heroesCount", 1}, {"gold", 12345}});
    popup = redoubt::PopupManager::OpenPopup<redoubt::BoardProfilePlayer>("BoardProfilePlayer");
    popup->Setup("rival");
    Frames(3);
    ASSERT_TRUE(popup->gameObject().activeSelf());
    auto text = [&](const char* path) { return popup->gameObject().Find(path)->Get<engine::Text>()->text; };
    EXPECT_EQ(text("Frame/Name"), "Rival 7");
    // The count is shown with separators, so it is searched for as grouped text within the line.
    EXPECT_NE(text("Frame/Stats/Gold").find("12,345"), std::string::npos);
    engine::GameObject* heroes = popup->gameObject().Find("Frame/Heroes");
    ASSERT_FALSE(heroes->children().empty());
    engine::GameObject* first = heroes->children()[0];
    EXPECT_EQ(first->Find("Number")->Get<engine::Text>()->text, "12") << "the owned hero first, with its level";
    EXPECT_FALSE(first->Find("Lock")->activeSelf());
    // The popup also lists heroes the player does not own, locked and after the owned ones.
    EXPECT_TRUE(heroes->children().back()->Find("Lock")->activeSelf());
}

TEST_F(ArenaBoardTest, FightUploadsTheProfileAndOpensTheLoadoutOrRefusesABannedPlayer) {
    BoardArena* board = Open();
    ASSERT_TRUE(board);
    ASSERT_EQ(board->reached, "room");
    // The ban is stored after the board has opened, so the refusal must come from a check made
    // when the player presses Play.
    Put("PlayerBanned/" + me, true);
    board->Play();
    Frames(10);
    EXPECT_EQ(redoubt::onlineui::Recorded().lastNotice, "notice_banned");
    EXPECT_FALSE(redoubt::Board_UIs::Instance->IsBoardActive("BoardSelectStage"));

    // A stored false counts as not banned; the entry does not have to be absent.
    Put("PlayerBanned/" + me, false);
    board->Play();
    Frames(10);
    // The profile must be in the store by the time the loadout opens, since that is where the
    // popup behind other players' rows reads it.
    json profile = Read("Profile/" + me);
    EXPECT_EQ(profile["id"], me) << redoubt::RealtimeDatabaseManager::lastError();
    EXPECT_EQ(profile["heroesCount"].get<size_t>(), profile["heroesPack"].size());
    EXPECT_TRUE(redoubt::Board_UIs::Instance->IsBoardActive("BoardSelectStage"));
    // The stage chosen for the battle is the room's map, so every member of a room fights on the
    // same one.
    EXPECT_EQ(Read(ArenaAPI::RoomPath(1, 0) + "/info/map"), board->stageSelected);
}

TEST_F(ArenaBoardTest, ARoomOnNoArenaMapIsRefusedAndOffersNoBattle) {
    for (int map : {0, 999}) {
        // Seeds the room anew for each map, because the visit before may have changed it.
        // Everything except the map is valid, so only the map can be the reason for the refusal.
        SeedRoom(1, 0, 3, 1);
        Put(ArenaAPI::RoomPath(1, 0) + "/info/map", map);
        BoardArena* board = Open();
        ASSERT_TRUE(board);
        // The connection works here, but an unusable room ends in the same state and with the same
        // notice as a lost one.
        EXPECT_EQ(board->reached, "offline") << map;
        EXPECT_FALSE(board->gameObject().Find("Frame/Body/Side/Play")->activeSelf()) << map;
        EXPECT_EQ(board->gameObject().Find("Frame/Body/Side/Notice")->Get<engine::Text>()->text,
                  redoubt::onlineui::Text("notice_arenaDisconnected"));
        CloseBoard();
    }
}

TEST_F(ArenaBoardTest, ACollectedRewardIsPaidEvenWhenTheNewRoomCannotBeFound) {
    // The result is removed when it is collected; a placement that fails after it must not lose the reward.
    Put(ArenaAPI::RoomPath(3, 2), {{"info", {{"map", 6}, {"timeCreatedJson", Ago(30)}}},
                                   {"activate", false},
                                   {"resultDatas", {{me, {{"id", me}, {"rank", 3}, {"top", 2}, {"rankPlus", 1}}}}}});
    // The player still points to the closed room, so opening the board starts with the collection
    // of its result.
    Put("ArenaVer3/playerDatas/" + me, {{"id", me}, {"rank", 3}, {"room", 2}});
    // The change of +1 takes the player from rank 3 to 4, and with that rank gone the placement
    // fails after the result has already been collected.
    Put(ArenaAPI::RankPath(4), nullptr);
    const int prize = redoubt::ArenaReward::Get()->GetGift(3, 2)[0]->count;
    const int gold = redoubt::GameDatas::Gold();
    BoardArena* board = Open();
    ASSERT_TRUE(board);
    // Both outcomes hold at once: the board reports that it found no room, and the reward is still
    // paid and shown.
    EXPECT_EQ(board->reached, "offline");
    EXPECT_EQ(redoubt::GameDatas::Gold(), gold + prize);
    EXPECT_TRUE(board->gameObject().Find("RewardPanel")->activeSelf());
    // The result is gone from the store, so a later visit could not make up for a payment missed
    // here.
    EXPECT_TRUE(Read(ArenaAPI::RoomPath(3, 2) + "/resultDatas/" + me).is_null());
}
