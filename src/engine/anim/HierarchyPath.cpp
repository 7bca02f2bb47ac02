/*
 * Builds a slash-joined name path by climbing from the target to the root and then reading the
 * collected chain backwards.
 */
#include "engine/anim/HierarchyPath.h"

#include <stdexcept>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Transform.h"

namespace engine::anim {

std::string HierarchyPath(const Transform& root, const Transform& target) {
    std::vector<const Transform*> chain;
    for (const Transform* t = &target; t != &root; t = t->Parent()) {
        // Climbing past the topmost transform gives null, which means root was not among the
        // ancestors.
        if (!t)
            throw std::invalid_argument("'" + target.GetEntity()->Name() + "' is not below '" +
                                        root.GetEntity()->Name() + "'");
        chain.push_back(t);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += (*it)->GetEntity()->Name();
    }
    return path;
}

}  // namespace engine::anim
