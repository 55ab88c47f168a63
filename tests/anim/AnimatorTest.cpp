#include "engine/anim/Animator.h"

#include <map>

#include "AnimFixture.h"
#include "engine/content/Content.h"

using namespace engine;

namespace anim_test {
namespace {

AnimationClip Clip(std::string name, int frames, float fps, bool loop) {
    AnimationClip c;
    c.name = std::move(name);
    for (int i = 0; i < frames; ++i) c.frames.push_back({c.name + std::to_string(i)});
    c.fps = fps;
    c.loop = loop;
    return c;
}

class AnimatorTest : public AnimTest {
protected:
    /// An animator with a 4-frame walk at 10 fps (events on frames 0 and 2) and a 3-frame die at 12 fps.
    Animator* Make(bool unscaled = false) {
        Animator* a = nullptr;
        Build("Crawler", [&](GameObject& o) {
            o.Add<Sprite>();
            a = o.Add<Animator>();
            a->states.push_back(Clip("walk", 4, 10, true));
            a->states.back().events = {{0, "step"}, {2, "step"}, {2, "dust"}};
            a->states.push_back(Clip("die", 3, 12, false));
            a->unscaledTime = unscaled;
            a->onEvent = [this](const std::string& s, const std::string& e) { events[s + "/" + e]++; };
            a->onComplete = [this](const std::string& s) { completes[s]++; };
            a->onStart = [this](const std::string& s) { starts[s]++; };
        });
        return a;
    }
    std::map<std::string, int> events, completes, starts;
};

TEST_F(AnimatorTest, ShowsTheFrameDueAtEachFixedStep) {
    Animator* a = Make();
    Sprite* s = a->Get<Sprite>();
    EXPECT_EQ(a->state(), "walk");  // the first state plays when enabled
    // At 10 fps a frame lasts 6 steps of 1/60 s; the clip passes every 24.
    int done = 0;
    for (auto [frames, expected] : std::vector<std::pair<int, int>>{{5, 0}, {6, 1}, {11, 1}, {12, 2}, {23, 3}, {24, 0}, {30, 1}}) {
        Frames(frames - done);
        done = frames;
        EXPECT_EQ(a->frame(), expected) << "after " << frames << " frames";
        EXPECT_EQ(s->image.name, "walk" + std::to_string(expected));
    }
}

TEST_F(AnimatorTest, FiresEachEventOncePerPassEvenWhenStepsSkipFrames) {
    Animator* a = Make();
    Frames(48);  // two whole passes, and the third begun
    EXPECT_EQ(events["walk/step"], 3 + 2);  // frame 0 at play and at each new pass, frame 2 twice
    EXPECT_EQ(events["walk/dust"], 2);

    events.clear();
    a->Play("walk", true);
    events.clear();
    a->speed = 7;  // 1.17 frames a step: some frames are never shown, but still entered
    Frames(60);    // 7 s of clip: frames 1..70 entered
    EXPECT_EQ(events["walk/dust"], 18);  // frames 2, 6, ..., 70
    EXPECT_EQ(events["walk/step"], 18 + 17);
}

TEST_F(AnimatorTest, ANonLoopingClipCompletesOnceAndHoldsItsLastFrame) {
    Animator* a = Make();
    Frames(3);
    a->Play("die");
    EXPECT_EQ(starts["die"], 1);
    // Three frames at 12 fps: 0.25 s, 15 steps.
    Frames(14);
    EXPECT_EQ(completes["die"], 0);
    EXPECT_TRUE(a->playing());
    Frames(1);
    EXPECT_EQ(completes["die"], 1);
    Frames(100);
    EXPECT_EQ(completes["die"], 1);
    EXPECT_FALSE(a->playing());
    EXPECT_EQ(a->frame(), 2);
    EXPECT_EQ(a->Get<Sprite>()->image.name, "die2");
    // Playing the state it is in again restarts only when asked to.
    a->Play("die");
    EXPECT_EQ(starts["die"], 2);  // it had ended: this plays it again
    Frames(3);
    a->Play("die");
    EXPECT_EQ(starts["die"], 2);
    EXPECT_FALSE(a->Play("fly"));
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesGameTimeButNotUnscaled) {
    Animator* game = Make(false);
    Animator* real = Make(true);
    Frames(7);
    EXPECT_EQ(game->frame(), 1);
    Time::timeScale = 0;
    Frames(30);
    EXPECT_EQ(game->frame(), 1);
    EXPECT_EQ(real->frame(), 6 % 4);  // 37 steps: frame 6 of the clip, looped
    Time::timeScale = 1;
}

TEST_F(AnimatorTest, EventHandlerMayPlayAnotherState) {
    Animator* a = Make();
    a->onEvent = [&](const std::string&, const std::string& e) {
        if (e == "dust") a->Play("die");
    };
    Frames(12);  // frame 2 of walk: dust
    EXPECT_EQ(a->state(), "die");
    EXPECT_EQ(a->frame(), 0);
}

TEST_F(AnimatorTest, StatesComeFromADataAssetAndDriveANamedChild) {
    Animator* a = nullptr;
    GameObject* root = Build("Crawler", [&](GameObject& o) {
        a = o.Add<Animator>();
        a->set = "anim/crawler";
        a->target = "Body";
        a->initial = "walk";
        a->states.push_back(Clip("die", 2, 5, false));  // replaces the set's die
        scene().CreateObject("Body", &o)->Add<Sprite>();
    });
    Sprite* body = root->Find("Body")->Get<Sprite>();
    EXPECT_EQ(body->image.name, "world/enemies/crawler_walk0");
    Frames(6);
    EXPECT_EQ(body->image.name, "world/enemies/crawler_walk1");
    ASSERT_TRUE(a->Play("die"));
    EXPECT_EQ(body->image.name, "die0");

    const auto* set = Content::Get().Data<AnimationSet>("anim/crawler");
    ASSERT_TRUE(set);
    ASSERT_TRUE(set->Find("die"));
    EXPECT_FALSE(set->Find("die")->loop);
    EXPECT_EQ(set->Find("walk")->events.size(), 2u);
}

}  // namespace
}  // namespace anim_test
