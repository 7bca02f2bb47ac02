#pragma once
#include "engine/core/Math.h"

namespace utils {

class InputExtensionMethods {
  public:
    // Per axis, the way the pointer has gone from `clickPoint` (pixels):
    // -1 when the click point is greater than the pointer's position now,
    // +1 when smaller, 0 when equal.
    static engine::Vec2 GetDragDirection(const engine::Vec2& clickPoint);
};

}  // namespace utils
