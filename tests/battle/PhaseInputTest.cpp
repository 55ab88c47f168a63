// Touch phases and interface hits of the current frame, with and without touch support.
#include "CameraRig.h"
#include "engine/core/Layers.h"

namespace battletest {
namespace {

using PhaseInputs = BattleTest;

TEST_F(PhaseInputs, TheMouseStandsInForTouchOnlyWithoutTouchSupport) {
    auto e = uitest::MakeEngine();
    uitest::Pointer mouse{*e};
    mouse.Down({100, 100});
    EXPECT_TRUE(PhaseInput::IsTouchDown());
    EXPECT_TRUE(PhaseInput::IsTouch(PointerPhase::Stationary));
    EXPECT_TRUE(PhaseInput::IsTouch(PointerPhase::Moved)) << "held counts as moved and as stationary";
    EXPECT_FALSE(PhaseInput::IsTouchUp());
    mouse.Up({100, 100});
    EXPECT_TRUE(PhaseInput::IsTouchUp());
    EXPECT_TRUE(PhaseInput::IsTouch(PointerPhase::Canceled));
    EXPECT_FALSE(PhaseInput::IsTouchDown());

    // With touch support a mouse click is never a touch.
    PhaseInput::touchSupported = true;
    mouse.Down({100, 100});
    EXPECT_FALSE(PhaseInput::IsTouchDown());
    mouse.Up({100, 100});
    EXPECT_FALSE(PhaseInput::IsTouchUp());
    // A second finger beginning this frame makes a touch-down though the first has moved.
    uitest::Pointer a{*e, 1}, b{*e, 2};
    a.Down({200, 200});
    a.Move({220, 200});
    e->input().Push({InputEvent::PointerMove, 1, {240, 200}});
    b.Down({400, 200});
    EXPECT_TRUE(PhaseInput::IsTouchDown());
    EXPECT_TRUE(PhaseInput::IsTouch(PointerPhase::Moved));
    e->Frame();
    EXPECT_FALSE(PhaseInput::IsTouchDown());
}

TEST_F(PhaseInputs, InterfaceHitsByTargetAnyAndLayer) {
    auto e = uitest::MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = uitest::MakeCanvas(s);
    GameObject* panel = uitest::Element(s, canvas, "Panel", RectTransform::Anchor::topLeft, {0, 0}, {300, 300});
    panel->Add<Image>();
    GameObject* child = uitest::Element(s, panel, "Button", RectTransform::Anchor::topLeft, {20, 20}, {100, 60});
    child->Add<Image>();
    child->layer = Layers::Physics("UI");
    GameObject* other = uitest::Element(s, canvas, "Other", RectTransform::Anchor::bottomRight, {0, 0}, {100, 100});
    other->Add<Image>();
    uitest::Pointer mouse{*e};

    mouse.Move({50, 40});  // over the panel's child
    EXPECT_TRUE(PhaseInput::IsPointerOverGameObject());
    EXPECT_TRUE(PhaseInput::IsPointerOverGameObject(panel)) << "a child counts as over the panel";
    EXPECT_TRUE(PhaseInput::IsPointerOverGameObject(child));
    EXPECT_FALSE(PhaseInput::IsPointerOverGameObject(other));
    EXPECT_TRUE(PhaseInput::IsPointerOverGameObject(Layers::Mask({"UI"})));
    EXPECT_FALSE(PhaseInput::IsPointerOverGameObject(Layers::Mask({"Enemy"})));
    EXPECT_FALSE(PhaseInput::IsPointerOverGameObject(uint32_t(0))) << "an empty mask never hits";

    mouse.Move({200, 250});  // the panel itself, on the default layer
    EXPECT_TRUE(PhaseInput::IsPointerOverGameObject(panel));
    EXPECT_FALSE(PhaseInput::IsPointerOverGameObject(child));
    EXPECT_FALSE(PhaseInput::IsPointerOverGameObject(Layers::Mask({"UI"})));

    mouse.Move({640, 360});  // open ground
    EXPECT_FALSE(PhaseInput::IsPointerOverGameObject());

    // With touch support only fingers are examined; without any, nothing is over anything.
    PhaseInput::touchSupported = true;
    mouse.Move({50, 40});
    EXPECT_FALSE(PhaseInput::IsPointerOverGameObject());
    uitest::Pointer finger{*e, 1};
    finger.Down({50, 40});
    EXPECT_TRUE(PhaseInput::IsPointerOverGameObject(panel));
}

}  // namespace
}  // namespace battletest
