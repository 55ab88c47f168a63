/*
 * Checks keyed bone animation, from sampling a clip at a given time to playing it on an animator.
 * The fixture builds a Hero with a Leg and a Foot below it, and a clip kept in the fixture swings
 * them. One test poses the bones directly through the Skeleton, with no time passing; the next
 * plays the same clip in steps of 1/60 s and counts events and completions in maps the callbacks
 * fill. The last loads a clip from content, so its numbers follow that asset.
 */
#include "engine/anim/Skeleton.h"

#include <map>

#include "AnimFixture.h"
#include "engine/content/Content.h"

using namespace engine;

namespace anim_test {
namespace {

/// A two-bone leg swinging from -30 to 30 degrees and back, with its foot stepping between poses.
SkeletonClip Walk() {
    // The loop flag is left at its default, which the play test relies on as looping until it sets
    // it to false.
    SkeletonClip c;
    c.assetName = "anim/walk";
    c.length = 1;
    BoneTrack leg;
    leg.bone = "Leg";
    leg.rotation = {{0, -30}, {0.5f, 30}, {1, -30}};
    // Keys are offsets from the rest pose: rotation and position are added, scale is multiplied.
    // With a rest scale of {2, 2}, the last scale key {2, 0.5} gives {4, 1}.
    leg.position = {{0, {0, 0}}, {0.5f, {0.2f, 0.1f}}};
    leg.scale = {{0, {1, 1}}, {1, {2, 0.5f}}};
    BoneTrack foot;
    // Bones are named by their path below the animated object, so Foot is reached through Leg.
    foot.bone = "Leg/Foot";
    foot.interpolation = Interpolation::Stepped;
    foot.rotation = {{0, 0}, {0.5f, 45}};
    c.tracks = {leg, foot};
    c.events = {{0, "lift"}, {0.5f, "step"}};
    return c;
}

class SkeletonTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        // The local `leg` inside the callback hides the member of the same name, so the members
        // are filled by lookup once the hero is built.
        hero = Build("Hero", [&](GameObject& o) {
            animator = o.Add<SkeletonAnimator>();
            GameObject* leg = scene().CreateObject("Leg", &o);
            leg->transform.SetLocalRotation(10);  // the rest pose the keys add to
            leg->transform.SetLocalPosition({1, 1, 0});
            leg->transform.SetLocalScale({2, 2});
            scene().CreateObject("Foot", leg);
        });
        leg = &hero->Find("Leg")->transform;
        foot = &hero->Find("Leg/Foot")->transform;
        // Counts are keyed by the name passed to Play, not by the clip's assetName: "walk/step",
        // then "once/step" for the same clip.
        animator->onEvent = [this](const std::string& c, const std::string& e) { events[c + "/" + e]++; };
        animator->onComplete = [this](const std::string& c) { completes[c]++; };
    }
    SkeletonClip clip = Walk();
    GameObject* hero = nullptr;
    SkeletonAnimator* animator = nullptr;
    Transform *leg = nullptr, *foot = nullptr;
    std::map<std::string, int> events, completes;
};

TEST_F(SkeletonTest, KeysInterpolateLinearlyOrStepOnTopOfTheRestPose) {
    struct Case {
        float t, legRotation, footRotation;
        Vec2 legPosition, legScale;
    };
    const Case cases[] = {
        {0, 10 - 30, 0, {1, 1}, {2, 2}},
        {0.25f, 10 + 0, 0, {1.1f, 1.05f}, {2.5f, 1.75f}},     // midway between keys; the foot holds its key
        {0.5f, 10 + 30, 45, {1.2f, 1.1f}, {3, 1.5f}},
        {0.75f, 10 + 0, 45, {1.2f, 1.1f}, {3.5f, 1.25f}},     // after the last position key: it holds
        {1, 10 - 30, 45, {1.2f, 1.1f}, {4, 1}},
    };
    Skeleton* skeleton = hero->Get<Skeleton>();
    ASSERT_TRUE(skeleton);  // added by the animator
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Each row is worked out from the rest pose. If Apply added to the pose left by the row
        // before, the offsets would pile up and the later rows would fail.
        skeleton->Apply(clip, c.t);
        EXPECT_NEAR(leg->localRotation(), c.legRotation, 1e-4);
        EXPECT_NEAR(foot->localRotation(), c.footRotation, 1e-4);
        EXPECT_NEAR(leg->localPosition().x, c.legPosition.x, 1e-4);
        EXPECT_NEAR(leg->localPosition().y, c.legPosition.y, 1e-4);
        EXPECT_NEAR(leg->localScale().x, c.legScale.x, 1e-4);
        EXPECT_NEAR(leg->localScale().y, c.legScale.y, 1e-4);
    }
    skeleton->ResetPose();
    EXPECT_EQ(leg->localRotation(), 10);
    EXPECT_EQ(leg->localScale(), Vec2(2, 2));
}

TEST_F(SkeletonTest, PlaysOnGameTimeAndFiresEventsOncePerLoop) {
    animator->Play(&clip, "walk");
    Frames(15);  // 0.25 s
    EXPECT_NEAR(leg->localRotation(), 10, 1e-3);
    Frames(15 + 66);  // 1.6 s: one whole loop and more than half of the next
    // 96 steps are 1.6 s, so 0.6 s into the second loop: 0.1 s past the key at 30, falling 60
    // degrees in 0.5 s, hence 12 less. The lift has fired at 0 and 1 s, the step at 0.5 and 1.5 s.
    EXPECT_NEAR(leg->localRotation(), 10 + 30 - 12, 1e-3);
    EXPECT_EQ(events["walk/lift"], 2);
    EXPECT_EQ(events["walk/step"], 2);
    EXPECT_EQ(completes["walk"], 0);

    clip.loop = false;
    animator->Play(&clip, "once");
    Frames(59);
    EXPECT_EQ(completes["once"], 0);
    Frames(1);
    EXPECT_EQ(completes["once"], 1);
    Frames(30);
    EXPECT_EQ(completes["once"], 1);
    EXPECT_FALSE(animator->playing());
    EXPECT_NEAR(leg->localRotation(), -20, 1e-3);  // held at its end
    EXPECT_EQ(events["once/step"], 1);
}

TEST_F(SkeletonTest, ClipsLoadFromContentByShortName) {
    const auto* tap = Content::Get().Data<SkeletonClip>("anim/hint_tap");
    ASSERT_TRUE(tap);
    EXPECT_FLOAT_EQ(tap->Length(), 1.2f);
    ASSERT_EQ(tap->tracks.size(), 2u);
    EXPECT_EQ(tap->tracks[1].bone, "Hand/Finger");

    GameObject* hint = Build("Hint", [&](GameObject& o) {
        auto* a = o.Add<SkeletonAnimator>();
        // The clip is listed by its full content name, but started and reported by the last part
        // alone.
        a->clips = {"anim/hint_tap"};
        a->initial = "hint_tap";
        GameObject* hand = scene().CreateObject("Hand", &o);
        scene().CreateObject("Finger", hand);
    });
    auto* a = hint->Get<SkeletonAnimator>();
    EXPECT_EQ(a->current(), "hint_tap");
    Frames(21);  // 0.35 s: the press
    EXPECT_NEAR(hint->Find("Hand")->transform.localScale().x, 0.88f, 1e-3);
    EXPECT_NEAR(hint->Find("Hand/Finger")->transform.localRotation(), -12, 0.1);
    EXPECT_FALSE(a->Play("wave"));
}

}  // namespace
}  // namespace anim_test
