#pragma once
// A headless engine for the animation tests: the repository's content, no window, seeded randomness.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/app/Engine.h"
#include "engine/scene/Time.h"

namespace anim_test {

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override { Start(1); }
    void TearDown() override {
        engine_.reset();
        engine::Tweens::Clear();
    }
    void Start(uint64_t seed) {
        engine_.reset();
        engine::Tweens::Clear();
        engine::EngineOptions o;
        o.seed = seed;
        engine_ = std::make_unique<engine::Engine>(o);
        std::string error;
        ASSERT_TRUE(engine_->Init(&error)) << error;
    }
    engine::Engine& engine() { return *engine_; }
    engine::Scene& scene() { return engine_->scene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame();
    }
    /// An object whose components are set up before any of their callbacks run, as content would.
    template <class F>
    engine::GameObject* Build(const std::string& name, F fill, engine::GameObject* parent = nullptr) {
        scene().BeginBuild();
        engine::GameObject* o = scene().CreateObject(name, parent);
        fill(*o);
        scene().EndBuild(o);
        return o;
    }

    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace anim_test
