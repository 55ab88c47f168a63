// A battle is a function of its data, seed, clock and commands: played twice it ends in the same state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "drive/Driver.h"

using namespace redoubt;
using json = nlohmann::json;

namespace {

// Plays whole battles through the Driver's text commands and compares the JSON replies, above all
// the state hash. Options gives each run its own data directory, a chosen seed and a fixed clock,
// so that nothing but the seed and the commands can differ; Send passes on one command and checks
// its reply. Each Driver lives in an inner block that closes before its data directory is deleted.
GameOptions Options(uint64_t seed) {
    static int n = 0;
    GameOptions o;
    // The process id keeps test processes running side by side apart, and the counter keeps runs
    // within one process apart, so no battle starts from another's saved data.
    o.data = std::filesystem::temp_directory_path() /
             ("battle-determinism-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(o.data);
    o.seed = seed;
    o.clock = "2030-01-07T12:00:00Z";
    return o;
}

json Send(Driver& d, const std::string& cmd) {
    json j = json::parse(d.Execute(cmd));
    // EXPECT and not ASSERT, because ASSERT can only return from a void function. After a refused
    // command the battle therefore goes on, and later checks may fail as a consequence.
    EXPECT_TRUE(j["ok"].get<bool>()) << cmd << ": " << j.dump();
    return j;
}

/// A battle on stage 5 with four guns dragged from the gun bar onto their points, played for three minutes.
std::vector<json> Play(uint64_t seed) {
    GameOptions options = Options(seed);
    std::vector<json> states;
    {
        Driver d(options);
        Send(d, "battle normal 5 normal");
        Send(d, "step 1");
        // The positions are read once, before the first drag, and all four guns come out of the
        // same Slot0.
        json slot, slots = Send(d, "find GunTableItem"), points = Send(d, "find GunPoint");
        for (auto& o : slots["objects"])
            if (o["name"] == "Slot0") slot = o["screen"];
        for (const char* point : {"Point0", "Point1", "Point3", "Point5"})
            for (auto& o : points["objects"])
                if (o["name"] == point)
                    Send(d, "drag " + slot[0].dump() + " " + slot[1].dump() + " " + o["screen"][0].dump() + " " +
                                o["screen"][1].dump());
        // Six samples of 30 s make the three minutes. With a state kept for each, a mismatch shows
        // in which half minute the two runs parted.
        for (int i = 0; i < 6; ++i) {
            Send(d, "step 30");
            states.push_back(Send(d, "state"));
        }
    }
    std::filesystem::remove_all(options.data);
    return states;
}

TEST(DeterminismTest, EqualSeedsAndCommandsEndInTheSameState) {
    std::vector<json> a = Play(4), b = Play(4);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]["hash"], b[i]["hash"]) << "after " << (i + 1) * 30 << " s";
        for (const char* field : {"money", "lives", "wave", "enemies"}) EXPECT_EQ(a[i][field], b[i][field]) << field;
        EXPECT_TRUE(a[i]["errors"].empty()) << a[i].dump();
    }
    // Two battles that both stood still would also have equal hashes; this rules that out.
    EXPECT_GE(a.back()["wave"].get<int>(), 2) << "the battle got going";
    EXPECT_GT(a.back()["money"].get<int>(), 0);
    std::vector<json> c = Play(5);
    EXPECT_NE(a.back()["hash"], c.back()["hash"]) << "another seed draws other lanes and waits";
}

TEST(PlayTest, TheFirstBattleIsWonByTapsAloneAndSavedWithThreeStars) {
    GameOptions options = Options(1);
    {
        Driver d(options);
        Send(d, "battle normal 1 normal");
        json played = Send(d, "autoplay");
        EXPECT_EQ(played["won"], true) << played.dump();
        EXPECT_EQ(played["lives"], 20);
        EXPECT_EQ(played["wave"], 6);
        EXPECT_EQ(Send(d, "pref int StarsLevelnormalStage1")["value"], 3);
        // Checks that the end of the battle leaves time stopped.
        json state = Send(d, "state");
        EXPECT_EQ(state["timeScale"], 0) << "the battle stands paused at its end";
        EXPECT_TRUE(state["errors"].empty()) << state.dump();
        // A later stage played to its third wave only.
        Send(d, "battle normal 3 normal");
        played = Send(d, "autoplay wave 3");
        // Null and not false: stopping at a wave leaves the battle undecided.
        EXPECT_TRUE(played["won"].is_null());
        EXPECT_EQ(played["wave"], 3);
    }
    std::filesystem::remove_all(options.data);
}

/// The bot plays stage 3 to its end twice from the same seed: the same outcome, the same final state.
TEST(PlayTest, TheBotWinsStageThreeAndEqualRunsEndInTheSameState) {
    std::vector<json> ends;
    for (int run = 0; run < 2; ++run) {
        GameOptions options = Options(7);
        {
            Driver d(options);
            Send(d, "battle normal 3 normal");
            json played = Send(d, "autoplay");
            // Without this, two equal defeats would pass the comparison below.
            EXPECT_EQ(played["won"], true) << played.dump();
            json state = Send(d, "state");
            EXPECT_TRUE(state["errors"].empty()) << state.dump();
            ends.push_back(state);
        }
        std::filesystem::remove_all(options.data);
    }
    EXPECT_EQ(ends[0]["hash"], ends[1]["hash"]);
    EXPECT_EQ(ends[0]["money"], ends[1]["money"]);
    EXPECT_EQ(ends[0]["lives"], ends[1]["lives"]);
}

}  // namespace
