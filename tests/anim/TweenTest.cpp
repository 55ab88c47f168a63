/*
 * Checks the easing curves, then tweens that drive a component's fields or a transform over fixed
 * steps of 1/60 s. Most tests start a tween, run a counted number of steps and compare the value
 * with one worked out by hand, so durations and step counts must change together. The others cover
 * how a tween ends: by completing, by Kill, or with its owner, and what its handle may still do
 * afterwards. The Popper component shows a routine waiting on tweens.
 */
#include "engine/anim/Tween.h"

#include <cmath>

#include "AnimFixture.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace anim_test {
namespace {

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndPassesItsMidpoint) {
    struct Case {
        Ease ease;
        const char* name;
        float half;
    };
    // An In curve and its Out partner mirror each other, so their midpoints add up to 1, as in
    // 0.125 and 0.875; each InOut curve crosses at 0.5. Back and Elastic leave the range 0..1 on
    // the way, so their midpoints may be negative or above 1.
    const Case cases[] = {
        {Ease::Linear, "linear", 0.5f},           {Ease::QuadIn, "quadIn", 0.25f},
        {Ease::QuadOut, "quadOut", 0.75f},        {Ease::QuadInOut, "quadInOut", 0.5f},
        {Ease::CubicIn, "cubicIn", 0.125f},       {Ease::CubicOut, "cubicOut", 0.875f},
        {Ease::CubicInOut, "cubicInOut", 0.5f},   {Ease::BackIn, "backIn", -0.0876975f},
        {Ease::BackOut, "backOut", 1.0876975f},   {Ease::BackInOut, "backInOut", 0.5f},
        {Ease::ElasticIn, "elasticIn", -0.015625f}, {Ease::ElasticOut, "elasticOut", 1.015625f},
        {Ease::ElasticInOut, "elasticInOut", 0.5f}, {Ease::BounceIn, "bounceIn", 0.234375f},
        {Ease::BounceOut, "bounceOut", 0.765625f}, {Ease::BounceInOut, "bounceInOut", 0.5f},
        {Ease::SineIn, "sineIn", 0.2928932f},     {Ease::SineOut, "sineOut", 0.7071068f},
        {Ease::SineInOut, "sineInOut", 0.5f},
    };
    const auto& names = EnumNames<Ease>::Get();
    // A new Ease value needs a row here, or this stops the test. The names are looked up by enum
    // value, so their order must match the enum.
    ASSERT_EQ(names.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names[size_t(c.ease)], c.name);
        EXPECT_NEAR(Evaluate(c.ease, 0), 0, 1e-6);
        EXPECT_NEAR(Evaluate(c.ease, 1), 1, 1e-6);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-5);
        EXPECT_EQ(Evaluate(c.ease, -3), Evaluate(c.ease, 0));  // clamped
        EXPECT_EQ(Evaluate(c.ease, 4), Evaluate(c.ease, 1));
    }
}

/// Something with values to tween.
class Gauge : public Component {
public:
    // The tween writes straight into the field it is given, which is why the owning component is
    // passed along with it: the owner's life bounds the writing.
    float value = 0;
    Vec2 offset{0, 0};
    Color tint;
};

class TweenTest : public AnimTest {
protected:
    Gauge* MakeGauge() { return scene().CreateObject("Gauge")->Add<Gauge>(); }
};

TEST_F(TweenTest, MovesFromTheValueAtItsStartToTheTargetThenCompletesOnce) {
    Gauge* g = MakeGauge();
    g->value = 2;
    int completed = 0;
    Tween t = Tweens::To(g, g->value, 4.f, 0.5f, Ease::Linear).OnComplete([&] { completed++; });
    Frames(15);
    // 15 of 30 steps is halfway from 2 to 4.
    EXPECT_NEAR(g->value, 3, 1e-4);
    Frames(15);
    EXPECT_FLOAT_EQ(g->value, 4);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.active());
    Frames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(TweenTest, DelayReadsTheStartWhenItBegins) {
    Gauge* g = MakeGauge();
    // The delay takes 30 steps. Were the start read at this call, x would run from 0 and stand at
    // 4 after the 36 steps, not at 5.2.
    Tweens::To(g, g->offset, Vec2{10, -10}, 0.25f, Ease::Linear).Delay(0.5f);
    Frames(20);
    g->offset = {2, 2};  // changed during the delay: the tween starts from here
    Frames(10 + 6);      // the delay ends at step 30, then 0.1 s of 0.25
    EXPECT_NEAR(g->offset.x, 2 + 8 * 0.4f, 1e-3);
    EXPECT_NEAR(g->offset.y, 2 - 12 * 0.4f, 1e-3);
}

TEST_F(TweenTest, YoyoGoesThereAndBackAndEndsWhereTheLastPlayEnds) {
    Gauge* g = MakeGauge();
    int completed = 0;
    // Four plays of 30 steps: up, down, up, down. An even count therefore ends at the start value,
    // and the callback waits for the last play, not for each one.
    Tweens::To(g, g->value, 1.f, 0.5f, Ease::Linear).Loops(4, LoopMode::Yoyo).OnComplete([&] { completed++; });
    std::vector<std::pair<int, float>> expect{{15, 0.5f}, {30, 1}, {45, 0.5f}, {60, 0}, {75, 0.5f}, {90, 1}, {105, 0.5f}};
    int done = 0;
    for (auto [frame, v] : expect) {
        Frames(frame - done);
        done = frame;
        EXPECT_NEAR(g->value, v, 1e-3) << "at frame " << frame;
    }
    EXPECT_EQ(completed, 0);
    Frames(15);
    EXPECT_NEAR(g->value, 0, 1e-6);
    EXPECT_EQ(completed, 1);

    // Restarting loops jump back to the start; -1 plays for ever.
    g->value = 0;
    Tween forever = Tweens::To(g, g->value, 1.f, 0.5f, Ease::Linear).Loops(-1);
    // Ten whole plays and half of the eleventh.
    Frames(300 + 15);
    EXPECT_NEAR(g->value, 0.5f, 1e-3);
    EXPECT_TRUE(forever.active());
    // Passing true moves the value to its target before the tween ends, so it jumps from 0.5 to 1.
    forever.Kill(true);
    EXPECT_FLOAT_EQ(g->value, 1);
}

TEST_F(TweenTest, DiesWithItsOwnerWithoutTouchingIt) {
    // Tweens on a component, on an object's transform, and one that must survive its neighbours.
    GameObject* doomed = scene().CreateObject("Doomed");
    auto* g = doomed->Add<Gauge>();
    int completed = 0;
    Tween a = Tweens::To(g, g->tint, Color(1, 0, 0, 0), 1, Ease::Linear).OnComplete([&] { completed++; });
    Tween b = Tweens::Move(doomed->transform, Vec3{5, 5, 0}, 1).OnComplete([&] { completed++; });
    Gauge* other = MakeGauge();
    Tween c = Tweens::To(other, other->value, 1.f, 1.f, Ease::Linear);
    Frames(10);
    doomed->Destroy();
    Frames(1);  // destroyed at the end of this frame
    // More objects take the freed slots while the tweens are still in the table.
    for (int i = 0; i < 8; ++i) scene().CreateObject("Newcomer")->Add<Gauge>();
    // 71 steps have now run, beyond the 60 each tween lasts, so a surviving tween would have
    // completed and raised the count.
    Frames(60);
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(b.active());
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(other->value, 1);  // its own tween ran on and completed
    EXPECT_FALSE(c.active());
    EXPECT_EQ(Tweens::Count(), 0u);

    // Disabling the owner kills too.
    Gauge* paused = MakeGauge();
    Tween d = Tweens::To(paused, paused->value, 1.f, 1.f);
    Frames(5);
    // Taken partway through. The exact comparison below shows that the tween neither jumps to its
    // target nor resumes when the owner is enabled again.
    float at = paused->value;
    paused->SetEnabled(false);
    Frames(5);
    paused->SetEnabled(true);
    Frames(30);
    EXPECT_FALSE(d.active());
    EXPECT_EQ(paused->value, at);
}

TEST_F(TweenTest, AStaleHandleNeverReachesTheTweenThatReusedItsSlot) {
    Gauge* g = MakeGauge();
    Tween old = Tweens::To(g, g->value, 1.f, 0.1f);
    Frames(10);
    ASSERT_FALSE(old.active());
    Tween fresh = Tweens::To(g, g->value, 5.f, 1.f);
    // The rest of the test depends on this reuse: both handles now hold the same index, so the
    // index alone cannot tell them apart, and calls through the old one must have no effect.
    EXPECT_EQ(fresh.index, old.index);
    old.Kill();
    old.Delay(3).OnComplete([] { FAIL(); });
    EXPECT_TRUE(fresh.active());
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
    Gauge* g = MakeGauge();
    Tweens::To(g, g->value, 1.f, 0.5f, Ease::Linear);
    Tweens::To(g, g->offset, Vec2{1, 0}, 0.5f, Ease::Linear).Unscaled();
    Time::timeScale = 0;
    Frames(15);
    // The time scale is static and outlives this test's objects, so it is put back before the
    // checks.
    Time::timeScale = 1;
    EXPECT_EQ(g->value, 0);
    EXPECT_NEAR(g->offset.x, 0.5f, 1e-3);
}

/// Pops in, waits for its tween in a routine, then notes the time.
class Popper : public Component {
public:
    int stage = 0;
    void Start() override { StartRoutine(Run()); }

private:
    Routine Run() {
        stage = 1;
        // A tween can be awaited directly, or through TweenRoutine as below.
        co_await Tweens::Scale(transform(), {2, 2}, 0.5f, Ease::BackOut);
        stage = 2;
        co_await TweenRoutine(Tweens::Rotate(transform(), 90, 0.25f));
        stage = 3;
    }
};

TEST_F(TweenTest, ARoutineAwaitsATween) {
    auto* p = scene().CreateObject("Popper")->Add<Popper>();
    Frames(1);
    EXPECT_EQ(p->stage, 1);
    // The tween is created during the first step and first advances in the second, so its 30 steps
    // end in step 31, not 30.
    Frames(29);
    EXPECT_EQ(p->stage, 1);
    Frames(1);  // the tween completed before Update; the routine resumes in the same frame
    EXPECT_EQ(p->stage, 2);
    EXPECT_FLOAT_EQ(p->transform().localScale().x, 2);
    // The rotation needs 15 steps; the sixteenth is a margin.
    Frames(16);
    EXPECT_EQ(p->stage, 3);
    EXPECT_FLOAT_EQ(p->transform().localRotation(), 90);
}

}  // namespace
}  // namespace anim_test
