/*
 * Pins down which date texts WallClock accepts and how its time behaves once set. Parsing is
 * checked by formatting the result again, so a bare date must come back as midnight UTC. The
 * second test walks one clock from system time to a set time and back.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

using platform::WallClock;
using namespace std::chrono_literals;

namespace {

TEST(ClockTest, ParsesOnlyWholeUtcDates) {
    struct Case {
        const char* text;
        const char* formatted;  // nullptr: refused
    };
    const Case cases[] = {
        {"2030-01-07T12:00:00Z", "2030-01-07T12:00:00Z"},
        {"2030-01-07", "2030-01-07T00:00:00Z"},
        {"2028-02-29T23:59:59Z", "2028-02-29T23:59:59Z"},
        {"1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z"},
        {"", nullptr},
        {"soon", nullptr},
        {"2030-13-01T00:00:00Z", nullptr},
        {"2030-00-10", nullptr},
        {"2030-01-32", nullptr},
        {"2030-02-29", nullptr},  // not a leap year
        {"2100-02-29", nullptr},
        {"2030-04-31T00:00:00Z", nullptr},
        {"2030-01-07T24:00:00Z", nullptr},
        {"2030-01-07T12:60:00Z", nullptr},
        {"2030-01-07T12:00:60Z", nullptr},
        {"2030-01-07T12:00Z", nullptr},
        {"2030-01-07T12:00:00", nullptr},  // no offset: local or UTC would be a guess
        {"2030-01-07T12:00:00+02:00", nullptr},
        {"2030-01-07T12:00:00-05:00", nullptr},
        {"2030-01-07T12:00:00Zjunk", nullptr},
        {"2030-1-7", nullptr},
        {" 2030-01-07", nullptr},
        {"+030-01-07", nullptr},
        {"2030-01-07 12:00:00Z", nullptr},
    };
    for (const Case& c : cases) {
        auto t = WallClock::Parse(c.text);
        if (c.formatted) {
            ASSERT_TRUE(t) << c.text;
            EXPECT_EQ(WallClock::Format(*t), c.formatted) << c.text;
        } else {
            // The message is evaluated only when the check fails, which means t holds a value, so
            // reading *t here never touches an empty optional.
            EXPECT_FALSE(t) << c.text << " read as " << WallClock::Format(*t);
        }
    }
    EXPECT_EQ(WallClock::Parse("1970-01-02T00:00:01Z")->time_since_epoch(), 86401s);
}

TEST(ClockTest, ASetClockMovesOnlyWhenAdvanced) {
    WallClock clock;
    EXPECT_FALSE(clock.IsSet());
    clock.Advance(1h);  // the system clock cannot be moved
    // The two clocks are read one after the other, so they can't match exactly; 5 seconds absorbs
    // a slow machine.
    EXPECT_LT(std::chrono::abs(clock.Now() - std::chrono::system_clock::now()), 5s);

    auto start = *WallClock::Parse("2030-01-07T12:00:00Z");
    clock.Set(start);
    EXPECT_TRUE(clock.IsSet());
    EXPECT_EQ(clock.Now(), start);
    EXPECT_EQ(clock.Now(), start);
    clock.Advance(1.5s);
    // A sixtieth of a second is 16,666.67 microseconds. Together with the 1.5 seconds that makes
    // 1,516,666.67, and duration_cast cuts off the fraction.
    clock.Advance(std::chrono::duration<double>(1.0 / 60));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(clock.Now() - start).count(), 1'516'666);
    // Negative steps count too: 1.517 - 2 leaves the clock about 0.48 seconds before its start.
    clock.Advance(-2s);
    EXPECT_LT(clock.Now(), start);

    clock.Set(start + 24h);  // a new start forgets what was advanced before it
    EXPECT_EQ(WallClock::Format(clock.Now()), "2030-01-08T12:00:00Z");
    clock.Reset();
    EXPECT_FALSE(clock.IsSet());
    EXPECT_LT(std::chrono::abs(clock.Now() - std::chrono::system_clock::now()), 5s);
}

}  // namespace
