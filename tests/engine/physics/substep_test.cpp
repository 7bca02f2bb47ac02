// What couplings stepped inside the simulation (ropes) rely on: substep
// hooks at the internal step, the simulated pose and impulses at points.
#include <gtest/gtest.h>

#include <vector>

#include "physics_fixture.h"

using namespace engine;
using limber::testing::PhysicsTest;

namespace {

class SubstepTest : public PhysicsTest {};

TEST_F(SubstepTest, HooksRunAtEveryInternalStepAndSeeTheBodyMove) {
    Entity* ball = Ball("ball", {0, 10, 0}, 0.5f, true);
    auto* rb = ball->GetComponent<Rigidbody>();
    std::vector<float> dts;
    std::vector<float> heights;
    World().AddSubstepHook([&](float dt) {
        dts.push_back(dt);
        heights.push_back(rb->SimulatedPosition().y);
    });
    StepFixed();
    ASSERT_EQ(dts.size(), 4u);
    for (float dt : dts)
        EXPECT_FLOAT_EQ(dt, PhysicsWorld::kSubstep);
    // Called before each internal step: the first sees the start pose, each
    // later one a body that has fallen further.
    EXPECT_FLOAT_EQ(heights[0], 10.f);
    for (size_t i = 1; i < heights.size(); ++i)
        EXPECT_LT(heights[i], heights[i - 1]);
    EXPECT_LT(rb->SimulatedPosition().y, heights.back());
}

TEST_F(SubstepTest, HooksAddedOrRemovedDuringADispatch) {
    Ball("ball", {0, 0, 0}, 0.5f, true);
    PhysicsWorld& world = World();
    int a = 0, b = 0, added = 0;
    PhysicsWorld::SubstepHookId idB = 0;
    PhysicsWorld::SubstepHookId idA = world.AddSubstepHook([&](float) {
        ++a;
        if (a == 1) {
            world.RemoveSubstepHook(idB);  // not called later in this dispatch either
            world.AddSubstepHook([&](float) { ++added; });
        }
    });
    idB = world.AddSubstepHook([&](float) { ++b; });
    StepFixed();
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(added, 3);  // from the next substep on
    world.RemoveSubstepHook(idA);
    world.RemoveSubstepHook(idA);  // twice is harmless
    world.RemoveSubstepHook(0);
    StepFixed();
    EXPECT_EQ(a, 4);
    EXPECT_EQ(added, 7);
}

TEST_F(SubstepTest, ImpulseAtAPointChangesVelocityAndSpin) {
    Entity* ball = Ball("ball", {0, 0, 0}, 0.5f, true);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetMass(2.f);
    rb->SetUseGravity(false);
    bool applied = false;
    World().AddSubstepHook([&](float) {
        if (applied)
            return;
        applied = true;
        // At the top of the ball, pushing along +x: moves and spins about -z.
        rb->ApplyImpulseAtPoint({4, 0, 0}, rb->WorldPointOf({0, 0.5f, 0}));
        EXPECT_NEAR(rb->Velocity().x, 2.f, 1e-5f);
        const Vec3 top = rb->VelocityAtPoint(rb->WorldPointOf({0, 0.5f, 0}));
        const Vec3 bottom = rb->VelocityAtPoint(rb->WorldPointOf({0, -0.5f, 0}));
        EXPECT_GT(top.x, 2.f);
        EXPECT_LT(bottom.x, 2.f);
    });
    StepFixed();
    ASSERT_TRUE(applied);
    EXPECT_LT(rb->AngularVelocity().z, 0.f);
    EXPECT_NEAR(rb->SimulatedPosition().x, 2.f * 0.02f, 1e-4f);
    EXPECT_EQ(rb->Mass(), 2.f);
    EXPECT_FALSE(rb->IsKinematic());
}

TEST_F(SubstepTest, KinematicBodiesIgnoreImpulsesAndReportTheirMotion) {
    Entity* e = Ball("mover", {0, 0, 0}, 0.5f, true);
    auto* rb = e->GetComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    StepFixed();
    e->GetTransform().SetPosition({0.1f, 0, 0});  // 5 m/s over one fixed step
    std::vector<float> xs;
    World().AddSubstepHook([&](float) {
        rb->ApplyImpulseAtPoint({100, 0, 0}, rb->SimulatedPosition());
        xs.push_back(rb->SimulatedPosition().x);
        EXPECT_NEAR(rb->VelocityAtPoint(rb->SimulatedPosition()).x, 5.f, 1e-3f);
    });
    StepFixed();
    // It moves a quarter of the way in each internal step.
    ASSERT_EQ(xs.size(), 4u);
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], 0.025f * float(i + 1), 1e-6f);
    EXPECT_NEAR(rb->SimulatedPosition().x, 0.1f, 1e-6f);
}

TEST_F(SubstepTest, TheWorldIsMadeWithTheFirstMemberAndGoesWithTheScene) {
    PhysicsSystem& system = PhysicsSystem::Current();
    EXPECT_EQ(PhysicsWorld::Find(Scene()), nullptr);
    Entity* ball = Ball("ball", {0, 0, 0}, 0.5f, true);
    PhysicsWorld* world = PhysicsWorld::Of(*ball);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(&world->GetScene(), &Scene());
    EXPECT_EQ(ball->GetComponent<Rigidbody>()->World(), world);
    StepFixed(3);
    Runtime().Scenes().CreateScene("next");
    EXPECT_EQ(system.WorldCount(), 0);
    // The new scene gets a world of its own.
    Ball("again", {0, 0, 0}, 0.5f, true);
    StepFixed();
    EXPECT_EQ(system.WorldCount(), 1);
    EXPECT_EQ(&PhysicsWorld::Find(Scene())->GetScene(), &Scene());
}

}  // namespace
