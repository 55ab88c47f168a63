#pragma once
// The whole game without a window on a fresh player's folder, launched into the online gallery (which has
// the popups and the busy overlay), with every switch of the online layer back at its start.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>

#include "../platform/TempFolder.h"
#include "drive/Driver.h"
#include "engine/app/Engine.h"
#include "engine/ui/Controls.h"
#include "battle/GameSetup.h"
#include "foundation/Notices.h"
#include "foundation/SavePrefs.h"
#include "online/Ads.h"
#include "online/GameBalance.h"
#include "online/HouseAds.h"
#include "online/Links.h"
#include "online/OnlinePlatform.h"
#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"
#include "platform/Http.h"

namespace onlinetest {

using json = nlohmann::ordered_json;

inline void ResetSwitches() {
    platform::Network::SetCut(false);
    redoubt::onlineui::ResetRecord();
    redoubt::Link::opener = nullptr;
    redoubt::ScreenShot::folderOverride.clear();
    redoubt::GameBalance::dic.clear();
    redoubt::DataServerAPI::values.clear();
    // The battle the last game set up (an arena board sets the arena's): the menu of the next game would go back
    // to it.
    redoubt::GameSetup::gameMode = redoubt::GameMode::normal;
    redoubt::GameSetup::stageSelect = 1;
    redoubt::GameSetup::gameLevel = redoubt::GameLevel::normal;
}

class OnlineTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<redoubt::Driver> driver;

    /// `server` names a server for the game's client; empty: the embedded store. `clock` sets the wall clock.
    void Start(const std::string& server = "", const char* scene = "OnlineGallery",
               std::optional<std::string> clock = std::nullopt) {
        driver.reset();  // one game at a time
        ResetSwitches();
        redoubt::OnlinePlatform::Reset();
        redoubt::GameOptions o;
        o.data = folder.path();
        o.server = server;
        o.clock = std::move(clock);
        driver = std::make_unique<redoubt::Driver>(o);
        if (scene) Ask(std::string("scene ") + scene);
        Frames(2);
    }
    void SetUp() override { Start(); }
    void TearDown() override {
        driver.reset();
        redoubt::OnlinePlatform::Reset();
        ResetSwitches();
    }

    json Ask(const std::string& line) { return json::parse(driver->Execute(line)); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) driver->game().engine().Frame();
    }
    void Seconds(double s) { driver->game().engine().Step(s); }
    engine::Scene& scene() { return driver->game().engine().scene(); }

    /// The embedded store as its operator.
    void Put(const std::string& path, const json& value) {
        ASSERT_FALSE(redoubt::OnlinePlatform::Get().embedded()->Set(database::Auth::Operator(), path, value));
    }
    json Read(const std::string& path) { return *redoubt::OnlinePlatform::Get().embedded()->Get(database::Auth::Operator(), path); }
    void SignIn() { ASSERT_TRUE(Ask("signin")["ok"].get<bool>()); }
};

}  // namespace onlinetest
