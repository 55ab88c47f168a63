#pragma once
// A headless engine on the repository's content (or on a copy of it with a few files changed), a fresh
// saved-values store, and a battle set up as a normal one on stage 1 at the normal level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "battle/Affect.h"
#include "battle/Combat.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "battle/Health.h"
#include "battle/Hits.h"
#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Time.h"
#include "foundation/Catalog.h"
#include "foundation/CatalogLinks.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "platform/Preferences.h"
#include "platform/TempFolder.h"
#include "engine/core/Version.h"

namespace battle_test {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

/// A copy of the repository's content made of links to its files, in which a test may write its own.
class ContentCopy {
public:
    ContentCopy() {
        namespace fs = std::filesystem;
        fs::path from = engine::BuiltContentDir();
        fs::create_directories(root());
        for (auto& e : fs::recursive_directory_iterator(from)) {
            fs::path to = root() / fs::relative(e.path(), from);
            if (e.is_directory()) fs::create_directories(to);
            else fs::create_symlink(e.path(), to);
        }
    }
    std::filesystem::path root() const { return folder_.path() / "content"; }
    /// Replaces (or adds) a file of the copy, e.g. Write("data/Normal/DataSpawnMap2.yaml", "...").
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = root() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::filesystem::remove(p);
        std::ofstream(p) << text;
    }
    void Remove(const std::string& rel) { std::filesystem::remove(root() / rel); }

private:
    TempFolder folder_;
};

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Init();
        store_ = platform::PreferencesStore::Open(folder_ / "prefs.db");
        ASSERT_TRUE(store_);
        redoubt::SavePrefs::Use(store_.get());
        redoubt::EventDispatcher<>::Clear();
        redoubt::GameDatas::links() = {};
        redoubt::CatalogLinks::Get().Reset();
        redoubt::ResourcesData::SetInstance(nullptr);
        redoubt::ResourcesData::LinkSavedProgress();
        using redoubt::GameSetup;
        GameSetup::stageSelect = 1;
        GameSetup::gameLevel = redoubt::GameLevel::normal;
        GameSetup::gameMode = redoubt::GameMode::normal;
        GameSetup::heroesUsedTryhero.clear();
        GameSetup::heroesUsedMyrdexTournament.clear();
        redoubt::GameTournamentSetup::tournamentType = redoubt::TournamentType::normal;
        redoubt::ArenaSetup::rankCurrent = 1;
        redoubt::GameBalance::dic.clear();
    }
    void TearDown() override {
        engine_.reset();
        engine::Content::Get().SetRoots(engine::BuiltContentDir(), engine::BuiltGenDir());
        redoubt::SavePrefs::Use(nullptr);
        store_.reset();
        redoubt::EventDispatcher<>::Clear();
        redoubt::CatalogLinks::Get().Reset();
    }

    /// The engine, on the repository's content or on `content`.
    void Start(uint64_t seed = 1, const std::filesystem::path& content = {}) {
        engine_.reset();
        engine::EngineOptions o;
        o.seed = seed;
        if (!content.empty()) o.contentDir = content;
        engine_ = std::make_unique<engine::Engine>(o);
        std::string error;
        ASSERT_TRUE(engine_->Init(&error)) << error;
    }
    engine::Engine& engine() { return *engine_; }
    engine::Scene& scene() { return engine_->scene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame();
    }
    /// Runs frames for this much real time (game time at a time scale of 1).
    void Run(double seconds) { engine_->Step(seconds); }

    /// An object whose components are set up before any of their callbacks run, as content would.
    GameObject* Build(const std::string& name, const std::function<void(GameObject&)>& fill, GameObject* parent = nullptr) {
        scene().BeginBuild();
        GameObject* o = scene().CreateObject(name, parent);
        fill(*o);
        scene().EndBuild(o);
        return o;
    }

    /// The scene's pool with the status effects and marks the battle asks for by name.
    redoubt::PoolingManager* Pool() {
        GameObject* o = Build("Pool", [](GameObject& g) {
            auto* p = g.Add<redoubt::PoolingManager>();
            for (const char* n : {"IceSlow", "IceFreeze", "Stun", "Shield", "Burn", "Vulnerable", "Immunity",
                                  "TargetSelected", "Money"})
                p->sources.push_back({std::string("fx/status/") + n});
        });
        return o->Get<redoubt::PoolingManager>();
    }

    /// A combat unit with `hp` of health and movement speed 2 on the Enemy layer, initialised.
    template <class Health = redoubt::Base_Healthy>
    GameObject* Unit(const std::string& name, Vec2 at, float hp = 100,
                     const std::function<void(GameObject&)>& more = nullptr) {
        GameObject* o = Build(name, [&](GameObject& g) {
            g.transform.SetLocalPosition(Vec3{at, 0});
            g.layer = engine::Layers::Physics("Enemy");
            auto* d = g.Add<redoubt::Object_Data>();
            d->data.maxHp = hp;
            d->data.speedMovement = 2;
            g.Add<Health>();
            g.Add<redoubt::Base_Affect>();
            g.Add<engine::CircleCollider>()->radius = 0.25f;
            if (more) more(g);
        });
        redoubt::PoolingObject::InitObject(*o);
        return o;
    }

    /// The running battle's pieces on one object, as the battle scene has them.
    GameObject* Battle() {
        return Build("GamePlay", [](GameObject& g) {
            g.Add<redoubt::GamePlay_Controller>();
            g.Add<redoubt::GamePlay_Data>();
            g.Add<redoubt::GamePlay_State>();
            g.Add<redoubt::GamePlay_UIs>();
        });
    }

    TempFolder folder_;
    std::unique_ptr<platform::PreferencesStore> store_;
    std::unique_ptr<engine::Engine> engine_;
};

/// A battle test over a copy of the content, for checks that break a file and read what the content check
/// says about it.
class ContentCheckTest : public BattleTest {
protected:
    std::vector<engine::ContentError> Check() {
        Start(1, copy_.root());
        return engine::Content::Get().CheckAll();
    }
    static std::string All(const std::vector<engine::ContentError>& errors) {
        std::string s;
        for (auto& e : errors) s += e.ToString() + "\n";
        return s;
    }
    static bool Has(const std::vector<engine::ContentError>& errors, const std::string& file, int line,
                    const std::string& says) {
        for (auto& e : errors)
            if (e.file == file && e.line == line && e.message.find(says) != std::string::npos) return true;
        return false;
    }
    ContentCopy copy_;
};

}  // namespace battle_test
