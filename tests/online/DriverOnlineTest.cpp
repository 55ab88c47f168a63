// The driver's online commands, as scripts outside the repository use them.
#include "OnlineFixture.h"

using namespace onlinetest;

TEST_F(OnlineTest, DriverCommandsShowTheTreeRefusalsAndTheLostConnection) {
    struct Step {
        const char* command;
        bool ok;
        const char* says;  // in the value (ok) or the error
    };
    const Step steps[] = {
        {"db get Version/Android", true, "\"0.1.0\""},
        {"db put Chat/general/m1 {\"id\":\"m1\",\"message\":\"hi\"}", true, "\"message\":\"hi\""},
        {"db get Chat//general/", true, "\"m1\""},
        {"db delete Chat/general/m1", true, "null"},
        {"db put Version", false, "put needs a JSON value"},
        {"db put Version {oops", false, "not JSON"},
        {"db get Bad.Key", false, "invalid_path"},
        {"db frobnicate x", false, "expected db get|put|delete"},
        {"request get Version/Android", true, "\"0.1.0\""},
        {"request get Profile", false, "permission_denied"},
        {"signin", true, ""},
        {"request get Profile", true, "{}"},
        {"request put Version/Android \"9.9\"", false, "permission_denied"},
        {"db get Version/Android", true, "\"0.1.0\""},
        {"network sideways", false, "expected network on or off"},
        {"network off", true, ""},
        {"request get Version/Android", false, "connection lost"},
        {"request delete Chat/general", false, "connection lost"},
        {"signin", false, "connection is cut"},
        {"db get Version/Android", true, "\"0.1.0\""},
        {"network on", true, ""},
        {"request get Version/Android", true, "\"0.1.0\""},
    };
    for (const Step& s : steps) {
        json j = Ask(s.command);
        ASSERT_EQ(j["ok"].get<bool>(), s.ok) << s.command << " -> " << j.dump();
        std::string text = s.ok ? (j.contains("value") ? j["value"].dump() : j.dump()) : j["error"].get<std::string>();
        EXPECT_NE(text.find(s.says), std::string::npos) << s.command << " -> " << j.dump();
    }
    // A write the rules allow, by the player signed in.
    std::string me = Ask("signin")["id"];
    json put = Ask("request put Backup/" + me + " {\"keysInt\":{\"Gold\":40}}");
    EXPECT_TRUE(put["ok"].get<bool>()) << put.dump();
    EXPECT_EQ(Ask("db get Backup/" + me + "/keysInt/Gold")["value"], 40);
    EXPECT_TRUE(Ask("request delete Backup/" + me)["ok"].get<bool>());
    EXPECT_TRUE(Ask("db get Backup/" + me)["value"].is_null());
}

TEST_F(OnlineTest, DriverSignInIsKeptAcrossRuns) {
    std::string first = Ask("signin")["id"];
    EXPECT_EQ(first.size(), 25u);
    Start();
    EXPECT_EQ(Ask("signin")["id"], first);
}

// A game started with a set clock is judged by the embedded store's rules on that clock: a tournament that
// opens within the hour of the game's time is taken, years away from the machine's.
TEST_F(OnlineTest, TheEmbeddedRulesReadTheGamesWallClock) {
    Start("", "OnlineGallery", "2031-03-01T12:00:00Z");
    SignIn();
    json put = Ask(R"(request put Tournament/normal/setup {"start":"2031-03-01T12:10:00","end":"2031-03-05T12:00:00","stage":4})");
    EXPECT_TRUE(put["ok"].get<bool>()) << put.dump();
    EXPECT_EQ(Ask("db get Tournament/normal/setup/stage")["value"], 4);
}
