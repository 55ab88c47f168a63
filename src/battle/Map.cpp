#include "battle/Map.h"

#include <algorithm>

namespace redoubt {

using engine::Vec2;

REGISTER_COMPONENT(Path)
REGISTER_COMPONENT(MapArt)

void Path::Awake() { Rebuild(); }

void Path::Rebuild() {
    samples_.clear();
    cumulative_.clear();
    if (points.empty()) return;
    samples_.push_back(points.front());
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        Vec2 a = points[i - 1], b = points[i], c = points[i + 1];
        Vec2 in = b - a, out = c - b;
        float li = glm::length(in), lo = glm::length(out);
        if (li < 1e-5f || lo < 1e-5f) continue;
        in /= li, out /= lo;
        // The corner's arc starts `r` before the corner and ends `r` after it (a quadratic curve through
        // the corner as control point, which is what the picture's rounded joins draw).
        float r = std::min({cornerRadius, li / 2, lo / 2});
        Vec2 p0 = b - in * r, p2 = b + out * r;
        const int steps = 10;
        for (int s = 0; s <= steps; ++s) {
            float t = float(s) / steps;
            Vec2 q = (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * b + t * t * p2;
            samples_.push_back(q);
        }
    }
    if (points.size() > 1) samples_.push_back(points.back());
    cumulative_.resize(samples_.size());
    cumulative_[0] = 0;
    for (size_t i = 1; i < samples_.size(); ++i)
        cumulative_[i] = cumulative_[i - 1] + glm::length(samples_[i] - samples_[i - 1]);
}

Vec2 Path::PointAt(float d, Vec2* direction) const {
    if (samples_.empty()) return {0, 0};
    if (samples_.size() == 1) {
        if (direction) *direction = {1, 0};
        return samples_[0];
    }
    d = std::clamp(d, 0.f, Length());
    size_t i = size_t(std::upper_bound(cumulative_.begin(), cumulative_.end(), d) - cumulative_.begin());
    i = std::clamp<size_t>(i, 1, samples_.size() - 1);
    float seg = cumulative_[i] - cumulative_[i - 1];
    float t = seg > 0 ? (d - cumulative_[i - 1]) / seg : 0;
    Vec2 a = samples_[i - 1], b = samples_[i];
    if (direction) {
        Vec2 dir = b - a;
        float l = glm::length(dir);
        *direction = l > 0 ? dir / l : Vec2{1, 0};
    }
    return a + (b - a) * t;
}

}  // namespace redoubt
