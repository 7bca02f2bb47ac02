// Target circles: which two hide in each pose, how they paint, that they
// face the camera, and the decorative points group around the level.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "rope_v2/Circles.h"
#include "rope_v2/Point.h"
#include "rope_v2/PointsSetter.h"
#include "rope_v2/PointsShowingManager.h"
#include "rope_v2/RopeTest.h"
#include "rope_v2/UVUtils.h"
#include "ui/StartMenu.h"

namespace rope_v2::testing {
namespace {

using pose_v1::BodyPart;

// The limbs in the shared order left arm, right arm, left foot, right foot; a reference, so the
// array keeps its length for range loops.
const auto& kParts = kLimbs;

// Returns the items of a JSON array without the brackets, because Load puts them after the system
// template inside its own. Doubled braces come out of the formatter as single ones. The circles go
// in as argument {1}, so their own braces are not read as placeholders. The refs in `allCircles`
// resolve to the ids FourCircles gives its children, which are the limb names.
std::string CirclesScene(bool randomize) {
    return fmt::format(R"(
      {{"name": "Camera", "tag": "MainCamera", "transform": {{"position": [0, 1, -5]}},
        "components": [{{"type": "Camera"}}]}},
      {{"name": "Level", "components": [
        {{"type": "Circles", "fields": {{"randomize": {0}}}}},
        {{"type": "UVUtils"}},
        {{"type": "PointsSetter", "fields": {{"allCircles": [{{"ref": "LeftArm"}}, {{"ref": "RightArm"}},
                                                             {{"ref": "LeftFoot"}}, {{"ref": "RightFoot"}}]}}}}]}},
      {1},
      {{"id": "points", "name": "Points"}},
      {{"name": "PointsDisplay", "components": [
        {{"type": "PointsShowingManager", "fields": {{"points": {{"ref": "points"}}}}}}]}})",
                       randomize ? "true" : "false", FourCircles());
}

// Drives the circles without a level controller: a test changes flags through `circles`, writes
// them to the sprites through `uv`, then reads the sprites back. A check made before painting
// still sees the previous colours.
class CirclesTest : public RopeTest {
  protected:
    // May be called again within a test: each call loads another scene and replaces both pointers,
    // so anything looked up before it belongs to the earlier scene. The seed is applied before the
    // scene loads, so a draw made by the circles depends on it.
    void Build(bool randomize, uint64_t seed = 0) {
        Load(CirclesScene(randomize), seed);
        uv = Find<UVUtils>("Level");
        circles = Find<Circles>("Level");
        uv->Subscribe();
    }
    Point* CircleOf(BodyPart part) { return Find<Point>(pose_v1::BodyPartName(part)); }
    // Reads the colour last painted, not the flags that decide the next paint.
    engine::Color Shown(BodyPart part) {
        return CircleOf(part)->GetComponent<engine::SpriteRenderer>()->color;
    }
    // The circles painted the way the detection paints them, each frame.
    void PaintAll(bool right = false) {
        for (BodyPart part : kParts)
            uv->Paint(right, part);
    }
    // Needs a PaintAll before it to reflect the current flags. The comparison with zero is exact,
    // since painting sets alpha to 0 or 1 and does not fade it.
    std::set<BodyPart> Hidden() {
        std::set<BodyPart> hidden;
        for (BodyPart part : kParts)
            if (Shown(part).a == 0.f)
                hidden.insert(part);
        return hidden;
    }

    UVUtils* uv = nullptr;
    Circles* circles = nullptr;
};

TEST_F(CirclesTest, CirclesStartInvisibleAndPaintAtTheirOwnVisibility) {
    Build(false);
    ASSERT_EQ(circles->ListWithCircles.size(), 4u);
    // The scene gives each sprite alpha 1, so the zero here was set during start-up, while red,
    // green and blue are still the scene's.
    for (BodyPart part : kParts)
        EXPECT_EQ(Shown(part), engine::Color(1, 0.5f, 0.25f, 0)) << "hidden until painted, colour kept";

    circles->MakeAllCirclesVisible();
    EXPECT_EQ(Hidden().size(), 4u) << "flags change nothing until the next paint";
    PaintAll();
    EXPECT_EQ(Shown(BodyPart::RightArm), engine::Color(1, 1, 1, 1));
    uv->Paint(true, BodyPart::RightArm);
    EXPECT_EQ(Shown(BodyPart::RightArm), engine::Color(0, 1, 0, 1)) << "green while the limb is close";
    EXPECT_EQ(UVUtils::LastPaintColor(), engine::Color(0, 1, 0, 1));
    // The left arm is one of the two hidden without random. Painting it as close still writes
    // green into the sprite and only the alpha stays 0.
    uv->Paint(true, BodyPart::LeftArm);
    EXPECT_EQ(Shown(BodyPart::LeftArm), engine::Color(0, 1, 0, 0)) << "a hidden circle stays invisible";

    circles->MakeTransparentNecessaryCircle(BodyPart::RightArm);
    EXPECT_EQ(Shown(BodyPart::RightArm).a, 1.f);
    PaintAll(true);
    EXPECT_EQ(Shown(BodyPart::RightArm).a, 0.f) << "a snapped limb's circle vanishes at its next paint";

    circles->MakeTransparentAtFinish();
    PaintAll();
    EXPECT_EQ(Hidden().size(), 4u);
}

TEST_F(CirclesTest, WithoutRandomTheLeftArmAndLeftFootHideInEveryPose) {
    Build(false);
    // The second round is what proves the reset: the right arm, placed and made transparent at the
    // end of pose 0, has to be visible again in pose 1 after MakeAllCirclesVisible.
    for (int pose = 0; pose < 2; ++pose) {
        circles->MakeAllCirclesVisible();
        PaintAll();
        EXPECT_EQ(Hidden(), (std::set<BodyPart>{BodyPart::LeftArm, BodyPart::LeftFoot})) << "pose " << pose;
        CircleOf(BodyPart::RightArm)->placed = true;
        circles->MakeTransparentNecessaryCircle(BodyPart::RightArm);
    }
    EXPECT_TRUE(circles->RandomPoints().empty());
}

TEST_F(CirclesTest, ARandomPairIsOneArmAndOneFootTheSameInEveryPoseAndForTheSameSeed) {
    // Two arms times two feet allow four pairs. Eight seeds have to produce at least two of them,
    // which a fixed pair would fail.
    std::set<std::set<BodyPart>> pairs;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        Build(true, seed);
        circles->MakeAllCirclesVisible();
        PaintAll();
        const std::set<BodyPart> first = Hidden();
        ASSERT_EQ(first.size(), 2u) << "seed " << seed;
        // Each count is 0 or 1, so a sum of 1 means exactly one of the two arms is hidden.
        EXPECT_EQ(first.count(BodyPart::LeftArm) + first.count(BodyPart::RightArm), 1u);
        EXPECT_EQ(first.count(BodyPart::LeftFoot) + first.count(BodyPart::RightFoot), 1u);
        circles->MakeAllCirclesVisible();  // the next pose
        PaintAll();
        EXPECT_EQ(Hidden(), first) << "drawn once per level";
        pairs.insert(first);

        // Loading again with the same seed restarts the global generator, so the draw repeats in a
        // fresh scene and not merely within one level.
        Build(true, seed);
        circles->MakeAllCirclesVisible();
        PaintAll();
        EXPECT_EQ(Hidden(), first) << "the same seed hides the same two";
    }
    EXPECT_GT(pairs.size(), 1u) << "the seed decides the pair";
}

TEST_F(CirclesTest, AHintShowsTheHiddenCirclesOfUnplacedLimbsOnly) {
    Build(false);
    circles->MakeAllCirclesVisible();
    // The left foot is hidden and placed; the right arm is visible and placed.
    for (BodyPart part : {BodyPart::LeftFoot, BodyPart::RightArm}) {
        // Both steps of a snap are needed: `placed` keeps the hint from bringing the circle back,
        // and the call makes it transparent. Of the other two limbs, the left arm is hidden but
        // not placed, so the hint shows it, and the right foot was visible all along.
        CircleOf(part)->placed = true;
        circles->MakeTransparentNecessaryCircle(part);
    }
    circles->ReturnVisibility();
    PaintAll();
    EXPECT_EQ(Hidden(), (std::set<BodyPart>{BodyPart::LeftFoot, BodyPart::RightArm}));

    circles->MakeAllCirclesVisible();  // the next pose clears `placed`
    EXPECT_FALSE(CircleOf(BodyPart::RightArm)->placed);
}

TEST_F(CirclesTest, CirclesTurnToTheCameraEveryFrameAndKeepTheirTurnWhenMoved) {
    Build(false);
    // Has to match the camera's position in CirclesScene.
    const engine::Vec3 eye(0, 1, -5);
    // Compares the circle's forward axis with the unit direction to the camera. A dot product
    // above 0.9999 allows an error of about 0.8 degrees.
    auto facesCamera = [&](BodyPart part) {
        const engine::Transform& t = CircleOf(part)->GetEntity()->GetTransform();
        return glm::dot(t.Forward(), glm::normalize(eye - t.Position())) > 0.9999f;
    };
    for (BodyPart part : kParts)
        EXPECT_TRUE(facesCamera(part)) << "turned at once by Subscribe";

    engine::Transform& moved = CircleOf(BodyPart::LeftFoot)->GetEntity()->GetTransform();
    // Copied by value, so it still holds the old turn after the move.
    const engine::Quat before = moved.Rotation();
    Find<PointsSetter>("Level")->SetCircle(BodyPart::LeftFoot, {1.5f, -0.8f, 0.3f});
    // The position is local to the parent at (0, 1, 0), so the circle ends at (1.5, 0.2, 0.3) in
    // the world. It started at (0.2, 1.5, 0), far enough away for the old rotation to miss the
    // camera clearly.
    EXPECT_EQ(moved.LocalPosition(), engine::Vec3(1.5f, -0.8f, 0.3f));
    EXPECT_EQ(moved.Rotation(), before) << "moving keeps the rotation";
    EXPECT_FALSE(facesCamera(BodyPart::LeftFoot));
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "Start finding points"), 1);
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "Founded points"), 1);
    Step();
    EXPECT_TRUE(facesCamera(BodyPart::LeftFoot)) << "the next frame turns it";

    uv->UnSubscribe();
    // Another large move is needed here: the circle already faced the camera, so without it a
    // stopped turn would look the same as a working one.
    Find<PointsSetter>("Level")->SetCircle(BodyPart::LeftFoot, {-1.5f, 0.8f, 0});
    Step();
    EXPECT_FALSE(facesCamera(BodyPart::LeftFoot)) << "the turn stops with UnSubscribe";
}

TEST_F(CirclesTest, ThePointsGroupHidesAtTheStartTapAndShowsWithTheWinPanel) {
    Build(false);
    // Looked up once while the group is active, so the later checks do not search for it by name
    // after it has been switched off.
    engine::Ref<engine::Entity> points(Named("Points"));
    // No frame is stepped before the check, so the group has to hide within Fire itself. The
    // listener sits on another entity than the group and stays active when the group goes.
    Bus().Fire(ui::StartMenu::OnStartLevel{});
    EXPECT_FALSE(points->ActiveSelf());
    Find<PointsShowingManager>("PointsDisplay")->OnShowFinishLevel();
    EXPECT_TRUE(points->ActiveSelf());
}

}  // namespace
}  // namespace rope_v2::testing
