// The IK figure as content: the template the figure builder writes wires
// every limb to its bones and to a goal of its own, and a scene can rewire
// a limb to one of its own entities through the placement's overrides (the
// motion demo does both).
#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    // The dragged figure, and the turning silhouette whose goals turn with it.
    auto* figure = scene.FindEntity("Figure")->GetComponent<FullBodyIK>();
    auto* silhouette = scene.FindEntity("Silhouette")->GetComponent<FullBodyIK>();
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(silhouette, nullptr);
    ASSERT_EQ(figure->leftArm.goal.Get(), scene.FindEntity("LeftHandDrag"));
    ASSERT_EQ(silhouette->leftArm.goal.Get(), scene.FindEntity("SilhouetteLeftArmGoal"));
    const Quat silhouetteStart = silhouette->GetTransform().Rotation();
    struct Tally {
        int reached = 0, stretched = 0;
    } tallies[2];
    for (int frame = 0; frame < 240; ++frame) {
        Step();
        const FullBodyIK* iks[] = {figure, silhouette};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(iks[i]->GetEntity()->Name() + " at frame " + std::to_string(frame));
            const Vec3 hand = EndOf(*iks[i], BodyPart::LeftArm);
            const Vec3 shoulder =
                iks[i]->GetTransform().Find(iks[i]->leftArm.end)->Parent()->Parent()->Position();
            const Vec3 goal = iks[i]->leftArm.goal->GetTransform().Position();
            if (glm::length(hand - goal) < 1e-4f) {
                ++tallies[i].reached;
            } else {
                // Out of reach: straight at the goal.
                ++tallies[i].stretched;
                EXPECT_NEAR(glm::length(hand - shoulder), 0.52f, 1e-4f);
                EXPECT_GT(glm::dot(glm::normalize(hand - shoulder), glm::normalize(goal - shoulder)),
                          0.9999f);
            }
        }
    }
    // The scripted drag spends time both within reach and beyond it; the
    // silhouette's poses are within reach throughout.
    EXPECT_GT(tallies[0].reached, 60);
    EXPECT_GT(tallies[0].stretched, 10);
    EXPECT_EQ(tallies[1].reached, 240);
    EXPECT_GT(math::Angle(silhouetteStart, silhouette->GetTransform().Rotation()), 30.f);
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);
}
