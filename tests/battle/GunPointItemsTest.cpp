// The items built on a gun point, dragged from the item bar and tapped as a player does: where they may
// stand and when a use is charged, then the energy wave's charges and shock wave, the saw's cog tour and
// the super gun that only shoots in its hellfire.
#include "battle/GameSetup.h"
#include "battle/GunInfoTable.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "foundation/GameDatas.h"
#include "items/GunPointItems.h"
#include "items/ItemTable.h"
#include "support/DrivenBattle.h"

namespace {

/// Stage 3 at the normal level with the three gun-point items in the bar, five of each owned.
class GunPointItemBattle : public DrivenBattle {
protected:
    void SetUp() override {
        options_ = FreshOptions(3);
        d_ = std::make_unique<Driver>(options_);
        GameDatas::SetItemsUsed({ItemID::energyWave, ItemID::saw, ItemID::superGun});
        for (ItemID id : {ItemID::energyWave, ItemID::saw, ItemID::superGun}) GameDatas::SetQuantityItem(id, 5);
        Send("battle normal 3 normal");
        Send("step 4");  // past the opening move, which hides the gun points
        GamePlay_Data::SetMoney(100000);
    }

    ItemTableItem* Slot(ItemID id) {
        for (auto* s : ItemTable::Instance()->Slots())
            if (s->database() && s->GetItemID() == id) return s;
        return nullptr;
    }
    GunPoint* Point(const std::string& name) { return Map::GetGunPoint(name); }
    /// Drags the item's slot to a point of the screen and answers what stands on `point` afterwards.
    template <class T>
    T* Put(ItemID id, GunPoint* point) {
        Drag(UiCenter(Slot(id)->gameObject()), ScreenOf(point->gameObject()));
        return point->gun() ? point->gun()->Get<T>() : nullptr;
    }
    bool PointsShown() {
        for (GunPoint* p : GunPoint::All(scene()))
            if (!p->occupied() && p->active()) return true;
        return false;
    }
    /// Each target reports its hits here, in order, by its index among the fixture's targets.
    std::vector<int> hits_;
    GameObject* Target(Vec2 at) {
        GameObject* u = UnitAt(at);
        int index = int(units_.size()) - 1;
        u->Get<Base_Healthy>()->onTakeDamage += [this, index] { hits_.push_back(index); };
        return u;
    }
};

TEST_F(GunPointItemBattle, AnItemStandsOnlyOnAFreePointAndIsChargedOnceWhenItStands) {
    ItemTableItem* slot = Slot(ItemID::energyWave);
    ASSERT_NE(slot, nullptr) << "the gun-point items are in the bar";
    ASSERT_NE(Slot(ItemID::saw), nullptr);
    ASSERT_NE(Slot(ItemID::superGun), nullptr);
    EXPECT_FALSE(PointsShown());

    // Let go away from any gun point: cancelled, free, and the points hide again.
    Drag(UiCenter(slot->gameObject()), {560, 330});
    EXPECT_EQ(slot->count(), 5);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::energyWave), 5);
    EXPECT_FALSE(PointsShown());

    // On a free point: built, charged once in the bar and the stock, and the points hide.
    GunPoint* p = Point("Point3");
    EnergyWave* wave = Put<EnergyWave>(ItemID::energyWave, p);
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->built());
    EXPECT_EQ(slot->count(), 4);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::energyWave), 4);
    EXPECT_FALSE(PointsShown());

    // A point holding an item or a gun, and a switched-off one, take nothing and cost nothing.
    Drag(UiCenter(GunTable::Instance()->GetGunTableItem(GunID::miniGun)->gameObject()), ScreenOf(Point("Point4")->gameObject()));
    ASSERT_TRUE(Point("Point4")->occupied());
    Point("Point5")->Activate(false);
    for (const char* name : {"Point3", "Point4", "Point5"}) {
        Drag(UiCenter(Slot(ItemID::saw)->gameObject()), ScreenOf(Point(name)->gameObject()));
        EXPECT_EQ(Slot(ItemID::saw)->count(), 5) << name;
    }
    EXPECT_EQ(Point("Point3")->gun(), &wave->gameObject());
    EXPECT_EQ(Point("Point4")->gun()->Get<Saw>(), nullptr);
    EXPECT_FALSE(Point("Point5")->occupied());
    EXPECT_FALSE(PointsShown());
}

TEST_F(GunPointItemBattle, TheEnergyWaveFiresAtOnceHitsEachUnitOnceAndChargesAgainIn20Seconds) {
    EnergyWave* wave = Put<EnergyWave>(ItemID::energyWave, Point("Point3"));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->count(), 1) << "built with a full charge";
    Vec2 at = wave->transform().position2();
    GameObject* nearby = Target(at + Vec2{2, 0});
    GameObject* far = Target(at + Vec2{0, 4.5f});
    GameObject* air = UnitAt(at + Vec2{1, 1}, "EnemyAir");
    // Two taps in a row release one wave.
    Tap(ScreenOf(wave->gameObject()));
    Tap(ScreenOf(wave->gameObject()));
    Send("step 1.5");
    EXPECT_EQ(wave->count(), 0);
    EXPECT_FLOAT_EQ(Lost(nearby), 50) << "one hit of the item's damage";
    EXPECT_EQ(Lost(far), 0) << "beyond the wave's reach";
    EXPECT_EQ(Lost(air), 0) << "not on the wave's layers";
    Send("step 17");
    EXPECT_EQ(wave->count(), 0);
    Send("step 2");
    EXPECT_EQ(wave->count(), 1) << "charged 20 s after the wave";
    EXPECT_EQ(EnergyWave::LightsOn(10, 20, 4), 2);
    EXPECT_EQ(EnergyWave::LightsOn(19.9f, 20, 4), 3);
    EXPECT_EQ(EnergyWave::LightsOn(20, 20, 4), 4);
}

TEST_F(GunPointItemBattle, TheSawsCogVisitsTheEnemiesInReachInOrderAndComesHome) {
    Saw* saw = Put<Saw>(ItemID::saw, Point("Point3"));
    ASSERT_NE(saw, nullptr);
    Send("step 0.5");
    ASSERT_TRUE(saw->HasSaw());
    ASSERT_NE(saw->cogObj(), nullptr) << "the opening housing mounts a cog";
    // With no enemy in reach a tap keeps the cog.
    Tap(ScreenOf(saw->gameObject()));
    EXPECT_FALSE(saw->action());

    Vec2 home = saw->transform().position2();
    Target(home + Vec2{1, 0});
    GameObject* second = Target(home + Vec2{3, 0});
    Target(home + Vec2{3, 2});
    std::vector<GameObject*> order = saw->gameObject().Get<Saw_FindTarget>()->FindTargets();
    ASSERT_EQ(order.size(), 3u);
    Tap(ScreenOf(saw->gameObject()));
    ASSERT_TRUE(saw->action());
    // A fourth enemy arriving meanwhile is not visited; the second dying on the way is passed over.
    Send("step 0.1");
    GameObject* late = Target(home + Vec2{-1, 0});
    second->Get<Base_Healthy>()->KnockedDown();
    Tap(ScreenOf(saw->gameObject()));  // a tap while the cog is out does nothing
    Send("step 4");
    EXPECT_EQ(Lost(late), 0);
    std::vector<int> visited;
    for (GameObject* o : order)
        for (size_t i = 0; i < units_.size(); ++i)
            if (units_[i] == o && o != second) visited.push_back(int(i));
    EXPECT_EQ(hits_, visited) << "the live targets cut once each, in the finder's order";
    EXPECT_FALSE(saw->action()) << "the cog came home";
    Send("step 0.5");
    EXPECT_FALSE(saw->HasSaw());
    EXPECT_EQ(saw->cogObj(), nullptr) << "the closing housing takes the cog away";
    Send("step 20");
    EXPECT_TRUE(saw->HasSaw()) << "a new cog after the load time";
}

TEST_F(GunPointItemBattle, TheSuperGunStandsAtLevel5AndShootsOnlyInItsHellfire) {
    SuperGun* gun = Put<SuperGun>(ItemID::superGun, Point("Point3"));
    ASSERT_NE(gun, nullptr);
    auto* data = gun->gameObject().Get<Gun_Data>();
    auto* hell = gun->gameObject().Get<Gun_HellFire>();
    EXPECT_EQ(data->level, 5);
    EXPECT_TRUE(hell->AutoHellFire);
    EXPECT_EQ(GunInfoTable::GetGunObj(), &gun->gameObject()) << "the panel opens on it";
    Send("step 2");
    // The first hellfire is ready: the first target in reach sets it off, and it shoots while it burns.
    GameObject* t = Target(gun->transform().position2() + Vec2{2, 0});
    Send("step 1");
    EXPECT_TRUE(hell->IsHellFiring());
    EXPECT_GT(Lost(t), 0);
    Send("step 8");
    EXPECT_FALSE(hell->IsHellFiring());
    EXPECT_LT(gun->process(), 0.5f) << "the gauge fills again from empty";
    float lost = Lost(t);
    // While it loads it never shoots, however close the target.
    Send("step 12");
    EXPECT_EQ(Lost(t), lost);
    Send("step 6");
    EXPECT_GT(Lost(t), lost) << "the next hellfire fires by itself";
}

TEST_F(GunPointItemBattle, AWreckedSuperGunIsSilentAndItsPanelShowsItsLevelNoSaleAndAPaidRepair) {
    SuperGun* gun = Put<SuperGun>(ItemID::superGun, Point("Point3"));
    ASSERT_NE(gun, nullptr);
    auto* health = gun->gameObject().Get<Base_Healthy>();
    auto* hell = gun->gameObject().Get<Gun_HellFire>();
    Send("step 2");
    ASSERT_TRUE(hell->HasHellFire());
    health->TakeDamage(nullptr, health->maxHp());
    ASSERT_FALSE(health->IsLife());
    GameObject* t = Target(gun->transform().position2() + Vec2{2, 0});
    Send("step 2");
    EXPECT_EQ(Lost(t), 0.f) << "a wrecked gun does not shoot, even with a hellfire ready";

    // The panel: five level pips, a sale that is off and looks it, and a repair that costs money.
    GunInfoTable* panel = GunInfoTable::Instance();
    ASSERT_EQ(GunInfoTable::GetGunObj(), &gun->gameObject());
    auto shown = [&](const char* path) {
        int n = 0;
        for (GameObject* c : panel->gameObject().Find(path)->children()) n += c->activeSelf();
        return n;
    };
    EXPECT_EQ(shown("Panel/Level"), 5);
    EXPECT_EQ(shown("Panel/LevelBack"), 5);
    engine::Button* sell = panel->GetButton("ButtonSell");
    ASSERT_NE(sell, nullptr);
    EXPECT_FALSE(sell->interactable);
    for (GameObject* c : sell->gameObject().children()) {
        if (auto* g = c->Get<engine::Graphic>()) {
            EXPECT_TRUE(g->grey) << c->name;
        }
    }
    // A wreck takes no healing, so it is not charged; a damaged one pays for its repair.
    int money = GamePlay_Data::Money();
    panel->FixGun();
    EXPECT_EQ(GamePlay_Data::Money(), money);
    EXPECT_FALSE(health->IsLife());
    health->SetCurrentHp(health->maxHp() / 2);
    int price = gun->gameObject().Get<Gun_Data>()->costFix();
    EXPECT_EQ(price, 210) << "half of 70 % of what it is worth";
    panel->FixGun();
    EXPECT_EQ(GamePlay_Data::Money(), money - price);
    EXPECT_EQ(health->currentHp(), health->maxHp());
}

}  // namespace
