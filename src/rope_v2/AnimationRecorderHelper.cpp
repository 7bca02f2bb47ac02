/*
 * Delegates path building to the engine and turns its exception for an unrelated target into a
 * logged error.
 */
#include "rope_v2/AnimationRecorderHelper.h"

#include <stdexcept>

#include "engine/anim/HierarchyPath.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace rope_v2 {

std::string AnimationRecorderHelper::GetTransformPathName(const engine::Transform& rootTransform,
                                                          const engine::Transform& targetTransform) {
    try {
        return engine::anim::HierarchyPath(rootTransform, targetTransform);
    } catch (const std::invalid_argument& e) {
        engine::Log::Error("AnimationRecorderHelper: {}", e.what());
        // The root's own path is empty too, so the result alone does not tell the two cases apart.
        return {};
    }
}

}  // namespace rope_v2
