#include "engine/ik/TwoBoneIk.h"

#include <algorithm>
#include <cmath>

namespace engine::ik {

namespace {

// Lengths and distances below this count as zero: far under a millimetre
// at the figure's scale, far above float noise on positions near 1.
constexpr float kTinyLength = 1e-6f;
// A unit vector whose part across a direction is shorter than this is taken
// to lie on the line; the cross-part would carry mostly rounding.
constexpr float kOnLine = 1e-4f;

Vec3 UnitOr(const Vec3& v, const Vec3& fallback) {
    const float length = glm::length(v);
    return length > kTinyLength ? v / length : fallback;
}

Vec3 AnyPerpendicular(const Vec3& direction) {
    // Crossing with the axis the direction is least along keeps the result
    // far from zero.
    const Vec3 a = glm::abs(direction);
    const Vec3 axis = a.x <= a.y && a.x <= a.z ? Vec3{1, 0, 0} : (a.y <= a.z ? Vec3{0, 1, 0} : Vec3{0, 0, 1});
    return glm::normalize(glm::cross(direction, axis));
}

bool Across(const Vec3& direction, const Vec3& v, Vec3& out) {
    const float length = glm::length(v);
    if (!(length > kTinyLength))
        return false;
    const Vec3 unit = v / length;
    const Vec3 across = unit - direction * glm::dot(unit, direction);
    const float acrossLength = glm::length(across);
    if (!(acrossLength > kOnLine))
        return false;
    out = across / acrossLength;
    return true;
}

}  // namespace

Vec3 PerpendicularTowards(const Vec3& direction, const Vec3& v, const Vec3& fallback) {
    Vec3 out;
    if (Across(direction, v, out) || Across(direction, fallback, out))
        return out;
    return AnyPerpendicular(direction);
}

TwoBonePose SolveTwoBone(const TwoBoneInput& in) {
    TwoBonePose pose;
    const float upper = std::max(in.upperLength, 0.f);
    const float lower = std::max(in.lowerLength, 0.f);
    const Vec3 rest = UnitOr(in.restDirection, Vec3{0, -1, 0});

    const Vec3 toGoal = in.goal - in.root;
    const float distance = glm::length(toGoal);
    pose.direction = distance > kTinyLength ? toGoal / distance : rest;

    const float shortest = std::abs(upper - lower);
    const float longest = upper + lower;
    // Reachability is judged with a hair of slack so a goal placed exactly at
    // full stretch (a straight rest limb) counts as reached.
    const float slack = 1e-6f * std::max(longest, 1.f);
    pose.reachable = distance >= shortest - slack && distance <= longest + slack;
    const float spanned = std::clamp(distance, shortest, longest);

    pose.bend = PerpendicularTowards(pose.direction, in.bendHint, rest);
    pose.hinge = glm::normalize(glm::cross(pose.direction, pose.bend));

    // The angle at the root from the triangle's sides. The sine comes from
    // the factored form of 1 - cos^2, not from the cosine: near full stretch
    // the cosine rounds a hair below 1 and sqrt(1 - c^2) would lift the
    // middle joint off the line by 1e-4.
    float cosine = 1.f, sine = 0.f;
    if (upper > kTinyLength && spanned > kTinyLength) {
        const float twice = 2.f * upper * spanned;
        cosine = std::clamp((upper * upper + spanned * spanned - lower * lower) / twice, -1.f, 1.f);
        const float area = std::max(0.f, (lower - upper + spanned) * (longest - spanned) *
                                             (upper + spanned - lower) * (longest + spanned));
        sine = std::min(std::sqrt(area) / twice, 1.f);
    }

    pose.middle = in.root + upper * (cosine * pose.direction + sine * pose.bend);
    pose.end = in.root + spanned * pose.direction;
    return pose;
}

Quat AlignFrames(const Vec3& fromDirection, const Vec3& fromAxis, const Vec3& toDirection,
                 const Vec3& toAxis) {
    const Vec3 x0 = UnitOr(fromDirection, Vec3{0, -1, 0});
    const Vec3 x1 = UnitOr(toDirection, Vec3{0, -1, 0});
    const Vec3 z0 = PerpendicularTowards(x0, fromAxis, fromAxis);
    const Vec3 z1 = PerpendicularTowards(x1, toAxis, toAxis);
    const glm::mat3 from(x0, glm::cross(z0, x0), z0);
    const glm::mat3 to(x1, glm::cross(z1, x1), z1);
    return glm::normalize(glm::quat_cast(to * glm::transpose(from)));
}

}  // namespace engine::ik
