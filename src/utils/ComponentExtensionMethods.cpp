#include "utils/ComponentExtensionMethods.h"

#include <vector>

namespace utils {

void ComponentExtensionMethods::DestroyChildrens(engine::Transform& parent) {
    const std::vector<engine::Transform*> children = parent.Children();
    for (engine::Transform* child : children)
        engine::Object::Destroy(child->GetEntity());
}

void ComponentExtensionMethods::MoveChildrens(engine::Transform& from, engine::Transform& to) {
    // Re-parenting removes each child from `from`'s list as it goes.
    const std::vector<engine::Transform*> children = from.Children();
    for (engine::Transform* child : children)
        child->SetParent(&to);
}

}  // namespace utils
