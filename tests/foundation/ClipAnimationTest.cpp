// Named animations told in callbacks: start, authored events and completion, loops, cut-short clips,
// a shared animation set, and the sounder's first matching entry.
#include "FoundationFixture.h"

#include "engine/audio/Audio.h"
#include "engine/render/Sprite.h"
#include "foundation/AudioManager.h"
#include "foundation/ClipAnimation.h"

using namespace foundation_test;
using namespace redoubt;

namespace {

// Builds a clip whose pictures alternate between two icons. Its length is frames divided by fps,
// so 4 frames at 10 last 0.4 s, or 24 engine frames at 60 a second.
AnimationClip Clip(const char* name, int frames, float fps, bool loop, std::vector<AnimationEvent> events = {}) {
    AnimationClip c;
    c.name = name;
    for (int i = 0; i < frames; ++i) c.frames.push_back({i % 2 ? "ui/icon_gold" : "ui/icon_energy"});
    c.fps = fps;
    c.loop = loop;
    c.events = std::move(events);
    return c;
}

class ClipAnimationTest : public FoundationTest {
protected:
    // Builds an object with a sprite, an animator and the ClipAnimation under test, then writes
    // all its callbacks into the log. Without a set it gets three clips of its own: attack plays
    // once and has an event on frame 2, while walk and idle loop.
    ClipAnimation* Make(const std::string& name, const std::string& set = "") {
        GameObject* o = Build(name, [&](GameObject& g) {
            g.Add<Sprite>()->image = {"ui/icon_gold"};
            auto* a = g.Add<Animator>();
            // Nothing may play on its own here: the listeners are added only after the object is
            // built, and a start before that would be missing from the log.
            a->playOnEnable = false;
            a->set = set;
            if (set.empty())
                a->states = {Clip("attack", 4, 10, false, {{2, "fire"}}), Clip("walk", 2, 10, true), Clip("idle", 1, 10, true)};
            g.Add<ClipAnimation>();
        });
        ClipAnimation* c = o->Get<ClipAnimation>();
        // Each line begins with the object's name, so that several objects can share one log and
        // still be counted apart.
        c->Start.Add([this, name](const std::string& a) { log.push_back(name + " start " + a); });
        c->Complete.Add([this, name](const std::string& a) { log.push_back(name + " complete " + a); });
        c->Event.Add([this, name](const std::string& a, const std::string& e) { log.push_back(name + " " + a + " " + e); });
        return c;
    }
    // Only whole lines match, so the name, the callback and the clip must all be right to count.
    int Count(const std::string& line) { return int(std::count(log.begin(), log.end(), line)); }
    std::vector<std::string> log;
};

TEST_F(ClipAnimationTest, AClipStartsFiresItsEventsAndCompletesAtItsLength) {
    ClipAnimation* c = Make("Boss");
    const AnimationClip* clip = c->SetAnimation("attack");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->Length(), 0.4f);
    EXPECT_TRUE(c->IsAnimationCurrent("attack"));
    // The start is told inside SetAnimation itself, before a single frame has run.
    EXPECT_EQ(log, std::vector<std::string>{"Boss start attack"});
    Frames(12);  // 0.2 s: frame 2 and its event
    EXPECT_EQ(log.back(), "Boss attack fire");
    // That makes 23 frames, about 0.383 s, just short of the end; the next frame reaches 0.4 s.
    Frames(11);
    EXPECT_EQ(Count("Boss complete attack"), 0);
    Frames(1);  // 0.4 s
    EXPECT_EQ(log.back(), "Boss complete attack");
    Frames(60);
    EXPECT_EQ(Count("Boss complete attack"), 1) << "a clip that does not loop completes once";
    EXPECT_EQ(Count("Boss attack fire"), 1);
}

TEST_F(ClipAnimationTest, ALoopStartsAndCompletesEveryPass) {
    ClipAnimation* c = Make("Walker");
    c->SetAnimation("walk");
    Frames(60);  // five passes of 0.2 s
    EXPECT_EQ(Count("Walker complete walk"), 5);
    // One start comes from SetAnimation and one from each of the five completed passes, since the
    // loop begins again at once.
    EXPECT_EQ(Count("Walker start walk"), 6);
    EXPECT_EQ(log.back(), "Walker start walk") << "a pass ends where the next begins";
}

TEST_F(ClipAnimationTest, AClipCutShortNeverCompletes) {
    ClipAnimation* c = Make("Boss");
    c->SetAnimation("attack");
    // Six frames are 0.1 s, before both the event at 0.2 s and the end at 0.4 s.
    Frames(6);
    c->SetAnimation("idle", 0);
    Frames(60);
    EXPECT_EQ(Count("Boss complete attack"), 0);
    // The single idle frame lasts 6 engine frames, so 60 frames hold ten passes, each starting the
    // clip again after the first start.
    EXPECT_EQ(Count("Boss start idle"), 1 + 10) << "idle loops every 0.1 s";
    // Playing the same state again starts it over.
    c->SetAnimation("attack");
    c->SetAnimation("attack");
    // One start is from the top of the test and two from the calls just above, although attack was
    // already playing at the second.
    EXPECT_EQ(Count("Boss start attack"), 3);
}

TEST_F(ClipAnimationTest, AnUnknownNameAnswersNoClip) {
    ClipAnimation* c = Make("Boss");
    c->SetAnimation("walk");
    // A name without a clip returns null and leaves the current clip playing, so callers can try a
    // name without stopping anything.
    EXPECT_EQ(c->SetAnimation("roar"), nullptr);
    EXPECT_TRUE(c->IsAnimationCurrent("walk"));
    EXPECT_EQ(c->GetClip("roar"), nullptr);
    ASSERT_NE(c->GetClip("attack"), nullptr);
    EXPECT_TRUE(ClipAnimation::HasEvent(*c->GetClip("attack"), "fire"));
    EXPECT_FALSE(ClipAnimation::HasEvent(*c->GetClip("walk"), "fire"));
    c->SetSpeed(2);
    EXPECT_EQ(c->anim->speed, 2.f);
    c->SetBool("angry", true);
    EXPECT_TRUE(c->GetBool("angry"));
    // A flag that was never set reads as false.
    EXPECT_FALSE(c->GetBool("calm"));
}

TEST_F(ClipAnimationTest, AnimatorsSharingASetReportEachCompletionOnce) {
    ClipAnimation* a = Make("A", "anim/crawler");
    ClipAnimation* b = Make("B", "anim/crawler");
    // Both play the same clip of one set in the same frames, so a completion reported through the
    // set instead of per object would show up twice in the log.
    a->SetAnimation("die");
    b->SetAnimation("die");
    Frames(60);
    EXPECT_EQ(Count("A complete die"), 1);
    EXPECT_EQ(Count("B complete die"), 1);
    // The set's authored events come with the clip that plays.
    a->SetAnimation("walk");
    Frames(1);
    EXPECT_EQ(Count("A walk step"), 1);
}

TEST_F(ClipAnimationTest, ListenersCanLeave) {
    ClipAnimation* c = Make("Boss");
    int heard = 0;
    int token = c->Start.Add([&](const std::string&) { ++heard; });
    c->SetAnimation("walk");
    // The token from Add is good for one removal; the second try finds nothing and returns false.
    // The count of 1 below is the walk start heard before leaving.
    EXPECT_TRUE(c->Start.Remove(token));
    EXPECT_FALSE(c->Start.Remove(token));
    c->SetAnimation("attack");
    EXPECT_EQ(heard, 1);
}

TEST_F(ClipAnimationTest, TheSounderPlaysTheFirstMatchingEntry) {
    Build("AudioManager", [](GameObject& g) { g.Add<AudioManager>(); });
    ClipAnimation* c = Make("Boss", "anim/crawler");
    auto* s = c->gameObject().Add<ClipAnimationSounder>();
    // Both entries match the walk start, and the second names a different key, so a sounder that
    // went on past the first match would be caught by that key.
    s->soundStartStates = {{"walk", {"gold"}}, {"walk", {"no_such_sound"}}};
    // The first entry has the right event but another clip, so it must be passed over: clip and
    // event have to match together.
    s->soundEventStates = {{"die", "step", {"no_such_sound"}}, {"walk", "step", {"energy"}},
                           {"walk", "step", {"no_such_sound"}}};
    Frames(1);  // the sounder subscribes when it starts
    auto before = engine().audio().Stats();
    c->SetAnimation("walk");
    // The start's sound and the first step's; keys just played are held for a tenth of a second.
    EXPECT_EQ(AudioManager::Held(), (std::vector<std::string>{"gold", "energy"}));
    EXPECT_EQ(engine().audio().Stats().started - before.started, 2);
    // Held keys last only a tenth of a second, so they are looked at after every frame; one look
    // at the end could miss a key that had come and gone.
    bool second = false;
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        for (auto& k : AudioManager::Held()) second = second || k == "no_such_sound";
    }
    EXPECT_FALSE(second) << "the second entries never play";
    EXPECT_GT(engine().audio().Stats().started, before.started + 2) << "later steps are heard";
}

// A wreck whose animator plays its first state as it is switched on, before the sounder listens: the
// start of that state is still heard, once.
TEST_F(ClipAnimationTest, TheSounderHearsTheStateItsAnimatorBeganWhenSwitchedOn) {
    Build("AudioManager", [](GameObject& g) { g.Add<AudioManager>(); });
    GameObject* o = Build("Wreck", [](GameObject& g) {
        g.Add<Sprite>()->image = {"ui/icon_gold"};
        auto* a = g.Add<Animator>();
        a->set = "anim/crawler";
        // Here playOnEnable keeps its default, unlike in Make, so the animator enters this state
        // while the object is being built.
        a->initial = "die";
        g.Add<ClipAnimation>();
        g.Add<ClipAnimationSounder>()->soundStartStates = {{"die", {"gold"}}};
    });
    // Counted after Build, when the state has already begun, so the one sound found below was
    // played by the sounder catching up in a later frame.
    auto before = engine().audio().Stats().started;
    Frames(1);
    EXPECT_EQ(AudioManager::Held(), std::vector<std::string>{"gold"});
    Frames(60);
    EXPECT_EQ(engine().audio().Stats().started - before, 1);
    EXPECT_EQ(o->Get<Animator>()->state(), "die");
}

}  // namespace
