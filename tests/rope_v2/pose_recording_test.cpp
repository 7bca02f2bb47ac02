// The celebration after a completed pose: which snaps draw dance clips,
// the four-frame recording of the player's pose, the blend and the turn,
// and a dance pool that runs dry.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/core/Transform.h"
#include "rope_v2/AnimationRecorderHelper.h"
#include "rope_v2/AnimationRecordingUtils.h"
#include "rope_v2/PoseAnimationRecorder.h"
#include "rope_v2/RopeTest.h"

namespace rope_v2::testing {
namespace {

using engine::anim::AnimationClip;

constexpr const char* kArm = "Hips/Spine/Chest/LeftUpperArm";
constexpr const char* kKnee = "Hips/RightUpperLeg/RightLowerLeg";

bool SameRotation(const engine::Quat& a, const engine::Quat& b) {
    return std::abs(glm::dot(a, b)) > 1.f - 1e-4f;
}

class PoseRecordingTest : public RopeTest {
  protected:
    // The figure under a turning transform, with its animator, recorder and
    // celebration; `dances` names the clips of the dance pool.
    void Build(const std::vector<std::string>& dances) {
        // With autoplay off the parent stands still until the celebration turns it.
        Load(R"({"name": "Turn", "components": [
                  {"type": "TweenAnimation", "fields": {"kind": "LocalRotate", "autoplay": false}}]})");
        overrides =
            library.Load<engine::anim::AnimatorOverrideController>("assets/anim/celebration_override.json");
        ASSERT_NE(overrides, nullptr);
        // The library hands out the same controller again, so clips set by an earlier Build would
        // still be in its slots. Emptied first, a filled slot proves that this run filled it.
        for (int slot = 0; slot < 4; ++slot)
            overrides->Set(AnimationRecordingUtils::SlotName(slot), nullptr);  // shared for the run
        figure = library.Instantiate("templates/figure.json", &Named("Turn")->GetTransform());
        ASSERT_NE(figure, nullptr);
        // The recorder gets its dance pool before the utils are added, and Initialize comes last,
        // once a frame has passed with all the components in place.
        animator = figure->AddComponent<engine::anim::Animator>();
        recorder = figure->AddComponent<PoseAnimationRecorder>();
        for (const std::string& dance : dances)
            recorder->betweenAnimations.emplace_back(library.Load<AnimationClip>("clips/" + dance + ".json"));
        utils = figure->AddComponent<AnimationRecordingUtils>();
        utils->animatorOverrideController = overrides;
        Step();  // the recorder's first frame
        utils->Initialize();
    }
    // The path is dereferenced unchecked, so it must name a bone of the figure template.
    engine::Transform& Bone(const char* path) { return *figure->GetTransform().Find(path); }
    AnimationClip* Slot(int slot) { return overrides->Get(AnimationRecordingUtils::SlotName(slot)); }
    // Sets two bones on separate branches of the skeleton and leaves the others as they are;
    // InPose checks the same two.
    void Pose(float arm, float knee) {
        Bone(kArm).SetLocalEulerAngles({0, 0, arm});
        Bone(kKnee).SetLocalEulerAngles({knee, 0, 0});
    }
    bool InPose(float arm, float knee) {
        return SameRotation(Bone(kArm).LocalRotation(), engine::math::Euler(0, 0, arm)) &&
               SameRotation(Bone(kKnee).LocalRotation(), engine::math::Euler(knee, 0, 0));
    }

    engine::anim::AnimatorOverrideController* overrides = nullptr;
    engine::Entity* figure = nullptr;
    engine::anim::Animator* animator = nullptr;
    PoseAnimationRecorder* recorder = nullptr;
    AnimationRecordingUtils* utils = nullptr;
};

// Each pose takes four calls of CreateAnimationForOneFrame, one per limb: the first draws nothing,
// the second and third fill slots 1 and 2, and the fourth starts the recording for slot 3. Two
// poses use up the pool of four clips exactly.
TEST_F(PoseRecordingTest, TheSecondAndThirdSnapsDrawDanceClipsAndTheFourthRecordsThePose) {
    Build({"dance", "dance_sway", "dance_kick", "dance_wave"});
    EXPECT_FALSE(animator->Enabled()) << "the bodies move the bones between celebrations";
    std::set<AnimationClip*> drawn;
    for (int pose = 0; pose < 2; ++pose) {
        // The arm stands at 40 degrees in the first round and 90 in the second, so a clip left
        // over from the first round cannot pass for the second.
        const float arm = 40.f + 50.f * static_cast<float>(pose);
        Pose(arm, -70.f);
        utils->CreateAnimationForOneFrame();
        // Read after the first snap of the round: 4 clips in the first round, 2 in the second,
        // once two have been drawn.
        EXPECT_EQ(recorder->ClipsLeft(), 4u - 2u * static_cast<size_t>(pose))
            << "the first snap draws nothing";
        utils->CreateAnimationForOneFrame();
        utils->CreateAnimationForOneFrame();
        ASSERT_TRUE(Slot(1) && Slot(2));
        EXPECT_NE(Slot(1), Slot(2));
        // The set outlives the round, so a clip drawn for the first pose and again for the second
        // fails the insert.
        EXPECT_TRUE(drawn.insert(Slot(1)).second && drawn.insert(Slot(2)).second) << "never drawn twice";

        // Empty in the first round and the previous pose's clip in the second; either way it must
        // stay until the fourth frame is recorded.
        AnimationClip* before = Slot(3);
        utils->CreateAnimationForOneFrame();  // the last limb: four frames of the pose
        Step(3);
        EXPECT_EQ(Slot(3), before) << "still recording";
        Step();
        ASSERT_NE(Slot(3), nullptr);
        AnimationClip* clip = Slot(3);
        EXPECT_EQ(clip, recorder->RecordedClip());
        EXPECT_EQ(clip->Name(), "Vorla-Animation");
        EXPECT_TRUE(clip->Legacy());
        const engine::anim::AnimationCurve* curve =
            clip->FindCurve(kArm, engine::anim::CurveProperty::RotationZ);
        ASSERT_NE(curve, nullptr);
        // One key for each of the four frames stepped above.
        EXPECT_EQ(curve->Keys().size(), 4u);
        EXPECT_NE(clip->FindCurve("", engine::anim::CurveProperty::PositionX), nullptr) << "the root itself";
        EXPECT_EQ(log->Count(engine::LogLevel::Info, "animation was saved with nameVorla-Animation"),
                  pose + 1);

        utils->CreateAnimationForOneFrame();  // after the completion: nothing
        // The bones are moved away first, so only the sampled clip can bring the pose back.
        Pose(0, 0);
        clip->SampleAnimation(figure->GetTransform(), 0);
        EXPECT_TRUE(InPose(arm, -70.f)) << "the clip replays the pose";

        // Reset once more, so that this time the animator's blend has to restore the pose and not
        // the sampling above.
        Pose(0, 0);
        utils->OnAddAllClipsToBlendTree();
        EXPECT_TRUE(animator->Enabled());
        animator->Evaluate(0.f);
        EXPECT_TRUE(InPose(arm, -70.f)) << "the blend starts on the recorded pose";
        // At 60 steps a second 1.5 s is 90 steps; the one extra step carries the blend past its
        // end, where the animator gives the bones back to the bodies.
        Step(91);  // 1.5 s of blend
        EXPECT_FALSE(animator->Enabled());
        EXPECT_EQ(recorder->index, 0);
        // Together with the 91 steps of the blend this makes 181, just past the 180 of the turn,
        // so the next round starts with the turn finished.
        Step(90);  // the three-second turn ends
    }
    // The first warning is fetched only when the check fails, so an empty list is never indexed.
    EXPECT_TRUE(log->Lines(engine::LogLevel::Warning).empty()) << log->Lines(engine::LogLevel::Warning)[0];
}

// 900 degrees ends at the same rotation as 180, so the final check alone could not tell the long
// turn from the short one. The check a third of the way does: 900 / 3 = 300 against 180 / 3 = 60.
TEST_F(PoseRecordingTest, TheTurnGoesTwoAndAHalfRoundsNotTheShortWay) {
    Build({});
    engine::Transform& turn = Named("Turn")->GetTransform();
    ASSERT_EQ(utils->TurningRoot(), &turn);
    utils->OnAddAllClipsToBlendTree();
    Step(60);  // a third of the three seconds: 300 degrees, where the short way would stand at 60
    EXPECT_TRUE(SameRotation(turn.LocalRotation(), engine::math::Euler(0, 300, 0)));
    Step(120);
    EXPECT_TRUE(SameRotation(turn.LocalRotation(), engine::math::Euler(0, 900, 0)));
}

// With an empty pool both slots keep their clip. With one clip slot 1 takes it and slot 2 goes
// without, so the warning for slot 2 is due once in either case.
TEST_F(PoseRecordingTest, ADryDancePoolKeepsTheSlotsClipAndNamesTheLevel) {
    struct Case {
        std::vector<std::string> pool;
        bool slot1Drawn;
    };
    for (const Case& c : {Case{{}, false}, Case{{"dance_wave"}, true}}) {
        Build(c.pool);
        AnimationClip* kept = library.Load<AnimationClip>("clips/dance.json");
        // A known clip in both slots lets the checks tell a slot that was kept from one that was
        // emptied.
        utils->OnAnimatorChange(kept, 1);
        utils->OnAnimatorChange(kept, 2);
        for (int snap = 0; snap < 3; ++snap)
            utils->CreateAnimationForOneFrame();
        EXPECT_EQ(Slot(1) != kept, c.slot1Drawn) << c.pool.size();
        EXPECT_EQ(Slot(2), kept) << "the slot keeps the clip it had";
        EXPECT_EQ(log->Count(engine::LogLevel::Warning, "no dance clip left for slot 2 in level 1 (level)"),
                  1)
            << c.pool.size();
        // Without this the second case would also count the first one's warning.
        log->Clear();
    }
}

TEST_F(PoseRecordingTest, PathsRunFromBelowTheRootAndTheRootsOwnIsEmpty) {
    Build({});
    const engine::Transform& root = figure->GetTransform();
    // The root's own path and a bone outside the given root both come back empty; only the second
    // logs an error, which the count of 1 below confirms.
    EXPECT_EQ(AnimationRecorderHelper::GetTransformPathName(root, root), "");
    EXPECT_EQ(AnimationRecorderHelper::GetTransformPathName(root, Bone(kKnee)), kKnee);
    EXPECT_EQ(AnimationRecorderHelper::GetTransformPathName(Bone(kKnee), root), "");
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "AnimationRecorderHelper"), 1);
}

}  // namespace
}  // namespace rope_v2::testing
