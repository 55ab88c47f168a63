// The reward bursts in the gallery scene: icons a frame, the counter held until the first landing, the
// flight's length by speed in real time, a moving target, reuse of icons; and the board ghost and
// floating texts.
#include "FoundationFixture.h"

#include "foundation/Curves.h"
#include "foundation/CatalogLinks.h"
#include "foundation/Effects.h"
#include "foundation/Gifts.h"

using namespace foundation_test;
using namespace redoubt;

namespace {

class EffectsTest : public FoundationTest {
protected:
    // Each test starts in the gallery scene, run for two frames, with its burst component at hand.
    // Any test that calls Start again leaves this pointer behind and must find the component anew.
    void SetUp() override {
        FoundationTest::SetUp();
        Load("FoundationGallery");
        Frames(2);
        burst = Find("Effects")->Get<BonusEffect>();
        ASSERT_NE(burst, nullptr);
    }
    // Both values of the pair are made equal, so all icons fly at one speed and landing times can
    // be worked out.
    void Speed(float s) { burst->speedSeed = {s, s}; }
    GameObject* From() { return Find("Menu/Panel/Reward"); }
    GameObject* Counter() { return Find("Menu/Header/Gold/Icon"); }
    /// Frames until the gold counter is released, at most `limit`.
    int FramesUntilGoldLands(int limit) {
        // The count starts at 1 because a frame is run before the gate is read. If the gate stays
        // shut the answer is -1, which fails the caller's lower bound.
        for (int f = 1; f <= limit; ++f) {
            Frames(1);
            if (CounterGate::gold) return f;
        }
        return -1;
    }
    BonusEffect* burst = nullptr;
};

TEST_F(EffectsTest, ABurstLaunchesAnIconAFrameAndHoldsTheCounterUntilTheFirstLands) {
    Speed(1);
    EffectManager::GoldPop(From());
    EXPECT_FALSE(CounterGate::gold);
    EXPECT_EQ(burst->listSeed.size(), 1u) << "the first icon leaves at once";
    Frames(10);
    // One icon left with the call and one in each of the ten frames since; 39 more frames make up
    // the full burst of 50.
    EXPECT_EQ(burst->listSeed.size(), 11u);
    Frames(39);
    EXPECT_EQ(burst->listSeed.size(), 50u);
    // At speed 1 a flight takes about 60 frames and only 49 have passed, so even the first icon is
    // still in the air.
    EXPECT_EQ(burst->Flying(), 50);
    EXPECT_FALSE(CounterGate::gold) << "nothing has landed yet";
    Frames(60);
    EXPECT_EQ(burst->listSeed.size(), 50u);
    EXPECT_TRUE(CounterGate::gold);
    // The last icon left in frame 49 and needs about 60 more, so it too is down long before frame
    // 229.
    Frames(120);
    EXPECT_EQ(burst->Flying(), 0) << "every icon switched itself off on landing";
}

TEST_F(EffectsTest, AnIconFliesAboutOneOverItsSpeedInRealSecondsEvenWhilePaused) {
    struct Case {
        float speed, timeScale;
    };
    for (Case c : {Case{1, 1}, Case{2, 1}, Case{1, 0}, Case{0.5f, 1}}) {
        // Each case gets a fresh engine and scene, so no icons or gate state carry over from the
        // case before.
        Start();
        Load("FoundationGallery");
        Frames(2);
        burst = Find("Effects")->Get<BonusEffect>();
        Speed(c.speed);
        Time::timeScale = c.timeScale;
        EffectManager::GoldPop(From());
        // The curve has a point a frame for 1 / (speed × frame time) frames; then the last short way.
        int curveFrames = int(std::ceil(1 / (c.speed * Time::kStep)));
        int landed = FramesUntilGoldLands(400);
        EXPECT_GE(landed, curveFrames - 1) << c.speed << " at time scale " << c.timeScale;
        EXPECT_LE(landed, curveFrames + 8) << c.speed << " at time scale " << c.timeScale;
        // The scale is put back before the next case loads its scene and runs its first frames.
        Time::timeScale = 1;
    }
}

TEST_F(EffectsTest, IconsLandOnATargetThatMoves) {
    Speed(1.5f);
    GameObject* counter = Counter();
    // The counter's parent is moved, not the counter, so the target's own local position stays the
    // same while its place on the screen changes.
    auto& rt = engine::RectTransform::Of(*counter->parent());
    EffectManager::GoldPop(From());
    for (int f = 0; f < 120; ++f) {
        rt.anchoredPosition.x += 2;  // the header scrolls while the icons fly
        Frames(1);
    }
    Frames(120);
    ASSERT_EQ(burst->Flying(), 0);
    Vec3 end = EffectManager::PointOf(*counter);
    // Landed icons are switched off but stay in the list, so their final places can still be read
    // by id.
    for (ObjectId id : burst->listSeed) {
        Vec3 at = Scene::Get(id)->transform.localPosition();
        EXPECT_NEAR(at.x, end.x, 1e-3f);
        EXPECT_NEAR(at.y, end.y, 1e-3f);
    }
}

TEST_F(EffectsTest, EachIconTakesTheLandingActionCurrentWhenItLeaves) {
    int a = 0, b = 0;
    burst->Show(From(), Counter(), {"ui/icon_gold"}, [&] { ++a; });
    Frames(10);
    burst->Show(From(), Counter(), {"ui/icon_energy"}, [&] { ++b; });
    Frames(300);
    // One icon left with the call and ten in the following frames. The 39 still waiting from the
    // first burst take the second burst's action, so b ends at 89.
    EXPECT_EQ(a, 11) << "the icons that left before the second burst";
    EXPECT_EQ(a + b, 100);
}

TEST_F(EffectsTest, IconsAreMadeOnceAndReused) {
    EffectManager::EnergyPop(From());
    EXPECT_FALSE(CounterGate::energy);
    // All icons must have landed before the next burst, or they would not be free to be used
    // again.
    Frames(300);
    EXPECT_TRUE(CounterGate::energy);
    ASSERT_EQ(burst->listSeed.size(), 50u);
    auto first = burst->listSeed;
    EffectManager::VipPointPop(From(), Counter());
    Frames(300);
    // Same ids in the same order: the second burst of 50 made no new objects, even though it was
    // of another kind.
    EXPECT_EQ(burst->listSeed, first);
}

TEST_F(EffectsTest, WithoutAnEffectManagerBurstsDoNothing) {
    // A fresh engine without the gallery has no effect manager. The gate must then stay open,
    // since no landing icon would ever release it.
    Start();
    Build("Thing", [](GameObject&) {});
    EffectManager::GoldPop(Find("Thing"));
    EffectManager::MoneyPop(Find("Thing"));
    EXPECT_TRUE(CounterGate::gold);
    EXPECT_EQ(EffectManager::TextPop("+5", {0, 0}), nullptr);
}

TEST_F(EffectsTest, ABoardGhostShrinksIntoItsButtonAndGoes) {
    GameObject* board = Find("Boards/BoardHangar/Frame");
    Find("Boards/BoardHangar")->SetActive(true);
    // Gives the board time after being switched on before its place is taken for the ghost.
    Frames(30);
    GameObject* button = Find("Menu/Panel/Boards");
    EffectManager::BoardHint(board, button);
    GameObject* ghost = nullptr;
    // The ghost is not returned by BoardHint, so it is found as the child of Effects that carries
    // a HintBoard.
    for (GameObject* ch : Find("Effects")->children())
        if (ch->Get<HintBoard>()) ghost = ch;
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->transform.localScale().x, 6.f);
    Vec3 start = ghost->transform.localPosition();
    Vec3 from = EffectManager::PointOf(*board);
    EXPECT_NEAR(start.x, from.x, 1e-3f);
    Frames(2);
    float k = ghost->transform.localScale().x;
    // Two frames in, the scale lies strictly between the 6 it starts with and the 1 it ends with,
    // which shows a gradual shrink and not a jump.
    EXPECT_LT(k, 6.f);
    EXPECT_GT(k, 1.f);
    Frames(60);
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_NEAR(ghost->transform.localScale().x, 1.f, 1e-3f) << "its own size on arrival";
    Vec3 end = EffectManager::PointOf(*button);
    EXPECT_NEAR(ghost->transform.localPosition().x, end.x, 1e-3f);
}

TEST_F(EffectsTest, FloatingTextsComeFromAPool) {
    GameObject* a = EffectManager::TextPop("+25", {300, 200});
    GameObject* b = EffectManager::TextPop("+40", {500, 200});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetInChildren<engine::Text>()->text, "+25");
    EXPECT_NEAR(EffectManager::PointOf(*a).x, 300.f, 1e-3f);
    engine().Step(2);
    EXPECT_FALSE(a->activeSelf()) << "it fades and goes back to the pool";
    GameObject* c = EffectManager::TextPop("+1", {100, 100});
    EXPECT_EQ(c, a) << "the oldest idle copy is reused";
    EXPECT_EQ(c->GetInChildren<engine::Text>()->text, "+1");
}

TEST_F(EffectsTest, AGiftShowsOnAPooledCardAndAGrantedGiftFliesByItsKind) {
    GoldGift gold;
    gold.count = 50;
    GameObject* card = EffectManager::GiftPop(gold);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->parent(), Find("Effects"));
    EXPECT_EQ(card->transform.localScale(), Vec2(1, 1));
    EXPECT_EQ(Find("Effects/gift_card/Count")->Get<engine::Text>()->text, "+50");

    // The catalog's gift screens ask for the fly effect through their link.
    ASSERT_TRUE(CatalogLinks::Get().flyGift);
    CatalogLinks::Get().flyGift(gold, {640, 500, 0});
    EXPECT_FALSE(CounterGate::gold);
    // Long enough for the whole gold burst to land as well; icons still in the air would spoil the
    // zero expected after the hero gift.
    Frames(200);
    EXPECT_TRUE(CounterGate::gold);
    HeroGift hero;
    size_t icons = burst->listSeed.size();
    EffectManager::FlyGift(hero, {640, 500, 0});
    // A burst launches its first icon at once, so five frames are enough to show that none was
    // started.
    Frames(5);
    EXPECT_EQ(burst->Flying(), 0) << "a hero flies nowhere";
    EXPECT_EQ(burst->listSeed.size(), icons);
}

}  // namespace
