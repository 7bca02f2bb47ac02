/*
 * Rotation, angle, interpolation and vector helpers over glm, taking and returning angles in
 * degrees and using radians only inside. Normalized gives zero for a vector too short to have a
 * direction, and the functions that build rotations from directions test for that and return
 * Identity.
 */
#include "engine/core/Math.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine::math {

// Applied to a vector, the product turns about Z first, then X, then Y. ToEuler reads its angles
// back on the basis of this order, so the two must change together.
Quat Euler(const Vec3& d) {
    const Quat qx = glm::angleAxis(d.x * Deg2Rad, Vec3{1, 0, 0});
    const Quat qy = glm::angleAxis(d.y * Deg2Rad, Vec3{0, 1, 0});
    const Quat qz = glm::angleAxis(d.z * Deg2Rad, Vec3{0, 0, 1});
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0)
        r += 360.f;
    // Rounding just below zero would otherwise read as almost a full turn: -0.00001 becomes
    // 359.99999 and then 0, while -30 becomes 330.
    if (r >= 360.f - 1e-4f)
        r = 0.f;
    return r;
}

Vec3 ToEuler(const Quat& qIn) {
    // R = Ry * Rx * Rz; read the angles back from its elements (row, column).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm stores matrices by column, hence the swapped indices.
    auto at = [&](int row, int col) { return m[col][row]; };
    // In this product, element (1, 2) is -sin(x). The clamp keeps rounding from pushing asin
    // outside its domain, which would give NaN.
    const float sx = std::clamp(-at(1, 2), -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Near x = 90 or -90 degrees, cos(x) vanishes from the elements used above, and Y and Z
        // turn about the same axis. The whole turn is given to y, with z fixed at 0.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0.f;
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 n = Normalized(axis);
    if (SqrMagnitude(n) == 0.f)
        return Identity;
    return glm::angleAxis(degrees * Deg2Rad, n);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalized(forward);
    if (SqrMagnitude(f) == 0.f)
        return Identity;
    Vec3 r = glm::cross(up, f);
    if (SqrMagnitude(r) < 1e-12f) {
        // forward parallel to up: any perpendicular right axis will do.
        r = glm::cross(std::abs(f.y) < 0.9f ? Up : Right, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    // The columns are where the X, Y and Z axes end up, so Z lands on forward. Forward (0, 0, 1)
    // with up (0, 1, 0) gives r = (1, 0, 0) and u = (0, 1, 0), the identity.
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = Normalized(from), b = Normalized(to);
    if (SqrMagnitude(a) == 0.f || SqrMagnitude(b) == 0.f)
        return Identity;
    const float d = std::clamp(glm::dot(a, b), -1.f, 1.f);
    if (d > 0.999999f)
        return Identity;
    // For opposite directions the cross product below vanishes, so a half turn about any
    // perpendicular axis is used. Up replaces Right when `a` lies along Right.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(Right, a);
        if (SqrMagnitude(axis) < 1e-6f)
            axis = glm::cross(Up, a);
        return glm::angleAxis(Pi, glm::normalize(axis));
    }
    return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(a, b)));
}

float Angle(const Quat& a, const Quat& b) {
    // The dot product is the cosine of half the angle, and q and -q are the same rotation, hence
    // abs. Rotations 90 degrees apart give 0.7071, whose acos is 45 degrees, doubled to 90.
    const float d = std::min(std::abs(glm::dot(a, b)), 1.f);
    return d > 1.f - 1e-6f ? 0.f : 2.f * std::acos(d) * Rad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
    const float denom = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
    if (denom < 1e-15f)
        return 0.f;
    return std::acos(std::clamp(glm::dot(a, b) / denom, -1.f, 1.f)) * Rad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float unsignedAngle = Angle(from, to);
    const float s = glm::dot(axis, glm::cross(from, to));
    // Parallel and opposite vectors have a zero cross product and so get the positive angle.
    return s < 0 ? -unsignedAngle : unsignedAngle;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Also keeps the division below from meeting zero. With 90 degrees to go and maxDegrees 30,
    // the slerp factor is 1/3.
    if (angle == 0.f)
        return to;
    return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

bool Approximately(const Vec3& a, const Vec3& b) {
    return SqrMagnitude(a - b) < Epsilon * Epsilon;
}
bool Approximately(const Vec2& a, const Vec2& b) {
    const Vec2 d = a - b;
    return glm::dot(d, d) < Epsilon * Epsilon;
}
bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 0.001 at 1000, and has a fixed floor so
    // that values near zero can still match.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.1920929e-7f * 8.f);
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
    return Clamp(v, 0.f, 1.f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.f;
}
float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}
float Repeat(float t, float length) {
    // floor makes negative input wrap upwards: -30 with length 360 gives 330. The clamp catches
    // rounding past either end.
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    // With length 3, t = 4 comes back down to 3 - |4 - 3| = 2.
    return length - std::abs(t - length);
}
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.f);
    // Picks the shorter way round: 350 to 10 gives 20, and 10 to 350 gives 340, then -20. Exactly
    // 180 stays positive.
    if (d > 180.f)
        d -= 360.f;
    return d;
}
float Sign(float v) {
    return v >= 0.f ? 1.f : -1.f;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    const Vec3 d = target - current;
    const float len = Magnitude(d);
    // The zero test matters when maxDistance is negative, where the first test fails and the
    // division below would be by zero.
    if (len <= maxDistance || len == 0.f)
        return target;
    return current + d / len * maxDistance;
}
Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    const float len = Magnitude(v);
    return len > maxLength && len > 0.f ? v / len * maxLength : v;
}
Vec3 Normalized(const Vec3& v) {
    const float len = Magnitude(v);
    return len > 1e-5f ? v / len : Vec3{0, 0, 0};
}
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    const float sq = SqrMagnitude(normal);
    if (sq < 1e-15f)
        return v;
    // Dividing by the squared length lets the normal be of any length.
    return v - normal * (glm::dot(v, normal) / sq);
}
float Distance(const Vec3& a, const Vec3& b) {
    return Magnitude(a - b);
}
float Distance(const Vec2& a, const Vec2& b) {
    return glm::length(a - b);
}
float Magnitude(const Vec3& v) {
    return std::sqrt(SqrMagnitude(v));
}
float SqrMagnitude(const Vec3& v) {
    return glm::dot(v, v);
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::string ToString(const Vec3& v) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}
std::string ToString(const Vec2& v) {
    return fmt::format("({:.2f}, {:.2f})", v.x, v.y);
}

}  // namespace engine::math
