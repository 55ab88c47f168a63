#pragma once
// What every playthrough needs: a fresh player's folder and a command that must succeed.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "drive/Driver.h"

namespace play {

/// Options for a game in a new, empty player's folder of its own.
inline redoubt::GameOptions FreshPlayer(const std::string& what) {
    static int n = 0;
    redoubt::GameOptions o;
    o.data = std::filesystem::temp_directory_path() / (what + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(o.data);
    return o;
}

/// Runs a command that must succeed and answers its reply.
inline nlohmann::json Send(redoubt::Driver& d, const std::string& cmd) {
    nlohmann::json j = nlohmann::json::parse(d.Execute(cmd));
    EXPECT_TRUE(j["ok"].get<bool>()) << cmd << ": " << j.dump();
    return j;
}

}  // namespace play
