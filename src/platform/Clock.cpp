/*
 * Supplies wall-clock time, either from the system or from a fixed point moved by hand, and
 * converts times to and from UTC text. Set starts the fixed mode, Advance moves it on and Reset
 * returns to the system clock. Format writes whole seconds in the longer of the two forms that
 * Parse accepts.
 */
#include "platform/Clock.h"

#include <ctime>
#include <string>

namespace platform {

WallClock::TimePoint WallClock::Now() const {
    if (!fixed_) return std::chrono::system_clock::now();
    return *fixed_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(offset_);
}

void WallClock::Set(TimePoint start) {
    fixed_ = start;
    offset_ = {};
}

void WallClock::Reset() { fixed_.reset(); }

void WallClock::Advance(std::chrono::duration<double> by) {
    // Without a fixed time this does nothing, as the system clock moves by itself.
    if (fixed_) offset_ += by;
}

namespace {

// Reads exactly `width` digits at `pos`.
bool Digits(const std::string& s, size_t pos, size_t width, int& out) {
    if (pos + width > s.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

std::optional<WallClock::TimePoint> WallClock::Parse(const std::string& iso) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (!Digits(iso, 0, 4, y) || iso.size() < 10 || iso[4] != '-' || !Digits(iso, 5, 2, mo) || iso[7] != '-' ||
        !Digits(iso, 8, 2, d))
        return std::nullopt;
    if (iso.size() != 10) {
        // Only UTC: a time without its "Z", or with another offset, would be read wrongly.
        if (iso.size() != 20 || iso[10] != 'T' || !Digits(iso, 11, 2, h) || iso[13] != ':' ||
            !Digits(iso, 14, 2, mi) || iso[16] != ':' || !Digits(iso, 17, 2, s) || iso[19] != 'Z')
            return std::nullopt;
    }
    // The month must be tested before DaysInMonth, which uses it as a table index. 2024-02-29
    // passes and 2023-02-29 is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so January 2030 is stored as 130 and 0.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC; mktime would shift them by the machine's time zone.
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

std::string WallClock::Format(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace platform
