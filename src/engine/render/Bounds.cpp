/*
 * Grows axis-aligned boxes, carries them through a matrix, and tests them against the planes of a
 * view frustum. PlanesFromMatrix feeds TestPlanesAABB, and both must be given the same space for a
 * test to mean anything.
 */
#include "engine/render/Bounds.h"

#include <cmath>

namespace engine {

// A default Bounds is a point at the origin, not an empty box: adding (4, 0, 0) to it gives centre
// (2, 0, 0) and extents (2, 0, 0).
void Bounds::Encapsulate(const Vec3& p) {
    const Vec3 lo = glm::min(Min(), p), hi = glm::max(Max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

void Bounds::Encapsulate(const Bounds& b) {
    const Vec3 lo = glm::min(Min(), b.Min()), hi = glm::max(Max(), b.Max());
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

Bounds Bounds::Transformed(const Bounds& local, const Mat4& m) {
    Bounds out;
    out.center = Vec3(m * Vec4(local.center, 1.f));
    // Each world half-size is the sum of the absolute projections of the
    // local half-sizes (Arvo's method).
    for (int row = 0; row < 3; ++row) {
        out.extents[row] = std::abs(m[0][row]) * local.extents.x + std::abs(m[1][row]) * local.extents.y +
                           std::abs(m[2][row]) * local.extents.z;
    }
    return out;
}

FrustumPlanes PlanesFromMatrix(const Mat4& vp) {
    // Gribb-Hartmann: rows of the matrix combined; glm is column-major.
    auto row = [&](int r) { return Vec4(vp[0][r], vp[1][r], vp[2][r], vp[3][r]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    FrustumPlanes planes;
    for (int i = 0; i < 6; ++i) {
        const Vec3 n(raw[i]);
        const float len = glm::length(n);
        planes[i].normal = len > 0 ? n / len : n;
        // The offset is divided by the same length as the normal, so SignedDistance comes out in
        // world units.
        planes[i].distance = len > 0 ? raw[i].w / len : raw[i].w;
    }
    return planes;
}

bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        // With normal (0.6, 0.8, 0) and extents of 1, reach is 1.4, so a centre at -1.5 is
        // rejected.
        const float reach = std::abs(p.normal.x) * b.extents.x + std::abs(p.normal.y) * b.extents.y +
                            std::abs(p.normal.z) * b.extents.z;
        if (p.SignedDistance(b.center) < -reach)
            return false;
    }
    return true;
}

}  // namespace engine
