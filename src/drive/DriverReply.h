#pragma once
// The answer a driver command fills; shared by the files that add commands.
#include <nlohmann/json.hpp>

#include "drive/Driver.h"

namespace redoubt {

struct Driver::Reply {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    Driver* driver = nullptr;
};

/// signin, db, request and network (OnlineCommands.cpp).
void RegisterOnlineCommands();

}  // namespace redoubt
