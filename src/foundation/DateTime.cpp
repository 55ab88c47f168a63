/*
 * Converts between tick counts, calendar dates, system time points and text. Calendar work goes
 * through DaysFromCivil and CivilFromDays, which count days from 1970, while the ticks count from
 * year 1; kDaysTo1970 bridges the two. The parsers walk the text once with a Cursor and give up at
 * the first mismatch, and dates they read are checked by FromParts. A local date holds its wall
 * time in the ticks and its distance from universal time beside them, so conversions have to add
 * or subtract that offset.
 */
#include "foundation/DateTime.h"

#include <ctime>
#include <fmt/format.h>

#include "foundation/Game.h"

namespace redoubt {

namespace {

constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01T00:00:00
// Divides without remainder, to 719162 days, because both starting points are midnights.
constexpr int64_t kDaysTo1970 = kUnixEpochTicks / TimeSpan::kTicksPerDay;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, which puts the leap day last: 29 February 2024 belongs to
    // year 2023.
    y -= m <= 2;
    // Rounds down for negative years too, so that yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Days since 1 March. March counts as month 0 and January as 10, so 1 January gives (153 * 10
    // + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1970-01-01.
    // For that date era 4 gives 584388 and doe is 135080, so the result is 0.
    return era * 146097 + int64_t(doe) - 719468;
}

// Undoes DaysFromCivil step by step. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp
// 10, which is 1 January, and the year moves up by one to 1970.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365, so that the last day of a leap year doesn't
    // spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

// 2000 is a leap year and 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The offset is the one in force at that instant, daylight saving included, positive east of
// Greenwich.
int LocalOffsetMinutes(std::chrono::system_clock::time_point t) {
    std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    return int(tm.tm_gmtoff / 60);
}

// A small reader over the text of a date or a duration.
struct Cursor {
    std::string_view s;
    size_t i = 0;
    bool Done() const { return i >= s.size(); }
    bool Peek(char c) const { return i < s.size() && s[i] == c; }
    bool Take(char c) {
        if (!Peek(c)) return false;
        ++i;
        return true;
    }
    // Exactly n digits.
    bool Digits(int n, int64_t& v) {
        // After a failure the digits already read stay consumed, so a caller has to give up and
        // not try another form.
        v = 0;
        for (int k = 0; k < n; ++k) {
            if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i++] - '0');
        }
        return true;
    }
    // One or more digits (at most 18).
    bool Number(int64_t& v) {
        // Eighteen digits fit an int64_t. A nineteenth stays unread and fails the caller's next
        // check.
        size_t start = i;
        v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 18) v = v * 10 + (s[i++] - '0');
        return i > start;
    }
    // A fraction after the point, as ticks: the first seven digits count, the rest are dropped.
    bool Fraction(int64_t& ticks) {
        size_t start = i;
        ticks = 0;
        // The scale shrinks tenfold per digit: "25" gives 2,000,000 + 500,000 ticks. After the
        // seventh digit it is 1 and further digits are only skipped.
        int64_t scale = TimeSpan::kTicksPerSecond;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            if (scale > 1) {
                scale /= 10;
                ticks += (s[i] - '0') * scale;
            }
            ++i;
        }
        return i > start;
    }
};

std::string FractionDigits(int64_t fraction, bool trim) {
    // The leading zeros carry the value: 500 ticks are "0000500", trimmed to "00005".
    std::string f = fmt::format("{:07}", fraction);
    if (trim)
        while (!f.empty() && f.back() == '0') f.pop_back();
    return f;
}

}  // namespace

std::string TimeSpan::ToText() const {
    // The magnitude of the most negative count does not fit; such a span is never made by the game.
    uint64_t t = ticks < 0 ? uint64_t(-(ticks + 1)) + 1 : uint64_t(ticks);
    std::string out = ticks < 0 ? "-" : "";
    uint64_t days = t / uint64_t(kTicksPerDay);
    if (days) out += fmt::format("{}.", days);
    out += fmt::format("{:02}:{:02}:{:02}", t / uint64_t(kTicksPerHour) % 24, t / uint64_t(kTicksPerMinute) % 60,
                       t / uint64_t(kTicksPerSecond) % 60);
    if (uint64_t f = t % uint64_t(kTicksPerSecond)) out += "." + FractionDigits(int64_t(f), false);
    return out;
}

std::optional<TimeSpan> TimeSpan::Parse(std::string_view text) {
    Cursor c{text};
    bool negative = c.Take('-');
    int64_t first = 0, days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    if (!c.Number(first)) return std::nullopt;
    // The first number is days or hours, and only the point after it tells: "1.02:03" is a day,
    // two hours and three minutes, while "12:30" is twelve and a half hours.
    if (c.Take('.')) {
        days = first;
        if (!c.Number(hours)) return std::nullopt;
    } else {
        hours = first;
    }
    if (!c.Take(':') || !c.Number(minutes)) return std::nullopt;
    if (c.Take(':')) {
        if (!c.Number(seconds)) return std::nullopt;
        if (c.Take('.') && !c.Fraction(fraction)) return std::nullopt;
    }
    // Longer spans need the day part: "25:00" is refused and "1.01:00" accepted.
    if (!c.Done() || hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    int64_t t = days * kTicksPerDay + hours * kTicksPerHour + minutes * kTicksPerMinute + seconds * kTicksPerSecond +
                fraction;
    return TimeSpan{negative ? -t : t};
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int64_t fractionTicks, DateKind kind) {
    // The month is tested before DaysInMonth uses it as an index, so the order of these tests
    // matters.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fractionTicks < 0 ||
        fractionTicks >= TimeSpan::kTicksPerSecond)
        return std::nullopt;
    int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day)) + kDaysTo1970;
    DateTime d;
    d.ticks = days * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour + minute * TimeSpan::kTicksPerMinute +
              second * TimeSpan::kTicksPerSecond + fractionTicks;
    d.kind = kind;
    return d;
}

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point t, DateKind kind) {
    using namespace std::chrono;
    int64_t ticks = duration_cast<duration<int64_t, std::ratio<1, 10'000'000>>>(t.time_since_epoch()).count() +
                    kUnixEpochTicks;
    DateTime d{ticks, kind, 0};
    if (kind == DateKind::Local) {
        // The offset is looked up from the universal instant, then added: 12:00 universal at +120
        // minutes is stored as 14:00 with offset 120. ToTimePoint subtracts it again.
        d.offsetMinutes = LocalOffsetMinutes(t);
        d.ticks += d.offsetMinutes * TimeSpan::kTicksPerMinute;
    }
    return d;
}

std::chrono::system_clock::time_point DateTime::ToTimePoint() const {
    using namespace std::chrono;
    int64_t utc = ticks - (kind == DateKind::Local ? offsetMinutes * TimeSpan::kTicksPerMinute : 0);
    return system_clock::time_point(
        duration_cast<system_clock::duration>(duration<int64_t, std::ratio<1, 10'000'000>>(utc - kUnixEpochTicks)));
}

DateTime DateTime::UtcNow() {
    // Without a running Game the system clock answers.
    Game* g = Game::Get();
    return FromTimePoint(g ? g->clock().Now() : std::chrono::system_clock::now(), DateKind::Utc);
}

DateTime DateTime::Now() {
    Game* g = Game::Get();
    return FromTimePoint(g ? g->clock().Now() : std::chrono::system_clock::now(), DateKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind == DateKind::Utc) return *this;
    if (kind == DateKind::Unspecified) return {ticks, DateKind::Utc, 0};
    // Uses the offset stored with the date, not the device's present one.
    return {ticks - offsetMinutes * TimeSpan::kTicksPerMinute, DateKind::Utc, 0};
}

DateTime DateTime::ToLocalTime() const {
    // A date that is already local keeps its own offset, even one read from text that differs from
    // the device's.
    if (kind == DateKind::Local) return *this;
    return FromTimePoint(ToTimePoint(), DateKind::Local);
}

int DateTime::Year() const {
    int y, m, d;
    // Whole days since year 1, moved to count from 1970 as CivilFromDays expects. Zero ticks give
    // the year 1.
    CivilFromDays(ticks / TimeSpan::kTicksPerDay - kDaysTo1970, y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(ticks / TimeSpan::kTicksPerDay - kDaysTo1970, y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(ticks / TimeSpan::kTicksPerDay - kDaysTo1970, y, m, d);
    return d;
}

std::string DateTime::ToIso() const {
    int y, mo, d;
    CivilFromDays(ticks / TimeSpan::kTicksPerDay - kDaysTo1970, y, mo, d);
    std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", y, mo, d, Hour(), Minute(), Second());
    if (int64_t f = ticks % TimeSpan::kTicksPerSecond) out += "." + FractionDigits(f, true);
    if (kind == DateKind::Utc) {
        out += "Z";
    } else if (kind == DateKind::Local) {
        // The sign is written separately, because dividing -90 would put a minus on both parts;
        // this way it reads "-01:30".
        int off = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        out += fmt::format("{}{:02}:{:02}", offsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
    }
    return out;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
    Cursor c{text};
    int64_t y, mo, d, h, mi, s = 0, fraction = 0;
    if (!c.Digits(4, y) || !c.Take('-') || !c.Digits(2, mo) || !c.Take('-') || !c.Digits(2, d)) return std::nullopt;
    if (!c.Take('T') || !c.Digits(2, h) || !c.Take(':') || !c.Digits(2, mi)) return std::nullopt;
    if (c.Take(':')) {
        if (!c.Digits(2, s)) return std::nullopt;
        if (c.Take('.') && !c.Fraction(fraction)) return std::nullopt;
    }
    DateKind kind = DateKind::Unspecified;
    int offset = 0;
    if (c.Take('Z')) {
        kind = DateKind::Utc;
    } else if (c.Peek('+') || c.Peek('-')) {
        // The comma expression consumes the plus, which Peek has only looked at.
        int sign = c.Take('-') ? -1 : (c.Take('+'), 1);
        int64_t oh, om = 0;
        if (!c.Digits(2, oh)) return std::nullopt;
        // Accepts "+02:00", "+0200" and "+02"; a colon must be followed by two digits.
        if (c.Take(':') ? !c.Digits(2, om) : (!c.Done() && !c.Digits(2, om))) return std::nullopt;
        if (oh > 14 || om > 59) return std::nullopt;
        kind = DateKind::Local;
        offset = sign * int(oh * 60 + om);
    }
    if (!c.Done()) return std::nullopt;
    // FromParts turns down dates such as 30 February. It takes no offset, so that is set
    // afterwards, and the ticks stay the wall time as written.
    auto date = FromParts(int(y), int(mo), int(d), int(h), int(mi), int(s), fraction, kind);
    if (date) date->offsetMinutes = offset;
    return date;
}

}  // namespace redoubt
