#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "framework/FrameworkTest.h"
#include "utils/BasicCameraController.h"

namespace {

using engine::Vec3;

struct CameraControllerTest : framework::testing::FrameworkTest {
    engine::InputState input;
    utils::BasicCameraController* controller = nullptr;

    CameraControllerTest() {
        engine::Input::SetCurrent(&input);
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
        engine::Input::SetCurrent(nullptr);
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
    EXPECT_NEAR(glm::length(p - Vec3(0, 5, 0)), 0.25f, 1e-5f);
    EXPECT_LT(p.x, 0.f);
    EXPECT_LT(p.z, 0.f) << "dragging up moves the camera back";

    input.OnPointerUp(600, 400);
    Step(2);
    EXPECT_TRUE(engine::math::Approximately(Position(), p)) << "released: no more panning";
}

}  // namespace
