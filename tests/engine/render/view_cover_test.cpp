// When a box hides the whole view: the background behind it is then not
// drawn. A wrong "yes" leaves unpainted pixels, so the edge cases are the
// ones that leave a corner, a sliver or a clipped face open.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/ViewCover.h"

using namespace engine;

namespace {

struct ViewCoverTest : ::testing::Test {
    engine::EngineContext engine_;
    void SetUp() override {
        engine_.GetRuntime().Scenes().CreateScene("view cover");
        Screen::SetSize(160, 120);
        Entity* e = Entity::Create("Camera");
        camera = e->AddComponent<Camera>();
        camera->fieldOfView = 60.f;  // at depth 10: 5.77 up and down, 7.70 to each side
    }
    void TearDown() override {
        engine_.GetRuntime().Scenes().UnloadAll();
        Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    }
    Camera* camera = nullptr;
};

TEST_F(ViewCoverTest, OnlyABoxThatCoversEveryCornerInFrontOfTheNearPlaneFillsTheView) {
    const struct Case {
        const char* what;
        Vec3 centre, half, euler, scale;
        bool fills;
    } cases[] = {
        {"a wide backdrop", {0, 0, 10}, {20, 20, 0.1f}, {0, 0, 0}, {1, 1, 1}, true},
        {"just wider than the view at its front face", {0, 0, 10}, {7.8f, 5.9f, 0.1f}, {}, {1, 1, 1}, true},
        {"just narrower than the view", {0, 0, 10}, {7.5f, 20, 0.1f}, {}, {1, 1, 1}, false},
        {"one side left open", {0.3f, 0, 10}, {7.8f, 20, 0.1f}, {}, {1, 1, 1}, false},
        // A diamond whose edge passes just inside three corners of the view.
        {"only the top right corner left open",
         {-10, -10, 10},
         {19.09f, 19.09f, 0.1f},
         {0, 0, 45},
         {1, 1, 1},
         false},
        {"the same diamond moved over that corner",
         {-6.5f, -6.5f, 10},
         {19.09f, 19.09f, 0.1f},
         {0, 0, 45},
         {1, 1, 1},
         true},
        {"turned about the view axis, still over the corners",
         {0, 0, 10},
         {20, 20, 0.1f},
         {0, 0, 30},
         {1, 1, 1},
         true},
        // Its nearest edge points at the camera; the corner rays enter its sides further back.
        {"an edge towards the camera", {0, 0, 15.14f}, {10, 10, 10}, {0, 45, 0}, {1, 1, 1}, true},
        {"that edge through the near plane", {0, 0, 14.24f}, {10, 10, 10}, {0, 45, 0}, {1, 1, 1}, false},
        {"tilted back, still over the corners", {0, 0, 20}, {30, 30, 0.1f}, {20, 0, 0}, {1, 1, 1}, true},
        {"tilted so far that it reaches behind the near plane",
         {0, 0, 20},
         {30, 30, 0.1f},
         {50, 0, 0},
         {1, 1, 1},
         false},
        {"behind the camera", {0, 0, -10}, {20, 20, 0.1f}, {}, {1, 1, 1}, false},
        {"cut by the near plane", {0, 0, 0.5f}, {20, 20, 0.4f}, {}, {1, 1, 1}, false},
        {"around the camera", {0, 0, 0}, {50, 50, 50}, {}, {1, 1, 1}, false},
        {"beyond the far plane", {0, 0, 2000}, {5000, 5000, 10}, {}, {1, 1, 1}, false},
        // Its depth is within a thousandth of the far plane's, where the cleared depth lies.
        {"just before the far plane", {0, 0, 600}, {5000, 5000, 10}, {}, {1, 1, 1}, false},
        {"mirrored", {0, 0, 10}, {20, 20, 0.1f}, {}, {-1, 1, 1}, false},
        {"flat", {0, 0, 10}, {20, 20, 0}, {}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mat4 boxToWorld = glm::translate(Mat4(1.f), c.centre);
        boxToWorld = boxToWorld * glm::mat4_cast(Quat(glm::radians(c.euler)));
        boxToWorld = glm::scale(boxToWorld, c.scale);
        EXPECT_EQ(BoxFillsView(*camera, boxToWorld, c.half), c.fills);
    }
}

TEST_F(ViewCoverTest, TheAnswerFollowsTheCameraItself) {
    const Mat4 backdrop = glm::translate(Mat4(1.f), Vec3(0, 0, 10));
    const Vec3 half{9, 7, 0.1f};
    EXPECT_TRUE(BoxFillsView(*camera, backdrop, half));
    camera->fieldOfView = 90.f;  // wider: the corners now fall outside
    EXPECT_FALSE(BoxFillsView(*camera, backdrop, half));
    camera->fieldOfView = 60.f;
    camera->GetTransform().SetPosition({3, 0, 0});
    EXPECT_FALSE(BoxFillsView(*camera, backdrop, half));
    camera->GetTransform().SetPosition({0, 0, 0});
    camera->GetTransform().SetEulerAngles({0, 180, 0});  // facing away
    EXPECT_FALSE(BoxFillsView(*camera, backdrop, half));
}

}  // namespace
