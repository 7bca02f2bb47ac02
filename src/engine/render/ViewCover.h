#pragma once
// Whether a solid box fills everything a camera sees. The background
// gradient is drawn at the far plane only where nothing else was: behind
// such a box it cannot show, so it need not be drawn at all (on a software
// rasteriser its first draw alone costs tens of milliseconds).
#include "engine/core/Math.h"

namespace engine {

class Camera;

// `boxToWorld` places a box centred on its local origin with half sizes
// `halfExtents` (each above zero). True only when the box lies wholly in
// front of the near plane, is not mirrored (its near faces would be culled),
// and the ray through each corner of the view enters it clearly before the
// far plane. The box is convex, so the ray of every pixel, which lies
// between those four, enters it too: no nearer than the near plane and no
// farther than the farthest corner's entry.
bool BoxFillsView(const Camera& camera, const Mat4& boxToWorld, const Vec3& halfExtents);

}  // namespace engine
