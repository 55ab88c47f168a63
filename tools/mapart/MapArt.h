#pragma once
// What a map's background is drawn from, in picture pixels (x right, y down, 100 to a world unit).
#include <cstdint>
#include <string>
#include <vector>

#include "Worlds.h"

struct P {
    double x = 0, y = 0;
};

struct MapSpec {
    const World* world = nullptr;
    uint64_t seed = 1;
    int width = 2048, height = 1536;
    std::vector<std::vector<P>> roads;   ///< each road's waypoints
    std::vector<std::vector<P>> rivers;  ///< each sea path's waypoints: drawn as water under the roads
    std::vector<P> pads;                 ///< gun points and hero points
    std::vector<P> bases;
};

/// Reads a map template; throws with file and line on a malformed one.
MapSpec LoadMap(const std::string& path);

/// The background as an SVG document.
std::string DrawMap(const MapSpec& map);
