/*
 * Finds a likely intended name by computing an edit distance to each known name and keeping the
 * closest within a limit that grows with the mistyped name's length.
 */
#include "engine/content/Suggest.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
/// Edits from one name to the other, a swap of two neighbours counting as one; case is ignored.
size_t Distance(std::string_view a, std::string_view b) {
    auto same = [&](size_t i, size_t j) { return std::tolower((unsigned char)a[i]) == std::tolower((unsigned char)b[j]); };
    // d[i][j] is the distance between the first i characters of a and the first j of b.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
            // Makes "tnak" one edit from "tank", not two.
            if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1)) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}
}  // namespace

std::string Nearest(std::string_view wrong, const std::vector<std::string>& known) {
    std::string best;
    // Under 4 characters only case may differ; 4 to 5 allow one edit, 6 to 8 two, longer names
    // three.
    size_t bestDistance = wrong.size() < 4 ? 0 : std::min<size_t>(3, wrong.size() / 3);
    for (const auto& k : known) {
        size_t d = Distance(wrong, k);
        // On a tie the earlier name stays.
        if (d <= bestDistance && (best.empty() || d < Distance(wrong, best))) best = k;
    }
    return best;
}

}  // namespace engine
