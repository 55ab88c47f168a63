#pragma once
// A fresh saved-values store for each test, used by SavePrefs and so by everything saved; the bus and the
// links of the saved progress start empty too.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/core/Log.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "platform/Preferences.h"
#include "platform/TempFolder.h"

/// The log lines written since it was made.
class LogWatch {
public:
    LogWatch() {
        engine::Log::Init();
        static int n = 0;
        mark_ = "-- log watch " + std::to_string(++n) + " --";
        spdlog::info(mark_);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        bool after = false;
        for (auto& l : engine::Log::Recent(500)) {
            if (after) out.push_back(l.text);
            if (l.text == mark_) after = true;
        }
        return out;
    }
    /// How many lines since then hold the text.
    int Count(const std::string& text) const {
        int n = 0;
        for (auto& l : Lines()) n += l.find(text) != std::string::npos;
        return n;
    }

private:
    std::string mark_;
};

class SavedStore : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Init();
        Open();
        redoubt::EventDispatcher<>::Clear();
        redoubt::GameDatas::links() = {};
    }
    void TearDown() override {
        redoubt::SavePrefs::Use(nullptr);
        store_.reset();
        redoubt::EventDispatcher<>::Clear();
        redoubt::GameDatas::links() = {};
    }
    /// Closes the store and opens its file again, as a new run of the game would.
    void Reopen() {
        redoubt::SavePrefs::Use(nullptr);
        store_.reset();
        Open();
    }
    platform::PreferencesStore& store() { return *store_; }

private:
    void Open() {
        store_ = platform::PreferencesStore::Open(folder_ / "prefs.db");
        ASSERT_TRUE(store_ && store_->IsPersistent());
        redoubt::SavePrefs::Use(store_.get());
    }
    TempFolder folder_;
    std::unique_ptr<platform::PreferencesStore> store_;
};
