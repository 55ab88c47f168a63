// A fresh player's first victory hands over to the menu through the curtain, and the menu leads to stage 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../foundation/FoundationDriver.h"
#include "battle/GameSetup.h"
#include "engine/scene/Scene.h"
#include "foundation/GameDatas.h"
#include "foundation/SceneLoading.h"
#include "menus/WorldMap.h"

namespace redoubt::testing {
namespace {

// One game runs through the whole test, and each part needs the state left by the one before: the
// won battle raises the current stage to 2, the menu reads that when it opens, and the tap there
// fills GameSetup.
TEST(MenuPlaythroughTest, TheFirstVictoryLeadsThroughTheMenuToStageTwo) {
    Driver d(FreshGame("first-victory"));
    Send(d, "battle normal 1 normal");
    auto result = Send(d, "autoplay");
    // Checked before get<bool>(), which throws on a reply whose "won" is absent or no boolean;
    // here such a reply is printed instead.
    ASSERT_TRUE(result["won"].is_boolean()) << result.dump();
    ASSERT_TRUE(result["won"].get<bool>()) << "the bot wins the first stage";
    EXPECT_EQ(GameDatas::StageCurrent(), 2);

    LoadingManager::LoadScene("GameMenu");
    ASSERT_TRUE(FramesUntil(d, 3, [] { return LoadingManager::sceneCurrent() == "GameMenu"; }));
    Send(d, "step 2.5");
    auto* table = d.game().engine().scene().Find("WorldMap/Scroll/Content")->Get<StageTargetTable>();
    StageTarget* two = table->GetStageTarget(2);
    ASSERT_EQ(table->stageTarget, two) << "the menu opens on stage 2";
    StageLevel* normal = two->GetStageLevel(GameLevel::normal);
    ASSERT_TRUE(normal->unlocked);
    // Winning stage 1 on normal opens just the normal level of stage 2.
    EXPECT_FALSE(two->GetStageLevel(GameLevel::hard)->unlocked);

    // Tapping the level of the focused stage sets up its battle.
    auto buttons = Send(d, "buttons")["buttons"];
    // Tells a button that was never listed apart from a tap that set up the wrong battle.
    bool tapped = false;
    for (auto& b : buttons)
        if (b["path"] == "WorldMap/Scroll/Content/Pivot/Levels/Large/Normal") {
            Send(d, "tap " + std::to_string(b["screen"][0].get<double>()) + " " + std::to_string(b["screen"][1].get<double>()));
            tapped = true;
        }
    ASSERT_TRUE(tapped) << buttons.dump();
    Send(d, "step 0.5");
    EXPECT_EQ(GameSetup::stageSelect, 2);
    EXPECT_EQ(GameSetup::gameLevel, GameLevel::normal);
    EXPECT_EQ(GameSetup::gameMode, GameMode::normal);
}

}  // namespace
}  // namespace redoubt::testing
