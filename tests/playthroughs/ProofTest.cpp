// The first playable scene, played through the driver by pointer input alone, as a player would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "drive/Driver.h"
#include "Play.h"
#include "proof/Proof.h"

using namespace redoubt;
using json = nlohmann::json;

namespace {

GameOptions Options() { return play::FreshPlayer("proof-test"); }

using play::Send;

// Answers a copy of the first object of that class with that name, or a JSON null when there is
// none. Its screen position is the one at the time of the call, so look again after anything has
// moved.
json Find(Driver& d, const std::string& cls, const std::string& name) {
    json found = Send(d, "find " + cls);
    for (auto& o : found["objects"])
        if (o["name"] == name) return o;
    return nullptr;
}

// Both objects must carry a "screen" pair. From [100, 650] to [400, 300] the command reads "drag
// 100.000000 650.000000 400.000000 300.000000".
std::string DragCommand(const json& from, const json& to) {
    return "drag " + std::to_string(from["screen"][0].get<double>()) + " " + std::to_string(from["screen"][1].get<double>()) +
           " " + std::to_string(to["screen"][0].get<double>()) + " " + std::to_string(to["screen"][1].get<double>());
}

// Reads the live ProofBase, so the Proof scene must be loaded first.
int Money(Driver& d) { return ProofBase::Instance()->money; }

TEST(ProofTest, AGunDraggedOntoAPointIsBuiltAndKillsWhatWalksTheRoad) {
    Driver d(Options());
    Send(d, "scene Proof");
    Send(d, "step 3");  // the opening move has shown the interface
    json card = Find(d, "BuildCard", "MiniGun");
    json point = Find(d, "GunPoint", "GunPoint (5)");
    ASSERT_FALSE(card.is_null());
    ASSERT_FALSE(point.is_null());
    // Later checks are relative to this amount, so the test doesn't depend on what the player
    // starts with.
    int before = Money(d);
    Send(d, DragCommand(card, point));
    EXPECT_EQ(Money(d), before - 100) << "building charges the card's price once";
    json gun = Find(d, "ProofGun", "minigun1");
    ASSERT_FALSE(gun.is_null()) << "the gun stands on the point";
    EXPECT_EQ(gun["path"], "Map/GunPoint (5)/minigun1");

    // Dropping on the taken point again builds nothing and charges nothing.
    Send(d, DragCommand(card, point));
    // A second charge would show here as before - 200.
    EXPECT_EQ(Money(d), before - 100);
    // Dropping on open ground charges nothing either.
    Send(d, "drag " + std::to_string(card["screen"][0].get<double>()) + " " + std::to_string(card["screen"][1].get<double>()) +
                " 560 360");
    EXPECT_EQ(Money(d), before - 100);

    Send(d, "step 14");
    // Index 1 has to be the point named "GunPoint (5)" that the card was dropped on. Should the
    // order of the points change, the gun isn't found here and the assertion below stops the test
    // before g is used.
    auto* built = GunPoint::All(d.game().engine().scene())[1]->gun();
    auto* g = built ? built->Get<ProofGun>() : nullptr;
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->shots(), 10);
    EXPECT_GE(ProofBase::Instance()->kills, 2) << "the gun kills enemies on the road";
    EXPECT_GT(Money(d), before - 100) << "kills pay";
    json state = Send(d, "state");
    EXPECT_EQ(state["scene"], "Proof");
    EXPECT_TRUE(state["errors"].empty()) << state.dump();
}

TEST(ProofTest, EnemiesThatReachTheBaseCostLives) {
    Driver d(Options());
    Send(d, "scene Proof");
    // No gun is built in this test, so nothing may be killed and the enemies walk the whole road.
    Send(d, "step 90");
    EXPECT_LT(ProofBase::Instance()->lives, 20);
    EXPECT_EQ(ProofBase::Instance()->kills, 0);
}

TEST(ProofTest, TheMapPansAndZoomsOnlyFromTheMap) {
    Driver d(Options());
    Send(d, "scene Proof");
    Send(d, "step 3");
    // Joins position and zoom in one string: a pan changes the first part, a wheel turn the
    // second, and a single comparison notices either.
    auto camera = [&] {
        json c = Find(d, "Camera", "Main");
        return c["world"].dump() + " " + c["fields"]["Camera"]["orthoSize"].dump();
    };
    // Stays null unless the money text is listed; the assertion below must pass before its
    // rectangle is indexed.
    json stats = nullptr, texts = Send(d, "texts");
    for (auto& t : texts["texts"])
        if (t["path"] == "Hud/Stats/Money") stats = t["rect"];
    ASSERT_FALSE(stats.is_null());
    json card = Find(d, "BuildCard", "MiniGun");
    std::string still = camera();
    // A drag that begins on a panel, and the wheel over the gun card, belong to the interface.
    Send(d, "drag " + std::to_string(stats[0].get<double>() + 5) + " " + std::to_string(stats[1].get<double>() + 5) + " 600 400");
    // The wheel command carries no position, so the pointer is first brought over the card.
    Send(d, "move " + std::to_string(card["screen"][0].get<double>()) + " " + std::to_string(card["screen"][1].get<double>()));
    Send(d, "wheel 2");
    EXPECT_EQ(camera(), still);
    // The same on open ground moves the map.
    Send(d, "drag 600 300 700 200");
    // A new reference after the pan, so that the last check can only pass through the wheel.
    std::string panned = camera();
    EXPECT_NE(panned, still);
    Send(d, "move 600 300");
    Send(d, "wheel 2");
    EXPECT_NE(camera(), panned);
}

TEST(ProofTest, EqualSeedsAndCommandsGiveEqualHashes) {
    std::string hashes[2];
    for (auto& h : hashes) {
        // Each round builds its own game in a new folder, and the first is destroyed before the
        // second begins, so no save carries over into the second hash.
        Driver d(Options());
        Send(d, "scene Proof");
        Send(d, "step 3");
        Send(d, DragCommand(Find(d, "BuildCard", "MiniGun"), Find(d, "GunPoint", "GunPoint (5)")));
        Send(d, "step 8");
        h = Send(d, "state")["hash"];
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
