#include "AnimFixture.h"
#include "engine/content/Content.h"

using namespace engine;

namespace anim_test {
namespace {

// The animation sets, skeleton clips and effect presets pass the content check: every class, field and
// value is known. Until the art is in the build the pictures they name cannot be checked, so those
// errors alone are let through here; the full content check catches them once it is.
TEST_F(AnimTest, AnimationAndEffectContentPassesTheCheck) {
    std::vector<std::string> mine;
    for (const ContentError& e : Content::Get().CheckAll()) {
        bool ours = e.file.rfind("templates/fx/", 0) == 0 || e.file.rfind("data/anim/", 0) == 0;
        bool missingArt = e.message.find("no image named") != std::string::npos && engine().renderer().SpriteCount() == 0;
        if (ours && !missingArt) mine.push_back(e.ToString());
    }
    EXPECT_TRUE(mine.empty()) << ::testing::PrintToString(mine);
    for (const char* name : {"fx/spark", "fx/smoke", "fx/explosion_small", "fx/explosion_big", "fx/muzzle_smoke", "fx/trail"})
        EXPECT_TRUE(Content::Get().HasTemplate(name)) << name;
}

}  // namespace
}  // namespace anim_test
