#pragma once
// World-space boxes and planes for culling and visibility tests.
#include <array>

#include "engine/core/Math.h"

namespace engine {

// Axis-aligned box given by its centre and half sizes.
struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.f; }
    void Encapsulate(const Vec3& p);
    void Encapsulate(const Bounds& b);
    // The box around `local` after the affine `matrix`.
    static Bounds Transformed(const Bounds& local, const Mat4& matrix);
};

// n·p + d = 0; points with n·p + d > 0 lie on the inner side.
struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;
    float SignedDistance(const Vec3& p) const { return glm::dot(normal, p) + distance; }
};

using FrustumPlanes = std::array<Plane, 6>;

// The six inward planes (left, right, bottom, top, near, far) of a
// view-projection matrix whose clip volume is -w..w on every axis.
FrustumPlanes PlanesFromMatrix(const Mat4& viewProjection);
// True when the box meets the inside of all six planes (conservative: a box
// near a frustum corner may pass while lying just outside).
bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds);

}  // namespace engine
