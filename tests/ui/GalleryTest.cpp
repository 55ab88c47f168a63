// The theme, the widget templates and a whole board: content that checks clean, styles that content
// overrides, and what the driver sees of it.
#include "UiTest.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiQuery.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace uitest;

namespace {

// Checks the theme and the widget templates as content, then the gallery scene as the driver sees
// it. Content and Theme are shared by the whole program and Content keeps a growing list of
// errors, so tests note its size beforehand and look only at what was added, and the one that
// swaps the content folder puts the real one back. Find picks a control by name from the list
// UiQuery gives, and the last test taps at the screen positions in that list to show that they can
// be trusted to land.
const ButtonInfo* Find(const std::vector<ButtonInfo>& all, const std::string& name) {
    // The first match wins, and the pointer leads into the caller's list, so it is good only as
    // long as that list lives unchanged.
    for (auto& b : all)
        if (b.name == name) return &b;
    return nullptr;
}

}  // namespace

TEST(Gallery, ThemeTemplatesAndBoardCheckClean) {
    auto e = MakeEngine();
    for (auto& err : Theme::Get().Check()) ADD_FAILURE() << err.ToString();
    for (auto& err : Content::Get().CheckAll()) ADD_FAILURE() << err.ToString();
    // Every template and the gallery, built and laid out, name only styles the theme has.
    size_t before = Content::Get().errors().size();
    GameObject* canvas = MakeCanvas(e->scene());
    for (auto& name : Content::Get().TemplateNames("ui/")) EXPECT_TRUE(Content::Get().Instantiate(e->scene(), name, canvas)) << name;
    e->Frame();
    ASSERT_TRUE(e->LoadSceneNow("UiGallery"));
    e->Step(0.1);
    // Errors listed before the templates were built are passed over; only those that building and
    // laying out added count here.
    for (size_t i = before; i < Content::Get().errors().size(); ++i) ADD_FAILURE() << Content::Get().errors()[i].ToString();
    Color cyan;
    ASSERT_TRUE(Theme::Get().FindColor("cyan", cyan));
    EXPECT_EQ(cyan, Color::Hex(0x4cc3ee));
    EXPECT_EQ(Theme::Get().FontFile("bold"), "Play-Bold.ttf");
}

TEST(Gallery, EveryThemeErrorNamesItsLine) {
    auto e = MakeEngine();
    // The process id in the name keeps runs at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("theme-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "ui");
    std::ofstream(dir / "ui/theme.yaml") << "colors:\n  text: \"#ffffff\"\n  dim: grey\nsizes:\n  body: 20\n  small: big\n"
                                            "fonts: {}\nstyles:\n  body:\n"
                                            "    Text: {fontSize: $body, color: $nosuch, wheels: 3}\n    Frob: {}\n";
    Content::Get().SetRoots(dir, BuiltGenDir());
    std::vector<std::string> told;
    for (auto& err : Theme::Get().Check()) told.push_back(err.ToString());
    // The real folders come back, and the theme is read anew from them, before anything is
    // compared, so a failure below does not leave the broken theme to later tests.
    Content::Get().SetRoots(BuiltContentDir(), BuiltGenDir());
    Theme::Get().Reload();
    std::filesystem::remove_all(dir);
    // Only the start of each message is compared, so the wording after it may change, but the file
    // and line may not.
    for (const char* expected : {"ui/theme.yaml:3: colour 'dim'", "ui/theme.yaml:6: size 'small': expected a number",
                                 "ui/theme.yaml:10: no colour or size named 'nosuch'",
                                 "ui/theme.yaml:10: style 'body' for Text: unknown field 'wheels'",
                                 "ui/theme.yaml:11: style 'body': unknown component 'Frob'"})
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](auto& t) { return t.rfind(expected, 0) == 0; }))
            << expected << " not among " << ::testing::PrintToString(told);
}

TEST(Gallery, AStyleFillsOnlyWhatContentLeftAtItsDefaults) {
    auto e = MakeEngine();
    Scene& s = e->scene();
    GameObject* canvas = MakeCanvas(s);
    auto text = [&](const char* name) {
        // The style is only named here; it takes effect at the layout below, after the tests have
        // set their own values.
        auto* t = Element(s, canvas, name, RectTransform::Anchor::center, {0, 0}, {300, 60})->Add<Text>();
        t->style = "title";
        t->text = name;
        return t;
    };
    Text* plain = text("Plain");
    Text* big = text("Big");
    // Differs from the default of 20, which is how the style can tell that content chose it.
    big->fontSize = 40;
    size_t errorsBefore = Content::Get().errors().size();
    Text* typo = text("Typo");
    // Replaces the good name before any layout has used it, so no part of "title" reaches this
    // text.
    typo->style = "titel";
    canvas->Get<Canvas>()->Layout();
    EXPECT_EQ(plain->fontSize, 32);
    EXPECT_EQ(plain->font, "bold");
    EXPECT_EQ(plain->outlineWidth, 2);
    EXPECT_EQ(big->fontSize, 40);  // content's own value stays
    EXPECT_EQ(big->font, "bold");
    // An unknown style changes nothing, and the text keeps the default size.
    EXPECT_EQ(typo->fontSize, 20);
    ASSERT_EQ(Content::Get().errors().size(), errorsBefore + 1);  // reported once, however often laid out
    canvas->Get<Canvas>()->Layout();
    EXPECT_EQ(Content::Get().errors().size(), errorsBefore + 1);
    EXPECT_NE(Content::Get().errors().back().message.find("titel"), std::string::npos);
}

TEST(Gallery, OverridesInAnInstanceStayOutOfItsTemplate) {
    auto e = MakeEngine();
    ASSERT_TRUE(e->LoadSceneNow("UiGallery"));  // its pause button relabels a round button
    EXPECT_EQ(e->scene().Find("Hud/Pause/Label")->Get<Text>()->text, "❚❚");
    // Made after the gallery has put its own label on a round button; a label written into the
    // template itself would show up here.
    GameObject* fresh = Content::Get().Instantiate(e->scene(), "ui/round_button");
    EXPECT_EQ(fresh->Find("Label")->Get<Text>()->text, "✕");
    EXPECT_EQ(e->scene().Find("Board/Armory/Close/Label")->Get<Text>()->text, "✕");
}

TEST(Gallery, TheDriverSeesWhatAPlayerWouldReach) {
    auto e = MakeEngine();
    ASSERT_TRUE(e->LoadSceneNow("UiGallery"));
    e->Step(0.5);
    Scene& s = e->scene();
    auto controls = UiQuery::TappableControls(s);

    const ButtonInfo* upgrade = Find(controls, "Upgrade");
    ASSERT_TRUE(upgrade);
    EXPECT_EQ(upgrade->path, "Board/Armory/Upgrade");
    EXPECT_EQ(upgrade->label, "UPGRADE  ◆ 180");
    EXPECT_EQ(upgrade->actions, (std::vector<std::string>{"Armory.Upgrade"}));
    for (const char* name : {"Close", "Cancel", "Music", "Effects", "Numbers", "Name", "Gatling", "Tesla"})
        EXPECT_TRUE(Find(controls, name)) << name;
    // The heads-up display lies under the board's scrim: nothing of it is in reach.
    for (const char* name : {"Pause", "Speed", "NextWave"}) EXPECT_FALSE(Find(controls, name)) << name;

    // Nothing tappable is under 44 units, no text under 14 or spilling out.
    for (auto* c : s.FindObjectsOfType<Selectable>()) {
        // The shorter side decides: a control 200 wide and 40 high would fail.
        Rect r = c->gameObject().Get<RectTransform>()->rect();
        EXPECT_GE(std::min(r.w, r.h), 44) << c->gameObject().Path();
    }
    for (auto* t : s.FindObjectsOfType<Text>()) EXPECT_GE(t->shownSize(), Text::kMinSize) << t->gameObject().Path();
    auto texts = UiQuery::VisibleTexts(s);
    bool title = false;
    for (auto& t : texts) {
        EXPECT_FALSE(t.overflows) << t.path;
        // The text is taken as the player reads it, so a tag of its markup must not show.
        EXPECT_EQ(t.text.find('<'), std::string::npos) << t.path;
        title = title || (t.text == "ARMORY" && t.path == "Board/Armory/Title");
    }
    EXPECT_TRUE(title);

    // A tap where the driver says lands: the board closes, and the display comes within reach.
    int upgrades = 0;
    // Added behind whatever the button does already, so the count shows that the tap arrived, not
    // what an upgrade does.
    s.Find("Board/Armory/Upgrade")->Get<Button>()->onClick.push_back([&] { ++upgrades; });
    // The test closes the board itself, which takes the scrim away with it.
    s.Find("Board/Armory/Close")->Get<Button>()->onClick.push_back([&] { s.Find("Board")->SetActive(false); });
    // The position comes from the list made before the handlers were added; nothing has moved
    // since.
    uitest::Pointer{*e}.Tap(upgrade->screen);
    EXPECT_EQ(upgrades, 1);
    uitest::Pointer{*e}.Tap(Find(controls, "Close")->screen);
    // Asked for again, as the first list still describes the screen with the board open.
    auto after = UiQuery::TappableControls(s);
    EXPECT_TRUE(Find(after, "Pause"));
    EXPECT_FALSE(Find(after, "Upgrade"));
}
