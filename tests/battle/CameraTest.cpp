// The battle camera: its map box at every screen shape, drag scrolling with its threshold, edge stops and
// coasting, pinch and wheel zoom with their limits, edge scrolling under a drag, the opening move, the
// scripted views and the shakes.
#include "CameraRig.h"
#include "engine/core/Layers.h"

namespace battletest {
namespace {

using Camera = BattleTest;

TEST_F(Camera, TheViewStaysInTheMapBoxAtEveryScreenShape) {
    struct Case {
        int w, h, stage;
        float halfWidth, halfHeight, boxY;
    };
    // The fit keeps the 16:9 width: 4.2 x 16/9 = 7.4667 either side.
    const Case cases[] = {
        {960, 720, 11, 7.4667f, 5.6f, 7.68f},
        {1280, 720, 11, 7.4667f, 4.2f, 7.68f},
        {1680, 720, 11, 7.4667f, 3.2f, 7.68f},
        {1280, 720, 5, 7.4667f, 4.2f, 10.24f},  // a stage of the taller map
        {1280, 720, 10, 7.4667f, 4.2f, 10.24f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " stage " << c.stage);
        auto e = uitest::MakeEngine(c.w, c.h);
        Rig r = MakeRig(*e, {.stage = c.stage});
        EXPECT_NEAR(r.camera->orthoSize, c.halfHeight, 1e-3);
        Vec3 high = r.move->GetPosInMap({100, 100, -20});
        EXPECT_NEAR(high.x, 10.24f - c.halfWidth, 1e-3);
        EXPECT_NEAR(high.y, c.boxY - c.halfHeight, 1e-3);
        EXPECT_EQ(high.z, -20);
        Vec3 low = r.move->GetPosInMap({-100, -100, -20});
        EXPECT_NEAR(low.x, -10.24f + c.halfWidth, 1e-3);
        EXPECT_NEAR(low.y, -c.boxY + c.halfHeight, 1e-3);
        Vec3 inside{1, -1, -20};
        EXPECT_EQ(r.move->GetPosInMap(inside), inside);
    }
    // A view larger than the box: the low edges win.
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e);
    Vec3 big = r.move->GetPosInMap({3, 3, 0}, 9);
    EXPECT_NEAR(big.x, -10.24f + 16, 1e-3);
    EXPECT_NEAR(big.y, -7.68f + 9, 1e-3);
}

TEST_F(Camera, ADragScrollsPastItsThresholdKeepsTheFingersPointAndCoasts) {
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e);
    uitest::Pointer mouse{*e};
    float ppu = r.camera->PixelsPerUnit();  // 720 / 8.4
    e->Frame();

    // 0.1 units and release: nothing scrolls, nothing coasts.
    mouse.Down({640, 360});
    mouse.Move({640 + 0.1f * ppu, 360});
    mouse.Up({640 + 0.1f * ppu, 360});
    Frames(*e, 3);
    EXPECT_EQ(r.rig->transform.localPosition(), (Vec3{0, 0, -20}));

    // The first 0.15 units only start the drag; after that the grabbed point stays under the finger.
    mouse.Down({640, 360});
    mouse.Move({640 - 0.2f * ppu, 360});
    EXPECT_EQ(r.rig->transform.localPosition(), (Vec3{0, 0, -20}));
    mouse.Move({640 - 1.2f * ppu, 360});
    EXPECT_NEAR(r.rig->transform.localPosition().x, 1.0f, 1e-3);
    mouse.Move({640 - 1.7f * ppu, 360});
    EXPECT_NEAR(r.rig->transform.localPosition().x, 1.5f, 1e-3);
    // Released, it coasts on the last frame's movement: 25 frames, each step a tenth smaller.
    mouse.Up({640 - 1.7f * ppu, 360});
    float expected = 1.5f;
    for (int i = 0; i < 25; ++i) expected += 0.5f * std::pow(1.1f, -float(i));
    Frames(*e, 30);
    EXPECT_NEAR(r.rig->transform.localPosition().x, std::min(expected, 10.24f - 7.4667f), 1e-3);
    EXPECT_FALSE(r.move->coasting());
}

TEST_F(Camera, PushingAgainstTheEdgeStoresNoSlack) {
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e, {.at = {2.5f, 0, -20}});
    uitest::Pointer mouse{*e};
    float ppu = r.camera->PixelsPerUnit();
    float edge = 10.24f - 7.4667f;
    e->Frame();
    mouse.Down({640, 360});
    mouse.Move({640 - 0.3f * ppu, 360});  // starts the drag
    mouse.Move({640 - 3.3f * ppu, 360});  // 3 units asked, 0.2733 possible
    EXPECT_NEAR(r.rig->transform.localPosition().x, edge, 1e-3);
    mouse.Move({640 - 3.0f * ppu, 360});  // back 0.3: the map moves back at once
    EXPECT_NEAR(r.rig->transform.localPosition().x, edge - 0.3f, 1e-3);
    mouse.Up({640 - 3.0f * ppu, 360});
}

TEST_F(Camera, ADragThatBeginsOnTheInterfaceNeverScrolls) {
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e);
    r.move->layerBlock = {"UI"};
    GameObject* canvas = uitest::MakeCanvas(e->scene());
    GameObject* panel = uitest::Element(e->scene(), canvas, "Panel", RectTransform::Anchor::topLeft, {0, 0}, {200, 200});
    panel->Add<Image>();
    panel->layer = Layers::Physics("UI");
    uitest::Pointer mouse{*e};
    e->Frame();
    mouse.Down({100, 100});
    mouse.Move({400, 400});
    mouse.Move({600, 500});
    mouse.Up({600, 500});
    Frames(*e, 30);
    EXPECT_EQ(r.rig->transform.localPosition(), (Vec3{0, 0, -20}));
}

TEST_F(Camera, AScrollThatPassesOverTheInterfaceEndsThereAndCoasts) {
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e);
    r.move->layerBlock = {"Default"};
    GameObject* canvas = uitest::MakeCanvas(e->scene());
    uitest::Element(e->scene(), canvas, "Panel", RectTransform::Anchor::topLeft, {0, 0}, {200, 720})->Add<Image>();
    uitest::Pointer mouse{*e};
    e->Frame();
    mouse.Down({640, 360});
    mouse.Move({500, 360});
    mouse.Move({300, 360});
    EXPECT_GT(r.rig->transform.localPosition().x, 0.5f);
    mouse.Move({150, 360});  // over the panel: the drag ends and coasts
    EXPECT_TRUE(r.move->coasting());
    Frames(*e, 30);
    float rest = r.rig->transform.localPosition().x;
    mouse.Move({400, 360});  // back over the map, still held: no scrolling
    mouse.Move({600, 360});
    Frames(*e, 30);
    EXPECT_FLOAT_EQ(r.rig->transform.localPosition().x, rest);
    mouse.Up({600, 360});
}

TEST_F(Camera, AnEffectShakesTheCameraAfterItsDelay) {
    auto e = uitest::MakeEngine();
    MakeRig(*e);
    e->Frame();
    GameObject* fx = e->scene().CreateObject("Explosion");
    fx->SetActive(false);
    auto* v = fx->Add<Vibrator>();
    v->timeDelay = 0.5f;
    v->timeVibrate = 0.25f;
    fx->SetActive(true);
    Frames(*e, 25);
    EXPECT_EQ(Camera_Vibrate::Instance()->running(), 0);
    Frames(*e, 10);
    EXPECT_EQ(Camera_Vibrate::Instance()->running(), 1);
    Frames(*e, 20);
    EXPECT_EQ(Camera_Vibrate::Instance()->running(), 0);
}

TEST_F(Camera, PinchZoomStaysInItsLimitsWithoutSlackAndTheWheelZoomsToo) {
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e);
    e->Frame();
    EXPECT_FLOAT_EQ(r.zoom->zoomSize.max, 4.2f);
    EXPECT_FLOAT_EQ(r.zoom->zoomSize.min, 0.6f * 4.2f);
    uitest::Pointer a{*e, 1}, b{*e, 2};
    a.Down({640, 360});
    b.Down({840, 360});
    // Spreading the fingers to twice their distance asks for half the size: held at the minimum.
    b.Move({1040, 360});
    Frames(*e, 120);
    EXPECT_NEAR(r.camera->orthoSize, 0.6f * 4.2f, 1e-3);
    // Back together past the start: the maximum holds; spreading again zooms in from the first frame.
    b.Move({700, 360});
    Frames(*e, 120);
    EXPECT_NEAR(r.camera->orthoSize, 4.2f, 1e-3);
    b.Move({720, 360});
    EXPECT_LT(r.camera->orthoSize, 4.2f - 0.01f);
    a.Up({640, 360});
    b.Up({720, 360});
    Frames(*e, 120);
    EXPECT_EQ(r.rig->transform.localPosition(), (Vec3{0, 0, -20})) << "zooming never moves the rig";

    // The wheel towards the map zooms in, never past the limits.
    float before = r.camera->orthoSize;
    e->input().Push({InputEvent::PointerMove, 0, {640, 360}});
    e->input().Push({InputEvent::Wheel, 0, {640, 360}, 1});
    Frames(*e, 120);
    EXPECT_NEAR(r.camera->orthoSize, std::max(before * 0.88f, 0.6f * 4.2f), 1e-3);
    for (int i = 0; i < 10; ++i) e->input().Push({InputEvent::Wheel, 0, {640, 360}, -1}), e->Frame();
    Frames(*e, 120);
    EXPECT_NEAR(r.camera->orthoSize, 4.2f, 1e-3);
}

TEST_F(Camera, ScrollingAndZoomStopWhileSwitchedOff) {
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e);
    e->Frame();
    Camera_Movement::SetActive(false);
    EXPECT_FALSE(Camera_Movement::Active());
    EXPECT_FALSE(r.zoom->enabled());
    uitest::Pointer mouse{*e};
    mouse.Drag({640, 360}, {300, 200});
    e->input().Push({InputEvent::Wheel, 0, {640, 360}, 3});
    Frames(*e, 30);
    EXPECT_EQ(r.rig->transform.localPosition(), (Vec3{0, 0, -20}));
    EXPECT_FLOAT_EQ(r.camera->orthoSize, 4.2f);
    Camera_Movement::SetActive(true);
    EXPECT_TRUE(Camera_Movement::Active());
    EXPECT_TRUE(r.zoom->enabled());
}

TEST_F(Camera, TheOpeningRunsOnBattleTimeAndThenReleasesTheControls) {
    for (float scale : {1.f, 2.f}) {
        SCOPED_TRACE(scale);
        auto e = uitest::MakeEngine();
        int hudShown = 0, hudHidden = 0, supplies = 0;
        BattleLinks::showHud = [&](bool on) { on ? ++hudShown : ++hudHidden; };
        BattleLinks::showSupplies = [&](bool) { ++supplies; };
        Time::timeScale = scale;
        Rig r = MakeRig(*e, {.opening = true});
        e->Frame();
        auto* start = Camera_ViewStart::Instance();
        ASSERT_NE(start, nullptr);
        EXPECT_NEAR(r.camera->orthoSize, 2.8f, 1e-4);
        EXPECT_EQ(hudHidden, 1);
        EXPECT_FALSE(Camera_Movement::Active());
        EXPECT_FLOAT_EQ(r.zoom->zoomSize.max, 4.2f) << "the limits come from the full size";
        // One second of battle time held, then ln(1.5) x 3 = 1.22 s of growth.
        int frames = 0;
        while (!start->complete && frames < 600) e->Frame(), ++frames;
        float seconds = frames / 60.f * scale;
        EXPECT_NEAR(seconds, 1 + 3 * std::log(1.5f), 0.05f);
        EXPECT_FLOAT_EQ(r.camera->orthoSize, 4.2f);
        EXPECT_EQ(hudShown, 1);
        EXPECT_TRUE(Camera_Movement::Active());
        EXPECT_TRUE(r.zoom->enabled());
        EXPECT_EQ(supplies, 0);
        Frames(*e, int(3 * 60 / scale) + 2);
        EXPECT_EQ(supplies, 1);
        EXPECT_EQ(r.rig->transform.localPosition(), (Vec3{0, 0, -20})) << "the opening never moves the rig";
        Time::timeScale = 1;
    }
}

TEST_F(Camera, AScriptedViewFliesOnRealTimeToTheClampedGoal) {
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e, {.views = true});
    e->Frame();
    // Already at the goal: ends at once, size untouched, controls as before.
    Camera_View::ViewIn({0, 0, 5});
    e->Frame();
    EXPECT_FALSE(Camera_View::Instance()->running());
    EXPECT_FLOAT_EQ(r.camera->orthoSize, 4.2f);
    EXPECT_TRUE(Camera_Movement::Active());

    // Near the edge, at a quarter speed of battle: the same real-time pace, ending at the clamped goal.
    int frames[2];
    for (int run = 0; run < 2; ++run) {
        Time::timeScale = run == 0 ? 1.f : 0.25f;
        r.rig->transform.SetLocalPosition({0, 0, -20});
        r.camera->orthoSize = 4.2f;
        Camera_View::ViewIn({20, 20, 0});
        EXPECT_FALSE(Camera_Movement::Active());
        frames[run] = 0;
        while (Camera_View::Instance()->running() && frames[run] < 600) e->Frame(), ++frames[run];
        float in = 0.8f * 4.2f;
        EXPECT_NEAR(r.rig->transform.localPosition().x, 10.24f - in * 16 / 9.f, 1e-3);
        EXPECT_NEAR(r.rig->transform.localPosition().y, 7.68f - in, 1e-3);
        EXPECT_EQ(r.rig->transform.localPosition().z, -20);
        EXPECT_NEAR(r.camera->orthoSize, in, 1e-3);
        EXPECT_TRUE(Camera_Movement::Active()) << "the controls come back as they were";
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_LT(frames[0], 60);
    Time::timeScale = 1;
    Camera_View::ViewOut({0, 0, 0});
    Frames(*e, 120);
    EXPECT_NEAR(r.camera->orthoSize, 4.2f, 1e-3);
}

TEST_F(Camera, ShakesRunOnRealTimeSideBySideAndEndAtRest) {
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e);
    GameObject* main = r.rig->Find("Main");
    e->Frame();
    Camera_Vibrate::Vibrate(0);
    EXPECT_EQ(main->transform.localPosition(), (Vec3{0, 0, 0})) << "a shake of 0 s leaves no offset";

    Time::timeScale = 0;  // paused: shakes still run
    Camera_Vibrate::Vibrate(0.5f, 0.2f);
    Camera_Vibrate::Vibrate(1.0f, 0.2f);
    float widest = 0;
    for (int i = 0; i < 20; ++i) {
        Vec3 p = main->transform.localPosition();
        EXPECT_LE(std::abs(p.x), 0.2f);
        EXPECT_LE(std::abs(p.y), 0.2f);
        widest = std::max({widest, std::abs(p.x), std::abs(p.y)});
        e->Frame();
    }
    EXPECT_GT(widest, 0.05f);
    Frames(*e, 12);  // the shorter one has ended and zeroed the offset; the longer one shakes on
    EXPECT_EQ(Camera_Vibrate::Instance()->running(), 1);
    Frames(*e, 30);
    EXPECT_EQ(Camera_Vibrate::Instance()->running(), 0);
    EXPECT_EQ(main->transform.localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(r.rig->transform.localPosition(), (Vec3{0, 0, -20})) << "shaking never moves the rig";
    Time::timeScale = 1;
}

TEST_F(Camera, CamerasAreFoundByTheirRegistryId) {
    auto e = uitest::MakeEngine();
    Rig r = MakeRig(*e);
    EXPECT_EQ(CameraManager::GetCamera("main"), r.camera);
    EXPECT_EQ(CameraManager::IdOf(r.camera), "main");
    EXPECT_EQ(CameraManager::GetCamera("ui"), nullptr);
    r.rig->Destroy();
    e->Frame();
    EXPECT_EQ(CameraManager::GetCamera("main"), nullptr);
}

}  // namespace
}  // namespace battletest
