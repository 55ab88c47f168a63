// Draws explosions, smoke and a trail mid-flight over a piece of battlefield and writes the picture, to
// be looked at beside the game's reference look. Until the build has the fx art, plain stand-ins made
// here take the art's names, so the picture always shows the effects.
#include <SDL.h>
#include <SDL_image.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "AnimFixture.h"
#include "engine/anim/Particles.h"
#include "engine/content/Content.h"
#include "engine/render/Sprite.h"
#include "engine/core/Version.h"

using namespace engine;
namespace fs = std::filesystem;

namespace anim_test {
namespace {

float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

/// Value noise in 0..1, smooth between integer lattice points.
float Noise(float x, float y, uint32_t seed) {
    auto h = [&](int i, int j) {
        uint32_t n = uint32_t(i) * 374761393u + uint32_t(j) * 668265263u + seed * 2246822519u;
        n = (n ^ (n >> 13)) * 1274126177u;
        return float((n ^ (n >> 16)) & 0xffff) / 65535.f;
    };
    int i = int(std::floor(x)), j = int(std::floor(y));
    float fx = x - i, fy = y - j;
    fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
    return Lerp(Lerp(h(i, j), h(i + 1, j), fx), Lerp(h(i, j + 1), h(i + 1, j + 1), fx), fy);
}

float Fbm(float x, float y, uint32_t seed) {
    return 0.5f * Noise(x, y, seed) + 0.3f * Noise(x * 2, y * 2, seed + 1) + 0.2f * Noise(x * 4, y * 4, seed + 2);
}

/// Writes a page of stand-in pictures and its index; answers the generated folder to load.
fs::path MakeStandIns(const Renderer& r) {
    fs::path dir = fs::temp_directory_path() / ("redoubt-fx-" + std::to_string(getpid()));
    fs::create_directories(dir / "atlases");
    const int W = 512, H = 320;
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ABGR8888);
    auto put = [&](int x, int y, Color c) {
        auto* p = static_cast<uint8_t*>(page->pixels) + y * page->pitch + x * 4;
        p[0] = uint8_t(Clamp01(c.r) * 255), p[1] = uint8_t(Clamp01(c.g) * 255), p[2] = uint8_t(Clamp01(c.b) * 255);
        p[3] = uint8_t(Clamp01(c.a) * 255);
    };
    SDL_FillRect(page, nullptr, 0);
    // A puff: four overlapping lobes, lit from the upper left, with a ragged rim.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float u = (x - 64) / 64.f, v = (y - 64) / 64.f;
            const float lobes[4][3] = {{-0.22f, -0.12f, 0.53f}, {0.28f, -0.19f, 0.41f}, {0.16f, 0.28f, 0.47f}, {-0.31f, 0.31f, 0.34f}};
            float d = 1e9f;
            for (auto& l : lobes) d = std::min(d, std::hypot(u - l[0], v - l[1]) - l[2]);
            d += (Fbm(x / 14.f, y / 14.f, 3) - 0.5f) * 0.22f;
            float a = 1 - Smooth(-0.18f, 0.06f, d);
            float light = Clamp01(0.78f - 0.45f * (u + v) * 0.5f - 0.25f * Smooth(-0.4f, 0.05f, d)) * (0.85f + 0.3f * Fbm(x / 9.f, y / 9.f, 7));
            put(x, y, {light, light * 0.97f, light * 0.94f, a * 0.92f});
        }
    // A ring of light with a soft core.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            float d = std::hypot(x - 80.f, y - 80.f) / 80.f;
            float ring = std::exp(-std::pow((d - 0.72f) / 0.11f, 2.f));
            float core = 0.55f * std::exp(-std::pow(d / 0.45f, 2.f));
            float a = Clamp01(ring + core) * (1 - Smooth(0.92f, 1.f, d));
            put(128 + x, y, {1, 1, 1, a});
        }
    // A streak along +x: a bright core, pointed at both ends, the head blunter.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) {
            float u = (x - 20) / 20.f, v = (y - 7.5f) / 8.f;
            float half = u > 0 ? 1 - std::pow(u, 3.f) : 1 - u * u;
            float a = Clamp01(1 - std::fabs(v) / std::max(0.05f, half * 0.7f));
            put(288 + x, y, {1, 1, 0.92f + 0.08f * a, a * a});
        }
    for (int y = 16; y < 32; ++y)
        for (int x = 288; x < 304; ++x) put(x, y, {1, 1, 1, 1});
    // Ground: lit sandy noise.
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 256; ++x) {
            float n = Fbm(x / 22.f, y / 22.f, 11);
            Color sand = Color::Lerp(Color::Hex(0x9a6540), Color::Hex(0xc4915f), n);
            float k = 0.95f + 0.08f * Noise(x / 6.f, y / 6.f, 5);
            put(x, 160 + y, {sand.r * k, sand.g * k, sand.b * k, 1});
        }
    fs::path png = dir / "atlases" / "fxstandin-0.png";
    IMG_SavePNG(page, png.string().c_str());
    SDL_FreeSurface(page);
    std::ofstream index(dir / "atlases" / "fxstandin.atlas");
    auto line = [&](const char* name, const char* rest) {
        if (!r.HasSprite(name)) index << name << " " << rest << "\n";
    };
    line("world/fx/smoke", "0 0 0 128 128 0.5 0.5 2");
    line("world/fx/flash_ring", "0 128 0 160 160 0.5 0.5 2");
    line("world/fx/spark", "0 288 0 40 16 0.5 0.5 2");
    index << "test/white 0 290 18 12 12 0.5 0.5 1\n";
    index << "test/ground 0 0 160 256 144 0.5 0.5 1\n";
    return dir;
}

class FxShotTest : public AnimTest {
protected:
    GameObject* Flat(const char* image, Vec3 at, Vec2 size, Color c, int order) {
        GameObject* o = scene().CreateObject(image);
        o->transform.SetLocalPosition(at);
        auto* s = o->Add<Sprite>();
        s->SetImage(image);
        s->size = size;
        s->color = c;
        s->order = order;
        return o;
    }
    GameObject* Fx(const char* name, Vec2 at, float rotation = 0) {
        GameObject* o = Content::Get().Instantiate(scene(), name);
        o->transform.SetLocalPosition({at.x, at.y, 0});
        o->transform.SetLocalRotation(rotation);
        return o;
    }
};

TEST_F(FxShotTest, ExplosionsAndSmokeMidFlight) {
    fs::path standIns = MakeStandIns(engine().renderer());
    engine().renderer().LoadAtlases(standIns);

    GameObject* cam = scene().CreateObject("Camera");
    cam->Add<Camera>()->background = Color::Hex(0xa87048);
    Flat("test/ground", {0, 0, 5}, {12.8f, 7.2f}, Color(1, 1, 1), -10);
    // A road across, with its amber edges.
    Flat("test/white", {0, -0.2f, 4}, {12.8f, 1.5f}, Color::Hex(0x34373d), -9);
    Flat("test/white", {0, 0.53f, 4}, {12.8f, 0.05f}, Color::Hex(0xd8a428), -8);
    Flat("test/white", {0, -0.93f, 4}, {12.8f, 0.05f}, Color::Hex(0xd8a428), -8);

    // Staggered, so the picture shows every stage: old smoke, a blast just past its flash, a fresh one.
    Fx("fx/explosion_small", {2.7f, -0.4f});
    Fx("fx/smoke", {4.6f, 1.6f});
    Frames(36);
    Fx("fx/explosion_big", {-3.1f, -0.1f});
    GameObject* shot = scene().CreateObject("Shot");
    shot->transform.SetLocalPosition({-5.5f, 2.4f, 0});
    Content::Get().Instantiate(scene(), "fx/trail", shot);
    Frames(4);
    Fx("fx/explosion_small", {0.2f, -0.2f});
    Fx("fx/muzzle_smoke", {-1.2f, 1.9f}, 30);
    for (int i = 0; i < 7; ++i) {
        shot->transform.SetLocalPosition(shot->transform.localPosition() + Vec3{0.32f, -0.07f, 0});
        Frames(1);
    }

    fs::path file = engine::BuiltGenDir().parent_path() / "shots" / "fx-explosion.png";
    std::string error;
    ASSERT_TRUE(engine().Shot(file, &error)) << error;
    fs::remove_all(standIns);

    // The blasts light the picture where they are, and the background stays as it was far from them.
    SDL_Surface* img = IMG_Load(file.string().c_str());
    ASSERT_TRUE(img);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ABGR8888, 0);
    auto brightness = [&](Vec2 world) {
        Vec2 p = cam->Get<Camera>()->WorldToScreen(world);
        auto* px = static_cast<uint8_t*>(rgba->pixels) + int(p.y) * rgba->pitch + int(p.x) * 4;
        return (px[0] + px[1] + px[2]) / 3;
    };
    EXPECT_GT(brightness({-3.1f, -0.1f}), brightness({-5.5f, -2.8f}) + 40);
    EXPECT_GT(brightness({0.2f, -0.2f}), 150);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(img);
}

}  // namespace
}  // namespace anim_test
