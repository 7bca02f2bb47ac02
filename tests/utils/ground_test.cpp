/*
 * Checks when a body counts as standing on ground, using a fake ray cast in place of real
 * colliders. GroundAt builds that ray cast, which notes the ray it is given and answers with a
 * chosen distance and slope. The tests pass it to IsGrounded, compare the verdict and then read
 * the noted ray from the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/Entity.h"
#include "framework/FrameworkTest.h"
#include "utils/ColliderExtensionMethods.h"

namespace {

using engine::Vec3;
using Ground = utils::ColliderExtensionMethods;

struct GroundTest : framework::testing::FrameworkTest {
    engine::Transform& body = engine::Entity::Create("body")->GetTransform();
    Vec3 rayOrigin{0, 0, 0}, rayDirection{0, 0, 0};
    float rayLength = 0;

    // Ground met at `distance` along the ray, with a slope of `degrees`.
    Ground::RayCast GroundAt(std::optional<float> distance, float degrees = 0) {
        // Captures this, so the callable must not outlive the fixture. A hit is reported even
        // beyond the ray's length. The normal leans away from up by the slope: 30 degrees gives
        // about (0.5, 0.866, 0).
        return [this, distance, degrees](const Vec3& o, const Vec3& d,
                                         float length) -> std::optional<Ground::RayHit> {
            rayOrigin = o;
            rayDirection = d;
            rayLength = length;
            if (!distance)
                return std::nullopt;
            const float a = degrees * engine::math::Deg2Rad;
            return Ground::RayHit{*distance, Vec3(std::sin(a), std::cos(a), 0)};
        };
    }
    // Takes the limit through the same sine, cosine and Angle steps as a hit's normal, so that
    // rounding does not blur the case where slope and limit are equal.
    static float SlopeOf(float degrees) {
        const float a = degrees * engine::math::Deg2Rad;
        return engine::math::Angle(Vec3(std::sin(a), std::cos(a), 0), engine::math::Up);
    }
};

TEST_F(GroundTest, ACapsuleIsGroundedOnlyOnGroundFlatterThanTheLimitAndCloseEnough) {
    body.SetPosition({0, 1, 0});
    const Ground::CapsuleShape capsule{{0, 0, 0}, 0.5f, 2.f};
    struct Case {
        const char* what;
        std::optional<float> distance;
        float slope;
        float limit;
        bool grounded;
    };
    // Gap allowed: r / cos(slope) - r + 0.02 with r = 0.5.
    const Case cases[] = {
        {"touching flat ground", 0.01f, 0, 45, true},
        {"just above flat ground", 0.025f, 0, 45, false},
        {"a 30 degree slope within its larger gap", 0.09f, 30, 45, true},
        {"a 30 degree slope beyond it", 0.1f, 30, 45, false},
        {"as steep as the limit", 0.01f, 45, SlopeOf(45), false},
        {"steeper than the limit", 0.01f, 50, 45, false},
        {"no ground", std::nullopt, 0, 45, false},
    };
    // At 30 degrees the allowed gap is 0.577 - 0.5 + 0.02 = 0.097, so 0.09 passes and 0.1 fails.
    for (const Case& c : cases)
        EXPECT_EQ(Ground::IsGrounded(body, capsule, c.limit, GroundAt(c.distance, c.slope)), c.grounded)
            << c.what;
    EXPECT_TRUE(engine::math::Approximately(rayOrigin, Vec3(0, 0.01f, 0)))
        << "from just inside the lowest point";
    EXPECT_TRUE(engine::math::Approximately(rayDirection, Vec3(0, -1, 0)));
    EXPECT_FLOAT_EQ(rayLength, 2.5f);
}

TEST_F(GroundTest, TheBodysScaleAndUpAxisShapeTheRay) {
    body.SetPosition({0, 2, 0});
    body.SetLocalScale({2, 2, 2});
    // A short, wide capsule: its height is at least its diameter.
    const Ground::CapsuleShape capsule{{0, 0, 0}, 0.5f, 0.2f};
    EXPECT_TRUE(Ground::IsGrounded(body, capsule, 45, GroundAt(0.15f, 30))) << "r = 1: the gap is 0.175";
    // The height is raised to 1 and scaled to 2, so the lowest point is at 2 - 1 = 1.
    EXPECT_TRUE(engine::math::Approximately(rayOrigin, Vec3(0, 1.01f, 0)));
    EXPECT_FLOAT_EQ(rayLength, 5.f);

    body.SetLocalScale({1, 1, 1});
    body.SetEulerAngles({0, 0, 90});  // lying on its side: "down" is its own down
    const Ground::SphereShape sphere{{0, 0, 0}, 0.5f};
    // Only the ray matters here, so the verdict is ignored. Up is now (-1, 0, 0), and the ray
    // starts 0.5 - 0.01 = 0.49 along +x from the centre.
    Ground::IsGrounded(body, sphere, 45, GroundAt(std::nullopt));
    EXPECT_TRUE(engine::math::Approximately(rayDirection, -body.Up()));
    EXPECT_TRUE(engine::math::Approximately(rayOrigin, body.Position() - body.Up() * 0.49f));
}

}  // namespace
