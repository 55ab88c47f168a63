// A saved loadout that names what cannot be used is repaired to what the inventories allow, and nothing
// else of the player's progress moves; the battle then starts with the repaired loadout.
#include <gtest/gtest.h>

#include "battle/GameSetup.h"
#include "engine/ui/Graphic.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "menus/Loadout.h"
#include "menus/MenuDriver.h"

using namespace redoubt;
using redoubt::menus::Loadout;

namespace {

// Writes damaged lists straight into the saved settings, runs the repair and compares what the
// inventories then report. The first test calls the repair itself, case by case; the second lets
// the stage-select board and the start of a battle trigger it. Both need the MenuDriver first,
// because it starts the game on an empty player folder that the later settings go into.
TEST(Loadout, RepairDropsUnknownLockedDuplicatedAndSurplusEntries) {
    redoubt::testing::MenuDriver m;
    GameDatas::UnlockGun(GunID::laserGun);
    GameDatas::UnlockGun(GunID::burnGun);
    GameDatas::UnlockGun(GunID::slowlyGun);
    GameDatas::UnlockHero(HeroID::raptor);
    struct Case {
        const char* name;
        const char* guns;
        std::vector<GunID> wantGuns;
        const char* heroes;
        std::vector<HeroID> wantHeroes;
        const char* items;
        std::vector<ItemID> wantItems;
    };
    // The number in a list is the gun, hero or item id, and kept entries stay in their saved
    // order. With "[3, 3, 0, 3]" the first 3 stays, the later ones go, and rocket gun then mini
    // gun remain. The limits are five guns, two heroes and six items, so "[0, 1, 2, 3, 4, 5, 6]"
    // loses its last item. Text that does not parse as a list gives an empty loadout.
    const Case cases[] = {
        {"sound lists stay", "[0, 3]", {GunID::miniGun, GunID::rocketGun}, "[0]", {HeroID::scarlett}, "[8, 9]",
         {ItemID::freeBomb, ItemID::freeB52}},
        {"unknown ids", "[99, 0, -4]", {GunID::miniGun}, "[42, 0]", {HeroID::scarlett}, "[77, 1]", {ItemID::bigBomb}},
        {"locked and hidden guns, locked and empty heroes", "[0, 1, 11, 2]", {GunID::miniGun, GunID::laserGun},
         "[4, 1, 2]", {HeroID::raptor}, "[]", {}},
        {"duplicates", "[3, 3, 0, 3]", {GunID::rocketGun, GunID::miniGun}, "[2, 2, 0]", {HeroID::raptor, HeroID::scarlett},
         "[8, 8, 9]", {ItemID::freeBomb, ItemID::freeB52}},
        {"more than the slots", "[0, 3, 2, 5, 6, 4]", {GunID::miniGun, GunID::rocketGun, GunID::laserGun, GunID::burnGun, GunID::slowlyGun},
         "[0, 2, 0]", {HeroID::scarlett, HeroID::raptor}, "[0, 1, 2, 3, 4, 5, 6]",
         {ItemID::clusterBomb, ItemID::bigBomb, ItemID::freeze, ItemID::b52, ItemID::destruction, ItemID::superGun}},
        {"not a list at all", "oops", {}, "{\"a\": 1}", {}, "[8, 9", {}},
    };
    for (const Case& c : cases) {
        // Raw strings go in because the typed setters could not express "oops" or an unclosed
        // bracket.
        SavePrefs::SetString("GunsUsed", c.guns);
        SavePrefs::SetString("HeroesUsed", c.heroes);
        SavePrefs::SetString("ItemsUsed", c.items);
        // These values are set again in each pass, so a repair that touched gold, stars or levels
        // shows up under the name of its own case.
        GameDatas::SetGold(1234);
        GameDatas::SetStarsStage(1, GameLevel::normal, 2);
        GameDatas::SetLevelHero(HeroID::raptor, 7);
        Loadout::Repair();
        EXPECT_EQ(GameDatas::gunsUsed(), c.wantGuns) << c.name;
        EXPECT_EQ(GameDatas::heroesUsed(), c.wantHeroes) << c.name;
        EXPECT_EQ(GameDatas::itemsUsed(), c.wantItems) << c.name;
        EXPECT_EQ(GameDatas::Gold(), 1234) << c.name;
        EXPECT_EQ(GameDatas::GetStarsStage(1, GameLevel::normal), 2) << c.name;
        EXPECT_EQ(GameDatas::GetLevelHero(HeroID::raptor), 7) << c.name;
        EXPECT_TRUE(GameDatas::IsUnlockGun(GunID::laserGun)) << c.name;
        // The second call must report that nothing changed, which also proves that the repair
        // settles in one pass.
        EXPECT_FALSE(Loadout::Repair()) << c.name << ": a repaired loadout is sound";
    }
}

TEST(Loadout, TheBoardShowsAndTheBattleUsesTheRepairedLoadout) {
    redoubt::testing::MenuDriver m;
    GameDatas::SetStarsStage(1, GameLevel::normal, 3);  // past the first battle's forced loadout
    // Only 3 survives here: 99 is unknown, the second 3 is a duplicate and gun 1 cannot be used.
    SavePrefs::SetString("GunsUsed", "[3, 99, 3, 1]");
    SavePrefs::SetString("ItemsUsed", "[9, 9, 50]");
    m.Open("SelectStage");
    const std::string slots = "Boards/BoardSelectStage/Frame/Body/Pickers/Pages/Guns/Slots/Row/";
    EXPECT_TRUE(m.Find(slots + "Slot1/Icon")->Get<engine::Image>()->enabled());
    EXPECT_FALSE(m.Find(slots + "Slot2/Icon")->Get<engine::Image>()->enabled()) << "one gun left, the rocket gun";
    // Read before Play is tapped, so the saved lists must already be repaired while the board is
    // showing.
    EXPECT_EQ(GameDatas::gunsUsed(), std::vector<GunID>{GunID::rocketGun});
    EXPECT_EQ(GameDatas::itemsUsed(), std::vector<ItemID>{ItemID::freeB52});
    ASSERT_TRUE(m.Tap("BoardSelectStage/Frame/Body/Top/Play"));
    m.Step(2);
    EXPECT_EQ(m.Ask("state")["scene"], "GamePlay");
    EXPECT_EQ(GameSetup::stageSelect, 2);
    // The battle takes its guns from GameSetup, not from the saved list checked above, so both are
    // compared.
    EXPECT_EQ(GameSetup::gunsUsed(), std::vector<GunID>{GunID::rocketGun});
}

}  // namespace
