#pragma once
// A fresh saved-values store, an empty bus and the catalog's links at their defaults for each test, with a
// small content folder of its own for the entries a test writes, and a record of what the bus carried.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Content.h"
#include "foundation/Catalog.h"
#include "foundation/CatalogLinks.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "foundation/Settings.h"
#include "platform/Preferences.h"
#include "platform/TempFolder.h"
#include "engine/core/Version.h"

namespace catalog_test {

class CatalogTest : public ::testing::Test {
protected:
    struct Posted {
        redoubt::EventID id;
        std::any payload;
    };

    void SetUp() override {
        store_ = platform::PreferencesStore::Open(folder_ / "prefs.db");
        ASSERT_TRUE(store_);
        redoubt::SavePrefs::Use(store_.get());
        redoubt::EventDispatcher<>::Clear();
        redoubt::CatalogLinks::Get().Reset();
        redoubt::GameSettings::ClearValues();
        redoubt::ResourcesData::SetInstance(nullptr);
        redoubt::ResourcesData::LinkSavedProgress();
        // Whatever engine ran before is gone, and with it the tables of its pictures and sounds.
        engine::Content::Get().spriteExists = nullptr;
        engine::Content::Get().soundExists = nullptr;
        std::filesystem::create_directories(folder_ / "content/data");
        engine::Content::Get().SetRoots(folder_ / "content", folder_ / "gen");
    }
    void TearDown() override {
        redoubt::ResourcesData::SetInstance(nullptr);
        redoubt::CatalogLinks::Get().Reset();
        redoubt::GameSettings::ClearValues();
        redoubt::EventDispatcher<>::Clear();
        redoubt::SavePrefs::Use(nullptr);
        store_.reset();
        engine::Content::Get().SetRoots(engine::BuiltContentDir(), engine::BuiltGenDir());
    }

    /// Writes a content file of this test's folder, e.g. Write("data/heroes/scarlett.yaml", "...").
    void Write(const std::string& rel, const std::string& text) {
        auto p = folder_ / "content" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        engine::Content::Get().Reload();
    }
    template <class T>
    const T* Load(const std::string& name) {
        const T* t = engine::Content::Get().Data<T>(name);
        EXPECT_TRUE(t) << name;
        return t;
    }

    /// Records every post of these ids from now on.
    void Listen(std::initializer_list<redoubt::EventID> ids) {
        for (auto id : ids)
            redoubt::EventDispatcher<>::AddEvent(
                id, redoubt::Listener(this, "record" + std::to_string(int(id)), [this, id](const std::any& p) {
                    posted_.push_back({id, p});
                }));
    }
    const std::vector<Posted>& posted() const { return posted_; }
    std::vector<redoubt::EventID> postedIds() const {
        std::vector<redoubt::EventID> ids;
        for (auto& p : posted_) ids.push_back(p.id);
        return ids;
    }
    void ClearPosted() { posted_.clear(); }

    /// Language texts for some keys; any other key reads as itself.
    void Texts(std::map<std::string, std::string> texts) {
        redoubt::CatalogLinks::Get().text = [texts = std::move(texts)](const std::string& key) {
            auto it = texts.find(key);
            return it == texts.end() ? key : it->second;
        };
    }

    TempFolder folder_;

private:
    std::unique_ptr<platform::PreferencesStore> store_;
    std::vector<Posted> posted_;
};

}  // namespace catalog_test
