/*
 * Stores a list of points and turns it into a camera-facing strip. BuildRibbon and WorldBounds
 * both start from WorldPositions, so the local or world choice is made in one place. The ribbon
 * depends on the eye position and has to be rebuilt when the viewer moves, while the bounds do
 * not.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

LIMBER_REFLECT_CLASS(LineRenderer, engine::Renderer);

void LineRenderer::Reflect(reflect::Registrar<LineRenderer>& r) {
    r.Field("positions", &LineRenderer::positions_);
    r.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    r.Field("loop", &LineRenderer::loop);
    r.Field("startWidth", &LineRenderer::startWidth);
    r.Field("endWidth", &LineRenderer::endWidth);
    r.Field("startColor", &LineRenderer::startColor);
    r.Field("endColor", &LineRenderer::endColor);
}

LineRenderer::LineRenderer() {
    castShadows = false;
}

const Material& LineRenderer::DefaultMaterial() const {
    return engine::DefaultMaterial("Line");
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the list; growing it adds points at the origin and keeps the
    // existing ones.
    positions_.resize(static_cast<size_t>(std::max(0, count)), Vec3(0));
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount())
        return Vec3(0);
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index >= 0 && index < PositionCount())
        positions_[static_cast<size_t>(index)] = p;
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace)
        return positions_;
    const Mat4 m = GetTransform().LocalToWorldMatrix();
    std::vector<Vec3> out;
    out.reserve(positions_.size());
    for (const Vec3& p : positions_)
        out.push_back(Vec3(m * Vec4(p, 1.f)));
    return out;
}

void LineRenderer::BuildRibbon(const Vec3& eye, std::vector<RibbonVertex>& out) const {
    out.clear();
    std::vector<Vec3> pts = WorldPositions();
    if (pts.size() < 2)
        return;
    // Repeating the first point closes the loop. Two points would only fold back on themselves, so
    // they stay an open line.
    if (loop && pts.size() >= 3)
        pts.push_back(pts.front());
    const size_t n = pts.size();
    // Arc length decides where along the start-to-end ramp each point is.
    std::vector<float> along(n, 0.f);
    for (size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);
    // If all points coincide the length is 0; dividing by 1 instead gives t = 0, the start width
    // and colour. Otherwise points at x = 0, 1 and 4 get t = 0, 0.25 and 1.
    const float total = along.back() > 0 ? along.back() : 1.f;
    Vec3 lastSide{1, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        // The direction runs from the previous point to the next, clamped at the ends to the
        // single adjoining segment.
        Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
        // In a closed loop the first and last points are the same place, and pts[n - 2] is the
        // last distinct one. Giving both the same tangent makes the edges meet at the seam.
        if (loop && n > 3 && (i == 0 || i == n - 1))
            tangent = pts[1] - pts[n - 2];
        Vec3 side = glm::cross(math::Normalized(tangent), math::Normalized(eye - pts[i]));
        // Keep the last good side when the ribbon points straight at the eye.
        side = glm::dot(side, side) > 1e-10f ? glm::normalize(side) : lastSide;
        lastSide = side;
        const float t = along[i] / total;
        const float half = math::LerpUnclamped(startWidth, endWidth, t) * 0.5f;
        const Vec4 c = math::Lerp(startColor, endColor, t).ToVec4();
        out.push_back({pts[i] - side * half, c, -1.f});
        out.push_back({pts[i] + side * half, c, 1.f});
    }
}

Bounds LineRenderer::WorldBounds() const {
    const std::vector<Vec3> pts = WorldPositions();
    Bounds b;
    if (pts.empty()) {
        b.center = GetTransform().Position();
        return b;
    }
    b.center = pts[0];
    for (const Vec3& p : pts)
        b.Encapsulate(p);
    // Half the larger width covers the ribbon whichever way it turns towards the eye.
    const float pad = std::max(startWidth, endWidth) * 0.5f;
    b.extents += Vec3(pad);
    return b;
}

}  // namespace engine
