// Scroll views: following the finger, coasting, springing back from the edges, snapping to pages.
#include "UiTest.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"

using namespace uitest;
using A = RectTransform::Anchor;

namespace {

GameObject* Box(Scene& s, GameObject* parent, int i, Vec2 size) {
    GameObject* o = Element(s, parent, ("Row" + std::to_string(i)).c_str(), A::center, {0, 0}, size);
    o->Add<Image>();
    return o;
}

/// A 300x400 frame at (100,100) over a column of `rows` rows, each 100 high with no gaps.
ScrollView* MakeList(Engine& e, int rows, bool snap = false) {
    Scene& s = e.scene();
    GameObject* canvas = MakeCanvas(s);
    GameObject* view = Element(s, canvas, "View", A::topLeft, {100, 100}, {300, 400});
    view->Add<Image>();
    view->Add<RectMask>();
    auto* sv = view->Add<ScrollView>();
    sv->snap = snap;
    GameObject* content = Element(s, view, "Content", A::stretchTop, {0, 0}, {0, 0});
    auto* col = content->Add<LayoutGroup>();
    col->spacing = 0, col->fit = true;
    for (int i = 0; i < rows; ++i) Box(s, content, i, {0, 100});
    e.Frame();
    return sv;
}

}  // namespace

TEST(Scroll, AFlingCoastsSlowerEachFrameAndStops) {
    auto e = MakeEngine();
    ScrollView* sv = MakeList(*e, 20);
    uitest::Pointer{*e}.Drag({200, 450}, {200, 250}, 5);  // 40 units a frame, upwards
    // The content followed the finger all the way, and already coasted one frame on as it let go.
    float y0 = sv->position().y;
    EXPECT_LT(y0, -220);
    EXPECT_GT(y0, -245);
    EXPECT_LT(sv->velocity().y, -20);
    // Each frame it moves on by less than the frame before, then rests.
    float last = y0, lastStep = 1e9f;
    int frames = 0;
    while (sv->velocity().y != 0 && frames < 600) {
        e->Frame();
        float step = last - sv->position().y;
        EXPECT_GT(step, 0);
        EXPECT_LT(step, lastStep);
        lastStep = step, last = sv->position().y, ++frames;
    }
    EXPECT_LT(frames, 600);
    EXPECT_LT(sv->position().y, y0 - 100);  // it went on well past where the finger left it
    Vec2 lo, hi;
    sv->Bounds(lo, hi);
    EXPECT_FLOAT_EQ(lo.y, -1600);  // 2000 of content in a 400 frame
    EXPECT_FLOAT_EQ(hi.y, 0);
    EXPECT_EQ(sv->position().x, 0);  // vertical only
}

TEST(Scroll, PastAnEdgeItStretchesThenSpringsBack) {
    auto e = MakeEngine();
    ScrollView* sv = MakeList(*e, 8);  // 800 of content: rests between -400 and 0
    uitest::Pointer p{*e};
    p.Down({200, 150});
    for (int i = 1; i <= 6; ++i) p.Move({200, 150 + 50.f * i});  // 300 down, past the top
    float stretched = sv->position().y;
    EXPECT_GT(stretched, 0);
    EXPECT_LT(stretched, 300);  // it follows less than the finger
    p.Up({200, 450});
    for (int i = 0; i < 120 && sv->position().y != 0; ++i) {
        float before = sv->position().y;
        e->Frame();
        EXPECT_LE(sv->position().y, before);
    }
    EXPECT_EQ(sv->position().y, 0);

    // And from the other end: a hard fling towards the bottom comes to rest on it.
    uitest::Pointer{*e}.Drag({200, 480}, {200, 120}, 3);
    e->Step(3);
    EXPECT_FLOAT_EQ(sv->position().y, -400);
}

TEST(Scroll, SnappingRestsOnAPageAndAFlingTurnsOne) {
    auto e = MakeEngine();
    ScrollView* sv = MakeList(*e, 10, true);
    // A slow drag of 30 units then let go: back to the first page.
    uitest::Pointer p{*e};
    p.Down({200, 300});
    for (int i = 1; i <= 30; ++i) p.Move({200, 300 - float(i)});
    for (int i = 0; i < 10; ++i) p.Move({200, 270});
    p.Up({200, 270});
    e->Step(2);
    EXPECT_FLOAT_EQ(sv->position().y, 0);
    // A quick flick of 30: on to the next page, not past it.
    uitest::Pointer{*e}.Drag({200, 300}, {200, 270}, 2);
    e->Step(2);
    EXPECT_FLOAT_EQ(sv->position().y, -100);
    // A long drag to between pages 3 and 4, held still: the nearest.
    p.Down({200, 400});
    for (int i = 1; i <= 24; ++i) p.Move({200, 400 - 10.f * i});
    for (int i = 0; i < 10; ++i) p.Move({200, 160});
    p.Up({200, 160});
    e->Step(2);
    EXPECT_FLOAT_EQ(sv->position().y, -300);
    // The wheel turns a page a notch.
    e->input().Push({InputEvent::PointerMove, 0, {200, 300}});
    e->input().Push({InputEvent::Wheel, 0, {}, -1});
    e->Step(2);
    EXPECT_FLOAT_EQ(sv->position().y, -400);
}

TEST(Scroll, TheMaskClipsRowsForDrawingAndThePointer) {
    auto e = MakeEngine();
    ScrollView* sv = MakeList(*e, 10);
    sv->SetPosition({0, -50});
    e->Frame();
    GameObject* row0 = e->scene().Find("Canvas/View/Content/Row0");
    RectTransform* rt = row0->Get<RectTransform>();
    EXPECT_TRUE(rt->clipped());
    EXPECT_EQ(Intersect(rt->screenRect(), rt->clip()), (Rect{100, 100, 300, 50}));
    // Above the frame the row still lies there, but the pointer finds nothing.
    EXPECT_EQ(EventSystem::RaycastUi(e->scene(), {200, 75}), nullptr);
    EXPECT_EQ(EventSystem::RaycastUi(e->scene(), {200, 125}), row0);
}
