#include "engine/render/ViewCover.h"

#include <algorithm>
#include <array>

#include "engine/render/Camera.h"

namespace engine {
namespace {

// Depth (-1..1 from the near to the far plane) an entry must stay under:
// the cleared depth is the far plane's, and an entry that rounds to it in
// the depth buffer would let the background through.
constexpr float kFarMargin = 0.999f;

// Where the segment `from` to `to` enters the box -h..h, as a fraction of
// the segment; false when it misses the box or only leaves it.
bool Entry(const Vec3& from, const Vec3& to, const Vec3& h, float& fraction) {
    float enter = 0.f, leave = 1.f;
    const Vec3 d = to - from;
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.f) {
            if (from[axis] < -h[axis] || from[axis] > h[axis])
                return false;
            continue;
        }
        float t0 = (-h[axis] - from[axis]) / d[axis];
        float t1 = (h[axis] - from[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    fraction = enter;
    return enter <= leave && enter > 0.f;
}

}  // namespace

bool BoxFillsView(const Camera& camera, const Mat4& boxToWorld, const Vec3& halfExtents) {
    if (halfExtents.x <= 0.f || halfExtents.y <= 0.f || halfExtents.z <= 0.f)
        return false;
    if (glm::determinant(glm::mat3(boxToWorld)) <= 0.f)
        return false;
    const Mat4 boxToClip = camera.ProjectionMatrix() * camera.WorldToCameraMatrix() * boxToWorld;
    // Wholly in front of the near plane (clip z above -w): the near faces
    // then show everywhere the box projects, never cut open by the near plane.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{corner & 1 ? halfExtents.x : -halfExtents.x, corner & 2 ? halfExtents.y : -halfExtents.y,
                     corner & 4 ? halfExtents.z : -halfExtents.z};
        const Vec4 clip = boxToClip * Vec4(p, 1.f);
        if (clip.w <= 0.f || clip.z <= -clip.w)
            return false;
    }
    const Mat4 clipToBox = glm::inverse(boxToClip);
    auto toBox = [&](float x, float y, float z) {
        const Vec4 p = clipToBox * Vec4(x, y, z, 1.f);
        return Vec3(p) / p.w;
    };
    for (const auto& [x, y] : std::array<std::pair<float, float>, 4>{{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}}) {
        const Vec3 onNear = toBox(x, y, -1.f);
        const Vec3 onFar = toBox(x, y, 1.f);
        float fraction = 0.f;
        if (!Entry(onNear, onFar, halfExtents, fraction))
            return false;
        const Vec4 entry = boxToClip * Vec4(onNear + (onFar - onNear) * fraction, 1.f);
        if (entry.z >= kFarMargin * entry.w)
            return false;
    }
    return true;
}

}  // namespace engine
