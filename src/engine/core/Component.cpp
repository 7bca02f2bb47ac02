/*
 * Reaches the transform through the owning entity, so entity_ must be set.
 */
#include "engine/core/Component.h"

#include "engine/core/Entity.h"

namespace engine {

Transform& Component::GetTransform() const {
    return entity_->GetTransform();
}

}  // namespace engine
