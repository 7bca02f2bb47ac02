#pragma once

namespace utils {

class MathUtils {
  public:
    // The truncating remainder by 360, minus 360 above 180. Only the upper
    // side is folded: negative angles stay as they are down to -360
    // (-270 stays -270).
    static float WrapAngle(float a);
    // `a` itself when a >= 0, else 360 - ((-a) mod 360): -90 gives 270 and
    // -360 gives 360.
    static float UnwrapAngle(float a);
};

}  // namespace utils
