/*
 * Builds small rope scenes as JSON text, runs them frame by frame and checks how rest lengths and
 * a resolved Transform change over time. RopeBetween writes the scene text for one rope, and
 * RopeNamed finds the live component again once the scene is loaded. The length test depends on
 * its order: load, idle frames, the start signal, then the measurements, because the ropes keep
 * their length until that signal arrives.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/rope/Rope.h"
#include "pose_v1/PoseContentTest.h"
#include "ui/StartMenu.h"

namespace pose_v1::testing {
namespace {

// A rope between two fixed points `gap` apart, of rest length `rest`, with
// the length mover at its defaults.
std::string RopeBetween(const std::string& id, float y, float gap, float rest) {
    // The end points take their ids from the rope's id, so several ropes can share one scene
    // without their references clashing. The result is three entities joined by commas with no
    // outer brackets, which the caller adds.
    const std::string a = id + "_a", b = id + "_b";
    return R"({"name": ")" + a + R"(", "id": ")" + a + R"(", "transform": {"position": [0, )" +
           std::to_string(y) + R"(, 0]}},
        {"name": ")" +
           b + R"(", "id": ")" + b + R"(", "transform": {"position": [)" + std::to_string(gap) + ", " +
           std::to_string(y) + R"(, 0]}},
        {"name": ")" +
           id + R"(", "components": [
          {"type": "Rope", "fields": {"particleCount": 12, "restLength": )" +
           std::to_string(rest) + R"(, "startAttachment": {"ref": ")" + a +
           R"("}, "endAttachment": {"ref": ")" + b + R"("}}},
          {"type": "RopeCursor"}, {"type": "RopeAttachmentMover"}]})";
}

// The rope length mover and the start-up slide of the rope resolver.
class RopeLengthTest : public PoseContentTest {
  protected:
    // Gives null when no rope sits on an entity of that name, so callers check the result before
    // use.
    engine::Rope* RopeNamed(const std::string& name) {
        for (engine::Rope* rope : framework::EntityUtils::Find<engine::Rope>())
            if (rope->GetEntity()->Name() == name)
                return rope;
        return nullptr;
    }
};

TEST_F(RopeLengthTest, FromTheFirstTapAStrainedRopePaysOutAndASlackOneReelsIn) {
    // Gap over rest length gives strains of about 4 for "taut" and "tiny" and a loose rope for
    // "slack". The first two share a ratio and differ only in size, so a different outcome must
    // come from the length and not from the strain.
    Load("[" + RopeBetween("taut", 0, 4.f, 1.f) + "," + RopeBetween("tiny", 3, 0.02f, 0.005f) + "," +
         RopeBetween("slack", 6, 1.f, 3.f) + "]");
    engine::Rope* taut = RopeNamed("taut");
    engine::Rope* tiny = RopeNamed("tiny");
    engine::Rope* slack = RopeNamed("slack");
    ASSERT_TRUE(taut && tiny && slack);
    Frames(30);
    EXPECT_FLOAT_EQ(taut->RestLength(), 1.f) << "idle before the first tap";
    ASSERT_GT(taut->CalculateLength() / taut->RestLength(), 3.f);
    ASSERT_GT(tiny->CalculateLength() / tiny->RestLength(), 3.f);
    ASSERT_LT(slack->CalculateLength() / slack->RestLength(), 1.05f);

    Bus().Fire(ui::StartMenu::OnStartLevel{});  // the first step runs at once, on the last frame's time
    const float dt = static_cast<float>(kFrame60);
    // Strain about 4, clamped to 2 as the pay-out factor: 30 x 2 per second.
    EXPECT_NEAR(taut->RestLength(), 1.f + dt * 30.f * 2.f, 1e-5f);
    EXPECT_FLOAT_EQ(tiny->RestLength(), 0.005f) << "0.03 long or less never pays out";
    // Reeling in runs at 40 per second with no strain factor: a frame of 1/60 s takes 3 down to
    // about 2.33.
    EXPECT_NEAR(slack->RestLength(), 3.f - dt * 40.f, 1e-5f);

    Frames(120);
    EXPECT_LE(taut->CalculateLength() / taut->RestLength(), 3.f) << "paid out until the strain fell";
    EXPECT_GT(slack->RestLength(), 0.1f) << "reeled in until taut, short of the minimum";
    // The ends are 1 apart, so a rest length below 1 means the slack is gone and the rope is
    // slightly stretched.
    EXPECT_LT(slack->RestLength(), 1.f);
    EXPECT_FLOAT_EQ(tiny->RestLength(), 0.005f);
}

TEST_F(RopeLengthTest, TheResolverSlidesItsElementBackOverOneSecondAtStartUp) {
    Load(R"([{"name": "Element", "id": "element", "transform": {"position": [1, 2, 3]}},
             {"name": "Resolver", "components": [{"type": "RopeResolver", "fields":
               {"necessaryElement": {"ref": "element", "component": "Transform"}}}]}])");
    engine::Transform& element = rt.Scenes().ActiveScene()->FindEntity("Element")->GetTransform();
    Frames(30);
    // Half a second in, the element must be strictly between its authored z of 3 and the final
    // 2.8, which rules out a jump at either end.
    EXPECT_GT(element.Position().z, 2.8f);
    EXPECT_LT(element.Position().z, 3.f);
    // 70 frames in all, past the one second of the slide; x and y must come out unchanged.
    Frames(40);
    EXPECT_TRUE(engine::math::Approximately(element.Position(), engine::Vec3{1, 2, 2.8f}));
}

}  // namespace
}  // namespace pose_v1::testing
