// Where the built-gun panel opens: beside its gun, clear of the gun's range ring and on the screen, for a gun
// in the middle and near each edge, at every supported screen shape; first on the placement alone, then in
// a running battle through taps.
#include <fmt/format.h>

#include "battle/GunInfoTable.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "support/DrivenBattle.h"
#include "units/Gun.h"
#include "units/GunAttack.h"

namespace {

using engine::Rect;

struct ScreenSize {
    int width, height;
    float ring;  ///< A mini gun's ring at its top level as the battle frames the field, in canvas units.
};
const ScreenSize kSizes[] = {{960, 600, 119}, {960, 720, 112}, {1280, 720, 132}, {1680, 720, 170}, {1920, 1080, 132}};

// The panel as the battle lays it out: 340 x 308 with its pivot at the middle of its left side, inside the
// canvas less the header and the gun bar.
constexpr engine::Vec2 kPanel{340, 308}, kPivot{0, 0.5f};
Rect Bounds(float canvasWidth) { return {12, 80, canvasWidth - 24, 480}; }
Rect PanelAt(engine::Vec2 at) { return {at.x - kPanel.x * kPivot.x, at.y - kPanel.y * kPivot.y, kPanel.x, kPanel.y}; }
bool Inside(const Rect& in, const Rect& r) {
    return r.x >= in.x - 0.01f && r.y >= in.y - 0.01f && r.x + r.w <= in.x + in.w + 0.01f &&
           r.y + r.h <= in.y + in.h + 0.01f;
}

TEST(PanelBesideRing, StandsClearOfTheRingInTheMiddleAndAtEachEdgeOfEveryScreen) {
    for (ScreenSize s : kSizes) {
        const float w = 720.f * s.width / s.height;
        const Rect b = Bounds(w);
        const float radius = s.ring;
        const std::pair<const char*, engine::Vec2> guns[] = {
            {"middle", {w / 2, 320}}, {"left", {60, 320}},  {"right", {w - 60, 320}},
            {"top", {w / 2, 110}},    {"bottom", {w / 2, 540}}, {"corner", {w - 40, 560}},
        };
        for (auto [where, c] : guns) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", where, s.width, s.height));
            Rect r = PanelAt(PanelBesideRing(b, kPanel, kPivot, c, radius, 10));
            EXPECT_TRUE(Inside(b, r));
            EXPECT_GE(RectCircleClearance(r, c, radius), 10.f - 0.01f);
            // Beside the gun, not anywhere clear: it touches the ring's gap ring within a step or two.
            EXPECT_LE(RectCircleClearance(r, c, radius), 10.f + 12);
        }
    }
}

TEST(PanelBesideRing, WithNoRoomLeftKeepsAsFarFromTheRingAsItsBoundsAllow) {
    const Rect b = Bounds(960);
    // A ring wider than the whole screen: any place covers it, the chosen one least.
    const engine::Vec2 c{480, 320};
    Rect chosen = PanelAt(PanelBesideRing(b, kPanel, kPivot, c, 600, 10));
    EXPECT_TRUE(Inside(b, chosen));
    for (Rect other : {PanelAt({12, 234}), PanelAt({608, 406}), PanelAt({300, 320})})
        EXPECT_GE(RectCircleClearance(chosen, c, 600), RectCircleClearance(other, c, 600));
    // A panel larger than its bounds keeps to their low edge instead of running off the top left.
    engine::Vec2 at = PanelBesideRing({0, 0, 100, 100}, kPanel, kPivot, {50, 50}, 10, 10);
    EXPECT_EQ(at, (engine::Vec2{0, 154}));
}

// The same in the running game: each gun point nearest the middle or an edge of the screen gets a mini gun
// at its longest reach, and a tap on the gun opens the panel beside its ring, wholly on the screen.
class GunPanelPlacement : public DrivenGame, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(GunPanelPlacement, ATappedGunsPanelNeverCoversItsRangeRing) {
    options_ = FreshOptions(3);
    options_.width = GetParam().width;
    options_.height = GetParam().height;
    options_.checkContent = false;
    d_ = std::make_unique<Driver>(options_);
    Send("battle normal 3 normal");
    Send("step 3");
    GamePlay_Data::SetMoney(100000);
    const Vec2 screen{float(options_.width), float(options_.height)};

    std::vector<GunPoint*> points = Map::GetGunPoint();
    ASSERT_GE(points.size(), 5u);
    auto pick = [&](auto key) {
        return *std::min_element(points.begin(), points.end(),
                                 [&](GunPoint* a, GunPoint* b) { return key(ScreenOf(a->gameObject())) < key(ScreenOf(b->gameObject())); });
    };
    const std::pair<const char*, GunPoint*> chosen[] = {
        {"middle", pick([&](Vec2 p) { return glm::length(p - screen / 2.f); })},
        {"left", pick([](Vec2 p) { return p.x; })},
        {"right", pick([](Vec2 p) { return -p.x; })},
        {"top", pick([](Vec2 p) { return p.y; })},
        {"bottom", pick([](Vec2 p) { return -p.y; })},
    };
    for (auto [where, point] : chosen) {
        SCOPED_TRACE(fmt::format("{} gun at {}x{}", where, options_.width, options_.height));
        if (!point->gun()) {
            GunInfoTable::SetGun(nullptr);
            Drag(UiCenter(GunTable::Instance()->GetGunTableItem(GunID::miniGun)->gameObject()),
                 ScreenOf(point->gameObject()));
        }
        ASSERT_NE(point->gun(), nullptr);
        Gun* gun = point->gun()->Get<Gun>();
        while (!gun->gun_Data()->IsMaxLevel()) gun->gun_Data()->SetLevel(gun->gun_Data()->level + 1);
        GunInfoTable::SetGun(nullptr);
        Tap(ScreenOf(gun->gameObject()));
        ASSERT_EQ(GunInfoTable::GetGunObj(), &gun->gameObject());

        GameObject* panel = GunInfoTable::Instance()->gameObject().Find("Panel");
        panel->GetInParent<engine::Canvas>()->Layout();
        Rect r = engine::RectTransform::Of(*panel).screenRect();
        auto* ring = gun->gameObject().Find(gun->rangerObj);
        ASSERT_TRUE(ring && ring->activeInHierarchy());
        float radius = ring->Get<engine::Sprite>()->WorldSize().x / 2 * engine::Camera::main()->PixelsPerUnit();
        EXPECT_GT(RectCircleClearance(r, ScreenOf(gun->gameObject()), radius), 0.f)
            << "panel " << r.x << "," << r.y << " " << r.w << "x" << r.h << ", ring radius " << radius;
        EXPECT_TRUE(Inside({0, 0, screen.x, screen.y}, r));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GunPanelPlacement, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.width, info.param.height); });

}  // namespace
