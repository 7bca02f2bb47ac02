#pragma once
#include <string>

namespace engine {
class Transform;
}

namespace engine::anim {

// The path clips and recorders address `target` by from `root`: the entity
// names from just below `root` down to `target`, joined with '/'; empty
// when `target` is `root`. `target` must be `root` or below it
// (std::invalid_argument otherwise).
std::string HierarchyPath(const Transform& root, const Transform& target);

}  // namespace engine::anim
