// Draws the background of a map from its template and writes it as a one-sprite atlas.
//
//   mapart --template content/templates/maps/map01.yaml --svg build/art/maps/map01.svg --index build/content/atlases/maps-map01.atlas
//
// The template's MapArt component names the world and the seed; its Path children with `movement: road` are
// drawn as roads and those with `movement: sea` as rivers, and children based on world/gunpoint,
// world/heropoint or world/base are kept clear of rocks. The SVG is then
// rendered to the index's page 0, `<index without .atlas>-0.png`, by the build.
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "MapArt.h"

namespace fs = std::filesystem;

namespace {

std::string Where(const std::string& path, const YAML::Node& n) {
    return path + ":" + std::to_string(n.Mark().line + 1) + ": ";
}

double WorldToPx(double v, double half, bool flip) { return flip ? half - v * 100 : v * 100 + half; }

// A road that enters or leaves at the edge of the field runs on, straight, to the edge of the picture: the
// ground round the field is seen on wide screens, and a road must not stop short in it.
void RunOffField(const MapSpec& map, std::vector<P>& pts) {
    constexpr double kNearEdge = 60;  // pixels inside the field's edge that still count as on it
    double left = MapSpec::kMarginX + kNearEdge, right = map.width - MapSpec::kMarginX - kNearEdge;
    double top = MapSpec::kMarginY + kNearEdge, bottom = map.height - MapSpec::kMarginY - kNearEdge;
    auto extend = [&](P end, P before) -> std::optional<P> {
        if (end.x > left && end.x < right && end.y > top && end.y < bottom) return std::nullopt;
        double dx = end.x - before.x, dy = end.y - before.y, len = std::hypot(dx, dy);
        if (len < 1e-6) return std::nullopt;
        dx /= len;
        dy /= len;
        // Far enough along the end's own direction to leave the picture, with the road's width to spare.
        double reach = 0;
        if (dx > 1e-6) reach = std::max(reach, (map.width + 80 - end.x) / dx);
        if (dx < -1e-6) reach = std::max(reach, (end.x + 80) / -dx);
        if (dy > 1e-6) reach = std::max(reach, (map.height + 80 - end.y) / dy);
        if (dy < -1e-6) reach = std::max(reach, (end.y + 80) / -dy);
        reach = std::min(reach, double(map.width + map.height));
        return P{end.x + dx * reach, end.y + dy * reach};
    };
    if (auto start = extend(pts[0], pts[1])) pts.insert(pts.begin(), *start);
    if (auto finish = extend(pts.back(), pts[pts.size() - 2])) pts.push_back(*finish);
}

}  // namespace

MapSpec LoadMap(const std::string& path) {
    YAML::Node root = YAML::LoadFile(path);
    MapSpec map;
    YAML::Node art = root["components"]["MapArt"];
    if (!art) throw std::runtime_error(path + ": no MapArt component");
    std::string world = art["world"] ? art["world"].as<std::string>() : "";
    map.world = FindWorld(world);
    if (!map.world) throw std::runtime_error(Where(path, art) + "unknown world '" + world + "'");
    if (art["seed"]) map.seed = art["seed"].as<uint64_t>();
    if (YAML::Node size = art["size"]) {
        map.width = int(std::lround(size[0].as<double>() * 100)) + 2 * MapSpec::kMarginX;
        map.height = int(std::lround(size[1].as<double>() * 100)) + 2 * MapSpec::kMarginY;
    }
    double hx = map.width / 2.0, hy = map.height / 2.0;
    auto toPx = [&](const YAML::Node& v) {
        if (!v.IsSequence() || v.size() < 2) throw std::runtime_error(Where(path, v) + "expected [x, y]");
        return P{WorldToPx(v[0].as<double>(), hx, false), WorldToPx(v[1].as<double>(), hy, true)};
    };
    for (auto child : root["children"]) {
        const YAML::Node& c = child.second;
        if (YAML::Node road = c["Path"]) {
            // Roads are drawn as roads and sea paths as rivers; air and underground paths leave no mark.
            std::string movement = road["movement"] ? road["movement"].as<std::string>() : "road";
            if (movement != "road" && movement != "sea") continue;
            std::vector<P> pts;
            for (auto p : road["points"]) pts.push_back(toPx(p));
            if (pts.size() < 2) throw std::runtime_error(Where(path, road) + "a path needs two points or more");
            RunOffField(map, pts);
            (movement == "road" ? map.roads : map.rivers).push_back(std::move(pts));
        }
        if (c["base"] && c["position"]) {
            auto base = c["base"].as<std::string>();
            if (base.rfind("world/gunpoint", 0) == 0 || base.rfind("world/heropoint", 0) == 0)
                map.pads.push_back(toPx(c["position"]));
            else if (base == "world/base")
                map.bases.push_back(toPx(c["position"]));
        }
    }
    if (map.roads.empty() && map.rivers.empty()) throw std::runtime_error(path + ": no road and no river");
    return map;
}

int main(int argc, char** argv) {
    std::string tmpl, svg, index;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--template") tmpl = argv[i + 1];
        else if (a == "--svg") svg = argv[i + 1];
        else if (a == "--index") index = argv[i + 1];
    }
    if (tmpl.empty() || svg.empty() || index.empty()) {
        std::cerr << "usage: mapart --template MAP.yaml --svg OUT.svg --index OUT.atlas\n";
        return 2;
    }
    try {
        MapSpec map = LoadMap(tmpl);
        std::string name = fs::path(tmpl).stem().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const fs::path& dir : {fs::path(svg).parent_path(), fs::path(index).parent_path()})
            if (!dir.empty()) fs::create_directories(dir);
        std::ofstream(svg) << DrawMap(map);
        std::ofstream out(index);
        out << "maps/" << name << " 0 0 0 " << map.width << ' ' << map.height << " 0.5 0.5 1\n";
        if (!out) throw std::runtime_error("cannot write " + index);
    } catch (const std::exception& e) {
        std::cerr << "mapart: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
