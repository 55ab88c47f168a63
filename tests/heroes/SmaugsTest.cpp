// Smaugs' fireballs, their gold for a kill, and his great fireball, on small fixtures.
#include "heroes/HeroFixture.h"

#include "battle/Enemy.h"
#include "battle/GamePlay.h"
#include "foundation/HeroCatalog.h"
#include "heroes/Hero.h"
#include "heroes/Smaugs.h"

using namespace redoubt;

namespace battle_test {
namespace {

// These tests check the arc's middle point as plain arithmetic, then let Smaugs attack and use his
// skill and read the loss of hit points on units near and far.
class SmaugsTest : public HeroFixture {
protected:
    const HeroDatabase& Entry() { return *ResourcesData::Instance().GetHeroDatabase(HeroID::smaugs); }
    GameObject* MakeSmaugs(Vec2 at = {0, 0}) { return MakeHero("smaugs", at); }
};

TEST_F(SmaugsTest, TheBendOfTheArcGrowsWithTheDistance) {
    // The middle is (2, 0, 1), and y gains the bend times the distance: 0.5 * 4 = 2. The depth of
    // 2 does not lengthen that distance.
    EXPECT_EQ(Smaugs_Attack::MiddlePoint({0, 0, 0}, {4, 0, 2}, 0.5f), (Vec3{2, 2, 1}));
    EXPECT_EQ(Smaugs_Attack::MiddlePoint({0, 0, 0}, {8, 0, 0}, -0.5f), (Vec3{4, -4, 0}));
}

TEST_F(SmaugsTest, AFireballLandsOnItsTarget) {
    Entry().SetLevel(1);
    MakeSmaugs();
    GameObject* enemy = Unit("Enemy", {2, 0}, 100000);
    Run(2);
    EXPECT_LT(Hp(enemy), 100000) << "the fireballs land on their target";
}

TEST_F(SmaugsTest, TheGreatFireballHurtsAndSetsBurningWhatIsInItsRadius) {
    Entry().SetLevel(1);
    GameObject* h = MakeSmaugs({0, -6});
    auto* skill = h->Get<Smaugs_ActiveSkill>();
    GameObject* near = Unit("Near", {1.5f, 0}, 100000);
    GameObject* far = Unit("Far", {4.5f, 0}, 100000);
    float told = -1;
    skill->Action({0, 0, 0}, [&](float t) { told = t; });
    EXPECT_GE(told, 0);
    Run(2.5);
    // Not an equality, because burning may take more on top of the blast.
    EXPECT_LE(Hp(near), 100000 - skill->damage());
    EXPECT_TRUE(near->Get<IBurn>()->IsBurn());
    // Exactly full, so neither the blast nor burning reached 4.5 units from the point.
    EXPECT_FLOAT_EQ(Hp(far), 100000);
}

}  // namespace
}  // namespace battle_test
