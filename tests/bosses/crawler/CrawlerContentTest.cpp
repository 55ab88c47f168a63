// What the content check asks of the maps that carry Baron Crawler, and the whole stage played by the bot.
#include "CrawlerFixture.h"

#include <fstream>
#include <regex>

#include "../../playthroughs/Play.h"

using namespace redoubt;

namespace battle_test {
namespace {

class CrawlerMapCheckTest : public ContentCheckTest {
protected:
    std::string Map(const char* name) {
        std::ifstream in(engine::BuiltContentDir() / "templates/maps" / name);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(CrawlerMapCheckTest, AMapOfTheCrawlersStageWithoutHolesFailsWithFileAndLine) {
    // Stage 30 may be fought on any map from 3 to 10: one loses its holes, another keeps only one, a third
    // has a hole beyond the field's edge.
    std::string none = std::regex_replace(Map("map05.yaml"), std::regex("      CrawlerHoleFlags:[^]*?Hole3: \\{[^}]*\\}\n"), "");
    ASSERT_EQ(none.find("CrawlerHoleFlags"), std::string::npos);
    copy_.Write("templates/maps/map05.yaml", none);
    std::string one = std::regex_replace(Map("map06.yaml"), std::regex("          Hole[234]: \\{[^}]*\\}\n"), "");
    copy_.Write("templates/maps/map06.yaml", one);
    std::string out = Map("map07.yaml");
    out.replace(out.find("Hole1: {position: [7.0, 4.5, 0]}"), 32, "Hole1: {position: [14.0, 4.5, 0]}");
    copy_.Write("templates/maps/map07.yaml", out);

    auto errors = Check();
    EXPECT_TRUE(Has(errors, "templates/maps/map05.yaml", 24, "cannot carry the boss bosses/crawler/crawler")) << All(errors);
    EXPECT_TRUE(Has(errors, "templates/maps/map05.yaml", 24, "has no CrawlerHoleFlags")) << All(errors);
    EXPECT_TRUE(Has(errors, "templates/maps/map06.yaml", 27, "holds 1 hole(s)")) << All(errors);
    bool outside = false;
    for (auto& e : errors)
        outside |= e.file == "templates/maps/map07.yaml" && e.line > 0 && e.message.find("outside the field") != std::string::npos;
    EXPECT_TRUE(outside) << All(errors);
    for (auto& e : errors)
        EXPECT_TRUE(e.file.find("templates/maps/map0") == 0) << "only the broken maps are reported: " << e.ToString();
}

/// A won battle ends with its field empty: nothing hatches or is set down once the victory is called (not
/// the Crawler's eggs, not the map's eggs by the road, not a carrier's last capsule). A lost one ends with
/// its count holding what is still on the field, the Crawler among it while it counts.
void ExpectFieldAfterTheEnd(redoubt::Driver& d, const nlohmann::json& end) {
    auto left = play::Send(d, "find Enemy_Motor")["objects"];
    auto eggs = play::Send(d, "find CrawlerEggs")["objects"];
    int count = play::Send(d, "state")["enemies"].get<int>();
    if (end["won"] == true) {
        EXPECT_TRUE(left.empty()) << left.dump();
        EXPECT_TRUE(eggs.empty()) << eggs.dump();
        EXPECT_EQ(count, 0);
        return;
    }
    int crawler = 0;
    for (auto& c : play::Send(d, "find Crawler_Action")["objects"]) crawler += c["fields"]["Crawler_Action"]["counted"].get<bool>();
    EXPECT_EQ(count, int(left.size() + eggs.size()) + crawler) << left.dump();
}

/// A player of stage 30: five guns at rank 4.
void RankFourDefence(redoubt::Driver& d) {
    play::Send(d, "pref text GunsUsed [0, 3, 2, 4, 9]");
    for (const char* gun : {"miniGun", "rocketGun", "laserGun", "lightningGun", "lightBombGun"})
        play::Send(d, std::string("pref int RankGun") + gun + " 4");
}

TEST(CrawlerStage, TheBotWinsStageThirtyWithARankFourDefence) {
    auto options = play::FreshPlayer("crawler-stage");
    redoubt::Driver d(options);
    RankFourDefence(d);
    play::Send(d, "battle normal 30 normal");
    play::Send(d, "autoplay wave 4");
    play::Send(d, "step 10.5");
    auto crawler = play::Send(d, "find Crawler_Action")["objects"];
    ASSERT_EQ(crawler.size(), 1u);
    EXPECT_TRUE(crawler[0]["fields"]["Crawler_Action"]["counted"].get<bool>()) << "it has come up in the last wave";
    auto end = play::Send(d, "autoplay");
    EXPECT_TRUE(end["won"].get<bool>()) << end.dump();
    ExpectFieldAfterTheEnd(d, end);
    auto state = play::Send(d, "state");
    EXPECT_TRUE(state["errors"].empty()) << state.dump();
}

TEST(CrawlerStage, WavesCalledEarlyABattleLeftOrLostInTheCountdownLeaveNothingBehind) {
    auto options = play::FreshPlayer("crawler-early");
    redoubt::Driver d(options);
    RankFourDefence(d);
    auto crawlers = [&] { return play::Send(d, "find Crawler_Action")["objects"]; };

    // The last wave called as soon as the third is out: the countdown runs from the fourth wave's start.
    play::Send(d, "battle normal 30 normal");
    play::Send(d, "autoplay wave 3");
    for (int i = 0; i < 960 && GamePlay_Data::WaveCurrent() < 4; ++i) {
        GamePlay_SpawnEnemies::Instance()->CallNextWave();
        play::Send(d, "step 0.25");
    }
    ASSERT_EQ(GamePlay_Data::WaveCurrent(), 4);
    play::Send(d, "step 9.2");
    ASSERT_EQ(crawlers().size(), 1u);
    EXPECT_FALSE(crawlers()[0]["fields"]["Crawler_Action"]["entered"].get<bool>());
    play::Send(d, "step 1");
    EXPECT_TRUE(crawlers()[0]["fields"]["Crawler_Action"]["entered"].get<bool>());
    // Calling again once every wave is out changes nothing.
    GamePlay_SpawnEnemies::Instance()->CallNextWave();
    auto end = play::Send(d, "autoplay");
    EXPECT_TRUE(end["won"].is_boolean()) << "the battle ends: " << end.dump();
    ExpectFieldAfterTheEnd(d, end);

    // Left in the middle of the countdown, and fought again: one Crawler, waiting as before.
    play::Send(d, "battle normal 30 normal");
    play::Send(d, "autoplay wave 4");
    play::Send(d, "step 5");
    play::Send(d, "scene GameMenu");
    play::Send(d, "step 1");
    EXPECT_TRUE(crawlers().empty()) << "nothing of it outlives its battle";
    play::Send(d, "battle normal 30 normal");
    play::Send(d, "autoplay wave 4");
    ASSERT_EQ(crawlers().size(), 1u);
    EXPECT_FALSE(crawlers()[0]["fields"]["Crawler_Action"]["entered"].get<bool>());

    // Lost in the countdown: the battle stops three seconds later and it never comes up.
    play::Send(d, "step 5");
    GamePlay_Controller::Instance()->CallEndGame(false);
    play::Send(d, "step 20");
    EXPECT_FALSE(crawlers()[0]["fields"]["Crawler_Action"]["entered"].get<bool>());
    auto state = play::Send(d, "state");
    EXPECT_TRUE(state["errors"].empty()) << state.dump();
}

}  // namespace
}  // namespace battle_test
