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
    /// The picture: the field of play (2048 x 1536 unless the template says otherwise) in its middle, with
    /// ground drawn round it, so that a wide or tall screen framing the whole field shows land to its edges.
    int width = 2048 + 2 * kMarginX, height = 1536 + 2 * kMarginY;
    static constexpr int kMarginX = 720, kMarginY = 220;
    std::vector<std::vector<P>> roads;   ///< each road's waypoints
    std::vector<std::vector<P>> rivers;  ///< each sea path's waypoints: drawn as water under the roads
    std::vector<P> pads;                 ///< gun points and hero points
    std::vector<P> bases;
};

/// How many times the usual picture's area this one covers: scattered things grow in number with it.
inline double AreaScale(const MapSpec& map) { return double(map.width) * map.height / (2048.0 * 1536.0); }

/// Reads a map template; throws with file and line on a malformed one.
MapSpec LoadMap(const std::string& path);

/// The background as an SVG document.
std::string DrawMap(const MapSpec& map);
