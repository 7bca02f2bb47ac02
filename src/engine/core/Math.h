#pragma once
// The engine's math conventions, on top of glm's arithmetic:
// left-handed, y up, z forward; Euler angles in degrees applied z, then x,
// then y; vector equality is approximate (distance below 1e-5).
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    Vec4 ToVec4() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.f;
inline constexpr float Rad2Deg = 180.f / Pi;
inline constexpr float Epsilon = 1e-5f;

inline const Vec3 Forward{0, 0, 1};
inline const Vec3 Back{0, 0, -1};
inline const Vec3 Up{0, 1, 0};
inline const Vec3 Down{0, -1, 0};
inline const Vec3 Right{1, 0, 0};
inline const Vec3 Left{-1, 0, 0};
inline const Vec3 Zero{0, 0, 0};
inline const Vec3 One{1, 1, 1};
inline const Quat Identity{1, 0, 0, 0};

// Rotation from Euler angles in degrees: z first, then x, then y.
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3{x, y, z});
}
// Euler angles in degrees, each in [0, 360).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose z axis points along `forward` with y as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up);
// Rotation that turns direction `from` onto `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// Angle in degrees between two vectors (0..180).
float Angle(const Vec3& a, const Vec3& b);
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

bool Approximately(const Vec3& a, const Vec3& b);
bool Approximately(const Vec2& a, const Vec2& b);
// Float comparison with a tolerance relative to the magnitudes.
bool Approximately(float a, float b);

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float PingPong(float t, float length);
// Shortest difference between two angles in degrees (-180..180].
float DeltaAngle(float current, float target);
float Sign(float v);  // 1 for v >= 0, else -1

Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 Normalized(const Vec3& v);  // zero stays zero
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
float Distance(const Vec3& a, const Vec3& b);
float Distance(const Vec2& a, const Vec2& b);
float Magnitude(const Vec3& v);
float SqrMagnitude(const Vec3& v);

Color Lerp(const Color& a, const Color& b, float t);

std::string ToString(const Vec3& v);
std::string ToString(const Vec2& v);

}  // namespace math
}  // namespace engine
