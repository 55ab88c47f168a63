#pragma once
// Dates and durations as the saved progress and the online records keep them: a count of 100-nanosecond
// ticks, dates from midnight of 1 January of the year 1. The zero date (0 ticks) means "never": it is
// earlier than any real time, so a check whether a saved time has passed is true for a key never written.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace redoubt {

/// A length of time in ticks of 100 ns. Its text is "[-][d.]hh:mm:ss[.fffffff]".
struct TimeSpan {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

    int64_t ticks = 0;

    static constexpr TimeSpan FromSeconds(double s) { return {int64_t(s * double(kTicksPerSecond))}; }
    static constexpr TimeSpan FromMinutes(double m) { return FromSeconds(m * 60); }
    static constexpr TimeSpan FromHours(double h) { return FromSeconds(h * 3600); }
    static constexpr TimeSpan FromDays(double d) { return FromSeconds(d * 86400); }

    double TotalSeconds() const { return double(ticks) / double(kTicksPerSecond); }
    double TotalDays() const { return double(ticks) / double(kTicksPerDay); }
    int64_t Days() const { return ticks / kTicksPerDay; }
    int Hours() const { return int(ticks / kTicksPerHour % 24); }
    int Minutes() const { return int(ticks / kTicksPerMinute % 60); }
    int Seconds() const { return int(ticks / kTicksPerSecond % 60); }

    std::string ToText() const;
    static std::optional<TimeSpan> Parse(std::string_view text);

    constexpr auto operator<=>(const TimeSpan&) const = default;
    constexpr TimeSpan operator-() const { return {-ticks}; }
    constexpr TimeSpan operator+(TimeSpan o) const { return {ticks + o.ticks}; }
    constexpr TimeSpan operator-(TimeSpan o) const { return {ticks - o.ticks}; }
};

/// What a date's wall time is relative to.
enum class DateKind : uint8_t {
    Unspecified,  ///< no zone: its text carries none
    Utc,          ///< universal time: its text ends in "Z"
    Local,        ///< the device's local time, at `offsetMinutes` from universal time: "+hh:mm"
};

/// A date and time of day. Comparisons look at the wall time (the ticks) only, whatever the kind.
struct DateTime {
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  ///< 9999-12-31T23:59:59.9999999

    int64_t ticks = 0;
    DateKind kind = DateKind::Unspecified;
    int offsetMinutes = 0;  ///< for a local time: its distance from universal time

    bool IsZero() const { return ticks == 0; }

    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int64_t fractionTicks = 0,
                                             DateKind kind = DateKind::Unspecified);
    /// A universal instant as a date of that kind (a local one takes the device's offset at that instant).
    static DateTime FromTimePoint(std::chrono::system_clock::time_point t, DateKind kind = DateKind::Utc);
    /// The instant this date names; an unspecified date is taken as universal time.
    std::chrono::system_clock::time_point ToTimePoint() const;

    /// The game's wall clock now (the game's set clock when it has one), in universal or local time.
    static DateTime UtcNow();
    static DateTime Now();

    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return int(ticks / TimeSpan::kTicksPerHour % 24); }
    int Minute() const { return int(ticks / TimeSpan::kTicksPerMinute % 60); }
    int Second() const { return int(ticks / TimeSpan::kTicksPerSecond % 60); }

    /// "2030-01-07T12:00:00.25Z": the date, "T", the time of day, up to seven fraction digits when the
    /// fraction is not zero, then the zone ("Z", "+02:00" or nothing, by the kind).
    std::string ToIso() const;
    /// Reads that form; the fraction may have any number of digits (ticks keep seven) and the zone is
    /// optional. Nothing for a malformed text or a date that does not exist.
    static std::optional<DateTime> ParseIso(std::string_view text);

    DateTime operator+(TimeSpan d) const { return {ticks + d.ticks, kind, offsetMinutes}; }
    DateTime operator-(TimeSpan d) const { return {ticks - d.ticks, kind, offsetMinutes}; }
    TimeSpan operator-(const DateTime& o) const { return {ticks - o.ticks}; }
    bool operator==(const DateTime& o) const { return ticks == o.ticks; }
    auto operator<=>(const DateTime& o) const { return ticks <=> o.ticks; }
};

}  // namespace redoubt
