/*
 * Checks recording a rig's transforms into curves and playing them back through a clip. Recorders
 * take one key per curve at each snapshot; their curves are then copied into an AnimationClip
 * under the recorder's path, and sampling that clip on the rig must give the recorded pose again.
 * The paths tie the two halves together, since a curve finds its transform by the path below the
 * root being sampled.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "anim_fixture.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/HierarchyPath.h"
#include "engine/anim/TransformCurveRecorder.h"

using namespace engine;
using namespace engine::anim;
using anim_test::SameRotation;

namespace {

struct RecorderTest : anim_test::RigTest {
    // One recorder per transform of the rig, the rig's own first, as a pose
    // recording sets them up.
    std::vector<TransformCurveRecorder> RecordersFor(Transform& root) {
        // Breadth first: root, hips, then the children of the hips, which is why index 2 is the
        // spine below. The loop goes by index because push_back may move the vector's storage
        // while it grows.
        std::vector<TransformCurveRecorder> out;
        std::vector<Transform*> all{&root};
        for (size_t i = 0; i < all.size(); ++i)
            for (Transform* child : all[i]->Children())
                all.push_back(child);
        for (Transform* t : all)
            out.emplace_back(HierarchyPath(root, *t), *t);
        return out;
    }
    // Frame i of a small motion: the spine bends, the hips rise and turn
    // through y = 180 degrees, where a rotation's sign read back may flip.
    void Pose(int i) {
        // Frames 1 to 4 turn the hips to 170, 190, 210 and 230 degrees, so 180 is crossed between
        // frames 1 and 2. Frame 0 is not recorded and serves as the "elsewhere" pose.
        spine->SetLocalRotation(math::Euler(0, 0, 15.f * i));
        hips->SetLocalPosition({0, 0.95f + 0.01f * i, 0});
        hips->SetLocalRotation(math::Euler(0, 150.f + 20.f * i, 0));
    }
};

}  // namespace

TEST_F(RecorderTest, PathsNameTheChainBelowTheRootAndTheRootItselfIsEmpty) {
    EXPECT_EQ(HierarchyPath(rig->GetTransform(), rig->GetTransform()), "");
    EXPECT_EQ(HierarchyPath(rig->GetTransform(), *spine), "Hips/Spine");
    EXPECT_EQ(HierarchyPath(*hips, *leg), "Leg");
    // The leg hangs beside the spine, not below it, so there is no path to give.
    EXPECT_THROW(HierarchyPath(*spine, *leg), std::invalid_argument);
}

TEST_F(RecorderTest, FourFramesGiveFourKeysPerCurveAndPlayBackToTheRecordedPose) {
    auto recorders = RecordersFor(rig->GetTransform());
    ASSERT_EQ(recorders.size(), 4u);
    EXPECT_EQ(recorders[0].PathName(), "") << "the recorder's own transform";
    EXPECT_EQ(recorders[2].PathName(), "Hips/Spine");

    const float frame = 1.f / 60.f;
    for (int i = 1; i <= 4; ++i) {
        Pose(i);
        for (TransformCurveRecorder& r : recorders)
            EXPECT_TRUE(r.TakeSnapshot(frame * static_cast<float>(i)));
    }
    const std::vector<std::string> expected = {
        "localPosition.x", "localPosition.y", "localPosition.z", "localRotation.x", "localRotation.y",
        "localRotation.z", "localRotation.w", "localScale.x",    "localScale.y",    "localScale.z"};
    for (const TransformCurveRecorder& r : recorders) {
        ASSERT_EQ(r.Curves().size(), expected.size());
        for (size_t c = 0; c < expected.size(); ++c) {
            EXPECT_EQ(r.Curves()[c].property, expected[c]);
            EXPECT_EQ(r.Curves()[c].curve.KeyCount(), 4u) << r.PathName() << " " << expected[c];
        }
    }

    AnimationClip clip("Vorla-Animation");
    clip.SetLegacy(true);
    for (const TransformCurveRecorder& r : recorders)
        for (const RecordedCurve& c : r.Curves())
            clip.SetCurve(r.PathName(), typeid(Transform), c.property, c.curve);
    // Runs after the loop so that the four rotation curves of each transform are complete. A
    // quaternion and its negative are the same rotation, but blending their components separately
    // would pass through wrong values.
    clip.EnsureQuaternionContinuity();
    // 4 transforms with 10 properties each.
    EXPECT_EQ(clip.Curves().size(), 40u);
    // The length is the time of the last key, not the span from the first key, which would be 3
    // frames.
    EXPECT_FLOAT_EQ(clip.Length(), 4 * frame);

    // Played back on the rig moved elsewhere, each recorded frame comes back.
    for (int i = 1; i <= 4; ++i) {
        Pose(0);
        clip.SampleAnimation(rig->GetTransform(), frame * static_cast<float>(i));
        Pose(i);  // what was recorded, for comparison
        // Copied out before the rig is posed away again, since the sampling below overwrites these
        // rotations.
        const Quat spineWanted = spine->LocalRotation(), hipsWanted = hips->LocalRotation();
        const Vec3 hipsAt = hips->LocalPosition();
        Pose(0);
        clip.SampleAnimation(rig->GetTransform(), frame * static_cast<float>(i));
        EXPECT_TRUE(SameRotation(spine->LocalRotation(), spineWanted)) << "frame " << i;
        EXPECT_TRUE(SameRotation(hips->LocalRotation(), hipsWanted)) << "frame " << i;
        EXPECT_NEAR(hips->LocalPosition().y, hipsAt.y, 1e-6f) << "frame " << i;
    }
    // Between two recorded frames the hips turn the short way (y 210 to 230).
    clip.SampleAnimation(rig->GetTransform(), 3.5f * frame);
    EXPECT_TRUE(SameRotation(hips->LocalRotation(), math::Euler(0, 220, 0), 1e-3f));
}

TEST_F(RecorderTest, ARecorderOfADestroyedTransformRecordsNothing) {
    TransformCurveRecorder recorder("Hips/Leg", *leg);
    ASSERT_TRUE(recorder.TakeSnapshot(0));
    Object::Destroy(leg->GetEntity());
    // The step lets the destruction take effect before the next snapshot.
    runtime.Step(1.f / 60.f);
    EXPECT_FALSE(recorder.TakeSnapshot(1));
    EXPECT_EQ(recorder.Curves()[0].curve.KeyCount(), 1u);
    // Resetting drops the keys but keeps the curves and the path, and works although the transform
    // is gone.
    recorder.ResetRecording();
    EXPECT_EQ(recorder.Curves()[0].curve.KeyCount(), 0u);
    EXPECT_EQ(recorder.PathName(), "Hips/Leg");
}
