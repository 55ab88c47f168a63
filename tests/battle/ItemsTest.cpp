// The item bar and the items it makes, in a real battle driven by pointer commands: what the bar holds,
// when a use is charged (once, and only for a drop that acts), the free items' reload, and the bombs' and
// the air strike's work on the field.
#include "battle/GameSetup.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/GunCatalog.h"
#include "items/ItemTable.h"
#include "items/Items.h"
#include "support/DrivenBattle.h"

namespace redoubt {
namespace {

/// A game at the menu, for each test to set the loadout and then start its battle.
class ItemBattle : public DrivenGame {
protected:
    void SetUp() override { Open(3); }
    void Battle(int stage = 3) {
        Send(fmt::format("battle normal {} normal", stage));
        Send("step 2");
    }
    ItemTableItem* Slot(ItemID id) {
        for (auto* s : ItemTable::Instance()->Slots())
            if (s->database() && s->GetItemID() == id) return s;
        return nullptr;
    }
    std::vector<ItemID> Shown() {
        std::vector<ItemID> out;
        for (auto* s : ItemTable::Instance()->Slots())
            if (s->gameObject().activeSelf()) out.push_back(s->GetItemID());
        return out;
    }
};

TEST_F(ItemBattle, TheBarHoldsTheLoadoutsFieldedItemsInOrderAndAtMostTenOfABoughtOne) {
    GameDatas::SetItemsUsed({ItemID::bigBomb, ItemID::saw, ItemID::freeBomb, ItemID::b52});
    GameDatas::SetQuantityItem(ItemID::bigBomb, 25);
    GameDatas::SetQuantityItem(ItemID::b52, 3);
    Battle();
    ASSERT_NE(ItemTable::Instance(), nullptr);
    EXPECT_EQ(Shown(), (std::vector<ItemID>{ItemID::bigBomb, ItemID::saw, ItemID::freeBomb, ItemID::b52}));
    EXPECT_EQ(Slot(ItemID::bigBomb)->count(), 10);
    EXPECT_EQ(Slot(ItemID::b52)->count(), 3);
    EXPECT_EQ(Slot(ItemID::freeBomb)->count(), 0) << "a free item is empty until the first wave";
    EXPECT_TRUE(ItemTable::Instance()->active);
    EXPECT_TRUE(ItemTable::Instance()->showItem);
}

TEST_F(ItemBattle, OnTheFirstStageOfANormalBattleTheBarStaysAway) {
    Battle(1);
    ASSERT_NE(ItemTable::Instance(), nullptr);
    EXPECT_FALSE(ItemTable::Instance()->active);
    EXPECT_FALSE(ItemTable::Instance()->showItem);
    engine::GameObject* swap = ItemTable::Instance()->gameObject().Find("Bar/Swap");
    ASSERT_NE(swap, nullptr);
    EXPECT_FALSE(swap->activeSelf());
    ItemTable::Instance()->Swap();
    EXPECT_FALSE(ItemTable::Instance()->showItem);
}

TEST_F(ItemBattle, AUseIsChargedOnceAndOnlyForADropThatActs) {
    GameDatas::SetItemsUsed({ItemID::bigBomb});
    GameDatas::SetQuantityItem(ItemID::bigBomb, 25);
    Battle();
    ItemTableItem* slot = Slot(ItemID::bigBomb);
    ASSERT_NE(slot, nullptr);
    engine::Vec2 from = UiCenter(slot->gameObject());
    // A drag that is cancelled costs nothing.
    engine::GameObject* cancelled = slot->CreateObject();
    ASSERT_NE(cancelled, nullptr);
    cancelled->Get<BigBomb>()->OnBegin();
    cancelled->Get<BigBomb>()->OnCancel();
    EXPECT_FALSE(cancelled->activeSelf());
    EXPECT_EQ(slot->count(), 10);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::bigBomb), 25);
    // Dropped on the map: one used, in the bar and in the saved stock.
    Drag(from, {640, 360});
    Send("step 0.5");
    EXPECT_EQ(slot->count(), 9);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::bigBomb), 24);

    // The same item told twice that it was dropped (a repeated tap) charges once.
    engine::GameObject* g = slot->CreateObject();
    ASSERT_NE(g, nullptr);
    auto* bomb = g->Get<BigBomb>();
    ASSERT_NE(bomb, nullptr);
    bomb->OnBegin();
    bomb->OnDrop({1, 1, -10});
    bomb->OnDrop({1, 1, -10});
    EXPECT_EQ(slot->count(), 8);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::bigBomb), 23);

    // A pinned item dropped exactly 3 from its anchor is used; a little further it is refused.
    slot->pinPosition = true;
    slot->positionAnchor = {0, 0, 5};
    for (auto [x, used] : {std::pair{3.01f, false}, std::pair{3.f, true}}) {
        int before = slot->count();
        auto* b = slot->CreateObject()->Get<BigBomb>();
        b->OnBegin();
        b->OnDrop({x, 0, -10});
        EXPECT_EQ(slot->count(), before - (used ? 1 : 0)) << x;
    }
    // An empty slot makes nothing.
    slot->SetCount(0);
    EXPECT_EQ(slot->CreateObject(), nullptr);
}

TEST_F(ItemBattle, AFreeItemReloadsFromTheFirstWaveAndAUseStartsTheNextReload) {
    Battle();
    ItemTableItem* slot = Slot(ItemID::freeBomb);
    ASSERT_NE(slot, nullptr);
    Send("step 5");
    EXPECT_EQ(slot->count(), 0) << "no reload before the first wave";
    GamePlay_Data::SetWaveCurrent(1);
    Send("step 30");
    EXPECT_EQ(slot->count(), 0);
    engine::GameObject* ratio = slot->gameObject().Find("Ratio");
    EXPECT_TRUE(ratio->activeSelf());
    Send("step 31");
    EXPECT_EQ(slot->count(), 1);
    EXPECT_FALSE(ratio->activeSelf());
    int owned = GameDatas::GetQuantityItem(ItemID::freeBomb);
    auto* bomb = slot->CreateObject()->Get<FreeBomb>();
    bomb->OnBegin();
    bomb->OnDrop({0, 0, -10});
    EXPECT_EQ(slot->count(), 0);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::freeBomb), owned) << "a free item owns nothing";
    Send("step 61");
    EXPECT_EQ(slot->count(), 1);
}

TEST_F(ItemBattle, TheFieldItemsTakeTheirSlotsAndAreChargedOnlyWhenDroppedOnTheField) {
    const std::vector<ItemID> items{ItemID::clusterBomb, ItemID::freeze, ItemID::destruction};
    GameDatas::SetItemsUsed(items);
    for (ItemID id : items) GameDatas::SetQuantityItem(id, 3);
    Battle();
    EXPECT_EQ(Shown(), items);
    for (ItemID id : items) {
        ItemTableItem* slot = Slot(id);
        ASSERT_NE(slot, nullptr);
        SCOPED_TRACE(NameOf(id));
        engine::Vec2 from = UiCenter(slot->gameObject());
        Drag(from, {700, 380});
        Send("step 0.2");
        EXPECT_EQ(slot->count(), 2);
        EXPECT_EQ(GameDatas::GetQuantityItem(id), 2);
        // Dragged out over the map and let go back over its own slot: taken back, nothing spent.
        Send(fmt::format("press {} {}", from.x, from.y));
        for (engine::Vec2 p : {engine::Vec2{300, 300}, engine::Vec2{700, 380}, from + engine::Vec2{10, -10}})
            Send(fmt::format("move {} {}", p.x, p.y));
        Send("release");
        Send("step 0.2");
        EXPECT_EQ(slot->count(), 2);
        EXPECT_EQ(GameDatas::GetQuantityItem(id), 2);
        // After taking it back, the very next drag from the slot works.
        Drag(from, {700, 380});
        Send("step 0.2");
        EXPECT_EQ(slot->count(), 1);
        EXPECT_EQ(GameDatas::GetQuantityItem(id), 1);
    }
}

TEST(B52Route, ThePlaneCrossesThroughTheOriginAndStopsTwoShortOfTheMark) {
    B52Path p = B52Route({3, 4});
    EXPECT_NEAR(p.start.x, -9, 1e-4);
    EXPECT_NEAR(p.start.y, -12, 1e-4);
    EXPECT_NEAR(p.start.z, -6, 1e-4);
    EXPECT_NEAR(p.exit.x, 9, 1e-4);
    EXPECT_NEAR(p.exit.y, 12, 1e-4);
    EXPECT_NEAR(p.stop.x, 3 - 1.2f, 1e-4);
    EXPECT_NEAR(p.stop.y, 4 - 1.6f, 1e-4);
    B52Path o = B52Route({0.000001f, 0});
    EXPECT_NEAR(o.start.x, 0, 1e-4);
    EXPECT_NEAR(o.stop.x, 0, 1e-4);
    EXPECT_NEAR(o.exit.x, 0, 1e-4);
}

}  // namespace
}  // namespace redoubt
