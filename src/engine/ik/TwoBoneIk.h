#pragma once
// The analytic two-bone solve (law of cosines) in world space, free of
// transforms so it can be tested and measured on its own.
//
// Every function here is total: zero-length bones, a goal on the root, a
// goal on the bend hint's line and a goal out of reach all give finite
// results (no NaN), falling back to the limb's rest direction and then to
// any perpendicular where the geometry leaves a choice open.
#include "engine/core/Math.h"

namespace engine::ik {

struct TwoBoneInput {
    Vec3 root{0, 0, 0};  // the upper joint (shoulder, hip)
    float upperLength = 0.f;
    float lowerLength = 0.f;
    Vec3 goal{0, 0, 0};
    // World direction the middle joint bends towards (elbows back, knees
    // forward); only its part across the root-to-goal line counts.
    Vec3 bendHint{0, 0, 1};
    // The limb's root-to-end direction in the rest pose: the limb folds
    // along it when the goal sits on the root, and it stands in for the hint
    // when the goal lies on the hint's line.
    Vec3 restDirection{0, -1, 0};
};

struct TwoBonePose {
    Vec3 middle{0, 0, 0};      // elbow or knee
    Vec3 end{0, 0, 0};         // the goal when reachable; else as near as the limb gets
    Vec3 direction{0, -1, 0};  // unit, root towards the goal
    Vec3 bend{0, 0, 1};        // unit, across `direction`, the side the middle joint goes
    Vec3 hinge{1, 0, 0};       // unit axis of the middle joint: cross(direction, bend)
    bool reachable = true;     // |upper - lower| <= distance <= upper + lower
};

TwoBonePose SolveTwoBone(const TwoBoneInput& in);

// The unit part of `v` across unit `direction`; when `v` (nearly) lies on
// the line, the part of `fallback`, then any unit perpendicular.
Vec3 PerpendicularTowards(const Vec3& direction, const Vec3& v, const Vec3& fallback);

// The rotation that turns `fromDirection` onto `toDirection` and, about it,
// `fromAxis` as near as it goes to `toAxis` (the axes are taken across their
// directions). Unlike a shortest-arc turn it stays well defined for opposite
// directions, so a limb swung straight up from hanging keeps its twist.
Quat AlignFrames(const Vec3& fromDirection, const Vec3& fromAxis, const Vec3& toDirection,
                 const Vec3& toAxis);

}  // namespace engine::ik
