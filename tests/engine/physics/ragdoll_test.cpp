// The ragdoll template: it loads with a body per bone, hangs from four
// points at the hands and feet and comes to rest without blowing up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "physics_fixture.h"

using namespace engine;
using limber::testing::PhysicsTest;

namespace {

class RagdollTest : public PhysicsTest {
  protected:
    // The base fixture's context already exists as a member, so Require can find it here. The
    // library is provided before the base SetUp creates the scene.
    void SetUp() override {
        library = &engine::EngineContext::Require().Provide(
            std::make_unique<content::ContentLibrary>(LIMBER_CONTENT_DIR));
        PhysicsTest::SetUp();
    }
    // Uses EXPECT because gtest's fatal assertions need a void function. Callers therefore assert
    // the pointer themselves before using it.
    Entity* Figure() {
        Entity* figure = library->Instantiate("templates/figure_ragdoll.json", nullptr);
        EXPECT_NE(figure, nullptr);
        return figure;
    }
    content::ContentLibrary* library = nullptr;
};

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(RagdollTest, LoadsABodyPerBoneWithJointsAndAboutFiftyMass) {
    // Opened before the template loads, so the checks at the end cover warnings and errors from
    // loading as well as from the step.
    ScopedLogCapture log;
    Entity* figure = Figure();
    ASSERT_NE(figure, nullptr);
    const auto bodies = figure->GetComponentsInChildren<Rigidbody>();
    EXPECT_EQ(bodies.size(), 12u);  // hands, feet and neck are parts of their parents
    float mass = 0;
    for (Rigidbody* rb : bodies)
        mass += rb->Mass();
    EXPECT_NEAR(mass, 50.f, 1.f);
    const auto joints = figure->GetComponentsInChildren<Joint>();
    // One fewer than the bodies: linking 12 bones into a tree takes 11 joints, with none needed
    // for the root.
    EXPECT_EQ(joints.size(), 11u);
    // The joints are checked for being built only after a step has run.
    StepFixed();
    for (Joint* j : joints)
        EXPECT_TRUE(j->IsBuilt()) << j->GetEntity()->Name();
    Transform* hand = figure->GetTransform().Find("Hips/Spine/Chest/LeftUpperArm/LowerArm");
    EXPECT_EQ(hand, nullptr);  // paths are by bone name
    Transform* lowerArm = figure->GetTransform().Find("Hips/Spine/Chest/LeftUpperArm/LeftLowerArm");
    ASSERT_NE(lowerArm, nullptr);
    // The hand has a collider but no body of its own, so it must attach to the lower arm's body
    // above it.
    auto* handCollider = lowerArm->Find("LeftHand")->GetEntity()->GetComponent<Collider>();
    EXPECT_EQ(handCollider->AttachedRigidbody(), lowerArm->GetEntity()->GetComponent<Rigidbody>());
    EXPECT_TRUE(log->Lines(LogLevel::Warning).empty());
    EXPECT_TRUE(log->Lines(LogLevel::Error).empty());
}

TEST_F(RagdollTest, HangsFromFourPointsAndSettles) {
    Entity* figure = Figure();
    ASSERT_NE(figure, nullptr);
    figure->GetTransform().SetPosition({0, 1, 0});
    const char* limbs[] = {"Hips/Spine/Chest/LeftUpperArm/LeftLowerArm",
                           "Hips/Spine/Chest/RightUpperArm/RightLowerArm", "Hips/LeftUpperLeg/LeftLowerLeg",
                           "Hips/RightUpperLeg/RightLowerLeg"};
    // Where each limb is pinned, as a local y offset, paired by index with limbs: 0.25 down the
    // lower arms and 0.40 down the lower legs.
    const float ends[] = {-0.25f, -0.25f, -0.40f, -0.40f};
    for (int i = 0; i < 4; ++i) {
        Transform* limb = figure->GetTransform().Find(limbs[i]);
        ASSERT_NE(limb, nullptr) << limbs[i];
        // No connected body is set, so the joint holds the limb's end in place instead of tying it
        // to another bone.
        auto* pin = limb->GetEntity()->AddComponent<FixedJoint>();
        pin->SetAnchor({0, ends[i], 0});
    }
    const auto bodies = figure->GetComponentsInChildren<Rigidbody>();
    std::vector<Vec3> before;
    for (int step = 0; step < 500; ++step) {
        // Taken before step 490 runs, so the drift measured later covers steps 490 to 499, the
        // last 0.2 s of a 10 s run.
        if (step == 490) {
            for (Rigidbody* rb : bodies)
                before.push_back(rb->SimulatedPosition());
        }
        StepFixed();
    }
    float drift = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Vec3 p = bodies[i]->SimulatedPosition();
        // Checked before the drift, because std::max(drift, NaN) returns drift: a position that is
        // not a number would otherwise vanish from the maximum.
        ASSERT_TRUE(Finite(p)) << bodies[i]->GetEntity()->Name();
        ASSERT_TRUE(Finite(bodies[i]->GetTransform().Position()));
        // bodies is fetched once, so index i means the same bone in both lists. The result is the
        // largest move of one bone, not a sum.
        drift = std::max(drift, math::Distance(p, before[i]));
        // Nothing flew off: every bone stays near where it hangs.
        EXPECT_LT(math::Distance(p, bodies[i]->GetTransform().Position()), 0.05f);
        EXPECT_LT(std::abs(p.x), 0.6f);
        EXPECT_GT(p.y, 0.5f);
        EXPECT_LT(p.y, 2.8f);
    }
    // At rest: under a millimetre over the last ten steps (no jitter).
    EXPECT_LT(drift, 1e-3f);
}

}  // namespace
