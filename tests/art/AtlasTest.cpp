// Checks what the art pipeline built: every atlas index against its pages, the sprites the game relies on,
// and that a map's background shows its road where its path runs.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kAtlases = fs::path(REDOUBT_GEN_DIR) / "atlases";

struct Entry {
    std::string atlas, name;
    int page, x, y, w, h;
    float pivotX, pivotY, scale;
};

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface LoadRgba(const fs::path& path) {
    Surface raw(IMG_Load(path.c_str()), SDL_FreeSurface);
    if (!raw) return {nullptr, SDL_FreeSurface};
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

const uint8_t* Pixel(const SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

/// Every line of every index; a line that does not parse fails the test that reads it.
std::vector<Entry> ReadIndices() {
    std::vector<Entry> all;
    for (const auto& f : fs::directory_iterator(kAtlases)) {
        if (f.path().extension() != ".atlas") continue;
        std::ifstream in(f.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            Entry e{f.path().stem().string()};
            std::istringstream ls(line);
            std::string rest;
            ls >> e.name >> e.page >> e.x >> e.y >> e.w >> e.h >> e.pivotX >> e.pivotY >> e.scale;
            EXPECT_TRUE(ls && !(ls >> rest)) << f.path() << ":" << n << ": expected 9 fields: " << line;
            all.push_back(e);
        }
    }
    return all;
}

TEST(Atlas, EveryIndexLineFitsItsPageAndShowsSomething) {
    auto entries = ReadIndices();
    ASSERT_FALSE(entries.empty());
    std::map<std::string, Surface> pages;
    std::set<std::string> names;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.atlas + ": " + e.name);
        EXPECT_TRUE(names.insert(e.name).second) << "name used twice";
        std::string file = e.atlas + "-" + std::to_string(e.page) + ".png";
        auto it = pages.find(file);
        if (it == pages.end()) it = pages.emplace(file, LoadRgba(kAtlases / file)).first;
        const SDL_Surface* page = it->second.get();
        ASSERT_NE(page, nullptr) << "page " << file << " does not load";
        EXPECT_LE(page->w, 4096);
        EXPECT_LE(page->h, 4096);
        ASSERT_TRUE(e.x >= 0 && e.y >= 0 && e.w > 0 && e.h > 0 && e.x + e.w <= page->w && e.y + e.h <= page->h)
            << "rectangle " << e.x << "," << e.y << " " << e.w << "x" << e.h << " outside " << page->w << "x" << page->h;
        EXPECT_GT(e.scale, 0);
        EXPECT_TRUE(e.pivotX >= 0 && e.pivotX <= 1 && e.pivotY >= 0 && e.pivotY <= 1);
        // A picture that rendered empty (an element the renderer dropped, a wrong size) shows no pixel.
        int visible = 0;
        for (int y = e.y; y < e.y + e.h; y += 2)
            for (int x = e.x; x < e.x + e.w; x += 2) visible += Pixel(page, x, y)[3] > 16;
        EXPECT_GT(visible, 0) << "nothing visible";
    }
}

TEST(Atlas, HoldsTheSpritesOfTheFirstScene) {
    std::set<std::string> names;
    for (const Entry& e : ReadIndices()) names.insert(e.name);
    std::vector<std::string> wanted = {
        "world/gunpoint", "world/gunpoint_glow", "world/base", "world/fx/muzzle", "world/fx/tracer", "world/fx/spark",
        "world/fx/smoke", "world/fx/flash_ring", "world/fx/shadow_blob", "world/ui/healthbar_back",
        "world/ui/healthbar_fill", "world/enemies/crawler", "world/enemies/crawler#shadow", "world/enemies/tank",
        "world/enemies/tank_turret", "world/enemies/tank_wreck", "ui/panel_glass", "ui/button_amber",
        "ui/button_round", "ui/icon_heart", "ui/icon_coin", "ui/icon_pause", "ui/icon_play", "ui/icon_speed",
        "ui/icon_wave", "ui/slot", "ui/slot#grey", "ui/card_minigun", "ui/card_minigun#grey", "maps/map01"};
    for (int i = 1; i <= 4; ++i) {
        wanted.push_back("world/guns/minigun" + std::to_string(i));
        wanted.push_back("world/guns/minigun" + std::to_string(i) + "#shadow");
        wanted.push_back("world/guns/minigun_base" + std::to_string(i));
    }
    for (int i = 0; i < 4; ++i) wanted.push_back("world/enemies/crawler_walk" + std::to_string(i));
    for (int i = 0; i < 3; ++i) wanted.push_back("world/enemies/crawler_wreck" + std::to_string(i));
    for (const auto& n : wanted) EXPECT_TRUE(names.count(n)) << n;
}

TEST(Atlas, GunsGrowWithTheirLevel) {
    std::map<std::string, Entry> byName;
    for (const Entry& e : ReadIndices()) byName[e.name] = e;
    // Compare the drawn area, not the canvas: count the pixels each level covers.
    auto covered = [&](const std::string& name) {
        const Entry& e = byName.at(name);
        Surface page = LoadRgba(kAtlases / (e.atlas + "-" + std::to_string(e.page) + ".png"));
        double n = 0;
        for (int y = e.y; y < e.y + e.h; ++y)
            for (int x = e.x; x < e.x + e.w; ++x) n += Pixel(page.get(), x, y)[3] > 128;
        return n / (e.scale * e.scale);
    };
    for (int level = 1; level < 4; ++level) {
        std::string a = "world/guns/minigun" + std::to_string(level), b = "world/guns/minigun" + std::to_string(level + 1);
        EXPECT_GT(covered(b), covered(a) * 1.1) << b << " should be visibly bigger than " << a;
    }
}

/// Asphalt is dark and grey; the desert beside it is neither.
bool IsAsphalt(const uint8_t* p) {
    int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
    return hi < 110 && hi - lo < 30;
}

TEST(MapArt, RoadIsDrawnWhereThePathRunsAndNotUnderTheGunPoints) {
    YAML::Node map = YAML::LoadFile(std::string(REDOUBT_CONTENT_DIR) + "/templates/maps/map01.yaml");
    Surface bg = LoadRgba(kAtlases / "maps-map01-0.png");
    ASSERT_NE(bg, nullptr);
    ASSERT_EQ(bg->w, 2048);
    ASSERT_EQ(bg->h, 1536);
    auto px = [&](double x, double y) { return std::pair{int(std::lround(x * 100 + 1024)), int(std::lround(768 - y * 100))}; };
    auto inside = [&](std::pair<int, int> p) { return p.first >= 0 && p.second >= 0 && p.first < bg->w && p.second < bg->h; };
    int checked = 0;
    for (auto child : map["children"]) {
        if (YAML::Node path = child.second["Path"]) {
            auto pts = path["points"];
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                // The middle of every run is on the road (bends are rounded, so their waypoints are not).
                double x = (pts[i][0].as<double>() + pts[i + 1][0].as<double>()) / 2;
                double y = (pts[i][1].as<double>() + pts[i + 1][1].as<double>()) / 2;
                auto p = px(x, y);
                if (!inside(p)) continue;
                EXPECT_TRUE(IsAsphalt(Pixel(bg.get(), p.first, p.second))) << "no road at " << x << ", " << y;
                ++checked;
            }
        }
        if (child.second["base"] && child.second["base"].as<std::string>() == "world/gunpoint") {
            auto pos = child.second["position"];
            auto p = px(pos[0].as<double>(), pos[1].as<double>());
            ASSERT_TRUE(inside(p));
            EXPECT_FALSE(IsAsphalt(Pixel(bg.get(), p.first, p.second))) << child.first.as<std::string>() << " is on the road";
        }
    }
    EXPECT_GE(checked, 5);
}

}  // namespace
