#pragma once
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

#include "database/Database.h"
#include "database/SqliteStore.h"
#include "platform/TempFolder.h"

// A database in a fresh folder of its own, opened with no rules (so only the operator gets in) unless a test
// opens it with the game's rules.
class DatabaseTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<database::Database> db;
    const database::Auth op = database::Auth::Operator();

    void SetUp() override { Open(); }

    std::filesystem::path File() const { return folder / std::string(database::SqliteStore::kFileName); }

    void Open(database::Database::Options options = {}) {
        db.reset();
        if (options.file.empty()) options.file = File();
        auto opened = database::Database::Open(options);
        ASSERT_TRUE(opened) << opened.error().Text();
        db = std::move(*opened);
    }

    database::Value Get(std::string_view path) {
        auto v = db->Get(op, path);
        EXPECT_TRUE(v) << v.error().Text();
        return v ? *v : database::Value();
    }
};

inline database::Value J(std::string_view text) { return database::Value::parse(text); }
