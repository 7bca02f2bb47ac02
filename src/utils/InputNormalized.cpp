/*
 * Turns the pointer's pixel position into a fraction of the screen size.
 */
#include "utils/InputNormalized.h"

#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace utils {

engine::Vec2 InputNormalized::GetMousePos() {
    // On a 1920 x 1080 screen, (960, 270) gives (0.5, 0.25); nothing is clamped.
    const engine::Vec3 p = engine::Input::MousePosition();
    return {p.x / static_cast<float>(engine::Screen::Width()),
            p.y / static_cast<float>(engine::Screen::Height())};
}

}  // namespace utils
