// Guns in a running battle, played through the pointer as a player plays them: building from the gun bar,
// the built-gun panel's upgrade, sale and repair, what never charges twice, and the gun's own rules
// (damage, prices, hellfire, skill, stacked states, the attack loop).
#include "battle/GameSetup.h"
#include "battle/GunInfoTable.h"
#include "battle/WorldLabels.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/Effects.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Vip.h"
#include "support/DrivenBattle.h"
#include "units/GunAttack.h"
#include "units/GunPowers.h"
#include "units/GunStates.h"
#include "units/GunUpgrade.h"

namespace {

/// A battle on stage 3 at the normal level, just after its opening, driven by pointer commands.
class GunBattle : public DrivenBattle {
protected:
    // Only the seed is named, so every other field of the plan keeps its default value.
    Plan Battle() const override { return {.seed = 3}; }

    GunTableItem* Slot(GunID id) { return GunTable::Instance()->GetGunTableItem(id); }
    GunPoint* Point(const std::string& name) { return Map::GetGunPoint(name); }
    /// Drags the mini gun's slot onto a point; answers the gun that stands there afterwards, if any.
    Gun* BuildMiniGun(GunPoint* p) {
        // The answer is read from the point and not from the drag. A drop that is refused because
        // a gun already stands there still returns that older gun, so a non-null result alone
        // doesn't prove that something was built; compare the money or ActiveGuns() as well.
        Drag(UiCenter(Slot(GunID::miniGun)->gameObject()), ScreenOf(p->gameObject()));
        return p->gun() ? p->gun()->Get<Gun>() : nullptr;
    }
    // The button is looked up by name but pressed at its place on the screen, so the tap takes the
    // same pointer route as a player's. The lookup is dereferenced at once, so the name must exist
    // in the panel.
    void TapButton(const std::string& name) { Tap(UiCenter(GunInfoTable::Instance()->GetButton(name)->gameObject())); }
    int Money() { return GamePlay_Data::Money(); }
    size_t ActiveGuns() {
        size_t n = 0;
        // Guns put back in the pool are switched off and add 0 here, so the sum counts just the
        // guns in play, including one still held by the pointer.
        for (Gun* g : d_->game().engine().scene().FindObjectsOfType<Gun>()) n += g->gameObject().activeInHierarchy();
        return n;
    }
};

TEST_F(GunBattle, BuildingChargesThePriceOnceAndOnlyOnAFreeShownPoint) {
    GunPoint* p = Point("Point3");
    ASSERT_NE(p, nullptr);
    // The price is checked as a difference from this amount, so the test doesn't depend on what
    // the stage hands out at the start. Every later check expects the same 100 less, because just
    // the first drop may charge.
    int before = Money();
    Gun* gun = BuildMiniGun(p);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(Money(), before - 100);
    EXPECT_TRUE(gun->pushOnLand);
    EXPECT_EQ(gun->gun_Data()->cost, 100);
    EXPECT_EQ(gun->gun_Data()->level, 1);
    EXPECT_TRUE(p->IsDeactivate());
    EXPECT_EQ(engine::Time::timeScale, 1.f) << "placing slowed the battle and the drop gave it back";

    // A drop on the gun already standing there, on open ground, or outside the map, builds nothing and
    // charges nothing; the dragged gun goes back to the pool.
    BuildMiniGun(p);
    Drag(UiCenter(Slot(GunID::miniGun)->gameObject()), {560, 330});
    Drag(UiCenter(Slot(GunID::miniGun)->gameObject()), {-200, -200});
    EXPECT_EQ(Money(), before - 100);
    // The one gun is the first. A dragged gun that was refused but left active in the scene would
    // raise this to 2 or more even though the money is right.
    EXPECT_EQ(ActiveGuns(), 1u);
    // Taps on the map, on a free point and outside the screen build nothing.
    Tap(ScreenOf(Point("Point4")->gameObject()));
    Tap({-50, 900});
    EXPECT_EQ(Money(), before - 100);
    EXPECT_FALSE(Point("Point4")->occupied());

    // A point whose marker is hidden (the map shows only the highlighted ones) takes no gun, though it is
    // free; a switched-off one neither.
    std::vector<GunPoint*> only{Point("Point6")};
    // Point5 is left out of the list, so its marker is hidden while the point itself stays free
    // and switched on. That isolates the hidden marker as the reason for the refusal.
    Map::HighLightGunPoint(&only);
    Drag(UiCenter(Slot(GunID::miniGun)->gameObject()), ScreenOf(Point("Point5")->gameObject()));
    EXPECT_FALSE(Point("Point5")->occupied());
    // Point6 is the one on the highlighted list, so here the refusal comes from switching it off
    // and not from the list.
    Point("Point6")->Activate(false);
    Drag(UiCenter(Slot(GunID::miniGun)->gameObject()), ScreenOf(Point("Point6")->gameObject()));
    EXPECT_FALSE(Point("Point6")->occupied());
    EXPECT_EQ(Money(), before - 100);
}

TEST_F(GunBattle, TheBarOnlyBuildsWhatTheMoneyCovers) {
    GunTableItem* slot = Slot(GunID::miniGun);
    // 100 and 99 sit on either side of the mini gun's price of 100. No frame is stepped between
    // setting the money and reading the slot, so the slot has to follow the money at once.
    GamePlay_Data::SetMoney(100);
    EXPECT_TRUE(slot->active) << "money equal to the price is enough";
    GamePlay_Data::SetMoney(99);
    EXPECT_FALSE(slot->active);
    EXPECT_TRUE(slot->gameObject().Find("Base/Icon")->Get<engine::Image>()->grey);
    EXPECT_FALSE(BuildMiniGun(Point("Point3")));
    EXPECT_EQ(Money(), 99);
    EXPECT_EQ(ActiveGuns(), 0u);
    // Cheapest first; the slots beyond the guns in use are hidden.
    std::vector<int> prices;
    // Children that are switched off are skipped, so the final count also proves that the bar
    // shows exactly one slot for each entry of gunTableItems. Two guns of equal price next to each
    // other still pass as sorted.
    for (engine::GameObject* c : GunTable::Instance()->gameObject().children())
        if (c->activeSelf()) prices.push_back(c->Get<GunTableItem>()->price);
    EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end()));
    EXPECT_EQ(prices.size(), GunTable::Instance()->gunTableItems.size());
}

TEST_F(GunBattle, TheRangeCircleIsTheGunsReachWhileDraggedBuiltAndUpgradedAtAnyZoom) {
    // The circle's drawn radius on the screen, and the finder's range seen through the same camera.
    auto ring = [&](Gun* g) {
        auto* sprite = g->range()->Get<engine::Sprite>();
        // Each length runs from the gun's centre to a point shifted along x, one by half the
        // sprite's width and the other by the finder's range. Both are projected before measuring,
        // so the results are screen distances at the current zoom and can be compared directly.
        Vec2 c = g->transform().position2();
        float drawn = glm::length(ScreenOf(Vec3{c.x + sprite->WorldSize().x / 2, c.y, 0}) - ScreenOf(Vec3{c, 0}));
        float reach = glm::length(ScreenOf(Vec3{c.x + g->Get<Gun_FindTarget>()->range(), c.y, 0}) -
                                  ScreenOf(Vec3{c, 0}));
        return std::pair{drawn, reach};
    };
    GunPoint* p = Point("Point3");
    // Both ends of the drag are worked out once, before any zoom, and used again in the second
    // pass.
    Vec2 from = UiCenter(Slot(GunID::miniGun)->gameObject()), to = ScreenOf(p->gameObject());
    for (float wheel : {0.f, 3.f}) {
        // The commas keep all three commands under the condition. The pointer moves over the point
        // before the wheel turns, and the second that follows gives the zoom time to act before
        // anything is measured.
        if (wheel > 0) Send(fmt::format("move {} {}", to.x, to.y)), Send(fmt::format("wheel {}", wheel)), Send("step 1");
        // The first drag of a fresh gun from its slot, held over the point.
        Send(fmt::format("press {} {}", from.x, from.y));
        // Six even moves, the last one landing exactly on the target: from x 100 to x 700 the
        // pointer passes 200, 300, 400, 500, 600 and 700. The button stays down throughout, so the
        // gun is still being dragged when it is measured.
        for (int i = 1; i <= 6; ++i) Send(fmt::format("move {} {}", from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
        Gun* dragged = nullptr;
        // In the second pass the gun built by the first already stands on the point. pushOnLand is
        // true for that one, so the filter picks the gun still in the hand.
        for (Gun* g : scene().FindObjectsOfType<Gun>())
            if (g->gameObject().activeInHierarchy() && !g->pushOnLand) dragged = g;
        ASSERT_NE(dragged, nullptr);
        ASSERT_TRUE(dragged->range()->gameObject().activeInHierarchy());
        auto [drawn, reach] = ring(dragged);
        // Without this floor the comparison below would pass for a circle and a reach that are
        // both zero, since its tolerance is a share of the reach.
        EXPECT_GT(reach, 100.f) << "zoom " << wheel;
        // The tolerance scales with the reach: for 200 pixels the drawn circle may be off by 6.
        EXPECT_NEAR(drawn, reach, reach * 0.03f) << "while dragged, zoom " << wheel;
        // The first release builds the gun that the second half of the test uses. The second falls
        // on an occupied point and leaves that gun where it is.
        Send("release"), Send("step 0.2");
    }
    Gun* gun = p->gun() ? p->gun()->Get<Gun>() : nullptr;
    ASSERT_NE(gun, nullptr);
    for (int level = 1; level <= 4; ++level) {
        if (level > 1) gun->gun_Data()->SetLevel(level);
        Tap(ScreenOf(gun->gameObject()));
        ASSERT_TRUE(gun->range()->gameObject().activeInHierarchy());
        auto [drawn, reach] = ring(gun);
        EXPECT_NEAR(drawn, reach, reach * 0.03f) << "built at level " << level;
        // A tap away from the panel closes it, so the next round opens it afresh and the circle is
        // shown anew for the new level.
        Tap({640, 700});
    }
}

TEST_F(GunBattle, ThePanelUpgradesSellsAndRepairsWithoutEverChargingTwice) {
    Gun* gun = BuildMiniGun(Point("Point3"));
    ASSERT_NE(gun, nullptr);
    Gun_Data* data = gun->gun_Data();
    Gun_Upgrade* up = gun->Get<Gun_Upgrade>();
    // Set after the build, so the 100 paid for the gun is already out of the sums: 1000 less 140
    // leaves 860, and less 70 leaves 790.
    GamePlay_Data::SetMoney(1000);
    Tap(ScreenOf(gun->gameObject()));
    ASSERT_EQ(GunInfoTable::GetGunObj(), &gun->gameObject());
    EXPECT_TRUE(gun->range()->gameObject().activeSelf()) << "the panel shows the gun's range";

    // The first tap starts the timed upgrade at the next level's price and adds the build price to the
    // money put in; the second, while it runs, finishes it at once for half the price.
    TapButton("ButtonUpgradeLevel");
    EXPECT_EQ(Money(), 1000 - 140);
    EXPECT_TRUE(up->upgrading);
    EXPECT_EQ(data->cost, 200);
    EXPECT_EQ(GunInfoTable::Instance()->PriceUpgrade(), 70);
    TapButton("ButtonUpgradeLevel");
    EXPECT_EQ(Money(), 1000 - 140 - 70);
    EXPECT_FALSE(up->upgrading);
    EXPECT_EQ(data->level, 2);
    EXPECT_EQ(data->cost, 200) << "finishing now adds nothing to the money put in";
    EXPECT_TRUE(gun->Get<Gun_HellFire>()->HasHellFire()) << "the first hellfire is ready at level 2";

    // Repair: with enough money in full; with half the price, half the missing health for all the money.
    auto* health = gun->Get<Base_Healthy>();
    health->TakeDamage(nullptr, health->maxHp() / 2);
    int fix = data->costFix();
    // Half the health is missing and 70 % of the 200 put in counts, so the repair costs 0.5 x 0.7
    // x 200 = 70.
    EXPECT_EQ(fix, int(0.5f * 0.7f * 200));
    int money = Money();
    TapButton("ButtonFix");
    EXPECT_EQ(Money(), money - fix);
    EXPECT_FLOAT_EQ(health->currentHp(), health->maxHp());
    TapButton("ButtonFix");
    EXPECT_EQ(Money(), money - fix) << "a full gun costs nothing to repair";
    health->TakeDamage(nullptr, health->maxHp() / 2);
    float missing = health->maxHp() - health->currentHp();
    // The gun is again at half health, so the full price is 70 and the player is given 35.
    GamePlay_Data::SetMoney(data->costFix() / 2);
    // Taken before the tap, because the repair changes both the money and the price. Here it is 35
    // / 70 = 0.5, so half of the missing health must still be missing afterwards.
    float paidShare = float(Money()) / float(data->costFix());
    TapButton("ButtonFix");
    EXPECT_EQ(Money(), 0);
    EXPECT_NEAR(health->maxHp() - health->currentHp(), missing * (1 - paidShare), 0.01f);

    // Sale: the confirmation, then 70 % of the money put in, once; the panel closes with the gun.
    TapButton("ButtonSell");
    EXPECT_TRUE(GunInfoTable::Instance()->gameObject().Find("Panel/ConfirmSell")->activeSelf());
    // The position is kept because the sale closes the panel, and the second tap has to land on
    // the same spot once the button is gone.
    engine::Vec2 yes = UiCenter(GunInfoTable::Instance()->GetButton("ButtonSellYes")->gameObject());
    Tap(yes);
    // The partial repair left the money at 0, so the whole amount is the sale: 70 % of 200 is 140.
    // What was spent on repairs and on finishing the upgrade early is not part of the 200.
    EXPECT_EQ(Money(), 140);
    EXPECT_EQ(GunInfoTable::GetGunObj(), nullptr);
    EXPECT_FALSE(Point("Point3")->occupied());
    EXPECT_FALSE(gun->gameObject().activeSelf()) << "back in the pool";
    Tap(yes);
    EXPECT_EQ(Money(), 140) << "a second tap where the button was sells nothing";

    // The next gun built there is the pooled one again, fresh at level 1 with only its price put in.
    GamePlay_Data::SetMoney(500);
    Gun* again = BuildMiniGun(Point("Point3"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->gun_Data()->level, 1);
    EXPECT_EQ(again->gun_Data()->cost, 100);
    // The gun sold above had its first hellfire ready, so one carried over through the pool would
    // show here.
    EXPECT_FALSE(again->Get<Gun_HellFire>()->HasHellFire());
}

TEST_F(GunBattle, ARepairTooSmallToCostAnythingIsFree) {
    Gun* gun = BuildMiniGun(Point("Point3"));
    ASSERT_NE(gun, nullptr);
    Tap(ScreenOf(gun->gameObject()));
    ASSERT_EQ(GunInfoTable::GetGunObj(), &gun->gameObject());
    auto* health = gun->Get<Base_Healthy>();
    health->TakeDamage(nullptr, health->maxHp() * 0.01f);
    // Makes sure the small damage really landed; on a full gun the free repair below would prove
    // nothing.
    ASSERT_LT(health->currentHp(), health->maxHp());
    // 0.01 x 0.7 x 100 is 0.7, which is cut down to 0. A price of 0 therefore doesn't mean that
    // the gun is whole, and the repair must still go ahead.
    ASSERT_EQ(gun->gun_Data()->costFix(), 0) << "1 % of a 100 gun rounds down to nothing";
    int money = Money();
    TapButton("ButtonFix");
    EXPECT_FLOAT_EQ(health->currentHp(), health->maxHp());
    EXPECT_EQ(Money(), money);
}

TEST_F(GunBattle, ATouchOutsideThePanelClosesIt) {
    Gun* gun = BuildMiniGun(Point("Point3"));
    Tap(ScreenOf(gun->gameObject()));
    ASSERT_EQ(GunInfoTable::GetGunObj(), &gun->gameObject());
    Tap(UiCenter(*GunInfoTable::Instance()->gameObject().Find("Panel/Name")));
    EXPECT_EQ(GunInfoTable::GetGunObj(), &gun->gameObject()) << "a touch on the panel keeps it";
    Tap({640, 700});
    EXPECT_EQ(GunInfoTable::GetGunObj(), nullptr);
    EXPECT_FALSE(gun->range()->gameObject().activeSelf());
    // Locked by a tutorial, taps change nothing.
    GunInfoTable::Instance()->Lock(true);
    // The panel was closed before the lock, so this shows that a locked panel doesn't open.
    // Whether a lock would keep an open one open isn't covered.
    Tap(ScreenOf(gun->gameObject()));
    EXPECT_EQ(GunInfoTable::GetGunObj(), nullptr);
}

TEST_F(GunBattle, AnOrderIconTappedOnThePanelAimsTheGunSoAndNamesTheOrder) {
    Gun* gun = BuildMiniGun(Point("Point3"));
    Tap(ScreenOf(gun->gameObject()));
    ASSERT_EQ(GunInfoTable::GetGunObj(), &gun->gameObject());
    GameObject* row = GunInfoTable::Instance()->gameObject().Find("Panel/Targets");
    auto* chosen = row->Find("Chosen")->Get<engine::Text>();
    auto* finder = gun->Get<Gun_FindTarget>();
    EXPECT_EQ(chosen->text, language::LanguageManager::GetText("gun_targetNearest"));
    struct Case {
        const char* icon;
        TypeFindTarget order;
        const char* word;
    };
    // The gun starts on the nearest order, so that one comes last: tried first, it would pass even
    // if the tap did nothing. In this sequence each tap has to change the order.
    for (Case c : {Case{"Target3", TypeFindTarget::strongest, "gun_targetStrongest"},
                   {"Target1", TypeFindTarget::exitMost, "gun_targetExitMost"},
                   {"Target0", TypeFindTarget::nearest, "gun_targetNearest"}}) {
        Tap(UiCenter(*row->Find(c.icon)));
        EXPECT_EQ(finder->typeFindTarget, c.order) << c.icon;
        EXPECT_EQ(chosen->text, language::LanguageManager::GetText(c.word)) << c.icon;
        EXPECT_EQ(row->Find(c.icon)->Get<engine::Image>()->edgeWidth, 2.f) << "the chosen icon is ringed";
        EXPECT_EQ(GunInfoTable::GetGunObj(), &gun->gameObject()) << "the panel stays open";
    }
}

TEST_F(GunBattle, DamageAndPricesComposeAsTheDataSays) {
    // The rank is set before the gun is built, so the gun starts its life with it.
    GameDatas::SetRankGun(GunID::miniGun, 5);
    Gun* gun = BuildMiniGun(Point("Point3"));
    ASSERT_NE(gun, nullptr);
    auto* attack = gun->Get<Gun_Attack>();
    auto* hell = gun->Get<Gun_HellFire>();
    // The VIP share is read from the running game and not written in. With a share of 0 the figure
    // is 12 x 1.6 = 19.2, which hellfire doubles to 38.4.
    float level1 = 12 * 1.6f * (1 + VipBenefit::current().ratioPowerOfGun);
    EXPECT_NEAR(attack->damage(), level1, 1e-4);
    // The flag is set by hand to test the arithmetic alone, without loading or launching a
    // hellfire. It is therefore cleared by hand further down as well.
    hell->isHellFiring = true;
    EXPECT_NEAR(attack->damage(), level1 * 2, 1e-4);
    EXPECT_NEAR(attack->timeAttack(), 0.25f / 1.5f, 1e-5);
    gun->Get<Gun_Dizzy>()->Dizzy(3);
    // Hellfire is still on, so its doubling and the halving cancel out and the result is the plain
    // level 1 damage again.
    EXPECT_NEAR(attack->damage(), level1, 1e-4) << "hacked halves it";
    hell->isHellFiring = false;

    Gun_Data* data = gun->gun_Data();
    struct Case { int cost; float share; int sell, fix; };
    // Both prices drop their fraction. For 101 the sale is 70.7, so 70; at 30 % health the repair
    // is 0.7 x 0.7 x 101 = 49.49, so 49. A gun at full health costs 0 to repair.
    for (Case c : {Case{200, 1, 140, 0}, Case{200, 0.5f, 140, 70}, Case{101, 0.3f, 70, 49}}) {
        data->cost = c.cost;
        auto* h = gun->Get<Base_Healthy>();
        h->SetCurrentHp(h->maxHp() * c.share);
        EXPECT_EQ(data->costSell(), c.sell) << c.cost;
        EXPECT_EQ(data->costFix(), c.fix) << c.cost << " at " << c.share;
    }
    EXPECT_FALSE(data->IsMaxLevel());
    // The last case above left the gun at 30 % health, so the refill checked below is a real
    // change.
    data->SetLevel(4);
    EXPECT_TRUE(data->IsMaxLevel());
    EXPECT_FLOAT_EQ(gun->Get<Base_Healthy>()->currentHp(), gun->Get<Base_Healthy>()->maxHp()) << "a level refills";
}

TEST_F(GunBattle, HellfireSkillAndStackedStatesKeepTheirTimes) {
    GameDatas::SetRankGun(GunID::miniGun, 4);
    Gun* gun = BuildMiniGun(Point("Point3"));
    ASSERT_NE(gun, nullptr);
    auto* hell = gun->Get<Gun_HellFire>();
    auto* skill = gun->Get<Gun_Skill>();
    auto* health = gun->Get<Base_Healthy>();
    EXPECT_FALSE(hell->HasHellFire()) << "locked at level 1";
    hell->Action();
    EXPECT_FALSE(hell->IsHellFiring());

    gun->gun_Data()->SetLevel(2);
    Send("step 0.1");
    ASSERT_TRUE(hell->HasHellFire());
    auto* off = gun->Get<Gun_Deactivate>();
    off->Deactivate(1);
    hell->Action();
    EXPECT_FALSE(hell->IsHellFiring()) << "a switched-off gun cannot fire it";
    Send("step 1.1");
    // The attempt refused while the gun was switched off didn't use up the hellfire: it fires now
    // with no new load in between.
    hell->Action();
    EXPECT_TRUE(hell->IsHellFiring());
    EXPECT_FALSE(hell->HasHellFire());
    // Starts false, so the check after the loop also fails when no such text appears at all.
    bool whitePower = false;
    for (TextPop* pop : d_->game().engine().scene().FindObjectsOfType<TextPop>())
        if (auto* t = pop->gameObject().GetInChildren<engine::Text>(true); t && t->text == "+Power") {
            whitePower = t->color.r == 1 && t->color.g == 1 && t->color.b == 1;
            auto* where = pop->Get<WorldLabel>();
            ASSERT_NE(where, nullptr);
            // The label's world point is compared, not its own position, and only in x, because
            // the text moves upward.
            EXPECT_NEAR(where->worldPoint().x, gun->transform().position().x, 0.01f) << "it rises from the gun";
        }
    EXPECT_TRUE(whitePower) << "the hellfire shows \"+Power\" in white";
    float hp = health->currentHp();
    health->TakeDamage(nullptr, 50);
    EXPECT_EQ(health->currentHp(), hp) << "no damage while a hellfire runs";
    Send("step 6.1");
    EXPECT_FALSE(hell->IsHellFiring());
    // The load runs from the end of the hellfire, not from its launch: 6.1 + 17 = 23.1 s have
    // passed since the launch, more than the 18 s load, and it must still not be ready.
    Send("step 17");
    EXPECT_FALSE(hell->HasHellFire()) << "level 2 loads for 18 s";
    Send("step 1.2");
    EXPECT_TRUE(hell->HasHellFire());

    // 40 s is longer than the 30 s in which a rank 5 gun loads its skill, so the missing skill is
    // down to the rank and not to a lack of time.
    Send("step 40");
    EXPECT_FALSE(skill->HasSkill()) << "rank 4 never loads a skill";

    // Hacked for 3 s at 0 and for 3 s at 2: one effect and one sound, hacked until 5.
    auto* dizzy = gun->Get<Gun_Dizzy>();
    auto& pool = *PoolingManager::Instance();
    size_t madeBefore = pool.MadeCount("fx/guns/GunHacked");
    dizzy->Dizzy(3);
    Send("step 2");
    dizzy->Dizzy(3);
    // The pool makes an effect just when it has none to reuse. From 0 the count goes to 1, and
    // from 1 or more it stays as it was; the second hack, coming while the first still runs, may
    // never add another.
    EXPECT_EQ(pool.MadeCount("fx/guns/GunHacked"), madeBefore + (madeBefore ? 0 : 1));
    // This reaches 4.9 s and the next step 5.1 s. The first hack alone would have ended at 3 s,
    // and adding the two times together would last until 6 s, so both of those rules would fail
    // here.
    Send("step 2.9");
    EXPECT_TRUE(dizzy->IsDizzy());
    Send("step 0.2");
    EXPECT_FALSE(dizzy->IsDizzy());
    // Sold while hacked, it comes back clean.
    dizzy->Dizzy(10);
    // The gun returns to the pool and isn't deleted, which is why its components can still be read
    // below. The hellfire was loaded at this point, so finding none afterwards shows that the sale
    // cleared it.
    gun->DestroyGun();
    EXPECT_EQ(dizzy->count, 0);
    EXPECT_FALSE(hell->HasHellFire());
    EXPECT_FALSE(hell->AutoHellFire);
}

TEST_F(GunBattle, ARankFiveGunLoadsItsSkillAndUsesItOnItsOwn) {
    GameDatas::SetRankGun(GunID::miniGun, 5);
    Gun* gun = BuildMiniGun(Point("Point3"));
    ASSERT_NE(gun, nullptr);
    auto* skill = gun->Get<Gun_Skill>();
    EXPECT_FALSE(skill->HasSkill()) << "no free first skill";
    Send("step 29.5");
    // Both states are asked because the gun uses a loaded skill by itself: by the time of the
    // check it may already have gone from ready to running.
    EXPECT_FALSE(skill->HasSkill() || skill->IsSkilling()) << "a load takes the full 30 s";
    Send("step 1");
    EXPECT_TRUE(skill->HasSkill() || skill->IsSkilling());
}

TEST_F(GunBattle, TheAttackLoopWaitsAfterTheBuildThenKillsWhatComesInRange) {
    Gun* gun = BuildMiniGun(Point("Point3"));
    ASSERT_NE(gun, nullptr);
    auto* attack = gun->Get<Gun_Attack>();
    EXPECT_FALSE(attack->delayActionComplete);
    Send("step 1.3");
    EXPECT_TRUE(attack->delayActionComplete);
    EXPECT_TRUE(attack->canAction());
    // Called on the gun directly, so neither the panel nor the player's money takes part in this
    // level-up.
    gun->Get<Gun_Upgrade>()->Upgrade();
    EXPECT_FALSE(attack->canAction()) << "silent while it levels up";
    // The percent stands over the gun on the interface, from 0 up, and goes with the level-up.
    auto* progress = gun->gameObject().GetInChildren<GunUpgradeProgressObject>(true);
    ASSERT_NE(progress, nullptr);
    engine::GameObject* label = progress->label();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->activeInHierarchy());
    EXPECT_EQ(label->GetInChildren<engine::Text>(true)->text, "0%");
    Send("step 1");
    const std::string halfway = label->GetInChildren<engine::Text>(true)->text;
    EXPECT_NE(halfway, "0%");
    auto* where = label->Get<WorldLabel>();
    ASSERT_NE(where, nullptr);
    EXPECT_NEAR(where->worldPoint().x, gun->transform().position().x, 0.01f) << "it follows the gun";
    // 2.1 s after the start the level-up is over but its label is still up; one second later the
    // label is gone and the gun may attack again.
    Send("step 1.1");
    EXPECT_TRUE(label->activeSelf()) << "the completed level-up shows its 100 percent a moment";
    EXPECT_EQ(label->GetInChildren<engine::Text>(true)->text, "100%");
    Send("step 1");
    EXPECT_FALSE(label->activeSelf());
    EXPECT_TRUE(attack->canAction());
    EXPECT_EQ(gun->gun_Data()->level, 2);
    EXPECT_TRUE(gun->IsVisible());
}

TEST(GunAutoplay, WinsStageThreeNormalFromTheSameSeedEveryTime) {
    std::vector<json> ends;
    for (int run = 0; run < 2; ++run) {
        // Each run gets fresh options with the same seed, so nothing saved by the first run can
        // influence the second.
        GameOptions o = DrivenBattle::FreshOptions(3);
        {
            Driver d(o);
            json b = json::parse(d.Execute("battle normal 3 normal"));
            ASSERT_TRUE(b["ok"].get<bool>()) << b.dump();
            json a = json::parse(d.Execute("autoplay"));
            ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
            EXPECT_EQ(a["won"], true) << a.dump();
            ends.push_back(json::parse(d.Execute("state")));
        }
        // The inner braces end the driver's life first, so its data folder is removed when the
        // game no longer uses it.
        std::filesystem::remove_all(o.data);
    }
    // Both entries exist here, because a failed ASSERT inside the loop leaves the test before this
    // line.
    EXPECT_EQ(ends[0]["hash"], ends[1]["hash"]);
    EXPECT_TRUE(ends[0]["errors"].empty()) << ends[0].dump();
}

TEST_F(GunBattle, TheHardLevelBarsAMarkedPointOfTheMapAndNoGunLandsThere) {
    Send("battle normal 3 hard");
    Send("step 2");
    // Looked up after the new battle has started, so the pointer belongs to the map now loaded and
    // not to the battle the fixture opened with.
    GunPoint* barred = Point("Point8");
    ASSERT_NE(barred, nullptr);
    EXPECT_TRUE(barred->IsDeactivate());
    EXPECT_TRUE(barred->gameObject().Find("Off")->activeSelf());
    // A neighbour without the mark stays usable, so the hard level bars single points and not the
    // whole map.
    EXPECT_FALSE(Point("Point7")->IsDeactivate());
    int money = Money();
    EXPECT_EQ(BuildMiniGun(barred), nullptr);
    EXPECT_EQ(Money(), money);
    EXPECT_EQ(ActiveGuns(), 0u);
}

TEST(GunPoints, APointMarkedForTheHardLevelIsOffOnlyThere) {
    struct Case { GameMode mode; GameLevel level; bool usable; };
    // Just normal mode at the hard level turns the point off. The very hard row shows that the
    // level is matched exactly and is no threshold, and the tournament row that the mode counts
    // too.
    for (Case c : {Case{GameMode::normal, GameLevel::hard, false}, Case{GameMode::normal, GameLevel::normal, true},
                   Case{GameMode::normal, GameLevel::veryHard, true}, Case{GameMode::tournament, GameLevel::hard, true}}) {
        GameOptions o = DrivenBattle::FreshOptions(3);
        {
            Driver d(o);
            json b = json::parse(d.Execute("scene Proof"));
            ASSERT_TRUE(b["ok"].get<bool>()) << b.dump();
            // Mode and level are set after the scene has loaded and before Start() is called by
            // hand below, so that call decides with the values of this case.
            GameSetup::gameMode = c.mode;
            GameSetup::gameLevel = c.level;
            auto& scene = d.game().engine().scene();
            GunPoint* p = GunPoint::All(scene).front();
            p->Get<GunPoint_DeactivateHardMode>()->deactivate = true;
            p->Get<GunPoint_DeactivateHardMode>()->Start();
            EXPECT_EQ(!p->IsDeactivate(), c.usable) << NameOf(c.mode) << " " << NameOf(c.level);
            EXPECT_EQ(p->gameObject().Find("Off")->activeSelf(), !c.usable);
        }
        // These two are static and outlive the driver, so they are put back before the next case
        // or test can inherit them.
        GameSetup::gameMode = GameMode::normal;
        GameSetup::gameLevel = GameLevel::normal;
        std::filesystem::remove_all(o.data);
    }
}

}  // namespace

TEST_F(GunBattle, AGunSoldMidUpgradeComesBackFromThePoolWithoutItsProgressLabel) {
    Gun* gun = BuildMiniGun(Point("Point3"));
    ASSERT_NE(gun, nullptr);
    GamePlay_Data::SetMoney(1000);
    Tap(ScreenOf(gun->gameObject()));
    TapButton("ButtonUpgradeLevel");
    Send("step 0.5");
    auto* label = gun->gameObject().GetInChildren<GunUpgradeProgressObject>(true);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->shown);
    // Half a second in, the level-up has begun to count but isn't finished. Without a percent
    // above 0 on show, the checks after the sale would have nothing to clear.
    ASSERT_GT(label->percent, 0);

    TapButton("ButtonSell");
    Tap(UiCenter(GunInfoTable::Instance()->GetButton("ButtonSellYes")->gameObject()));
    ASSERT_FALSE(gun->gameObject().activeSelf());
    Gun* again = BuildMiniGun(Point("Point3"));
    // Being the same object is what makes the rest valid: the label pointer fetched before the
    // sale still belongs to the gun now standing there.
    ASSERT_EQ(again, gun) << "the pooled gun is built again";
    EXPECT_FALSE(again->Get<Gun_Upgrade>()->upgrading);
    EXPECT_EQ(again->gun_Data()->level, 1);
    EXPECT_FALSE(label->shown) << "the dropped level-up leaves no percent over the new gun";
    // A gun may have no label object at all, in which case there is nothing that could be seen.
    if (engine::GameObject* l = label->label()) {
        Send("step 0.1");
        // A child counts as inactive here when either it or a parent is switched off, so the check
        // holds whichever of them hides the percent.
        for (engine::GameObject* c : l->children()) EXPECT_FALSE(c->activeInHierarchy());
    }
}
