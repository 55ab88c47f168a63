// Heroes in a running battle, played through the pointer as a player plays them: the hero comes to its
// point, walks where it is dragged, fights, is repaired from its panel, is knocked down and comes back, and
// spends skill charges only when a skill really fires.
#include "engine/ui/Text.h"
#include "foundation/GameDatas.h"
#include "foundation/Vip.h"
#include "heroes/Hero.h"
#include "heroes/HeroAttack.h"
#include "heroes/HeroBar.h"
#include "heroes/HeroInfoTable.h"
#include "heroes/HeroMotor.h"
#include "heroes/HeroSkillObjects.h"
#include "support/DrivenBattle.h"

namespace {

/// Dr. Lancer alone on stage 3 at the normal level, once he has walked to his point.
class HeroBattle : public DrivenBattle {
protected:
    Plan Battle() const override { return {.battle = "normal 3 normal drLancer", .seed = 3, .opening = 24}; }

    HeroUI* Slot() { return HeroTable::Instance()->slots()[0]; }
    engine::GameObject* HeroObj() { return Slot()->hero(); }
    Base_Healthy* Health() { return HeroObj()->Get<Base_Healthy>(); }
    engine::GameObject& Part(const std::string& path) { return *Slot()->gameObject().Find(path); }
    std::string PanelText(const std::string& path) {
        return HeroInfoTable::Instance()->gameObject().Find(path)->Get<engine::Text>()->text;
    }
};

TEST_F(HeroBattle, TheHeroComesToItsPointAndWalksWhereItIsDragged) {
    ASSERT_NE(HeroObj(), nullptr);
    EXPECT_TRUE(HeroObj()->activeInHierarchy());
    auto* motor = HeroObj()->Get<Hero_Motor>();
    EXPECT_FALSE(motor->IsMoving);
    EXPECT_LT(glm::length(HeroObj()->transform.position2() - engine::Vec2{Map::GetHeroPoint(0)}), 1.f);
    EXPECT_FALSE(Part("Lock").activeSelf());
    EXPECT_TRUE(Slot()->gameObject().Find("Lock") && HeroTable::Instance()->slots()[1]->gameObject().Find("Lock")->activeSelf())
        << "the second slot has no hero";

    // Dragged from its portrait to open ground, it walks there and leaves its mark.
    engine::Vec3 goal{1.5f, -2.5f, 0};
    Drag(UiCenter(Part("Active/Hero")), ScreenOf(goal));
    EXPECT_TRUE(motor->IsMoving);
    Send("step 10");
    EXPECT_FALSE(motor->IsMoving);
    EXPECT_LT(glm::length(HeroObj()->transform.position2() - engine::Vec2{goal}), 1.f);

    // Released back over its own portrait, the drag sends it nowhere.
    engine::Vec2 at = UiCenter(Part("Active/Hero"));
    Send(fmt::format("press {} {}", at.x, at.y));
    Send(fmt::format("move {} {}", at.x, at.y - 200));
    Send(fmt::format("move {} {}", at.x + 3, at.y - 3));
    Send("release");
    Send("step 1");
    EXPECT_FALSE(motor->IsMoving);
    EXPECT_LT(glm::length(HeroObj()->transform.position2() - engine::Vec2{goal}), 1.f);
}

TEST_F(HeroBattle, ThePanelShowsTheHeroAndRepairsItInFullOnlyForTheWholePrice) {
    Tap(UiCenter(Part("Active/Hero")));
    ASSERT_EQ(HeroInfoTable::Instance()->heroObj(), HeroObj()) << "the tap selected the slot and filled the panel";
    EXPECT_EQ(PanelText("Panel/Name"), "Dr. Lancer");
    EXPECT_EQ(PanelText("Panel/Level"), "Level 1");
    EXPECT_EQ(PanelText("Panel/ButtonFix/FixText"), "Full blood");

    Health()->TakeDamage(nullptr, Health()->maxHp() / 2);
    EXPECT_EQ(PanelText("Panel/ButtonFix/FixText"), "Fix - 70$");
    engine::Vec2 fix = UiCenter(*HeroInfoTable::Instance()->gameObject().Find("Panel/ButtonFix"));
    GamePlay_Data::SetMoney(69);
    Tap(fix);
    EXPECT_EQ(GamePlay_Data::Money(), 69) << "no partial repair";
    EXPECT_LT(Health()->currentHp(), Health()->maxHp());
    GamePlay_Data::SetMoney(70);
    Tap(fix);
    EXPECT_EQ(GamePlay_Data::Money(), 0);
    EXPECT_FLOAT_EQ(Health()->currentHp(), Health()->maxHp());
    EXPECT_EQ(PanelText("Panel/ButtonFix/FixText"), "Full blood");

    // A second tap on the portrait deselects the hero and clears the panel; so does a touch elsewhere.
    Tap(UiCenter(Part("Active/Hero")));
    EXPECT_EQ(HeroInfoTable::Instance()->heroObj(), nullptr);
    Tap(UiCenter(Part("Active/Hero")));
    ASSERT_NE(HeroInfoTable::Instance()->heroObj(), nullptr);
    Tap({640, 300});
    EXPECT_EQ(HeroInfoTable::Instance()->heroObj(), nullptr);
}

TEST_F(HeroBattle, AKnockedDownHeroComesBackWhereItFellWithFullHealthAndCharges) {
    auto* skills = Slot()->heroUI_SkillManager;
    ASSERT_NE(skills, nullptr);
    EXPECT_EQ(skills->count(), 2);
    engine::Vec3 fell = HeroObj()->transform.position();
    Health()->TakeDamage(nullptr, Health()->maxHp() * 2);
    EXPECT_FALSE(HeroObj()->activeSelf());
    EXPECT_EQ(skills->count(), 0) << "no charges while the hero is down";
    EXPECT_TRUE(Part("Active/Hero/Reborn").activeSelf());
    EXPECT_TRUE(Part("Active/Hero/Icon").Get<engine::Image>()->grey);

    // Nothing can be done with a hero that is down: no walk, no skill.
    engine::Vec2 hero = UiCenter(Part("Active/Hero"));
    Drag(hero, ScreenOf({2, -2, 0}));
    EXPECT_FALSE(HeroObj()->activeSelf());

    Send("step 14");
    EXPECT_FALSE(HeroObj()->activeSelf()) << "the reborn wait is 15 s";
    Send("step 3");
    ASSERT_TRUE(HeroObj()->activeSelf());
    EXPECT_FLOAT_EQ(Health()->currentHp(), Health()->maxHp());
    EXPECT_LT(glm::length(HeroObj()->transform.position() - fell), 0.01f) << "it does not walk back";
    EXPECT_EQ(skills->count(), 2);
    EXPECT_FALSE(Part("Active/Hero/Reborn").activeSelf());
    EXPECT_FALSE(Part("Active/Hero/Icon").Get<engine::Image>()->grey);

    // Down again, the countdown can be cut short; the return follows at once.
    Health()->TakeDamage(nullptr, Health()->maxHp() * 2);
    Send("step 1");
    HeroTable::Instance()->SkipRebornAllHero();
    Send("step 1");
    EXPECT_TRUE(HeroObj()->activeSelf());
}

TEST_F(HeroBattle, TheImmediateReturnOfTheVipBenefitServesOnlyTheFirstKnockDown) {
    GameDatas::SetPlayerLevel(7);
    ASSERT_TRUE(VipBenefit::current().rebornHeroImediate);
    Health()->TakeDamage(nullptr, Health()->maxHp() * 2);
    EXPECT_FALSE(HeroObj()->activeSelf());
    Send("step 1");
    EXPECT_TRUE(HeroObj()->activeSelf()) << "only the return's own animation";
    Health()->TakeDamage(nullptr, Health()->maxHp() * 2);
    Send("step 5");
    EXPECT_FALSE(HeroObj()->activeSelf()) << "the second one waits";
}

TEST_F(HeroBattle, ASkillDragSpendsOneChargeOnlyWhenTheSkillFires) {
    auto* skills = Slot()->heroUI_SkillManager;
    engine::Vec2 button = UiCenter(Part("Active/Skill"));
    engine::Vec3 point{0.5f, -1.5f, 0};
    Drag(button, ScreenOf(point));
    EXPECT_EQ(skills->count(), 1);
    EXPECT_TRUE(skills->skillUsing || skills->timeAction > 0);
    bool thrown = false;
    for (auto* s : d_->game().engine().scene().FindObjectsOfType<DrLanceActiveSkill>())
        thrown |= s->gameObject().activeInHierarchy();
    EXPECT_TRUE(thrown);

    // A tap on a skill with a radius only selects it; nothing fires.
    Tap(button);
    EXPECT_EQ(skills->count(), 1);
    Tap(button);

    // Down, the hero's skill cannot act: the drag creates nothing and costs nothing.
    Health()->TakeDamage(nullptr, Health()->maxHp() * 2);
    skills->SetCount(1);
    Drag(button, ScreenOf(point));
    EXPECT_EQ(skills->count(), 1);
}

}  // namespace
