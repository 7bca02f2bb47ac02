#pragma once
// Is the primary pointer over the user interface? A ray cast of every
// raycast-target element at the pointer's position, into one shared result
// list that each query clears and refills.
#include <vector>

namespace engine {
class Graphic;
}

namespace utils {

class UiHelper {
  public:
    // The raycast-target elements under the pointer, top-most first. The
    // list is shared: it stays valid until the next query, and its elements
    // until the end of the frame at most.
    static const std::vector<engine::Graphic*>& RaycastMouse();
    // True when RaycastMouse finds at least one live element.
    static bool IsOnUi();

  private:
    static std::vector<engine::Graphic*> _results;
};

}  // namespace utils
