// The foundation gallery driven as a player would, through the driver: every piece reached by a tap,
// drawn at the screen shapes the game supports, with no text overflowing and nothing tappable too small.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "drive/Driver.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiQuery.h"
#include "engine/core/Version.h"

using namespace redoubt;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The driver writes pictures only under its working folder or the player's folder: the tests' pictures go
// under the working folder.
fs::path Shots() { return fs::current_path() / "shots"; }

class Gallery {
public:
    Gallery(int w, int h) : folder_(fs::temp_directory_path() / ("gallery-test-" + std::to_string(::getpid()))) {
        GameOptions o;
        o.data = folder_;
        o.width = w;
        o.height = h;
        engine::Log::ClearErrors();  // earlier tests in this program may have logged some
        d_ = std::make_unique<Driver>(o);
        EXPECT_TRUE(Ask("scene FoundationGallery")["ok"].get<bool>());
        Ask("step 0.5");
    }
    ~Gallery() {
        d_.reset();
        fs::remove_all(folder_);
    }
    json Ask(const std::string& cmd) { return json::parse(d_->Execute(cmd)); }
    /// Taps the control whose path ends with `name`, as `buttons` lists it; false when none is tappable.
    bool Tap(const std::string& name) {
        json buttons = Ask("buttons")["buttons"];
        for (auto& b : buttons)
            if (b["path"].get<std::string>().ends_with(name)) {
                Ask(TapAt(b["screen"][0].get<float>(), b["screen"][1].get<float>()));
                return true;
            }
        return false;
    }
    bool HasText(const std::string& text) {
        json texts = Ask("texts")["texts"];
        for (auto& t : texts)
            if (t["text"] == text) return true;
        return false;
    }
    /// No text overflows and every control a tap reaches is at least 44 reference units each way.
    void ExpectTidy(const std::string& where) {
        auto& scene = d_->game().engine().scene();
        for (auto& t : engine::UiQuery::VisibleTexts(scene)) EXPECT_FALSE(t.overflows) << where << ": " << t.path;
        float scale = engine::Canvas::ScreenSize().y / engine::Canvas::kReferenceHeight;
        for (auto& b : engine::UiQuery::TappableControls(scene)) {
            auto* rt = scene.Find(b.path)->Get<engine::RectTransform>();
            EXPECT_GE(rt->hitRect().w / scale, 44.f) << where << ": " << b.path;
            EXPECT_GE(rt->hitRect().h / scale, 44.f) << where << ": " << b.path;
        }
    }
    void Shot(const std::string& name) {
        fs::create_directories(Shots());
        EXPECT_TRUE(Ask("shot " + (Shots() / name).string())["ok"].get<bool>());
    }
    static std::string TapAt(float x, float y) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "tap %g %g", x, y);
        return buf;
    }

private:
    fs::path folder_;
    std::unique_ptr<Driver> d_;
};

TEST(FoundationGallery, EveryPieceIsReachedByTapsAndLooksFinished) {
    for (auto [w, h] : {std::pair{1280, 720}, {960, 720}, {1680, 720}}) {
        std::string size = std::to_string(w) + "x" + std::to_string(h);
        Gallery g(w, h);
        g.ExpectTidy(size + " menu");

        ASSERT_TRUE(g.Tap("Panel/Notice"));
        g.Ask("step 0.4");
        EXPECT_TRUE(g.HasText("The relay tower is back online. Supplies reach the front again."));
        g.ExpectTidy(size + " notice");
        g.Shot("foundation-notice-" + size + ".png");
        ASSERT_TRUE(g.Tap("BoardNotice/Frame/OK"));
        EXPECT_FALSE(g.Tap("BoardNotice/Frame/OK")) << "the notice closed";

        ASSERT_TRUE(g.Tap("Panel/Confirm"));
        g.Ask("step 0.4");
        g.ExpectTidy(size + " confirmation");
        g.Shot("foundation-confirm-" + size + ".png");
        ASSERT_TRUE(g.Tap("BoardConfirm/Frame/OK"));
        EXPECT_TRUE(g.HasText("You answered: yes"));

        ASSERT_TRUE(g.Tap("Panel/Busy"));
        g.Ask("step 0.4");
        EXPECT_TRUE(g.HasText("Processing..."));
        EXPECT_FALSE(g.Tap("Panel/Notice")) << "nothing under the busy overlay takes a tap";
        g.ExpectTidy(size + " busy");
        g.Shot("foundation-busy-" + size + ".png");
        g.Ask("step 2");
        EXPECT_FALSE(g.HasText("Processing..."));

        ASSERT_TRUE(g.Tap("Panel/Reward"));
        g.Ask("step 0.4");
        g.Shot("foundation-reward-" + size + ".png");
        g.Ask("step 2");
        EXPECT_TRUE(g.HasText("1450")) << "the counter shows the reward once the icons have landed";

        ASSERT_TRUE(g.Tap("Panel/Boards"));
        ASSERT_TRUE(g.Tap("BoardHangar/Frame/Body/Armory"));
        g.Ask("step 0.5");
        EXPECT_TRUE(g.HasText("ARMORY"));
        g.ExpectTidy(size + " boards");
        g.Shot("foundation-boards-" + size + ".png");
        ASSERT_TRUE(g.Tap("BoardArmory/Frame/Close"));
        EXPECT_TRUE(g.HasText("HANGAR"));
        g.Ask("key Escape");
        auto ghost = g.Ask("find HintBoard")["objects"];
        EXPECT_EQ(ghost.size(), 1u) << "the closed hangar shrinks into the button that reopens it";
        g.Ask("step 1");
        EXPECT_EQ(g.Ask("find HintBoard")["objects"].size(), 0u) << "and is gone once it lands";
        EXPECT_TRUE(g.Tap("Panel/Notice")) << "both boards closed";
        EXPECT_EQ(g.Ask("state")["errors"], json::array()) << size;
    }
}

}  // namespace
