// The CPU particle simulation: emission by rate and bursts over cycles,
// stopping, limits, determinism and the over-life curves. No GL needed.
#include <gtest/gtest.h>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

// Steps particle systems by hand and checks how many particles live, where they are and how they
// look. The helper makes a silent system, with no rate, no start on awake and a ten-second
// lifetime, so that a test sees just the emission it asks for. Simulated time is split into equal
// steps, which lets the same stretch run as many short frames or one long one. Apart from the last
// test, nothing drives the runtime, so systems left over from earlier cases stand still.
struct ParticleTest : ::testing::Test {
    engine::EngineContext engine_;
    engine::Runtime& runtime = engine_.GetRuntime();
    void SetUp() override { runtime.Scenes().CreateScene("particles"); }
    void TearDown() override { runtime.Scenes().UnloadAll(); }
    ParticleSystem* Make() {
        auto* ps = Entity::Create("Effect")->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = 0;
        ps->startLifetime = {10, 10};
        return ps;
    }
    static void Run(ParticleSystem& ps, float seconds, int steps) {
        for (int i = 0; i < steps; ++i)
            ps.Simulate(seconds / static_cast<float>(steps));
    }
};

TEST_F(ParticleTest, BurstsFireOncePerCycle) {
    // A one-second cycle emits 3 at its start and 2 half way, 5 in all. Three cycles give 15, and
    // 2.05 seconds give 5 + 5 + 3 = 13 even in a single step, so a long frame must fire each burst
    // it passes. The longest case lasts 5 seconds, within the 10-second lifetime, so the living
    // count equals the emitted count.
    struct Case {
        const char* what;
        bool looping;
        float seconds;
        int steps;
        int expected;
    } cases[] = {
        {"first frame", true, 1.f / 60, 1, 3},
        {"within one cycle", true, 0.9f, 54, 5},
        {"three cycles in small frames", true, 2.95f, 177, 15},
        {"two cycles and a start in one long frame", true, 2.05f, 1, 13},
        {"not looping", false, 5.f, 300, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = Make();
        ps->duration = 1.f;
        ps->looping = c.looping;
        ps->bursts = {{0.f, 3}, {0.5f, 2}};
        ps->Play();
        Run(*ps, c.seconds, c.steps);
        EXPECT_EQ(ps->ParticleCount(), c.expected);
    }
}

TEST_F(ParticleTest, RateEmitsAcrossFramesAndStopsAtTheLimit) {
    ParticleSystem* ps = Make();
    ps->rateOverTime = 30;
    ps->Play();
    Run(*ps, 1.f, 60);  // half a particle each frame adds up
    EXPECT_EQ(ps->ParticleCount(), 30);

    ps->maxParticles = 40;
    // Another second at this rate would bring 60, so the limit has to cut it off at 40; the direct
    // Emit below is held to it too.
    Run(*ps, 1.f, 60);
    EXPECT_EQ(ps->ParticleCount(), 40);
    ps->Emit(100);
    EXPECT_EQ(ps->ParticleCount(), 40);
}

TEST_F(ParticleTest, StoppingLetsParticlesLiveOutUnlessCleared) {
    ParticleSystem* ps = Make();
    ps->startLifetime = {0.5f, 0.5f};
    ps->rateOverTime = 20;
    ps->Play();
    Run(*ps, 0.25f, 15);
    const int living = ps->ParticleCount();
    ASSERT_GT(living, 0);
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    Run(*ps, 0.1f, 6);
    EXPECT_EQ(ps->ParticleCount(), living);  // no new ones, none old enough to go
    // The youngest particle is now at least 0.6 seconds old, past its 0.5.
    Run(*ps, 0.5f, 30);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    Run(*ps, 0.25f, 15);
    ps->Stop(true);
    EXPECT_EQ(ps->ParticleCount(), 0);

    // Not looping: playing ends when the cycle is over and the last particle has gone.
    ps->looping = false;
    ps->duration = 0.2f;
    ps->Play();
    Run(*ps, 0.3f, 18);
    // The cycle ended at 0.2 seconds, but particles born near its end live until about 0.7, so the
    // system still counts as playing at 0.3 and no longer at 0.9.
    EXPECT_TRUE(ps->IsPlaying());
    Run(*ps, 0.6f, 36);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    auto positions = [&](uint32_t seed) {
        ParticleSystem* ps = Make();
        ps->randomSeed = seed;
        ps->shape = ParticleShape::Cone;
        ps->bursts = {{0.f, 20}};
        ps->startSpeed = {1, 3};
        ps->Play();
        Run(*ps, 0.5f, 30);
        std::vector<Vec3> out;
        for (const Particle& p : ps->Particles())
            out.push_back(p.position);
        return out;
    };
    // Both systems share one scene, so the seed alone must decide the cone directions and speeds,
    // not what was drawn before.
    EXPECT_EQ(positions(11), positions(11));
    EXPECT_NE(positions(11), positions(12));
}

TEST_F(ParticleTest, MotionAndOverLifeCurves) {
    ParticleSystem* ps = Make();
    ps->shape = ParticleShape::Cone;
    ps->shapeAngle = 0;
    ps->shapeRadius = 0;
    ps->startSpeed = {2, 2};
    ps->startSize = {0.2f, 0.2f};
    ps->startLifetime = {1, 1};
    ps->gravityModifier = 1;
    ps->startColor = {1, 0, 0, 1};
    ps->endColor = {1, 1, 1, 0};
    // A factor on the start size, not a size: half way it is 0.75, so 0.2 becomes 0.15.
    ps->endSize = 0.5f;
    // Pointing along world +x: the cone's axis is the transform's forward.
    ps->GetTransform().SetEulerAngles({0, 90, 0});
    // Emits without Play(); Simulate still ages and moves the particle.
    ps->Emit(1);
    Run(*ps, 0.5f, 50);
    ASSERT_EQ(ps->ParticleCount(), 1);
    const Particle& p = ps->Particles()[0];
    EXPECT_NEAR(p.velocity.x, 2.f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
    EXPECT_NEAR(p.position.x, 1.f, 1e-3f);
    // Half way through its life: alpha and size half way to the end values.
    EXPECT_NEAR(ps->ColorOf(p).a, 0.5f, 1e-3f);
    EXPECT_NEAR(ps->ColorOf(p).r, 1.f, 1e-3f);
    EXPECT_NEAR(ps->SizeOf(p), 0.2f * 0.75f, 1e-4f);
}

TEST_F(ParticleTest, PlayOnAwakeStartsWithTheFrameLoop) {
    // Made without the helper, which would switch playOnAwake off.
    auto* ps = Entity::Create("Effect")->AddComponent<ParticleSystem>();
    ps->bursts = {{0.f, 7}};
    ps->rateOverTime = 0;
    EXPECT_TRUE(ps->IsPlaying());
    runtime.Step(1.0 / 60.0);
    EXPECT_EQ(ps->ParticleCount(), 7);
}

}  // namespace
