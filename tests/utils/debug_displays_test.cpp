/*
 * Covers a drag-driven camera and two frame-time read-outs, all stepped in frames of 0.125 s. The
 * camera tests feed pointer events to the input state, which a hook in the fixture advances each
 * frame, and then compare positions. The read-out tests check smoothed numbers along with the text
 * made from them, including under a changed time scale. Screen size and time scale are global, so
 * code here that alters them puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkTest.h"
#include "utils/BasicCameraController.h"
#include "utils/FrameTimeLine.h"
#include "utils/global/FrameRateLabel.h"

namespace {

using engine::Vec3;

struct CameraControllerTest : framework::testing::FrameworkTest {
    engine::InputState& input = engine_.Get<engine::InputState>();
    utils::BasicCameraController* controller = nullptr;

    CameraControllerTest() {
        // Moves the input state on in each frame's input phase, so that pointer changes are
        // measured from one frame to the next.
        rt.AddHook(engine::FramePhase::Input, [this] { input.BeginFrame(); });
        engine::Screen::SetSize(1000, 500);
        engine::Entity* camera = engine::Entity::Create("camera");
        // Pitched down by 30 degrees: its up axis leans forward, so a drag
        // along y would climb if the height were not held.
        camera->GetTransform().SetPosition({0, 5, 0});
        camera->GetTransform().SetEulerAngles({30, 0, 0});
        controller = camera->AddComponent<utils::BasicCameraController>();
        controller->Speed = 2.f;
        Step();  // its first frame
    }
    ~CameraControllerTest() override {
        engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
    }
    Vec3 Position() { return controller->GetTransform().Position(); }
};

TEST_F(CameraControllerTest, AHeldStillPointerLeavesTheCameraWhereItIs) {
    input.OnPointerDown(500, 250);
    Step(3);
    EXPECT_TRUE(engine::math::Approximately(Position(), Vec3(0, 5, 0)));
}

TEST_F(CameraControllerTest, DraggingPansAgainstTheDragAtSpeedAndNeverChangesHeight) {
    input.OnPointerDown(500, 250);
    Step();
    input.OnPointerMove(600, 400);  // right and up on the screen
    Step();
    // One frame of 0.125 s at speed 2: a quarter unit, against the drag.
    const Vec3 p = Position();
    EXPECT_FLOAT_EQ(p.y, 5.f);
    // The full 0.25 lies in the horizontal plane although the camera is pitched, so no length is
    // lost with the height that is held.
    EXPECT_NEAR(glm::length(p - Vec3(0, 5, 0)), 0.25f, 1e-5f);
    EXPECT_LT(p.x, 0.f);
    EXPECT_LT(p.z, 0.f) << "dragging up moves the camera back";

    input.OnPointerUp(600, 400);
    Step(2);
    EXPECT_TRUE(engine::math::Approximately(Position(), p)) << "released: no more panning";
}

struct FrameReadOutTest : framework::testing::FrameworkTest {
    engine::Text* label = nullptr;
    FrameRateLabel* display = nullptr;

    void Make(bool showMedian) {
        engine::Entity* e = engine::Entity::Create("fps");
        label = e->AddComponent<engine::Text>();
        display = e->AddComponent<FrameRateLabel>();
        display->showMedian = showMedian;
    }
};

TEST_F(FrameReadOutTest, TheMedianClimbsFromZeroByAtMostTheAverageTimesTheLearnRate) {
    Make(true);
    // Frames of 0.125 s: 8 per second, a window of 0.5 s is four frames.
    struct Window {
        float average, median;
        const char* label;
    };
    // The average moves a tenth of the way to 8 per window: 0.8, then 0.8 + 0.72 = 1.52, then 1.52
    // + 0.648 = 2.168. The median gains 0.05 of the new average: 0.04, then 0.04 + 0.076 = 0.116,
    // then 0.116 + 0.1084 = 0.2244. The milliseconds come from the median before rounding, so 1000
    // / 0.116 prints 8620.7.
    const Window windows[] = {
        {0.8f, 0.04f, "0.04 FPS (25000.0 ms)"},
        {1.52f, 0.116f, "0.12 FPS (8620.7 ms)"},
        {2.168f, 0.2244f, "0.22 FPS (4456.3 ms)"},
    };
    for (const Window& w : windows) {
        // Stops one frame short of the window's end, so the reading catches the median before the
        // fourth frame moves it.
        Step(3);
        const float before = display->FPSMedian();
        Step();
        EXPECT_FLOAT_EQ(display->CurrentFPS(), 8.f);
        EXPECT_FLOAT_EQ(display->FPSAverage(), w.average);
        EXPECT_FLOAT_EQ(display->FPSMedian(), w.median);
        EXPECT_LE(display->FPSMedian() - before, w.average * 0.05f + 1e-6f);
        EXPECT_EQ(label->GetText(), w.label);
    }
    display->ResetMedianAndAverage();
    EXPECT_EQ(display->FPSMedian(), 0.f);
    EXPECT_EQ(display->FPSAverage(), 0.f);
}

TEST_F(FrameReadOutTest, APausedGameLeavesTheReadOutUntouched) {
    Make(false);
    Step(4);
    EXPECT_EQ(label->GetText(), "8.00 FPS (125.0 ms)");
    // Frames without game time must not disturb the figures: a rate divided by zero time would
    // leave infinity or NaN in the averages.
    engine::Time::SetTimeScale(0.f);
    Step(8);
    engine::Time::SetTimeScale(1.f);
    Step(4);
    EXPECT_EQ(label->GetText(), "8.00 FPS (125.0 ms)");
    EXPECT_FALSE(std::isnan(display->FPSMedian()) || std::isnan(display->FPSAverage()));
}

TEST_F(FrameReadOutTest, TheFrameTimeLineSmoothsRealTimeAndSpansTheTopOfTheScreen) {
    auto* line = engine::Entity::Create("fps")->AddComponent<utils::FrameTimeLine>();
    engine::Time::SetTimeScale(0.5f);  // real time, not game time
    Step();
    // One real frame of 0.125 s times a tenth is 0.0125, shown as 80 fps; half-speed game time
    // would give 0.00625.
    EXPECT_FLOAT_EQ(line->deltaTime, 0.0125f);
    EXPECT_EQ(line->Label(), "12.5 ms (80 fps)");
    // Each frame removes a tenth of the remaining gap; after 61 frames about 0.0002 s is left,
    // inside the tolerance.
    Step(60);
    EXPECT_NEAR(line->deltaTime, 0.125f, 1e-3f);
    engine::Time::SetTimeScale(1.f);

    const auto texts = line->GetComponentsInChildren<engine::Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetText(), line->Label());
    EXPECT_EQ(texts[0]->fontSize, engine::Screen::Height() * 2 / 100);
    EXPECT_FALSE(texts[0]->raycastTarget);
    const auto* rect = texts[0]->GetEntity()->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->sizeDelta, engine::Vec2(static_cast<float>(engine::Screen::Width()),
                                            static_cast<float>(engine::Screen::Height() * 2 / 100)));
}

}  // namespace
