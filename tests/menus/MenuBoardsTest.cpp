// The stage-select, inventory, hero and raptor-offer boards played by taps, as a player would.
#include <gtest/gtest.h>

#include "battle/GameSetup.h"
#include "engine/text/RichText.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "menus/GunInventory.h"
#include "menus/HeroInventory.h"
#include "menus/ItemInventory.h"
#include "menus/MenuDriver.h"

using namespace redoubt;
using redoubt::testing::MenuDriver;

namespace {

// Plays the menu boards through simulated taps and then checks both sides of each action: the
// saved progress in GameDatas and what the board shows. Most tests start a MenuDriver with a fresh
// player, set up money and unlocks, open a board, tap, and step time so that animations and popups
// can finish before the checks. The path prefixes here end in a slash so that child names can be
// appended directly. GameSetup is static and outlives a driver, so tests that switch the game mode
// set it back at the end.
const std::string kSelect = "Boards/BoardSelectStage/";
const std::string kGuns = kSelect + "Frame/Body/Pickers/Pages/Guns/";
const std::string kItems = kSelect + "Frame/Body/Pickers/Pages/Items/";
const std::string kHero = "Boards/BoardHero/";

/// The list cell that shows the gun.
engine::GameObject* GunCell(MenuDriver& m, GunID id, const std::string& board = kSelect) {
    // The inventory component sits on the board's root object, so the trailing slash is cut off to
    // get a path that Find accepts. The board has to be in the scene by then, since the result is
    // used at once.
    auto* inv = m.Find(board.substr(0, board.size() - 1))->Get<menus::GunInventory>();
    auto* cell = inv ? inv->GetGunInventoryItem(id) : nullptr;
    // A null cell is passed on to TapObject, which reports it as a failed assertion. That
    // assertion only leaves the helper, so the test itself carries on.
    return cell ? &cell->gameObject() : nullptr;
}

engine::GameObject* HeroCell(MenuDriver& m, HeroID id) {
    auto* inv = m.Find("Boards/BoardHero")->Get<menus::HeroInventory>();
    auto* cell = inv ? inv->GetHeroInventoryItem(id) : nullptr;
    return cell ? &cell->gameObject() : nullptr;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is never scanned.
bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// ---- buying without the money: the prompt, and nothing changes --------------------------------------

TEST(MenuPrices, TooLittleGoldOrEnergyShowsThePromptAndChangesNothing) {
    MenuDriver m;
    GameDatas::SetStageCurrent(4);  // Dr. Lancer can be unlocked from stage 3
    // 100 gold is below every gold price tried in this test, the cheapest being the cluster bomb's
    // 150.
    GameDatas::SetGold(100);
    GameDatas::SetEnergy(10);

    // An item: the first for sale is shown at once; the cluster bomb costs 150.
    m.Open("SelectStage");
    ASSERT_TRUE(m.Tap("Switch/Items"));
    m.Step(0.5);
    ASSERT_TRUE(m.Tap("Items/Info/Buy"));
    m.Step(0.3);
    EXPECT_TRUE(StartsWith(m.Popup("BoardConfirm"), "Not enough gold")) << m.Popup("BoardConfirm");
    EXPECT_EQ(GameDatas::Gold(), 100);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::clusterBomb), 0);
    // The prompt has to go before the next purchase, or its old text would satisfy the next check
    // even if no new prompt came up.
    m.ClosePopups();

    // A locked gun: the laser costs 2500 to unlock.
    ASSERT_TRUE(m.Tap("Switch/Guns"));
    m.Step(0.5);
    // The Info panel acts on the selected gun, so the laser gun is tapped first to make Unlock
    // refer to it.
    m.TapObject(GunCell(m, GunID::laserGun));
    m.Step(0.3);
    ASSERT_TRUE(m.Tap("Guns/Info/Unlock"));
    m.Step(0.3);
    EXPECT_TRUE(StartsWith(m.Popup("BoardConfirm"), "Not enough gold"));
    EXPECT_FALSE(GameDatas::IsUnlockGun(GunID::laserGun));
    EXPECT_EQ(GameDatas::Gold(), 100);
    m.ClosePopups();

    // A rank: the first press only shows the next rank, the second asks for the gold.
    m.TapObject(GunCell(m, GunID::miniGun));
    m.Step(0.3);
    ASSERT_TRUE(m.Tap("Guns/Info/Upgrade"));
    m.Step(0.3);
    EXPECT_TRUE(m.Shown(kGuns + "Detail"));
    // Popup returns an empty string while the popup is hidden, so this proves that the first press
    // asked for no payment.
    EXPECT_EQ(m.Popup("BoardConfirm"), "");
    ASSERT_TRUE(m.Tap("Guns/Info/Upgrade"));
    m.Step(0.3);
    EXPECT_TRUE(StartsWith(m.Popup("BoardConfirm"), "Not enough gold"));
    EXPECT_EQ(GameDatas::GetRankGun(GunID::miniGun), 1);
    EXPECT_EQ(GameDatas::Gold(), 100);
    m.ClosePopups();
    m.Ask("key Escape");  // the gun levels panel
    m.Step(0.2);
    m.Ask("key Escape");  // the board
    m.Step(0.5);

    // A hero's unlock (gold) and a level (energy).
    m.Open("Heroes");
    m.TapObject(HeroCell(m, HeroID::drLancer));
    m.Step(0.3);
    ASSERT_TRUE(m.Tap("Hero/Actions/Unlock"));
    m.Step(0.3);
    EXPECT_TRUE(StartsWith(m.Popup("BoardConfirm"), "Not enough gold"));
    EXPECT_FALSE(GameDatas::IsUnlockHero(HeroID::drLancer));
    m.ClosePopups();
    m.TapObject(HeroCell(m, HeroID::scarlett));
    m.Step(0.3);
    ASSERT_TRUE(m.Tap("Hero/Actions/Upgrade"));
    m.Step(0.3);
    EXPECT_TRUE(StartsWith(m.Popup("BoardConfirm"), "Not enough energy")) << m.Popup("BoardConfirm");
    EXPECT_EQ(GameDatas::GetLevelHero(HeroID::scarlett), 1);
    EXPECT_EQ(GameDatas::Energy(), 10);
    m.ClosePopups();
    m.Ask("key Escape");
    m.Step(0.5);

    // The raptor offer.
    m.Open("UpRank");
    ASSERT_TRUE(m.Tap("BoardUpRankHero/Frame/Body/Buy"));
    m.Step(0.3);
    EXPECT_TRUE(StartsWith(m.Popup("BoardConfirm"), "Not enough energy"));
    EXPECT_EQ(GameDatas::GetLevelHero(HeroID::raptor), 1);
    EXPECT_EQ(GameDatas::Energy(), 10);
    // The offer is priced in energy, so the gold is checked as well to show that neither purse was
    // touched.
    EXPECT_EQ(GameDatas::Gold(), 100);
    // The driver clears the error log when it starts, so an entry here comes from this test.
    EXPECT_EQ(m.Ask("state")["errors"], nlohmann::json::array());
}

TEST(MenuPrices, TheExactPriceBuys) {
    MenuDriver m;
    // Exactly the price, so a comparison that demanded more gold than the cost would fail here.
    GameDatas::SetGold(150);
    // The bomb is put in the loadout before the board opens, so that Slot1 holds it and has a
    // count to update after the purchase.
    GameDatas::SetItemsUsed({ItemID::clusterBomb});
    m.Open("Inventory");
    ASSERT_TRUE(m.Tap("Switch/Items"));
    m.Step(0.5);
    ASSERT_TRUE(m.Tap("Items/Info/Buy"));
    m.Step(0.3);
    EXPECT_EQ(GameDatas::Gold(), 0);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::clusterBomb), 1);
    const std::string items = "Boards/BoardInventory/Frame/Body/Pickers/Pages/Items/";
    EXPECT_EQ(m.TextOf(items + "Slots/Row/Slot1/Count"), "1") << "the slot shows the new count";
    // TextOf returns the text with its markup, so the number stands between two tags. Looking for
    // ">1<" matches a whole 1 and not the digit inside, say, 10.
    EXPECT_NE(m.TextOf(items + "Info/Own").find(">1<"), std::string::npos) << m.TextOf(items + "Info/Own");
}

// ---- the gun picker ------------------------------------------------------------------------------------

TEST(GunPicker, TapsSelectInsertAndKeepToFiveGuns) {
    MenuDriver m;
    // Four unlocks on top of the two starting guns make six usable guns, one more than a loadout
    // holds.
    for (GunID g : {GunID::lightningGun, GunID::burnGun, GunID::slowlyGun, GunID::healGun}) GameDatas::UnlockGun(g);
    m.Open("SelectStage");
    EXPECT_EQ(GameDatas::gunsUsed(), (std::vector<GunID>{GunID::miniGun, GunID::rocketGun}));

    // A locked gun never goes in, however often it is tapped.
    for (int i = 0; i < 3; ++i) m.TapObject(GunCell(m, GunID::laserGun));
    m.Step(0.5);
    EXPECT_EQ(GameDatas::gunsUsed().size(), 2u);

    // An owned gun: the first tap selects it, the second puts it in, a third does nothing.
    m.TapObject(GunCell(m, GunID::lightningGun));
    EXPECT_EQ(GameDatas::gunsUsed().size(), 2u);
    m.TapObject(GunCell(m, GunID::lightningGun));
    // Checked straight after the second tap, because the ghost exists only during its flight. The
    // third tap below then lands while the gun is still on its way and must not add it twice.
    EXPECT_EQ(m.Ask("find LoadoutGhost")["objects"].size(), 1u) << "a ghost card flies to the slot";
    m.TapObject(GunCell(m, GunID::lightningGun));
    m.Step(0.6);
    EXPECT_EQ(GameDatas::gunsUsed(), (std::vector<GunID>{GunID::miniGun, GunID::rocketGun, GunID::lightningGun}));
    EXPECT_TRUE(m.Find(kGuns + "Slots/Row/Slot3/Icon")->Get<engine::Image>()->enabled());

    // Three guns are in by now, so these two fill the loadout to five. Each needs one tap to
    // select and one to insert.
    for (GunID g : {GunID::burnGun, GunID::slowlyGun}) {
        m.TapObject(GunCell(m, g));
        m.TapObject(GunCell(m, g));
        m.Step(0.6);
    }
    // An assertion rather than an expectation, because the refusal of a sixth gun means nothing
    // unless the loadout is really full.
    ASSERT_EQ(GameDatas::gunsUsed().size(), 5u);
    m.TapObject(GunCell(m, GunID::healGun));
    m.TapObject(GunCell(m, GunID::healGun));
    m.Step(0.1);
    EXPECT_EQ(GameDatas::gunsUsed().size(), 5u) << "a full loadout takes no sixth gun";
    EXPECT_TRUE(m.Shown(kGuns + "Slots/Row/Slot1/Hint")) << "the slots light up instead";

    // A tap on a filled slot takes its gun out; one on an empty slot lights the guns that could go there.
    m.TapObject(m.Find(kGuns + "Slots/Row/Slot1"));
    m.Step(0.3);
    // Taking out the mini gun moves the others forward, so the rocket gun becomes first and Slot5
    // falls empty. The next tap relies on that empty slot.
    EXPECT_EQ(GameDatas::gunsUsed().front(), GunID::rocketGun);
    m.TapObject(m.Find(kGuns + "Slots/Row/Slot5"));
    EXPECT_TRUE(GunCell(m, GunID::healGun)->Find("Hint")->activeSelf());
    EXPECT_FALSE(GunCell(m, GunID::rocketGun)->Find("Hint")->activeSelf()) << "guns in the loadout stay dark";
}

TEST(GunPicker, TheRankButtonShowsTheGainsFirstAndPaysOnTheSecondPress) {
    MenuDriver m;
    GameDatas::SetGold(5000);
    m.Open("SelectStage");
    m.TapObject(GunCell(m, GunID::miniGun));
    m.Step(0.3);
    ASSERT_TRUE(m.Tap("Guns/Info/Upgrade"));
    m.Step(0.3);
    EXPECT_EQ(GameDatas::Gold(), 5000) << "the first press only shows rank 2";
    EXPECT_EQ(m.TextOf(kGuns + "Detail/Frame/RankText"), "Rank. 2");
    std::string damage = m.TextOf(kGuns + "Info/Stats/Damage/Value");
    // At rank 1 the mini gun does 12 damage, and the preview adds the gain of the next rank after
    // a plus sign.
    EXPECT_NE(damage.find("12 + "), std::string::npos) << damage;
    EXPECT_EQ(m.TextOf(kGuns + "Info/Stats/Range/Value"), "2.6 m") << "a stat without gain keeps its plain text";
    // The level rows of the detail draw their gains in green rather than printing the markup.
    auto* row = m.Find(kGuns + "Detail")->GetInChildren<menus::GunProperty>(true);
    ASSERT_NE(row, nullptr);
    std::string gain = row->gameObject().Find("Damage")->Get<engine::Text>()->text;
    // The markup is stripped so that only the visible text is compared. The gain of 1.8 on 12
    // gives the 13.8 expected after the purchase.
    EXPECT_EQ(engine::StripMarkup(gain), "12 +1.8") << gain;
    ASSERT_TRUE(m.Tap("Guns/Info/Upgrade"));
    m.Step(1.5);
    EXPECT_EQ(GameDatas::GetRankGun(GunID::miniGun), 2);
    EXPECT_EQ(GameDatas::Gold(), 5000 - 700);
    EXPECT_EQ(m.TextOf(kGuns + "Info/Stats/Damage/Value"), "13.8 hp/atk") << "the panels come back at the new rank";

    // Up to rank 5, where the button gives way to the top-rank mark.
    GameDatas::SetGold(100000);
    // Three passes take the gun from rank 2 to 5. Each pass needs two presses, because after a
    // payment the panels return to the plain view and the next press only previews again.
    for (int r = 2; r < 5; ++r) {
        ASSERT_TRUE(m.Tap("Guns/Info/Upgrade"));
        m.Step(0.3);
        ASSERT_TRUE(m.Tap("Guns/Info/Upgrade"));
        m.Step(1.5);
    }
    EXPECT_EQ(GameDatas::GetRankGun(GunID::miniGun), 5);
    // Both are checked, so a button that stayed visible beside the top-rank mark would fail.
    EXPECT_FALSE(m.Shown(kGuns + "Info/Upgrade"));
    EXPECT_TRUE(m.Shown(kGuns + "Info/Maximum"));
}

// ---- the stage-select board -----------------------------------------------------------------------------

TEST(StageSelect, ShowsTheStageAndPlaysThroughTheCurtainOnce) {
    MenuDriver m;
    // Three stars on stage 1 and two on stage 2 give the board a partly won stage to show, so that
    // both filled and unfilled marks can be checked.
    GameDatas::SetStarsStage(1, GameLevel::normal, 3);
    GameDatas::SetStarsStage(2, GameLevel::normal, 2);
    GameSetup::stageSelect = 2;
    GameSetup::gameMode = GameMode::normal;
    GameSetup::gameLevel = GameLevel::normal;
    // An empty loadout is what puts the Play button into its grey state further down.
    GameDatas::SetGunsUsed({});
    ASSERT_TRUE(Board_UIs::Instance);
    Board_UIs::Instance->OpenBoard("BoardSelectStage");
    m.Step(1);
    EXPECT_EQ(m.TextOf(kSelect + "Frame/TitlePlate/Title"), "Stage 2 - Normal");
    const std::string top = kSelect + "Frame/Body/Top/";
    // Two stars must fill the second star and leave the third empty. The mission ticks follow the
    // same count.
    EXPECT_TRUE(m.Shown(top + "Preview/Stars/Star2/Full"));
    EXPECT_FALSE(m.Shown(top + "Preview/Stars/Star3/Full"));
    EXPECT_TRUE(m.Shown(top + "Missions/Mission2/Tick/Check"));
    EXPECT_FALSE(m.Shown(top + "Missions/Mission3/Tick/Check"));

    // Without a gun the button is grey and only lights the guns that could go in.
    auto* play = m.Find(top + "Play")->Get<engine::Image>();
    // The image is kept so that the same button can be checked again once a gun is in.
    EXPECT_TRUE(play->grey);
    // The grey button must still take taps, as the press is what lights the usable guns. The scene
    // check after it shows that no battle was started.
    ASSERT_TRUE(m.Tap("Top/Play"));
    m.Step(1);
    EXPECT_EQ(m.Ask("state")["scene"], "MenuGallery");
    EXPECT_TRUE(GunCell(m, GunID::miniGun)->Find("Hint")->activeSelf());

    // The first tap selects the gun and the second inserts it. No time is stepped before the next
    // check, so the button has to recover within the tap itself.
    m.TapObject(GunCell(m, GunID::miniGun));
    m.TapObject(GunCell(m, GunID::miniGun));
    EXPECT_FALSE(play->grey) << "a gun in the loadout brings the button back at once";
    ASSERT_TRUE(m.Tap("Top/Play"));
    // The result is ignored on purpose: it does not matter whether the button can still be tapped
    // under the curtain, only that a single LoadingManager exists afterwards.
    m.Tap("Top/Play");  // a second press while the curtain closes loads nothing more
    EXPECT_EQ(m.Ask("find LoadingManager")["objects"].size(), 1u) << "the curtain closes first";
    m.Step(2.5);
    EXPECT_EQ(m.Ask("state")["scene"], "GamePlay");
    EXPECT_EQ(GameSetup::stageSelect, 2);
    EXPECT_EQ(GameSetup::gunsUsed(), std::vector<GunID>{GunID::miniGun});
}

TEST(StageSelect, OtherModesTakeTheirOwnMapListAndNoMissions) {
    MenuDriver m;
    // The mode has to be set before the board opens, since the board is filled from it.
    GameSetup::gameMode = GameMode::tryHero;
    GameSetup::stageSelect = 1;
    Board_UIs::Instance->OpenBoard("BoardSelectStage");
    m.Step(1);
    for (int i = 1; i <= 3; ++i) {
        std::string row = kSelect + "Frame/Body/Top/Missions/Mission" + std::to_string(i) + "/";
        // Outside the normal mode each mission row shows this filler text with its tick on,
        // whatever stars the player has.
        EXPECT_EQ(m.TextOf(row + "Text"), "-----***-----");
        EXPECT_TRUE(m.Shown(row + "Tick/Check"));
    }
    // The mode is static and would carry over into the tests that follow. The checks above are
    // expectations, which do not leave the test early, so this line is reached even when one
    // fails.
    GameSetup::gameMode = GameMode::normal;
}

// ---- the hero board ---------------------------------------------------------------------------------------

TEST(HeroBoard, LevelRankSkillsAndLineup) {
    MenuDriver m;
    GameDatas::SetGold(50000);
    GameDatas::SetEnergy(50000);
    GameDatas::SetLevelHero(HeroID::scarlett, 20);
    m.Open("Heroes");
    EXPECT_FALSE(m.Shown(kHero + "Frame/Body/Hero/Actions/Upgrade")) << "level 20 is the cap of rank 1";
    ASSERT_TRUE(m.Tap("Hero/Actions/UpgradeRank"));
    m.Step(0.5);
    EXPECT_EQ(GameDatas::GetRankHero(HeroID::scarlett), 2);
    // Raising the rank also lifts the hero over the cap, from level 20 to 21, with the experience
    // starting again at 0.
    EXPECT_EQ(GameDatas::GetLevelHero(HeroID::scarlett), 21);
    EXPECT_EQ(GameDatas::GetExpHero(HeroID::scarlett), 0);
    EXPECT_TRUE(m.Shown(kHero + "Frame/Body/Hero/Actions/Upgrade"));

    // A level costs the energy the missing experience would.
    const HeroDatabase* scarlett = ResourcesData::Instance().GetHeroDatabase(HeroID::scarlett);
    // Read at level 21 with no experience gathered, so the missing experience is the whole amount
    // for that level and equals the price.
    int price = scarlett->ExpForLevel(21);
    ASSERT_TRUE(m.Tap("Hero/Actions/Upgrade"));
    m.Step(0.5);
    EXPECT_EQ(GameDatas::Energy(), 50000 - price);
    EXPECT_EQ(GameDatas::GetLevelHero(HeroID::scarlett), 22);

    // Skill points: one a level, each skill capped at rank x 10; a reset gives them all back.
    auto* inv = m.Find("Boards/BoardHero")->Get<menus::HeroInventory>();
    // Written straight into the hero's data, past the board, so ShowHero has to redraw the panels
    // before the button can be tried at its limit.
    scarlett->SetLevelBasicStrength(20);
    inv->ShowHero(inv->heroInventoryItem);
    ASSERT_TRUE(m.Tap("Skills/Basic/Upgrade"));
    m.Step(0.3);
    EXPECT_EQ(scarlett->levelBasicStrength(), 20) << "rank 2 caps a skill at 20";
    // Only the presence of a notice is checked, not its wording.
    EXPECT_NE(m.Popup("BoardNotice"), "");
    m.ClosePopups();
    ASSERT_TRUE(m.Tap("Skills/Main/Upgrade"));
    m.Step(0.3);
    EXPECT_EQ(scarlett->levelMainSkill(), 1);
    // Level 22 gives 22 points; 20 are in the basic skill and 1 in the main skill, which leaves 1.
    EXPECT_EQ(m.TextOf(kHero + "Frame/Body/Skills/Points/Value"), "1");
    ASSERT_TRUE(m.Tap("Skills/Points/Reset"));
    m.Step(0.3);
    // The reset returns the 21 spent points to the 1 that was left, making 22 again.
    EXPECT_EQ(scarlett->pointsUpgradeSkill(), 22);

    // A third hero: the lineup picker replaces one of the two.
    GameDatas::UnlockHero(HeroID::drLancer);
    GameDatas::UnlockHero(HeroID::raptor);
    GameDatas::SetHeroesUsed({HeroID::scarlett, HeroID::drLancer});
    // The unlocks and the lineup were changed behind the open board, so it is set up again to show
    // them.
    inv->Setup();
    m.Step(0.3);
    m.TapObject(HeroCell(m, HeroID::raptor));
    m.Step(0.3);
    ASSERT_TRUE(m.Tap("Hero/Actions/Use"));
    m.Step(0.3);
    // Use opens the picker here because both places are taken.
    ASSERT_TRUE(m.Shown(kHero + "LineupPicker"));
    m.TapObject(m.Find(kHero + "LineupPicker/Frame/Rows/Row1"));
    m.Step(0.3);
    EXPECT_FALSE(m.Shown(kHero + "LineupPicker"));
    // Row1 held Scarlett. The newcomer does not take over her place in the order: Dr. Lancer moves
    // to the front and Raptor joins at the end.
    EXPECT_EQ(GameDatas::heroesUsed(), (std::vector<HeroID>{HeroID::drLancer, HeroID::raptor}));
    EXPECT_EQ(m.Ask("state")["errors"], nlohmann::json::array());
}

TEST(HeroBoard, ALockedHeroOffersItsTrialAndTheTrialEndsInTheStageSelect) {
    MenuDriver m;
    m.Open("Heroes");
    m.TapObject(HeroCell(m, HeroID::raptor));
    m.Step(0.3);
    EXPECT_FALSE(m.Shown(kHero + "Frame/Body/Hero/Actions/Unlock")) << "stage 6 not reached";
    EXPECT_TRUE(m.Shown(kHero + "Frame/Body/Hero/NoticeUnlock"));
    ASSERT_TRUE(m.Tap("Hero/Actions/Try"));
    m.Step(1);
    EXPECT_EQ(GameSetup::gameMode, GameMode::tryHero);
    // The trial hero is held in a list of its own, apart from the player's saved lineup.
    EXPECT_EQ(GameSetup::heroesUsedTryhero, std::vector<HeroID>{HeroID::raptor});
    EXPECT_TRUE(Board_UIs::Instance->IsBoardActive("BoardSelectStage"));
    GameSetup::gameMode = GameMode::normal;
}

// ---- every board at every screen shape ---------------------------------------------------------------------

TEST(MenuBoards, EveryBoardIsTidyAtEveryScreenShape) {
    // The height stays at 720 while the width gives 16:9, 4:3 and 21:9 screens.
    for (auto [w, h] : {std::pair{1280, 720}, {960, 720}, {1680, 720}}) {
        std::string size = std::to_string(w) + "x" + std::to_string(h);
        // The screen size is fixed when the driver is built, so each shape gets a new driver and
        // with it a new player.
        MenuDriver m(w, h);
        GameDatas::SetGold(99999);
        GameDatas::SetEnergy(99999);
        for (const char* board : {"SelectStage", "Heroes", "Inventory", "UpRank"}) {
            m.Open(board);
            m.ExpectTidy(size + " " + board);
            // The picture is only saved for viewing; the test checks that it was written and does
            // not compare it with anything.
            m.Shot(std::string("menus-") + board + "-" + size + ".png");
            // The board is closed again so that the next one can be opened from the gallery panel.
            m.Ask("key Escape");
            m.Step(0.5);
        }
        // The loop above saw the boards only as they first open, so the gun levels panel and the
        // items page are visited separately.
        m.Open("SelectStage");
        ASSERT_TRUE(m.Tap("Guns/Info/More"));
        m.Step(1);
        m.ExpectTidy(size + " gun levels");
        ASSERT_TRUE(m.Tap("Switch/Items"));
        m.Step(0.5);
        m.ExpectTidy(size + " items");
        m.Shot("menus-SelectStage-items-" + size + ".png");
        EXPECT_EQ(m.Ask("state")["errors"], nlohmann::json::array()) << size;
    }
}

}  // namespace

namespace {

// ---- the raptor offer and the stat bars -------------------------------------------------------------------

TEST(RaptorOffer, EnergyRaisesTheHeroToTheTargetAndShowsItOnTheHeroBoard) {
    // One level below the offer's target of 12 and one above it.
    for (int levelBefore : {7, 15}) {
        MenuDriver m;
        GameDatas::UnlockHero(HeroID::raptor);
        GameDatas::SetLevelHero(HeroID::raptor, levelBefore);
        const HeroDatabase* raptor = ResourcesData::Instance().GetHeroDatabase(HeroID::raptor);
        int price = 0;
        // From level 7 this sums the five steps 7 to 11. From level 15 the loop does not run, so
        // the price is 0 and the offer must go through with no energy at all.
        for (int l = levelBefore; l < 12; ++l) price += raptor->ExpForLevel(l);
        GameDatas::SetEnergy(price);
        m.Open("UpRank");
        ASSERT_TRUE(m.Tap("BoardUpRankHero/Frame/Body/Buy"));
        m.Step(1);
        EXPECT_EQ(GameDatas::Energy(), 0) << levelBefore;
        EXPECT_EQ(GameDatas::GetLevelHero(HeroID::raptor), std::max(levelBefore, 12)) << "a higher level is kept";
        // Rank 2 is expected in both cases, also when the level was already past the target.
        EXPECT_EQ(GameDatas::GetRankHero(HeroID::raptor), 2);
        EXPECT_TRUE(Board_UIs::Instance->IsBoardActive("BoardHero"));
        EXPECT_FALSE(Board_UIs::Instance->IsBoardOpening("BoardUpRankHero"));
        EXPECT_EQ(m.TextOf(kHero + "Frame/Body/Hero/Preview/Name"), "Raptor");
        EXPECT_EQ(raptor->levelBasicStrength(), 0) << "reading the panels leaves the skills as they were";
    }
}

TEST(StatBar, TheValuePicksTheFirstTierThatHoldsIt) {
    MenuDriver m;
    m.Open("SelectStage");
    auto* bar = m.Find(kGuns + "Info/Stats/Damage/Bar")->Get<menus::GunPropertyItem>();
    ASSERT_TRUE(bar);
    // Fixed limits replace the bar's own, so the expected fills below can be worked out by hand.
    bar->maxValues = {50, 100, 200};
    struct Case {
        float value;
        int tier;
        float fill;
    };
    // The fill is the value divided by the limit of its tier: 70 is over 50, so it falls in tier 1
    // and fills 70/100 = 0.7. A value equal to a limit still belongs to that tier, as 200 shows,
    // and 500 stays in the last tier at a full bar.
    for (Case c : {Case{20, 0, 0.4f}, Case{70, 1, 0.7f}, Case{120, 2, 0.6f}, Case{200, 2, 1.f}, Case{500, 2, 1.f}}) {
        bar->Setup(c.value);
        // Gives the fill animation time to arrive, as fillAmount is compared with its final value.
        m.Step(0.6);
        EXPECT_EQ(bar->currentFillIndex, c.tier) << c.value;
        EXPECT_FLOAT_EQ(bar->valueFill, c.fill) << c.value;
        // Tiers count from 0 but the Fill objects from 1, so tier 1 is drawn by Fill2 and the tier
        // below it by Fill1.
        auto* fill = m.Find(kGuns + "Info/Stats/Damage/Bar/Fill" + std::to_string(c.tier + 1))->Get<engine::Image>();
        EXPECT_FLOAT_EQ(fill->fillAmount, c.fill) << c.value;
        if (c.tier > 0) {
            auto* below = m.Find(kGuns + "Info/Stats/Damage/Bar/Fill" + std::to_string(c.tier))->Get<engine::Image>();
            EXPECT_FLOAT_EQ(below->fillAmount, 1.f) << "the tier below runs full first";
        }
    }
}

}  // namespace

namespace {

TEST(HeroBoard, UnlockingWithTheExactGoldOwnsTheHeroAtOnce) {
    MenuDriver m;
    GameDatas::SetStageCurrent(4);
    const HeroDatabase* lancer = ResourcesData::Instance().GetHeroDatabase(HeroID::drLancer);
    // The price is taken from the hero's own data, so the gold comes out at exactly 0 whatever the
    // hero costs.
    GameDatas::SetGold(lancer->goldUnlock);
    m.Open("Heroes");
    m.TapObject(HeroCell(m, HeroID::drLancer));
    m.Step(0.3);
    EXPECT_FALSE(m.Shown(kHero + "Frame/Body/Hero/Actions/Use"));
    ASSERT_TRUE(m.Tap("Hero/Actions/Unlock"));
    // A full second, so that the lock has finished its animation and is hidden when it is checked.
    m.Step(1);
    EXPECT_EQ(GameDatas::Gold(), 0);
    EXPECT_TRUE(lancer->unlocked());
    EXPECT_TRUE(m.Shown(kHero + "Frame/Body/Hero/Actions/Use"));
    EXPECT_FALSE(m.Shown(kHero + "Frame/Body/Hero/Actions/Try"));
    EXPECT_FALSE(m.Shown(kHero + "Frame/Body/Hero/Preview/Lock")) << "the lock springs open and is gone";
    ASSERT_TRUE(m.Tap("Hero/Actions/Use"));
    m.Step(0.3);
    // A new player has only Scarlett in the lineup, so the second place is free and the hero goes
    // in without the picker.
    EXPECT_EQ(GameDatas::heroesUsed(), (std::vector<HeroID>{HeroID::scarlett, HeroID::drLancer}));
}

}  // namespace

namespace {

TEST(HeroBoard, ASkillRowShowsItsRankAndTheDotsOfItsBand) {
    MenuDriver m;
    m.Open("Heroes");
    const std::string row = kHero + "Frame/Body/Skills/Basic/";
    auto* skill = m.Find(row.substr(0, row.size() - 1))->Get<menus::HeroInventorySkill>();
    ASSERT_TRUE(skill);
    struct Case {
        int level;
        const char* rank;
        int dots;
    };
    // Each rank is a band of ten levels. Level 25 is past two full bands, so it shows rank 3 with
    // 5 dots, while level 20 still belongs to rank 2 with all 10 lit. Level 0 shows rank 1 with no
    // dots.
    for (Case c : {Case{0, "1", 0}, Case{1, "1", 1}, Case{10, "1", 10}, Case{11, "2", 1}, Case{20, "2", 10}, Case{25, "3", 5}}) {
        // The row is filled directly, so any level can be shown without giving the hero the points
        // for it.
        skill->Setup({}, c.level, "name", "describe", "short", true, nullptr);
        EXPECT_EQ(m.TextOf(row + "RankPlate/Rank"), c.rank) << c.level;
        int lit = 0;
        // activeSelf counts as 1 or 0, so the sum is the number of lit dots.
        for (auto* dot : m.Find(row + "Dots")->children()) lit += dot->Find("Full")->activeSelf();
        EXPECT_EQ(lit, c.dots) << c.level;
    }
}

}  // namespace

namespace {

TEST(MenuBoards, EscapeClosesAPanelOverTheBoardBeforeTheBoard) {
    MenuDriver m;
    m.Open("SelectStage");
    ASSERT_TRUE(m.Tap("Guns/Info/More"));
    m.Step(0.3);
    ASSERT_TRUE(m.Shown(kGuns + "Detail"));
    m.Ask("key Escape");
    m.Step(0.2);
    EXPECT_FALSE(m.Shown(kGuns + "Detail"));
    // One press may close only the topmost layer, so the board has to be open still after its
    // panel has gone.
    EXPECT_TRUE(Board_UIs::Instance->IsBoardOpening("BoardSelectStage"));
    m.Ask("key Escape");
    m.Step(0.2);
    EXPECT_FALSE(Board_UIs::Instance->IsBoardOpening("BoardSelectStage"));

    // The same order is checked on the hero board, whose panel is a different one.
    m.Open("Heroes");
    ASSERT_TRUE(m.Tap("Skills/Main/Info"));
    m.Step(0.2);
    ASSERT_TRUE(m.Shown(kHero + "SkillInfo"));
    m.Ask("key Escape");
    m.Step(0.2);
    EXPECT_FALSE(m.Shown(kHero + "SkillInfo"));
    EXPECT_TRUE(Board_UIs::Instance->IsBoardOpening("BoardHero"));
}

}  // namespace
