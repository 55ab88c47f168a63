// Values and paths: what goes in comes out the same, and what cannot be stored is refused with a clear error.
#include <cmath>
#include <limits>

#include "database/DatabaseFixture.h"

using database::Code;
using database::Value;

TEST_P(DatabaseTest, ValuesRoundTripExactly) {
    const char* cases[] = {
        "9223372036854775807",
        "-9223372036854775808",
        "0",
        "0.1",
        "1.0",
        "-0.0",
        "1e300",
        "2.2250738585072014e-308",
        "true",
        "false",
        R"("")",
        R"("quotes \" and \\ backslashes, tabs\t, ünïcödé 日本語 🎯")",
        "[]",
        "{}",
        "[1, [2, [3, []]], {\"a\": [true, null, 0.5]}]",
        R"({"0": "zero", "1": "one", "10": "ten", "2": "two"})",
        R"({"z": 1, "a": 2, "m": {"y": 1, "b": 2}})",
        R"([{"Item1": 3, "Item2": 12}, {"Item1": 0, "Item2": 1}])",
    };
    for (const char* text : cases) {
        Value v = J(text);
        auto e = db->Set(op, "Round/trip", v);
        ASSERT_FALSE(e) << text << ": " << e.Text();
        Value back = Get("Round/trip");
        EXPECT_TRUE(database::SameValue(back, v)) << text << " came back as " << back.dump();
        EXPECT_EQ(back.dump(), v.dump()) << text;
    }
    // 1.0 stays a double and 1 an integer; the numeric keys keep an object an object.
    ASSERT_FALSE(db->Set(op, "n", J(R"({"d": 1.0, "i": 1, "o": {"0": 1, "1": 2}})")));
    Value n = Get("n");
    EXPECT_TRUE(n["d"].is_number_float());
    EXPECT_TRUE(n["i"].is_number_integer());
    EXPECT_TRUE(n["o"].is_object());
    // A member holding null is absent, and setting null removes.
    ASSERT_FALSE(db->Set(op, "n", J(R"({"a": null, "b": 1})")));
    EXPECT_EQ(Get("n").dump(), R"({"b":1})");
    ASSERT_FALSE(db->Set(op, "n", nullptr));
    EXPECT_TRUE(Get("n").is_null());
}

TEST_P(DatabaseTest, WritesBelowAndAboveKeepTheTreeConsistent) {
    ASSERT_FALSE(db->Set(op, "a/b", J(R"({"x": 1, "y": [1, 2, 3]})")));
    ASSERT_FALSE(db->Set(op, "a/b/x", 2));                     // a leaf in place keeps its position
    ASSERT_FALSE(db->Set(op, "a/b/z/deep", "new"));            // missing parents become objects
    ASSERT_FALSE(db->Set(op, "a/b/y/1", J("{\"k\": true}")));  // an element replaced
    EXPECT_EQ(Get("a").dump(), R"({"b":{"x":2,"y":[1,{"k":true},3],"z":{"deep":"new"}}})");
    ASSERT_FALSE(db->Set(op, "a/b/x/inner", 5));  // a leaf parent becomes an object
    EXPECT_EQ(Get("a/b/x").dump(), R"({"inner":5})");
    EXPECT_EQ(Get("a//b/").dump(), Get("/a/b").dump());

    // Arrays change length only when written whole.
    auto e = db->Set(op, "a/b/y/3", 4);
    EXPECT_EQ(e.code, Code::invalid_path) << e.Text();
    e = db->Set(op, "a/b/y/1/k/q", 1);  // through an element is fine
    EXPECT_FALSE(e) << e.Text();
    ASSERT_FALSE(db->Remove(op, "a/b/y/0"));  // an element removed becomes null
    EXPECT_EQ(Get("a/b/y").dump(), R"([null,{"k":{"q":1}},3])");

    ASSERT_FALSE(db->Remove(op, "a/b"));
    EXPECT_EQ(Get("a").dump(), "{}");
    EXPECT_FALSE(db->Remove(op, "never/was/there"));
    EXPECT_TRUE(Get("never").is_null());
}

TEST_P(DatabaseTest, MalformedPathsAndValuesAreRefusedAndChangeNothing) {
    ASSERT_FALSE(db->Set(op, "keep", 1));
    struct Case {
        std::string path;
        Value value;
        Code code;
    };
    std::string deep;
    for (int i = 0; i < 33; ++i) deep += "d/";
    Value nested = 1;
    for (int i = 0; i < 40; ++i) nested = Value::array({nested});
    Value wide = Value::object();
    wide[std::string(769, 'k')] = 1;
    const Case cases[] = {
        {"a.b", 1, Code::invalid_path},
        {"a#b", 1, Code::invalid_path},
        {"a$b", 1, Code::invalid_path},
        {"a[0]", 1, Code::invalid_path},
        {"a]", 1, Code::invalid_path},
        {"a\x01z", 1, Code::invalid_path},
        {"bad\xff", 1, Code::invalid_path},
        {std::string(769, 'k'), 1, Code::invalid_path},
        {deep, 1, Code::invalid_path},
        {"v", nested, Code::too_large},
        {"v", wide, Code::invalid_value},
        {"v", J(R"({"a.b": 1})"), Code::invalid_value},
        {"v", std::numeric_limits<double>::quiet_NaN(), Code::invalid_value},
        {"v", std::numeric_limits<double>::infinity(), Code::invalid_value},
        {"v", std::numeric_limits<std::uint64_t>::max(), Code::invalid_value},
        {"v", std::string("\xc3\x28"), Code::invalid_value},
        {"", 5, Code::invalid_value},  // the root holds an object
    };
    for (const auto& c : cases) {
        auto e = db->Set(op, c.path, c.value);
        EXPECT_EQ(e.code, c.code) << c.path.substr(0, 40) << ": " << e.Text();
        EXPECT_FALSE(e.message.empty());
    }
    EXPECT_EQ(db->Get(op, "a.b").error().code, Code::invalid_path);
    EXPECT_EQ(db->SetJson(op, "v", "{\"a\": ").code, Code::invalid_value);
    EXPECT_EQ(db->SetJson(op, "v", std::string(40, '[') + std::string(40, ']')).code, Code::too_large);
    EXPECT_EQ(db->Set(op, "v", std::string((10u << 20) + 1, 'x')).code, Code::too_large);
    // Within the limits: 768-byte keys and 32 keys deep.
    EXPECT_FALSE(db->Set(op, std::string(768, 'k'), 1));
    std::string full;
    for (int i = 0; i < 31; ++i) full += "d/";
    EXPECT_FALSE(db->Set(op, full + "leaf", 1));
    EXPECT_EQ(db->Set(op, full + "leaf", J(R"({"one": "too deep"})")).code, Code::too_large);

    EXPECT_EQ(Get("").dump(), Get("").dump());
    EXPECT_EQ(Get("keep"), 1);
    EXPECT_TRUE(Get("v").is_null());
}

TEST(ValueOrder, TypesThenValuesThenKeys) {
    using database::CompareKeys;
    using database::CompareValues;
    const Value ascending[] = {
        nullptr, false, true,           -1e300,         -5, 0, 0.5, 1, 9223372036854775807, 1e19, "", "A",
        "a",     "ab",  Value::array(), Value::object()};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i)
        EXPECT_LT(CompareValues(ascending[i], ascending[i + 1]), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_EQ(CompareValues(1, 1.0), 0);
    EXPECT_GT(CompareValues(9007199254740993, 9007199254740992.0), 0);  // exact, not through a double
    EXPECT_LT(CompareKeys("2", "10"), 0);
    EXPECT_LT(CompareKeys("-3", "2"), 0);
    EXPECT_LT(CompareKeys("10", "01"), 0);  // "01" is not a number's form: a plain key, after all numbers
    EXPECT_LT(CompareKeys("01", "a"), 0);
}
