// Rich text, fonts with fallback, line breaking, auto-fit, and typing.
#include "UiTest.h"
#include "engine/text/Font.h"
#include "engine/text/RichText.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiQuery.h"

using namespace uitest;
using A = RectTransform::Anchor;

namespace engine {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of TextSpan. Without it a failed span comparison would show raw bytes. Fields at their default
// are left out: a span with only bold set prints as {'x' bold}.
inline void PrintTo(const TextSpan& s, std::ostream* os) {
    *os << "{'" << s.text << "'";
    if (s.color) *os << " color " << s.color->r << "," << s.color->g << "," << s.color->b << "," << s.color->a;
    if (s.size) *os << " size " << s.size;
    if (s.sizeScale != 1) *os << " x" << s.sizeScale;
    if (s.bold) *os << " bold";
    if (!s.sprite.empty()) *os << " sprite " << s.sprite;
    *os << "}";
}
}  // namespace engine

namespace {

TextSpan Span(std::string text) { return {std::move(text)}; }
TextSpan Colored(std::string text, uint32_t rgb) { return {std::move(text), Color::Hex(rgb)}; }

/// The text of each line of a layout, rebuilt from its glyphs.
std::vector<std::string> Lines(const TextLayout& l) {
    // A glyph belongs to the line whose baseline equals its pen.y exactly, with no tolerance, so
    // the two must hold the same float value. Text comes out in the order of the glyph array, and
    // a sprite, which has no character of its own, is written as '@'. A line without glyphs stays
    // an empty string.
    std::vector<std::string> out(l.lines.size());
    for (auto& g : l.glyphs)
        for (size_t i = 0; i < l.lines.size(); ++i)
            if (g.pen.y == l.lines[i].baseline) utf8::Append(out[i], g.sprite ? U'@' : g.c);
    for (auto& line : out)  // the spaces a line hangs past its end
        while (!line.empty() && line.back() == ' ') line.pop_back();
    return out;
}

// The tests pass a width of 0 to get text that breaks only at its own newlines, and a height of 0
// when the number of lines is not under test. With breakWords left false, splitting a word counts
// as an overflow.
TextLayout Layout(std::string_view text, float width, float height = 0, bool wrap = true,
                  TextAlign align = TextAlign::Left, bool breakWords = false) {
    // The fallback list is held by the shared Fonts object, so it is still in force after this
    // call. Its order matters, since the first face that has a character supplies it.
    Fonts::Get().SetFallbacks({"DejaVuSans.ttf", "DroidSansFallbackFull.ttf"});
    TextLayoutStyle st;
    st.face = Fonts::Get().Face("Play-Regular.ttf");
    st.boldFace = Fonts::Get().Face("Play-Bold.ttf");
    st.size = 20;
    return LayoutText(ParseRichText(text), st, TextBox{width, height, wrap, align, TextVAlign::Top, breakWords});
}

}  // namespace

TEST(RichText, ParsesItsTagsAndLeavesAnythingElseAsWritten) {
    // Returning false is how a name is refused. The parser then keeps the whole tag as text, which
    // the "nope" case below relies on.
    ColorResolver theme = [](std::string_view name, Color& c) {
        if (name != "amber") return false;
        c = Color::Hex(0xffcf4a);
        return true;
    };
    TextSpan big{"big"};
    big.size = 20;
    TextSpan wide{"x"};
    wide.sizeScale = 1.5f;
    TextSpan bold{"bold "}, boldRed{"red", Color::Hex(0xff0000)};
    bold.bold = boldRed.bold = true;
    TextSpan coin;
    coin.sprite = "icon_coin";
    // The last two digits of an eight-digit colour are its alpha: 0x80 is 128, and 128 / 255 is
    // about 0.502.
    TextSpan half{"half", Color::Hex(0x336699, 0x80 / 255.f)};
    struct Case {
        const char* markup;
        std::vector<TextSpan> want;
    };
    // Closing an inner tag brings back the outer style, so "c" in the nested case has the colour
    // of "a" again. A refused opening tag leaves its closing tag as text too, and all of it stays
    // in one span with the words around it rather than being cut into pieces.
    for (auto& c : std::vector<Case>{
             {"plain text", {Span("plain text")}},
             {"<color=#ffcc00>gold</color> bar", {Colored("gold", 0xffcc00), Span(" bar")}},
             {"<color=#336699>a<color=#ff0000>b</color>c</color>",
              {Colored("a", 0x336699), Colored("b", 0xff0000), Colored("c", 0x336699)}},
             {"<color=#33669980>half</color>", {half}},
             {"<size=20>big</size>", {big}},
             {"<size=150%>x</size>", {wide}},
             {"<b>bold <color=#ff0000>red</color></b>", {bold, boldRed}},
             {"<sprite name=icon_coin> 425", {coin, Span(" 425")}},
             {"<sprite=icon_coin> 425", {coin, Span(" 425")}},
             {"<color=amber>◆</color>", {Colored("◆", 0xffcf4a)}},
             {"a < b and <i>c</i>", {Span("a < b and <i>c</i>")}},
             {"<color=nope>x</color>", {Span("<color=nope>x</color>")}},
             {"<color=#12345>x", {Span("<color=#12345>x")}},
             {"<size=-3>x</size>", {Span("<size=-3>x</size>")}},
             {"unclosed <b", {Span("unclosed <b")}},
         }) {
        EXPECT_EQ(ParseRichText(c.markup, theme), c.want) << c.markup;
    }
    // Stripping drops a sprite altogether, with no placeholder, while characters outside the tags,
    // spaces included, are kept.
    EXPECT_EQ(StripMarkup("<color=#ffcc00>◆</color> <b>100</b>"), "◆ 100");
    EXPECT_EQ(StripMarkup("<sprite name=icon_coin>425 <size=18>WAVE</size>"), "425 WAVE");
}

TEST(Fonts, EachGlyphComesFromTheFirstFaceThatHasIt) {
    Fonts& f = Fonts::Get();
    // The test sets no fallback list of its own, so the face order it checks is the one in force
    // after this reload.
    Theme::Get().Reload();
    int play = f.Face("Play-Regular.ttf"), dejavu = f.Face("DejaVuSans.ttf"), droid = f.Face("DroidSansFallbackFull.ttf");
    // Glyph reports -1 when no face has the character. A face that failed to load must therefore
    // stop the test here, or its negative handle could match that answer below.
    ASSERT_GE(play, 0);
    ASSERT_GE(dejavu, 0);
    ASSERT_GE(droid, 0);
    struct Case {
        char32_t c;
        int face;
    };
    // The Cyrillic letter is found in the requested face, so no fallback is used for it. The heart
    // needs the second face, and the ideograph and the kana need the third.
    for (Case c : {Case{U'A', play}, {U'Ж', play}, {U'♥', dejavu}, {U'中', droid}, {U'の', droid}}) {
        GlyphMetrics g = f.Glyph(play, 20, c.c);
        EXPECT_EQ(g.face, c.face) << uint32_t(c.c);
        EXPECT_GT(g.advance, 0);
    }
    EXPECT_EQ(f.Glyph(play, 20, 0x10FFFD).face, -1);  // nobody has it
    FontMetrics m = f.Metrics(play, 40);
    EXPECT_GT(m.ascent, 25);
    EXPECT_GT(m.lineSkip, m.ascent);
}

TEST(TextLayout, BreaksLinesAtSpacesBetweenIdeographsAndInsideLongWords) {
    TextLayout para = Layout("Twin barrels that shred light armour.", 160);
    EXPECT_EQ(Lines(para), (std::vector<std::string>{"Twin barrels that", "shred light", "armour."}));
    for (auto& l : para.lines) EXPECT_LE(l.width, 160);
    EXPECT_FALSE(para.overflows);

    TextLayout forced = Layout("one\n\ntwo", 0);
    EXPECT_EQ(Lines(forced), (std::vector<std::string>{"one", "", "two"}));
    // The line between two breaks has no glyphs to measure, yet it must be as high as a line with
    // text, or blank lines would collapse.
    EXPECT_FLOAT_EQ(forced.lines[1].height, forced.lines[0].height);

    // No space to break at: between characters, and a split word is an overflow unless the text allows it
    // (what players type); a break after a hyphen or a slash is no split, but a count such as "0/3" stays whole.
    TextLayout word = Layout("Supercalifragilistic", 80);
    EXPECT_GE(word.lines.size(), 3u);
    for (auto& l : word.lines) EXPECT_LE(l.width, 80);
    EXPECT_TRUE(word.overflows);
    // The same word at the same width as above. Only the last argument differs, so the flag
    // changes because splitting is allowed, not because the text fits better.
    EXPECT_FALSE(Layout("Supercalifragilistic", 80, 0, true, TextAlign::Left, true).overflows);
    EXPECT_FALSE(Layout("twin-barrelled", 100).overflows);
    // The break must fall at the space. A break after the slash would leave "Video 10/" on the
    // first line.
    EXPECT_EQ(Lines(Layout("Video 10/30", 95)), (std::vector<std::string>{"Video", "10/30"}));

    TextLayout cjk = Layout("防御塔升级完成了", 70);
    EXPECT_GE(cjk.lines.size(), 2u);
    // This text has no spaces to drop at a break, so the joined lines must give back the source
    // exactly, with no character lost or repeated.
    std::string joined;
    for (auto& s : Lines(cjk)) joined += s;
    EXPECT_EQ(joined, "防御塔升级完成了");
    for (auto& l : cjk.lines) EXPECT_LE(l.width, 70);

    // Spaces inside a line keep their room; those at a break are dropped.
    EXPECT_GT(Layout("a  b", 0).glyphs[3].pen.x, Layout("a b", 0).glyphs[2].pen.x);
    TextLayout broken = Layout("aaaa     bbbb", 60);
    ASSERT_EQ(broken.lines.size(), 2u);
    // Measured from the start of its line, the last "b" must stand where it stands in "bbbb"
    // alone. If any of the five spaces had moved down to the second line, it would be further
    // right.
    EXPECT_EQ(broken.glyphs.back().pen.x - broken.lines[1].x, Layout("bbbb", 0).glyphs.back().pen.x);
}

TEST(TextLayout, AlignsLinesAndTellsWhenTheyDoNotFit) {
    TextLayout left = Layout("Hi", 200), centre = Layout("Hi", 200, 0, true, TextAlign::Center),
               right = Layout("Hi", 200, 0, true, TextAlign::Right);
    float w = left.lines[0].width;
    EXPECT_EQ(left.lines[0].x, 0);
    // Half the free width lies on each side. The tolerance of 0.5 leaves room for a start rounded
    // to a whole pixel.
    EXPECT_NEAR(centre.lines[0].x, (200 - w) / 2, 0.5);
    EXPECT_NEAR(right.lines[0].x + w, 200, 0.01);

    EXPECT_TRUE(Layout("one two three four five six", 60, 30).overflows);  // too many lines
    // The height of 100 is ample and wrapping is off, so it is the width alone that raises the
    // flag.
    EXPECT_TRUE(Layout("a long line that will not wrap", 60, 100, false).overflows);
    EXPECT_FALSE(Layout("fits", 60, 30).overflows);
    EXPECT_FALSE(Layout("fits\n", 60, 30).overflows) << "the empty line after a last break holds nothing";
    // A sprite takes room like a glyph.
    TextLayout coin = Layout("<sprite name=icon_coin>425", 0);
    EXPECT_EQ(Lines(coin), (std::vector<std::string>{"@425"}));
    // Glyph 0 is the sprite and glyph 1 is the "4", so its pen position shows how far the sprite
    // moved the line on.
    EXPECT_GT(coin.glyphs[1].pen.x, 15);
}

TEST(TextComponent, AutoFitShrinksToFitAndFlagsWhatStillDoesNot) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = MakeCanvas(s);
    // All elements share one position and differ by name, because the lookup further down goes by
    // path. Overlapping does no harm here, as each text is laid out in its own rectangle.
    auto text = [&](const char* name, Vec2 size, std::string body, float fontSize, bool autoFit) {
        GameObject* o = Element(s, canvas, name, A::topLeft, {10, 10}, size);
        auto* t = o->Add<Text>();
        t->text = std::move(body);
        t->fontSize = fontSize;
        t->autoFit = autoFit;
        return t;
    };
    Text* fits = text("Fits", {400, 60}, "UPGRADE", 40, true);
    Text* shrinks = text("Shrinks", {160, 40}, "UPGRADE TOWER", 40, true);
    Text* never = text("Never", {60, 20}, "This will never fit in here at all", 40, true);
    Text* small = text("Small", {200, 40}, "tiny", 9, false);
    Text* spills = text("Spills", {100, 30}, "<color=#ff0000>far too long</color> for this", 24, false);
    // The shown sizes and overflow flags are read after this pass, so the five texts must be
    // complete before it.
    canvas->Get<Canvas>()->Layout();

    EXPECT_EQ(fits->shownSize(), 40);
    EXPECT_LT(shrinks->shownSize(), 40);
    EXPECT_GE(shrinks->shownSize(), 14);
    EXPECT_FALSE(shrinks->overflows());
    // Shrinking stops at the minimum size even if the text is still too long, and the overflow
    // flag then tells of it.
    EXPECT_EQ(never->shownSize(), Text::kMinSize);
    EXPECT_TRUE(never->overflows());
    EXPECT_EQ(small->shownSize(), Text::kMinSize);  // nothing draws under 14
    EXPECT_TRUE(spills->overflows());

    // The driver's view: plain text, where it is drawn, and whether it overflows.
    auto infos = UiQuery::VisibleTexts(s);
    auto find = [&](const std::string& path) {
        // An unlisted path gives an empty TextInfo instead of a crash, and the comparison of its
        // text then fails.
        for (auto& i : infos)
            if (i.path == path) return i;
        return TextInfo{};
    };
    TextInfo sp = find("Canvas/Spills");
    EXPECT_EQ(sp.text, "far too long for this");
    EXPECT_TRUE(sp.overflows);
    EXPECT_GT(sp.rect.h, 30);  // its lines reach below its rectangle
    TextInfo f = find("Canvas/Fits");
    EXPECT_FALSE(f.overflows);
    EXPECT_NEAR(f.rect.y + f.rect.h / 2, 40, 1);  // middle of a 60 high box at 10
    EXPECT_GE(f.rect.x, 10);
    // A text with nothing to read, or invisible, is not reported.
    text("Empty", {100, 30}, "  ", 20, false);
    text("Faded", {100, 30}, "gone", 20, false)->color.a = 0;
    EXPECT_EQ(UiQuery::VisibleTexts(s).size(), infos.size());
}

TEST(TextComponent, NoLetterIsDrawnUnder14PixelsOnAScreenSmallerThanTheReference) {
    // This setting is static and outlives the engine, so the test puts it back to zero at its end.
    // No ASSERT may be added in between: it would return early and leave the small screen to the
    // tests that follow.
    Canvas::layoutSize = {960, 600};  // the interface drawn at 5/6 of its size
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = MakeCanvas(s);
    auto text = [&](const char* name, Vec2 size, std::string body, float fontSize, float minSize) {
        auto* t = Element(s, canvas, name, A::topLeft, {10, 10}, size)->Add<Text>();
        t->text = std::move(body);
        t->fontSize = fontSize;
        // A minSize of 0 doubles as the switch that turns auto-fit off.
        t->autoFit = minSize > 0;
        t->minSize = minSize;
        return t;
    };
    Text* plain = text("Plain", {300, 40}, "Level", 15, 0);
    Text* fitted = text("Fitted", {60, 30}, "Strongest of all", 24, 14);
    Text* span = text("Span", {300, 40}, "<size=10>small</size> print", 20, 0);
    Text* roomy = text("Roomy", {300, 40}, "Level", 30, 0);
    canvas->Get<Canvas>()->Layout();
    // Scaled by 5/6, the size 15 would show at 12.5 pixels and the size 10 span at about 8.3. Both
    // are raised to 14, so the floor holds on the screen and for each span, not just for the font
    // size of the component.
    for (Text* t : {plain, fitted, span}) EXPECT_NEAR(t->smallestOnScreen(), 14, 0.01f) << t->gameObject().name;
    EXPECT_TRUE(fitted->overflows());  // too long even at the floor, and said so
    EXPECT_NEAR(roomy->smallestOnScreen(), 25, 0.01f);  // above the floor it keeps its proportion
    for (auto& i : UiQuery::VisibleTexts(s)) EXPECT_GE(i.size, 13.99f) << i.path;
    Canvas::layoutSize = {0, 0};
}

TEST(TextInput, TypesAndDeletesWholeCharactersThenSubmits) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = MakeCanvas(s);
    GameObject* field = Content::Get().Instantiate(s, "ui/text_input", canvas);
    ASSERT_TRUE(field);
    auto* input = field->Get<TextInput>();
    input->maxLength = 6;
    std::vector<std::string> submitted;
    input->onSubmit.push_back([&](const std::string& t) { submitted.push_back(t); });
    auto type = [&](std::string text) {
        e->input().Push({InputEvent::Text, 0, {}, 0, std::move(text)});
        e->Frame();
    };
    auto key = [&](const char* k) {
        // Down and up go into the same frame, so no key is still held when the next call starts.
        e->input().Push({InputEvent::KeyDown, 0, {}, 0, k});
        e->input().Push({InputEvent::KeyUp, 0, {}, 0, k});
        e->Frame();
    };
    e->Frame();
    Vec2 centre = field->Get<RectTransform>()->hitRect().Center();
    GameObject* placeholder = field->Find("Placeholder");
    Text* shown = field->Find("Text")->Get<Text>();

    type("ignored");  // not focused yet
    EXPECT_EQ(input->text, "");
    EXPECT_TRUE(placeholder->activeSelf());
    uitest::Pointer{*e}.Tap(centre);
    EXPECT_TRUE(input->focused());
    type("Жук");
    type("中");
    EXPECT_EQ(input->text, "Жук中");
    EXPECT_EQ(shown->text, "Жук中");
    EXPECT_FALSE(placeholder->activeSelf());
    key("Backspace");
    EXPECT_EQ(input->text, "Жук");  // one character, three bytes
    key("Backspace");
    EXPECT_EQ(input->text, "Жу");
    // Two letters are left and these four characters fill the limit of 6, so nothing of "more"
    // gets in afterwards. In bytes the text is already 8 long, as each Cyrillic letter takes two.
    type("<b>x");  // the limit counts characters; markup is shown as typed
    EXPECT_EQ(input->text, "Жу<b>x");
    type("more");
    EXPECT_EQ(utf8::Count(input->text), 6u);
    EXPECT_EQ(UiQuery::VisibleTexts(s).front().text, "Жу<b>x");

    // The caret blinks while focused.
    int on = 0;
    // showCaret counts as 0 or 1, so the sum is the number of frames with a visible caret. The
    // bounds sit around half of 60 and leave slack for the phase in which the blinking starts.
    for (int i = 0; i < 60; ++i) {
        e->Frame();
        on += shown->showCaret;
    }
    EXPECT_GT(on, 20);
    EXPECT_LT(on, 40);

    key("Return");
    EXPECT_EQ(submitted, (std::vector<std::string>{"Жу<b>x"}));
    EXPECT_FALSE(input->focused());
    EXPECT_FALSE(shown->showCaret);

    // Focus again, then a tap elsewhere takes it away.
    uitest::Pointer{*e}.Tap(centre);
    EXPECT_TRUE(input->focused());
    // The point must lie inside the default 1280 by 720 window and outside the field.
    uitest::Pointer{*e}.Tap({1200, 700});
    type("z");
    EXPECT_FALSE(input->focused());
    // Six rounds are enough for the six characters the limit allows. Each round taps first because
    // Backspace reaches the field only while it has focus.
    for (int i = 0; i < 6; ++i) {
        uitest::Pointer{*e}.Tap(centre);
        key("Backspace");
    }
    EXPECT_EQ(input->text, "");
    EXPECT_TRUE(placeholder->activeSelf());
}
