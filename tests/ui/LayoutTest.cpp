// Anchoring on every screen shape, and layout groups.
#include "UiTest.h"
#include "engine/ui/Layout.h"

using namespace uitest;
using A = RectTransform::Anchor;

TEST(Anchoring, ElementsKeepToTheirEdgesOnEveryScreenShape) {
    struct Case {
        int w, h;
        float canvasWidth;
    };
    for (Case c : {Case{960, 720, 960}, {1280, 720, 1280}, {1680, 720, 1680}, {2560, 1440, 1280}, {1440, 1080, 960}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        auto e = MakeEngine(c.w, c.h);
        Scene& s = e->scene();
        GameObject* canvas = MakeCanvas(s);
        GameObject* pause = Element(s, canvas, "Pause", A::topRight, {-16, 12}, {60, 60});
        GameObject* board = Element(s, canvas, "Board", A::center, {0, 0}, {600, 400});
        GameObject* bar = Element(s, canvas, "Bar", A::stretchBottom, {0, 0}, {-40, 80});
        GameObject* close = Element(s, board, "Close", A::topRight, {-10, 10}, {44, 44});
        Canvas* cv = canvas->Get<Canvas>();
        cv->Layout();

        float k = c.h / 720.f;
        EXPECT_FLOAT_EQ(cv->size().x, c.canvasWidth);
        EXPECT_FLOAT_EQ(cv->scale(), k);
        // Top-right: 16 units from the right edge and 12 from the top, whatever the width.
        Rect p = pause->Get<RectTransform>()->screenRect();
        EXPECT_NEAR(p.x + p.w, c.w - 16 * k, 0.01);
        EXPECT_NEAR(p.y, 12 * k, 0.01);
        EXPECT_NEAR(p.w, 60 * k, 0.01);
        // Centred, and a child anchored to its corner.
        Rect b = board->Get<RectTransform>()->screenRect();
        EXPECT_NEAR(b.x + b.w / 2, c.w / 2.f, 0.01);
        EXPECT_NEAR(b.y + b.h / 2, c.h / 2.f, 0.01);
        Rect x = close->Get<RectTransform>()->screenRect();
        EXPECT_NEAR(x.x + x.w, b.x + b.w - 10 * k, 0.01);
        EXPECT_NEAR(x.y, b.y + 10 * k, 0.01);
        // Stretched along the bottom with 20 units each side.
        Rect r = bar->Get<RectTransform>()->screenRect();
        EXPECT_NEAR(r.x, 20 * k, 0.01);
        EXPECT_NEAR(r.w, c.w - 40 * k, 0.01);
        EXPECT_NEAR(r.y + r.h, c.h, 0.01);
    }
}

TEST(Anchoring, PivotAndAnchorsFollowTheUsualRules) {
    // Parent 200x100 at (50, 20); each case: anchors, pivot, position, size -> rect.
    struct Case {
        Vec2 amin, amax, pivot, pos, size;
        Rect want;
    };
    Rect parent{50, 20, 200, 100};
    for (Case c : {
             Case{{0, 0}, {0, 0}, {0, 0}, {10, 5}, {30, 20}, {60, 25, 30, 20}},
             Case{{1, 1}, {1, 1}, {1, 1}, {-10, -5}, {30, 20}, {210, 95, 30, 20}},
             Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40}, {130, 50, 40, 40}},
             Case{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {60, 25, 180, 90}},
             Case{{0, 0}, {1, 0}, {0.5f, 0}, {0, 4}, {0, 30}, {50, 24, 200, 30}},
         }) {
        RectTransform rt;
        rt.anchorMin = c.amin, rt.anchorMax = c.amax, rt.pivot = c.pivot;
        rt.anchoredPosition = c.pos, rt.sizeDelta = c.size;
        EXPECT_EQ(rt.Compute(parent), c.want);
    }
}

TEST(Anchoring, VisualScaleMovesTheDrawingButNotTheLayout) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = MakeCanvas(s);
    GameObject* button = Element(s, canvas, "Button", A::topLeft, {100, 100}, {200, 60});
    GameObject* label = Element(s, button, "Label", A::stretch, {0, 0}, {0, 0});
    button->transform.SetLocalScale({0.5f, 0.5f});
    canvas->Get<Canvas>()->Layout();
    RectTransform* rt = button->Get<RectTransform>();
    EXPECT_EQ(rt->rect(), (Rect{100, 100, 200, 60}));
    EXPECT_EQ(rt->screenRect(), (Rect{150, 115, 100, 30}));   // about the centre pivot
    EXPECT_EQ(label->Get<RectTransform>()->screenRect(), (Rect{150, 115, 100, 30}));
    EXPECT_EQ(rt->hitRect(), (Rect{100, 100, 200, 60}));      // the pointer takes the laid-out rectangle
}

TEST(LayoutGroups, ColumnsRowsAndGridsPlaceTheirActiveChildren) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = MakeCanvas(s);

    GameObject* list = Element(s, canvas, "List", A::topLeft, {0, 0}, {300, 0});
    auto* col = list->Add<LayoutGroup>();
    col->spacing = 10, col->padding = {8, 6}, col->fit = true;
    std::vector<GameObject*> rows;
    for (float h : {40.f, 60.f, 50.f}) rows.push_back(Element(s, list, "Row", A::center, {0, 0}, {0, h}));
    rows[1]->SetActive(false);  // hidden rows take no room

    GameObject* grid = Element(s, canvas, "Grid", A::topLeft, {400, 0}, {330, 0});
    auto* g = grid->Add<LayoutGroup>();
    g->direction = LayoutGroup::Direction::grid, g->cellSize = {100, 80}, g->spacing = 10, g->fit = true;
    for (int i = 0; i < 5; ++i) Element(s, grid, "Cell", A::center, {0, 0}, {0, 0});

    canvas->Get<Canvas>()->Layout();
    EXPECT_EQ(rows[0]->Get<RectTransform>()->rect(), (Rect{8, 6, 284, 40}));
    EXPECT_EQ(rows[2]->Get<RectTransform>()->rect(), (Rect{8, 56, 284, 50}));
    EXPECT_FLOAT_EQ(list->Get<RectTransform>()->rect().h, 6 + 40 + 10 + 50 + 6);
    // Three cells of 100 fit a row of 330; five make two rows.
    EXPECT_EQ(grid->children()[4]->Get<RectTransform>()->rect(), (Rect{510, 90, 100, 80}));
    EXPECT_FLOAT_EQ(grid->Get<RectTransform>()->rect().h, 170);
}

TEST(LayoutGroups, ATextThatFitsItsLinesMovesWhatFollowsOnEveryScreen) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{960, 600}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        auto e = MakeEngine(int(screen.x), int(screen.y));
        Scene& s = e->scene();
        GameObject* canvas = MakeCanvas(s);
        GameObject* list = Element(s, canvas, "List", A::topLeft, {0, 0}, {320, 0});
        auto* col = list->Add<LayoutGroup>();
        col->spacing = 16, col->fit = true;
        GameObject* rules = Element(s, list, "Rules", A::center, {0, 0}, {0, 300});
        auto* text = rules->Add<Text>();
        text->valign = TextVAlign::Top;
        rules->Add<FitToText>();
        GameObject* below = Element(s, list, "Below", A::center, {0, 0}, {0, 40});

        auto heightOf = [&](const char* lines) {
            text->text = lines;
            for (int i = 0; i < 3; ++i) e->Frame();
            Rect r = rules->Get<RectTransform>()->rect();
            EXPECT_FLOAT_EQ(below->Get<RectTransform>()->rect().y, r.y + r.h + 16) << "what follows starts under the text";
            return r.h;
        };
        float one = heightOf("one");
        EXPECT_GT(one, 14);
        EXPECT_LT(one, 40);
        // A trailing line break adds no empty line; a line too long for the width wraps and counts.
        EXPECT_NEAR(heightOf("one\ntwo\nthree\n"), 3 * one, 1);
        EXPECT_GT(heightOf("a line much too long to stand on a single line of this narrow column"), 1.5f * one);
        EXPECT_FALSE(text->overflows());
    }
}

// A canvas lays out again only when something its layout reads has changed, however it was changed: a
// public field written, a pose set, an object switched, built, moved or destroyed, a group faded, the screen.
TEST(DirtyLayout, ACanvasLaysOutAgainOnlyWhenWhatItReadsHasChanged) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = MakeCanvas(s);
    GameObject* other = MakeCanvas(s, "Other", 1);
    GameObject* board = Element(s, canvas, "Board", A::topLeft, {100, 100}, {400, 300});
    GameObject* button = Element(s, board, "Button", A::topLeft, {10, 10}, {80, 40});
    GameObject* list = Element(s, board, "List", A::topLeft, {0, 100}, {200, 0});
    auto* column = list->Add<LayoutGroup>();
    column->spacing = 10, column->fit = true;
    Element(s, list, "Row", A::center, {0, 0}, {0, 30});
    Element(s, list, "Row", A::center, {0, 0}, {0, 30});
    Canvas* cv = canvas->Get<Canvas>();
    Canvas* ov = other->Get<Canvas>();
    cv->Layout();
    ov->Layout();
    ASSERT_FALSE(cv->LayoutIfChanged()) << "nothing has changed since the layout";

    RectTransform* brt = button->Get<RectTransform>();
    auto has = [&](Canvas* c, GameObject* o) {
        auto& order = c->drawOrder();
        return std::find(order.begin(), order.end(), o) != order.end();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> seen;  ///< After the layout that the change asked for.
        bool endFrame = false;       ///< The change takes effect at the frame's end (destruction).
    };
    const Case cases[] = {
        {"a placement written through its field", [&] { brt->anchoredPosition = {30, 20}; },
         [&] { return brt->rect().x == 130 && brt->rect().y == 120; }},
        {"a size written through its field", [&] { brt->sizeDelta.x = 120; }, [&] { return brt->rect().w == 120; }},
        {"a pose set", [&] { button->transform.SetLocalScale({2, 2}); }, [&] { return brt->screenRect().w == 240; }},
        {"an object switched off", [&] { button->SetActive(false); }, [&] { return !has(cv, button); }},
        {"an object switched on", [&] { button->SetActive(true); }, [&] { return has(cv, button); }},
        {"an object built under it", [&] { Element(s, board, "New", A::topLeft, {0, 0}, {10, 10}); },
         [&] { return board->Find("New") && has(cv, board->Find("New")); }},
        {"a group faded", [&] { board->Add<CanvasGroup>(); }, [&] { return brt->alpha() == 1; }},
        {"a group's fade written through its field", [&] { board->Get<CanvasGroup>()->alpha = 0.5f; },
         [&] { return brt->alpha() == 0.5f; }},
        {"a group switched off", [&] { board->Get<CanvasGroup>()->SetEnabled(false); }, [&] { return brt->alpha() == 1; }},
        {"a layout group's setting", [&] { column->spacing = 20; },
         [&] { return list->Get<RectTransform>()->rect().h == 80; }},
        {"an object destroyed", [&] { board->Find("New")->Destroy(); }, [&] { return !board->Find("New"); }, true},
        {"an object moved to another canvas", [&] { button->SetParent(other, false); }, [&] { return !has(cv, button); }},
        {"the screen's shape", [&] { Canvas::layoutSize = {960, 720}; }, [&] { return cv->size().x == 960; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        if (c.endFrame) e->Frame();
        EXPECT_TRUE(cv->Changed());
        EXPECT_TRUE(cv->LayoutIfChanged());
        EXPECT_TRUE(c.seen());
        EXPECT_FALSE(cv->LayoutIfChanged()) << "laid out once for one change";
    }
    Canvas::layoutSize = {0, 0};
    EXPECT_TRUE(cv->LayoutIfChanged()) << "the screen's own shape again";
    // The canvas the button moved to has it after its own next look; nothing of its own changed before.
    EXPECT_TRUE(ov->LayoutIfChanged());
    EXPECT_TRUE(has(ov, button));
    EXPECT_FALSE(ov->LayoutIfChanged());
    // A world object switched, built or moved leaves the interface as it was laid out.
    GameObject* world = s.CreateObject("World");
    s.CreateObject("Shot", world)->SetActive(false);
    world->transform.SetLocalPosition({3, 4, 0});
    EXPECT_FALSE(cv->Changed());
    EXPECT_FALSE(ov->Changed());
}

// A tree built from content wakes part by part when its build ends: what a waking part reads lays the canvas
// out before its later parts are on, and those parts, switched on from above, are laid out all the same.
TEST(DirtyLayout, PartsSwitchedOnFromAboveAfterAnEarlyReadAreLaidOut) {
    struct Reader : Component {
        void Awake() override { (void)gameObject().Get<RectTransform>()->rect(); }
    };
    auto e = MakeEngine();
    Scene& s = e->scene();
    s.BeginBuild();
    GameObject* canvas = MakeCanvas(s);
    Element(s, canvas, "Early", A::topLeft, {0, 0}, {10, 10})->Add<Reader>();
    GameObject* late = Element(s, canvas, "Late", A::topLeft, {20, 0}, {10, 10});
    GameObject* child = Element(s, late, "Child", A::topLeft, {0, 0}, {5, 5});
    s.EndBuild(canvas);
    Canvas* cv = canvas->Get<Canvas>();
    cv->LayoutIfChanged();
    auto& order = cv->drawOrder();
    EXPECT_NE(std::find(order.begin(), order.end(), late), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), child), order.end());
    EXPECT_EQ(child->Get<RectTransform>()->rect(), (Rect{20, 0, 5, 5}));
}
