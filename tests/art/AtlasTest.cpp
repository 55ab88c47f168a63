// Checks what the art pipeline built: every atlas index against its pages, the sprites the game relies on,
// and that a map's background shows its road where its path runs.
#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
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

TEST(Atlas, HoldsTheInterfaceArt) {
    std::set<std::string> names;
    for (const Entry& e : ReadIndices()) names.insert(e.name);
    std::vector<std::string> wanted = {
        "ui/board_frame", "ui/board_title", "ui/button_close", "ui/tab", "ui/tab_active", "ui/row", "ui/row_selected",
        "ui/popup_frame", "ui/button_green", "ui/button_red", "ui/button_blue", "ui/toggle_on", "ui/toggle_off",
        "ui/slider_track", "ui/slider_fill", "ui/slider_handle", "ui/bar_back", "ui/bar_fill", "ui/bar_glint",
        "ui/spinner", "ui/red_dot", "ui/lock", "ui/star_full", "ui/star_empty", "ui/star_big", "ui/banner_victory",
        "ui/banner_defeat", "ui/counter_plate", "ui/icon_gold", "ui/icon_energy", "ui/icon_exp", "ui/icon_vip",
        "ui/icon_gift", "ui/icon_chest", "ui/icon_upgrade", "ui/icon_repair", "ui/icon_sell", "ui/icon_hellfire",
        "ui/icon_skill", "ui/icon_settings", "ui/button_nextwave", "ui/logo", "ui/button_play", "ui/button_play#grey",
        "intro/start_background", "portraits/commander", "portraits/officer", "portraits/engineer"};
    for (const char* mode : {"nearest", "exit", "weakest", "strongest", "farthest"})
        wanted.push_back(std::string("ui/icon_target_") + mode);
    for (const char* gun : {"superminigun", "laser", "lightning", "rocketgun"}) {
        wanted.push_back(std::string("ui/card_") + gun);
        wanted.push_back(std::string("ui/card_") + gun + "#grey");
    }
    for (const char* item : {"big_bomb", "cluster_bomb", "freeze", "b52", "destruction", "super_gun", "saw",
                             "energy_wave", "free_bomb", "free_b52"})
        wanted.push_back(std::string("ui/item_") + item);
    // A hero not yet owned is shown in grey.
    for (const char* hero : {"scarlett", "lancer", "zita", "raptor", "smaugs", "satt", "loxus", "ben"})
        for (const char* suffix : {"", "#grey", "_full", "_full#grey"}) wanted.push_back(std::string("portraits/") + hero + suffix);
    for (const auto& n : wanted) EXPECT_TRUE(names.count(n)) << n;
}

/// The root element of one SVG source: its logical size and its nine-slice borders, if it has them.
struct SvgHead {
    std::string name;
    double w = 0, h = 0;
    std::optional<std::array<double, 4>> slice;  ///< left, top, right, bottom, in logical pixels
};

std::vector<SvgHead> ReadSvgHeads() {
    static const std::regex width(R"re(<svg[^>]*\swidth="([0-9.]+)")re"), height(R"re(<svg[^>]*\sheight="([0-9.]+)")re"),
        slice(R"re(<svg[^>]*\sdata-slice="([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+)")re");
    std::vector<SvgHead> all;
    fs::path art = fs::path(REDOUBT_CONTENT_DIR) / "art";
    for (const auto& f : fs::recursive_directory_iterator(art)) {
        if (f.path().extension() != ".svg") continue;
        std::ifstream in(f.path());
        std::string head(1024, '\0');
        in.read(head.data(), head.size());
        head.resize(in.gcount());
        SvgHead s;
        s.name = fs::relative(f.path(), art).replace_extension().generic_string();
        std::smatch m;
        if (std::regex_search(head, m, width)) s.w = std::stod(m[1]);
        if (std::regex_search(head, m, height)) s.h = std::stod(m[1]);
        if (std::regex_search(head, m, slice))
            s.slice = std::array<double, 4>{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
        all.push_back(s);
    }
    return all;
}

// A piece drawn to be stretched keeps every feature in its borders: across the band that stretches, colours may
// only drift (a gradient along the stretch), never jump (a line, a notch, a corner cut that reaches too far).
TEST(Atlas, NineSlicePiecesStretchWithoutSmearingAFeature) {
    std::map<std::string, Entry> byName;
    for (const Entry& e : ReadIndices()) byName[e.name] = e;
    int checked = 0;
    for (const SvgHead& svg : ReadSvgHeads()) {
        if (!svg.slice) continue;
        SCOPED_TRACE(svg.name);
        ASSERT_TRUE(byName.count(svg.name)) << "not packed";
        const Entry& e = byName.at(svg.name);
        auto [l, t, r, b] = *svg.slice;
        ASSERT_LE(l + r, svg.w);
        ASSERT_LE(t + b, svg.h);
        Surface page = LoadRgba(kAtlases / (e.atlas + "-" + std::to_string(e.page) + ".png"));
        ASSERT_NE(page, nullptr);
        // Straight colour is undefined where a pixel is clear, so compare colour weighted by coverage.
        auto at = [&](int x, int y, int c) {
            const uint8_t* p = Pixel(page.get(), e.x + x, e.y + y);
            return c == 3 ? int(p[3]) : p[c] * p[3] / 255;
        };
        auto jump = [&](int x0, int y0, int x1, int y1) {
            int most = 0;
            for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(at(x0, y0, c) - at(x1, y1, c)));
            return most;
        };
        const int kTolerance = 14;
        int x0 = int(std::ceil(l * e.scale)), x1 = int(std::floor((svg.w - r) * e.scale));
        int y0 = int(std::ceil(t * e.scale)), y1 = int(std::floor((svg.h - b) * e.scale));
        auto firstFeature = [&]() -> std::string {
            for (int y = 0; y < e.h; ++y)
                for (int x = x0; x + 1 < x1; ++x)
                    if (jump(x, y, x + 1, y) > kTolerance)
                        return fmt::format("a feature in the band that stretches sideways, at page pixel {},{}", x, y);
            for (int x = 0; x < e.w; ++x)
                for (int y = y0; y + 1 < y1; ++y)
                    if (jump(x, y, x, y + 1) > kTolerance)
                        return fmt::format("a feature in the band that stretches up and down, at page pixel {},{}", x, y);
            return {};
        };
        std::string fault = firstFeature();
        EXPECT_TRUE(fault.empty()) << fault;
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

TEST(Atlas, TappablePiecesAreAtLeast44PixelsAcross) {
    static const std::regex tappable(R"(ui/(button_[a-z]+|tab(_active)?|toggle_(on|off)|slider_handle|row(_selected)?))");
    int checked = 0;
    for (const SvgHead& svg : ReadSvgHeads()) {
        if (!std::regex_match(svg.name, tappable)) continue;
        EXPECT_GE(std::min(svg.w, svg.h), 44) << svg.name << " is " << svg.w << "x" << svg.h;
        ++checked;
    }
    EXPECT_GE(checked, 12);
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
