#pragma once
// Places rectangles on a page with the maximal-rectangles method: the page's free space is kept as the list of
// every largest empty rectangle, and each new rectangle goes where it leaves the shortest leftover side.
#include <algorithm>
#include <optional>
#include <vector>

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    bool Overlaps(const Rect& o) const { return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom(); }
    bool Contains(const Rect& o) const { return o.x >= x && o.y >= y && o.Right() <= Right() && o.Bottom() <= Bottom(); }
};

class MaxRects {
public:
    MaxRects(int width, int height) : free_{{0, 0, width, height}} {}

    /// Returns where a w x h rectangle went, or nothing when it fits nowhere.
    std::optional<Rect> Insert(int w, int h) {
        const Rect* best = nullptr;
        int bestShort = 0, bestLong = 0;
        for (const Rect& f : free_) {
            if (f.w < w || f.h < h) continue;
            int dx = f.w - w, dy = f.h - h;
            int shortSide = std::min(dx, dy), longSide = std::max(dx, dy);
            if (!best || shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
                best = &f;
                bestShort = shortSide;
                bestLong = longSide;
            }
        }
        if (!best) return std::nullopt;
        Rect placed{best->x, best->y, w, h};
        Split(placed);
        return placed;
    }

private:
    std::vector<Rect> free_;

    void Split(const Rect& used) {
        std::vector<Rect> next;
        for (const Rect& f : free_) {
            if (!f.Overlaps(used)) {
                next.push_back(f);
                continue;
            }
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.Right() < f.Right()) next.push_back({used.Right(), f.y, f.Right() - used.Right(), f.h});
            if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.Bottom() < f.Bottom()) next.push_back({f.x, used.Bottom(), f.w, f.Bottom() - used.Bottom()});
        }
        // Drop every free rectangle that lies inside another one.
        free_.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (size_t j = 0; j < next.size() && !inside; ++j)
                inside = j != i && next[j].Contains(next[i]) && (!next[i].Contains(next[j]) || j < i);
            if (!inside) free_.push_back(next[i]);
        }
    }
};
