#pragma once
// What the bench's database and server figures share: a fresh database under the game's rules, and the
// profile record they read and write.
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "database/Database.h"
#include "database/Value.h"
#include "engine/core/Version.h"

/// A new database in a fresh folder of that name under the temporary folder, with the game's rules and seed.
inline std::unique_ptr<database::Database> BenchDatabase(const char* name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::path content = engine::BuiltContentDir() / "database";
    auto db = database::Database::Open({dir / "db.sqlite", content / "rules.yaml", content / "seed.json"});
    if (!db) {
        fmt::print(stderr, "{}\n", db.error().Text());
        std::abort();
    }
    return std::move(*db);
}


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
