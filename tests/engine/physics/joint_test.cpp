// Joints: hinge limits bend one way, joints keep their rest pose through a
// shape change, and fixed joints hold a body in place.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "physics_fixture.h"

using namespace engine;
using limber::testing::PhysicsTest;

namespace {

class JointTest : public PhysicsTest {
  protected:
    // A forearm hanging from a hinge at the origin, bending about +x within 0..120°.
    Rigidbody* Forearm() {
        Entity* arm = Entity::Create("arm", &Scene());
        auto* rb = arm->AddComponent<Rigidbody>();
        auto* capsule = arm->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.05f);
        capsule->SetHeight(0.5f);
        capsule->SetCenter({0, -0.25f, 0});
        hinge = arm->AddComponent<HingeJoint>();
        hinge->SetAxis({1, 0, 0});
        hinge->SetLimits(true, 0, 120);
        return rb;
    }
    HingeJoint* hinge = nullptr;
};

TEST_F(JointTest, HingeTurnsAboutItsAxisWithinItsLimits) {
    Rigidbody* rb = Forearm();
    StepFixed();
    EXPECT_NEAR(hinge->Angle(), 0.f, 0.5f);
    // Forward (-z) is a positive turn about +x: allowed.
    rb->AddForceAtPosition({0, 0, -0.3f}, rb->WorldPointOf({0, -0.5f, 0}), ForceMode::Impulse);
    StepFixed(10);
    const Vec3 hand = rb->WorldPointOf({0, -0.5f, 0});
    EXPECT_LT(hand.z, -0.1f);
    EXPECT_GT(hinge->Angle(), 10.f);
    EXPECT_NEAR(hand.x, 0.f, 1e-3f);              // only about the axis
    EXPECT_NEAR(glm::length(hand), 0.5f, 5e-3f);  // the pivot holds
    // Backward is past the 0° limit: it stops there.
    Runtime().Scenes().CreateScene("back");
    rb = Forearm();
    rb->AddForceAtPosition({0, 0, 0.3f}, rb->WorldPointOf({0, -0.5f, 0}), ForceMode::Impulse);
    for (int i = 0; i < 20; ++i) {
        StepFixed();
        EXPECT_GT(hinge->Angle(), -6.f);
        EXPECT_LT(rb->WorldPointOf({0, -0.5f, 0}).z, 0.05f);
    }
}

TEST_F(JointTest, FixedJointHoldsABodyToTheWorldAndKeepsRestThroughShapeChanges) {
    Entity* e = Ball("held", {0, 2, 0}, 0.2f, true);
    auto* rb = e->GetComponent<Rigidbody>();
    auto* joint = e->AddComponent<FixedJoint>();
    joint->SetAnchor({0, 0.2f, 0});
    StepFixed(20);
    EXPECT_TRUE(joint->IsBuilt());
    EXPECT_NEAR(rb->SimulatedPosition().y, 2.f, 2e-3f);
    // A new part moves the centre of mass; the rest pose stays.
    Ball("part", {0.5f, 2, 0}, 0.2f, false, &e->GetTransform());
    StepFixed(20);
    EXPECT_NEAR(rb->SimulatedPosition().y, 2.f, 5e-3f);
    EXPECT_NEAR(rb->SimulatedPosition().x, 0.f, 5e-3f);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 0.25f, 5e-3f);
}

TEST_F(JointTest, AJointWithoutABodySaysSoAndDoesNothing) {
    ScopedLogCapture log;
    Entity* e = Entity::Create("lonely", &Scene());
    auto* joint = e->AddComponent<FixedJoint>();
    StepFixed(2);
    EXPECT_FALSE(joint->IsBuilt());
    EXPECT_EQ(log->Lines(LogLevel::Warning).size(), 1u);
}

}  // namespace
