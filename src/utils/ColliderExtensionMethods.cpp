/*
 * Both IsGrounded overloads reduce their shape to its lowest local point and a radius, then
 * GroundBelow does the shared test: it takes the point to world space, casts a ray down through
 * the given callback and judges the hit by slope, then by distance.
 */
#include "utils/ColliderExtensionMethods.h"

#include <algorithm>
#include <cmath>

namespace utils {

using engine::Vec3;

namespace {
constexpr float kDegToRad = 0.017453292f;
// The ray starts this far inside the body, so ground it touches is met.
constexpr float kStartInside = 0.01f;
constexpr float kTolerance = 0.02f;
constexpr float kReachInRadii = 5.f;
}  // namespace

bool ColliderExtensionMethods::IsGrounded(const engine::Transform& transform, const CapsuleShape& capsule,
                                          float slopeLimit, const RayCast& cast) {
    // A capsule is at least as tall as its two end caps: radius 0.5 with height 0.6 counts as
    // height 1.
    const float h = std::max(2.f * capsule.radius, capsule.height);
    return GroundBelow(transform, capsule.center - engine::math::Up * (h * 0.5f), capsule.radius, slopeLimit,
                       cast);
}

bool ColliderExtensionMethods::IsGrounded(const engine::Transform& transform, const SphereShape& sphere,
                                          float slopeLimit, const RayCast& cast) {
    return GroundBelow(transform, sphere.center - engine::math::Up * sphere.radius, sphere.radius, slopeLimit,
                       cast);
}

bool ColliderExtensionMethods::GroundBelow(const engine::Transform& transform, const Vec3& bottomLocal,
                                           float radius, float slopeLimit, const RayCast& cast) {
    // Calling an empty std::function would throw, so no ray cast means not grounded.
    if (!cast)
        return false;
    const Vec3 bottom = transform.TransformPoint(bottomLocal);
    // The radius as the transform scales it.
    const Vec3 radiusVector = Vec3(transform.LocalToWorldMatrix() * glm::vec4(radius, 0.f, 0.f, 0.f));
    // With w at 0 the translation drops out; the length follows the scale of the local x axis
    // alone.
    const float r = glm::length(radiusVector);
    const Vec3 up = transform.Up();
    const std::optional<RayHit> hit = cast(bottom + up * kStartInside, -up, r * kReachInRadii);
    if (!hit)
        return false;
    const float angle = engine::math::Angle(hit->normal, up);
    // Strict: ground exactly as steep as the limit is not ground.
    if (!(slopeLimit > angle))
        return false;
    // A sphere touching a slope of angle a has ground r / cos(a) - r below its lowest point: r 0.5
    // at 60 degrees gives 0.5, so a hit nearer than 0.52 counts. On flat ground the gap is 0 and
    // only the tolerance is left, which also covers the ray's start offset.
    return hit->distance < r / std::cos(angle * kDegToRad) - r + kTolerance;
}

}  // namespace utils
