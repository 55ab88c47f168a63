// JSON conventions of saved lists and online records: compact, in declaration order, enums as numbers,
// ISO dates, "hh:mm:ss" durations, Item1/Item2 pairs, defaults for what is missing.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "SavedFixture.h"
#include "foundation/Ids.h"
#include "foundation/JsonParse.h"

using namespace redoubt;

namespace {

// The result is unwrapped without a check, so pass only dates that exist. fraction counts
// ten-millionths of a second: 2'500'000 is a quarter second.
DateTime Utc(int y, int mo, int d, int h, int mi, int s, int64_t fraction = 0) {
    return *DateTime::FromParts(y, mo, d, h, mi, s, fraction, DateKind::Utc);
}

// The record nested inside Record. The order inside JSON_FIELDS is the order of the written text.
struct Rank {
    std::string id;
    int avt = 0;
    CountryCode countryCode = CountryCode::none;
    std::vector<HeroID> heroesUsed;
    int wave = 0;
    TimeSpan time;
    JSON_FIELDS(id, avt, countryCode, heroesUsed, wave, time)
};

// The defaults differ from zero and empty where possible, so a member that kept its default can be
// told from one that was cleared.
struct Record {
    int count = 7;
    float ratio = 0.1f;
    bool open = true;
    std::string name = "Ada";
    EnemyID enemy = EnemyID::none;
    std::vector<GunID> guns{GunID::miniGun, GunID::rocketGun};
    std::pair<ItemID, int> item{ItemID::freeB52, 2};
    DateTime start = Utc(2030, 1, 7, 12, 0, 0, 2'500'000);
    // Has no value until a text or the caller gives one.
    std::optional<Rank> best;
    std::map<std::string, int> scores;
    JSON_FIELDS(count, ratio, open, name, enemy, guns, item, start, best, scores)
};

// A record that declares only its content fields.
struct ContentRecord {
    int level = 1;
    EnemyID kind = EnemyID::tk_t1;
    std::vector<float> times{0.5f};
    engine::Vec2 at{1, 2};
    // The content macro alone, with no JSON_FIELDS: JSON has to fall back to this list.
    FIELDS(level, kind, times, at)
};

TEST(JsonParseTest, RecordsAreCompactInDeclarationOrderWithEnumsAsNumbers) {
    Record r;
    r.best = Rank{"p1", 3, CountryCode::AF, {HeroID::zita}, 12, TimeSpan::FromSeconds(75)};
    // Given with b first, yet written with a first, because a map is ordered by key.
    r.scores = {{"b", 2}, {"a", 1}};
    // The enum numbers are the types' own, as in -1 for an enemy of none. The quarter second is
    // written .25 without trailing zeros, and 75 seconds become 00:01:15.
    const std::string text =
        R"({"count":7,"ratio":0.1,"open":true,"name":"Ada","enemy":-1,"guns":[0,3],"item":{"Item1":9,"Item2":2},)"
        R"("start":"2030-01-07T12:00:00.25Z","best":{"id":"p1","avt":3,"countryCode":1,"heroesUsed":[5],"wave":12,)"
        R"("time":"00:01:15"},"scores":{"a":1,"b":2}})";
    EXPECT_EQ(JsonParse::ToJson(r), text);

    Record back = JsonParse::FromJson<Record>(text);
    // Writing the read record again compares all its fields at once, without needing an equality
    // operator for Record.
    EXPECT_EQ(JsonParse::ToJson(back), text);
    EXPECT_EQ(back.start.kind, DateKind::Utc);
    ASSERT_TRUE(back.best);
    EXPECT_EQ(back.best->time, TimeSpan::FromSeconds(75));

    EXPECT_EQ(JsonParse::ToJson(std::vector<GunID>{}), "[]");
    // none has no common number: it is 4 for heroes and -1 for enemies. A pair keeps the names
    // Item1 and Item2 at the top level too.
    EXPECT_EQ(JsonParse::ToJson(std::pair<HeroID, bool>{HeroID::none, true}), R"({"Item1":4,"Item2":true})");
}

TEST(JsonParseTest, MissingMembersKeepDefaultsAndUnknownOrMistypedOnesAreIgnored) {
    // One text holds every kind of misfit: an unknown nested member, a text for a number, an enum
    // by name and a null. None of them may stop the members around it from being read.
    Record r = JsonParse::FromJson<Record>(R"({"name":"Bo","extra":{"deep":[1,2]},"count":"many","guns":[8],)"
                                           R"("enemy":"tk_s2","open":null})");
    EXPECT_EQ(r.name, "Bo");
    EXPECT_EQ(r.count, 7) << "a text where a number belongs is ignored";
    // A null leaves the bool at its default, true, and does not clear it.
    EXPECT_TRUE(r.open);
    // A list that is present replaces the two default guns; it is not appended to them.
    EXPECT_EQ(r.guns, std::vector<GunID>{GunID::sRocketGun});
    EXPECT_EQ(r.enemy, EnemyID::tk_s2) << "a member name is accepted for an enumeration";
    EXPECT_EQ(r.item, (std::pair<ItemID, int>{ItemID::freeB52, 2}));
    EXPECT_EQ(r.start, Utc(2030, 1, 7, 12, 0, 0, 2'500'000));
    EXPECT_FALSE(r.best);
}

TEST(JsonParseTest, EmptyOrBrokenTextsGiveTheTypesDefault) {
    EXPECT_TRUE(JsonParse::FromJson<std::vector<GunID>>("").empty());
    EXPECT_TRUE(JsonParse::FromJson<DateTime>("").IsZero());
    EXPECT_TRUE(JsonParse::FromJson<std::vector<HeroID>>("null").empty());
    // Watching starts after the empty texts and the null, so the count of 2 covers just the two
    // broken texts below.
    LogWatch log;
    EXPECT_TRUE(JsonParse::FromJson<std::vector<GunID>>("[0, 3").empty());
    EXPECT_EQ(JsonParse::FromJson<int>("{"), 0);
    EXPECT_EQ(log.Count("Not a JSON text"), 2);
    // Spaces are read, never written.
    EXPECT_EQ(JsonParse::FromJson<std::vector<ItemID>>("[8, 9]"), (std::vector<ItemID>{ItemID::freeBomb, ItemID::freeB52}));
}

TEST(JsonParseTest, DatesAreIsoTextsWithUpToSevenFractionDigitsAndTheirZone) {
    struct Case {
        const char* text;   // as written
        DateTime date;
    };
    // Only relabels the date: the ticks stay the wall-clock time, so 14:00 at +02:00 keeps the
    // ticks of 14:00, not those of 12:00.
    auto local = [](DateTime d, int offset) {
        d.kind = DateKind::Local;
        d.offsetMinutes = offset;
        return d;
    };
    // A date of no known zone is written without Z or offset.
    auto unspecified = [](DateTime d) {
        d.kind = DateKind::Unspecified;
        return d;
    };
    // Fractions lose their trailing zeros, so 5'000'000 is .5, and an offset counts in signed
    // minutes, so -05:30 is -330. The default date is the first day of year 1 with no zone.
    const Case cases[] = {
        {"\"2030-01-07T12:00:00Z\"", Utc(2030, 1, 7, 12, 0, 0)},
        {"\"2030-01-07T12:00:00.5Z\"", Utc(2030, 1, 7, 12, 0, 0, 5'000'000)},
        {"\"2030-01-07T12:00:00.1234567Z\"", Utc(2030, 1, 7, 12, 0, 0, 1'234'567)},
        {"\"2030-01-07T12:00:00.0000001Z\"", Utc(2030, 1, 7, 12, 0, 0, 1)},
        {"\"2024-02-29T23:59:59.99Z\"", Utc(2024, 2, 29, 23, 59, 59, 9'900'000)},
        {"\"2030-01-07T14:00:00+02:00\"", local(Utc(2030, 1, 7, 14, 0, 0), 120)},
        {"\"2030-01-07T06:30:00-05:30\"", local(Utc(2030, 1, 7, 6, 30, 0), -330)},
        {"\"2030-01-07T12:00:00\"", unspecified(Utc(2030, 1, 7, 12, 0, 0))},
        {"\"0001-01-01T00:00:00\"", DateTime{}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(JsonParse::ToJson(c.date), c.text);
        DateTime back = JsonParse::FromJson<DateTime>(c.text);
        // Ticks, kind and offset are compared one by one, so a failure shows which part was lost.
        EXPECT_EQ(back.ticks, c.date.ticks) << c.text;
        EXPECT_EQ(back.kind, c.date.kind) << c.text;
        EXPECT_EQ(back.offsetMinutes, c.date.offsetMinutes) << c.text;
    }
    // Read only: more than seven digits keep seven; malformed texts and dates that do not exist read as zero.
    EXPECT_EQ(JsonParse::FromJson<DateTime>("\"2030-01-07T12:00:00.123456789Z\""), Utc(2030, 1, 7, 12, 0, 0, 1'234'567));
    // In order: a day that does not exist, a month and day of one digit, a space for the T, an
    // hour of 25, text after the zone, and a number where a text belongs.
    for (const char* bad : {"\"2030-02-30T00:00:00Z\"", "\"2030-1-7T12:00:00Z\"", "\"2030-01-07 12:00:00Z\"",
                            "\"2030-01-07T25:00:00Z\"", "\"2030-01-07T12:00:00Zulu\"", "20300107"})
        EXPECT_TRUE(JsonParse::FromJson<DateTime>(bad).IsZero()) << bad;
}

// Days appear only from 24 hours on: 26 hours are 1.02:00:00. Unlike in dates, a fraction is
// written with all seven digits, so half a second is .5000000.
TEST(JsonParseTest, DurationsAreHoursMinutesSecondsWithDaysAndFractionWhenNeeded) {
    struct Case {
        TimeSpan span;
        const char* text;
    };
    const Case cases[] = {
        {TimeSpan{}, "00:00:00"},
        {TimeSpan::FromSeconds(75), "00:01:15"},
        {TimeSpan::FromSeconds(1.5), "00:00:01.5000000"},
        {TimeSpan::FromHours(26), "1.02:00:00"},
        {TimeSpan::FromDays(15), "15.00:00:00"},
        {-TimeSpan::FromMinutes(90), "-01:30:00"},
        {TimeSpan{1}, "00:00:00.0000001"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.span.ToText(), c.text);
        EXPECT_EQ(JsonParse::ToJson(c.span), std::string("\"") + c.text + "\"");
        EXPECT_EQ(JsonParse::FromJson<TimeSpan>(JsonParse::ToJson(c.span)), c.span) << c.text;
    }
    // 61 minutes are refused and not carried into the hour; Parse then returns no value.
    EXPECT_FALSE(TimeSpan::Parse("00:61:00"));
    EXPECT_FALSE(TimeSpan::Parse("ten"));
}

TEST(JsonParseTest, RecordsWithOnlyContentFieldsUseThemWithEnumsAsTheirOwnNumbers) {
    ContentRecord r;
    r.kind = EnemyID::none;
    r.times = {0.5f, 2};
    // Whole floats keep a decimal part, so 2 is written 2.0, and a vector is an object with x and
    // y.
    EXPECT_EQ(JsonParse::ToJson(r), R"({"level":1,"kind":-1,"times":[0.5,2.0],"at":{"x":1.0,"y":2.0}})");
    // Three times replace the single default one, while the vector is merged: y becomes 7 and x,
    // which the text leaves out, stays 1.
    ContentRecord back = JsonParse::FromJson<ContentRecord>(R"({"kind":0,"times":[3,4,5],"at":{"y":7}})");
    EXPECT_EQ(back.level, 1);
    EXPECT_EQ(back.kind, EnemyID::tk_t1);
    EXPECT_EQ(back.times, (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(back.at.x, 1);
    EXPECT_EQ(back.at.y, 7);
}

}  // namespace
