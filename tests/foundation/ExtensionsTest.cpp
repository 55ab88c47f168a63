// The small helpers: rounding, layer masks, look-at, sentence case, the percentage roll, rich-text tags,
// count-down texts, the delayed switch-off, and the table reader.
#include "FoundationFixture.h"

#include "foundation/Extensions.h"
#include "foundation/Widgets.h"

using namespace foundation_test;
using namespace redoubt;

namespace {

TEST(Extensions, RoundsTiesToTheEvenNeighbour) {
    struct Case {
        float x;
        int decimals;
        float r;
    };
    // The ties are fractions a float holds exactly, so they are true ties: 0.125 at two decimals
    // is 12.5 hundredths and goes to 12, 0.375 is 37.5 and goes to 38. 1.26 is no tie and rounds
    // to the nearer 1.3.
    for (Case c : {Case{2.5f, 0, 2}, {3.5f, 0, 4}, {-2.5f, 0, -2}, {-3.5f, 0, -4}, {0.5f, 0, 0}, {1.26f, 1, 1.3f},
                   {2.4f, 0, 2}, {2.6f, 0, 3}, {0.125f, 2, 0.12f}, {0.375f, 2, 0.38f}})
        EXPECT_FLOAT_EQ(Extensions::Round(c.x, c.decimals), c.r) << c.x << " to " << c.decimals;
}

TEST(Extensions, ComparesLayersAgainstAMask) {
    struct Case {
        int layer;
        uint32_t mask;
        bool in;
    };
    // Layer n is in the mask when bit n is set. Layer 40 leaves 8 after taking away 32, so it
    // matches bit 8. An empty mask holds no layer, not even layer 0.
    for (Case c : {Case{8, (1u << 8) | (1u << 9), true}, {8, 1u << 9, false}, {0, 1u, true}, {0, 0, false},
                   {31, 1u << 31, true}, {40, 1u << 8, true}})  // a layer's number counts modulo 32
    {
        Scene s("layers");
        GameObject* g = s.CreateObject("g");
        g->layer = c.layer;
        EXPECT_EQ(Extensions::CompareLayer(*g, c.mask), c.in) << c.layer;
        // The overload for components goes by the layer of the object that carries them. CopyPath
        // is there just to have a component to pass.
        EXPECT_EQ(Extensions::EqualsLayer(*g->Add<CopyPath>(), c.mask), c.in);
    }
}

TEST(Extensions, SentenceCaseRaisesTheFirstLetterOfEachSentence) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Spaces and digits do not use up the raise that is due: in "3.5 guns" the g is still the
    // first letter after the point and becomes a capital. A comma does not start a sentence, and a
    // point needs no space after it.
    for (Case c : {Case{"hello world", "Hello world"}, {" the first word", " The first word"},
                   {"one. two.  three", "One. Two.  Three"}, {"a, b", "A, b"}, {"3.5 guns. ok", "3.5 Guns. Ok"},
                   {"already Upper. éa", "Already Upper. éA"}, {"", ""}, {"...x", "...X"}})
        EXPECT_EQ(Extensions::SentenceCase(c.in), c.out) << c.in;
}

TEST(Extensions, TagsColourAndSizeTexts) {
    // Channels run from 0 to 1 and are written as two hexadecimal digits each, alpha last, so 1
    // becomes FF and 0 becomes 00.
    EXPECT_EQ(Extensions::ForceColorText("hit", Color(1, 0, 0, 1)), "<color=#FF0000FF>hit</color>");
    EXPECT_EQ(Extensions::ForceColorDamageProperty(120), "<color=#FF6400FF>120</color>");
    EXPECT_EQ(Extensions::ForceColorHpProperty(1.5f), "<color=#00FF00FF>1.5</color>");
    EXPECT_EQ(Extensions::ForceColorSpeedProperty("fast"), "<color=#00FFFFFF>fast</color>");
    // A number is written without needless decimals: 2.0f reads "2", while 1.5f above keeps its
    // fraction.
    EXPECT_EQ(Extensions::ForceColorRangeProperty(2.0f), "<color=#FFEB04FF>2</color>");
    EXPECT_EQ(Extensions::ForceColorTimeProperty(std::string("3s")), "<color=#FF99DCFF>3s</color>");
    EXPECT_EQ(Extensions::ForceSizeText("big", 30), "<size=30>big</size>");
    EXPECT_EQ(Extensions::ForceSizeText(7, 22.5f), "<size=22.5>7</size>");
}

TEST(Extensions, CountDownTexts) {
    using namespace std::chrono;
    // The day part appears from one full day on. Below that, the text starts with the hours,
    // padded to two digits.
    EXPECT_EQ(Extensions::GetDisplay(days(2) + hours(5) + minutes(7) + seconds(9)), "2day - 05:07:09");
    EXPECT_EQ(Extensions::GetDisplay(minutes(3) + seconds(4)), "00:03:04");
    EXPECT_EQ(Extensions::GetDisplay(hours(23) + minutes(59) + seconds(59)), "23:59:59");
    EXPECT_EQ(Extensions::GetDisplay(days(1)), "1day - 00:00:00");
    EXPECT_EQ(Extensions::GetDisplay(seconds(0)), "00:00:00");
    EXPECT_EQ(Extensions::GetDisplay(seconds(-5)), "00:00:-05") << "a count-down past its end";
    EXPECT_EQ(Extensions::GetDisplay("Commander", 4), "Comm");
    EXPECT_EQ(Extensions::GetDisplay("Ace", 4), "Ace");
    EXPECT_EQ(Extensions::GetDisplay("Đội trưởng", 3), "Đội") << "characters, not bytes";
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need a running engine
// get a fixture and a suite name of their own.
class ExtensionsScene : public FoundationTest {};

TEST(Extensions, GroupsDigitsInThreesWithAtLeastTwo) {
    // A single digit is padded to two, and the sign stands outside the padding and the groups: -7
    // gives "-07".
    const std::pair<int, const char*> cases[] = {{0, "00"},      {7, "07"},          {-7, "-07"},  {999, "999"},
                                                 {1000, "1,000"}, {123456, "123,456"}, {-1234567, "-1,234,567"}};
    for (auto [v, text] : cases) EXPECT_EQ(Extensions::GroupDigits(v), text) << v;
}

TEST_F(ExtensionsScene, LooksAtAPointFromAGivenStartDirection) {
    GameObject* g = Build("Turret", [](GameObject& o) { o.transform.SetLocalPosition({1, 1, 0}); });
    // From (1, 1) to (1, 3) points straight up, a quarter turn from the start direction (1, 0).
    // The target's z of 5 has no effect on the angle.
    Extensions::LookAt(*g, {1, 0}, {1, 3, 5});
    EXPECT_FLOAT_EQ(g->transform.rotation(), 90);
    // The start direction is now up and the target lies to the right, so the turn is clockwise and
    // the angle negative.
    Extensions::LookAt(*g, {0, 1}, {2, 1, 0});
    EXPECT_FLOAT_EQ(g->transform.rotation(), -90);
    Extensions::LookAt(*g, {1, 0}, {1, 1, 0});
    EXPECT_FLOAT_EQ(g->transform.rotation(), 0) << "at its own place: no turn";
}

TEST_F(ExtensionsScene, PercentRollsDrawWholeNumbersBelowOneHundred) {
    int hits30 = 0;
    for (int i = 0; i < 2000; ++i) {
        // The highest draw is 99, which is below 99.5, so this chance succeeds every time although
        // it is less than 100. The lowest draw is 0, which is not below 0, so a chance of 0 fails
        // every time.
        EXPECT_TRUE(Extensions::GetRandomPercent(99.5f));
        EXPECT_TRUE(Extensions::GetRandomPercent(100));
        EXPECT_FALSE(Extensions::GetRandomPercent(0));
        hits30 += Extensions::GetRandomPercent(30);
    }
    // With 2000 rolls the standard deviation of the share is about 0.01, so the margin of 0.04 is
    // roughly four of them.
    EXPECT_NEAR(hits30 / 2000.0, 0.3, 0.04);
}

TEST_F(ExtensionsScene, SetOffRunsTheLatestCallbackAndSwitchesOffOnce) {
    GameObject* g = Build("Bomb", [](GameObject&) {});
    std::vector<char> ran;
    Extensions::SetOff(*g, 2, [&] { ran.push_back('a'); });
    // Half a second at 60 frames a second. The first call is then due 1.5 seconds from here and
    // the second one 5 seconds from here.
    Frames(30);
    Extensions::SetOff(*g, 5, [&] { ran.push_back('b'); });
    // Brings the time to 1.95 seconds, just short of the first call's 2. The next step goes to
    // 2.05 and passes it.
    engine().Step(1.45);
    EXPECT_TRUE(g->activeSelf());
    engine().Step(0.1);
    EXPECT_FALSE(g->activeSelf()) << "off after the first call's 2 seconds";
    EXPECT_EQ(ran, std::vector<char>{'b'}) << "with the later callback";
    // The 5-second call went with the switch-off: back on, nothing comes later.
    g->SetActive(true);
    // Long enough to go past the moment at which the second call would have been due.
    engine().Step(6);
    EXPECT_TRUE(g->activeSelf());
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(ExtensionsScene, SetOffIsWithdrawnWhenSwitchedOffSooner) {
    GameObject* g = Build("Shell", [](GameObject&) {});
    int ran = 0;
    Extensions::SetOff(*g, 1, [&] { ++ran; });
    Frames(10);
    // Switching off withdraws the pending call, and switching on again does not bring it back. The
    // 2 seconds that follow would otherwise run past its 1 second.
    g->SetActive(false);
    g->SetActive(true);
    engine().Step(2);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(g->activeSelf());
    // Game time: a pause holds the switch-off.
    Extensions::SetOff(*g, 0.5f);
    Time::timeScale = 0;
    engine().Step(1);
    EXPECT_TRUE(g->activeSelf());
    // The time scale is static and outlasts this test's engine, so it also has to return to 1 for
    // the tests that follow.
    Time::timeScale = 1;
    engine().Step(0.6);
    EXPECT_FALSE(g->activeSelf());
}

TEST(CSVReader, ReadsCellsByRowAndColumnAsTheyStand) {
    CSVReader r = CSVReader::FromText("key\tEnglish\tFrench\r\nhello\tHello\tBonjour\r\nshort\tOnly\n\n");
    // Rows are split at the line feed: three with text, one for the empty line, and one for the
    // empty rest after the last line feed.
    ASSERT_EQ(r.cellRows.size(), 5u) << "the trailing line feeds make rows too";
    EXPECT_EQ(r.GetValue({1, SheetCollumns::A}), "key");
    EXPECT_EQ(r.GetValue({1, SheetCollumns::C}), "French\r") << "nothing is trimmed";
    // GetValue counts rows from 1 while cellRows counts from 0, so this is the row that is read as
    // row 3 below.
    EXPECT_EQ(r.GetValue({2, SheetCollumns::B}), "Hello");
    // A row with fewer cells than its header: the missing cells read empty.
    EXPECT_EQ(r.cellRows[2].size(), 2u);
    EXPECT_EQ(r.GetValue({3, SheetCollumns::B}), "Only");
    EXPECT_EQ(r.GetValue({3, SheetCollumns::C}), "");
    EXPECT_EQ(r.GetValue({4, SheetCollumns::A}), "");
    EXPECT_EQ(r.GetValue({9, SheetCollumns::A}), "") << "a row past the table";
    EXPECT_EQ(r.GetValue({0, SheetCollumns::A}), "");
    // Two tabs in a row enclose an empty cell, which must be kept so that later cells stay in
    // their columns.
    EXPECT_EQ(CSVReader::FromText("a\t\tc").cellRows[0], (std::vector<std::string>{"a", "", "c"}));
}

}  // namespace
