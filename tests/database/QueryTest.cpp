// Ordered queries: by key, by value and by child, with bounds and limits from either end.
#include "database/DatabaseFixture.h"

using database::Code;
using database::Query;
using database::Value;

namespace {

std::vector<std::string> Keys(const Value& v) {
    std::vector<std::string> out;
    for (auto it = v.begin(); it != v.end(); ++it) out.push_back(it.key());
    return out;
}

}  // namespace

class QueryTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        // Scores of mixed types, a missing score and a tie (c and b both 5, ordered by key).
        ASSERT_FALSE(db->Set(op, "scores", J(R"({
            "e": {"wave": 12.5}, "c": {"wave": 5}, "a": {"wave": "five"}, "b": {"wave": 5.0},
            "f": {"other": 1}, "g": {"wave": true}, "h": {"wave": {"deep": 1}}, "d": {"wave": -3}
        })")));
    }

    std::vector<std::string> Run(std::string_view path, const Query& q) {
        auto r = db->Query(op, path, q);
        EXPECT_TRUE(r) << r.error().Text();
        return r ? Keys(*r) : std::vector<std::string>{};
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, QueryTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(QueryTest, ByChildOrdersTypesThenValuesThenKeys) {
    using V = std::vector<std::string>;
    ASSERT_FALSE(db->Set(op, "ties", J(R"({"10": {"w": 1}, "9": {"w": 1}, "x": {"w": 1}, "y": {"w": 0}})")));
    ASSERT_FALSE(db->Set(op, "nest", J(R"({"p": {"s": {"w": 2}}, "q": {"s": {"w": 1}}, "r": {"s": 7}})")));
    // The same answers whether the children are read one by one or through an order index declared later.
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "with an index" : "without an index");
        if (indexed) {
            auto e = db->store().UseIndexes({{{"scores"}, "wave"}, {{"ties"}, "w"}, {{"$"}, "other"}});
            ASSERT_FALSE(e) << e.Text();
        }
        EXPECT_EQ(Run("scores", Query::ByChild("wave")), (V{"f", "g", "d", "b", "c", "e", "a", "h"}));
        EXPECT_EQ(Run("scores", Query::ByChild("wave").LimitToLast(3)), (V{"e", "a", "h"}));
        EXPECT_EQ(Run("scores", Query::ByChild("wave").LimitToFirst(2)), (V{"f", "g"}));
        EXPECT_EQ(Run("scores", Query::ByChild("wave").StartAt(0).EndAt(100)), (V{"b", "c", "e"}));
        EXPECT_EQ(Run("scores", Query::ByChild("wave").EqualTo(5)), (V{"b", "c"}));
        EXPECT_EQ(Run("scores", Query::ByChild("wave").StartAt(5, "c")), (V{"c", "e", "a", "h"}));
        EXPECT_EQ(Run("scores", Query::ByChild("wave").EndAt(5, "b").LimitToLast(2)), (V{"d", "b"}));
        EXPECT_EQ(Run("scores", Query::ByChild("wave").EqualTo(nullptr)), (V{"f"}));
        EXPECT_EQ(Run("scores", Query::ByChild("wave").EndAt(5).LimitToLast(1)), (V{"c"}));
        // Ties at the cut are settled by key (numbers first), whatever order the index keeps them in.
        EXPECT_EQ(Run("ties", Query::ByChild("w").LimitToLast(2)), (V{"10", "x"}));
        EXPECT_EQ(Run("ties", Query::ByChild("w").LimitToLast(3)), (V{"9", "10", "x"}));
        EXPECT_EQ(Run("ties", Query::ByChild("w").LimitToLast(9)), (V{"y", "9", "10", "x"}));
        EXPECT_EQ(Run("nest", Query::ByChild("s/w")), (V{"r", "q", "p"}));
        auto r = db->Query(op, "scores", Query::ByChild("wave").LimitToLast(2));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->dump(), R"({"a":{"wave":"five"},"h":{"wave":{"deep":1}}})");
    }
    // Writes after the index exists keep it right: a new best, a changed value, a removed child.
    ASSERT_FALSE(db->Set(op, "scores/z", J(R"({"wave": 1000})")));
    ASSERT_FALSE(db->Set(op, "scores/e/wave", -100));
    ASSERT_FALSE(db->Remove(op, "scores/h"));
    EXPECT_EQ(Run("scores", Query::ByChild("wave").LimitToLast(3)), (V{"c", "z", "a"}));  // strings after numbers
    ASSERT_FALSE(db->Set(op, "scores", J(R"({"k": {"wave": 3}, "j": {"wave": 3}})")));
    EXPECT_EQ(Run("scores", Query::ByChild("wave").LimitToLast(1)), (V{"k"}));
}

TEST_P(QueryTest, ByKeyAndByValue) {
    using V = std::vector<std::string>;
    ASSERT_FALSE(db->Set(op, "k", J(R"({"b": 3, "10": 1, "a": "x", "2": null, "9": false, "-1": 2.5, "01": 0})")));
    EXPECT_EQ(Run("k", Query::ByKey()), (V{"-1", "9", "10", "01", "a", "b"}));
    EXPECT_EQ(Run("k", Query::ByKey().LimitToLast(2)), (V{"a", "b"}));
    // The last ones among keys that are not integers are read backwards; too few of them, and every key is.
    EXPECT_EQ(Run("k", Query::ByKey().LimitToLast(3)), (V{"01", "a", "b"}));
    EXPECT_EQ(Run("k", Query::ByKey().LimitToLast(4)), (V{"10", "01", "a", "b"}));
    EXPECT_EQ(Run("k", Query::ByKey().StartAt("9").EndAt("01")), (V{"9", "10", "01"}));
    // The null member was never stored; false, then 0 < 1 < 2.5 < 3, then the string.
    EXPECT_EQ(Run("k", Query::ByValue()), (V{"9", "01", "10", "-1", "b", "a"}));
    EXPECT_EQ(Run("k", Query::ByValue().StartAt(1).LimitToFirst(2)), (V{"10", "-1"}));
    // An array is queried like an object keyed by its indexes.
    ASSERT_FALSE(db->Set(op, "arr", J(R"([30, 10, 20])")));
    EXPECT_EQ(Run("arr", Query::ByValue()), (V{"1", "2", "0"}));
    EXPECT_EQ(Run("missing", Query::ByKey()), V{});
}

TEST_P(QueryTest, MisbuiltQueriesAreRefused) {
    EXPECT_EQ(db->Query(op, "scores", Query::ByKey().LimitToFirst(1).LimitToLast(1)).error().code, Code::invalid_query);
    EXPECT_EQ(db->Query(op, "scores", Query::ByKey().StartAt(5)).error().code, Code::invalid_query);
    EXPECT_EQ(db->Query(op, "scores", Query::ByChild("a.b")).error().code, Code::invalid_query);
    EXPECT_EQ(db->Query(op, "scores", Query::ByChild("w").EqualTo(1).StartAt(0)).error().code, Code::invalid_query);
    EXPECT_EQ(db->Query(op, "scores", Query::ByChild("w").LimitToFirst(0)).error().code, Code::invalid_query);
    EXPECT_EQ(db->Query(op, "scores", Query::ByChild("w").StartAt(Value::object())).error().code, Code::invalid_query);
}

TEST_P(QueryTest, LastFiftyOfManyMatchesTheFullSort) {
    // The index path (last n by one child) and the full path agree on a node with many ties.
    Value many = Value::object();
    for (int i = 0; i < 500; ++i) many["p" + std::to_string(i)] = {{"wave", i % 37}, {"name", "x"}};
    many["nowave"] = {{"name", "y"}};
    ASSERT_FALSE(db->Set(op, "many", many));
    auto full = Run("many", Query::ByChild("wave"));
    auto slow = Run("many", Query::ByChild("wave").LimitToLast(50));
    ASSERT_FALSE(db->store().UseIndexes({{{"many"}, "wave"}}));
    auto fast = Run("many", Query::ByChild("wave").LimitToLast(50));
    EXPECT_EQ(fast, slow);
    EXPECT_EQ(Run("many", Query::ByChild("wave")), full);
    ASSERT_EQ(full.size(), 501u);
    EXPECT_EQ(full.front(), "nowave");
    EXPECT_EQ(fast, std::vector<std::string>(full.end() - 50, full.end()));
    EXPECT_EQ(Run("many", Query::ByChild("wave").LimitToLast(501)), full);
}
