#include "engine/anim/Particles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "AnimFixture.h"
#include "engine/content/Content.h"

using namespace engine;

// Counts the allocations made while `counting` is on, to show that a simulation step makes none.
namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace
// The replacements pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    if (counting) allocations++;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace anim_test {
namespace {

class ParticleTest : public AnimTest {
protected:
    /// A system at (1, 2) that plays when enabled: one burst at once, and a stream when `rate` is set.
    ParticleSystem* Make(int burst, Vec2 life = {0.5f, 1.5f}, float rate = 0) {
        ParticleSystem* ps = nullptr;
        Build("Fx", [&](GameObject& o) {
            o.transform.SetLocalPosition({1, 2, 0});
            ps = o.Add<ParticleSystem>();
            ps->bursts = {{0, burst, 0}};
            ps->rate = rate;
            ps->lifetime = life;
            ps->speed = {1, 4};
            ps->gravity = {0, -2};
            ps->drag = 0.5f;
            ps->maxParticles = 500;
        });
        return ps;
    }
    std::vector<Vec2> Positions(const ParticleSystem& ps) {
        std::vector<Vec2> out;
        for (int i = 0; i < ps.particleCount(); ++i) out.push_back(ps.particles()[i].position);
        return out;
    }
};

TEST_F(ParticleTest, EqualSeedsGiveEqualParticles) {
    auto run = [&](uint64_t seed) {
        Start(seed);
        ParticleSystem* ps = Make(40, {0.5f, 1.5f}, 30);
        Frames(45);
        return Positions(*ps);
    };
    std::vector<Vec2> first = run(42), again = run(42), other = run(43);
    ASSERT_GT(first.size(), 40u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST_F(ParticleTest, ASystemNobodyLooksAtEndsAsAWatchedOneAndItsParticlesFlyTheSameWhenLookedAt) {
    // Watched every frame, or only once at the end: the same draws from the stream, the same particles
    // alive frame by frame, the same end, and the same places when looked at (a catch-up in frame steps).
    struct Run {
        std::vector<int> counts;
        std::vector<Vec2> at;
        uint32_t next;
        int frames;
    };
    auto run = [&](bool watched) {
        Start(7);
        ParticleSystem* ps = Make(40, {0.3f, 0.9f}, 30);
        ps->duration = 0.5f;
        ps->autoDisable = true;
        Run r{};
        for (r.frames = 0; ps->gameObject().activeSelf() && r.frames < 200; ++r.frames) {
            Frames(1);
            r.counts.push_back(ps->particleCount());
            if (watched) Positions(*ps);
            if (r.frames == 30) r.at = Positions(*ps);
        }
        r.next = Rng().Next();
        return r;
    };
    Run watched = run(true), unseen = run(false);
    EXPECT_EQ(watched.counts, unseen.counts);
    EXPECT_EQ(watched.frames, unseen.frames);
    EXPECT_LT(watched.frames, 200);
    EXPECT_EQ(watched.next, unseen.next);
    ASSERT_EQ(watched.at.size(), unseen.at.size());
    ASSERT_GT(watched.at.size(), 10u);
    for (size_t i = 0; i < watched.at.size(); ++i) EXPECT_NEAR(glm::length(watched.at[i] - unseen.at[i]), 0, 1e-4f);
}

TEST_F(ParticleTest, BurstsEmitTheirCountCappedByMaxParticles) {
    ParticleSystem* ps = Make(25);
    EXPECT_EQ(ps->particleCount(), 0);  // emission starts with the first frame
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 25);
    for (int i = 0; i < ps->particleCount(); ++i) {
        const auto& p = ps->particles()[i];
        EXPECT_GT(glm::length(p.velocity), 0.9f);  // speed 1..4, a step of drag and gravity
        EXPECT_LT(glm::length(p.position - Vec2{1, 2}), 0.1f);
    }
    ps->Emit(600);
    EXPECT_EQ(ps->particleCount(), 500);

    // A burst later in a looping cycle fires once per cycle, with a count drawn from its range.
    ParticleSystem* loop = Make(0);
    loop->bursts = {{0.5f, 3, 5}};
    loop->loop = true;
    loop->duration = 1;
    loop->lifetime = {5, 5};
    loop->Play();
    Frames(10);
    loop->transform().SetLocalPosition({4, -1, 0});  // moved while it had nothing to spawn
    Frames(19);
    EXPECT_EQ(loop->particleCount(), 0);
    Frames(2);
    int one = loop->particleCount();
    EXPECT_GE(one, 3);
    EXPECT_LE(one, 5);
    for (Vec2 p : Positions(*loop)) EXPECT_LT(glm::length(p - Vec2{4, -1}), 0.2f);  // where it stands now
    Frames(58);
    EXPECT_EQ(loop->particleCount(), one);
    Frames(2);
    EXPECT_GT(loop->particleCount(), one);
}

TEST_F(ParticleTest, ParticlesExpireAndTheSystemSwitchesItselfOff) {
    ParticleSystem* ps = Make(10, {0.5f, 0.5f});
    ps->duration = 0.2f;
    ps->autoDisable = true;
    int finished = 0;
    ps->onFinished = [&] { finished++; };
    Frames(1 + 24);  // emitted at the first frame, 0.4 s old now
    EXPECT_EQ(ps->particleCount(), 10);
    Frames(12);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(ps->gameObject().activeSelf());
    // Switched on again by its pool, it plays again.
    ps->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 10);
    ps->Stop(true);
    Frames(1);
    EXPECT_EQ(finished, 2);
}

TEST_F(ParticleTest, ATrailEmitsPerDistanceAndLeavesItsParticlesBehind) {
    ParticleSystem* ps = Make(0, {5, 5});
    ps->loop = true;
    ps->ratePerDistance = 10;
    ps->speed = {0, 0};
    ps->gravity = {0, 0};
    Frames(10);  // standing still: nothing
    EXPECT_EQ(ps->particleCount(), 0);
    for (int i = 0; i < 20; ++i) {
        ps->transform().SetLocalX(ps->transform().localPosition().x + 0.25f);  // 5 units in all
        Frames(1);
    }
    EXPECT_NEAR(ps->particleCount(), 50, 1);
    // In world space they lie along the path, evenly, not at the emitter.
    std::vector<Vec2> at = Positions(*ps);
    EXPECT_NEAR(at.front().x, 1.1f, 0.05f);
    EXPECT_NEAR(at.back().x, 6, 0.11f);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i].x - at[i - 1].x, 0.1f, 0.02f);
    // In local space they ride along with the emitter.
    ps->space = SimulationSpace::Local;
    ps->Clear();
    ps->ratePerDistance = 0;
    ps->Emit(5);
    ps->transform().SetLocalX(ps->transform().localPosition().x + 3);
    Frames(1);
    for (Vec2 p : Positions(*ps)) EXPECT_EQ(p, Vec2(0, 0));
}

TEST_F(ParticleTest, TheExplosionPresetPlaysAsOneGroupAndSwitchesOffWhenAllHaveFaded) {
    // The big blast derives from the small one, and the small one's sparks from fx/spark: the
    // overrides of each must stay in their own template.
    GameObject* big = Content::Get().Instantiate(scene(), "fx/explosion_big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Find("Sparks")->Get<ParticleSystem>()->bursts.at(0).count, 26);
    EXPECT_TRUE(Content::Get().Instantiate(scene(), "fx/spark")->Get<ParticleSystem>()->autoDisable);
    GameObject* fx = Content::Get().Instantiate(scene(), "fx/explosion_small");
    ASSERT_TRUE(fx);
    auto* flash = fx->Get<ParticleSystem>();
    auto* sparks = fx->Find("Sparks")->Get<ParticleSystem>();
    auto* smoke = fx->Find("Smoke")->Get<ParticleSystem>();
    ASSERT_TRUE(flash && sparks && smoke);
    EXPECT_EQ(sparks->blend, Blend::Additive);  // from its base, fx/spark
    EXPECT_FALSE(sparks->autoDisable);         // overridden by the explosion
    EXPECT_EQ(sparks->bursts.at(0).count, 14);
    Frames(6);
    EXPECT_GE(sparks->particleCount(), 14);
    EXPECT_GE(smoke->particleCount(), 5);
    EXPECT_EQ(flash->particleCount(), 1);
    int frames = 0;
    while (fx->activeSelf() && frames < 600) Frames(1), frames++;
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_GT(frames, 60);  // the smoke lingers past a second
    fx->SetActive(true);
    Frames(2);
    EXPECT_GE(sparks->particleCount(), 14);
}

TEST_F(ParticleTest, TwoThousandParticlesStepWithoutAllocatingInWellUnderAMillisecond) {
    ParticleSystem* ps = Make(0, {100, 100});
    ps->maxParticles = 2000;
    ps->rate = 100;
    ps->rotationSpeed = {-90, 90};
    ps->Emit(2000);
    ASSERT_EQ(ps->particleCount(), 2000);
    ps->Simulate(1 / 60.f);
    allocations = 0;
    counting = true;
    double best = 1e9;
    for (int i = 0; i < 200; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        ps->Simulate(1 / 60.f);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(ps->particleCount(), 2000);
    EXPECT_LT(best, 0.25);
}

}  // namespace
}  // namespace anim_test
