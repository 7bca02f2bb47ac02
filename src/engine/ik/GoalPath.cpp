/*
 * Adds up frame time in Update and turns the total into a place on the path; PointAt keeps no
 * state, so it can be asked about any moment.
 */
#include "engine/ik/GoalPath.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine::ik {

LIMBER_REFLECT_CLASS(GoalPath, engine::Behaviour);

void GoalPath::Reflect(reflect::Registrar<GoalPath>& r) {
    r.Field("points", &GoalPath::points);
    r.Field("secondsPerLeg", &GoalPath::secondsPerLeg);
    r.Field("loop", &GoalPath::loop);
}

Vec3 GoalPath::PointAt(double seconds) const {
    const size_t count = points.size();
    if (count == 0)
        return Vec3{0, 0, 0};
    // The negated comparisons also catch NaN, which would otherwise reach the division and the
    // cast to an index.
    if (count == 1 || !(secondsPerLeg > 0.f) || !(seconds > 0.0))
        return points.front();
    const size_t legs = loop ? count : count - 1;
    const double progress = seconds / secondsPerLeg;
    if (!loop && progress >= static_cast<double>(legs))
        return points.back();
    const double whole = std::floor(progress);
    // With four looping points, half a second per leg and 2.25 seconds, progress is 4.5, so leg 4
    // wraps to 0 and t is 0.5.
    const size_t leg = static_cast<size_t>(std::fmod(whole, static_cast<double>(legs)));
    const float t = static_cast<float>(progress - whole);
    const float eased = t * t * (3.f - 2.f * t);
    return math::Lerp(points[leg], points[(leg + 1) % count], eased);
}

void GoalPath::Update() {
    elapsed_ += Time::DeltaTime();
    if (!points.empty())
        GetTransform().SetLocalPosition(PointAt(elapsed_));
}

}  // namespace engine::ik
