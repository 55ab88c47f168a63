#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The named physics layers (at most 32) and the named sorting layers of drawing, both from
/// content/project.yaml. Index 0 of each is "Default".
class Layers {
public:
    static void Set(std::vector<std::string> physics, std::vector<std::string> sorting);
    /// The layer's index, or -1 when no layer has that name.
    static int Physics(std::string_view name);
    static int Sorting(std::string_view name);
    static uint32_t Mask(std::initializer_list<std::string_view> names);
    static const std::vector<std::string>& PhysicsNames();
    static const std::vector<std::string>& SortingNames();
    static bool InMask(int layer, uint32_t mask) { return layer >= 0 && (mask >> layer) & 1u; }
};

}  // namespace engine
