// Pointer routing: what a pointer hits, which events it makes, and who gets them.
#include <map>

#include "UiTest.h"
#include "engine/ui/UiQuery.h"

using namespace uitest;
using A = RectTransform::Anchor;

namespace {

std::vector<std::string> gLog;

struct Clicker : Component, IPointerDown, IPointerUp, IPointerClick {
    void OnPointerDown(PointerEventData&) override { gLog.push_back(gameObject().name + ".down"); }
    void OnPointerUp(PointerEventData&) override { gLog.push_back(gameObject().name + ".up"); }
    void OnPointerClick(PointerEventData&) override { gLog.push_back(gameObject().name + ".click"); }
};
struct Dragger : Component, IBeginDrag, IDrag, IEndDrag {
    void OnBeginDrag(PointerEventData&) override { gLog.push_back(gameObject().name + ".begin"); }
    void OnDrag(PointerEventData&) override { gLog.push_back(gameObject().name + ".drag"); }
    void OnEndDrag(PointerEventData&) override { gLog.push_back(gameObject().name + ".end"); }
};
struct Hoverer : Component, IPointerEnter, IPointerExit, IScroll {
    void OnPointerEnter(PointerEventData&) override { gLog.push_back(gameObject().name + ".enter"); }
    void OnPointerExit(PointerEventData&) override { gLog.push_back(gameObject().name + ".exit"); }
    void OnScroll(PointerEventData&, float amount) override {
        gLog.push_back(gameObject().name + ".scroll" + std::to_string(int(amount)));
    }
};

/// A drawn box that takes the pointer.
GameObject* Box(Scene& s, GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
    GameObject* o = Element(s, parent, name, A::topLeft, pos, size);
    o->Add<Image>();
    return o;
}

/// Keeps only the log lines of one object, to check its sequence.
std::vector<std::string> Of(const std::string& name) {
    std::vector<std::string> out;
    for (auto& l : gLog)
        if (l.rfind(name + ".", 0) == 0) out.push_back(l.substr(name.size() + 1));
    return out;
}

using Log = std::vector<std::string>;

class Routing : public testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        worldAsked = 0;
        e = MakeEngine();
        canvas = MakeCanvas(e->scene());
        world = e->scene().CreateObject("World");
        world->Add<Clicker>();
        EventSystem::worldHit = [this](Vec2 p) -> GameObject* {
            ++worldAsked;
            return p.x >= 1000 ? world : nullptr;  // the world has something at the right only
        };
    }
    void TearDown() override { EventSystem::worldHit = nullptr; }
    Scene& scene() { return e->scene(); }
    std::unique_ptr<Engine> e;
    GameObject *canvas = nullptr, *world = nullptr;
    int worldAsked = 0;
};

}  // namespace

TEST_F(Routing, TheInterfaceComesBeforeTheWorld) {
    GameObject* b = Box(scene(), canvas, "Button", {900, 100}, {200, 100});
    b->Add<Clicker>();
    uitest::Pointer mouse{*e};

    mouse.Tap({1050, 150});  // over both: the interface takes it and the world is not asked
    EXPECT_EQ(Of("Button"), (Log{"down", "up", "click"}));
    EXPECT_EQ(worldAsked, 0);
    EXPECT_TRUE(EventSystem::IsPointerOverUi(0));

    gLog.clear();
    mouse.Tap({1050, 400});  // the world only
    EXPECT_EQ(Of("World"), (Log{"down", "up", "click"}));
    EXPECT_TRUE(Of("Button").empty());
    EXPECT_FALSE(EventSystem::IsPointerOverUi(0));

    gLog.clear();
    mouse.Tap({500, 400});  // nothing anywhere
    EXPECT_TRUE(gLog.empty());
}

TEST_F(Routing, TheTopmostTargetTakesThePointer) {
    // Each case builds a scene over a button at (100,100)-(300,200) and says who gets a tap at (150,150).
    struct Case {
        const char* what;
        std::function<void(Scene&, GameObject* canvas, GameObject* button)> build;
        const char* taker;  // "" for nobody
        bool toWorld = false;  // the interface has nothing there, so the world is asked
    };
    std::vector<Case> cases = {
        {"the button alone", [](Scene&, GameObject*, GameObject*) {}, "Button"},
        {"its label, no raycast target, over it",
         [](Scene& s, GameObject*, GameObject* b) {
             GameObject* l = Element(s, b, "Label", A::stretch, {0, 0}, {0, 0});
             l->Add<Text>()->text = "GO";
         },
         "Button"},
        {"a child image without handlers sends to the button",
         [](Scene& s, GameObject*, GameObject* b) { Box(s, b, "Icon", {10, 10}, {100, 80}); }, "Button"},
        {"a later sibling covers it",
         [](Scene& s, GameObject* c, GameObject*) { Box(s, c, "Cover", {0, 0}, {400, 400})->Add<Clicker>(); }, "Cover"},
        {"a covering panel without handlers blocks it",
         [](Scene& s, GameObject* c, GameObject*) { Box(s, c, "Panel", {0, 0}, {400, 400}); }, ""},
        {"a panel that lets the pointer through",
         [](Scene& s, GameObject* c, GameObject*) {
             Box(s, c, "Panel", {0, 0}, {400, 400})->Add<CanvasGroup>()->blocksRaycasts = false;
         },
         "Button"},
        {"a higher canvas over it",
         [](Scene& s, GameObject*, GameObject*) {
             GameObject* top = MakeCanvas(s, "Top", 5);
             Box(s, top, "Dialog", {0, 0}, {400, 400})->Add<Clicker>();
         },
         "Dialog"},
        {"a lower canvas under it",
         [](Scene& s, GameObject*, GameObject*) {
             GameObject* low = MakeCanvas(s, "Low", -5);
             Box(s, low, "Backdrop", {0, 0}, {1280, 720})->Add<Clicker>();
         },
         "Button"},
        {"a mask that hides the button there",
         [](Scene& s, GameObject* c, GameObject* b) {
             GameObject* view = Element(s, c, "View", A::topLeft, {200, 0}, {400, 400});
             view->Add<RectMask>();
             b->SetParent(view, false);
         },
         "", true},
        {"an inactive cover",
         [](Scene& s, GameObject* c, GameObject*) {
             GameObject* cover = Box(s, c, "Cover", {0, 0}, {400, 400});
             cover->Add<Clicker>();
             cover->SetActive(false);
         },
         "Button"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        worldAsked = 0;
        e = MakeEngine();
        canvas = MakeCanvas(scene());
        GameObject* b = Box(scene(), canvas, "Button", {100, 100}, {200, 100});
        b->Add<Clicker>();
        c.build(scene(), canvas, b);
        uitest::Pointer{*e}.Tap({150, 150});
        if (*c.taker) EXPECT_EQ(Of(c.taker), (Log{"down", "up", "click"}));
        else EXPECT_TRUE(gLog.empty()) << gLog.front();
        EXPECT_EQ(gLog.size(), *c.taker ? 3u : 0u);
        // A blocked pointer does not fall through to the world either.
        EXPECT_EQ(worldAsked > 0, c.toWorld);
    }
}

TEST_F(Routing, AClickIsAnUpOnTheSameObjectThatDidNotDrag) {
    Box(scene(), canvas, "Button", {100, 100}, {200, 100})->Add<Clicker>();
    Box(scene(), canvas, "Other", {400, 100}, {200, 100})->Add<Clicker>();
    struct Case {
        Vec2 from, to;
        Log button, other;
    };
    for (Case c : {
             Case{{150, 150}, {150, 150}, {"down", "up", "click"}, {}},
             Case{{150, 150}, {156, 154}, {"down", "up", "click"}, {}},   // a wobble under the threshold
             Case{{150, 150}, {165, 150}, {"down", "up"}, {}},            // moved past it: no click
             Case{{150, 150}, {450, 150}, {"down", "up"}, {}},            // let go over another object
             Case{{450, 150}, {150, 150}, {}, {"down", "up"}},
         }) {
        gLog.clear();
        uitest::Pointer{*e}.Drag(c.from, c.to, 3);
        EXPECT_EQ(Of("Button"), c.button) << c.to.x;
        EXPECT_EQ(Of("Other"), c.other) << c.to.x;
    }
}

TEST_F(Routing, DragsGoToTheNearestDragHandlerWhichTakesThePointer) {
    GameObject* list = Box(scene(), canvas, "List", {100, 100}, {300, 400});
    list->Add<Dragger>();
    GameObject* row = Box(scene(), list, "Row", {0, 0}, {300, 60});
    row->Add<Clicker>();
    uitest::Pointer{*e}.Drag({150, 130}, {150, 230}, 5);
    // The row is pressed, lets go when the drag begins, and is not clicked; the list gets the drag.
    EXPECT_EQ(gLog, (Log{"Row.down", "Row.up", "List.begin", "List.drag", "List.drag", "List.drag", "List.drag",
                         "List.drag", "List.end"}));
}

TEST_F(Routing, FingersAreRoutedApartAndTwoMakeAPinch) {
    Box(scene(), canvas, "Left", {0, 0}, {300, 720})->Add<Clicker>();
    Box(scene(), canvas, "Right", {700, 0}, {300, 720})->Add<Clicker>();
    uitest::Pointer a{*e, 1}, b{*e, 2};
    a.Down({100, 300});
    b.Down({800, 300});
    EXPECT_TRUE(EventSystem::pinch.active);
    EXPECT_TRUE(EventSystem::pinch.overUi);
    a.Up({100, 300});  // a finger lifted during a pinch is no tap
    b.Up({800, 300});
    EXPECT_EQ(Of("Left"), (Log{"down", "up"}));
    EXPECT_EQ(Of("Right"), (Log{"down", "up"}));
    EXPECT_FALSE(EventSystem::pinch.active);

    // Over the world (nothing there but the world), the pinch is the camera's.
    a.Down({1100, 300});
    b.Down({1200, 300});
    a.Move({1050, 300});
    EXPECT_TRUE(EventSystem::pinch.active);
    EXPECT_FALSE(EventSystem::pinch.overUi);
    EXPECT_NEAR(EventSystem::pinch.ratio, 1.5f, 1e-4);
    EXPECT_NEAR(EventSystem::pinch.frameRatio, 1.5f, 1e-4);
    EXPECT_NEAR(EventSystem::pinch.center.x, 1125, 1e-3);
    EXPECT_NEAR(EventSystem::pinch.centerDelta.x, -25, 1e-3);
    b.Move({1300, 300});
    EXPECT_NEAR(EventSystem::pinch.ratio, 2.5f, 1e-4);
    EXPECT_NEAR(EventSystem::pinch.frameRatio, 2.5f / 1.5f, 1e-4);
    EXPECT_TRUE(EventSystem::IsPointerOverUi(0) == false);
    EXPECT_FALSE(EventSystem::IsPointerOverUi(1));

    // One finger taps while another holds elsewhere: both are served.
    a.Up({1050, 300});
    b.Up({1300, 300});
    gLog.clear();
    a.Down({100, 300});
    b.Tap({800, 300});
    a.Up({100, 300});
    EXPECT_EQ(Of("Left"), (Log{"down", "up"}));  // two fingers down at once: a pinch, not a tap
    EXPECT_EQ(Of("Right"), (Log{"down", "up"}));
    gLog.clear();
    a.Down({100, 300});
    a.Up({100, 300});
    b.Tap({800, 300});
    EXPECT_EQ(Of("Left"), (Log{"down", "up", "click"}));
    EXPECT_EQ(Of("Right"), (Log{"down", "up", "click"}));
}

TEST_F(Routing, TheMouseHoversAndTheWheelScrollsWhatIsUnderIt) {
    Box(scene(), canvas, "Card", {100, 100}, {200, 100})->Add<Hoverer>();
    GameObject* inner = Box(scene(), scene().Find("Canvas/Card"), "Inner", {20, 20}, {50, 50});
    (void)inner;
    uitest::Pointer mouse{*e};
    mouse.Move({50, 50});
    mouse.Move({150, 150});
    mouse.Move({130, 130});  // over a child without handlers: still the card
    e->input().Push({InputEvent::Wheel, 0, {}, -2});
    e->Frame();
    mouse.Move({500, 500});
    EXPECT_EQ(Of("Card"), (Log{"enter", "scroll-2", "exit"}));
}

TEST_F(Routing, ControlsThatCannotBeUsedTakeNoTap) {
    GameObject* b = Box(scene(), canvas, "Buy", {100, 100}, {200, 60});
    auto* button = b->Add<Button>();
    int clicks = 0;
    button->onClick.push_back([&] { ++clicks; });
    uitest::Pointer mouse{*e};
    mouse.Tap({150, 130});
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(UiQuery::TappableControls(scene()).size(), 1u);

    button->interactable = false;
    mouse.Tap({150, 130});
    EXPECT_TRUE(UiQuery::TappableControls(scene()).empty());
    button->interactable = true;
    b->Add<CanvasGroup>()->interactable = false;
    mouse.Tap({150, 130});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(UiQuery::TappableControls(scene()).empty());
}

TEST_F(Routing, AControlSmallerThanAFingertipTakesTheTapsJustAroundIt) {
    // A 20x20 check box at (100,100): taps within 22 pixels of its middle (110,110) reach it where nothing
    // else takes them; a control there, or anything drawn over it, keeps its own point.
    std::map<std::string, int> clicks;
    auto control = [&](const char* name, Vec2 pos, Vec2 size) {
        auto* b = Box(scene(), canvas, name, pos, size)->Add<Button>();
        b->onClick.push_back([&clicks, name] { ++clicks[name]; });
        return b;
    };
    Box(scene(), canvas, "Panel", {0, 0}, {600, 400});  // the panel it sits on does not stand in its way
    control("Check", {100, 100}, {20, 20});
    control("Next", {126, 100}, {60, 20});  // 16 pixels from its middle
    uitest::Pointer mouse{*e};
    struct Case {
        Vec2 at;
        const char* taker;  // "" for nobody
    };
    for (Case c : {Case{{110, 110}, "Check"}, {{110, 131}, "Check"}, {{91, 92}, "Check"}, {{110, 133}, ""},
                   {{124, 110}, "Check"}, {{127, 110}, "Next"}}) {
        clicks.clear();
        mouse.Tap(c.at);
        std::map<std::string, int> expected;
        if (*c.taker) expected[c.taker] = 1;
        EXPECT_EQ(clicks, expected) << c.at.x << "," << c.at.y;
    }
    // A board over it takes what it covers, even beside the box.
    Box(scene(), canvas, "Board", {0, 125}, {600, 100});
    clicks.clear();
    mouse.Tap({110, 128});
    EXPECT_TRUE(clicks.empty());
    mouse.Tap({110, 118});
    EXPECT_EQ(clicks["Check"], 1);
    for (auto& b : UiQuery::TappableControls(scene()))
        if (b.name == "Check") {
            EXPECT_EQ(b.size, (Vec2{44, 44}));
        }
}

TEST_F(Routing, AControlMovedDuringAFrameIsHitWhereItIsNow) {
    struct Mover : Component {
        Vec2 to{0, 0};
        void Update() override { gameObject().Get<RectTransform>()->anchoredPosition = to; }
    };
    GameObject* b = Box(scene(), canvas, "Button", {100, 100}, {200, 100});
    b->Add<Clicker>();
    Mover* m = b->Add<Mover>();
    m->to = {100, 100};
    e->Frame();
    canvas->Get<Canvas>()->Layout();  // as the drawing of a frame does: the next routing needs no pass of its own
    m->to = {600, 400};
    e->Frame();  // moves the button; the routing of the next frame must see it there
    gLog.clear();
    uitest::Pointer{*e}.Tap({150, 150});
    EXPECT_EQ(Of("Button"), Log{}) << "the button has left that place";
    uitest::Pointer{*e}.Tap({650, 450});
    EXPECT_EQ(Of("Button"), (Log{"down", "up", "click"}));
}

TEST_F(Routing, WhatAHandlerMovesIsHitWhereItIsNowByTheNextPointerOfTheFrame) {
    struct Opener : Component, IPointerDown {
        GameObject* panel = nullptr;
        void OnPointerDown(PointerEventData&) override {
            panel->Get<RectTransform>()->anchoredPosition = {700, 300};
        }
    };
    GameObject* panel = Box(scene(), canvas, "Panel", {700, 0}, {200, 100});
    panel->Add<Clicker>();
    Box(scene(), canvas, "Opener", {0, 0}, {300, 300})->Add<Opener>()->panel = panel;
    e->Frame();
    // Two fingers come down in one frame: the first one's handler brings the panel under the second.
    e->input().Push({InputEvent::PointerDown, 1, {100, 100}});
    e->input().Push({InputEvent::PointerDown, 2, {750, 350}});
    e->Frame();
    EXPECT_EQ(Of("Panel"), Log{"down"});
}
