#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace platform {

/// The wall clock the game reads for dates: the system's, or one set to a fixed start that then moves
/// only when the game advances it (so that a run with a set clock is repeatable).
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    TimePoint Now() const;
    /// From now on the clock reads `start` and moves only through Advance().
    void Set(TimePoint start);
    /// Returns to the system clock.
    void Reset();
    void Advance(std::chrono::duration<double> by);
    bool IsSet() const { return fixed_.has_value(); }

    /// Parses "2030-01-07T12:00:00Z" or "2030-01-07" (midnight), both UTC; nullopt when malformed, when the
    /// date does not exist, or when the time carries no "Z".
    static std::optional<TimePoint> Parse(const std::string& iso);
    static std::string Format(TimePoint t);

private:
    std::optional<TimePoint> fixed_;
    std::chrono::duration<double> offset_{0};
};

}  // namespace platform
