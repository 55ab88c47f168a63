#include "platform/Clock.h"

#include <cstdio>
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
    if (fixed_) offset_ += by;
}

std::optional<WallClock::TimePoint> WallClock::Parse(const std::string& iso) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    char tail = 0;
    int n = std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if (n < 3 || (n >= 4 && n < 6) || (n == 7 && tail != 'Z')) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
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
