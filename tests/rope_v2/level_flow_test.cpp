// The level's states over its poses, and the pose data read into the limbs
// and circles or recorded from them.
#include <gtest/gtest.h>

#include "rope_v2/Point.h"
#include "rope_v2/RopeLevelScene.h"

namespace rope_v2::testing {
namespace {

using pose_v1::BodyPart;

class LevelFlowTest : public RopeLevelSceneTest {};

// One row of the parameterised test. The number of poses written and the number played are kept
// apart because data stored under another level's index is not what the scene reads.
struct PosesCase {
  int poses;
  int dataLevel; // where the data puts the poses; the scene, level 1, reads
                 // index 0
  int played;    // poses the level plays
};

class LevelPosesTest : public RopeLevelSceneTest,
                       public ::testing::WithParamInterface<PosesCase> {};

// The finish list must stay empty before every pose and hold exactly one entry after the last,
// which catches both an early finish and a repeated one.
TEST_P(LevelPosesTest, ALevelPlaysEachOfItsPosesAndFinishesOnceAfterTheLast) {
  const PosesCase c = GetParam();
  LoadLevel(c.poses, c.dataLevel);
  EXPECT_EQ(controller->levelState, State::Initialization);
  EXPECT_EQ(controller->PositionsCount(), c.played);
  StartLevel();
  EXPECT_EQ(controller->levelState, State::Game);
  Grab();
  for (int pose = 0; pose < c.played; ++pose) {
    EXPECT_TRUE(finishes.empty()) << "pose " << pose;
    CompletePose();
    Step(40); // the pause before the next pose (0.5 s)
  }
  EXPECT_EQ(controller->levelState, State::Finish);
  EXPECT_EQ(finishes, std::vector<int>{20});
  // Four hints per pose plus one between poses: three poses give 12 + 2 = 14, a single pose gives
  // 4.
  EXPECT_EQ(Count(hints, true), 4 * c.played + (c.played - 1))
      << "the controller's own: one per further pose";
  EXPECT_EQ(Count(hints, false), 0);
  // The number moves on after the last pose too, so three played poses leave it at 4.
  EXPECT_EQ(manager->silhouetteNumber, 1 + c.played);
  Step(40); // the clean-up after the finish
  EXPECT_FALSE(detection->IsDetecting());
}

// In the third row two poses sit at index 5 while the scene reads index 0, and the level still
// plays one pose.
INSTANTIATE_TEST_SUITE_P(Poses, LevelPosesTest,
                         ::testing::Values(PosesCase{1, 0, 1},
                                           PosesCase{3, 0, 3},
                                           PosesCase{2, 5, 1}));

TEST_F(
    LevelFlowTest,
    TheStartUpGivesTheLimbsTheirTargetsAndStandsTheCirclesOnThemAtTheLimbsDepth) {
  LoadLevel(2);
  for (BodyPart part : kParts) {
    const engine::Vec3 t = Target(part, 0);
    EXPECT_EQ(AttachOf(part)->idealPosition, t);
    const engine::Vec3 circle =
        Find<engine::Transform>(pose_v1::BodyPartName(part) + "Circle")
            ->LocalPosition();
    // Only x and y come from the target; z is the limb's own, so a circle lies in the plane its
    // limb moves in.
    EXPECT_EQ(circle,
              engine::Vec3(t.x, t.y, AttachOf(part)->CurrentPosition().z));
  }
}

TEST_F(LevelFlowTest, RecordingAPoseTwiceKeepsTheSecondRecording) {
  LoadLevel(1);
  // The number counts from 1 and the stored silhouettes from 0, so 2 records into index 1, just
  // behind the one pose loaded.
  manager->silhouetteNumber = 2;
  const engine::Vec3 first{0.25f, 1.5f, 0};
  Place(BodyPart::LeftArm, first);
  manager->SetPositions();
  const engine::Vec3 second{-0.75f, 2.5f, 0};
  Place(BodyPart::LeftArm, second);
  manager->SetPositions();

  const Level *level = data->FindLevel(0);
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->silhouettes.size(), 2u);
  // One position per limb: a second recording that appended instead of replacing would leave more
  // than four.
  EXPECT_EQ(level->silhouettes[1].positions.size(), 4u);
  EXPECT_EQ(data->ReturnNecessaryPosition(0, 1, BodyPart::LeftArm), second);
  EXPECT_EQ(data->ReturnNecessaryPosition(0, 0, BodyPart::LeftArm),
            Target(BodyPart::LeftArm, 0))
      << "other poses stay";
  EXPECT_EQ(log->Count(engine::LogLevel::Info,
                       "current position number 1 current level 0"),
            2);
}

} // namespace
} // namespace rope_v2::testing
