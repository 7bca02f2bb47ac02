#pragma once
// Scene-wide component search over the active scene.
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace framework {

class EntityUtils {
  public:
    // A new list of every component of type T (or derived, interfaces
    // included) on the active entities of the active scene: roots in scene
    // order, depth first, an entity's own components before its children's.
    // Inactive entities and everything below them are skipped.
    template <typename T>
    static std::vector<T*> Find() {
        std::vector<engine::Component*> found;
        engine::Runtime* runtime = engine::Runtime::Find();
        if (engine::Scene* scene = runtime ? runtime->Scenes().ActiveScene() : nullptr)
            scene->CollectActive(engine::Entity::IsA<T>(), found);
        return engine::Entity::Cast<T>(found);
    }
};

}  // namespace framework
