#pragma once
#include "engine/core/Math.h"

namespace utils {

class ColorExtensionMethods {
  public:
    // A random opaque colour: a point on the unit sphere from the run's
    // shared generator, each coordinate times 3 and clamped to
    // [minClamp, 1]. `color` is not read.
    static engine::Color MakeRandomColor(const engine::Color& color, float minClamp);
};

}  // namespace utils
