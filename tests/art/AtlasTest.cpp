// Checks what the art pipeline built: every atlas index against its pages, the sprites the game relies on,
// that guns grow with their level and units differ in outline, and that every map's background shows its roads
// and rivers where its paths run and keeps them off its gun and hero points.
#include <array>
#include <regex>
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "battle/Map.h"
#include "engine/core/Version.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAtlases = engine::BuiltGenDir() / "atlases";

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
/// Every line of the atlases of pictures of their own (`copies` false) or of the atlases of copies (true,
/// their first line "# copies" left out).
std::vector<Entry> ReadIndices(bool copies = false) {
    std::vector<Entry> all;
    for (const auto& f : fs::directory_iterator(kAtlases)) {
        if (f.path().extension() != ".atlas") continue;
        std::ifstream in(f.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            if (n == 1 && (line == "# copies") != copies) break;
            if (n == 1 && copies) continue;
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

std::map<std::string, Entry> ByName() {
    std::map<std::string, Entry> byName;
    for (const Entry& e : ReadIndices()) byName[e.name] = e;
    return byName;
}

const std::vector<std::string> kGunFamilies = {"minigun", "superminigun", "laser", "lightning", "rocketgun"};
const std::set<std::string> kRecoiling = {"minigun", "superminigun", "rocketgun"};
/// Each enemy body and the frames it moves with; a wake (water, jet flames) casts no shadow.
const std::vector<std::pair<std::string, std::string>> kEnemies = {
    {"crawler", "walk"},    {"tank", "tread"},      {"scout", "ride"},      {"mech", "walk"},
    {"brute", "walk"},      {"carrier", "wheel"},   {"drone", "rotor"},     {"boat", "wake"},
    {"lighttank", "tread"}, {"lancer", "tread"},    {"siege", "tread"},     {"rocketeer", "tread"},
    {"juggernaut", "tread"}, {"titan", "tread"},    {"gunship", "rotor"},   {"bomber", "wake"},
    {"jyrex", "rotor"},     {"mender", "wheel"},    {"jammer", "tread"},    {"hacker", "wheel"},
    {"hauler", "wheel"},    {"boomer", "walk"},     {"convoy", "wheel"},    {"mole", "tread"},
    {"warden", "walk"},     {"hexel", "walk"},      {"gunner", "tread"},
    {"raider", "wheel"},    {"sprinter", "wheel"}};
/// The enemy bodies with a turret of their own, drawn over the hull.
const std::vector<std::string> kTurrets = {"tank",       "lighttank", "lancer", "siege",  "rocketeer",
                                           "juggernaut", "titan",     "jammer", "hacker",    "gunner"};

TEST(Atlas, HoldsTheSpritesOfTheBattlefield) {
    std::set<std::string> names;
    for (const Entry& e : ReadIndices()) names.insert(e.name);
    std::vector<std::string> wanted = {
        "world/gunpoint", "world/gunpoint_glow", "world/heropoint", "world/base", "world/fx/muzzle", "world/fx/tracer",
        "world/fx/spark", "world/fx/smoke", "world/fx/flash_ring", "world/fx/shadow_blob", "world/fx/bullet",
        "world/fx/rocket", "world/fx/rocket#shadow", "world/fx/bomb", "world/fx/laser_beam", "world/fx/beam_hit",
        "world/fx/explosion_ring", "world/fx/scorch", "world/fx/range_ring", "world/ui/healthbar_back",
        "world/ui/healthbar_fill", "world/ui/wave_marker", "world/ui/wave_marker_glow", "world/ui/boss_warning",
        "world/enemies/tank_turret", "world/enemies/tank_turret#shadow", "world/enemies/brute_shield",
        "ui/panel_glass", "ui/button_amber", "ui/button_round", "ui/icon_heart", "ui/icon_coin", "ui/icon_pause",
        "ui/icon_play", "ui/icon_speed", "ui/icon_wave", "ui/slot", "ui/slot#grey", "ui/card_minigun",
        "ui/card_minigun#grey"};
    for (int i = 0; i < 3; ++i) wanted.push_back("world/fx/lightning_bolt" + std::to_string(i));
    for (const auto& family : kGunFamilies)
        for (int level = 1; level <= 4; ++level) {
            std::string head = "world/guns/" + family + std::to_string(level);
            wanted.insert(wanted.end(), {head, head + "#shadow", "world/guns/" + family + "_base" + std::to_string(level)});
            if (kRecoiling.count(family)) wanted.insert(wanted.end(), {head + "_barrel", head + "_barrel#shadow"});
        }
    for (const auto& [kind, frames] : kEnemies) {
        std::string body = "world/enemies/" + kind;
        wanted.insert(wanted.end(), {body, body + "#shadow"});
        for (int i = 0; i < 4; ++i) {
            wanted.push_back(body + "_" + frames + std::to_string(i));
            if (frames != "wake") wanted.push_back(body + "_" + frames + std::to_string(i) + "#shadow");
        }
        for (int i = 0; i < 3; ++i) wanted.push_back(body + "_wreck" + std::to_string(i));
    }
    for (const auto& kind : kTurrets)
        wanted.insert(wanted.end(), {"world/enemies/" + kind + "_turret", "world/enemies/" + kind + "_turret#shadow"});
    // what the enemies fire, and what their special acts show
    for (const char* fx : {"muzzle", "bullet", "bullet_hit", "cannon_flash", "shell", "shell_hit", "rocket", "rocket#shadow",
                           "rocket_flash", "rocket_hit", "laser", "laser_hit", "bomb", "bomb#shadow", "heal_aura",
                           "heal_pulse", "heal_node", "jam_beam", "jam_hit", "hack_field", "hack_mark", "shield_bomb",
                           "shield_bubble", "shield_burst", "burrow_dust", "burrow_hole", "capsule", "capsule#shadow",
                           "capsule_open", "spawn_ring", "boomer_blast"})
        wanted.push_back(std::string("world/fx/enemy/") + fx);
    for (int i = 0; i < 3; ++i) wanted.push_back("world/enemies/hauler_hatch" + std::to_string(i));
    for (const char* part : {"brute_rockets", "brute_rockets#shadow", "bulwark_cannon", "bulwark_cannon#shadow"})
        wanted.push_back(std::string("world/enemies/") + part);
    for (int i = 0; i < 4; ++i) wanted.push_back("world/enemies/mole_mound" + std::to_string(i));
    // props with the states they break into
    for (const char* prop : {"barrel", "crate", "wreck", "tree", "rock", "crystal", "castle"})
        wanted.insert(wanted.end(), {std::string("world/props/") + prop, std::string("world/props/") + prop + "_broken"});
    for (const char* prop : {"egg", "egg_hatch", "egg_broken", "barrier", "barrier_hit", "mine", "mine_marker",
                             "ship", "ship#shadow", "ship_flame", "dog", "dog#shadow", "bird0", "bird1"})
        wanted.push_back(std::string("world/props/") + prop);
    for (int i = 0; i < 4; ++i) wanted.push_back("world/props/dog_run" + std::to_string(i));
    for (int map = 1; map <= 10; ++map) wanted.push_back(fmt::format("maps/map{:02}", map));
    for (const auto& n : wanted) EXPECT_TRUE(names.count(n)) << n;
}

/// An atlas page, loaded once.
const SDL_Surface* Page(const Entry& e) {
    static std::map<std::string, Surface> pages;
    std::string file = e.atlas + "-" + std::to_string(e.page) + ".png";
    auto it = pages.find(file);
    if (it == pages.end()) it = pages.emplace(file, LoadRgba(kAtlases / file)).first;
    return it->second.get();
}

/// The pixels a sprite covers, as a mask centred on its pivot in logical pixels (size 2r+1 square).
std::vector<uint8_t> Silhouette(const Entry& e, int r) {
    const SDL_Surface* page = Page(e);
    std::vector<uint8_t> mask((2 * r + 1) * (2 * r + 1), 0);
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            int px = e.x + int(std::lround(e.pivotX * e.w + x * e.scale)), py = e.y + int(std::lround(e.pivotY * e.h + y * e.scale));
            if (px < e.x || py < e.y || px >= e.x + e.w || py >= e.y + e.h) continue;
            mask[(y + r) * (2 * r + 1) + x + r] = Pixel(page, px, py)[3] > 128;
        }
    return mask;
}

double Area(const std::vector<uint8_t>& m) { return double(std::count(m.begin(), m.end(), 1)); }

std::vector<uint8_t> Union(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size(); ++i) a[i] |= b[i];
    return a;
}

/// Intersection over union: 1 for the same outline, 0 for outlines that do not meet.
double Overlap(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) both += a[i] & b[i], either += a[i] | b[i];
    return either ? both / either : 1;
}

TEST(Atlas, WhatABattleDrawsMixedSharesAPage) {
    // Effects, guns and heroes are drawn mixed with each other over the whole field, and the battle's
    // interface mixes its frames, the supplies banner and the heads and skill buttons of its heroes: on one
    // page each, they batch together. What another atlas packs keeps its name and its own scale.
    int effects = 0, guns = 0, heroes = 0, heads = 0, battle = 0, skills = 0;
    std::map<std::string, int> interfacePage;  // of ui/solid, which the interface's shapes are drawn from
    for (const Entry& e : ReadIndices())
        if (e.name == "ui/solid") interfacePage[e.atlas] = e.page;
    ASSERT_EQ(interfacePage.size(), 1u);
    for (const Entry& e : ReadIndices()) {
        const bool fx = e.name.starts_with("world/fx/"), gun = e.name.starts_with("world/guns/"),
                   hero = e.name.starts_with("heroes/");
        effects += fx, guns += gun, heroes += hero;
        if (fx || gun || hero) {
            EXPECT_EQ(e.atlas, "world") << e.name;
            EXPECT_EQ(e.page, 0) << e.name;
        }
        const bool head = e.name.starts_with("portraits/") && e.name.find("_full") == std::string::npos;
        const bool banner = e.name.starts_with("battle/"), skill = e.name.starts_with("skills/");
        heads += head, battle += banner, skills += skill;
        if (skill) {
            EXPECT_FLOAT_EQ(e.scale, 1.5f) << e.name << ": drawn as the heroes are";
        }
        if (head || banner || skill) {
            EXPECT_TRUE(interfacePage.count(e.atlas)) << e.name << " is in the atlas " << e.atlas;
            EXPECT_EQ(e.page, interfacePage.begin()->second) << e.name;
        }
    }
    EXPECT_GT(effects, 20);
    EXPECT_GT(guns, 50);
    EXPECT_GT(heroes, 100);
    EXPECT_GE(heads, 22);  // eleven, each with its grey copy
    EXPECT_GE(battle, 1);
    EXPECT_EQ(skills, 8);
}

TEST(Atlas, EachKindAndEachBossDrawsFromOnePage) {
    // A kind whose shadow or wreck lies on another page than its body costs a call per page switch in every
    // frame it is drawn in; a boss sharing a page with another loads that one's pictures into its battle.
    std::map<std::string, std::set<int>> kinds;  // owner -> pages
    std::map<std::string, std::set<int>> bosses;
    std::map<int, std::set<std::string>> bossesOfPage;
    for (const Entry& e : ReadIndices()) {
        std::string inner = e.name.substr(e.name.find('/') + 1);
        if (e.atlas == "world" && (inner.starts_with("enemies/") || inner.starts_with("props/"))) {
            size_t slash = inner.find('/') + 1;
            kinds[inner.substr(0, inner.find_first_of("_#", slash))].insert(e.page);
        }
        if (e.atlas == "bosses") {
            // the spiders' shared pods, charge and cracks are the queen's
            std::string boss = inner.substr(0, inner.find('/'));
            if (boss == "spider") boss = inner.starts_with("spider/spider2") ? "spider king" : "spider queen";
            bosses[boss].insert(e.page);
            bossesOfPage[e.page].insert(boss);
        }
    }
    for (const auto& [kind, pages] : kinds) EXPECT_EQ(pages.size(), 1u) << kind << " is spread over pages";
    EXPECT_GT(kinds.size(), 40u);
    EXPECT_EQ(bosses.size(), 5u);
    for (const auto& [boss, pages] : bosses) EXPECT_EQ(pages.size(), 1u) << boss << " is spread over pages";
    for (const auto& [page, held] : bossesOfPage) EXPECT_EQ(held.size(), 1u) << "bosses page " << page << " is shared";
}

TEST(Atlas, EachBossBattleDrawsItsFieldFromOnePageOfCopies) {
    // The battlefield's pictures and a boss's cross each other all over its battle (holes and shadows under
    // the boss, bullets, guns and bars over it): the battle draws them all from one page of copies, each
    // copy the same pixels as the picture it stands for, down to the edge the filtering reads.
    const std::map<std::string, std::pair<std::string, std::string>> fieldOf = {
        {"crawler", {"field_crawler", "crawler/crawler"}},      {"cypertron", {"field_cypertron", "cypertron/cypertron"}},
        {"alienship", {"field_alienship", "alienship/level"}}, {"spider queen", {"field_queen", "spider/lair_queen"}},
        {"spider king", {"field_king", "spider/lair_king"}}};
    auto bossOf = [](const std::string& inner) -> std::set<std::string> {
        std::string boss = inner.substr(0, inner.find('/'));
        if (boss != "spider") return {boss};
        if (inner.starts_with("spider/spider1")) return {"spider queen"};
        if (inner.starts_with("spider/spider2")) return {"spider king"};
        return {"spider queen", "spider king"};  // the pods, charge and cracks they share
    };
    std::map<std::string, std::map<std::string, Entry>> copies;  // atlas -> name -> copy
    for (const Entry& e : ReadIndices(true)) copies[e.atlas][e.name] = e;
    std::map<std::string, Surface> pages;
    auto page = [&](const Entry& e) {
        std::string file = e.atlas + "-" + std::to_string(e.page) + ".png";
        auto it = pages.find(file);
        if (it == pages.end()) it = pages.emplace(file, LoadRgba(kAtlases / file)).first;
        return it->second.get();
    };
    std::map<std::string, int> held;
    for (const Entry& e : ReadIndices()) {
        std::vector<std::string> atlases;
        if (e.atlas == "world")
            for (const auto& [boss, field] : fieldOf) atlases.push_back(field.first);
        if (e.atlas == "bosses")
            for (const std::string& boss : bossOf(e.name.substr(e.name.find('/') + 1))) atlases.push_back(fieldOf.at(boss).first);
        for (const std::string& atlas : atlases) {
            SCOPED_TRACE(atlas + ": " + e.name);
            auto it = copies[atlas].find(e.name);
            ASSERT_NE(it, copies[atlas].end()) << "no copy";
            const Entry& c = it->second;
            EXPECT_EQ(c.page, 0);
            ASSERT_TRUE(c.w == e.w && c.h == e.h && c.pivotX == e.pivotX && c.pivotY == e.pivotY && c.scale == e.scale);
            const SDL_Surface *from = page(e), *to = page(c);
            ASSERT_TRUE(from && to);
            bool same = true;
            for (int y = -1; y <= e.h && same; ++y)
                for (int x = -1; x <= e.w && same; ++x)
                    same = std::memcmp(Pixel(from, e.x + x, e.y + y), Pixel(to, c.x + x, c.y + y), 4) == 0;
            EXPECT_TRUE(same) << "the copy's pixels differ";
            ++held[atlas];
        }
    }
    for (const auto& [boss, field] : fieldOf) {
        EXPECT_EQ(int(copies[field.first].size()), held[field.first]) << field.first << " holds only copies of its own";
        EXPECT_GT(held[field.first], 800) << field.first;
        const fs::path tmpl = engine::BuiltContentDir() / "templates/bosses" / (field.second + ".yaml");
        std::ifstream in(tmpl);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("DrawFromCopies: {atlas: " + field.first + "}"), std::string::npos)
            << tmpl << " asks for " << field.first;
    }
}

TEST(Atlas, GunsGrowWithTheirLevel) {
    auto byName = ByName();
    for (const auto& family : kGunFamilies) {
        // the whole head as it is drawn: the housing and, where it recoils, its barrel
        auto drawn = [&](int level) {
            std::string head = "world/guns/" + family + std::to_string(level);
            auto m = Silhouette(byName.at(head), 80);
            if (kRecoiling.count(family)) m = Union(m, Silhouette(byName.at(head + "_barrel"), 80));
            return m;
        };
        for (int level = 1; level < 4; ++level)
            EXPECT_GT(Area(drawn(level + 1)), Area(drawn(level)) * 1.1)
                << family << (level + 1) << " should be visibly bigger than " << family << level;
    }
}

TEST(Atlas, EveryUnitHasAnOutlineOfItsOwn) {
    // Gun families at the same level, and the bodies of the enemy kinds: a recolour or a copy with a detail
    // changed would overlap almost entirely; units of their own overlap far less (under 0.8 when drawn).
    auto byName = ByName();
    using Units = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
    Units guns, enemies;
    for (const auto& family : kGunFamilies) {
        std::string head = "world/guns/" + family + "3";
        auto m = Silhouette(byName.at(head), 80);
        if (kRecoiling.count(family)) m = Union(m, Silhouette(byName.at(head + "_barrel"), 80));
        guns.emplace_back(family, m);
    }
    for (const auto& [kind, frames] : kEnemies) enemies.emplace_back(kind, Silhouette(byName.at("world/enemies/" + kind), 80));
    for (const Units* units : {&guns, &enemies})
        for (size_t i = 0; i < units->size(); ++i)
            for (size_t j = i + 1; j < units->size(); ++j)
                EXPECT_LT(Overlap((*units)[i].second, (*units)[j].second), .9)
                    << (*units)[i].first << " and " << (*units)[j].first << " share an outline";
}

TEST(Atlas, ArmedAndSpecialEnemiesReadOnTheField) {
    // At 1280x720 a world unit is about 62 pixels: a kind drawn under 0.6 units across (body and moving part,
    // as it walks) shrinks to a speck among the guns.
    auto byName = ByName();
    for (const auto& [kind, frames] : kEnemies) {
        if (std::set<std::string>{"crawler", "tank", "scout", "mech", "brute", "carrier", "drone", "boat"}.count(kind)) continue;
        auto m = Union(Silhouette(byName.at("world/enemies/" + kind), 100),
                       Silhouette(byName.at("world/enemies/" + kind + "_" + frames + "0"), 100));
        int x0 = 201, x1 = -1, y0 = 201, y1 = -1;
        for (int y = 0; y < 201; ++y)
            for (int x = 0; x < 201; ++x)
                if (m[y * 201 + x]) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        EXPECT_GE(std::max(x1 - x0, y1 - y0), 60) << kind << " is too small to read";
    }
}

TEST(Atlas, BarrelsTurnWithTheirHead) {
    // A barrel is drawn at its head's position, so its pivot must be the head's turning axis: on the barrel's
    // left, with the barrel reaching forward (+x) from it.
    auto byName = ByName();
    for (const auto& family : kRecoiling)
        for (int level = 1; level <= 4; ++level) {
            const Entry& b = byName.at("world/guns/" + family + std::to_string(level) + "_barrel");
            SCOPED_TRACE(b.name);
            EXPECT_LT(b.pivotX, .5);
            EXPECT_NEAR(b.pivotY, .5, .01);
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
        "ui/icon_skill", "ui/icon_settings", "ui/button_nextwave", "ui/logo", "ui/button_play",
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
    // Only what is ever drawn unavailable has a grey copy: the page stays half the size.
    for (const char* plain : {"ui/logo", "ui/banner_victory", "ui/board_frame", "ui/row", "ui/button_play"})
        EXPECT_FALSE(names.count(std::string(plain) + "#grey")) << plain;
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
    fs::path art = engine::BuiltContentDir() / "art";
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


/// The road's asphalt, as every map draws it; the ground beside it, dark or grey as it may be, is neither.
bool IsAsphalt(const uint8_t* p) {
    // dark, a little more red than green and a little more blue than red, however the vignette darkens it
    int r = p[0], g = p[1], b = p[2];
    return std::max({r, g, b}) < 85 && r - g >= 1 && r - g <= 8 && b - r >= -4 && b - r <= 10;
}
/// River water is blue or teal, never grey.
bool IsWater(const uint8_t* p) { return p[2] > p[0] + 12 && !IsAsphalt(p); }

struct MapPath {
    std::string name, movement, way;
    redoubt::Path path;
};

TEST(MapArt, EveryMapShowsItsPathsAndKeepsThemOffItsPoints) {
    std::vector<fs::path> maps;
    for (const auto& f : fs::directory_iterator(engine::BuiltContentDir() / "templates/maps"))
        if (f.path().extension() == ".yaml") maps.push_back(f.path());
    std::sort(maps.begin(), maps.end());
    ASSERT_GE(maps.size(), 10u);
    for (const fs::path& file : maps) {
        std::string name = file.stem().string();
        SCOPED_TRACE(name);
        YAML::Node map = YAML::LoadFile(file.string());
        Surface bg = LoadRgba(kAtlases / ("maps-" + name + "-0.png"));
        ASSERT_NE(bg, nullptr);
        // The field of 20.48 x 15.36 units in the middle, with ground round it for wide and tall screens.
        ASSERT_EQ(bg->w, 2048 + 2 * 720);
        ASSERT_EQ(bg->h, 1536 + 2 * 220);
        auto px = [&](engine::Vec2 v) {
            return std::pair{int(std::lround(v.x * 100 + bg->w / 2)), int(std::lround(bg->h / 2 - v.y * 100))};
        };
        auto inside = [&](std::pair<int, int> p) { return p.first >= 2 && p.second >= 2 && p.first < bg->w - 2 && p.second < bg->h - 2; };
        // Most of the 5x5 pixels round a point pass the test: a lane mark or a glint does not spoil it.
        auto mostly = [&](std::pair<int, int> p, bool (*test)(const uint8_t*)) {
            int n = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) n += test(Pixel(bg.get(), p.first + dx, p.second + dy));
            return n >= 15;
        };
        std::vector<MapPath> paths;
        std::vector<std::pair<std::string, engine::Vec2>> guns, heroes;
        std::optional<engine::Vec2> base;
        for (auto child : map["children"]) {
            std::string key = child.first.as<std::string>();
            const YAML::Node& c = child.second;
            if (YAML::Node p = c["Path"]) {
                MapPath mp{key, p["movement"] ? p["movement"].as<std::string>() : "road"};
                mp.way = p["way"] ? p["way"].as<std::string>() : "normal";
                for (auto pt : p["points"]) mp.path.points.push_back({pt[0].as<float>(), pt[1].as<float>()});
                mp.path.Rebuild();
                paths.push_back(std::move(mp));
            }
            if (!c["base"] || !c["position"]) continue;
            engine::Vec2 at{c["position"][0].as<float>(), c["position"][1].as<float>()};
            std::string base_ = c["base"].as<std::string>();
            if (base_ == "world/gunpoint") guns.emplace_back(key, at);
            if (base_ == "world/heropoint") heroes.emplace_back(key, at);
            if (base_ == "world/base") base = at;
        }
        ASSERT_TRUE(base) << "no base";
        EXPECT_TRUE(guns.size() >= 6 && guns.size() <= 10) << guns.size() << " gun points";
        EXPECT_EQ(heroes.size(), 2u);
        int checked = 0;
        for (const MapPath& mp : paths) {
            SCOPED_TRACE(mp.name);
            // A boss's own road (the special way) ends where it stands to fight; every other path at the base.
            if (mp.way != "special") {
                EXPECT_LT(glm::length(mp.path.points.back() - *base), .01f) << "the path does not end at the base";
            }
            if (mp.movement != "road" && mp.movement != "sea") continue;  // air paths leave no mark on the ground
            auto drawn = mp.movement == "road" ? IsAsphalt : IsWater;
            const auto& pts = mp.path.points;
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                // The middle of every run is on the road or in the river (bends are rounded, so waypoints are not).
                engine::Vec2 mid = (pts[i] + pts[i + 1]) * .5f;
                if (!inside(px(mid)) || glm::length(mid - *base) < 1) continue;
                const uint8_t* c = Pixel(bg.get(), px(mid).first, px(mid).second);
                EXPECT_TRUE(mostly(px(mid), drawn)) << "no " << mp.movement << " at " << mid.x << ", " << mid.y << ": "
                                                    << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
                ++checked;
            }
            // A road that comes in from the edge of the field runs on into the ground round it.
            engine::Vec2 entry = pts[0], inward = glm::normalize(pts[1] - pts[0]);
            if (mp.movement == "road" && (std::abs(entry.x) > 9.6f || std::abs(entry.y) > 7.1f)) {
                engine::Vec2 beyond = entry - inward * 3.f;
                if (inside(px(beyond))) {
                    EXPECT_TRUE(mostly(px(beyond), IsAsphalt)) << "the road stops at the field's edge";
                }
            }
        }
        EXPECT_GE(checked, 5);
        bool hasRiver = std::any_of(paths.begin(), paths.end(), [](const MapPath& mp) { return mp.movement == "sea"; });
        // Nothing runs under a pad: its rim stays clear of the drawn road (0.52 with its dusty edge) or river
        // (0.78 with its banks), measured from the rounded line the picture and the walkers follow.
        auto clearance = [&](engine::Vec2 at, const MapPath& mp) {
            float d = 1e9f;
            const auto& s = mp.path.Samples();
            for (size_t i = 0; i + 1 < s.size(); ++i) {
                engine::Vec2 ab = s[i + 1] - s[i];
                float t = std::clamp(glm::dot(at - s[i], ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.f, 1.f);
                d = std::min(d, glm::length(at - (s[i] + ab * t)));
            }
            return d;
        };
        for (auto [list, radius] : {std::pair{&guns, .4f}, std::pair{&heroes, .3f}})
            for (const auto& [key, at] : *list) {
                SCOPED_TRACE(key);
                ASSERT_TRUE(inside(px(at)));
                EXPECT_FALSE(mostly(px(at), IsAsphalt)) << "on the road";
                if (hasRiver) {
                    EXPECT_FALSE(mostly(px(at), IsWater)) << "in the river";
                }
                for (const MapPath& mp : paths) {
                    if (mp.movement == "road") {
                        EXPECT_GT(clearance(at, mp), .52f + radius) << "too near " << mp.name;
                    } else if (mp.movement == "sea") {
                        EXPECT_GT(clearance(at, mp), .78f + radius) << "too near " << mp.name;
                    }
                }
                EXPECT_GT(glm::length(at - *base), 1.2f + radius) << "on the base";
            }
    }
}

}  // namespace
