#pragma once
// Small vector helpers: nearest point, midpoint, the negated axes of a
// transform, 2D/3D conversions and copies with one component replaced or
// shifted.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace utils {

class VectorExtensionMethods {
  public:
    // The element nearest to `position`; the first of equally near ones; the
    // zero vector for an empty sequence.
    static engine::Vec3 GetClosest(const engine::Vec3& position,
                                   const std::vector<engine::Vec3>& otherPositions);
    static engine::Vec3 GetMidPoint(const engine::Vec3& first, const engine::Vec3& second);

    static engine::Vec3 down(const engine::Transform& t);
    static engine::Vec3 left(const engine::Transform& t);
    static engine::Vec3 backward(const engine::Transform& t);

    static float GetDistanceTo(const engine::Vec3& first, const engine::Vec3& second);

    static engine::Vec2 ToVector2(const engine::Vec3& v);
    static engine::Vec3 ToVector3(const engine::Vec2& v, float z);

    static engine::Vec3 SetX(const engine::Vec3& v, float value);
    static engine::Vec3 SetY(const engine::Vec3& v, float value);
    static engine::Vec3 SetZ(const engine::Vec3& v, float value);
    static engine::Vec2 SetX(const engine::Vec2& v, float value);
    static engine::Vec2 SetY(const engine::Vec2& v, float value);
    // A 2-vector gains its z here.
    static engine::Vec3 SetZ(const engine::Vec2& v, float z);

    static engine::Vec3 AddX(const engine::Vec3& v, float d);
    static engine::Vec3 AddY(const engine::Vec3& v, float d);
    static engine::Vec3 AddZ(const engine::Vec3& v, float d);
    static engine::Vec2 AddX(const engine::Vec2& v, float d);
    static engine::Vec2 AddY(const engine::Vec2& v, float d);
};

}  // namespace utils
