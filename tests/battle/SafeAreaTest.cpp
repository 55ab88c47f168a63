// The battle screen's safe area: on every stage's map and at every supported screen shape, the view the
// battle opens with shows each road inside the map, each entrance, gun point, hero point and the base on
// the screen and clear of the interface; and the framing itself on small fixtures.
#include <fmt/format.h>

#include "battle/BattleCamera.h"
#include "battle/SafeArea.h"
#include "engine/ui/Canvas.h"
#include "support/DrivenBattle.h"

namespace {

using engine::Rect;

std::string Describe(const std::vector<const FieldMark*>& hidden) {
    std::string s;
    for (const FieldMark* m : hidden) s += fmt::format(" {} ({:.1f}, {:.1f})", m->what, m->at.x, m->at.y);
    return s;
}

TEST(FrameField, TakesTheClosestViewThatClearsTheInterfaceAndSaysSoWhenNoneDoes) {
    const engine::Vec2 canvas{1280, 720};
    // Two marks 10 units apart: at size 5.76 (62.5 canvas units a unit) they fit the width with room.
    std::vector<FieldMark> marks{{{-5, 0}, 0.5f, "A"}, {{5, 0}, 0.5f, "B"}};
    FieldView open = FrameField(marks, {}, canvas, 5.76f, 12);
    EXPECT_TRUE(open.clear);
    EXPECT_FLOAT_EQ(open.size, 5.76f) << "never farther than it needs";

    // A panel over the left mark's place: the view moves or widens until the mark is beside it.
    std::vector<Rect> panel{{0, 300, 400, 120}};
    ASSERT_FALSE(HiddenMarks(marks, panel, canvas, open).empty());
    FieldView moved = FrameField(marks, panel, canvas, 5.76f, 12);
    EXPECT_TRUE(moved.clear);
    EXPECT_TRUE(HiddenMarks(marks, panel, canvas, moved).empty());

    // Marks farther apart than the farthest view can show: not clear, and said so.
    std::vector<FieldMark> wide{{{-40, 0}, 0.5f, "A"}, {{40, 0}, 0.5f, "B"}};
    FieldView far = FrameField(wide, {}, canvas, 5.76f, 12);
    EXPECT_FALSE(far.clear);
    EXPECT_FLOAT_EQ(far.size, 12);
    EXPECT_EQ(HiddenMarks(wide, {}, canvas, far).size(), 2u);

    // A picture whose left edge falls inside the marks' middle view: the clear view that keeps inside it wins
    // over the one nearest the middle, which shows past its edge.
    Rect art{-9, -8, 30, 16};
    ASSERT_GT(Overhang(open, canvas, art), 0.f);
    FieldView inside = FrameField(marks, {}, canvas, 5.76f, 12, 4, art);
    EXPECT_TRUE(inside.clear);
    EXPECT_FLOAT_EQ(inside.size, 5.76f);
    EXPECT_FLOAT_EQ(Overhang(inside, canvas, art), 0.f);
}

struct ScreenSize {
    int width, height;
};

class SafeArea : public DrivenGame, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(SafeArea, EveryMapOpensWithItsRoadsPointsAndBaseClearOfTheInterface) {
    options_ = FreshOptions(1);
    options_.width = GetParam().width;
    options_.height = GetParam().height;
    options_.checkContent = false;
    d_ = std::make_unique<Driver>(options_);
    for (int stage = 1; stage <= 10; ++stage) {
        SCOPED_TRACE(fmt::format("stage {} at {}x{}", stage, options_.width, options_.height));
        Send(fmt::format("battle normal {} normal", stage));
        Send("step 4");  // past the opening: the interface is shown
        Map* map = Map::Instance();
        auto* rig = Camera_Movement::Instance();
        ASSERT_TRUE(map && rig);
        engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        EXPECT_TRUE(rig->framed.clear);

        // The view as it stands now, against the interface as it is laid out now.
        engine::Vec2 canvas{0, 0};
        for (engine::Canvas* c : engine::Canvas::All(scene())) c->Layout(), canvas = c->size();
        std::vector<Rect> hud = HudRects(scene());
        EXPECT_GT(hud.size(), 10u) << "the interface's panels are found";
        Vec3 at = cam->transform().position();
        FieldView now{{at.x, at.y}, cam->orthoSize, true};
        std::vector<FieldMark> marks = FieldMarks(map->gameObject(), {0, 0}, {10.24f, 7.68f});
        ASSERT_GT(marks.size(), 40u);
        auto hidden = HiddenMarks(marks, hud, canvas, now);
        EXPECT_TRUE(hidden.empty()) << "hidden:" << Describe(hidden);
        // No bare edge: the view keeps inside the ground the map's picture and its mirrors paint.
        if (GameObject* bg = map->gameObject().Find("Background")) {
            std::vector<engine::Sprite*> ground;
            bg->GetAllInChildren(ground, false);
            ASSERT_EQ(ground.size(), 9u) << "the picture and its eight mirrors";
            engine::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
            for (engine::Sprite* g : ground) {
                engine::Vec2 half = g->WorldSize() / 2.f;
                Vec3 c = g->gameObject().transform.position();
                lo = glm::min(lo, engine::Vec2{c.x, c.y} - half), hi = glm::max(hi, engine::Vec2{c.x, c.y} + half);
            }
            EXPECT_LT(Overhang(now, canvas, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}), 0.01f)
                << "the view shows past the map's ground";
        }
        // The framing gives up no more of the map than it must: a gun point stays at least 27 canvas units wide.
        EXPECT_GE(cam->PixelsPerUnit(), 30.f * options_.height / 720.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SafeArea,
                         ::testing::Values(ScreenSize{960, 600}, ScreenSize{960, 720}, ScreenSize{1280, 720},
                                           ScreenSize{1680, 720}, ScreenSize{1920, 1080}),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.width, info.param.height); });

}  // namespace
