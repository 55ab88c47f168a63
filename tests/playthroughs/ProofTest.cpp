// The first playable scene, played through the driver as a player would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "drive/Driver.h"
#include "proof/Proof.h"

using namespace redoubt;
using json = nlohmann::json;

namespace {

GameOptions Options() {
    GameOptions o;
    o.data = std::filesystem::temp_directory_path() / ("proof-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(o.data);
    return o;
}

json Send(Driver& d, const std::string& cmd) {
    json j = json::parse(d.Execute(cmd));
    EXPECT_TRUE(j["ok"].get<bool>()) << cmd << ": " << j.dump();
    return j;
}

TEST(ProofTest, AGunOnThePointKillsTheEnemiesThatWalkTheRoad) {
    Driver d(Options());
    Send(d, "start");
    auto& scene = d.game().engine().scene();
    auto points = GunPoint::All(scene);
    ASSERT_FALSE(points.empty());
    ASSERT_TRUE(points[1]->Build("guns/minigun1"));
    EXPECT_FALSE(points[1]->Build("guns/minigun1")) << "a taken point builds nothing";
    Send(d, "step 12");
    ProofGun* gun = points[1]->gun();
    ASSERT_NE(gun, nullptr);
    EXPECT_GT(gun->shots(), 10);
    auto* spawner = scene.FindObjectOfType<ProofSpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_GE(spawner->spawned(), 5);
    json state = Send(d, "state");
    EXPECT_TRUE(state["errors"].empty()) << state.dump();
}

TEST(ProofTest, EqualSeedsAndCommandsGiveEqualHashes) {
    std::string hashes[2];
    for (auto& h : hashes) {
        Driver d(Options());
        Send(d, "start");
        GunPoint::All(d.game().engine().scene())[1]->Build("guns/minigun1");
        Send(d, "step 8");
        h = Send(d, "state")["hash"];
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
