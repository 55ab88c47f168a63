// Dragging onto the map: press a slot and drag out, or tap it and press on the map; the object follows the
// finger, drops or cancels; a gun being placed slows the battle to 0.3 until it drops or is cancelled.
#include "CameraRig.h"

namespace battletest {
namespace {

/// A dragged object that records what the controller told it.
class TestDrag : public Component, public IObjectDrag {
public:
    // Set by the slot that makes the object: gun decides the answer to SlowsBattle, active the
    // answer to Active, which the controller asks to learn whether the drag may go on.
    bool gun = true, active = true;
    int begins = 0, cancels = 0, drags = 0, drops = 0;
    Vec3 dropAt{0, 0, 0};
    // Stays at -1 until the first OnDrag, so it cannot be mistaken for a real time scale.
    float scaleWhileDragged = -1;
    void OnBegin() override { ++begins; }
    void OnCancel() override { ++cancels; }
    void OnDrag(Vec3) override {
        ++drags;
        // Taken inside the callback, which shows that the battle is already slowed while the
        // object is being moved, not just after the event has been handled.
        scaleWhileDragged = Time::timeScale;
    }
    void OnDrop(Vec3 p) override { ++drops, dropAt = p; }
    bool Active() override { return active; }
    bool SlowsBattle() const override { return gun; }
};

// A slot whose behaviour the test picks before pressing it. An unusable one returns null and
// leaves made null too, so tests of that case must look only at the controller. Otherwise made
// points to the latest dragged object, which belongs to the scene.
class TestSlot : public ObjectItem {
public:
    bool usable = true, gun = true, activeOnDrag = true;
    TestDrag* made = nullptr;
    GameObject* CreateObject() override {
        if (!usable) return nullptr;
        GameObject* o = scene().CreateObject("Dragged");
        made = o->Add<TestDrag>();
        made->gun = gun;
        made->active = activeOnDrag;
        return o;
    }
};

// The smallest screen that can drag: a camera rig, a controller with its two panels, and one slot.
// The engine must stay declared before the rig, because members are initialized in that order and
// MakeRig needs the running scene.
struct DragScene {
    std::unique_ptr<Engine> e = uitest::MakeEngine();
    Rig rig = MakeRig(*e);
    GetObject* controller = nullptr;
    GameObject *panelUI = nullptr, *panelMain = nullptr, *slotObj = nullptr;
    TestSlot* slot = nullptr;

    DragScene() {
        Scene& s = e->scene();
        GameObject* canvas = uitest::MakeCanvas(s, "Hud");
        GameObject* drag = s.CreateObject("Drag", canvas);
        controller = drag->Add<GetObject>();
        panelUI = uitest::Element(s, drag, "PanelUI", RectTransform::Anchor::stretch, {0, 0}, {0, 0});
        // Fully transparent: the panel covers the screen to catch presses without hiding the map.
        panelUI->Add<Image>()->color = Color{0, 0, 0, 0};
        panelUI->Add<PanelBG>();
        panelMain = uitest::Element(s, drag, "PanelMain", RectTransform::Anchor::stretch, {0, 0}, {0, 0});
        panelMain->Add<PanelBG>();
        // The slot: 100 x 100 at the bottom right, its centre at (1180, 620).
        slotObj = uitest::Element(s, canvas, "Slot", RectTransform::Anchor::bottomRight, {-50, -50}, {100, 100});
        slotObj->Add<Image>();
        // The mark for a selected slot, hidden at first; the controller's choice is read from it
        // through selectShown.
        s.CreateObject("Select", slotObj)->SetActive(false);
        slot = slotObj->Add<TestSlot>();
        e->Frame();
    }
    bool selectShown() const { return slotObj->Find("Select")->activeSelf(); }
};

// From the bottom right corner of 1280 x 720: 1280 - 50 - 50 = 1180 and 720 - 50 - 50 = 620, the
// offset plus half the slot's size.
const Vec2 kSlot{1180, 620};

using Drag = BattleTest;

TEST_F(Drag, AGunDraggedOutOfItsSlotSlowsTheBattleUntilItDrops) {
    // Speed 2 shows that the slowdown multiplies the chosen speed, 0.3 x 2 = 0.6, and that the
    // drop gives back 2 and not 1.
    for (int speed : {1, 2}) {
        SCOPED_TRACE(speed);
        DragScene d;
        BattleLinks::setSpeed(speed);
        uitest::Pointer mouse{*d.e};
        mouse.Down(kSlot);
        EXPECT_EQ(d.controller->objectItem(), d.slot);
        EXPECT_TRUE(d.selectShown());
        EXPECT_TRUE(d.panelUI->activeSelf());
        EXPECT_FALSE(d.panelMain->activeSelf());
        // The press only selects; the object is made once the pointer leaves the slot.
        EXPECT_FALSE(d.controller->isAction());
        mouse.Move({900, 500});
        mouse.Move({640, 360});
        ASSERT_TRUE(d.controller->isAction());
        EXPECT_EQ(d.slot->made->begins, 1);
        EXPECT_FLOAT_EQ(Time::timeScale, 0.3f * speed);
        EXPECT_FLOAT_EQ(d.slot->made->scaleWhileDragged, 0.3f * speed);
        GameObject* dragged = d.controller->objDrag();
        EXPECT_TRUE(dragged->activeSelf());
        // (640, 360) is the middle of the screen and the rig stands at x = y = 0, so the object
        // must be at the map's origin.
        Vec3 at = dragged->transform.position();
        EXPECT_NEAR(at.x, 0, 1e-4);
        EXPECT_NEAR(at.y, 0, 1e-4);
        EXPECT_EQ(at.z, -10);
        mouse.Up({640, 360});
        TestDrag* made = d.slot->made;
        EXPECT_EQ(made->drops, 1);
        EXPECT_EQ(made->cancels, 0);
        EXPECT_EQ(made->dropAt.z, -10);
        EXPECT_FALSE(d.controller->isAction());
        EXPECT_EQ(d.controller->objectItem(), nullptr);
        EXPECT_FALSE(d.selectShown());
        EXPECT_FLOAT_EQ(Time::timeScale, float(speed)) << "the battle's speed comes back on the drop";
        // The speed lives in a global link, so it is reset before the next round builds its scene.
        BattleLinks::Reset();
    }
}

TEST_F(Drag, BackOverItsSlotItHidesAndAReleaseThereCancels) {
    DragScene d;
    uitest::Pointer mouse{*d.e};
    mouse.Down(kSlot);
    mouse.Move({640, 360});
    ASSERT_TRUE(d.controller->isAction());
    GameObject* dragged = d.controller->objDrag();
    mouse.Move(kSlot);
    // Hidden but not yet cancelled: only the release below decides, and moving out again is still
    // open.
    EXPECT_FALSE(dragged->activeSelf());
    mouse.Up(kSlot);
    EXPECT_EQ(d.slot->made->cancels, 1);
    EXPECT_EQ(d.slot->made->drops, 0);
    EXPECT_FALSE(d.controller->isAction());
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
}

TEST_F(Drag, ADragThatMayNotGoOnIsCancelledAtOnce) {
    DragScene d;
    // The object is still created, but it answers no when the controller asks whether it may go
    // on.
    d.slot->activeOnDrag = false;
    uitest::Pointer mouse{*d.e};
    mouse.Down(kSlot);
    mouse.Move({640, 360});
    EXPECT_EQ(d.slot->made->cancels, 1);
    EXPECT_FALSE(d.controller->isAction());
    EXPECT_EQ(d.controller->objectItem(), nullptr) << "the slot is deselected";
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    // The pointer was still down when the drag was cancelled; its release must not turn into a
    // drop.
    mouse.Up({640, 360});
    EXPECT_EQ(d.slot->made->drops, 0);
}

TEST_F(Drag, TapThenPressOnTheMapDropsWhereReleasedAndTwoTapsDeselect) {
    DragScene d;
    uitest::Pointer mouse{*d.e};
    mouse.Tap(kSlot);
    EXPECT_EQ(d.controller->objectItem(), d.slot) << "a tap leaves the slot selected";
    EXPECT_TRUE(d.panelUI->activeSelf());
    mouse.Down({400, 300});
    ASSERT_TRUE(d.controller->isAction()) << "a press on the catch panel starts the drag at once";
    EXPECT_FLOAT_EQ(Time::timeScale, 0.3f);
    Vec3 at = d.controller->objDrag()->transform.position();
    // With 720 / 8.4 = 85.7 pixels to a unit, (400, 300) is 240 pixels left of and 60 above the
    // middle, about (-2.8, 0.7).
    Vec2 expected = d.rig.camera->ScreenToWorld({400, 300});
    EXPECT_NEAR(at.x, expected.x, 1e-4);
    EXPECT_NEAR(at.y, expected.y, 1e-4);
    mouse.Up({400, 300});
    EXPECT_EQ(d.slot->made->drops, 1);
    EXPECT_FALSE(d.panelUI->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale, 1);

    // The first tap selects the slot again, the second one on the same slot clears it, and both
    // panels go with it.
    mouse.Tap(kSlot);
    mouse.Tap(kSlot);
    EXPECT_EQ(d.controller->objectItem(), nullptr);
    EXPECT_FALSE(d.panelUI->activeSelf());
    EXPECT_FALSE(d.panelMain->activeSelf());
    EXPECT_FALSE(d.selectShown());
}

TEST_F(Drag, ASlotSwitchedOffMidDragDropsAtTheLastPlace) {
    DragScene d;
    uitest::Pointer mouse{*d.e};
    mouse.Down(kSlot);
    mouse.Move({640, 360});
    ASSERT_TRUE(d.controller->isAction());
    // No release ever reaches the slot, so the controller has to finish the drag itself. It drops
    // at the last point, the map's origin, and gives the battle its speed back.
    d.slotObj->SetActive(false);
    EXPECT_EQ(d.slot->made->drops, 1);
    EXPECT_NEAR(d.slot->made->dropAt.x, 0, 1e-4);
    EXPECT_FALSE(d.controller->isAction());
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
}

TEST_F(Drag, OnlyThePointerThatStartedTheDragMovesOrDropsIt) {
    DragScene d;
    uitest::Pointer mouse{*d.e};
    mouse.Down(kSlot);
    mouse.Move({640, 360});
    ASSERT_TRUE(d.controller->isAction());
    PointerEventData other;
    other.pointer = 3;
    other.position = {100, 100};
    // Handed straight to the controller, past the event system. If the pointer's number were
    // ignored, the object would jump to x = (100 - 640) / 85.7 = -6.3 and the drag would end.
    d.controller->OnDrag(&other);
    d.controller->OnEndDrag(&other);
    EXPECT_TRUE(d.controller->isAction());
    EXPECT_NEAR(d.controller->objDrag()->transform.position().x, 0, 1e-4);
    mouse.Up({640, 360});
    EXPECT_EQ(d.slot->made->drops, 1);
}

TEST_F(Drag, ASlotThatCannotBeUsedEndsIdle) {
    DragScene d;
    d.slot->usable = false;
    uitest::Pointer mouse{*d.e};
    mouse.Down(kSlot);
    mouse.Move({640, 360});
    mouse.Up({640, 360});
    EXPECT_FALSE(d.controller->isAction());
    EXPECT_EQ(d.controller->objectItem(), nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
}

TEST_F(Drag, NearTheScreenEdgeTheMapScrollsOnRealTimeAndTheMapDoesNotPan) {
    DragScene d;
    uitest::Pointer mouse{*d.e};
    mouse.Tap(kSlot);
    mouse.Down({640, 360});
    ASSERT_TRUE(d.controller->isAction());
    // Dragging through the middle does not pan: the camera waits while something is dragged.
    mouse.Move({500, 300});
    EXPECT_EQ(d.rig.rig->transform.localPosition(), (Vec3{0, 0, -20}));
    // At the right edge, straight right of the rig: 10 units a real second though the battle runs at 0.3.
    mouse.Move({1275, 360});
    // Measured from here, so that scrolling done while the move itself was handled does not count.
    Vec3 start = d.rig.rig->transform.localPosition();
    Frames(*d.e, 6);
    float moved = d.rig.rig->transform.localPosition().x - start.x;
    // Six frames are 0.1 s, hence 1 unit. On battle time it would be 0.3. The edge stop at 10.24 -
    // 7.47 = 2.77 is still out of reach.
    EXPECT_NEAR(moved, 10 * 6 / 60.f, 1e-3);
    EXPECT_NEAR(d.rig.rig->transform.localPosition().y, 0, 1e-4);
    // The dragged object stays under the finger as the map moves.
    Vec2 under = d.rig.camera->ScreenToWorld({1275, 360});
    // No pointer event came during those frames, so the object must be placed anew as the camera
    // moves, not only on a drag event.
    EXPECT_NEAR(d.controller->objDrag()->transform.position().x, under.x, 1e-3);
    mouse.Up({1275, 360});
}

}  // namespace
}  // namespace battletest

#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

#include "drive/Driver.h"

namespace battletest {
namespace {

TEST_F(Drag, InTheProofSceneDraggingTheGunCardSlowsTheBattle) {
    redoubt::GameOptions o;
    o.data = std::filesystem::temp_directory_path() / ("drag-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(o.data);
    redoubt::Driver d(o);
    // Asks the running game each time it is called, so every check sees the scale of that moment.
    auto scale = [&] { return nlohmann::json::parse(d.Execute("state"))["timeScale"].get<float>(); };
    d.Execute("scene Proof");
    d.Execute("step 3");
    nlohmann::json cards = nlohmann::json::parse(d.Execute("find BuildCard"))["objects"];
    // Stops here if the scene has no card, since the next line reads the first one.
    ASSERT_FALSE(cards.empty());
    float x = cards[0]["screen"][0], y = cards[0]["screen"][1];
    EXPECT_FLOAT_EQ(scale(), 1);
    d.Press(x, y);
    // Two moves: one to leave the card and start the drag, one to carry it on over the map.
    d.Move(x - 200, y - 150);
    d.Move(x - 400, y - 300);
    EXPECT_FLOAT_EQ(scale(), 0.3f);
    d.Release();
    EXPECT_FLOAT_EQ(scale(), 1);
    std::filesystem::remove_all(o.data);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST_F(Drag, AFixedObjectSlotDragsItsSceneObjectWithoutSlowingTheBattle) {
    DragScene d;
    GameObject* marker = d.e->scene().CreateObject("MoveMarker");
    auto* drag = marker->Add<TestDrag>();
    // Makes SlowsBattle answer no, the one difference from a gun that matters to the time scale.
    drag->gun = false;
    marker->SetActive(false);
    GameObject* slotObj = uitest::Element(d.e->scene(), d.e->scene().Find("Hud"), "HeroSlot",
                                          RectTransform::Anchor::bottomLeft, {50, -50}, {100, 100});
    slotObj->Add<Image>();
    auto* slot = slotObj->Add<GetMovement>();
    // This slot creates nothing: it names an object already in the scene, which is switched off
    // until the drag shows it.
    slot->controlMovementObject = "MoveMarker";
    d.e->Frame();
    uitest::Pointer mouse{*d.e};
    // The middle of the new slot, 50 + 50 = 100 from the left and 720 - 50 - 50 = 620 from the
    // top.
    mouse.Down({100, 620});
    mouse.Move({400, 400});
    mouse.Move({640, 360});
    ASSERT_TRUE(d.controller->isAction());
    // The very same object, not a copy, so the drop counted below is the one on the marker's own
    // component.
    EXPECT_EQ(d.controller->objDrag(), marker);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale, 1) << "only a gun being placed slows the battle";
    mouse.Up({640, 360});
    EXPECT_EQ(drag->drops, 1);
    EXPECT_NEAR(drag->dropAt.x, 0, 1e-4);
}

}  // namespace
}  // namespace battletest
