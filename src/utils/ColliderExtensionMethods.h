#pragma once
// Ground test for capsule and sphere bodies: a short ray down the body's own
// up axis from just inside its lowest point. The body counts as grounded
// when the ray meets ground that is flatter than `slopeLimit` (strictly)
// within the gap a sphere of the body's radius leaves on that slope, plus
// 0.02.
//
// The shape, its transform and the ray cast are given here, so the test
// works on whatever collider and ray cast the scene's physics offers: the
// physics layer's capsule and sphere colliders pass their centre, radius
// and height and cast against their scene.
#include <functional>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace utils {

class ColliderExtensionMethods {
  public:
    struct CapsuleShape {
        engine::Vec3 center{0, 0, 0};  // local
        float radius = 0.5f;
        float height = 2.f;
    };
    struct SphereShape {
        engine::Vec3 center{0, 0, 0};  // local
        float radius = 0.5f;
    };
    struct RayHit {
        float distance = 0;
        engine::Vec3 normal{0, 1, 0};
    };
    // The nearest hit of a ray (origin, unit direction, length), if any.
    using RayCast = std::function<std::optional<RayHit>(const engine::Vec3& origin,
                                                        const engine::Vec3& direction, float maxDistance)>;

    static bool IsGrounded(const engine::Transform& transform, const CapsuleShape& capsule, float slopeLimit,
                           const RayCast& cast);
    static bool IsGrounded(const engine::Transform& transform, const SphereShape& sphere, float slopeLimit,
                           const RayCast& cast);

  private:
    static bool GroundBelow(const engine::Transform& transform, const engine::Vec3& bottomLocal, float radius,
                            float slopeLimit, const RayCast& cast);
};

}  // namespace utils
