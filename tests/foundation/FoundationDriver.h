#pragma once
// A whole game through the driver, in a fresh player folder, for the foundation's services.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "drive/Driver.h"
#include "engine/scene/Scene.h"

namespace redoubt::testing {

inline GameOptions FreshGame(const std::string& tag) {
    static int n = 0;
    GameOptions o;
    o.data = std::filesystem::temp_directory_path() /
             ("foundation-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(o.data);
    return o;
}

inline nlohmann::json Send(Driver& d, const std::string& cmd) {
    auto j = nlohmann::json::parse(d.Execute(cmd));
    EXPECT_TRUE(j["ok"].get<bool>()) << cmd << ": " << j.dump();
    return j;
}

/// Runs frames until `done` answers true or `seconds` of simulated time have passed; true when it did.
template <class F>
bool FramesUntil(Driver& d, double seconds, F done) {
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
        if (done()) return true;
        d.game().engine().Frame();
    }
    return done();
}

inline bool Shown(Driver& d, const std::string& path) {
    engine::GameObject* o = d.game().engine().scene().Find(path);
    return o && o->activeInHierarchy();
}

}  // namespace redoubt::testing
