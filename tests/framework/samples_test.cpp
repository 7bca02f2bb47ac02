// The sample components in their sample scenes, played headless.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/di/MonoDI.h"
#include "framework/samples/InputSignalData.h"
#include "support/SceneFixture.h"

namespace {

using engine::Vec3;

class SamplesTest : public limber::testing::SceneFixture {
  protected:
    // A missing scene or entity gives null and a failure that carries the name; EXPECT_NE does not
    // stop the test.
    engine::Entity* Find(const std::string& name) {
        engine::Entity* e = ActiveScene() ? ActiveScene()->FindEntity(name) : nullptr;
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    Vec3 Position(const std::string& name) { return Find(name)->GetTransform().Position(); }
    void Hold(const char* key) { Host().Input().OnKeyDown(key); }
    void Let(const char* key) { Host().Input().OnKeyUp(key); }
    // The samples move one unit per second, so this time is also the distance expected after that
    // many frames.
    float Seconds(int frames) { return static_cast<float>(Host().FrameTime() * frames); }
};

TEST_F(SamplesTest, HeldKeysMoveThePlainReaderAndTheSingleOneUnitPerSecondPerAxis) {
    ASSERT_TRUE(Start("scenes/samples/keyboard_input.json"));
    Step();  // the input system made its data on the first frame
    const Vec3 player = Position("Player"), single = Position("PlayerSingle");
    Hold("w");
    Hold("d");
    Step(30);
    const float moved = Seconds(30);
    // Both axes advance by the full distance: a diagonal is not scaled down to unit length.
    EXPECT_TRUE(engine::math::Approximately(Position("Player"), player + Vec3(moved, moved, 0)));
    EXPECT_TRUE(engine::math::Approximately(Position("PlayerSingle"), single + Vec3(moved, moved, 0)));
    // The first pair is released before the opposite one is held, so the next 30 frames undo the
    // first 30 and end at the start position.
    Let("w");
    Let("d");
    Hold("a");
    Hold("s");
    Step(30);
    EXPECT_TRUE(engine::math::Approximately(Position("Player"), player)) << "and back";
    EXPECT_EQ(Log().Count(engine::LogLevel::Error, ""), 0);
}

TEST_F(SamplesTest, TheInputSignalGoesOutOnlyWhileSomethingIsHeld) {
    ASSERT_TRUE(Start("scenes/samples/signal_input.json"));
    int signals = 0;
    bool anyFlag = false;
    framework::MonoDI::Instance()->Signals().Sub<framework::samples::InputSignalData>(
        std::function<void(framework::samples::InputSignalData)>([&](framework::samples::InputSignalData s) {
            ++signals;
            // Stays true once a signal has carried a direction, so a single check covers all the
            // signals received up to that point.
            anyFlag = anyFlag || s.IsUp() || s.IsDown() || s.IsLeft() || s.IsRight();
        }));
    const Vec3 start = Position("Player");
    Step(10);
    EXPECT_EQ(signals, 0) << "nothing held, nothing sent";

    PointerDown(5, 5);  // only a mouse button
    Step(4);
    // One signal per frame while the button is held, four in four frames. None carries a
    // direction, so the player stays put.
    EXPECT_EQ(signals, 4);
    EXPECT_FALSE(anyFlag);
    EXPECT_TRUE(engine::math::Approximately(Position("Player"), start));
    PointerUp(5, 5);
    Step();

    Hold("w");
    Step(12);
    EXPECT_TRUE(engine::math::Approximately(Position("Player"), start + Vec3(0, Seconds(12), 0)));
}

}  // namespace
