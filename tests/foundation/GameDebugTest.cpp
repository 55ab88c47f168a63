// The log console: opened by the backquote key, repeats listed once, a line's detail, clearing, and a
// single console for the whole run.
#include "FoundationFixture.h"

#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "foundation/GameDebug.h"

using namespace foundation_test;
using namespace redoubt;

namespace {

// Drives the log console the way a player would, through key presses and taps, and reads the
// result from the console object and from the UI paths under log_console. The console does not
// exist until a key press or Toggle makes it, so each test opens it before touching Instance().
class GameDebugTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        Log::Init();
        Load("FoundationGallery");
        Frames(1);
    }
    // Counts entries whose text and type both match exactly; the stack trace is ignored, so
    // entries differing only there add up. Instance() is dereferenced unchecked, so the console
    // must already exist.
    int Listed(const std::string& text, LogType type) {
        int n = 0;
        for (auto& m : GameDebug::Instance()->listMessage) n += m.message == text && m.logType == type;
        return n;
    }
};

TEST_F(GameDebugTest, TheBackquoteOpensAndClosesTheConsole) {
    EXPECT_EQ(GameDebug::Instance(), nullptr) << "made on first use";
    Key("`");
    ASSERT_NE(GameDebug::Instance(), nullptr);
    EXPECT_TRUE(GameDebug::Instance()->show);
    EXPECT_TRUE(Shown("log_console/Panel"));
    Key("`");
    // Closing only hides the console: the instance is still there to be asked.
    EXPECT_FALSE(GameDebug::Instance()->show);
    EXPECT_FALSE(Shown("log_console/Panel"));
    Key("`");
    TapOn("log_console/Panel/Bar/Close");
    EXPECT_FALSE(GameDebug::Instance()->show);
}

TEST_F(GameDebugTest, RepeatsAreListedOnce) {
    GameDebug::Toggle(scene());
    // One hundred equal warnings collapse into one entry, while the single error with the same
    // text gets its own.
    for (int i = 0; i < 100; ++i) spdlog::warn("Shield generator offline");
    spdlog::error("Shield generator offline");
    Frames(1);
    EXPECT_EQ(Listed("Shield generator offline", LogType::warning), 1);
    EXPECT_EQ(Listed("Shield generator offline", LogType::error), 1) << "another type is another message";
    // Three adds leave two entries, because the third repeats the second in type, text and trace.
    GameDebug::Instance()->Add({LogType::log, "same text", "trace one"});
    GameDebug::Instance()->Add({LogType::log, "same text", "trace two"});
    GameDebug::Instance()->Add({LogType::log, "same text", "trace two"});
    EXPECT_EQ(Listed("same text", LogType::log), 2) << "another stack trace too";
}

TEST_F(GameDebugTest, PressingALineShowsItAndClearEmptiesBoth) {
    GameDebug::Toggle(scene());
    // Drops whatever was logged while starting up, so that the size check below can expect exactly
    // one entry.
    GameDebug::Instance()->Clear();
    spdlog::error("Reactor core unstable");
    Frames(2);
    ASSERT_EQ(GameDebug::Instance()->listMessage.size(), 1u);
    TapOn("log_console/Panel/List/Content/log_row");
    EXPECT_NE(GameDebug::Instance()->describeLog.find("Reactor core unstable"), std::string::npos);
    // The detail text is checked a frame after describeLog, which the tap has already filled.
    Frames(1);
    EXPECT_NE(Find("log_console/Panel/Detail/Text")->Get<engine::Text>()->text.find("Reactor core unstable"),
              std::string::npos);
    TapOn("log_console/Panel/Bar/Clear");
    EXPECT_TRUE(GameDebug::Instance()->listMessage.empty());
    EXPECT_TRUE(GameDebug::Instance()->describeLog.empty());
    Frames(1);
    EXPECT_FALSE(Shown("log_console/Panel/List/Content/log_row")) << "its row is put away";
}

TEST_F(GameDebugTest, OneConsoleLivesAcrossScenes) {
    GameDebug::Toggle(scene());
    // Kept to compare addresses later: the scene change must leave this same object in place, with
    // its list.
    GameDebug* first = GameDebug::Instance();
    spdlog::info("Before the change");
    Frames(1);
    Load("UiGallery");
    Frames(1);
    EXPECT_EQ(GameDebug::Instance(), first);
    EXPECT_EQ(Listed("Before the change", LogType::log), 1);
    // A second console removes itself.
    GameObject* other = Content::Get().Instantiate(scene(), GameDebug::kTemplate);
    Frames(1);
    EXPECT_FALSE(Scene::IsAlive(other->id()));
    EXPECT_EQ(GameDebug::Instance(), first);
}

}  // namespace
