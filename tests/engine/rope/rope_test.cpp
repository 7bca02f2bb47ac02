#include "engine/rope/Rope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/rope/RopeCursor.h"
#include "engine/rope/RopePull.h"

namespace engine {
namespace {

constexpr double kFixed = 0.02;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool AllFinite(const Rope& rope) {
    for (const Vec4& p : rope.Positions())
        if (!Finite(Vec3(p)))
            return false;
    return true;
}

bool ActiveFirst(const Rope& rope) {
    const int n = static_cast<int>(rope.Positions().size());
    for (int i = 0; i < n; ++i)
        if (rope.IsParticleActive(i) != (i < rope.ActiveParticleCount()))
            return false;
    return true;
}

// A rope from a fixed point to a 50-unit box body 1.4 below it, in a scene
// of its own engine, stepped one fixed step per frame.
class RopeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime.Scenes().CreateScene("rope");
        Scene& scene = *runtime.Scenes().ActiveScene();
        anchor = Entity::Create("Anchor", &scene);
        anchor->GetTransform().SetPosition(Vec3(0, 3, 0));
        weight = Entity::Create("Weight", &scene);
        weight->GetTransform().SetPosition(Vec3(0, 1.5f, 0));
        body = weight->AddComponent<Rigidbody>();
        body->SetMass(50);
        weight->AddComponent<BoxCollider>()->SetSize(Vec3(0.2f));
        Entity* holder = Entity::Create("Rope", &scene);
        rope = holder->AddComponent<Rope>();
        rope->startAttachment = Ref<Entity>(anchor);
        rope->endAttachment = Ref<Entity>(weight);
        rope->endPoint = Vec3(0, 0.1f, 0);
        rope->Build();
        cursor = holder->AddComponent<RopeCursor>();
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            runtime.Step(kFixed);
    }
    float Stretch() const { return (rope->CalculateLength() - rope->RestLength()) / rope->RestLength(); }

    EngineContext engine_;
    Runtime& runtime = engine_.GetRuntime();
    Entity* anchor = nullptr;
    Entity* weight = nullptr;
    Rigidbody* body = nullptr;
    Rope* rope = nullptr;
    RopeCursor* cursor = nullptr;
};

TEST_F(RopeTest, HoldsAWeightOfFiftyWithLittleStretchAndComesToRest) {
    ASSERT_NEAR(rope->RestLength(), 1.4f, 1e-5f);
    Step(200);
    EXPECT_LT(Stretch(), 0.02f);
    const Vec3 end = body->WorldPointOf(rope->endPoint);
    EXPECT_LT(glm::length(end - anchor->GetTransform().Position()), rope->RestLength() * 1.02f);
    const Vec3 before = body->SimulatedPosition();
    Step(50);
    EXPECT_LT(glm::length(body->SimulatedPosition() - before), 2e-3f);
}

TEST_F(RopeTest, CursorSetsTheRestLengthExactlyAndTheRopeFollows) {
    Step(100);
    for (const float wanted : {1.9f, 0.8f, 1.25f}) {
        SCOPED_TRACE(wanted);
        cursor->ChangeLength(wanted);
        EXPECT_EQ(rope->RestLength(), wanted);
        EXPECT_TRUE(ActiveFirst(*rope));
        Step(150);
        EXPECT_EQ(rope->RestLength(), wanted);
        EXPECT_NEAR(rope->CalculateLength(), wanted, 0.02f * wanted);
        rope->RebuildElementsFromConstraints();
        ASSERT_EQ(static_cast<int>(rope->Elements().size()), rope->ActiveParticleCount() - 1);
        float sum = 0;
        for (const RopeElement& e : rope->Elements())
            sum += e.restLength;
        EXPECT_NEAR(sum, wanted, 1e-4f);
    }
}

TEST_F(RopeTest, WrittenVelocityMovesItsParticleAndHeldEndsIgnoreIt) {
    Step(100);
    const int middle = rope->ActiveParticleCount() / 2;
    const Vec3 was = Vec3(rope->Positions()[static_cast<size_t>(middle)]);
    const Vec3 top = Vec3(rope->Positions()[0]);
    rope->Velocities()[static_cast<size_t>(middle)] = Vec4(0, 0, 3, 0);
    rope->Velocities()[0] = Vec4(0, 0, 3, 0);
    Step(1);
    EXPECT_GT(rope->Positions()[static_cast<size_t>(middle)].z - was.z, 0.01f);
    EXPECT_EQ(Vec3(rope->Positions()[0]), top);
}

TEST_F(RopeTest, HardYankLeavesNoNaNAndTheWeightSettlesAgain) {
    // Air drag, so the swing the yank starts dies down as a figure's does.
    body->SetDrag(1.f);
    Step(100);
    for (int kick = 0; kick < 5; ++kick) {
        rope->Velocities()[10] = Vec4(1000, 1000, -1000, 0);
        Step(1);
        ASSERT_TRUE(AllFinite(*rope));
        ASSERT_TRUE(Finite(body->SimulatedPosition()));
    }
    Step(400);
    ASSERT_TRUE(AllFinite(*rope));
    // Judged by how far it moves: the velocity a held body reports is not
    // its motion.
    const Vec3 before = body->SimulatedPosition();
    Step(25);
    EXPECT_LT(glm::length(body->SimulatedPosition() - before), 0.02f);
    EXPECT_LT(Stretch(), 0.02f);
}

// A rope's end fastened to a small body that a joint holds on a limb, as a
// rope level's limb ends are, with the limb held still (kinematic, or every
// axis frozen) and then carried about as a pose animation carries it. The
// rope pulls the end away from the limb the whole time; the joint must keep
// the end on the limb, and the rope must stay on the end. A fixed joint
// holds the whole end still; a ball joint at the fastening point holds the
// point and lets the end turn about it.
TEST(RopeOnAHeldLimb, TheEndStaysOnTheLimbAndTheRopeOnTheEnd) {
    enum class Hold { Kinematic, FrozenAxes };
    for (const bool ball : {false, true}) {
        for (const Hold hold : {Hold::Kinematic, Hold::FrozenAxes}) {
            SCOPED_TRACE(std::string(ball ? "ball joint, " : "fixed joint, ") +
                         (hold == Hold::Kinematic ? "kinematic limb" : "limb with every axis frozen"));
            EngineContext engine;
            Runtime& runtime = engine.GetRuntime();
            Scene& scene = runtime.Scenes().CreateScene("held");
            Entity* anchor = Entity::Create("Anchor", &scene);
            anchor->GetTransform().SetPosition(Vec3(1, 3, 0));
            Entity* limb = Entity::Create("Limb", &scene);
            limb->GetTransform().SetPosition(Vec3(0, 1, 0));
            Rigidbody* limbBody = limb->AddComponent<Rigidbody>();
            limbBody->SetMass(3);
            limb->AddComponent<BoxCollider>()->SetSize(Vec3(0.1f, 0.4f, 0.1f));
            Entity* end = Entity::Create("End", &scene);
            end->GetTransform().SetPosition(Vec3(0, 0.8f, 0));
            Rigidbody* endBody = end->AddComponent<Rigidbody>();
            endBody->SetMass(2);
            end->AddComponent<SphereCollider>()->SetRadius(0.04f);
            if (ball)
                end->AddComponent<ConeTwistJoint>()->SetConnectedBody(limbBody);
            else
                end->AddComponent<FixedJoint>()->SetConnectedBody(limbBody);
            Entity* holder = Entity::Create("Rope", &scene);
            Rope* rope = holder->AddComponent<Rope>();
            rope->startAttachment = Ref<Entity>(anchor);
            rope->endAttachment = Ref<Entity>(end);
            // Shorter than the gap: the rope pulls.
            rope->restLength = 1.6f;
            rope->Build();
            runtime.Step(kFixed);
            if (hold == Hold::Kinematic)
                limbBody->SetIsKinematic(true);
            else
                limbBody->SetConstraints(RigidbodyConstraints::FreezeAll);

            const auto check = [&](int frame) {
                const Vec3 onLimb = limbBody->WorldPointOf(Vec3(0, -0.2f, 0));
                const Vec3 at = endBody->SimulatedPosition();
                EXPECT_LT(glm::length(at - onLimb), 0.01f) << "frame " << frame;
                const Vec3 ropeEnd = rope->ToWorld(rope->Solver().Position(rope->ActiveParticleCount() - 1));
                EXPECT_LT(glm::length(ropeEnd - at), 0.01f) << "frame " << frame;
            };
            for (int frame = 0; frame < 120; ++frame) {
                runtime.Step(kFixed);
                if (frame % 20 == 19)
                    check(frame);
            }
            if (hold == Hold::Kinematic) {
                // Carried about as the celebration's animator carries the bones.
                for (int frame = 0; frame < 90; ++frame) {
                    const float t = static_cast<float>(frame) / 30.f;
                    limb->GetTransform().SetPosition(Vec3(0.3f * std::sin(t), 1 + 0.2f * std::cos(t), 0));
                    runtime.Step(kFixed);
                    if (frame % 15 == 14)
                        check(120 + frame);
                }
            }
            ASSERT_TRUE(AllFinite(*rope));
        }
    }
}

// A rope dragged sideways by a hand (a written velocity each fixed step)
// while its end's body can barely follow: a ball joint a little above the
// fastening point holds it to the world, so the point only swings about it.
// The body takes no more than a step's clamped impulse, so the hand must
// not pull the rope away from it: the rope's end stays on the body and the
// dragged particle within the rope's length of it.
TEST(RopeOnAHeldLimb, ARopeDraggedFromALimbThatCannotFollowStaysOnIt) {
    EngineContext engine;
    Runtime& runtime = engine.GetRuntime();
    Scene& scene = runtime.Scenes().CreateScene("stuck");
    Entity* anchor = Entity::Create("Anchor", &scene);
    anchor->GetTransform().SetPosition(Vec3(0, 3, 0));
    Entity* end = Entity::Create("End", &scene);
    end->GetTransform().SetPosition(Vec3(0, 1.5f, 0));
    Rigidbody* body = end->AddComponent<Rigidbody>();
    body->SetMass(2);
    end->AddComponent<SphereCollider>()->SetRadius(0.04f);
    end->AddComponent<ConeTwistJoint>()->SetAnchor(Vec3(0, 0.3f, 0));
    Entity* holder = Entity::Create("Rope", &scene);
    Rope* rope = holder->AddComponent<Rope>();
    rope->startAttachment = Ref<Entity>(anchor);
    rope->endAttachment = Ref<Entity>(end);
    rope->Build();
    for (int i = 0; i < 50; ++i)
        runtime.Step(kFixed);
    const int dragged = rope->ActiveParticleCount() / 2;
    float along = 0;
    for (int s = dragged; s < rope->ActiveParticleCount() - 1; ++s)
        along += rope->Solver().SegmentRestLength(s);
    for (int frame = 0; frame < 60; ++frame) {
        rope->Velocities()[static_cast<size_t>(dragged)] = Vec4(3, 0, 0, 0);
        runtime.Step(kFixed);
        const Vec3 at = body->WorldPointOf(Vec3(0));
        const Vec3 ropeEnd = rope->ToWorld(rope->Solver().Position(rope->ActiveParticleCount() - 1));
        ASSERT_LT(glm::length(ropeEnd - at), 0.03f) << "frame " << frame;
        const Vec3 hand = rope->ToWorld(rope->Solver().Position(dragged));
        ASSERT_LT(glm::length(hand - at), along * 1.05f) << "frame " << frame;
    }
    EXPECT_TRUE(AllFinite(*rope));
}

// Builds the weight scene with a scripted pull, in an engine of its own, and
// returns every particle position and the weight's pose after `frames`.
std::vector<float> PulledRun(int frames) {
    EngineContext engine;
    Runtime& runtime = engine.GetRuntime();
    runtime.Scenes().CreateScene("pull");
    Scene& scene = *runtime.Scenes().ActiveScene();
    Entity* anchor = Entity::Create("Anchor", &scene);
    anchor->GetTransform().SetPosition(Vec3(0, 3, 0));
    Entity* weight = Entity::Create("Weight", &scene);
    weight->GetTransform().SetPosition(Vec3(0, 1.5f, 0));
    Rigidbody* body = weight->AddComponent<Rigidbody>();
    body->SetMass(50);
    weight->AddComponent<BoxCollider>()->SetSize(Vec3(0.2f));
    Entity* holder = Entity::Create("Rope", &scene);
    Rope* rope = holder->AddComponent<Rope>();
    rope->startAttachment = Ref<Entity>(anchor);
    rope->endAttachment = Ref<Entity>(weight);
    rope->Build();
    RopePull* pull = holder->AddComponent<RopePull>();
    pull->rope = Ref<Rope>(rope);
    pull->offset = Vec3(0.6f, 0.2f, -0.3f);
    pull->startTime = 0.5f;
    pull->duration = 4.f;
    for (int i = 0; i < frames; ++i)
        runtime.Step(kFixed);
    std::vector<float> out;
    for (const Vec4& p : rope->Positions())
        out.insert(out.end(), {p.x, p.y, p.z});
    const Vec3 b = body->SimulatedPosition();
    out.insert(out.end(), {b.x, b.y, b.z});
    return out;
}

TEST(RopeDeterminism, TheSameScriptedDragGivesTheSameBits) {
    const std::vector<float> first = PulledRun(600);
    const std::vector<float> second = PulledRun(600);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace engine
