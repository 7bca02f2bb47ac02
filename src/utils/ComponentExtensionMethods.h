#pragma once
// Component lookups through a component's entity, and bulk operations on the
// direct children of a transform.
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "utils/EntityExtensionMethods.h"

namespace utils {

class ComponentExtensionMethods {
  public:
    template <typename T>
    static T* GetOrAddComponent(const engine::Component& component) {
        return EntityExtensionMethods::GetOrAddComponent<T>(*component.GetEntity());
    }
    template <typename T>
    static bool HasComponent(const engine::Component& component) {
        return EntityExtensionMethods::HasComponent<T>(*component.GetEntity());
    }
    template <typename T>
    static T* AddComponent(const engine::Component& component) {
        return component.GetEntity()->AddComponent<T>();
    }

    // Destroys every direct child entity (at the end of the frame, as every
    // destruction). The children are listed first, so the walk does not
    // depend on how destruction changes the hierarchy.
    static void DestroyChildrens(engine::Transform& parent);
    // Re-parents every direct child of `from` under `to`, in order, keeping
    // world poses.
    static void MoveChildrens(engine::Transform& from, engine::Transform& to);
};

}  // namespace utils
