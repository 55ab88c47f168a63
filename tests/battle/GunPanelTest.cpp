// Where the built-gun panel opens: beside its gun, clear of the gun's range ring and on the screen, for a gun
// in the middle and near each edge, at every supported screen shape; where a long reach leaves no room, off
// the gun and the road it fires on. First on the placement alone, then in a running battle through taps.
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

TEST(PanelBesideRing, WhereALongReachLeavesNoRoomItCoversNeitherTheGunNorTheRoadItFiresOn) {
    // The longest reach at its top level as the widest-framed map shows it, in canvas units.
    const std::pair<ScreenSize, float> shapes[] = {
        {kSizes[0], 172}, {kSizes[1], 171}, {kSizes[2], 170}, {kSizes[3], 202}, {kSizes[4], 170}};
    constexpr float kGun = 22, kStep = 9;
    for (auto [s, radius] : shapes) {
        const float w = 720.f * s.width / s.height;
        const Rect b = Bounds(w);
        for (float side : {1.f, -1.f})
            for (float at : {0.4f, 0.5f, 0.6f}) {
                SCOPED_TRACE(fmt::format("gun at {} of {}x{}, road to the {}", at, s.width, s.height,
                                         side > 0 ? "right" : "left"));
                const engine::Vec2 c{w * at, 330};
                // A straight road from the gun to one edge: its points inside the ring.
                PanelKeepClear keep{kGun, {}, kStep};
                for (float x = 0; x <= radius; x += kStep) keep.road.push_back({c.x + side * x, c.y});
                Rect r = PanelAt(PanelBesideRing(b, kPanel, kPivot, c, radius, 10, keep));
                EXPECT_TRUE(Inside(b, r));
                EXPECT_GE(RectCircleClearance(r, c, kGun), 10.f - 0.01f) << "the gun stays in sight";
                if (RectCircleClearance(r, c, radius) >= 10.f - 0.01f) continue;
                int covered = 0;
                for (engine::Vec2 p : keep.road) covered += p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
                EXPECT_EQ(covered, 0) << "the other side of the gun covers only field; panel at " << r.x << "," << r.y;
            }
    }
}

// The same in the running game: each gun point nearest the middle or an edge of the screen gets a mini gun
// at its longest reach, and a tap on the gun opens the panel beside its ring, wholly on the screen.
class GunPanelPlacement : public DrivenGame, public ::testing::WithParamInterface<ScreenSize> {
protected:
    /// A battle at the shape under test with money to spare, and the gun bar given when not empty.
    void Battle(int stage, const std::string& guns = "") {
        options_ = FreshOptions(3);
        options_.width = GetParam().width;
        options_.height = GetParam().height;
        options_.checkContent = false;
        d_ = std::make_unique<Driver>(options_);
        if (!guns.empty()) Send("pref text GunsUsed " + guns);
        Send(fmt::format("battle normal {} normal", stage));
        Send("step 3");
        GamePlay_Data::SetMoney(100000);
    }
    /// The gun on the point (built from the bar when there is none) at its top level, tapped, and where its
    /// panel stands on the screen; null when the panel did not open for it.
    Gun* Open(GunPoint* point, GunID id, Rect& panelRect) {
        if (!point->gun()) {
            GunInfoTable::SetGun(nullptr);
            Drag(UiCenter(GunTable::Instance()->GetGunTableItem(id)->gameObject()), ScreenOf(point->gameObject()));
        }
        if (!point->gun()) return nullptr;
        Gun* gun = point->gun()->Get<Gun>();
        while (!gun->gun_Data()->IsMaxLevel()) gun->gun_Data()->SetLevel(gun->gun_Data()->level + 1);
        GunInfoTable::SetGun(nullptr);
        Tap(ScreenOf(gun->gameObject()));
        if (GunInfoTable::GetGunObj() != &gun->gameObject()) return nullptr;
        GameObject* panel = GunInfoTable::Instance()->gameObject().Find("Panel");
        panel->GetInParent<engine::Canvas>()->Layout();
        panelRect = engine::RectTransform::Of(*panel).screenRect();
        return gun;
    }
    /// The radius of the gun's range ring on the screen.
    static float RingRadius(Gun& gun) {
        auto* ring = gun.gameObject().Find(gun.rangerObj);
        EXPECT_TRUE(ring && ring->activeInHierarchy());
        return ring ? ring->Get<engine::Sprite>()->WorldSize().x / 2 * engine::Camera::main()->PixelsPerUnit() : 0;
    }
    Rect Screen() const { return {0, 0, float(options_.width), float(options_.height)}; }
};

TEST_P(GunPanelPlacement, ATappedGunsPanelNeverCoversItsRangeRing) {
    Battle(3);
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
        Rect r;
        Gun* gun = Open(point, GunID::miniGun, r);
        ASSERT_NE(gun, nullptr);
        float radius = RingRadius(*gun);
        EXPECT_GT(RectCircleClearance(r, ScreenOf(gun->gameObject()), radius), 0.f)
            << "panel " << r.x << "," << r.y << " " << r.w << "x" << r.h << ", ring radius " << radius;
        EXPECT_TRUE(Inside(Screen(), r));
    }
}

// The longest reach at its top level on every gun point of the map that frames the field widest: at the
// narrow shapes the ring leaves no room at some points, and the panel still stays whole on the screen,
// off the gun and off the road the gun fires on.
TEST_P(GunPanelPlacement, ALongReachsPanelLeavesTheGunAndItsRoadInSight) {
    Battle(8, "[8, 0, 3, 2, 4]");
    const float perUnit = engine::Camera::main()->PixelsPerUnit();
    for (GunPoint* point : Map::GetGunPoint()) {
        SCOPED_TRACE(fmt::format("{} at {}x{}", point->gameObject().name, options_.width, options_.height));
        Rect r;
        Gun* gun = Open(point, GunID::sRocketGun, r);
        ASSERT_NE(gun, nullptr);
        const Vec2 c = ScreenOf(gun->gameObject());
        const float radius = RingRadius(*gun);
        EXPECT_TRUE(Inside(Screen(), r));
        EXPECT_GT(RectCircleClearance(r, c, 0.6f * perUnit), 0.f) << "the gun is in sight";
        int covered = 0;
        for (const Lane* lane : Map::GetRoads())
            for (const Vec3& p : *lane) {
                Vec2 q = ScreenOf(p);
                covered += glm::length(q - c) < radius && q.x > r.x && q.x < r.x + r.w && q.y > r.y && q.y < r.y + r.h;
            }
        EXPECT_EQ(covered, 0) << "panel " << r.x << "," << r.y << " " << r.w << "x" << r.h << ", ring " << radius;
        Tap(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GunPanelPlacement, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.width, info.param.height); });

}  // namespace
