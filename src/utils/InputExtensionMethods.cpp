/*
 * Reduces the pointer's movement since a click to a sign per axis, dropping the distance.
 */
#include "utils/InputExtensionMethods.h"

#include "engine/input/Input.h"

namespace utils {

namespace {
float Direction(float click, float now) {
    if (click > now)
        return -1.f;
    if (click < now)
        return 1.f;
    return 0.f;
}
}  // namespace

engine::Vec2 InputExtensionMethods::GetDragDirection(const engine::Vec2& clickPoint) {
    const engine::Vec3 now = engine::Input::MousePosition();
    // A click at (100, 50) with the pointer now at (140, 50) gives (1, 0).
    return {Direction(clickPoint.x, now.x), Direction(clickPoint.y, now.y)};
}

}  // namespace utils
