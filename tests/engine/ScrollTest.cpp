// A sprite's texture offset: how a side splits at the wrap seam, and what the offscreen renderer draws and in
// how many calls.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "battle/ScrollingTexture.h"
#include "engine/app/Engine.h"
#include "engine/render/Sprite.h"
#include "engine/core/Version.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(WrapSpans, ASideSplitsAtTheSeamAndAnyOffsetWraps) {
    struct Case {
        float offset, fill;
        std::vector<WrapSpan> spans;
    };
    const Case cases[] = {
        {0, 1, {{0, 0, 1}}},
        {0.25f, 1, {{0, 0.25f, 0.75f}, {0.75f, 0, 0.25f}}},
        {1.25f, 1, {{0, 0.25f, 0.75f}, {0.75f, 0, 0.25f}}},
        {-0.75f, 1, {{0, 0.25f, 0.75f}, {0.75f, 0, 0.25f}}},
        {-1e-9f, 1, {{0, 0, 1}}},           // rounds up to a whole turn: no sliver of a run
        {0.25f, 0.5f, {{0, 0.25f, 0.5f}}},  // the fill ends before the seam
        {0.75f, 0.5f, {{0, 0.75f, 0.25f}, {0.25f, 0, 0.25f}}},
        {0.5f, 0, {}},
    };
    for (const Case& c : cases) {
        WrapSpan out[2];
        int n = WrapSpans(c.offset, c.fill, out);
        ASSERT_EQ(n, int(c.spans.size())) << c.offset << " " << c.fill;
        float covered = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(out[i].at, c.spans[i].at, 1e-6) << c.offset << " run " << i;
            EXPECT_NEAR(out[i].from, c.spans[i].from, 1e-6) << c.offset << " run " << i;
            EXPECT_NEAR(out[i].length, c.spans[i].length, 1e-6) << c.offset << " run " << i;
            covered += out[i].length;
        }
        EXPECT_NEAR(covered, c.fill, 1e-6);
    }
}

TEST(UpdateUV, TheOffsetFollowsDirectionTimeAndRateWrappedWithYDown) {
    struct Case {
        Vec2 direction;
        double time;
        float rate;
        Vec2 offset;
    };
    const Case cases[] = {
        {{1, 0}, 2.5, 0.1f, {0.25f, 0}},
        {{-1, 0}, 2.5, 0.1f, {0.75f, 0}},
        {{0, 1}, 1, 0.25f, {0, 0.75f}},   // upwards on the map is towards the picture's top
        {{1, 1}, 3, 0.5f, {0.5f, 0.5f}},
        {{1, 0}, 1e6 + 0.5, 1, {0.5f, 0}},  // an hour-long battle keeps its precision
    };
    for (const Case& c : cases) {
        Vec2 o = redoubt::UpdateUV::Offset(c.direction, c.time, c.rate);
        EXPECT_NEAR(o.x, c.offset.x, 1e-4) << c.time;
        EXPECT_NEAR(o.y, c.offset.y, 1e-4) << c.time;
    }
}

namespace {

/// A build folder with one picture "test/quads", 40x40: red top left, green top right, blue bottom left,
/// yellow bottom right.
fs::path MakeArt() {
    fs::path dir = fs::temp_directory_path() / ("redoubt-scroll-art-" + std::to_string(::getpid()));
    fs::create_directories(dir / "atlases");
    if (!fs::exists(dir / "fonts")) fs::create_directory_symlink(engine::BuiltGenDir() / "fonts", dir / "fonts");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32);
    auto fill = [&](int x, int y, uint32_t rgb) {
        SDL_Rect r{x, y, 20, 20};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, rgb >> 16, (rgb >> 8) & 255, rgb & 255, 255));
    };
    fill(0, 0, 0xff0000);
    fill(20, 0, 0x00ff00);
    fill(0, 20, 0x0000ff);
    fill(20, 20, 0xffff00);
    IMG_SavePNG(s, (dir / "atlases" / "test.png").string().c_str());
    SDL_FreeSurface(s);
    std::ofstream(dir / "atlases" / "test.atlas") << "test/quads 0 0 0 40 40 0.5 0.5 1\n";
    return dir;
}

struct Shot {
    SDL_Surface* s;
    explicit Shot(const fs::path& f) : s(SDL_ConvertSurfaceFormat(IMG_Load(f.string().c_str()), SDL_PIXELFORMAT_RGBA32, 0)) {}
    ~Shot() { SDL_FreeSurface(s); }
    uint32_t At(int x, int y) const {
        auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

/// An engine drawing from the pictures of `art`; null when it cannot start.
std::unique_ptr<Engine> ArtEngine(const fs::path& art) {
    EngineOptions o;
    o.genDir = art;
    auto e = std::make_unique<Engine>(o);
    std::string error;
    if (!e->Init(&error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return e;
}

}  // namespace

TEST(SpriteScroll, TheOffscreenRendererDrawsTheOffsetWrappingRound) {
    fs::path art = MakeArt();
    auto engine = ArtEngine(art);
    ASSERT_TRUE(engine);
    Engine& e = *engine;
    std::string error;
    // Without a camera the world is 100 pixels to a unit about the screen's centre; each sprite is drawn
    // 200 pixels square, 240 apart.
    auto sprite = [&](float x, Vec2 offset, bool flipX = false) {
        GameObject* g = e.scene().CreateObject("Quads");
        g->transform.SetLocalPosition({x, 0, 0});
        g->transform.SetLocalScale({5, 5});
        auto* s = g->Add<Sprite>();
        s->image = {"test/quads"};
        s->uvOffset = offset;
        s->flipX = flipX;
    };
    sprite(-4.8f, {0, 0});
    sprite(-2.4f, {0.5f, 0});
    sprite(0, {-0.75f, 0});  // wraps like 0.25
    sprite(2.4f, {0, 0.5f});
    sprite(4.8f, {0.5f, 0}, true);
    e.Frame();
    fs::path file = art / "shot.png";
    ASSERT_TRUE(e.Shot(file, &error)) << error;
    Shot px(file);
    const uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, yellow = 0xffff00;
    // Fractions across each sprite, sampled in its top row (and bottom row) of quarters.
    auto at = [&](float centreX, float tx, float ty) { return px.At(int(640 + centreX * 100 - 100 + tx * 200), int(260 + ty * 200)); };
    EXPECT_EQ(at(-4.8f, 0.25f, 0.25f), red);
    EXPECT_EQ(at(-4.8f, 0.75f, 0.75f), yellow);
    // Half a picture across: the halves trade places.
    EXPECT_EQ(at(-2.4f, 0.25f, 0.25f), green);
    EXPECT_EQ(at(-2.4f, 0.75f, 0.25f), red);
    EXPECT_EQ(at(-2.4f, 0.75f, 0.75f), blue);
    // A quarter: red, a whole green half, then red again past the seam.
    EXPECT_EQ(at(0, 0.1f, 0.25f), red);
    EXPECT_EQ(at(0, 0.5f, 0.25f), green);
    EXPECT_EQ(at(0, 0.9f, 0.25f), red);
    // Half a picture down: the bottom row on top.
    EXPECT_EQ(at(2.4f, 0.25f, 0.25f), blue);
    EXPECT_EQ(at(2.4f, 0.75f, 0.75f), green);
    // Flipped, the scrolled picture is mirrored: green | red, read right to left.
    EXPECT_EQ(at(4.8f, 0.25f, 0.25f), red);
    EXPECT_EQ(at(4.8f, 0.75f, 0.25f), green);
    fs::remove_all(art);
}

TEST(SpriteBatches, AlphaAndAdditiveSpritesOfOnePageShareACallAndStillMixInTheirOrder) {
    fs::path art = MakeArt();
    auto engine = ArtEngine(art);
    ASSERT_TRUE(engine);
    Engine& e = *engine;
    std::string error;
    // Four sprites of one layer and order, each nearer than the last, alpha and additive by turns: `step`
    // apart (each is 0.8 wide, 80 pixels).
    std::vector<GameObject*> row;
    auto lay = [&](float step) {
        for (GameObject* g : row) g->SetActive(false);
        row.clear();
        for (int i = 0; i < 4; ++i) {
            GameObject* g = e.scene().CreateObject("Quad");
            g->transform.SetLocalPosition({-3 + i * step, 0, -float(i)});
            g->transform.SetLocalScale({2, 2});
            auto* s = g->Add<Sprite>();
            s->image = {"test/quads"};
            s->blend = i % 2 ? Blend::Additive : Blend::Alpha;
            row.push_back(g);
        }
        e.Frame();
        EXPECT_TRUE(e.Shot(art / "batches.png", &error)) << error;
        return e.renderer().stats().drawCalls;
    };
    EXPECT_EQ(lay(2), 1) << "apart, both blends draw in one call";
    EXPECT_EQ(lay(0.5f), 1) << "each touching the next, still one call";
    Shot px(art / "batches.png");
    // In the top row, at x -2.75 the first sprite's green quarter lies under the second's red one, added;
    // at -2.25 the third, blended, covers the second with its own red; at -1.75 the fourth adds its red to the
    // third's green again.
    auto at = [&](float x) { return px.At(int(640 + x * 100), 340); };
    EXPECT_EQ(at(-2.75f), 0xffff00u) << "red added over green";
    EXPECT_EQ(at(-2.25f), 0xff0000u) << "the blended third over the added second";
    EXPECT_EQ(at(-1.75f), 0xffff00u);
    fs::remove_all(art);
}
