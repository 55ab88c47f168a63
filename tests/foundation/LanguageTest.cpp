// Localization: the shipped tables are complete, the table format's rules, fallbacks, the first language
// from the system's, labels and the currency icons.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FoundationDriver.h"
#include "engine/content/Content.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"
#include "foundation/Language.h"
#include "foundation/SavePrefs.h"
#include "foundation/SavedFixture.h"
#include "engine/core/Version.h"

using namespace redoubt;
using namespace redoubt::language;
using namespace redoubt::testing;

namespace {

// Read as binary so that carriage returns and tabs arrive unchanged. A file that cannot be opened
// gives an empty text, which the caller has to check.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives each test its own saved store, a system language it can switch, and small tables made from
// text. LanguageManager is shared by the whole process, so whatever is set on it here is taken
// back in TearDown.
class LanguageTest : public SavedStore {
protected:
    void SetUp() override {
        SavedStore::SetUp();
        LanguageManager::Reload();
        // Reads the member at each call, so a test changes the system's language by assigning
        // system, even halfway through.
        LanguageManager::systemLanguage = [this] { return system; };
    }
    void TearDown() override {
        // The manager was given the address of the assets member and a function holding this; both
        // must be gone before the fixture is destroyed.
        LanguageManager::UseAssets(nullptr);
        LanguageManager::systemLanguage = nullptr;
        LanguageManager::Reload();
        SavedStore::TearDown();
    }
    /// Tables of three languages made from text, as the asset would read them.
    LanguageAssets& Tables(const std::string& text) {
        // The process id keeps test programs running side by side from writing the same file.
        auto file = std::filesystem::temp_directory_path() / ("lang-test-" + std::to_string(::getpid()) + ".tsv");
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the tables are read. Binary mode keeps the line ends as the test wrote them.
        std::ofstream(file, std::ios::binary) << text;
        assets.textAssets = {file.string()};  // absolute: joined to the content folder it stays itself
        assets.languageDefault = "English";
        assets.regionDefaults = {{"de", "German"}, {"fr", "French"}};
        // Passes the fixture's own object, so a later Reload in a test can be followed by
        // UseAssets with the same tables.
        LanguageManager::UseAssets(&assets);
        return assets;
    }
    std::string system = "en";
    LanguageAssets assets;
};

// Works in two passes: first the raw files, whose rows must have as many cells as their header,
// then the loaded tables, in which each language is held against English.
TEST_F(LanguageTest, EveryShippedKeyHasATextInEveryLanguage) {
    engine::Content::Get().SetRoots(engine::BuiltContentDir(), engine::BuiltGenDir());
    const LanguageAssets* shipped = engine::Content::Get().Data<LanguageAssets>("LanguageAssets");
    ASSERT_NE(shipped, nullptr);
    ASSERT_FALSE(shipped->textAssets.empty());
    std::set<std::string> languages;
    for (auto& file : shipped->textAssets) {
        std::string text = ReadFile(engine::Content::Get().contentDir() / file);
        ASSERT_FALSE(text.empty()) << file;
        std::istringstream lines(text);
        std::string header;
        std::getline(lines, header);
        // Tabs separate the cells, so there is one more cell than there are tabs.
        size_t columns = std::count(header.begin(), header.end(), '\t') + 1;
        EXPECT_GE(columns, 6u) << "a key column, English and at least four more";
        // The header is row 1 and already read, so the row in a message is the line number in the
        // file.
        int row = 1;
        for (std::string line; std::getline(lines, line);) {
            ++row;
            if (line.empty()) continue;
            EXPECT_EQ(size_t(std::count(line.begin(), line.end(), '\t')) + 1, columns) << file << ":" << row << " " << line;
            EXPECT_EQ(line.find('"'), std::string::npos) << file << ":" << row << ": a double quote would vanish";
        }
    }
    // The outer key is the language, the inner one the text key.
    const Table& t = shipped->DictionaryLanguage();
    for (auto& [lang, texts] : t) languages.insert(lang);
    for (const char* must : {"English", "German", "French", "Spanish", "Russian"}) EXPECT_TRUE(languages.count(must)) << must;
    const auto& english = t.at("English");
    for (auto& [lang, texts] : t) {
        // Equal sizes, together with finding each English key below, mean that both languages have
        // the same keys and no extra ones.
        EXPECT_EQ(texts.size(), english.size()) << lang;
        for (auto& [key, text] : english) {
            auto it = texts.find(key);
            ASSERT_NE(it, texts.end()) << key << " has no " << lang;
            EXPECT_FALSE(it->second.empty()) << key << " in " << lang;
            // The placeholders a caller fills are in every language.
            for (int i = 0; i < 3; ++i) {
                // Checks that {0}, {1} and {2} each occur in both texts or in neither. Their order
                // and number may differ between languages.
                std::string ph = "{" + std::to_string(i) + "}";
                EXPECT_EQ(text.find(ph) != std::string::npos, it->second.find(ph) != std::string::npos)
                    << key << " " << ph << " in " << lang;
            }
        }
    }
    // The keys the foundation shows by name.
    for (const char* key : {"notice_canNotConnectToServer", "notice_notEnoughGold", "notice_notEnoughEnergy",
                            "notice_sceneMissing", "notice_signIn", "start_loadingData", "loading", "version",
                            "button_play", "comingSoon", "button_cancel"})
        EXPECT_TRUE(english.count(key)) << key;
}

TEST_F(LanguageTest, CellsBreakLinesDropQuotesAndKeepTheFirstOfADuplicate) {
    LogWatch log;
    // Some rows end in a carriage return and line feed, others in a line feed alone. The doubled
    // backslash puts a backslash and an n into the cell, not a real line break.
    Tables("key\tEnglish\tGerman\tFrench\r\n"
           "two\tfirst\\n[*]second\tzwei\tdeux\r\n"
           "quoted\tsay \"hi\"\tsag hallo\tdis salut\n"
           "  \t \n"
           "two\tagain\tnochmal\tencore\n");
    // The written \n and the [*] mark each become one line break, hence two in a row. The later
    // row with the same key changes nothing.
    EXPECT_EQ(LanguageManager::GetText("two", "English"), "first\n\nsecond");
    EXPECT_EQ(LanguageManager::GetText("quoted", "English"), "say hi");
    EXPECT_EQ(LanguageManager::GetText("two", "French"), "deux") << "the carriage return was trimmed";
    EXPECT_GE(log.Count("Exist key two"), 1);
}

TEST_F(LanguageTest, AShortRowFillsTheColumnsItHasAndTheRestFallBackToTheDefault) {
    LogWatch log;
    Tables("key\tEnglish\tGerman\tFrench\n"
           "full\tyes\tja\toui\n"
           "short\tonly English\t\t\n");
    EXPECT_EQ(LanguageManager::GetText("short", "English"), "only English");
    EXPECT_EQ(LanguageManager::GetText("short", "German"), "only English") << "no German text: the default's";
    EXPECT_EQ(LanguageManager::GetText("short", "French"), "only English");
    // One message for each empty cell, German and French.
    EXPECT_EQ(log.Count("the row of 'short' has no text for"), 2) << "both missing columns are logged";
    EXPECT_EQ(LanguageManager::GetText("full", "German"), "ja");
    // An unknown key gives a visible text naming it, not an empty one.
    EXPECT_EQ(LanguageManager::GetText("absent"), "Have no key absent");
}

// The order of choice is the saved language, then the region rule for the system's language, then
// languageDefault.
TEST_F(LanguageTest, TheFirstLanguageFollowsTheSystemUntilThePlayerChooses) {
    Tables("key\tEnglish\tGerman\tFrench\nhello\tHello\tHallo\tBonjour\n");
    system = "de";
    EXPECT_EQ(LanguageManager::language(), "German");
    EXPECT_EQ(LanguageManager::GetText("hello"), "Hallo");
    // As nothing is saved, a later change of the system's language still counts.
    EXPECT_FALSE(SavePrefs::HasKey("Language")) << "the first choice is not saved";
    int heard = 0;
    // The address of heard identifies the listener, and RemoveLanguageChanged takes the same one.
    // It must be removed before the local goes away, since the callback writes to it.
    LanguageManager::AddLanguageChanged(&heard, [&] { ++heard; });
    LanguageManager::SetLanguage("French");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(SavePrefs::GetString("Language"), "French") << "saved as plain text";
    // Stands in for a new start of the game: the choice has to come back from the saved text.
    LanguageManager::Reload();
    LanguageManager::UseAssets(&assets);
    system = "de";
    EXPECT_EQ(LanguageManager::GetText("hello"), "Bonjour") << "the player's choice wins over the system";
    LanguageManager::RemoveLanguageChanged(&heard);

    // A language saved by an older version and gone from the tables reads the default's texts.
    SavePrefs::SetString("Language", "Klingon");
    LanguageManager::Reload();
    LanguageManager::UseAssets(&assets);
    EXPECT_EQ(LanguageManager::GetText("hello"), "Hallo") << "the default is the system's rule, German here";
    // No Reload is needed: the default for a language without a table is worked out at the lookup,
    // so Hallo turns into Hello at once.
    system = "en";
    EXPECT_EQ(LanguageManager::GetText("hello"), "Hello");
    // No rule for the system's language: the default.
    SavePrefs::DeleteKey("Language");
    LanguageManager::Reload();
    LanguageManager::UseAssets(&assets);
    // regionDefaults holds only de and fr, so ja falls to languageDefault.
    system = "ja";
    EXPECT_EQ(LanguageManager::language(), "English");
}

// Runs a real game without the fixture above, so it sets and clears the system language itself.
TEST(LanguageLabelTest, ALabelShowsItsKeyFormattedAndFollowsTheLanguage) {
    Driver d(FreshGame("label"));
    Send(d, "scene Proof");
    LanguageManager::systemLanguage = [] { return std::string("en"); };
    auto* o = d.game().engine().scene().CreateObject("Label");
    auto* text = o->Add<engine::Text>();
    auto* label = o->Add<LanguageText>();
    label->key = "stage_mission_2";
    // The value fills {0} of the text, in whichever language is shown.
    label->keyFormats = {"5"};
    // The label fills its text during a frame. After that a change of language reaches it at once,
    // with no second frame before the German check.
    d.game().engine().Frame();
    EXPECT_EQ(text->text, "Win losing no more than 5 lives");
    LanguageManager::SetLanguage("German");
    EXPECT_EQ(text->text, "Gewinne mit höchstens 5 verlorenen Leben");
    // Puts the choice back to English, because the manager outlives this test.
    LanguageManager::SetLanguage("English");
    LanguageManager::systemLanguage = nullptr;
}

TEST(TextIconTest, TheCurrencyTagsAreTheTextsTheTablesEmbedAndShowTheirIcons) {
    EXPECT_EQ(TextIcon::gold, "<sprite name=\"gold\">");
    // 14 characters before the name, 4 for gold and 2 after it; the length must cover the whole
    // tag and nothing more.
    EXPECT_EQ(TextIcon::gold.size(), 20u);
    EXPECT_EQ(TextIcon::person, "<sprite name=\"person\">");
    Driver d(FreshGame("icons"));
    Send(d, "scene Proof");
    engine::Theme::Get().Reload();
    for (auto* tag : {"gold", "energy", "star", "battlePassPoint", "vipPoint", "money"}) {
        // The theme maps a tag to the name of its picture, which may differ from the tag. The
        // sprite itself is looked up under ui/.
        std::string picture = engine::Theme::Get().SpriteName(tag);
        EXPECT_TRUE(d.game().engine().renderer().HasSprite("ui/" + picture)) << tag << " → " << picture;
    }
    // The tag comes in as a value after the table was read, so its double quotes survive; quotes
    // inside a table cell would be dropped.
    EXPECT_EQ(Format(LanguageManager::GetText("notice_notEnoughGold"), {TextIcon::gold}),
              "Not enough gold <sprite name=\"gold\">.\nGet more in the shop?");
}

}  // namespace
