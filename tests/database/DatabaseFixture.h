#pragma once
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "database/Database.h"
#include "database/SqliteStore.h"
#include "platform/PostgresSchema.h"
#include "platform/TempFolder.h"

// A database in a fresh folder (or schema) of its own, opened with no rules (so only the operator gets in)
// unless a test opens it with the game's rules. DatabaseTest runs each test on every store; SqliteTest only on
// the embedded file.
class DatabaseFixture {
protected:
    TempFolder folder;
    std::unique_ptr<PostgresSchema> schema;
    std::unique_ptr<database::Database> db;
    const database::Auth op = database::Auth::Operator();

    virtual ~DatabaseFixture() = default;
    virtual bool Postgres() const { return false; }

    // Call from SetUp; false (and the test skipped) when its store is not there.
    bool Start() {
        if (Postgres()) {
            if (TestPostgresUrl().empty()) return false;
            schema = std::make_unique<PostgresSchema>();
        }
        Open();
        return true;
    }

    std::filesystem::path File() const { return folder / std::string(database::SqliteStore::kFileName); }

    void Open(database::Database::Options options = {}) {
        db.reset();
        if (options.file.empty()) options.file = File();
        if (schema && options.store.empty()) options.store = schema->url;
        auto opened = database::Database::Open(options);
        ASSERT_TRUE(opened) << opened.error().Text();
        db = std::move(*opened);
    }

    database::Value Get(std::string_view path) {
        auto v = db->Get(op, path);
        EXPECT_TRUE(v) << v.error().Text();
        return v ? *v : database::Value();
    }
    // The version the store reads at `path` (what transactions compare).
    std::uint64_t Version(std::string_view path) {
        std::uint64_t v = 0;
        db->store().Read([&](database::Reader& r) {
            v = *r.Version(*database::Path::Parse(path));
            return database::Status{};
        });
        return v;
    }
};

class DatabaseTest : public DatabaseFixture, public ::testing::TestWithParam<std::string> {
protected:
    bool Postgres() const override { return GetParam() == "postgresql"; }
    void SetUp() override {
        if (!Start()) GTEST_SKIP() << "no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)";
    }
};

class SqliteTest : public DatabaseFixture, public ::testing::Test {
protected:
    void SetUp() override { Start(); }
};

inline database::Value J(std::string_view text) { return database::Value::parse(text); }
