// The interface widgets: the one-finger scroll view and its code-driven glides, the snapping world list,
// the shine, the keyboard button under a popup, the ticker, the button that fits its text, picture
// helpers, the held template copy and the children reversal.
#include "FoundationFixture.h"

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/GameDatas.h"
#include "foundation/Notices.h"
#include "foundation/ScrollWidgets.h"
#include "foundation/Widgets.h"

using namespace foundation_test;
using namespace redoubt;

namespace {

// Makes a child with its rectangle fully placed. The position is relative to the chosen anchor,
// and with the stretch anchor the size is added to the parent's instead of standing alone.
GameObject* Element(Scene& s, GameObject* parent, const char* name, RectTransform::Anchor anchor, Vec2 pos, Vec2 size) {
    GameObject* o = s.CreateObject(name, parent);
    auto* rt = o->Add<RectTransform>();
    rt->SetAnchor(anchor);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

/// A horizontal list of three 400-wide worlds in a 400x200 frame in the middle of the screen.
class ScrollTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        Make();
    }
    // This is separate from SetUp so that a test can call Start() and build the list again. Each
    // call replaces `scroll` and `snap`, so pointers kept from an earlier list must not be used
    // afterwards.
    void Make() {
        Build("Canvas", [&](GameObject& root) {
            root.Add<Canvas>();
            GameObject* list = Element(scene(), &root, "List", RectTransform::Anchor::center, {0, 0}, {400, 200});
            list->Add<Image>();
            list->Add<RectMask>();
            scroll = list->Add<ScrollRectFixed>();
            scroll->horizontal = true;
            scroll->vertical = false;
            // Inertia is off so that the content stays where a finger or a glide leaves it, which
            // lets the tests compare exact positions.
            scroll->inertia = false;
            snap = list->Add<ScrollRectSnap>();
            // These paths are relative to the list and must match the names given to the objects
            // created just below.
            snap->Worlds = {"Content/World0", "Content/World1", "Content/World2"};
            // The content is three worlds of 400 wide and hangs from the frame's left edge. World
            // i begins at 400 * i, so showing it means a content position of -400 * i: 0, -400 or
            // -800.
            GameObject* content = Element(scene(), list, "Content", RectTransform::Anchor::left, {0, 0}, {1200, 200});
            for (int i = 0; i < 3; ++i) {
                std::string n = "World" + std::to_string(i);
                GameObject* w = Element(scene(), content, n.c_str(), RectTransform::Anchor::left, {400.f * i, 0}, {400, 200});
                w->Add<Image>();
                w->Add<ScrollRectSnapItem>()->distance = 100;
            }
        });
        // Names are recorded in the order they are reported, so a test can check for repeats and
        // for wrong order as well as for the last item.
        snap->onCenter.push_back([this](GameObject* item) { centred.push_back(item->name); });
    }
    // Each event gets a frame of its own, so a drag is seen as a series of separate moves and not
    // as one jump.
    void Pointer(InputEvent::Kind k, int id, Vec2 at) {
        engine().input().Push({k, id, at});
        Frames(1);
    }
    std::string Current() {
        // The current item is kept as a handle and looked up through the scene, so nothing current
        // gives an empty name here and not a crash.
        GameObject* o = Scene::Get(snap->itemCurrent);
        return o ? o->name : "";
    }
    ScrollRectFixed* scroll = nullptr;
    ScrollRectSnap* snap = nullptr;
    std::vector<std::string> centred;
};

// The template the world map is made of: its arrows step the pages, one at a time.
TEST_F(FoundationTest, TheSnapListTemplateStepsItsPagesByItsArrows) {
    GameObject* canvas = engine::Content::Get().Instantiate(scene(), "ui/canvas");
    GameObject* list = engine::Content::Get().Instantiate(scene(), "ui/snap_list", canvas);
    ASSERT_NE(list, nullptr);
    // The name is set before any path is used, since the taps below find the arrows through
    // list->Path().
    list->name = "Worlds";
    auto* snap = list->Get<ScrollRectSnap>();
    for (int i = 0; i < 3; ++i) {
        GameObject* page = engine::Content::Get().Instantiate(scene(), "ui/snap_page", list->Find("Content"));
        page->name = "World" + std::to_string(i);
        // The path is built from the page's new name, so the renaming has to come first.
        snap->Worlds.push_back("Content/" + page->name);
    }
    engine().Step(1);  // it opens on the first world
    auto current = [&] {
        GameObject* o = Scene::Get(snap->itemCurrent);
        return o ? o->name : std::string();
    };
    EXPECT_EQ(current(), "World0");
    TapOn(list->Path() + "/Next");
    EXPECT_EQ(current(), "World1");
    // A second passes between the two taps so that the previous page is asked for after the glide
    // has had time to run.
    engine().Step(1);
    TapOn(list->Path() + "/Previous");
    EXPECT_EQ(current(), "World0");
}

TEST_F(ScrollTest, TheFirstFingerOwnsTheDrag) {
    engine().Step(0.5);  // the list has opened on its first world
    Pointer(InputEvent::PointerDown, 1, {640, 360});
    // Eight moves of 10 carry the finger from 640 to 560. The check asks for more than 60 of those
    // 80, which leaves room for the start of the drag.
    for (float x = 630; x >= 560; x -= 10) Pointer(InputEvent::PointerMove, 1, {x, 360});
    float afterFirst = scroll->position().x;
    EXPECT_LT(afterFirst, -60) << "the content follows the finger";
    Pointer(InputEvent::PointerDown, 2, {700, 380});
    // The second finger travels 300 to the left while the first stays down, so if the view
    // listened to it the change would be far larger than the tolerance.
    for (float x = 690; x >= 400; x -= 10) Pointer(InputEvent::PointerMove, 2, {x, 380});
    EXPECT_NEAR(scroll->position().x, afterFirst, 1e-3) << "a second finger does not move the view";
    // Six moves of 10 take the first finger from 560 to 500, and the content must follow by the
    // same 60. The second finger's travel must not have shifted the point the drag is measured
    // from.
    for (float x = 550; x >= 500; x -= 10) Pointer(InputEvent::PointerMove, 1, {x, 360});
    EXPECT_NEAR(scroll->position().x, afterFirst - 60, 1e-3) << "the first finger still does";
    Pointer(InputEvent::PointerUp, 1, {500, 360});
    Pointer(InputEvent::PointerUp, 2, {400, 380});
}

TEST_F(ScrollTest, CodeMovesTheContentAtOnceOrGliding) {
    engine().Step(0.5);
    // Without a speed, Force moves the content at once and no glide begins. With one, the offset
    // counts from the present place: -100 and then -300 ends at -400.
    scroll->Force({-100, 0});
    EXPECT_EQ(scroll->position().x, -100);
    EXPECT_FALSE(scroll->IsMoving());
    scroll->Force(6, {-300, 0});
    EXPECT_TRUE(scroll->IsMoving());
    Frames(5);
    EXPECT_LT(scroll->position().x, -100);
    EXPECT_GT(scroll->position().x, -400);
    Frames(120);
    EXPECT_FALSE(scroll->IsMoving());
    EXPECT_NEAR(scroll->position().x, -400, 0.1);
    // A press stops a glide where it is.
    scroll->Force(6, {300, 0});
    // Three frames leave the content between its start and its goal, so the tap meets a glide that
    // is still running.
    Frames(3);
    Tap({640, 360});
    // The position is read after the tap and compared 30 frames later, so a glide that was merely
    // paused would show up as movement.
    float held = scroll->position().x;
    EXPECT_FALSE(scroll->isForceAction);
    Frames(30);
    EXPECT_EQ(scroll->position().x, held);
}

TEST_F(ScrollTest, MovingHomeShowsTheFarEndThenGlidesBack) {
    engine().Step(0.5);
    scroll->MoveToHome();
    // The far end is the frame's width less the content's: 400 - 1200 = -800.
    EXPECT_NEAR(scroll->position().x, -800, 1e-3) << "at once";
    Frames(1);
    EXPECT_NEAR(scroll->normalizedPosition().x, 1, 1e-5);
    // With the single frame above, about 0.47 seconds have passed, just inside the pause. The next
    // step brings it to about 0.97, when the glide must have begun.
    engine().Step(0.45);
    EXPECT_NEAR(scroll->position().x, -800, 1e-3) << "half a second's pause first";
    engine().Step(0.5);
    EXPECT_GT(scroll->position().x, -800);
    engine().Step(10);
    EXPECT_NEAR(scroll->position().x, 0, 0.01);
}

TEST_F(ScrollTest, TheWorldListOpensOnTheWorldOfTheCurrentStage) {
    struct Case {
        int stage;
        const char* world;
    };
    // The cases sit on both sides of each boundary: 9 and 10, then 19 and 25. The expected world
    // matches the stage divided by ten in whole numbers. Stage 35 would need a fourth world, so
    // nothing becomes current and the content stays at its start.
    for (Case c : {Case{1, "World0"}, {9, "World0"}, {10, "World1"}, {19, "World1"}, {25, "World2"}, {35, ""}}) {
        // A fresh start and a rebuilt list are needed for each case, because the list chooses its
        // world when it opens. The stage must be set before Make().
        Start();
        GameDatas::SetStageCurrent(c.stage);
        Make();
        // Three frames are about 0.05 seconds, half of the wait. The following 0.1 takes the total
        // past it.
        Frames(3);
        EXPECT_EQ(Current(), "") << "it waits a tenth of a second";
        engine().Step(0.1);
        EXPECT_EQ(Current(), c.world) << "stage " << c.stage;
        engine().Step(4);
        // The sixth character of the name is the world's digit, so "World2" gives -800. The empty
        // name is tested first because it has no such character.
        float expect = c.world[0] ? -400.f * float(c.world[5] - '0') : 0.f;
        EXPECT_NEAR(scroll->position().x, expect, 0.05) << "stage " << c.stage;
    }
}

TEST_F(ScrollTest, NextAndPreviousMoveItemByItemWithinTheList) {
    // Before the list has opened there is no item to step from, so the call must do nothing rather
    // than pick one.
    snap->Next();
    EXPECT_EQ(Current(), "") << "nothing current yet";
    engine().Step(0.5);
    EXPECT_EQ(Current(), "World0");
    snap->Next();
    // Each call steps from the current item, not from where the content has got to, so two calls
    // in a row go from World0 through World1 to World2.
    snap->Next();  // at once: the glide does not count as moving
    EXPECT_EQ(Current(), "World2");
    engine().Step(4);
    EXPECT_NEAR(scroll->position().x, -800, 0.05);
    snap->Next();
    EXPECT_EQ(Current(), "World2") << "the last has no next";
    snap->Previos();
    EXPECT_EQ(Current(), "World1");
    engine().Step(4);
    // World0 comes from the opening, World1 and World2 from the two quick steps, and the last
    // World1 from stepping back. The refused Next() at the end of the list adds nothing.
    EXPECT_EQ(centred, (std::vector<std::string>{"World0", "World1", "World2", "World1"}))
        << "each item tells once as it comes to the middle";
}

// ---- Other widgets ------------------------------------------------------------------------------

class WidgetsTest : public FoundationTest {};

TEST_F(WidgetsTest, AShineRestartsFromAFreshWaitWhenShownAgain) {
    GameObject* o = Build("Button", [](GameObject& g) {
        auto* s = g.Add<Shiny>();
        // The random delay is turned off so that the wait is exactly the two seconds set here and
        // the steps below can fall just before and just after it.
        s->randomShine = false;
        s->timeRepeat = 2;
    });
    auto* s = o->Get<Shiny>();
    engine().Step(2.05);
    EXPECT_GT(s->shineLocation, 0.f) << "sweeping after its wait";
    // The test never adds an ImageMaterial itself, yet one must be on the object and carry the
    // same sweep position as the widget.
    EXPECT_EQ(o->Get<ImageMaterial>()->GetFloat("_ShineLocation"), s->shineLocation);
    o->SetActive(false);
    // Hiding and showing must reset the sweep straight away, before any frame runs.
    o->SetActive(true);
    EXPECT_EQ(s->shineLocation, 0.f);
    // The two steps surround the two-second wait: 1.9 seconds is still dark and 2.1 is sweeping.
    // Had the old wait carried on, the shine would have appeared too early.
    engine().Step(1.9);
    EXPECT_EQ(s->shineLocation, 0.f) << "a whole new wait";
    engine().Step(0.2);
    EXPECT_GT(s->shineLocation, 0.f);
    // At 60 frames a second, 25 frames take about 0.42 seconds. One second later the sweep is over
    // and the next wait has not yet run out.
    engine().Step(1);
    EXPECT_EQ(s->shineLocation, 0.f) << "a sweep of 25 frames, then dark again";
}

TEST_F(WidgetsTest, AKeyPressesItsButtonUnlessItIsCoveredOrDisabled) {
    Load("FoundationGallery");
    GameObject* notice = Find("Menu/Panel/Notice");
    notice->Add<ButtonKeyBoard>()->keyCode = "N";
    Frames(2);
    Key("N");
    EXPECT_TRUE(Shown("Popups/BoardNotice"));
    // The board is closed by hand after it opens, so a later "not shown" can only mean that the
    // key did nothing.
    Find("Popups/BoardNotice")->SetActive(false);

    GameNoticePopup::PushConfirm("Covering", nullptr);
    Frames(1);
    Key("N");
    EXPECT_FALSE(Shown("Popups/BoardNotice")) << "the confirmation covers the button";
    // The covering board has to go before the next part, or it would hide whether `interactable`
    // blocks the key by itself.
    Find("Popups/BoardConfirm")->SetActive(false);

    notice->Get<engine::Button>()->interactable = false;
    Key("N");
    EXPECT_FALSE(Shown("Popups/BoardNotice"));
    // The button is made usable again first, so that the wrong key is the one reason left for
    // nothing to happen.
    notice->Get<engine::Button>()->interactable = true;
    Key("M");
    EXPECT_FALSE(Shown("Popups/BoardNotice")) << "another key";
}

TEST_F(WidgetsTest, ATickerComesInWholeFromItsStripsRightEdgeAndStartsAgainOnceGonePastItsLeft) {
    // The supplies banner's ticker: a masked strip and a line as wide as the strip, longer text than fits.
    GameObject *strip = nullptr, *line = nullptr;
    Build("Canvas", [&](GameObject& root) {
        root.Add<Canvas>();
        strip = Element(scene(), &root, "Strip", RectTransform::Anchor::center, {100, 0}, {200, 40});
        strip->Add<RectMask>();
        // The stretch anchor with a zero size makes the label exactly as wide as the strip, so the
        // ticker has to go by the measured text and not by the label's own rectangle.
        line = Element(scene(), strip, "Label", RectTransform::Anchor::stretch, {0, 0}, {0, 0});
        line->Get<RectTransform>()->pivot = {0, 0.5f};
        auto* text = line->Add<engine::Text>();
        text->text = "Supplies have landed! Tap to open the drop.";
        text->wrap = false;
        line->Add<MoveText>()->speed = 600;
    });
    Frames(2);
    auto* m = line->Get<MoveText>();
    m->Setup();
    ASSERT_GT(m->textWidth, m->maskWidth) << "the line is longer than its strip";
    // This is the number of screen pixels to one canvas unit. The drawn rectangles are in pixels
    // while the speed is in canvas units, so the speed must be scaled before they are compared.
    const float s = engine::Canvas::ScreenSize().y / engine::Canvas::kReferenceHeight;
    auto stripBox = [&] { return strip->Get<RectTransform>()->screenRect(); };
    auto drawn = [&] { return line->Get<engine::Text>()->textRect(); };
    Frames(1);
    // It comes in from the right: its first letters at the strip's right edge, nothing of it shown cut
    // inside the strip yet.
    const float speed = 600 * s / 60;
    EXPECT_NEAR(drawn().x, stripBox().x + stripBox().w - speed, 2 * s + speed);
    float leftmost = drawn().x;
    bool cameBack = false;
    // The text moves left frame by frame, so `leftmost` keeps its last place before the restart. A
    // jump of more than 50 pixels to the right marks the new start, and 200 frames bound the wait.
    for (int i = 0; i < 200 && !cameBack; ++i) {
        Frames(1);
        if (drawn().x > leftmost + 50) cameBack = true;
        else leftmost = drawn().x;
    }
    ASSERT_TRUE(cameBack) << "the line starts again";
    // It went on until its last letter had left the strip by the left, then came in at the right again.
    EXPECT_LE(leftmost + drawn().w, stripBox().x + speed + 1);
    EXPECT_GE(drawn().x, stripBox().x + stripBox().w - 2 * speed - 2 * s);
}

TEST_F(WidgetsTest, AButtonFitsItsTextButNeverShrinksUnderItsMinimum) {
    GameObject* b = nullptr;
    engine::Text* label = nullptr;
    Build("Canvas", [&](GameObject& root) {
        root.Add<Canvas>();
        b = Element(scene(), &root, "Button", RectTransform::Anchor::center, {0, 0}, {100, 60});
        b->Add<Image>();
        auto* f = b->Add<ButtonSizeFilter>();
        // The minimum is wider than the button's first size of 100, so the short label must widen
        // the button to 120 instead of leaving it alone.
        f->minSize = {120, 60};
        f->offset = {40, 16};
        // The label's rectangle is far wider than any text here. A fit that used it instead of the
        // drawn text would give a width of about 2040.
        GameObject* l = Element(scene(), b, "Label", RectTransform::Anchor::center, {0, 0}, {2000, 40});
        label = l->Add<engine::Text>();
        label->align = TextAlign::Center;
        label->wrap = false;
        label->text = "OK";
    });
    Frames(3);
    EXPECT_EQ(b->Get<RectTransform>()->sizeDelta, Vec2(120, 60));
    label->text = "UPGRADE EVERY GUN NOW";
    // The filter follows a text changed after the build. A few frames are allowed for the text to
    // be measured and the button resized.
    Frames(3);
    float w = label->textRect().w;
    EXPECT_NEAR(b->Get<RectTransform>()->sizeDelta.x, w + 40, 1);
}

TEST_F(WidgetsTest, PictureHelpersHeldCopiesAndReversedChildren) {
    GameObject* o = nullptr;
    Build("Canvas", [&](GameObject& root) {
        root.Add<Canvas>();
        o = Element(scene(), &root, "Icon", RectTransform::Anchor::center, {0, 0}, {10, 10});
        o->Add<Image>();
        o->Add<ImageUI>()->sprs = {{"ui/icon_gold"}, {"ui/icon_energy"}};
        o->Add<ImageSprite>();
        for (const char* n : {"a", "b", "c"}) scene().CreateObject(n, o);
        o->Add<ReverseChildren>();
        o->Add<GameObjectRenderer>();
    });
    // Indices count from zero, so 1 is the second picture in the list.
    o->Get<ImageUI>()->SetIndex(1);
    EXPECT_EQ(o->Get<Image>()->image.name, "ui/icon_energy");
    o->Get<ImageUI>()->SetNativeSize();
    // The icon was made 10 by 10, so 48 by 48 can only come from the picture's own size.
    EXPECT_EQ(o->Get<RectTransform>()->sizeDelta, Vec2(48, 48));
    o->Get<ImageSprite>()->Setup({"ui/icon_gold"});
    EXPECT_EQ(o->Get<Image>()->image.name, "ui/icon_gold");

    Log::Init();
    // The children are reversed before any template copy exists, since the copy also becomes a
    // child of the icon and would change both the order and the count in the message.
    o->Get<ReverseChildren>()->ReverseChildOrder();
    std::vector<std::string> names;
    for (auto* c : o->children()) names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
    // The Vietnamese message reports that 3 children of Icon were reversed, so both the count and
    // the object's name must be filled in.
    EXPECT_EQ(Log::Recent(1).back().text, "Đã đảo ngược 3 phần tử con của Icon!");

    auto* r = o->Get<GameObjectRenderer>();
    r->SetTemplate({"effects/text_pop"});
    GameObject* first = r->gameObjectRenderer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), o);
    // A new template retires the held copy, so the next call must return a different object. The
    // old one is removed at the end of the frame and not at once, which is why a frame runs before
    // the last checks.
    r->SetTemplate({"effects/gift_card"});
    EXPECT_NE(r->gameObjectRenderer(), first);
    EXPECT_TRUE(first->destroyed() || Scene::IsAlive(first->id())) << "gone at the end of the frame";
    Frames(1);
    EXPECT_FALSE(Scene::IsAlive(first->id()));
    EXPECT_EQ(r->gameObjectRenderer()->name, "gift_card");
}

TEST_F(WidgetsTest, ImageValuesGreyTheImage) {
    GameObject* o = Build("Icon", [](GameObject& g) {
        g.Add<Image>();
        g.Add<ImageMaterial>();
    });
    auto* m = o->Get<ImageMaterial>();
    // This value also drives the image's grey flag: 1 turns it on and 0 turns it off again. Other
    // values are simply stored, and one never set reads as 0.
    m->SetFloat("_EffectAmount", 1);
    EXPECT_TRUE(o->Get<Image>()->grey);
    m->SetFloat("_EffectAmount", 0);
    EXPECT_FALSE(o->Get<Image>()->grey);
    m->SetFloat("_Strength", 0.7f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Strength"), 0.7f);
    EXPECT_EQ(m->GetFloat("_Unset"), 0.f);
}

}  // namespace
