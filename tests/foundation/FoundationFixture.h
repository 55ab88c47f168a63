#pragma once
// A headless engine over the repository's content for the foundation tests: scenes, objects built as
// content builds them, whole frames, taps and keys through the same input path as the window, and a fresh
// saved-values store.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/app/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "foundation/Effects.h"
#include "foundation/Language.h"
#include "foundation/SavePrefs.h"
#include "platform/Preferences.h"
#include "platform/TempFolder.h"

namespace foundation_test {

using namespace engine;

class FoundationTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = platform::PreferencesStore::Open(folder_ / "prefs.db");
        ASSERT_TRUE(store_);
        redoubt::SavePrefs::Use(store_.get());
        Start();
    }
    void TearDown() override {
        engine_.reset();
        Tweens::Clear();
        redoubt::SavePrefs::Use(nullptr);
        store_.reset();
    }
    void Start(uint64_t seed = 1) {
        engine_.reset();
        Tweens::Clear();
        redoubt::CounterGate::gold = redoubt::CounterGate::energy = true;
        // The language tables are data of the engine's content: a new engine reads them again.
        redoubt::language::LanguageManager::Reload();
        EngineOptions o;
        o.seed = seed;
        engine_ = std::make_unique<Engine>(o);
        std::string error;
        ASSERT_TRUE(engine_->Init(&error)) << error;
    }
    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    void Load(const std::string& name) { ASSERT_TRUE(engine_->LoadSceneNow(name)) << name; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame();
    }
    GameObject* Find(const std::string& path) { return scene().Find(path); }

    /// An object whose components are set up before any of their callbacks run, as content would.
    template <class F>
    GameObject* Build(const std::string& name, F fill, GameObject* parent = nullptr) {
        scene().BeginBuild();
        GameObject* o = scene().CreateObject(name, parent);
        fill(*o);
        scene().EndBuild(o);
        return o;
    }

    /// Where a tap reaches an interface element: the middle of its rectangle as laid out now.
    Vec2 CenterOf(const std::string& path) {
        for (Canvas* c : Canvas::All(scene())) c->Layout();
        GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        auto* rt = o ? o->Get<RectTransform>() : nullptr;
        return rt ? rt->hitRect().Center() : Vec2{-1, -1};
    }
    /// Down in one frame, up in the next, as a finger taps.
    void Tap(Vec2 at) {
        engine_->input().Push({InputEvent::PointerMove, 0, at});
        engine_->input().Push({InputEvent::PointerDown, 0, at});
        engine_->Frame();
        engine_->input().Push({InputEvent::PointerUp, 0, at});
        engine_->Frame();
    }
    void TapOn(const std::string& path) { Tap(CenterOf(path)); }
    void Key(const std::string& name) {
        engine_->input().Push({InputEvent::KeyDown, 0, {}, 0, name});
        engine_->Frame();
        engine_->input().Push({InputEvent::KeyUp, 0, {}, 0, name});
    }
    bool Shown(const std::string& path) {
        GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }

    std::unique_ptr<Engine> engine_;
    TempFolder folder_;
    std::unique_ptr<platform::PreferencesStore> store_;
};

}  // namespace foundation_test
