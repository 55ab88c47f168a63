#pragma once
#include <cstdint>
#include <string>

#include "database/Value.h"

// The largest profile the game writes, about 1 KB as JSON text: every hero and gun owned (80 nodes).
inline database::Value BenchProfile(const std::string& id, std::int64_t gold) {
    database::Value heroes = database::Value::array(), guns = database::Value::array();
    for (int i = 0; i < 9; ++i) heroes.push_back({{"Item1", i}, {"Item2", 10 + i}});
    for (int i = 0; i < 13; ++i) guns.push_back({{"Item1", i}, {"Item2", 1 + i % 5}});
    return {{"id", id},
            {"playerName", "Commander Ada Lovelace of the Third Orbital Defence Brigade"},
            {"playerAvtIndex", 17},
            {"countryCode", 77},
            {"starNormal", 120},
            {"starHard", 64},
            {"starVeryHard", 20},
            {"stars", 204},
            {"heroesPack", heroes},
            {"gunsPack", guns},
            {"gold", gold},
            {"energy", 350},
            {"vipLevel", 7},
            {"heroesCount", 9},
            {"playerExpCurrent", 1234}};
}
