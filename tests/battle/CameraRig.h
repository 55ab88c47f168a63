#pragma once
// A headless battle camera rig with the drag controller beside it, for the camera, drag and HUD tests.
#include <gtest/gtest.h>

#include "battle/BattleCamera.h"
#include "battle/BattleLinks.h"
#include "battle/CameraViews.h"
#include "battle/DragDrop.h"
#include "battle/PhaseInput.h"
#include "engine/app/Engine.h"
#include "engine/scene/Time.h"
#include "ui/UiTest.h"

namespace battletest {

using namespace engine;
using namespace redoubt;

struct Rig {
    GameObject* rig = nullptr;
    Camera* camera = nullptr;
    Camera_Movement* move = nullptr;
    Camera_Zoom* zoom = nullptr;
};

struct RigOptions {
    int stage = 11;
    float size = 4.2f;
    Vec3 at{0, 0, -20};
    bool opening = false;
    bool views = false;
};

/// The rig as the battle scene holds it: scrolling, zoom and (optionally) the opening on the rig, the
/// camera on its child "Main".
inline Rig MakeRig(Engine& e, RigOptions o = {}) {
    BattleLinks::stage = o.stage;
    Scene& s = e.scene();
    Rig r;
    r.rig = s.CreateObject("CameraRig");
    r.rig->transform.SetLocalPosition(o.at);
    GameObject* main = s.CreateObject("Main", r.rig);
    r.camera = main->Add<Camera>();
    r.camera->orthoSize = o.size;
    main->Add<CameraManager>()->id = "main";
    main->Add<CameraFit>();
    r.move = r.rig->Add<Camera_Movement>();
    r.zoom = r.rig->Add<Camera_Zoom>();
    if (o.opening) r.rig->Add<Camera_ViewStart>();
    if (o.views) r.rig->Add<Camera_View>();
    r.rig->Add<Camera_Vibrate>();
    return r;
}

/// Resets what outlives one engine: the battle's links and the time scale.
struct BattleTest : ::testing::Test {
    void SetUp() override {
        BattleLinks::Reset();
        PhaseInput::touchSupported = false;
        Time::timeScale = 1;
    }
    void TearDown() override {
        BattleLinks::Reset();
        Time::timeScale = 1;
    }
};

inline void Frames(Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.Frame();
}

}  // namespace battletest
