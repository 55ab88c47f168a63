// Stage 55 as a player meets it: its map carries the CyberTron, which drops in during the last wave with its
// warning, and the bot that plays the stage through the pointer wins it.
#include "support/DrivenBattle.h"

#include "bosses/cypertron/CyperTron.h"

namespace {

class CyperTronStageTest : public DrivenGame {};

TEST_F(CyperTronStageTest, TheLastWaveBringsTheRobotWithItsWarningAndTheStageCanBeWon) {
    Open(1);
    Send("battle normal 55 normal");
    Send("autoplay wave 4");
    auto* boss = scene().FindObjectOfType<CyperTron_Action>();
    ASSERT_NE(boss, nullptr) << "the stage's map carries it";
    EXPECT_EQ(boss->gameObject().parent()->Get<Map>(), Map::Instance());
    EXPECT_FALSE(boss->IsVisible());
    Send("step 13");
    EXPECT_TRUE(boss->IsVisible());
    json texts = Send("texts")["texts"];
    bool warned = false;
    for (auto& t : texts) warned |= t["text"] == "CyberTron";
    EXPECT_TRUE(warned) << texts.dump();
    EXPECT_TRUE(boss->counted());
    EXPECT_GE(GamePlay_Data::CountEnemies(), 1);

    json r = Send("autoplay");
    EXPECT_EQ(r["won"], true) << r.dump();
    EXPECT_TRUE(boss->idle() || !boss->gameObject().activeInHierarchy()) << "stood down or brought down";
    EXPECT_FALSE(boss->counted());
    EXPECT_EQ(Send("state")["errors"].size(), 0u);
}

}  // namespace
