// The gallery board drawn offscreen, at the three screen shapes the game supports.
#include <filesystem>

#include "UiTest.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiQuery.h"
#include "engine/core/Version.h"

using namespace uitest;

// Loads the gallery in four window sizes (2560x1440 repeats the shape of 1280x720 at twice the
// size), saves a picture of each half a second in, and fails for any visible text that overflows.
TEST(BoardShot, GalleryDrawsAndFits) {
    for (auto [w, h] : {std::pair{1280, 720}, {960, 720}, {1680, 720}, {2560, 1440}}) {
        auto e = MakeEngine(w, h);
        ASSERT_TRUE(e->LoadSceneNow("UiGallery"));
        e->Step(0.5);
        std::string error;
        auto file = engine::BuiltGenDir().parent_path() / "shots" /
                    ("ui-gallery-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        ASSERT_TRUE(e->Shot(file, &error)) << error;
        EXPECT_TRUE(std::filesystem::exists(file));
        for (auto& t : UiQuery::VisibleTexts(e->scene())) EXPECT_FALSE(t.overflows) << t.path << ": " << t.text;
    }
}
