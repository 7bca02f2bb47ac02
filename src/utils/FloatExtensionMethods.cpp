/*
 * Independent scalar helpers with no shared state, built on the C math library.
 */
#include "utils/FloatExtensionMethods.h"

#include <cmath>
#include <limits>

namespace utils {

int FloatExtensionMethods::RoundToInt(float f) {
    if (std::isnan(f))
        return 0;
    // Rounds by the current floating-point mode, which by default takes 2.5 to 2 and 3.5 to 4.
    const double r = std::nearbyint(static_cast<double>(f));
    // Saturation has to come before the cast, because converting an out-of-range double to int is
    // undefined. The limits are compared as doubles, which hold both exactly; a float cannot hold
    // the upper one.
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

float FloatExtensionMethods::Clamp(float f, float min, float max) {
    if (f < min)
        return min;
    if (f > max)
        return max;
    return f;
}

float FloatExtensionMethods::Clamp01(float f) {
    return Clamp(f, 0.f, 1.f);
}

float FloatExtensionMethods::Abs(float f) {
    return std::fabs(f);
}

bool FloatExtensionMethods::IsEqualToZero(float f) {
    return std::fabs(f) < std::numeric_limits<float>::denorm_min();
}

bool FloatExtensionMethods::NotEqualToZero(float f) {
    return std::numeric_limits<float>::denorm_min() < std::fabs(f);
}

float FloatExtensionMethods::Wrap180(float x) {
    x = std::fmod(x, 360.f);
    // The remainder lies strictly between -360 and 360, so one turn is enough: 190 becomes -170.
    if (x < -180.f)
        x += 360.f;
    if (x > 180.f)
        x -= 360.f;
    return x;
}

float FloatExtensionMethods::Wrap1(float x) {
    x = std::fmod(x, 1.f);
    if (x < 0.f)
        x += 1.f;
    return x;
}

float FloatExtensionMethods::GetFraction(float x) {
    return x - std::floor(x);
}

}  // namespace utils
