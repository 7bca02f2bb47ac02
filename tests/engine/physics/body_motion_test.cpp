// How bodies move: per-axis freezing, kinematic switching without jumps,
// interpolated Transforms, teleports, and bit-identical repeat runs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/Joint.h"
#include "physics_fixture.h"

using namespace engine;
using limber::testing::PhysicsTest;

namespace {

class BodyMotionTest : public PhysicsTest {
  protected:
    // Without gravity and drag, only the velocities and impulses a test applies move the ball.
    Rigidbody* FloatingBall(const Vec3& position) {
        auto* rb = Ball("ball", position, 0.5f, true)->GetComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetDrag(0);
        rb->SetAngularDrag(0);
        return rb;
    }
};

TEST_F(BodyMotionTest, EachFrozenAxisHoldsWhileTheOthersMove) {
    struct Case {
        RigidbodyConstraints flags;
        int position;  // frozen position axis, or -1
        int rotation;  // frozen rotation axis, or -1
    };
    const Case cases[] = {
        {RigidbodyConstraints::FreezePositionX, 0, -1}, {RigidbodyConstraints::FreezePositionY, 1, -1},
        {RigidbodyConstraints::FreezePositionZ, 2, -1}, {RigidbodyConstraints::FreezeRotationX, -1, 0},
        {RigidbodyConstraints::FreezeRotationY, -1, 1}, {RigidbodyConstraints::FreezeRotationZ, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        // Every case places its ball at the same point, so each one gets a new scene.
        Runtime().Scenes().CreateScene("freeze");
        Rigidbody* rb = FloatingBall({1, 2, 3});
        rb->SetConstraints(c.flags);
        rb->SetVelocity({1, 2, 3});
        rb->SetAngularVelocity({1, 2, 3});
        // A blow off the centre would move and turn every free axis.
        rb->AddForceAtPosition({3, 2, 1}, rb->WorldPointOf({0.3f, 0.2f, 0.1f}), ForceMode::Impulse);
        // Ten steps of 0.02 s make 0.2 s. The slowest axis starts at 1 m/s and covers 0.2 m from
        // that alone, twice the 0.1 m asked of free axes. The impulse is positive on every axis
        // too, so it adds to the motion and can't cancel it.
        StepFixed(10);
        const Vec3 p = rb->SimulatedPosition();
        const Vec3 start{1, 2, 3};
        for (int axis = 0; axis < 3; ++axis) {
            // A frozen position must match exactly, since even a tiny drift would add up over a
            // long run.
            if (axis == c.position)
                EXPECT_EQ(p[axis], start[axis]) << "axis " << axis;
            else
                EXPECT_GT(std::abs(p[axis] - start[axis]), 0.1f) << "axis " << axis;
            if (axis == c.rotation)
                EXPECT_NEAR(rb->AngularVelocity()[axis], 0.f, 1e-6f) << "axis " << axis;
            else
                EXPECT_NE(rb->AngularVelocity()[axis], 0.f) << "axis " << axis;
        }
    }
}

TEST_F(BodyMotionTest, FreezingMidFlightStopsThereAndReleasingFallsFromThere) {
    auto* rb = Ball("ball", {0, 10, 0}, 0.5f, true)->GetComponent<Rigidbody>();
    // Ten steps of falling build up about 1.96 m/s, the speed that freezing has to discard.
    StepFixed(10);
    rb->SetConstraints(RigidbodyConstraints::FreezePosition);
    const Vec3 held = rb->SimulatedPosition();
    StepFixed(10);
    EXPECT_EQ(rb->SimulatedPosition(), held);
    EXPECT_EQ(rb->Velocity(), Vec3(0));
    rb->SetConstraints(RigidbodyConstraints::None);
    // Had the old speed survived, this step would drop the ball about 0.04 m, far outside the 2e-3
    // tolerance. From rest it drops about 0.002 m.
    StepFixed();
    // From rest: half g dt² in the first step, not the speed it had.
    EXPECT_NEAR(rb->SimulatedPosition().y, held.y - 0.5f * 9.81f * 0.02f * 0.02f, 2e-3f);
}

TEST_F(BodyMotionTest, KinematicOnHoldsAndFollowsOffFallsFromRest) {
    Entity* e = Ball("ball", {0, 10, 0}, 0.5f, true);
    auto* rb = e->GetComponent<Rigidbody>();
    StepFixed(10);
    const float fallingSpeed = -rb->Velocity().y;
    // The later checks that the fall was forgotten mean nothing unless the ball was really
    // falling, so the test stops here if it wasn't.
    ASSERT_GT(fallingSpeed, 1.f);

    rb->SetIsKinematic(true);
    const Vec3 held = rb->SimulatedPosition();
    EXPECT_EQ(e->GetTransform().Position(), held);  // no jump on the screen either
    StepFixed(5);
    EXPECT_EQ(rb->SimulatedPosition(), held);
    // While the body is kinematic its Transform leads, and the body takes up the new position at
    // the next step.
    e->GetTransform().SetPosition({1, 5, 0});
    StepFixed();
    EXPECT_TRUE(math::Approximately(rb->SimulatedPosition(), {1, 5, 0}));

    rb->SetIsKinematic(false);
    StepFixed();
    const Vec3 p = rb->SimulatedPosition();
    EXPECT_NEAR(p.x, 1.f, 1e-5f);
    EXPECT_NEAR(p.y, 5.f - 0.5f * 9.81f * 0.02f * 0.02f, 2e-3f);
    // One step of gravity gives about 0.2 m/s. The limit also catches speed left over from the
    // kinematic move, which covered nearly 5 m in one 0.02 s step and would count as some 240 m/s.
    EXPECT_LT(-rb->Velocity().y, 0.25f);  // from rest, not the old fall
    // Another 0.6 s of falling covers nearly 1.9 m, so the ball ends near 3.1, well below 4.
    StepFixed(30);
    EXPECT_LT(rb->SimulatedPosition().y, 4.f);  // moves again
}

TEST_F(BodyMotionTest, RenderedPoseLiesBetweenTheLastTwoSteps) {
    Entity* e = Ball("ball", {0, 10, 0}, 0.5f, true);
    auto* rb = e->GetComponent<Rigidbody>();
    // Starts with the initial height, so the first step already has an older value to blend from.
    std::vector<float> stepped{10.f};
    Runtime().AddHook(
        FramePhase::FixedStep, [&] { stepped.push_back(rb->SimulatedPosition().y); }, 100);
    int between = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // Frames of 1/60 s are shorter than the 0.02 s step, so some frames run no step. After two
        // frames 0.0333 s have passed: one step is done and 0.0133 s is left over, an
        // interpolation of about 0.67.
        Runtime().Step(1.0 / 60.0);
        if (stepped.size() < 2)
            continue;  // no step yet
        // The ball falls, so the older height is the upper bound and the newer one the lower. With
        // 10 and 9.9 and a fraction of 0.25 the Transform should show 9.975.
        const float older = stepped[stepped.size() - 2], newer = stepped.back();
        const float shown = e->GetTransform().Position().y;
        EXPECT_LE(shown, older + 1e-5f);
        EXPECT_GE(shown, newer - 1e-5f);
        EXPECT_NEAR(shown, older + (newer - older) * Time::FixedInterpolation(), 1e-4f);
        between += shown != newer;
    }
    EXPECT_GT(between, 30);  // mostly strictly between, not snapped to a step
}

TEST_F(BodyMotionTest, SettingTheTransformMovesADynamicBody) {
    Entity* e = Ball("ball", {0, 10, 0}, 0.5f, true);
    auto* rb = e->GetComponent<Rigidbody>();
    StepFixed(3);
    e->GetTransform().SetPosition({4, 20, 0});
    StepFixed();
    EXPECT_NEAR(rb->SimulatedPosition().x, 4.f, 1e-5f);
    // The ball is already falling, so it may drop a little in the step after the move; 0.05 leaves
    // room for that.
    EXPECT_NEAR(rb->SimulatedPosition().y, 20.f, 0.05f);
    rb->MovePosition({-4, 30, 0});
    StepFixed();
    EXPECT_NEAR(rb->SimulatedPosition().x, -4.f, 1e-5f);
}

// A small pile: balls and a jointed pair falling onto a floor.
std::vector<Vec3> RunPile() {
    // Each run builds its own engine, so no solver state or body order carries over from the run
    // before.
    EngineContext engine;
    Scene& scene = engine.GetRuntime().Scenes().CreateScene("pile");
    Entity* floor = Entity::Create("floor", &scene);
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
        Entity* e = Entity::Create("ball", &scene);
        // Balls are 0.9 apart in height and 0.8 across, so none overlap at the start. The small
        // sideways offsets make them topple instead of stacking; ball 5 starts at (0.6, 5.5, 0.2).
        e->GetTransform().SetPosition({0.3f * float(i % 3), 1.f + 0.9f * float(i), 0.2f * float(i % 2)});
        bodies.push_back(e->AddComponent<Rigidbody>());
        e->AddComponent<SphereCollider>()->SetRadius(0.4f);
    }
    auto* hinge = bodies[5]->GetEntity()->AddComponent<HingeJoint>();
    hinge->SetConnectedBody(bodies[4]);
    for (int i = 0; i < 150; ++i)
        engine.GetRuntime().Step(0.02);
    // Positions are copied out because the bodies go away with the engine when this returns.
    std::vector<Vec3> out;
    for (Rigidbody* rb : bodies)
        out.push_back(rb->SimulatedPosition());
    return out;
}

// A ball of radius 0.4 resting on the floor has its centre at 0.9, so the bound of 0.85 below
// allows 0.05 of sinking at the contact.
TEST(PhysicsDeterminism, TwoRunsAreBitIdentical) {
    const std::vector<Vec3> a = RunPile();
    const std::vector<Vec3> b = RunPile();
    ASSERT_EQ(a.size(), b.size());
    // Compares raw bytes, which is stricter than ==: even 0 against -0 would fail.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)), 0);
    // They came to rest on the floor (top at 0.5), not through it.
    for (const Vec3& p : a)
        EXPECT_GT(p.y, 0.85f);
}

}  // namespace
