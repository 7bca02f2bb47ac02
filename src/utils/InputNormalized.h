#pragma once
#include "engine/core/Math.h"

namespace utils {

class InputNormalized {
  public:
    // The pointer position over the screen size: 0 to 1 on screen, origin at
    // the bottom left.
    static engine::Vec2 GetMousePos();
};

}  // namespace utils
