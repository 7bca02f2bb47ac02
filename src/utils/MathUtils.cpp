/*
 * Two independent angle conversions, in degrees.
 */
#include "utils/MathUtils.h"

#include <cmath>

namespace utils {

float MathUtils::WrapAngle(float a) {
    a = std::fmod(a, 360.f);
    // 270 becomes -90, while exactly 180 stays.
    if (a > 180.f)
        a -= 360.f;
    return a;
}

float MathUtils::UnwrapAngle(float a) {
    if (a >= 0.f)
        return a;
    // -450 leaves a remainder of 90 and gives 270.
    return 360.f - std::fmod(-a, 360.f);
}

}  // namespace utils
