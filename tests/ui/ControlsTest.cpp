// Buttons, toggles, sliders and boards as the player works them.
#include <functional>

#include "UiTest.h"
#include "engine/ui/Layout.h"

using namespace uitest;
using A = RectTransform::Anchor;

// Works controls on a canvas in a bare engine and reads back what the player would notice: scale,
// tint, value, marks and callbacks. Controls come from content templates or are built by hand.
// Where a pointer is used, a frame runs first so that layout has given the control its place, and
// the touch is then aimed by its hit rect. Changes that are animated are checked after stepping
// time, while callbacks are checked as soon as the pointer call returns.
TEST(Button, GivesUnderThePointerSpringsBackAndClicksWithItsSound) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = MakeCanvas(s);
    GameObject* b = Content::Get().Instantiate(s, "ui/button", canvas);
    ASSERT_TRUE(b);
    auto* button = b->Get<Button>();
    button->clickSound = {"ui/click"};
    std::vector<std::string> sounds;
    // The hook is global and holds a reference to a local list, so it is cleared once the sounds
    // have been checked; left in place, it would outlive that list.
    UiSounds::play = [&](const SoundRef& r) { sounds.push_back(r.name); };
    int clicks = 0;
    button->onClick.push_back([&] { ++clicks; });
    e->Frame();
    Vec2 at = b->Get<RectTransform>()->hitRect().Center();

    uitest::Pointer p{*e};
    p.Down(at);
    e->Step(0.25);
    EXPECT_NEAR(b->transform.localScale().x, 0.92f, 0.005);
    EXPECT_EQ(b->Get<Image>()->tint, button->pressedColor);
    p.Move({at.x + 400, at.y});  // slid off while held: let go
    e->Step(0.25);
    EXPECT_NEAR(b->transform.localScale().x, 1, 0.005);
    p.Move(at);
    e->Step(0.25);
    EXPECT_NEAR(b->transform.localScale().x, 0.92f, 0.005);
    p.Up(at);
    // The final scale alone would not show the spring, so the largest one over 30 frames is kept.
    float most = 0;
    for (int i = 0; i < 30; ++i) {
        e->Frame();
        most = std::max(most, b->transform.localScale().x);
    }
    EXPECT_NEAR(b->transform.localScale().x, 1, 0.005);
    EXPECT_GT(most, 1.0f);  // it springs, a little past rest
    EXPECT_LT(most, 1.05f);
    EXPECT_EQ(b->Get<Image>()->tint, button->normalColor);
    EXPECT_EQ(clicks, 0);  // it moved past the threshold: no click
    // A new press that does not move, which is what counts as a click.
    uitest::Pointer{*e}.Tap(at);
    EXPECT_EQ(clicks, 1);
    // One sound for two presses: the one that slid away made none.
    EXPECT_EQ(sounds, (std::vector<std::string>{"ui/click"}));
    UiSounds::play = nullptr;

    button->interactable = false;
    e->Frame();
    EXPECT_TRUE(b->Get<Image>()->grey);
    EXPECT_EQ(b->Get<Image>()->tint, button->disabledColor);
}

TEST(Button, FollowsTheGroupsAboveItAsTheTreeChanges) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = MakeCanvas(s);
    GameObject* board = Element(s, canvas, "Board", A::stretch, {0, 0}, {0, 0});
    auto* boardGroup = board->Add<CanvasGroup>();
    GameObject* row = Element(s, board, "Row", A::stretch, {0, 0}, {0, 0});
    auto* button = Element(s, row, "Button", A::center, {0, 0}, {100, 40})->Add<Button>();
    // Neither of these two has a group; the second has no canvas above it either.
    GameObject* other = MakeCanvas(s, "Other");
    GameObject* loose = s.CreateObject("Loose");

    struct Step {
        const char* what;
        std::function<void()> change;
        bool interactable;
    };
    // The steps build on each other and must stay in this order: the board's group, shut in the
    // second step, is still shut when it is switched on again near the end.
    Step steps[] = {
        {"nothing in the way", [] {}, true},
        {"the board's group shuts", [&] { boardGroup->interactable = false; }, false},
        {"that group is switched off", [&] { boardGroup->SetEnabled(false); }, true},
        {"the row gains a shut group", [&] { row->Add<CanvasGroup>()->interactable = false; }, false},
        {"the row moves to a canvas without groups, its own group along", [&] { row->SetParent(other); }, false},
        {"the row's group is destroyed", [&] { row->Get<CanvasGroup>()->Destroy(); }, true},
        {"the row hangs outside every canvas", [&] { row->SetParent(loose); }, true},
        {"it is back on the board, whose group is on again", [&] {
             // The group still has interactable false from the second step, so switching it on is
             // enough to shut the button once the row is back under it.
             boardGroup->SetEnabled(true);
             row->SetParent(board);
         }, false},
        {"the board's group opens", [&] { boardGroup->interactable = true; }, true},
    };
    for (const Step& st : steps) {
        st.change();
        // The change is made between frames and checked after one, with no call that tells the
        // button about it.
        e->Frame();
        EXPECT_EQ(button->IsInteractable(), st.interactable) << st.what;
    }
}

TEST(Toggle, EachTapSwitchesItAndItsMarkFollows) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* t = Content::Get().Instantiate(s, "ui/toggle", MakeCanvas(s));
    auto* toggle = t->Get<Toggle>();
    std::vector<bool> seen;
    toggle->onChanged.push_back([&](bool on) { seen.push_back(on); });
    e->Frame();
    Vec2 at = t->Get<RectTransform>()->hitRect().Center();  // on the label: the whole row takes it
    EXPECT_FALSE(t->Find("Box/Check")->activeSelf());
    uitest::Pointer{*e}.Tap(at);
    e->Frame();
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(t->Find("Box/Check")->activeSelf());
    uitest::Pointer{*e}.Tap(at);
    // Both changes were reported by the time Tap returned, in the order of the taps.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(Slider, PressingOrDraggingSetsTheValueAndMovesItsParts) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* o = Content::Get().Instantiate(s, "ui/slider", MakeCanvas(s));
    auto* slider = o->Get<Slider>();
    // With whole numbers from 0 to 10, each tenth of the strip's width is worth one.
    slider->minValue = 0, slider->maxValue = 10, slider->wholeNumbers = true;
    std::vector<float> seen;
    slider->onChanged.push_back([&](float v) { seen.push_back(v); });
    e->Frame();
    Rect r = o->Get<RectTransform>()->hitRect();  // 300 x 44
    uitest::Pointer p{*e};
    // 0.31 of the width is 3.1, which rounds to 3; further on 0.86 gives 8.6 and rounds to 9, and
    // twice the width would be 20 but is held at 10.
    p.Down({r.x + r.w * 0.31f, r.y + 20});
    EXPECT_EQ(slider->value, 3);
    p.Move({r.x + r.w * 0.5f, r.y + 30});
    p.Move({r.x + r.w * 0.86f, r.y + 90});  // leaving the strip sideways keeps the drag
    p.Move({r.x + r.w * 2, r.y});           // and past the end holds at the end
    p.Up({r.x + r.w * 2, r.y});
    EXPECT_EQ(slider->value, 10);
    // One entry for each new value: letting go where the drag ended reports nothing more.
    EXPECT_EQ(seen, (std::vector<float>{3, 5, 9, 10}));
    slider->SetValue(4, false);
    e->Frame();
    // Laid out by hand, so that the rects read below belong to the value 4.
    o->Get<RectTransform>()->canvas()->Layout();
    EXPECT_FLOAT_EQ(o->Find("Fill")->Get<RectTransform>()->anchorMax.x, 0.4f);
    Rect h = o->Find("Handle")->Get<RectTransform>()->hitRect();
    // The middle of the handle, not its edge, stands at 4/10 of the strip.
    EXPECT_NEAR(h.x + h.w / 2, r.x + r.w * 0.4f, 0.01);
}

TEST(Board, SlidesInAndFadesUpEachTimeItIsShown) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* board = Content::Get().Instantiate(s, "ui/panel", MakeCanvas(s));
    auto* slide = board->Get<SlideIn>();
    auto* group = board->Get<CanvasGroup>();
    // No frame has run yet: the board must already be at its start and clear, or it would flash in
    // its final place first.
    EXPECT_FLOAT_EQ(board->transform.localPosition().y, slide->from.y);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    e->Frame();
    float y1 = board->transform.localPosition().y, a1 = group->alpha;
    EXPECT_LT(y1, slide->from.y);
    EXPECT_GT(a1, 0);
    // The whole duration on top of the frame already run, so the slide is over and rests exactly
    // on its end values.
    e->Step(slide->duration);
    EXPECT_FLOAT_EQ(board->transform.localPosition().y, 0);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    board->SetActive(false);
    board->SetActive(true);
    // Showing it again starts the fade over at once, again before any frame.
    EXPECT_FLOAT_EQ(group->alpha, 0);
}
