#pragma once
// A stored reference to a scene: its path as the scene loader knows it
// ("scenes/level_3.json").
#include <string>

#include "engine/reflect/Reflect.h"

namespace bootstrap {

struct SceneReference {
    std::string scenePath;

    static void Reflect(engine::reflect::Registrar<SceneReference>& r);
};

}  // namespace bootstrap
