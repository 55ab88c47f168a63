// The game's access rules, case by case from rules-cases.yaml, and the rules language itself.
#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <charconv>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

#include "database/DatabaseFixture.h"
#include "database/Expr.h"
#include "engine/core/Version.h"

using database::Auth;
using database::Code;
using database::Rules;
using database::Value;

namespace {

// The rules and the seed come from the built content directory, while rules-cases.yaml is read
// from beside this source file through __FILE__. A changed rules.yaml therefore has to reach the
// built content before these tests see it.
const std::filesystem::path kContent = engine::BuiltContentDir() / "database";

// Converts a YAML node recursively, settling a scalar's type by trying integer, double, boolean,
// null and then text. The order matters: 5 must become an integer before the double parse can
// claim it, 2.5 fails the integer parse and becomes a double, and anything left over stays text.
Value FromYaml(const YAML::Node& n) {
    if (n.IsMap()) {
        Value v = Value::object();
        for (const auto& m : n) v[m.first.Scalar()] = FromYaml(m.second);
        return v;
    }
    if (n.IsSequence()) {
        Value v = Value::array();
        for (const auto& e : n) v.push_back(FromYaml(e));
        return v;
    }
    if (!n.IsScalar()) return nullptr;
    const std::string& s = n.Scalar();
    // yaml-cpp tags quoted and block scalars "!" when they carry no tag of their own. Returning
    // here keeps a quoted "5" or "true" as text, so a case can offer a string where a rule wants a
    // number.
    if (n.Tag() == "!") return s;
    std::int64_t i = 0;
    // The parse has to use up the whole text. "2.5" stops at the dot and "12ab" at the letter, so
    // both fall through, as does an integer too large for 64 bits, which then becomes a double.
    if (auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
        ec == std::errc() && end == s.data() + s.size())
        return i;
    double d = 0;
    if (auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        ec == std::errc() && end == s.data() + s.size())
        return d;
    if (s == "true" || s == "false") return s == "true";
    if (s == "null" || s == "~") return nullptr;
    return s;
}

// Any name other than guest and operator is taken as a player's id, so a misspelt "operator" in a
// case would quietly run as a player of that name.
Auth As(const std::string& who) {
    if (who == "guest") return Auth::Guest();
    if (who == "operator") return Auth::Operator();
    return Auth::Player(who);
}

}  // namespace

// The seed and the fixture's state, written once per store; every case runs on a copy of that state (a copy of
// the file, or of the schema's tables).
class RulesCases : public ::testing::TestWithParam<std::string> {
protected:
    static inline TempFolder* folder = nullptr;
    static inline YAML::Node fixture;
    static inline std::int64_t now = 0;
    // Null until the first PostgreSQL test builds it, and SetUp uses that to decide whether to
    // build. It stays null when only SQLite runs, and deleting null at the end does nothing.
    static inline PostgresSchema* pgTemplate = nullptr;

    // The file's existence is the sign that the SQLite template has been made, so nothing else may
    // create a file of this name in the folder.
    static std::filesystem::path Template() { return *folder / "template.sqlite"; }
    bool Postgres() const { return GetParam() == "postgresql"; }

    static void SetUpTestSuite() {
        folder = new TempFolder();
        fixture = YAML::LoadFile((std::filesystem::path(__FILE__).parent_path() / "rules-cases.yaml").string());
        // The fixture's time, which must be one ParseTime can read, becomes the clock of each
        // case's database. Rules that compare with the current time thus give the same answer on
        // whatever day the tests run.
        now = *database::rules::ParseTime(fixture["now"].Scalar());
    }
    static void TearDownTestSuite() {
        delete pgTemplate;
        pgTemplate = nullptr;
        delete folder;
        folder = nullptr;
    }
    // Opens a store with the game's rules and seed, then writes the fixture's given nodes as
    // operator, in file order. The database closes when this function returns, so the store is at
    // rest before any case copies it. The function returns void because the ASSERT macros require
    // it.
    static void MakeTemplate(database::Database::Options o) {
        o.rules = kContent / "rules.yaml";
        o.seed = kContent / "seed.json";
        auto db = database::Database::Open(o);
        ASSERT_TRUE(db) << db.error().Text();
        for (const auto& g : fixture["given"]) {
            // Set returns an error that converts to true on failure, so ASSERT_FALSE here means
            // that the write succeeded. The same reading applies to the other Set calls in these
            // tests.
            auto e = (*db)->Set(Auth::Operator(), g.first.Scalar(), FromYaml(g.second));
            ASSERT_FALSE(e) << g.first.Scalar() << ": " << e.Text();
        }
    }
    // Builds the template for the store under test unless it is already there. The check for a
    // configured PostgreSQL URL comes before any schema is made, so without a server those tests
    // are skipped and the SQLite ones still run.
    void SetUp() override {
        if (!Postgres()) {
            if (!std::filesystem::exists(Template())) MakeTemplate({Template()});
        } else if (TestPostgresUrl().empty()) {
            GTEST_SKIP() << "no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)";
        } else if (!pgTemplate) {
            pgTemplate = new PostgresSchema();
            database::Database::Options o;
            o.store = pgTemplate->url;
            MakeTemplate(o);
        }
    }
    // A store holding the template's state, for one case.
    database::Database::Options CaseStore(int n, std::unique_ptr<PostgresSchema>& schema) {
        database::Database::Options o;
        // No seed is named here, unlike in MakeTemplate, because the copied state already holds
        // the seeded tree together with the given nodes.
        o.rules = kContent / "rules.yaml";
        if (Postgres()) {
            // The schema is handed to the caller through the reference, since it has to outlive
            // the database opened on its URL. For SQLite the pointer is left empty.
            schema = std::make_unique<PostgresSchema>();
            schema->CopyFrom(*pgTemplate, {"meta", "node", "feed"});
            o.store = schema->url;
        } else {
            // The case number keeps the names apart. That matters because copy_file, called
            // without options, throws when the target already exists.
            o.file = *folder / fmt::format("case{}.sqlite", n);
            std::filesystem::copy_file(Template(), o.file);
        }
        return o;
    }
};

// The parameter doubles as the test name's suffix, so it may hold only letters, digits and
// underscores. Postgres() compares with the same text, so a renamed value must change there too.
INSTANTIATE_TEST_SUITE_P(Stores, RulesCases, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// Works in two passes. The first runs each case on its own copy of the state and collects the
// nodes that allowed writes touched and the rule lines that refusals cited. The second walks
// rules.yaml and demands that each shape check appears in both collections.
TEST_P(RulesCases, EachRuleAllowsItsSideAndRefusesTheOther) {
    int n = 0;
    std::set<int> refusedBy;           // rule lines named by the invalid cases' errors
    std::vector<std::string> passed;   // the nodes of the allowed writes
    for (const auto& c : fixture["cases"]) {
        ++n;
        // Declared before the database so that, if an ASSERT leaves the loop early, the database
        // is destroyed first and its schema after it.
        std::unique_ptr<PostgresSchema> schema;
        database::Database::Options store = CaseStore(n, schema);
        auto opened = database::Database::Open(store);
        ASSERT_TRUE(opened) << opened.error().Text();
        auto& db = **opened;
        db.SetClock([] { return now; });
        const Auth who = As(c["as"].Scalar());
        const Auth op = Auth::Operator();
        const std::string expect = c["expect"].Scalar();
        Value value = c["value"] ? FromYaml(c["value"]) : Value();
        // Builds an object with many equal children, for cases about size: a fill of 3 gives k0,
        // k1 and k2, each holding the case's value.
        if (c["fill"]) {
            Value one = value;
            value = Value::object();
            for (int i = 0; i < c["fill"].as<int>(); ++i) value["k" + std::to_string(i)] = one;
        }
        // Starts from the record under "of" and replaces whole top-level fields. A patch of {a: 2}
        // on {a: 1, b: 3} gives {a: 2, b: 3}; a nested object in the patch replaces the old one
        // and is not merged into it.
        if (c["patch"]) {
            value = FromYaml(c["of"]);
            Value patch = FromYaml(c["patch"]);
            for (auto it = patch.begin(); it != patch.end(); ++it) value[it.key()] = *it;
        }
        // A snapshot of the whole tree, read as operator so that no player's read rule narrows it.
        // A refused request is later held against it.
        auto whole = db.Get(op, "");
        ASSERT_TRUE(whole) << whole.error().Text();
        const Value before = *whole;

        std::string what;
        database::Error e;
        if (c["get"]) {
            what = "get " + c["get"].Scalar();
            // The error is taken without asking whether the read succeeded. The comparison further
            // down relies on it carrying the code ok in that case.
            e = db.Get(who, c["get"].Scalar()).error();
        } else if (c["query"]) {
            what = "query " + c["query"].Scalar();
            auto q = c["child"] ? database::Query::ByChild(c["child"].Scalar()) : database::Query::ByKey();
            if (c["last"]) q.LimitToLast(c["last"].as<std::size_t>());
            e = db.Query(who, c["query"].Scalar(), q).error();
        } else if (c["set"]) {
            what = "set " + c["set"].Scalar() + " " + value.dump();
            e = db.Set(who, c["set"].Scalar(), value);
        } else if (c["update"]) {
            what = "update " + c["update"].Scalar() + " " + value.dump();
            e = db.Update(who, c["update"].Scalar(), value);
        } else if (c["remove"]) {
            what = "remove " + c["remove"].Scalar();
            e = db.Remove(who, c["remove"].Scalar());
        }
        // Set before the expectations so that each failure names its case. yaml-cpp counts lines
        // from zero, hence the + 1, and the text is cut at 160 characters because filled values
        // can be very long.
        SCOPED_TRACE(
            fmt::format("case {} (line {}): {} as {}", n, c.Mark().line + 1, what.substr(0, 160), c["as"].Scalar()));
        // Any expectation other than "ok" and "denied" means invalid_value, so a misspelt word in
        // the fixture lands there too.
        Code want = expect == "ok" ? Code::ok : expect == "denied" ? Code::permission_denied : Code::invalid_value;
        EXPECT_EQ(database::CodeName(e.code), database::CodeName(want)) << e.Text();
        // Only refusals for the value's shape are collected. A write turned away by its condition
        // says nothing about the type, range or size checks behind it. One message may cite
        // several lines, and each is kept.
        if (e.code == Code::invalid_value) {
            static const std::regex cited("rules\\.yaml line ([0-9]+)");
            for (std::sregex_iterator m(e.message.begin(), e.message.end(), cited), end; m != end; ++m)
                refusedBy.insert(std::stoi((*m)[1]));
        }
        if (!e && (c["set"] || c["update"])) {
            // Every node the allowed write names passed the checks of its pattern.
            std::string base = c["set"] ? c["set"].Scalar() : c["update"].Scalar();
            // A std::function because the lambda calls itself. It records the node and then each
            // descendant: writing {b: [7]} at A records A, A/b and A/b/0. An array index is the
            // element's distance from the first element.
            std::function<void(const std::string&, const Value&)> walk = [&](const std::string& at, const Value& v) {
                passed.push_back(at);
                if (v.is_structured())
                    for (auto it = v.begin(); it != v.end(); ++it)
                        walk(at + "/" + (v.is_array() ? std::to_string(&*it - &v[0]) : it.key()), *it);
            };
            // An update names children of its base and not the base itself, so the walk starts at
            // each child. With an empty base the paths begin with a slash, which the splitter
            // below drops.
            if (c["set"]) walk(base, value);
            else
                for (auto it = value.begin(); it != value.end(); ++it) walk(base + "/" + it.key(), *it);
        }
        if (e) {
            EXPECT_FALSE(e.message.empty());
            EXPECT_EQ(db.Get(op, "")->dump(), before.dump()) << "a refused request changed the tree";
        } else if (c["set"]) {
            // The comparison uses a copy that has been through CheckValue, so whatever form that
            // call leaves it in is what the read must return.
            Value stored = value;
            database::CheckValue(stored, 1);
            EXPECT_EQ(db.Get(op, c["set"].Scalar())->dump(), stored.dump());
        }
        // The database has to be closed before its file is removed, and before the case's schema
        // goes at the end of this loop step.
        opened->reset();
        if (!store.file.empty()) std::filesystem::remove(store.file);
    }
    // Without a floor, a fixture whose case list is missing or misread would run zero cases and
    // leave this loop with nothing to report.
    EXPECT_GT(n, 150);

    // Each check of a record's shape (type, range, length, pattern, choices, size, required or closed children,
    // validate) is passed by an allowed case and is the reason given for refusing another.
    YAML::Node rules = YAML::LoadFile((kContent / "rules.yaml").string())["rules"];
    // Splits a path at its slashes and drops empty pieces, so "/A//b" gives A and b, and an empty
    // path gives nothing. Later code reads the first character of a piece, which relies on no
    // piece being empty.
    auto keys = [](const std::string& path) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i <= path.size();) {
            std::size_t j = std::min(path.find('/', i), path.size());
            if (j > i) out.push_back(path.substr(i, j - i));
            i = j + 1;
        }
        return out;
    };
    static const char* kChecks[] = {"type",   "min",  "max",     "minLength", "maxLength", "matches",
                                    "oneOf",  "notFuture", "maxSize", "required",  "closed", "validate"};
    // Checks that a condition decides before them, so that no request reaches them: a write condition that
    // names the value itself, or a parent's condition that reads the field.
    const std::map<std::string, std::string> decided = {
        {"ArenaVer3/playerDatas/$uid/room", "the entry's validate wants -1 or a room that exists"},
        {"Tournament/$kind/setup/start", "the setup's validate reads it as a time"},
        {"Tournament/$kind/setup/end", "the setup's validate reads it as a time"},
        {"Chat/$room/$msg/sender", "the message's write condition wants the player's own id"},
    };
    for (const auto& r : rules) {
        if (!r.second.IsMap()) continue;
        // A write condition that looks at the new value can refuse a bad one before the shape
        // checks run, so no citation of those checks can be demanded.
        if (r.second["write"] && r.second["write"].Scalar().find("newData.val()") != std::string::npos) continue;
        if (decided.count(r.first.Scalar())) continue;
        bool checks = false;
        for (const char* k : kChecks) checks = checks || bool(r.second[k]);
        if (!checks) continue;
        std::string pattern = r.first.Scalar();
        auto p = keys(pattern);
        // A written path matches when it has the same number of pieces and agrees on each fixed
        // one. Chat/$room/$msg matches Chat/r1/m1, but not Chat/r1 or Chat/r1/m1/text.
        bool passedOne = std::any_of(passed.begin(), passed.end(), [&](const std::string& at) {
            auto q = keys(at);
            if (q.size() != p.size()) return false;
            for (std::size_t i = 0; i < p.size(); ++i)
                if (p[i][0] != '$' && p[i] != q[i]) return false;
            return true;
        });
        EXPECT_TRUE(passedOne) << pattern << " (line " << r.first.Mark().line + 1 << ") is passed by no allowed case";
        // The pattern's own line, counted from one, must be among those cited by refusals. This
        // ties the test to the "rules.yaml line N" wording of the error messages.
        EXPECT_TRUE(refusedBy.count(r.first.Mark().line + 1))
            << pattern << " (line " << r.first.Mark().line + 1 << ") refuses no case";
    }
}

// Every read and write condition of the game's rules has a case on each side, counting a case for the deepest
// pattern above its path that has that kind of condition. A condition that is simply true has no refused side.
TEST(RulesFile, EveryConditionHasAnAllowedAndARefusedCase) {
    YAML::Node rules = YAML::LoadFile((kContent / "rules.yaml").string())["rules"];
    YAML::Node cases =
        YAML::LoadFile((std::filesystem::path(__FILE__).parent_path() / "rules-cases.yaml").string())["cases"];
    auto keys = [](const std::string& path) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i <= path.size();) {
            std::size_t j = std::min(path.find('/', i), path.size());
            if (j > i) out.push_back(path.substr(i, j - i));
            i = j + 1;
        }
        return out;
    };
    // Finds the deepest pattern at or above the path that has the given condition. For A/b/c, with
    // write conditions on A and on A/$x, it returns A/$x. The result is empty when no pattern
    // fits.
    auto deciding = [&](const std::string& path, const char* field) {
        std::string best;
        std::size_t depth = 0;
        auto q = keys(path);
        for (const auto& r : rules) {
            auto p = keys(r.first.Scalar());
            if (!r.second[field] || p.size() > q.size() || (!best.empty() && p.size() <= depth)) continue;
            bool match = true;
            for (std::size_t i = 0; i < p.size(); ++i) match = match && (p[i][0] == '$' || p[i] == q[i]);
            if (match) {
                best = r.first.Scalar();
                depth = p.size();
            }
        }
        return best;
    };
    // Keyed by pattern and condition, holding the outcomes seen. A condition is covered once its
    // set contains both true and false.
    std::map<std::pair<std::string, std::string>, std::set<bool>> sides;
    for (const auto& c : cases) {
        if (c["as"].Scalar() == "operator") continue;
        bool allowed = c["expect"].Scalar() == "ok";
        // Maps each operation to the condition it exercises. Update is not listed, so an update
        // case adds nothing to the coverage, and a condition tested through updates alone would be
        // reported as uncovered.
        for (auto [op, field] : {std::pair{"get", "read"}, {"query", "read"}, {"set", "write"}, {"remove", "write"}}) {
            if (!c[op]) continue;
            std::string pattern = deciding(c[op].Scalar(), field);
            if (!pattern.empty()) sides[{pattern, field}].insert(allowed);
        }
    }
    for (const auto& r : rules)
        for (const char* field : {"read", "write"}) {
            if (!r.second[field] || r.second[field].Scalar() == "true") continue;
            // Looking up an absent pair creates an empty set, so a condition that no case touches
            // fails both expectations below.
            const auto& seen = sides[{r.first.Scalar(), field}];
            EXPECT_TRUE(seen.count(true)) << r.first.Scalar() << " " << field << " has no allowed case";
            EXPECT_TRUE(seen.count(false)) << r.first.Scalar() << " " << field << " has no refused case";
        }
}

TEST(RulesFile, TheGameRulesAndSeedLoad) {
    auto rules = Rules::Load(kContent / "rules.yaml");
    ASSERT_TRUE(rules) << rules.error().Text();
    // A floor, so that a rules file that parses but has lost most of its patterns is noticed.
    EXPECT_GT(rules->size(), 100u);
    std::ifstream in(kContent / "seed.json");
    std::stringstream text;
    text << in.rdbuf();
    auto seed = database::ParseJson(text.str());
    ASSERT_TRUE(seed) << seed.error().Text();
    // Every arena rank can be joined, and the remote balance node is there to read.
    for (int r = 1; r <= 10; ++r) EXPECT_TRUE((*seed)["ArenaVer3"]["rankDatas"].contains(fmt::format("Rank{}", r)));
    EXPECT_TRUE((*seed)["GameBalance"]["Map"]["EnemyBalance"].is_object());
    EXPECT_TRUE((*seed)["Version"]["Android"].is_string());
}

TEST(RulesFile, ErrorsNameTheLineAndWhatWasExpected) {
    // Five thousand nested parentheses, and below them as many negations, must end in an ordinary
    // error. A recursive parser without a depth limit could exhaust the stack on either.
    const std::string deep = "rules:\n  A:\n    read: \"" + std::string(5000, '(') + "true" + std::string(5000, ')') + "\"\n";
    const std::string nots = "rules:\n  A:\n    read: \"" + std::string(5000, '!') + "true\"\n";
    const std::pair<std::string, const char*> cases[] = {
        {"rules:\n  A:\n    read: auth.uid ==\n", "line 3"},
        {"rules:\n  A:\n    read: auth.uid == 'a'\n    type: string\n    read: true\n",
         "line 5: A: read is given twice (first on line 3)"},
        {"rules: {}\nrules: {}\n", "line 2: rules is given twice"},
        {deep, "nests too deeply"},
        {nots, "nests too deeply"},
        {"rules:\n  A:\n    matches: \"\xff\xfe(\"\n", "not a regular expression"},
        {"rules:\n  A:\n    read: \"data.matches('\xff\xfe(')\"\n", "not a regular expression"},
        {"rules:\n  A:\n    read: \"'\xff' == (\"\n", "line 3"},
        {"rules:\n  A:\n    read: true\n  B/$x:\n    write: $y == 'a'\n", "$y is not a variable"},
        {"rules:\n  A:\n    raed: true\n", "unknown field \"raed\""},
        {"rules:\n  A/$x:\n    read: true\n  A/$y/b:\n    read: true\n", "one name per level"},
        {"rules:\n  A:\n    type: text\n", "line 3"},
        {"rules:\n  A:\n    read: data.frobnicate()\n", "unknown method"},
        {"rules:\n  A:\n    read: data.matches(auth.uid)\n", "quoted pattern"},
        {"rules:\n  A:\n    matches: '(['\n", "not a regular expression"},
        {"rules:\n  A.b:\n    read: true\n", "cannot hold"},
        {"rules:\n  A:\n    read: true\n  A:\n    read: false\n", "line"},
        {"define:\n  x: y\nrules: {}\n", "unknown name 'y'"},
        {"rules: [\n", "line"},
        {"other: {}\n", "unknown section"},
    };
    // Each text must fail with invalid_rules, and its message must contain both the expected piece
    // and the file's name. The ASSERT stops at an accepted text, since there would be no error to
    // read after it.
    for (const auto& [text, want] : cases) {
        auto r = Rules::Parse(text, "rules.yaml");
        ASSERT_FALSE(r) << text.substr(0, 200);
        EXPECT_EQ(r.error().code, Code::invalid_rules);
        EXPECT_NE(r.error().message.find(want), std::string::npos) << r.error().message;
        EXPECT_NE(r.error().message.find("rules.yaml"), std::string::npos) << r.error().message;
    }
}

// A rules file cut short could still read as rules, granting more than the whole file: only a file that ends
// with its closing line loads.
TEST(RulesFile, AFileCutShortDoesNotLoad) {
    std::ifstream in(kContent / "rules.yaml", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), {});
    // This must match the text of rules.yaml word for word. Whoever rewrites that condition has to
    // update the search here as well.
    std::size_t gift = whole.find("own && !data.exists() && newData.val() == auth.uid &&");
    ASSERT_NE(gift, std::string::npos);
    std::size_t lineEnd = whole.find('\n', gift) + 1;
    // Cutting right after "own" leaves a condition that still parses but has lost the requirements
    // joined to it by "&&", so it would allow more than the full rule.
    std::size_t beforeAnd = gift + std::string("own").size();
    const std::pair<std::string, bool> cases[] = {
        {whole, true},
        {whole.substr(0, whole.rfind("...")), false},  // the closing line lost
        {whole.substr(0, lineEnd), false},             // cut at a line end, inside a condition
        {whole.substr(0, beforeAnd), false},           // cut before an "&&"
        {whole.substr(0, beforeAnd) + "\n...\n", true},  // a closing line makes any text whole: it is the author's
    };
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rules-cut-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& [text, loads] : cases) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before Load reads it.
        std::ofstream(dir / "rules.yaml", std::ios::binary | std::ios::trunc) << text;
        auto r = Rules::Load(dir / "rules.yaml");
        EXPECT_EQ(bool(r), loads) << text.size() << " bytes: " << (r ? "" : r.error().Text());
        if (!loads && !r) {
            EXPECT_NE(r.error().message.find("not whole"), std::string::npos) << r.error().Text();
        }
    }
    std::filesystem::remove_all(dir);
}

// The language on one small tree: each expression, read at node "x" as player p1, is true or false.
TEST_P(DatabaseTest, ExpressionsMeanWhatTheySay) {
    ASSERT_FALSE(db->Set(op, "x", J(R"({"n": 5, "d": 2.5, "s": "héllo", "b": true, "list": [1, 2], "o": {"a": 1},
        "t": "2025-03-01T12:00:00+01:00", "q": "\"2025-03-01T11:00:00\""})")));
    // The t node, 12:00 at +01:00, is 11:00 UTC, the same moment as q, which gives no zone and
    // sits in an extra pair of quotes. Now is thirty seconds later, so the case comparing t with
    // now holds.
    std::int64_t now = *database::rules::ParseTime("2025-03-01T11:00:30Z");
    // Where an operation has no valid result the whole condition fails: adding 1 to the largest
    // 64-bit integer, dividing by zero, or naming a child with a forbidden key, which is false
    // even with "|| true" after it. The word "héllo" has length 5 though it takes six bytes, so
    // length counts characters.
    const std::pair<const char*, bool> cases[] = {
        {"auth.uid == 'p1' && auth != null && !auth.operator", true},
        {"data.child('n').val() == 5 && data.child('n').isInteger() && data.child('d').isNumber()", true},
        {"data.child('d').isInteger()", false},
        {"data.child('n').val() + 1 == 6 && data.child('n').val() * 2 - 1 == 9 && 7 % 4 == 3 && 5 / 2 == 2.5", true},
        {"data.child('n') > data.child('d') && data.child('d') >= 2.5 && -data.child('n').val() < 0", true},
        {"data.child('s').val().length == 5 && data.child('s').size() == 5 && data.child('list').size() == 2", true},
        {"data.child('s').matches('^h.+llo$') && data.child('s').startsWith('hé') && data.child('s').contains('ll')",
         true},
        {"data.child('o/a').exists() && data.hasChild('o') && data.hasChildren('n', 's') && "
         "data.child('o').hasChildren()",
         true},
        {"data.child('nothing').exists() || data.hasChildren('n', 'nothing')", false},
        {"data.child('nothing').val() == null && data.child('list/1').val() == 2", true},
        {"data.child('b').val() && data.child('b').isBoolean() && data.isObject() && data.child('list').isArray()",
         true},
        {"data.child('t').time() == data.child('q').time() && data.child('t').time() < now", true},
        {"data.child('s').time() == null", true},
        {"'Room' + data.child('n').val() == 'Room5' && 'x' + 2.5 == 'x2.5'", true},
        {"data.parent().child('x/n').val() == 5 && root.child('x').child('o').child('a').val() == 1", true},
        {"newData.child('n').val() == 5 && $k == 'x'", true},
        // Type mismatches and missing values make a condition false, never true.
        {"data.child('s').val() > 1", false},
        {"data.child('nothing').val() + 1 == 1", false},
        {"data.child('o').val() == 1", false},
        {"!data.child('n').val()", false},
        {"data.child('n').val() == '5'", false},
        {"data.child('n').val()", false},
        {"9223372036854775807 + 1 > 0", false},
        {"1 / 0 > 0", false},
        {"data.child('bad.key').exists() || true", false},
    };
    database::rules::Expr::Defines defines;
    database::Auth p1 = database::Auth::Player("p1");
    std::vector<std::pair<std::string, std::string>> vars = {{"k", "x"}};
    db->store().Read([&](database::Reader& r) {
        for (auto [text, want] : cases) {
            auto e = database::rules::Expr::Parse(text, defines);
            EXPECT_TRUE(e) << text << ": " << e.error().Text();
            if (!e) continue;
            // The same reader is passed twice, so data and newData show one tree here. The path
            // puts both at node x, and vars gives $k the value x.
            database::rules::Scope scope{&p1, &r, &r, database::Path::FromKeys({"x"}), &vars, now};
            std::string why;
            EXPECT_EQ((*e)->Test(scope, &why), want) << text << " -- " << why;
            // A false result must come with a reason, whether the condition was simply unmet or
            // could not be worked out.
            if (!want) {
                EXPECT_FALSE(why.empty()) << text;
            }
        }
        return database::Status{};
    });
    database::Auth guest;
    // With nobody signed in, even comparing the id with null is false, so a rule cannot let guests
    // in this way by accident. The reason given must say that nobody is signed in.
    auto e = database::rules::Expr::Parse("auth.uid == null", defines);
    db->store().Read([&](database::Reader& r) {
        database::rules::Scope scope{&guest, &r, &r, database::Path(), &vars, now};
        std::string why;
        EXPECT_FALSE((*e)->Test(scope, &why));
        EXPECT_NE(why.find("nobody is signed in"), std::string::npos) << why;
        return database::Status{};
    });
}
