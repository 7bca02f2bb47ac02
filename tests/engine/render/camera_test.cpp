// Camera conventions: screen pixels from the bottom left, z the depth in
// front of the camera, rays from the near plane; no GL needed.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFit.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

// Checks how a camera maps between world points and pixels, and how cameras are picked as the main
// one, used for culling and fitted to a screen. Each test starts with a new scene and a 160 by 120
// screen, makes its cameras through one helper, and compares results with values worked out by
// hand or with the mapping run backwards. The runtime reference is bound from the context declared
// above it, so those two members must keep their order. The screen size is static state shared
// between tests, which is why it is put back afterwards.
struct CameraTest : ::testing::Test {
    engine::EngineContext engine_;
    engine::Runtime& runtime = engine_.GetRuntime();
    void SetUp() override {
        runtime.Scenes().CreateScene("camera test");
        Screen::SetSize(160, 120);
    }
    void TearDown() override {
        runtime.Scenes().UnloadAll();
        Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    }
    // The default tag makes the camera a candidate for Camera::Main(); pass another tag to keep it
    // out. Cameras made in a loop pile up in the scene until TearDown.
    Camera* Make(Vec3 position, Vec3 euler, float fov = 60.f, const char* tag = "MainCamera") {
        Entity* e = Entity::Create("Camera");
        e->SetTag(tag);
        e->GetTransform().SetPosition(position);
        e->GetTransform().SetEulerAngles(euler);
        auto* c = e->AddComponent<Camera>();
        c->fieldOfView = fov;
        return c;
    }
};

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, KnownPointsLandOnKnownPixels) {
    Camera* cam = Make({0, 0, 0}, {0, 0, 0}, 60.f);
    // The field of view is the full vertical angle, so half of 60 degrees gives tan(30) * 10,
    // about 5.77 units up to the top edge. The 4:3 screen widens that to about 7.70 sideways, and
    // half of it lands 40 pixels right of the centre, at 120.
    const float halfHeight = std::tan(30.f * math::Deg2Rad) * 10.f;  // at depth 10
    const float halfWidth = halfHeight * 160.f / 120.f;
    struct Case {
        Vec3 world;
        Vec3 screen;
    } cases[] = {
        {{0, 0, 10}, {80, 60, 10}},                   // centre
        {{0, halfHeight, 10}, {80, 120, 10}},         // top edge
        {{-halfWidth, -halfHeight, 10}, {0, 0, 10}},  // bottom-left corner
        {{halfWidth * 0.5f, 0, 10}, {120, 60, 10}},   // right of centre
        {{0, 0, 2.5f}, {80, 60, 2.5f}},               // nearer, same pixel
        {{0, 0, -3}, {80, 60, -3}},                   // behind: negative depth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(math::ToString(c.world));
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f);
    }
}

TEST_F(CameraTest, RoundTripsAcrossPoses) {
    struct Pose {
        Vec3 position, euler;
        float fov;
    } poses[] = {
        {{0, 0, -10}, {0, 0, 0}, 60},     {{3, 2, -7}, {15, -20, 0}, 45},
        {{0, 5, 0}, {90, 0, 0}, 70},   // straight down
        {{-4, 1, 2}, {0, 90, 0}, 30},  // looking along +x
        {{1, -2, 3}, {-30, 200, 10}, 90},
    };
    const Vec3 screens[] = {{80, 60, 5}, {0, 0, 1}, {160, 120, 12}, {33, 97, 0.5f}};
    for (const Pose& p : poses) {
        SCOPED_TRACE(math::ToString(p.position) + " " + math::ToString(p.euler));
        Camera* cam = Make(p.position, p.euler, p.fov, "Untagged");
        for (const Vec3& s : screens) {
            const Vec3 world = cam->ScreenToWorldPoint(s);
            // The allowed error grows with depth: 0.002 pixels up to depth 1, 0.024 at depth 12.
            ExpectNear(cam->WorldToScreenPoint(world), s, 2e-3f * std::max(1.f, s.z));
            // z is the depth along the camera's forward axis, not the distance.
            EXPECT_NEAR(glm::dot(world - p.position, cam->GetTransform().Forward()), s.z, 1e-3f);
        }
    }
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndHitKnownGeometry) {
    Camera* cam = Make({0, 1, -10}, {10, 0, 0}, 60.f);
    cam->nearClipPlane = 0.5f;
    // The plane z = 0 in front of the camera.
    for (const Vec2 pixel : {Vec2{80, 60}, Vec2{5, 110}, Vec2{150, 8}}) {
        SCOPED_TRACE(math::ToString(pixel));
        const Ray ray = cam->ScreenPointToRay(pixel);
        EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
        const Vec3 onNear = cam->WorldToScreenPoint(ray.origin);
        ExpectNear(onNear, {pixel.x, pixel.y, 0.5f}, 1e-3f);
        // Solves origin.z + t * direction.z = 0. The camera is pitched only 10 degrees and the
        // view reaches 30 degrees up and down, so direction.z stays well above zero and the
        // division holds.
        const float t = (0.f - ray.origin.z) / ray.direction.z;
        const Vec3 hit = ray.GetPoint(t);
        EXPECT_NEAR(hit.z, 0.f, 1e-4f);
        const Vec3 back = cam->WorldToScreenPoint(hit);
        EXPECT_NEAR(back.x, pixel.x, 1e-2f);
        EXPECT_NEAR(back.y, pixel.y, 1e-2f);
    }
    // The centre ray runs along the camera's forward axis.
    ExpectNear(cam->ScreenPointToRay(Vec2{80, 60}).direction, cam->GetTransform().Forward(), 1e-5f);
}

TEST_F(CameraTest, TargetTextureSizeDecidesThePixels) {
    Camera* cam = Make({0, 0, 0}, {0, 0, 0});
    auto texture = std::make_unique<RenderTexture>(64, 32);
    cam->SetTargetTexture(texture.get());
    ExpectNear(cam->WorldToScreenPoint({0, 0, 4}), {32, 16, 4}, 1e-3f);
    texture.reset();  // the camera falls back to the screen
    // Destroying the texture has to clear the camera's pointer by itself; nobody called
    // SetTargetTexture(nullptr).
    EXPECT_EQ(cam->TargetTexture(), nullptr);
    EXPECT_EQ(cam->PixelWidth(), 160);
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledTaggedOne) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* other = Make({0, 0, 0}, {0, 0, 0}, 60.f, "Untagged");
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = Make({0, 0, 0}, {0, 0, 0});
    Camera* second = Make({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::Main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    // An inactive entity takes its camera out of the choice just as a disabled component does.
    second->GetEntity()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), first);
    // `second` is missing from the count because its entity is still inactive.
    EXPECT_EQ(Camera::AllCameras().size(), 2u);  // `other` and `first`
    (void)other;
}

TEST_F(CameraTest, VisibilityFollowsTheFrustum) {
    Camera* cam = Make({0, 0, -10}, {0, 0, 0});
    Entity* e = Entity::Create("Ball");
    auto* r = e->AddComponent<MeshRenderer>();
    r->mesh = PrimitiveType::Sphere;
    // The camera stands at z = -10, so z = -12 is two units behind it. At depth 10 the view
    // reaches about 7.7 units to each side, which leaves x = 40 far outside, and z = 2000 lies
    // straight ahead but past the far plane.
    struct Case {
        Vec3 position;
        bool visible;
    } cases[] = {{{0, 0, 0}, true},
                 {{0, 0, -12}, false},
                 {{40, 0, 0}, false},
                 {{0, 0, 2000}, false},
                 {{6.5f, 0, 0}, true}};  // half out of the right edge still counts
    for (const Case& c : cases) {
        e->GetTransform().SetPosition(c.position);
        EXPECT_EQ(r->IsVisibleFrom(*cam), c.visible) << math::ToString(c.position);
    }
}

TEST_F(CameraTest, CameraFitKeepsTheFrameInViewOnEveryScreenShape) {
    Camera* cam = Make({0, 1, -10}, {0, 0, 0});
    auto* fit = cam->GetEntity()->AddComponent<CameraFit>();
    // With the camera at y = 1 and z = -10, this frame covers x from -3 to 3 and y from -3 to 5 in
    // the plane z = 0. Its aspect is 0.75: a narrower screen such as 540x960 (0.56) is bound by
    // the width, a wider one such as 1280x720 (1.78) by the height.
    fit->frameWidth = 6.f;
    fit->frameHeight = 8.f;
    fit->frameDistance = 10.f;
    struct Shape {
        int width, height;
        bool widthBinds;  // the frame's sides touch the screen's sides
    } shapes[] = {
        {360, 840, true}, {450, 975, true}, {540, 960, true}, {1280, 720, false}, {2100, 900, false}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        Screen::SetSize(shape.width, shape.height);
        // No frame loop runs here, so the fit is updated by hand after each change of screen size.
        fit->LateUpdate();
        for (Vec3 corner : {Vec3{-3, -3, 0}, Vec3{3, -3, 0}, Vec3{-3, 5, 0}, Vec3{3, 5, 0}}) {
            const Vec3 v = cam->WorldToViewportPoint(corner);
            EXPECT_GE(v.x, -1e-4f);
            EXPECT_LE(v.x, 1.f + 1e-4f);
            EXPECT_GE(v.y, -1e-4f);
            EXPECT_LE(v.y, 1.f + 1e-4f);
        }
        // Not wider than it must be: the binding side fills the screen.
        const Vec3 right = cam->WorldToViewportPoint({3, 1, 0});
        const Vec3 top = cam->WorldToViewportPoint({0, 5, 0});
        EXPECT_NEAR(shape.widthBinds ? right.x : top.y, 1.f, 1e-3f);
    }
}

}  // namespace
