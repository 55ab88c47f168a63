// The renderer's batches: sprites of one texture that lie apart are drawn in one call, whatever lies between
// them in the drawing order (or off the target), while the order of sprites that overlap is kept; a page of
// copies stands in for the pictures it copies while a scene asks for it.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>

#include "UiTest.h"
#include "engine/render/Renderer.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

struct Quad {
    int texture;
    float x;  ///< Left edge in pixels; every quad is 40 wide and 40 high, at y 100.
    Color color;
};

/// Draws the quads in order on the world queue (one sorting layer and order, in queuing order) and answers
/// the draw calls, with the frame left in `file`.
int DrawCalls(Engine& e, const std::vector<Quad>& quads, const fs::path& file) {
    Renderer& r = e.renderer();
    for (const Quad& q : quads) {
        Vertex v[4] = {MakeVertex({q.x, 100}, q.color, 0, 0), MakeVertex({q.x + 40, 100}, q.color, 1, 0),
                       MakeVertex({q.x + 40, 140}, q.color, 1, 1), MakeVertex({q.x, 140}, q.color, 0, 1)};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        r.Queue(false, q.texture, Blend::Alpha, SortKey{}, v, 4, idx, 6);
    }
    r.Flush(Color::Hex(0x000000));
    int calls = r.stats().drawCalls;
    EXPECT_TRUE(r.SavePng(file)) << file;
    return calls;
}

uint32_t PixelAt(const fs::path& file, int x, int y) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(IMG_Load(file.string().c_str()), SDL_PIXELFORMAT_RGBA32, 0);
    auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
    SDL_FreeSurface(s);
    return rgb;
}

/// An engine drawing to the offscreen target, and a file for its frames.
class Batches : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(e.Init(&error)) << error;
        ASSERT_TRUE(e.Shot(file, &error)) << error;  // the offscreen target
    }
    void TearDown() override { fs::remove(file); }

    Engine e{EngineOptions{}};
    Renderer& r = e.renderer();
    const fs::path file = fs::temp_directory_path() / ("redoubt-batches-" + std::to_string(::getpid()) + ".png");
};

}  // namespace

TEST_F(Batches, SpritesApartShareACallAndOverlapsKeepTheirOrder) {
    // Two white textures: what tells them apart is only which one a sprite names.
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(white, nullptr, SDL_MapRGBA(white->format, 255, 255, 255, 255));
    const int a = r.CreateTexture(4, 4), b = r.CreateTexture(4, 4);
    r.UpdateTexture(a, {0, 0, 4, 4}, white);
    r.UpdateTexture(b, {0, 0, 4, 4}, white);
    SDL_FreeSurface(white);
    const Color red = Color::Hex(0xff0000), green = Color::Hex(0x00ff00), blue = Color::Hex(0x0000ff);

    // a b a b a, side by side: one call for each texture.
    EXPECT_EQ(DrawCalls(e, {{a, 0, red}, {b, 50, green}, {a, 100, red}, {b, 150, green}, {a, 200, red}}, file), 2);
    EXPECT_EQ(PixelAt(file, 220, 120), 0xff0000u);
    EXPECT_EQ(PixelAt(file, 170, 120), 0x00ff00u);

    // a, then b over it, then a over b: no sprite can move past another, and the last one drawn shows.
    EXPECT_EQ(DrawCalls(e, {{a, 0, red}, {b, 20, green}, {a, 40, blue}}, file), 3);
    EXPECT_EQ(PixelAt(file, 30, 120), 0x00ff00u) << "b over the first a";
    EXPECT_EQ(PixelAt(file, 50, 120), 0x0000ffu) << "the second a over b";

    // A sprite that would pass one it overlaps waits; one that overlaps nothing it passes joins.
    EXPECT_EQ(DrawCalls(e, {{a, 0, red}, {b, 20, green}, {a, 300, red}, {b, 350, green}, {a, 40, blue}}, file), 3);
    EXPECT_EQ(PixelAt(file, 50, 120), 0x0000ffu);
    EXPECT_EQ(PixelAt(file, 320, 120), 0xff0000u);
    EXPECT_EQ(PixelAt(file, 370, 120), 0x00ff00u);
    // One wholly off the target draws nothing and parts nothing: the second a, partly off the target and
    // touching it, still joins the first.
    EXPECT_EQ(DrawCalls(e, {{a, 0, red}, {b, -60, green}, {a, -30, blue}}, file), 1);
    EXPECT_EQ(PixelAt(file, 5, 120), 0x0000ffu) << "the second a over the first";
    EXPECT_EQ(PixelAt(file, 30, 120), 0xff0000u);
}

TEST_F(Batches, ShapesWithoutATextureJoinTheBatchesOfTheWhiteSpritesPage) {
    const SpriteFrame* solid = r.Sprite(Renderer::kSolidSprite);
    ASSERT_NE(solid, nullptr) << "the interface's atlas has its white sprite";
    // An untextured quad, one of the white sprite itself over it, another untextured one over that: all
    // three of one page, in one call, each over the one before.
    const Vec2 ts = r.TextureSize(solid->texture);
    const float u = (solid->src.x + solid->src.w / 2) / ts.x, v = (solid->src.y + solid->src.h / 2) / ts.y;
    auto quad = [&](int texture, float x, Color c) {
        Vertex q[4] = {MakeVertex({x, 100}, c, u, v), MakeVertex({x + 40, 100}, c, u, v), MakeVertex({x + 40, 140}, c, u, v),
                       MakeVertex({x, 140}, c, u, v)};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        r.Queue(true, texture, Blend::Alpha, SortKey{}, q, 4, idx, 6);
    };
    quad(-1, 0, Color::Hex(0xff0000));
    quad(solid->texture, 20, Color::Hex(0x00ff00));
    quad(-1, 40, Color::Hex(0x0000ff).WithAlpha(0.5f));
    r.Flush(Color::Hex(0x000000));
    EXPECT_EQ(r.stats().drawCalls, 1);
    ASSERT_TRUE(r.SavePng(file)) << file;
    EXPECT_EQ(PixelAt(file, 10, 120), 0xff0000u);
    EXPECT_EQ(PixelAt(file, 30, 120), 0x00ff00u) << "the white sprite over the first";
    const uint32_t half = PixelAt(file, 50, 120);
    EXPECT_NEAR(int(half >> 8 & 0xff), 128, 2) << std::hex << half << ": half the blue over the green";
    EXPECT_NEAR(int(half & 0xff), 128, 2) << std::hex << half;
}

TEST_F(Batches, CopiesStandInForTheirPicturesWhileAsked) {
    const SpriteFrame* body = r.Sprite("bosses/crawler/body");
    const SpriteFrame* gun = r.Sprite("world/guns/minigun1");
    const SpriteFrame* solid = r.Sprite(Renderer::kSolidSprite);
    ASSERT_TRUE(body && gun && solid);
    const SpriteFrame bodyOwn = *body, gunOwn = *gun, solidOwn = *solid;
    ASSERT_NE(bodyOwn.texture, gunOwn.texture) << "the boss and the guns lie on pages of their own";
    // A gun, the boss over it and a second gun over the boss: three calls from their own pages, one from
    // the page of copies.
    auto calls = [&] {
        const Color white = Color::Hex(0xffffff);
        return DrawCalls(e, {{gun->texture, 100, white}, {body->texture, 120, white}, {gun->texture, 140, white}}, file);
    };
    EXPECT_EQ(calls(), 3);
    ASSERT_TRUE(r.UseCopies("field_crawler"));
    EXPECT_EQ(r.copiesInUse(), "field_crawler");
    EXPECT_EQ(r.Sprite("bosses/crawler/body"), body) << "a frame keeps its address";
    EXPECT_EQ(body->texture, gun->texture);
    EXPECT_NE(body->texture, bodyOwn.texture);
    EXPECT_EQ(body->size, bodyOwn.size);
    EXPECT_EQ(body->pivot, bodyOwn.pivot);
    EXPECT_EQ(body->src.w, bodyOwn.src.w);
    EXPECT_EQ(solid->texture, solidOwn.texture) << "what the atlas does not copy stays where it is";
    EXPECT_EQ(calls(), 1);
    // An unknown atlas leaves every sprite on its own page, and so does "".
    EXPECT_FALSE(r.UseCopies("no_such_copies"));
    EXPECT_EQ(body->texture, bodyOwn.texture);
    EXPECT_EQ(gun->texture, gunOwn.texture);
    EXPECT_EQ(r.copiesInUse(), "");
    ASSERT_TRUE(r.UseCopies("field_crawler"));
    ASSERT_TRUE(r.UseCopies(""));
    EXPECT_EQ(body->texture, bodyOwn.texture);
    EXPECT_EQ(body->src.x, bodyOwn.src.x);
    EXPECT_EQ(calls(), 3);
}
