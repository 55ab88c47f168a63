// Templates with inheritance, and content errors that name the file, the line and the expected form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Content.h"
#include "engine/content/YamlFields.h"
#include "engine/core/Version.h"
#include "engine/scene/Scene.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// YAML spells the moods by the names given to ENUM_NAMES below, and the error for a wrong one
// lists them in that order.
enum class Mood { calm, angry };

struct Stat {
    std::string name;
    float value = 0;
    // This order is also the order of values in the row form: [hp, 40] reads as name hp, value 40.
    // Swapping the two would make such a row fail on its number.
    FIELDS(name, value)
};

// Carries one field for each form the reader has to handle: number, whole number, enum, vector,
// colour, list of records and list of plain values. A field that a template leaves out keeps the
// default given here.
class Tank : public Component {
public:
    float speed = 1;
    int armour = 0;
    Mood mood = Mood::calm;
    Vec2 offset{0, 0};
    Color tint;
    std::vector<Stat> stats;
    std::vector<float> levels;
    // The unknown-field errors list these names in this order, and the tests below compare that
    // text, once in full. A field added, renamed or moved here changes what they must expect.
    FIELDS(speed, armour, mood, offset, tint, stats, levels)
};

/// Looks at the tank twice through its check, as wave tables look at the same maps again and again.
struct TankSurvey : public DataAsset {
    // Static, so the test can read what Check() saw without holding the asset itself. The pointers
    // outlive the trees they point at, so after the check they may be compared but not followed.
    static inline std::vector<GameObject*> seen;
    // Copied out while the tree still stands, since it is gone by the time the test looks.
    static inline float speedSeen = 0;
    // Leaves three entries for one run: the tank, the tank again, and the result for a template
    // that does not exist.
    void Check(DataCheck& check) const override {
        for (int i = 0; i < 2; ++i) seen.push_back(check.Build("enemies/tank"));
        if (seen.back()) speedSeen = seen.back()->Get<Tank>()->speed;
        seen.push_back(check.Build("enemies/none"));
    }
};

}  // namespace

// These lines tie the C++ names to the YAML: `mood: angry`, a `Tank:` key and `type: TankSurvey`
// are looked up through them.
ENUM_NAMES(Mood, calm, angry)
REGISTER_COMPONENT(Tank)
REGISTER_DATA(TankSurvey)

namespace {

/// The two trees are the same part for part: kinds, texts, keys and every line.
void ExpectSameTree(const ContentNode& a, const ContentNode& b, const std::string& where) {
    // An ASSERT here leaves only this call, so the caller still goes on to compare the sibling
    // nodes. The kinds are cast to int so that a mismatch prints as numbers.
    ASSERT_EQ(int(a.kind), int(b.kind)) << where;
    EXPECT_EQ(a.line, b.line) << where;
    EXPECT_EQ(a.scalar, b.scalar) << where;
    EXPECT_EQ(a.keys, b.keys) << where;
    EXPECT_EQ(a.keyLines, b.keyLines) << where;
    // Must hold before the loop, which indexes both lists by the size of the first.
    ASSERT_EQ(a.items.size(), b.items.size()) << where;
    for (size_t i = 0; i < a.items.size(); ++i)
        ExpectSameTree(a.items[i], b.items[i], where + "." + (a.IsMap() ? a.keys[i] : std::to_string(i)));
}

// Content::Get() is one object shared by all the tests, so each test writes a small project of its
// own and points the roots at it. Whatever else a test sets on it, such as a cache file or a
// lookup, the test has to take back itself.
struct ContentTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders. The removal that follows clears anything left behind under the same id.
        dir = fs::temp_directory_path() / ("content-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        Write("project.yaml", "physicsLayers: [Enemy]\nsortingLayers: [Units]\n");
        Write("templates/enemies/tank.yaml",
              "# A slow tank.\nlayer: Enemy\nTank: {speed: 0.5, armour: 3, mood: angry, tint: \"#ff8000\", "
              "stats: [{name: hp, value: 40}], levels: [1, 2, 3]}\n"
              "children:\n  Hull: {position: [0.1, 0.2], Tank: {armour: 1}}\n");
        // Overrides one field of the tank, turns its Hull without naming the Hull's position or
        // armour, and adds a child the base lacks, so both merging and adding can be seen.
        Write("templates/enemies/bulwark.yaml", "base: enemies/tank\nTank: {speed: 0.25}\nchildren:\n  Hull: {rotation: 90}\n  Extra: {}\n");
        Content::Get().SetRoots(dir, dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        // The temporary stream closes at the end of this statement, so the whole text is in the
        // file before any check reads it. An existing file is replaced.
        std::ofstream(dir / rel) << text;
    }
};

TEST_F(ContentTest, InheritanceOverridesFieldsAndMergesChildren) {
    Scene s("t");
    GameObject* o = Content::Get().Instantiate(s, "enemies/bulwark");
    ASSERT_NE(o, nullptr);
    auto* t = o->Get<Tank>();
    EXPECT_FLOAT_EQ(t->speed, 0.25f);
    EXPECT_EQ(t->armour, 3) << "inherited from the base";
    EXPECT_EQ(t->mood, Mood::angry);
    // The tint #ff8000 has green 0x80, which is 128 of 255.
    EXPECT_FLOAT_EQ(t->tint.g, 128 / 255.f);
    ASSERT_EQ(t->stats.size(), 1u);
    EXPECT_EQ(t->stats[0].name, "hp");
    EXPECT_EQ(t->levels, (std::vector<float>{1, 2, 3}));
    GameObject* hull = o->Find("Hull");
    ASSERT_NE(hull, nullptr);
    // The position comes from the base and the rotation from the override: naming a child again
    // changes only what is written there.
    EXPECT_FLOAT_EQ(hull->transform.localPosition().y, 0.2f);
    EXPECT_FLOAT_EQ(hull->transform.localRotation(), 90);
    EXPECT_EQ(hull->Get<Tank>()->armour, 1);
    EXPECT_NE(o->Find("Extra"), nullptr);
    // Hull and Extra. An override that added its Hull instead of merging it by name would give
    // three.
    EXPECT_EQ(o->children().size(), 2u);
}

TEST_F(ContentTest, ARecordReadsTheSameFromARowOfItsValues) {
    // Rows and maps may be mixed within one list, as each entry is read by its own form.
    Write("templates/enemies/rows.yaml", "Tank: {stats: [[hp, 40], {name: armour, value: 2}, [speed, 0.5]]}\n");
    Scene s("t");
    GameObject* o = Content::Get().Instantiate(s, "enemies/rows");
    ASSERT_NE(o, nullptr);
    const auto& stats = o->Get<Tank>()->stats;
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].name, "hp");
    EXPECT_FLOAT_EQ(stats[0].value, 40);
    EXPECT_EQ(stats[1].name, "armour");
    EXPECT_FLOAT_EQ(stats[2].value, 0.5f);
    EXPECT_TRUE(Content::Get().errors().empty());
}

TEST_F(ContentTest, CopyAndInspectUseTheSameFields) {
    Scene s("t");
    auto* a = Content::Get().Instantiate(s, "enemies/tank")->Get<Tank>();
    auto* b = s.CreateObject("b")->Add<Tank>();
    // The new tank starts with armour 0 and empty lists, so the values checked below can only have
    // come from the copy.
    CopyFields(*a, *b);
    EXPECT_EQ(b->armour, 3);
    EXPECT_EQ(b->stats.size(), 1u);
    EXPECT_EQ(b->levels.size(), 3u);
    std::string j = InspectFields(*b);
    EXPECT_NE(j.find("\"mood\":\"angry\""), std::string::npos) << j;
    EXPECT_NE(j.find("\"stats\":[{\"name\":\"hp\",\"value\":40}]"), std::string::npos) << j;
}

TEST_F(ContentTest, EveryErrorNamesFileLineAndExpectation) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"Tank: {speed: fast}\n", 1, "expected a number"},
        {"Tank: {mood: sleepy}\n", 1, "expected one of: calm, angry"},
        {"# x\nTank: {wheels: 4}\n", 2, "unknown field 'wheels': expected one of speed, armour, mood, offset, tint"},
        {"Tank: {sped: 4}\n", 1, "unknown field 'sped': did you mean 'speed'?"},
        {"Frobnicator: {}\n", 1, "unknown component 'Frobnicator': expected the name of a component class"},
        {"Tnak: {}\n", 1, "unknown component 'Tnak': did you mean 'Tank'?"},
        {"base: enemies/none\n", 1, "no template named 'enemies/none'"},
        {"Tank: {speed: [1\n", 2, "YAML syntax"},
        {"Tank: {offset: [1, 2, 3]}\n", 1, "expected [x, y]"},
        {"Tank: {stats: [{name: a, value: x}]}\n", 1, "Tank of 'broken'.stats[0]: expected a number"},
        // A record written as a row of its values: each value names its field, and the row its length.
        {"Tank:\n  stats:\n    - [a, 1]\n    - [b, x]\n", 4, "Tank of 'broken'.stats[1].value: expected a number"},
        {"Tank: {stats: [[a]]}\n", 1, "stats[0]: expected a row of 2 values [name, value], found 1"},
        {"Tank: {stats: [[a, 1, 2]]}\n", 1, "stats[0]: expected a row of 2 values [name, value], found 3"},
        {"Tank: {stats: [a]}\n", 1, "stats[0]: expected a map of fields, or a list of their values in order"},
        {"layer: Nowhere\n", 1, "no physics layer named 'Nowhere'"},
        // An override's error names the override's file and line, not the base's.
        {"base: enemies/tank\n\nTank: {armour: lots}\n", 3, "Tank of 'broken': expected a whole number"},
        {"rotation: [1]\n", 1, "rotation: expected a number"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, which is why the expected messages can name the
        // template 'broken' throughout.
        Write("templates/broken.yaml", c.text);
        auto errors = Content::Get().CheckAll();
        ASSERT_FALSE(errors.empty()) << c.text;
        // One matching error is enough, since a case may give several; file, line and text must
        // all fit the same one.
        bool found = false;
        for (auto& e : errors)
            if (e.file == "templates/broken.yaml" && e.line == c.line && e.message.find(c.says) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << c.text << " gave " << errors[0].ToString();
    }
    // With the broken file gone the check must come back empty, which shows that errors do not
    // pile up from one check to the next and that the fixture's own templates give none.
    fs::remove(dir / "templates/broken.yaml");
    EXPECT_TRUE(Content::Get().CheckAll().empty());
}

TEST_F(ContentTest, CheckReportsMissingImagesAndSoundsThroughTheirTables) {
    // Only one image and one sound exist for this test, so child A passes and B and C fail with
    // one error each.
    Content::Get().spriteExists = [](const std::string& n) { return n == "world/tank"; };
    Content::Get().soundExists = [](const std::string& n) { return n == "boom"; };
    struct Pic : Component {
        SpriteRef image;
        SoundRef sound;
        FIELDS(image, sound)
    };
    // Static, so the class is registered once even when the test is repeated within one process.
    static bool reg = ComponentRegistry::Register<Pic>("Pic");
    (void)reg;
    Write("templates/pics.yaml",
          "children:\n  A: {Pic: {image: world/tank, sound: boom}}\n  B: {Pic: {image: world/tonk}}\n"
          "  C: {Pic: {sound: bang}}\n");
    auto errors = Content::Get().CheckAll();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].line, 3);
    EXPECT_NE(errors[0].message.find("no image named 'world/tonk': expected the path of an SVG"), std::string::npos);
    EXPECT_EQ(errors[1].line, 4);
    EXPECT_NE(errors[1].message.find("no sound named 'bang': expected the name of a recipe"), std::string::npos);
    // Left in place, these lookups would go on judging the images and sounds of later tests.
    Content::Get().spriteExists = nullptr;
    Content::Get().soundExists = nullptr;
}

TEST_F(ContentTest, FilesKeptBetweenChecksAreReadAgainOnceTheirBytesChange) {
    // The cache lies beside the content folder, not inside it, so TearDown() does not remove it
    // and the test does so at its end.
    fs::path cache = dir.string() + "-cache/content.cache";
    Content::Get().cacheFile = cache;
    // Builds the template in a scene of its own and reads the speed before that scene ends. The
    // result -1 stands for a template that could not be built.
    auto speedOf = [](const char* name) {
        Scene s("t");
        GameObject* o = Content::Get().Instantiate(s, name);
        return o ? o->Get<Tank>()->speed : -1.f;
    };
    Write("templates/late.yaml", "# x\n\nTank: {wheels: 4}\n");
    for (int run = 0; run < 2; ++run) {  // parsed, then read back from the cache: the same error, line and all
        auto errors = Content::Get().CheckAll();
        ASSERT_EQ(errors.size(), 1u) << run;
        EXPECT_EQ(errors[0].ToString(), "templates/late.yaml:3: Tank of 'late': unknown field 'wheels': expected one of "
                                        "speed, armour, mood, offset, tint, stats, levels") << run;
    }
    ASSERT_TRUE(fs::exists(cache));
    fs::remove(dir / "templates/late.yaml");

    // The same length, one digit apart: a key made of the size or the time alone would miss it.
    Write("templates/enemies/tank.yaml", "layer: Enemy\nTank: {speed: 0.5}\n");
    EXPECT_TRUE(Content::Get().CheckAll().empty());
    EXPECT_FLOAT_EQ(speedOf("enemies/tank"), 0.5f);
    Write("templates/enemies/tank.yaml", "layer: Enemy\nTank: {speed: 0.7}\n");
    EXPECT_TRUE(Content::Get().CheckAll().empty());
    EXPECT_FLOAT_EQ(speedOf("enemies/tank"), 0.7f);

    // A file broken after it was kept is reported as broken.
    Write("templates/enemies/tank.yaml", "layer: Enemy\nTank: {speed: [0.7}\n");
    auto errors = Content::Get().CheckAll();
    ASSERT_FALSE(errors.empty());
    // Only the first error is looked at, not the number of them, because bulwark.yaml is based on
    // the tank as well.
    EXPECT_EQ(errors[0].file, "templates/enemies/tank.yaml");
    EXPECT_NE(errors[0].message.find("YAML syntax"), std::string::npos);

    // A damaged cache is no cache.
    Write("templates/enemies/tank.yaml", "layer: Enemy\nTank: {speed: 0.9}\n");
    EXPECT_TRUE(Content::Get().CheckAll().empty());
    // Half the file keeps its beginning intact, so the damage shows only as the data runs out.
    fs::resize_file(cache, fs::file_size(cache) / 2);
    EXPECT_TRUE(Content::Get().CheckAll().empty());
    EXPECT_FLOAT_EQ(speedOf("enemies/tank"), 0.9f);
    // Here the file opens with text but goes on in bytes of 0xff, so a length taken from them
    // would come out absurd. The check still has to end with the right speed, read from the
    // template itself.
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << "RDCC0001" << std::string(64, '\xff');
    EXPECT_TRUE(Content::Get().CheckAll().empty());
    EXPECT_FLOAT_EQ(speedOf("enemies/tank"), 0.9f);

    // Cleared before the folder goes, so that later checks neither read nor write a cache there.
    Content::Get().cacheFile.clear();
    fs::remove_all(cache.parent_path());
}

TEST_F(ContentTest, AReadBegunAheadIsCheckedAsACheckAloneReadsIt) {
    // Errors are compared as their full text, which covers file, line and message at once, and
    // their order too.
    auto told = [](const std::vector<ContentError>& errors) {
        std::vector<std::string> out;
        for (auto& e : errors) out.push_back(e.ToString());
        return out;
    };
    Write("templates/late.yaml", "# x\n\nTank: {wheels: 4}\n");
    Write("templates/torn.yaml", "Tank: {speed: [1\n");
    // The yardstick: a check with no read begun before it. One error comes from the unknown field
    // and one from the torn syntax.
    const auto alone = told(Content::Get().CheckAll());
    ASSERT_EQ(alone.size(), 2u);
    // Begun with and without a cache: the same errors, lines and all, as the files are first used.
    for (bool cached : {false, true}) {
        if (cached) Content::Get().cacheFile = dir.string() + "-cache/content.cache";
        // With a cache file set, the first round starts without one and the second can use what
        // the first left. Both must tell the same as the plain check.
        for (int run = 0; run < 2; ++run) {
            Content::Get().BeginReading();
            EXPECT_EQ(told(Content::Get().CheckAll()), alone) << cached << run;
        }
    }
    Content::Get().cacheFile.clear();
    fs::remove_all(dir.string() + "-cache");
    // A read begun in one folder is not taken for a check of another, nor kept when the content is dropped.
    Content::Get().BeginReading();
    // Drops the content between the start of the read and the check, so the check has to give the
    // full answer again.
    Content::Get().Reload();
    EXPECT_EQ(told(Content::Get().CheckAll()), alone);
    const fs::path other = dir.string() + "-other";
    // The other folder gets a project file and no templates. Any error reported for it could only
    // have come from the read begun in the first folder.
    fs::create_directories(other / "templates");
    fs::copy_file(dir / "project.yaml", other / "project.yaml", fs::copy_options::overwrite_existing);
    Content::Get().BeginReading();
    Content::Get().SetRoots(other, other);
    EXPECT_TRUE(Content::Get().CheckAll().empty());
    fs::remove_all(other);
}

TEST_F(ContentTest, ScalarsReadAsTheYamlTextMeansThem) {
    // The quick readings of plain numbers must agree with the parser's own on every form it accepts or refuses.
    for (const char* text : {"3", "-3", "0", "010", "0x1f", "+3", "1e3", "2.5", ".5", "-.5", "1.", "-.inf", ".nan",
                             "1.5f", "3 ", "x", "", "99999999999", "true", "yes", "Off", "TRUE", "tRue"}) {
        // The same text goes through both readers, with yaml-cpp's own conversion as the judge. It
        // lets a prefix choose the base of an int, so 010 is 8 and 0x1f is 31, while 99999999999
        // does not fit and is refused.
        YAML::Node y(std::string{text});
        ContentNode n = ContentNode::From(y);
        int i = 7, yi = 7;
        EXPECT_EQ(n.As(i), YAML::convert<int>::decode(y, yi)) << text;
        // Compared after a refusal too: what is left in the variable must agree, not just the
        // answer whether it could be read.
        EXPECT_EQ(i, yi) << text;
        float f = 7, yf = 7;
        EXPECT_EQ(n.As(f), YAML::convert<float>::decode(y, yf)) << text;
        // NaN is not equal to itself, so the comparison is skipped when both are NaN. If only one
        // of them is, it still runs and fails.
        if (f == f || yf == yf) {
            EXPECT_EQ(f, yf) << text;
        }
        bool b = false, yb = false;
        EXPECT_EQ(n.As(b), YAML::convert<bool>::decode(y, yb)) << text;
        EXPECT_EQ(b, yb) << text;
    }
}

TEST_F(ContentTest, ASceneLoadedAgainBuildsTheSameObjects) {
    // Three layers meet in Guard: the scene's own values over bulwark over tank.
    Write("scenes/Yard.yaml",
          "objects:\n  Guard: {base: enemies/bulwark, position: [1, 2], Tank: {armour: 9, levels: [4]}}\n  Post: {}\n");
    // Loaded three times, because building the objects once must not change anything that a later
    // load builds from.
    for (int load = 0; load < 3; ++load) {
        Scene s("yard");
        ASSERT_TRUE(Content::Get().LoadScene(s, "Yard"));
        GameObject* guard = s.Find("Guard");
        ASSERT_NE(guard, nullptr) << load;
        auto* t = guard->Get<Tank>();
        EXPECT_FLOAT_EQ(t->speed, 0.25f) << load;
        EXPECT_EQ(t->armour, 9) << load;
        // A list in an override replaces the base's list: [4] takes the place of [1, 2, 3] and is
        // not added to it.
        EXPECT_EQ(t->levels, std::vector<float>{4}) << load;
        EXPECT_EQ(t->stats.size(), 1u) << load;
        EXPECT_FLOAT_EQ(guard->transform.localPosition().x, 1) << load;
        // The armour of 9 belongs to Guard's own Tank; the Hull has a Tank of its own and keeps 1.
        EXPECT_EQ(guard->Find("Hull")->Get<Tank>()->armour, 1) << load;
        EXPECT_NE(s.Find("Post"), nullptr) << load;
    }
}

}  // namespace

TEST_F(ContentTest, TheTreeReadFromParserEventsIsTheOneItsNodesGive) {
    // Nulls in every spelling, quoted nulls, repeated keys (both kept, in order), keys that are no
    // scalar, anchors and aliases, tags, block texts, flow forms, later documents, and files of nothing.
    for (const char* text : {"", "# only a comment\n", "---\n", "~\n", "plain\n",
                             "a: ~\nb:\nc: null\nd: 'null'\ne: \"\"\nf: Null\n",
                             "a: 1\nb: 2\na: 3\n", "? [1, 2]\n: list key\n? {k: v}\n: map key\n~: null key\n",
                             "base: &b {x: 1, y: [2, 3]}\nother: *b\nlist: [&s seven, *s]\n",
                             "- !custom x\n- !!str 5\n- [1, {a: b}, []]\n- {}\n",
                             "text: |\n  line one\n  line two\nfolded: >\n  a\n  b\nnext: 4\n",
                             "{a: [1, 2], b: {c: d},\n  e: 'q' }\n", "a: 1\n---\nb: 2\n",
                             "\n\n  # indented\nkey:   value   \nnested:\n  - x: 1\n    y: 2\n  - z\n",
                             "# opening\n#comments\n\nkey: 1\ntext: |\n  # kept\n  a\n", "# \r\n# windows\r\na: 1\r\n",
                             "# only comments\n# and no end", "#\r# old line ends\ra: 2\r"}) {
        // The left tree is built straight from the text, the right one from the nodes yaml-cpp
        // loads; the text itself serves as the path shown on a mismatch.
        ExpectSameTree(ContentNode::Parse(text), ContentNode::From(YAML::Load(text)), text);
    }
    // A syntax error is the parser's own, at the same line.
    for (const char* text : {"a: [1, 2\nb: 3\n", "a: b: c\n", "{a: 1\nb: 2\n", "a: *nothing\n",
                             "# a file's opening comment\n\n# and more of it\na: 1\nb: [2\n",
                             "{\"a\": [1, 2,\n\"b\": 3}\n", "[\"open\n\n"}) {
        // The two start at different values, so the test fails if neither reader throws, just as
        // it does if only one of them does.
        int eventLine = -1, nodeLine = -2;
        try { ContentNode::Parse(text); } catch (const YAML::Exception& e) { eventLine = e.mark.line; }
        try { YAML::Load(text); } catch (const YAML::Exception& e) { nodeLine = e.mark.line; }
        EXPECT_EQ(eventLine, nodeLine) << text;
        // Rules out an error that carries no position, whose line yaml-cpp gives as -1.
        EXPECT_GE(eventLine, 0) << text;
    }
    // An alias inside the node it names would be a tree without end: it is refused.
    EXPECT_THROW(ContentNode::Parse("a: &x [1, *x]\n"), YAML::Exception);
}

TEST_F(ContentTest, EveryFileOfTheGameReadsTheSameFromParserEvents) {
    size_t files = 0;
    // Walks the game's own built content, not the small project the fixture writes.
    for (auto& e : fs::recursive_directory_iterator(BuiltContentDir())) {
        if (!e.is_regular_file() || e.path().extension() != ".yaml") continue;
        // Opened as binary so that line ends reach both readers exactly as they stand in the file.
        std::ifstream in(e.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        ExpectSameTree(ContentNode::Parse(text), ContentNode::From(YAML::Load(text)), e.path().string());
        ++files;
    }
    // A wrong or empty folder would give the loop nothing to compare and let it pass; this count
    // catches that.
    EXPECT_GT(files, 100u);
}

TEST_F(ContentTest, AnAssetsCheckIsShownEachTemplateBuiltOnce) {
    Write("data/survey.yaml", "type: TankSurvey\n");
    // The list is static and Check() only appends, so entries from an earlier run would spoil the
    // count of three.
    TankSurvey::seen.clear();
    auto errors = Content::Get().CheckAll();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "no template named 'enemies/none'");
    ASSERT_EQ(TankSurvey::seen.size(), 3u);
    EXPECT_NE(TankSurvey::seen[0], nullptr);
    // Only the addresses are compared, as the trees have already ended.
    EXPECT_EQ(TankSurvey::seen[0], TankSurvey::seen[1]);  // the same tree, with its fields read
    EXPECT_FLOAT_EQ(TankSurvey::speedSeen, 0.5f);
    EXPECT_EQ(TankSurvey::seen[2], nullptr);  // a missing template is still none
    // The trees end with the check: the game builds its own.
    Scene s("after");
    GameObject* tank = Content::Get().Instantiate(s, "enemies/tank");
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(&tank->scene(), &s);  // not a tree kept from the check (whose memory it may reuse)
    EXPECT_FLOAT_EQ(tank->Get<Tank>()->speed, 0.5f);
    // Drops the pointers to trees that no longer exist, so nothing run later can come upon them.
    TankSurvey::seen.clear();
}
