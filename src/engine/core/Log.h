#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

/// The game's log: spdlog to standard error, plus one sink that keeps the recent lines for the on-screen
/// console and every error for the driver's `state`.
class Log {
public:
    struct Line {
        int level;  ///< spdlog's level: 0 trace .. 4 error, 5 critical.
        std::string text;
    };
    /// Sets up the default logger once; later calls only change the level.
    static void Init(bool verbose = false);
    static std::vector<Line> Recent(size_t max = 200);
    /// The lines kept since `cursor` (a count of lines ever logged, 0 at start), oldest first, and moves
    /// the cursor past them; lines that already left the recent list are skipped.
    static std::vector<Line> Since(uint64_t& cursor);
    static std::vector<std::string> Errors();
    static void ClearErrors();
};

}  // namespace engine
