/*
 * Keeps two process-wide name lists, physics and sorting, and turns names into indices by linear
 * search. Set replaces both lists, and lookups then read whatever was set last.
 */
#include "engine/core/Layers.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<std::string>& P() {
    static std::vector<std::string> v{"Default"};
    return v;
}
std::vector<std::string>& S() {
    static std::vector<std::string> v{"Default"};
    return v;
}
int IndexOf(const std::vector<std::string>& v, std::string_view n) {
    auto it = std::find(v.begin(), v.end(), n);
    return it == v.end() ? -1 : int(it - v.begin());
}
}  // namespace

void Layers::Set(std::vector<std::string> physics, std::vector<std::string> sorting) {
    // Mask shifts 1u by the index, so a physics index must stay below 32; names past that are
    // dropped.
    if (physics.size() > 32) physics.resize(32);
    P() = std::move(physics);
    S() = std::move(sorting);
}
int Layers::Physics(std::string_view name) { return IndexOf(P(), name); }
int Layers::Sorting(std::string_view name) { return IndexOf(S(), name); }
uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    // Unknown names add no bit; names at indices 0 and 2 give 1 | 4 = 5.
    uint32_t m = 0;
    for (auto n : names)
        if (int i = Physics(n); i >= 0) m |= 1u << i;
    return m;
}
const std::vector<std::string>& Layers::PhysicsNames() { return P(); }
const std::vector<std::string>& Layers::SortingNames() { return S(); }

}  // namespace engine
