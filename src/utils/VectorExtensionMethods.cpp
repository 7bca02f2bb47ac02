/*
 * Computes vectors and distances from inputs that are only read, so a caller must use the returned
 * value; nothing is changed in place. The functions keep no state and can be called in any order.
 */
#include "utils/VectorExtensionMethods.h"

#include <limits>

namespace utils {

using engine::Vec2;
using engine::Vec3;

Vec3 VectorExtensionMethods::GetClosest(const Vec3& position, const std::vector<Vec3>& otherPositions) {
    Vec3 best = engine::math::Zero;
    // Starting at infinity lets the first point at a finite distance win. A point whose distance
    // comes out as NaN or infinite is never chosen.
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const Vec3& p : otherPositions) {
        const Vec3 d = p - position;
        // The squared length orders points just as the length does, without a square root: offsets
        // (3, 4, 0) and (0, 0, 6) compare as 25 against 36.
        const float distance = glm::dot(d, d);
        // Strictly smaller: the first of several equally near points stays.
        if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

Vec3 VectorExtensionMethods::GetMidPoint(const Vec3& first, const Vec3& second) {
    return (first + second) * 0.5f;
}

// The axis comes from the transform, so it turns with it and is not the fixed world direction.
Vec3 VectorExtensionMethods::down(const engine::Transform& t) {
    return -t.Up();
}
Vec3 VectorExtensionMethods::left(const engine::Transform& t) {
    return -t.Right();
}
Vec3 VectorExtensionMethods::backward(const engine::Transform& t) {
    return -t.Forward();
}

float VectorExtensionMethods::GetDistanceTo(const Vec3& first, const Vec3& second) {
    return glm::length(second - first);
}

Vec2 VectorExtensionMethods::ToVector2(const Vec3& v) {
    return {v.x, v.y};
}
Vec3 VectorExtensionMethods::ToVector3(const Vec2& v, float z) {
    return {v.x, v.y, z};
}

Vec3 VectorExtensionMethods::SetX(const Vec3& v, float value) {
    return {value, v.y, v.z};
}
Vec3 VectorExtensionMethods::SetY(const Vec3& v, float value) {
    return {v.x, value, v.z};
}
Vec3 VectorExtensionMethods::SetZ(const Vec3& v, float value) {
    return {v.x, v.y, value};
}
Vec2 VectorExtensionMethods::SetX(const Vec2& v, float value) {
    return {value, v.y};
}
Vec2 VectorExtensionMethods::SetY(const Vec2& v, float value) {
    return {v.x, value};
}
// Unlike the other Vec2 setters this returns a Vec3, as there is no z to replace.
Vec3 VectorExtensionMethods::SetZ(const Vec2& v, float z) {
    return {v.x, v.y, z};
}

Vec3 VectorExtensionMethods::AddX(const Vec3& v, float d) {
    return {v.x + d, v.y, v.z};
}
Vec3 VectorExtensionMethods::AddY(const Vec3& v, float d) {
    return {v.x, v.y + d, v.z};
}
Vec3 VectorExtensionMethods::AddZ(const Vec3& v, float d) {
    return {v.x, v.y, v.z + d};
}
Vec2 VectorExtensionMethods::AddX(const Vec2& v, float d) {
    return {v.x + d, v.y};
}
Vec2 VectorExtensionMethods::AddY(const Vec2& v, float d) {
    return {v.x, v.y + d};
}

}  // namespace utils
