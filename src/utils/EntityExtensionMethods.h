#pragma once
// Component lookups on an entity that add what is missing.
#include "engine/core/Entity.h"

namespace utils {

class EntityExtensionMethods {
  public:
    // The first component of type T (or derived) on the entity, or a new T.
    template <typename T>
    static T* GetOrAddComponent(engine::Entity& entity) {
        if (T* found = entity.GetComponent<T>())
            return found;
        return entity.AddComponent<T>();
    }

    template <typename T>
    static bool HasComponent(const engine::Entity& entity) {
        return entity.GetComponent<T>() != nullptr;
    }
};

}  // namespace utils
