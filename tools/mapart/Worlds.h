#pragma once
// The look of each world a map can be set in: the tints of its ground, rocks, road edges and water, and the
// kind of scattered ground feature that sets it apart.
#include <string_view>

enum class Feature {
    None,
    Canopy,    ///< clumps of trees, lit like the rocks, thickest along the edges
    Drifts,    ///< soft banks of snow and frozen ponds
    Pools,     ///< glowing pools (acid)
    Lava,      ///< glowing pools and a web of glowing cracks
    Crystals,  ///< glowing pools and clusters of crystal shards
    Craters,
    Embers,    ///< craters, soot and smouldering embers
};

struct World {
    std::string_view name;
    const char* ground;    ///< light colour of the ground's relief
    const char* rock;      ///< light colour of cliffs and boulders
    const char* dust;      ///< the pale outer edge of the road
    const char* border;    ///< the dark earth just outside the kerb
    const char* vignette;  ///< colour the picture darkens to at its edges
    double frequency;      ///< of the ground noise, per pixel (vertical is 1.6 times this)
    double relief;         ///< height of the ground's relief
    Feature feature;
    const char* featureColour;
    const char* water;     ///< rivers that sea paths run on
    double amount;         ///< how much of the feature: 1 is the usual scatter
    double rocks;          ///< how many cliffs and boulders: 1 is the usual scatter
};

inline constexpr World kWorlds[] = {
    {"desert", "#c98d5e", "#a86d4c", "#e0ad7c", "#4b2c1f", "#1a0805", .005, 15, Feature::None, "", "#3f7f8a", 1, 1},
    {"canyon", "#c2714c", "#9c4a33", "#e39a72", "#4a1c12", "#1c0603", .006, 18, Feature::None, "", "#4a7a78", 1, 1.7},
    {"ice", "#bcd6e8", "#93b6cf", "#f4fcff", "#3a5a78", "#06121e", .004, 10, Feature::Drifts, "#f4faff", "#3c7aa8", 1, .8},
    {"forest", "#7b914f", "#8a8676", "#b9ab7c", "#2e2a1a", "#0a1205", .006, 14, Feature::Canopy, "#4f7d33", "#3a6a70", 1, .7},
    {"jungle", "#5f8c3c", "#707052", "#ad9c64", "#2a2412", "#061005", .007, 16, Feature::Canopy, "#2f8a34", "#2c5a5a", 1.8, .5},
    {"lava", "#64504a", "#544240", "#8c6c5c", "#1a0c08", "#260500", .006, 20, Feature::Lava, "#ff6a1a", "#ff7a20", 1, 1},
    {"moon", "#a2a2a8", "#84848c", "#cfcfd4", "#2a2a30", "#050508", .005, 12, Feature::Craters, "#a2a2a8", "#4a6a8a", 1, .8},
    {"toxic", "#84905e", "#5e644a", "#b6bd8e", "#202a14", "#081004", .006, 14, Feature::Pools, "#8dff3a", "#6a9a2a", 1.3, .9},
    {"ash", "#7e746e", "#5e5652", "#aaa096", "#241e1c", "#0c0806", .007, 16, Feature::Embers, "#ff6a1a", "#4a5a5e", 1, 1},
    {"crystal", "#9483b4", "#71619a", "#c4b4e4", "#2a1e40", "#0c0618", .005, 14, Feature::Crystals, "#6fe8ff", "#4a5ab0", 1, .9},
};

inline const World* FindWorld(std::string_view name) {
    for (const World& w : kWorlds)
        if (w.name == name) return &w;
    return nullptr;
}
