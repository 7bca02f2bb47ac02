/*
 * Checks that controllers and clips from the game's content pose the figure as expected. The blend
 * tests use two copies of the template: one is driven by an Animator through a runtime step, the
 * other is posed by sampling a clip directly at time 0, and then their local bone rotations are
 * compared. Blend has to be set before the step, because the comparison reads the pose that step
 * leaves. The last test instead compares the clip files with the text their loaded clips write
 * back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "anim_fixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace engine::anim;
using anim_test::SameRotation;

namespace {

// The game's figure template and pose content, as the levels use them.
struct FigureClipsTest : ::testing::Test {
    // Members are built in declaration order, so the engine must stay first: the library reference
    // below binds to what its Provide returns.
    EngineContext engine_;
    content::ContentLibrary& library =
        engine_.Provide(std::make_unique<content::ContentLibrary>(LIMBER_CONTENT_DIR));
    ScopedLogCapture log;

    void SetUp() override { engine_.GetRuntime().Scenes().CreateScene("figure clips"); }
    Entity* Figure() {
        Entity* figure = library.Instantiate("templates/figure.json", nullptr);
        EXPECT_NE(figure, nullptr);
        return figure;
    }
    AnimationClip* Clip(const std::string& name) {
        return library.Load<AnimationClip>("clips/" + name + ".json");
    }
    // Every bone of `a` has the local rotation of the same bone of `b`.
    static void ExpectSamePose(Entity& a, Entity& b, const std::string& what) {
        for (const char* bone :
             {"Hips", "Hips/Spine/Chest/LeftUpperArm", "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm",
              "Hips/Spine/Chest/RightUpperArm", "Hips/LeftUpperLeg", "Hips/LeftUpperLeg/LeftLowerLeg",
              "Hips/RightUpperLeg/RightLowerLeg/RightFoot", "Hips/Spine/Chest/Neck/Head"}) {
            Transform* ta = a.GetTransform().Find(bone);
            Transform* tb = b.GetTransform().Find(bone);
            // ASSERT_TRUE leaves just this helper, so a missing bone skips the remaining bones
            // while the calling test goes on.
            ASSERT_TRUE(ta && tb) << bone;
            EXPECT_TRUE(SameRotation(ta->LocalRotation(), tb->LocalRotation())) << what << ": " << bone;
        }
    }
};

// A file that can't be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(FigureClipsTest, TheOverrideControllerBlendsThePosesOverTheWholeFigure) {
    auto* overrides = library.Load<AnimatorOverrideController>("assets/anim/figure_poses_override.json");
    ASSERT_NE(overrides, nullptr);
    Entity* figure = Figure();
    Entity* reference = Figure();
    auto* animator = figure->AddComponent<Animator>();
    animator->SetRuntimeController(overrides);

    struct Case {
        float blend;
        const char* pose;
    };
    // One animator goes through both cases, so the second also shows that a changed Blend replaces
    // the first pose.
    for (const Case& c : {Case{0.f, "arms_up"}, Case{1.f, "dance"}}) {
        animator->SetFloat("Blend", c.blend);
        engine_.GetRuntime().Step(1.0 / 60.0);
        Clip(c.pose)->SampleAnimation(reference->GetTransform(), 0);
        ExpectSamePose(*figure, *reference, c.pose);
    }
    animator->SetFloat("Blend", 0.5f);
    engine_.GetRuntime().Step(1.0 / 60.0);
    // Both poses raise the left arm about z alone (165 and 150 degrees).
    EXPECT_TRUE(SameRotation(figure->GetTransform().Find("Hips/Spine/Chest/LeftUpperArm")->LocalRotation(),
                             math::Euler(0, 0, 157.5f)));
    // Blend is still 0.5 here. Back at 0 the pose is arms_up again, which the world heights below
    // depend on.
    animator->SetFloat("Blend", 0.f);
    engine_.GetRuntime().Step(1.0 / 60.0);
    const float handY =
        figure->GetTransform().Find("Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand")->Position().y;
    const float headY = figure->GetTransform().Find("Hips/Spine/Chest/Neck/Head")->Position().y;
    EXPECT_GT(handY, headY) << "arms up";
    // The [0] is evaluated only when the expectation fails, and then the list has an entry.
    EXPECT_TRUE(log->Lines(LogLevel::Warning).empty()) << log->Lines(LogLevel::Warning)[0];
    EXPECT_TRUE(log->Lines(LogLevel::Error).empty()) << log->Lines(LogLevel::Error)[0];
}

TEST_F(FigureClipsTest, TheBaseControllerBlendsTheFirstPoseIntoTheSecond) {
    auto* controller = library.Load<AnimatorController>("assets/anim/figure_poses.json");
    ASSERT_NE(controller, nullptr);
    Entity* figure = Figure();
    Entity* reference = Figure();
    auto* animator = figure->AddComponent<Animator>();
    animator->SetRuntimeController(controller);
    // Blend 1 gives star here, while the override controller above gives dance for the same value.
    animator->SetFloat("Blend", 1.f);
    engine_.GetRuntime().Step(1.0 / 60.0);
    Clip("star")->SampleAnimation(reference->GetTransform(), 0);
    ExpectSamePose(*figure, *reference, "star");
}

TEST_F(FigureClipsTest, CommittedClipsAreInTheFormTheClipWriterSaves) {
    for (const char* name : {"arms_up", "star", "dance"}) {
        AnimationClip* clip = Clip(name);
        ASSERT_NE(clip, nullptr) << name;
        // 17 bones with the components x, y, z and w make 68 curves.
        EXPECT_EQ(clip->Curves().size(), 17u * 4u) << name << ": a rotation for every bone";
        // Compared as raw text, so key order, number format and a final newline count too.
        EXPECT_EQ(clip->ToJsonText(), ReadText(std::string(LIMBER_CONTENT_DIR) + "/clips/" + name + ".json"))
            << name;
    }
}
