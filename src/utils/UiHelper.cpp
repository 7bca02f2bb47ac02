/*
 * Asks the current event system for the hits at the mouse position and keeps them in one static
 * list, which IsOnUi scans until it meets a live element.
 */
#include "utils/UiHelper.h"

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace utils {

std::vector<engine::Graphic*> UiHelper::_results;

const std::vector<engine::Graphic*>& UiHelper::RaycastMouse() {
    _results.clear();
    const engine::Vec3 pointer = engine::Input::MousePosition();
    _results = engine::EventSystem::Current().RaycastAll({pointer.x, pointer.y});
    return _results;
}

bool UiHelper::IsOnUi() {
    for (const engine::Graphic* g : RaycastMouse()) {
        if (engine::IsAlive(g))
            return true;
    }
    return false;
}

}  // namespace utils
