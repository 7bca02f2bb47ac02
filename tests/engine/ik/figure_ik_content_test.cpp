// The IK figure as content: the template the figure builder writes wires
// every limb to its bones and to a goal of its own, and a scene can rewire
// a limb to one of its own entities through the placement's overrides (the
// motion demo does both).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ik/EffectorHandler.h"
#include "engine/ik/FullBodyIK.h"

using namespace engine;
using namespace engine::ik;

namespace {

struct FigureIkContentTest : ::testing::Test {
    EngineContext engine_;
    Runtime& rt = engine_.GetRuntime();
    content::ContentLibrary& library =
        engine_.Provide(std::make_unique<content::ContentLibrary>(LIMBER_CONTENT_DIR));

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            rt.Step(1.0 / 60.0);
    }
    static Vec3 EndOf(const FullBodyIK& ik, BodyPart part) {
        return ik.GetTransform().Find(ik.Limb(part).end)->Position();
    }
};

}  // namespace

TEST_F(FigureIkContentTest, TheTemplateWiresEveryLimbToItsBonesAndItsOwnGoal) {
    ScopedLogCapture log;
    rt.Scenes().CreateScene("figure");
    Entity* figure = library.Instantiate("templates/figure_ik.json", nullptr);
    ASSERT_NE(figure, nullptr);
    figure->GetTransform().SetPosition({1.f, 0.f, 2.f});
    auto* ik = figure->GetComponent<FullBodyIK>();
    ASSERT_NE(ik, nullptr);
    Step();
    const Vec3 offsets[] = {
        {0.1f, 0.2f, -0.1f}, {-0.15f, 0.25f, 0.f}, {0.05f, 0.3f, -0.2f}, {-0.1f, 0.35f, -0.1f}};
    for (int i = 0; i < kBodyPartCount; ++i) {
        const BodyPart part = static_cast<BodyPart>(i);
        SCOPED_TRACE(ik->Limb(part).end);
        EXPECT_TRUE(ik->HasChain(part));
        Entity* goal = ik->Limb(part).goal.Get();
        ASSERT_NE(goal, nullptr);
        ASSERT_NE(goal->GetComponent<EffectorHandler>(), nullptr);
        EXPECT_EQ(goal->GetComponent<EffectorHandler>()->Type, part);
        // The goals start on the hands and feet, so nothing moves at first.
        EXPECT_LT(glm::length(goal->GetTransform().Position() - EndOf(*ik, part)), 1e-5f);
        goal->GetTransform().SetPosition(goal->GetTransform().Position() + offsets[i]);
    }
    Step();
    for (int i = 0; i < kBodyPartCount; ++i) {
        const BodyPart part = static_cast<BodyPart>(i);
        EXPECT_LT(glm::length(ik->Limb(part).goal->GetTransform().Position() - EndOf(*ik, part)), 1e-4f)
            << ik->Limb(part).end;
    }
    EXPECT_EQ(log->Count(LogLevel::Warning, ""), 0);
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);
}

TEST_F(FigureIkContentTest, TheMotionDemosHandsFollowGoalsWiredThroughOverrides) {
    ScopedLogCapture log;
    Scene& scene = rt.Scenes().CreateScene("motion_demo");
    const Status loaded = library.LoadSceneInto("scenes/motion_demo.json", scene);
    ASSERT_TRUE(loaded) << loaded.error();
    // The dragged figure; beside it the silhouette, turned by a tween while
    // its animator blends between two poses.
    auto* figure = scene.FindEntity("Figure")->GetComponent<FullBodyIK>();
    Entity* silhouette = scene.FindEntity("Silhouette");
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(silhouette, nullptr);
    auto* animator = silhouette->GetComponent<anim::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(figure->leftArm.goal.Get(), scene.FindEntity("LeftHandDrag"));
    const Quat silhouetteStart = silhouette->GetTransform().Rotation();
    Transform* upperArm = silhouette->GetTransform().Find("Hips/Spine/Chest/LeftUpperArm");
    ASSERT_NE(upperArm, nullptr);
    Step();
    const Quat armStart = upperArm->LocalRotation();
    int reached = 0, stretched = 0;
    float widestArmTurn = 0.f, highestBlend = 0.f;
    for (int frame = 0; frame < 240; ++frame) {
        Step();
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Vec3 hand = EndOf(*figure, BodyPart::LeftArm);
        const Vec3 shoulder =
            figure->GetTransform().Find(figure->leftArm.end)->Parent()->Parent()->Position();
        const Vec3 goal = figure->leftArm.goal->GetTransform().Position();
        if (glm::length(hand - goal) < 1e-4f) {
            ++reached;
        } else {
            // Out of reach: straight at the goal.
            ++stretched;
            EXPECT_NEAR(glm::length(hand - shoulder), 0.52f, 1e-4f);
            EXPECT_GT(glm::dot(glm::normalize(hand - shoulder), glm::normalize(goal - shoulder)), 0.9999f);
        }
        widestArmTurn = std::max(widestArmTurn, math::Angle(armStart, upperArm->LocalRotation()));
        highestBlend = std::max(highestBlend, animator->GetFloat("Blend"));
    }
    // The scripted drag spends time both within reach and beyond it.
    EXPECT_GT(reached, 60);
    EXPECT_GT(stretched, 10);
    // The blend sweeps all the way to the second pose, which moves the arm.
    EXPECT_GT(highestBlend, 0.99f);
    EXPECT_GT(widestArmTurn, 30.f);
    EXPECT_GT(math::Angle(silhouetteStart, silhouette->GetTransform().Rotation()), 30.f);
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);
    EXPECT_EQ(log->Count(LogLevel::Warning, ""), 0);
}
