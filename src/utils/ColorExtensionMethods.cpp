/*
 * Makes an opaque random colour by scaling a random direction and clamping each channel.
 */
#include "utils/ColorExtensionMethods.h"

#include "engine/core/Random.h"
#include "utils/FloatExtensionMethods.h"

namespace utils {

engine::Color ColorExtensionMethods::MakeRandomColor(const engine::Color&, float minClamp) {
    // With minClamp 0.2, a coordinate of 0.5 becomes 1.5 and ends at 1, while a negative one ends
    // at 0.2.
    const engine::Vec3 v = engine::Random::Global().OnUnitSphere() * 3.f;
    return {FloatExtensionMethods::Clamp(v.x, minClamp, 1.f),
            FloatExtensionMethods::Clamp(v.y, minClamp, 1.f),
            FloatExtensionMethods::Clamp(v.z, minClamp, 1.f), 1.f};
}

}  // namespace utils
